// The main window.
#pragma once

#include "GlobalUnit.h"

#include <QMainWindow>

#include <memory>

class QLineEdit;

namespace kestrel {

// Owns the process-wide TGlobalObject for its whole life. UI thread only.
class TfrmMain : public QMainWindow {
    Q_OBJECT

public:
    explicit TfrmMain(QWidget* parent = nullptr);
    ~TfrmMain() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormCreate();
    void FormShow();

    std::unique_ptr<TGlobalObject> m_global;
    QLineEdit* edDirectory = nullptr;
    bool m_shown = false;
};

} // namespace kestrel
