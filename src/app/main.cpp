// Entry of the Kestrel desktop program.
#include "GlobalUnit.h"
#include "KestrelApplication.h"
#include "Leftovers.h"
#include "SettingsKeys.h"
#include "Translations.h"
#include "WinCover.h"
#include "WinMain.h"
#include "common/IniFile.h"
#include "engine/media/EngineLogger.h"
#include "ui/InstanceService.h"

#include <QDirIterator>
#include <QIcon>
#include <QTimer>

#include <cstdio>
#include <string>

namespace {

constexpr char kUsage[] =
    "Usage: kestrel [FILE | DVD-FOLDER | DVD-IMAGE]...\n"
    "Opens Kestrel, the DVD ripper and media converter, with the files given in its list; a\n"
    "DVD folder (holding VIDEO_TS) or an ISO image opens as a DVD. When Kestrel already runs in\n"
    "this desktop session, the files go to its window, which comes to the front.\n"
    "  --help      show this text and exit\n"
    "  --version   show the version and exit\n"
    "Converting from scripts: kestrel-cli --help\n";

// "--help" and "--version" answer on standard output without a window, and so without a
// display; -1 when the program is to start.
int answerWithoutWindow(int argc, char** argv) {
    if (argc != 2) {
        return -1;
    }
    const std::string option = argv[1];
    if (option == "--version") {
        std::string version = kestrel::TGlobalObject::GetVersionText();
        version.erase(version.find_last_not_of(' ') + 1);
        std::printf("Kestrel%s\n", version.c_str());
        return 0;
    }
    if (option == "--help" || option == "-h") {
        std::fputs(kUsage, stdout);
        return 0;
    }
    return -1;
}

} // namespace

int main(int argc, char** argv) {
    if (const int answered = answerWithoutWindow(argc, argv); answered >= 0) {
        return answered;
    }
    kestrel::TKestrelApplication application(argc, argv);
    kestrel::InstallTranslations(application, kestrel::TranslationFolder());
    // Task bars match the window to its desktop entry and show the icon compiled in; the entry
    // is named by the same id as the AppStream metadata and the D-Bus service.
    kestrel::TKestrelApplication::setDesktopFileName(QStringLiteral("org.example.kestrel"));
    QIcon icon;
    for (QDirIterator it(QStringLiteral(":/icons"), QDirIterator::Subdirectories); it.hasNext();) {
        icon.addFile(it.next());
    }
    kestrel::TKestrelApplication::setWindowIcon(icon);
    const QStringList arguments = kestrel::TKestrelApplication::arguments().mid(1);
    // A second start gives its files to the running one, which comes to the front.
    if (kestrel::TInstanceService::HandOver(QDBusConnection::sessionBus(), arguments)) {
        return 0;
    }
    kestrel::TfrmMain mainWindow;
    if (const kestrel::TGlobalObject* global = kestrel::GlobalObject()) {
        const std::string folder =
            kestrel::IniFile(global->SettingsFile())
                .readString(kestrel::settings::kSection, kestrel::settings::kOutPutDir,
                            kestrel::TGlobalObject::DefaultFolder());
        for (const std::string& leftover : kestrel::RemoveDeadRunLeftovers(folder)) {
            kestrel::TEngineLogger::GlobalLogger().Log(nullptr, kestrel::TLogLevel::llInfo,
                                                       "removed what a stopped run left: " +
                                                           leftover);
        }
    }
    auto* cover = new kestrel::TfrmCover(&mainWindow);
    cover->show();
    cover->repaint();
    mainWindow.show();
    // Files given on the command line (a file manager's "Open with") join the list as if chosen
    // in the open dialog, once the window is up; a DVD folder or image opens as a DVD.
    const auto open = [&mainWindow](const QStringList& names) {
        std::vector<std::string> files;
        for (const QString& name : names) {
            files.push_back(name.toStdString());
        }
        if (!files.empty()) {
            mainWindow.OpenArguments(files);
        }
    };
    if (!arguments.empty()) {
        QTimer::singleShot(0, &mainWindow, [open, arguments] { open(arguments); });
    }
    kestrel::TInstanceService instance([&mainWindow, open](const QStringList& names) {
        if (mainWindow.isMinimized()) {
            mainWindow.showNormal();
        }
        mainWindow.raise();
        mainWindow.activateWindow();
        open(names);
    });
    if (!instance.Register(QDBusConnection::sessionBus())) {
        kestrel::TEngineLogger::GlobalLogger().Log(
            nullptr, kestrel::TLogLevel::llInfo,
            "a second start opens a window of its own: no session bus, or another "
            "Kestrel owns its name");
    }
    return kestrel::TKestrelApplication::exec();
}
