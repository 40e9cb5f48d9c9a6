// The splash window shown while the program starts.
#include "WinCover.h"

#include "GlobalUnit.h"
#include "Platform.h"

#include <QFile>
#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QScreen>
#include <QTimer>

namespace kestrel {

// A top-level splash window that deletes itself when closed. Its timer, a child freed with it,
// checks once a second whether the main window is visible and closes the splash then; with a null
// main window the splash only closes when closed from outside.
TfrmCover::TfrmCover(const QWidget* mainWindow)
    : QWidget(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      m_mainWindow(mainWindow), m_picture(coverPicture()), m_timer(new QTimer(this)) {
    setObjectName(QStringLiteral("frmCover"));
    setAttribute(Qt::WA_DeleteOnClose);
    // The window is exactly the picture's size, so paintEvent covers all of it.
    setFixedSize(m_picture.size());
    // Centred on the primary screen when there is one; otherwise left where Qt places it.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        move(screen->geometry().center() - rect().center());
    }
    m_timer->setInterval(1000);
    connect(m_timer, &QTimer::timeout, this, [this] {
        if (m_mainWindow != nullptr && m_mainWindow->isVisible()) {
            close();
        }
    });
    m_timer->start();
}

// Loads skin/kestrelcover.jpg from the executable's folder. If the file is missing or fails to
// load, it paints a 420 by 240 gradient with a bird outline, the product name and a line with the
// version text.
QPixmap TfrmCover::coverPicture() {
    const QString file = QString::fromStdString(ExecutableFolder() + "/skin/kestrelcover.jpg");
    QPixmap picture;
    if (QFile::exists(file) && picture.load(file)) {
        return picture;
    }
    picture = QPixmap(420, 240);
    QPainter painter(&picture);
    QLinearGradient sky(0, 0, 0, 240);
    sky.setColorAt(0, QColor(40, 70, 140));
    sky.setColorAt(1, QColor(150, 180, 230));
    painter.fillRect(picture.rect(), sky);
    painter.setRenderHint(QPainter::Antialiasing);
    // A kestrel's outline: two swept wings and a tail.
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(250, 245, 235));
    // Twelve points, the count passed to drawPolygon.
    const QPointF bird[] = {{210, 80},  {150, 60},  {100, 72}, {160, 84}, {196, 96}, {200, 130},
                            {210, 118}, {220, 130}, {224, 96}, {260, 84}, {320, 72}, {270, 60}};
    painter.drawPolygon(bird, 12);
    painter.setPen(Qt::white);
    QFont title = painter.font();
    title.setPointSize(28);
    title.setBold(true);
    painter.setFont(title);
    painter.drawText(QRect(0, 140, 420, 50), Qt::AlignCenter, QStringLiteral("Kestrel"));
    QFont line = painter.font();
    line.setPointSize(10);
    line.setBold(false);
    painter.setFont(line);
    painter.drawText(QRect(0, 190, 420, 24), Qt::AlignCenter,
                     tr("DVD ripper and media converter") +
                         QString::fromStdString(TGlobalObject::GetVersionText()));
    return picture;
}

void TfrmCover::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // Repaints from the picture built once in the constructor.
    painter.drawPixmap(0, 0, m_picture);
}

} // namespace kestrel
