// The splash window shown while the program starts.
#pragma once

#include <QPixmap>
#include <QWidget>

class QTimer;

namespace kestrel {

// Borderless and centred; closes itself at the first one-second tick at which the main window
// is showing.
class TfrmCover : public QWidget {
    Q_OBJECT

public:
    explicit TfrmCover(const QWidget* mainWindow);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // skin/kestrelcover.jpg beside the program, else a picture drawn here.
    static QPixmap coverPicture();

    const QWidget* m_mainWindow;
    QPixmap m_picture;
    QTimer* m_timer;
};

} // namespace kestrel
