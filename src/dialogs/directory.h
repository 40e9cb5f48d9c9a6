// The output folder chooser: a folder tree, OK and Cancel.
#pragma once

#include "common/MessageBoxes.h"

#include <QDialog>

class QFileSystemModel;
class QPushButton;
class QTreeView;

namespace kestrel {

// Created on first use and kept; shown modally. Folders on optical discs are refused.
class TfmDirectory : public QDialog {
    Q_OBJECT

public:
    TfmDirectory(IMessageBoxes& messages, QWidget* parent = nullptr);

    // The chosen folder, empty after Cancel or a refused choice.
    const QString& Result() const { return m_result; }
    // Starts at the home folder each time it is shown.
    void SelectFolder(const QString& path);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void btnOkClick();
    void btnCancelClick();

    IMessageBoxes& m_messages;
    QFileSystemModel* m_model;
    QTreeView* stview_selectdir;
    QPushButton* btnOk;
    QPushButton* btnCancel;
    QString m_result;
};

} // namespace kestrel
