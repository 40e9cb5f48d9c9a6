// Entry of the Kestrel desktop program.
#include "KestrelApplication.h"
#include "WinCover.h"
#include "WinMain.h"

#include <QDirIterator>
#include <QIcon>

int main(int argc, char** argv) {
    kestrel::TKestrelApplication application(argc, argv);
    // Task bars match the window to kestrel.desktop and show the icon compiled in.
    kestrel::TKestrelApplication::setDesktopFileName(QStringLiteral("kestrel"));
    QIcon icon;
    for (QDirIterator it(QStringLiteral(":/icons"), QDirIterator::Subdirectories); it.hasNext();) {
        icon.addFile(it.next());
    }
    kestrel::TKestrelApplication::setWindowIcon(icon);
    kestrel::TfrmMain mainWindow;
    auto* cover = new kestrel::TfrmCover(&mainWindow);
    cover->show();
    cover->repaint();
    mainWindow.show();
    return kestrel::TKestrelApplication::exec();
}
