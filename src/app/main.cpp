// Entry of the Kestrel desktop program.
#include "KestrelApplication.h"
#include "WinCover.h"
#include "WinMain.h"

int main(int argc, char** argv) {
    kestrel::TKestrelApplication application(argc, argv);
    kestrel::TfrmMain mainWindow;
    auto* cover = new kestrel::TfrmCover(&mainWindow);
    cover->show();
    cover->repaint();
    mainWindow.show();
    return kestrel::TKestrelApplication::exec();
}
