/*
 * Saves a top-level window's geometry to the settings file and restores it on the next run.
 * RestoreWindowPlacement reads the stored rectangle and the maximised flag. It uses them only when
 * the rectangle meets a minimum size and a point near its top-left lies on a screen that exists
 * now; otherwise it centres defaultSize on the window's screen. SaveWindowPlacement writes the
 * unmaximised rectangle and the flag to the same keys, so a restore sets the normal rectangle
 * first and then maximises over it.
 */
#include "WindowPlacement.h"

#include "app/SettingsKeys.h"
#include "common/IniFile.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace kestrel {

void RestoreWindowPlacement(QWidget& window, const std::string& settingsFile, QSize defaultSize) {
    const IniFile ini(settingsFile);
    const QRect stored(ini.readInteger(settings::kSection, settings::kWindowLeft, 0),
                       ini.readInteger(settings::kSection, settings::kWindowTop, 0),
                       ini.readInteger(settings::kSection, settings::kWindowWidth, 0),
                       ini.readInteger(settings::kSection, settings::kWindowHeight, 0));
    // A missing entry reads as 0, which is below this floor of at least 200x150, so it falls back
    // to the default.
    const QSize smallest = window.minimumSizeHint().expandedTo(QSize(200, 150));
    // Where its title bar starts must be on a screen, or nobody could move it.
    QScreen* screen =
        QGuiApplication::screenAt(stored.topLeft() + QPoint(std::min(100, stored.width() / 2),
                                                            std::min(20, stored.height() / 2)));
    // The probe point lies 100 pixels right of and 20 below the top-left, or half the stored size
    // if that is smaller; 800x600 at (50, 40) probes (150, 60).
    if (stored.width() >= smallest.width() && stored.height() >= smallest.height() &&
        screen != nullptr) {
        // Parts that lie off the screen's available area are cut away, so the window can shrink
        // but is never moved.
        window.setGeometry(stored.intersected(screen->availableGeometry()));
        if (ini.readInteger(settings::kSection, settings::kWindowMaximized, 0) == 1) {
            window.setWindowState(window.windowState() | Qt::WindowMaximized);
        }
        return;
    }
    // With no usable stored place, the window's current screen is used, or the primary screen if
    // it has none; with no screen at all the default size stays at (0, 0).
    screen = window.screen() != nullptr ? window.screen() : QGuiApplication::primaryScreen();
    QRect place(QPoint(), defaultSize);
    if (screen != nullptr) {
        place.moveCenter(screen->availableGeometry().center());
    }
    window.setGeometry(place);
}

void SaveWindowPlacement(const QWidget& window, const std::string& settingsFile) {
    // A maximised window stores its normal rectangle, so the next run can restore that size and
    // then maximise over it.
    const QRect place = window.isMaximized() ? window.normalGeometry() : window.geometry();
    IniFile ini(settingsFile);
    ini.writeInteger(settings::kSection, settings::kWindowLeft, place.x());
    ini.writeInteger(settings::kSection, settings::kWindowTop, place.y());
    ini.writeInteger(settings::kSection, settings::kWindowWidth, place.width());
    ini.writeInteger(settings::kSection, settings::kWindowHeight, place.height());
    ini.writeInteger(settings::kSection, settings::kWindowMaximized, window.isMaximized() ? 1 : 0);
}

} // namespace kestrel
