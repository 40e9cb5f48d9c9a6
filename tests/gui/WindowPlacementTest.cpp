// The main window's place and size between runs: restored when it still fits a screen, the
// default size centred otherwise (the offscreen platform's one screen is 800x600).
#include "ui/WindowPlacement.h"
#include "app/SettingsKeys.h"
#include "common/IniFile.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace kestrel {
namespace {

// Which rectangle the restored window must end with: the stored one as written, the 300x200
// default centred on the screen's available area, or the stored one cut down to that area.
enum class TExpected { Stored, DefaultCentred, ClippedToScreen };

struct PlacementCase {
    const char* name;
    QRect stored; // written as the four keys; an empty one writes none
    TExpected expected;
};

// gtest calls PrintTo when it shows a parameter, so failures are labelled with the case name
// instead of a byte dump of the struct.
void PrintTo(const PlacementCase& c, std::ostream* out) {
    *out << c.name;
}

class WindowPlacementTest : public testing::TestWithParam<PlacementCase> {};

TEST_P(WindowPlacementTest, RestoresWhatStillFits) {
    const PlacementCase& c = GetParam();
    test::TempDir dir;
    const std::string settings = dir.file("settings.ini");
    // QRect() is null, so the NothingStored case leaves the settings file without any placement
    // keys and RestoreWindowPlacement must fall back to the default.
    if (!c.stored.isNull()) {
        IniFile ini(settings);
        ini.writeInteger(settings::kSection, settings::kWindowLeft, c.stored.x());
        ini.writeInteger(settings::kSection, settings::kWindowTop, c.stored.y());
        ini.writeInteger(settings::kSection, settings::kWindowWidth, c.stored.width());
        ini.writeInteger(settings::kSection, settings::kWindowHeight, c.stored.height());
    }
    QWidget window;
    RestoreWindowPlacement(window, settings, QSize(300, 200));
    // Expectations come from the screen the platform reports, not fixed numbers; on 800x600 the
    // centred default is QRect(250, 200, 300, 200), because moveCenter puts (399, 299) in the
    // middle.
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    QRect expected = c.stored;
    if (c.expected == TExpected::DefaultCentred) {
        expected = QRect(QPoint(), QSize(300, 200));
        expected.moveCenter(screen.center());
    } else if (c.expected == TExpected::ClippedToScreen) {
        // For LargerThanTheScreen, QRect(100, 100, 3000, 3000) cut by QRect(0, 0, 800, 600) gives
        // QRect(100, 100, 700, 500): the position is kept and only the size shrinks.
        expected = c.stored.intersected(screen);
    }
    EXPECT_EQ(window.geometry(), expected);
}

// The last argument names each instance after its case, so every name must be unique and a valid
// test-name identifier.
INSTANTIATE_TEST_SUITE_P(
    Table, WindowPlacementTest,
    testing::Values(
        PlacementCase{"NothingStored", QRect(), TExpected::DefaultCentred},
        PlacementCase{"OnTheScreen", QRect(10, 20, 400, 300), TExpected::Stored},
        PlacementCase{"OnNoScreenNow", QRect(5000, 5000, 400, 300), TExpected::DefaultCentred},
        PlacementCase{"TooSmallToUse", QRect(10, 20, 50, 40), TExpected::DefaultCentred},
        PlacementCase{"LargerThanTheScreen", QRect(100, 100, 3000, 3000),
                      TExpected::ClippedToScreen}),
    [](const testing::TestParamInfo<PlacementCase>& param) { return param.param.name; });

// Save then Restore through one file brings the geometry back unchanged, and the maximized key is
// written as 0; the -1 default tells a missing key from a stored 0.
TEST(WindowPlacementRoundTripTest, WhatIsSavedComesBack) {
    test::TempDir dir;
    const std::string settings = dir.file("settings.ini");
    QWidget closed;
    closed.setGeometry(60, 70, 420, 310);
    SaveWindowPlacement(closed, settings);
    QWidget reopened;
    RestoreWindowPlacement(reopened, settings, QSize(300, 200));
    EXPECT_EQ(reopened.geometry(), QRect(60, 70, 420, 310));
    EXPECT_EQ(IniFile(settings).readInteger(settings::kSection, settings::kWindowMaximized, -1), 0);
}

} // namespace
} // namespace kestrel
