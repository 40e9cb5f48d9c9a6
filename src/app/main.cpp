// Entry of the Kestrel desktop program.
#include "WinMain.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QApplication::setApplicationName("Kestrel");
    kestrel::TfrmMain mainWindow;
    mainWindow.show();
    return QApplication::exec();
}
