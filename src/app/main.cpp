// Entry of the Kestrel desktop program.
#include "KestrelApplication.h"
#include "WinCover.h"
#include "WinMain.h"
#include "GlobalUnit.h"
#include "Leftovers.h"
#include "SettingsKeys.h"
#include "common/IniFile.h"
#include "engine/media/EngineLogger.h"

#include <QDirIterator>
#include <QIcon>
#include <QTimer>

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
    if (const kestrel::TGlobalObject* global = kestrel::GlobalObject()) {
        const std::string folder = kestrel::IniFile(global->SettingsFile())
                                       .readString(kestrel::settings::kSection,
                                                   kestrel::settings::kOutPutDir,
                                                   kestrel::TGlobalObject::DefaultFolder());
        for (const std::string& leftover : kestrel::RemoveDeadRunLeftovers(folder)) {
            kestrel::TEngineLogger::GlobalLogger().Log(
                nullptr, kestrel::TLogLevel::llInfo, "removed what a stopped run left: " + leftover);
        }
    }
    auto* cover = new kestrel::TfrmCover(&mainWindow);
    cover->show();
    cover->repaint();
    mainWindow.show();
    // Files given on the command line (a file manager's "Open with") join the list as if chosen
    // in the open dialog, once the window is up; a DVD folder or image opens as a DVD.
    std::vector<std::string> files;
    for (const QString& argument : kestrel::TKestrelApplication::arguments().mid(1)) {
        files.push_back(argument.toStdString());
    }
    if (!files.empty()) {
        QTimer::singleShot(0, &mainWindow,
                           [&mainWindow, files] { mainWindow.OpenArguments(files); });
    }
    return kestrel::TKestrelApplication::exec();
}
