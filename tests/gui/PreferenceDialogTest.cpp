// The preferences dialog: what it shows of the stored settings, its rules while open, and what
// "&Ok", "&Cancel", "&Default", "&Brows" and "&Open" store or do.
#include "app/SettingsKeys.h"
#include "app/WinMain.h"
#include "common/IniFile.h"
#include "dialogs/WinPreference.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QTest>

#include <filesystem>

namespace kestrel {
namespace {

using test::ScopedEnv;
using test::TempDir;
namespace fs = std::filesystem;

// Each test gets its own temporary folder with config, home and snaps subfolders, and environment
// overrides that point the program at them. The main window is built on the first open() and then
// kept, so later opens show the same dialog again over the same window and services.
class PreferenceDialogTest : public testing::Test {
protected:
    // The default ini is copied before any window exists, so the first show reads it.
    // SnapOutPutDir is then pointed at the existing temporary snaps folder, so the dialog starts
    // with a folder it keeps rather than the home fallback.
    void SetUp() override {
        fs::create_directories(m_dir.file("config"));
        fs::create_directories(m_dir.file("home"));
        fs::create_directories(m_dir.file("snaps"));
        fs::copy_file(KESTREL_SOURCE_DATA_DIR "/kestrel-default.ini",
                      m_dir.file("config/kestrel.ini"));
        settings({{"SnapOutPutDir", m_dir.file("snaps")}});
    }

    // The window is closed and destroyed here, while the temporary folders and the environment
    // overrides still stand.
    void TearDown() override {
        if (m_window) {
            m_window->close();
            m_window.reset();
        }
    }

    // Opens the ini anew on each call and writes only the listed keys into settings::kSection, so
    // keys from earlier calls keep their values. Tests call it before open(), and each show reads
    // the file again.
    void settings(const std::map<std::string, std::string>& values) {
        IniFile ini(m_dir.file("config/kestrel.ini"));
        for (const auto& [key, value] : values) {
            ini.writeString(settings::kSection, key, value);
        }
    }

    // Reads one key straight from the file, so it sees only what the dialog actually wrote; a
    // missing key comes back as "".
    std::string stored(const char* key) {
        return IniFile(m_dir.file("config/kestrel.ini")).readString(settings::kSection, key, "");
    }

    // The whole file text, so the Cancel checks can compare it byte for byte.
    std::string file() { return test::ReadFile(m_dir.file("config/kestrel.ini")); }

    // The main window, then the dialog through Tools > "&Preference".
    TfrmPreference& open() {
        // Built only on the first call; later calls reuse the window and its services.
        if (!m_window) {
            TMainWindowServices services;
            services.Messages = &m_messages;
            // The lambda captures this, so ChooseFolder returns whatever m_chosen holds at the
            // moment of the click, whatever start folder it is given.
            services.ChooseFolder = [this](const std::string&) { return m_chosen; };
            // Folders are recorded, not opened, so "&Open" can be checked through m_opened.
            services.OpenFolder = [this](const std::string& folder) { m_opened.push_back(folder); };
            services.OpenUrl = [](const std::string&) {};
            m_window = std::make_unique<TfrmMain>(services);
            m_window->show();
            QApplication::processEvents();
        }
        // The action is found by its object name on the main window; triggering it shows the
        // dialog, which PreferenceDialog() must then return visible.
        m_window->findChild<QAction*>("Preference1")->trigger();
        TfrmPreference* dialog = m_window->PreferenceDialog();
        EXPECT_NE(dialog, nullptr);
        EXPECT_TRUE(dialog->isVisible());
        return *dialog;
    }

    // Looks the widget up by object name inside the dialog; a missing name is reported with that
    // name.
    template <class T> T* child(const char* name) {
        T* widget = m_window->PreferenceDialog()->findChild<T*>(QLatin1String(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    bool checked(const char* name) { return child<QCheckBox>(name)->isChecked(); }
    // Goes through QAbstractButton, so the same helper clicks check boxes, radio buttons and push
    // buttons.
    void click(const char* name) { child<QAbstractButton>(name)->click(); }
    // The boxes Full, Small, BMP, JPG as 1 and 0.
    std::string boxes() {
        std::string result;
        for (const char* name : {"ckFullSize", "ckSmallSize", "ckBmp", "ckJpg"}) {
            result += checked(name) ? '1' : '0';
        }
        return result;
    }

    // Members are initialised in declaration order, so m_dir exists before m_config and m_home
    // take paths from it.
    TempDir m_dir;
    ScopedEnv m_config{"KESTREL_CONFIG_DIR", m_dir.file("config")};
    ScopedEnv m_home{"HOME", m_dir.file("home")};
    // Records the text and caption of each message, with TMessageResult::Ok as the answer it is
    // built with.
    test::RecordingMessages m_messages{TMessageResult::Ok};
    std::string m_chosen;
    std::vector<std::string> m_opened;
    std::unique_ptr<TfrmMain> m_window;
};

TEST_F(PreferenceDialogTest, ShowsTheStoredSettings) {
    settings({{"snapFullSize", "1"},
              {"snapSmallSize", "0"},
              {"snapBmp", "0"},
              {"snapJpg", "1"},
              {"jpgCmp", "75"},
              {"priority", "2"}});
    TfrmPreference& dialog = open();
    EXPECT_EQ(dialog.windowTitle(), "Preference");
    EXPECT_GE(dialog.width(), 480);
    EXPECT_EQ(child<QLineEdit>("edtSnapDirectory")->text().toStdString(), m_dir.file("snaps"));
    // "1001" means Full on, Small off, BMP off and JPG on, as stored above.
    EXPECT_EQ(boxes(), "1001");
    EXPECT_EQ(child<QSpinBox>("spedCmp")->value(), 75);
    EXPECT_EQ(child<QSlider>("trcCmp")->value(), 75);
    // JPG is checked, so the quality controls are enabled.
    EXPECT_TRUE(child<QSpinBox>("spedCmp")->isEnabled());
    EXPECT_TRUE(child<QRadioButton>("rdPriority2")->isChecked());
    EXPECT_EQ(child<QRadioButton>("rdPriority2")->text(), "Lower");
}

struct TShownCase {
    const char* name;
    std::map<std::string, std::string> keys;
    std::string boxes; // Full, Small, BMP, JPG
    bool quality;      // the quality controls enabled
};

// Each box as stored, whatever it showed before; a pair with neither on shows its default
// member, so "&Ok" can never store a choice that writes nothing.
TEST_F(PreferenceDialogTest, EachBoxShowsItsStoredStateAtEveryShow) {
    // The rows run in order on one window. "stored off after on" follows a show with all boxes
    // checked, so it proves stale checks are cleared. "2 is not on" and the jpg "7" show that only
    // "1" checks a box. With both sizes stored 0, Full is shown checked ("1011"). With neither
    // format on, BMP is shown checked and JPG off ("1110"), so quality is disabled.
    const std::vector<TShownCase> cases{
        {"all on", {}, "1111", true},
        {"stored off after on", {{"snapSmallSize", "0"}, {"snapJpg", "0"}}, "1010", false},
        {"2 is not on", {{"snapFullSize", "2"}}, "0111", true},
        {"neither size", {{"snapFullSize", "0"}, {"snapSmallSize", "0"}}, "1011", true},
        {"neither format", {{"snapBmp", "0"}, {"snapJpg", "7"}}, "1110", false},
        {"all on again", {}, "1111", true},
    };
    for (const TShownCase& shown : cases) {
        SCOPED_TRACE(shown.name);
        // All four keys are reset to "1" each round before the row's overrides, so one row's
        // values never leak into the next.
        std::map<std::string, std::string> keys{
            {"snapFullSize", "1"}, {"snapSmallSize", "1"}, {"snapBmp", "1"}, {"snapJpg", "1"}};
        for (const auto& [key, value] : shown.keys) {
            keys[key] = value;
        }
        settings(keys);
        open();
        EXPECT_EQ(boxes(), shown.boxes);
        EXPECT_EQ(child<QSpinBox>("spedCmp")->isEnabled(), shown.quality);
        EXPECT_EQ(child<QSlider>("trcCmp")->isEnabled(), shown.quality);
        // Cancel hides the dialog, so the next open() shows it afresh and reads the file again.
        click("btnCancel");
    }
}

struct TClickCase {
    const char* name;
    std::vector<const char*> clicks;
    std::string boxes;
};

TEST_F(PreferenceDialogTest, ASizeAndAFormatStayChosen) {
    // Turning one member of a pair off and then clicking the other leaves the second one checked.
    // For example, Small off and then a click on Full gives "1011", not "0011". A box that was
    // turned off can still be turned back on.
    const std::vector<TClickCase> cases{
        {"small off, then full stays", {"ckSmallSize", "ckFullSize"}, "1011"},
        {"full off, then small stays", {"ckFullSize", "ckSmallSize"}, "0111"},
        {"jpg off, then bmp stays", {"ckJpg", "ckBmp"}, "1110"},
        {"bmp off, then jpg stays", {"ckBmp", "ckJpg"}, "1101"},
        {"small off and on again", {"ckSmallSize", "ckSmallSize"}, "1111"},
    };
    for (const TClickCase& clicks : cases) {
        SCOPED_TRACE(clicks.name);
        settings(
            {{"snapFullSize", "1"}, {"snapSmallSize", "1"}, {"snapBmp", "1"}, {"snapJpg", "1"}});
        open();
        for (const char* name : clicks.clicks) {
            click(name);
        }
        EXPECT_EQ(boxes(), clicks.boxes);
        click("btnCancel");
    }
}

// The slider and the spin box follow each other both ways. Unchecking JPG disables both quality
// controls, and checking it again enables them.
TEST_F(PreferenceDialogTest, QualityControlsFollowEachOtherAndJpg) {
    open();
    child<QSlider>("trcCmp")->setValue(64);
    EXPECT_EQ(child<QSpinBox>("spedCmp")->value(), 64);
    child<QSpinBox>("spedCmp")->setValue(12);
    EXPECT_EQ(child<QSlider>("trcCmp")->value(), 12);
    click("ckJpg");
    EXPECT_FALSE(child<QSpinBox>("spedCmp")->isEnabled());
    click("ckJpg");
    EXPECT_TRUE(child<QSlider>("trcCmp")->isEnabled());
}

TEST_F(PreferenceDialogTest, OkStoresEveryKeyAndCancelNothing) {
    settings({{"jpgCmp", "30"}, {"priority", "1"}});
    open();
    click("ckSmallSize");
    click("ckBmp");
    child<QSpinBox>("spedCmp")->setValue(85);
    click("rdPriority3");
    // Taken after the edits but before Cancel: edits made in the open dialog have not reached the
    // file.
    const std::string before = file();
    click("btnCancel");
    EXPECT_EQ(file(), before);

    open();
    // The reopened dialog shows the stored state again, none of the cancelled edits.
    EXPECT_EQ(boxes(), "1111") << "cancel kept nothing";
    // "&Default" changes only the controls: the folder becomes home/kestrel, the boxes "1010"
    // (Full and BMP), quality 20 and priority 1. The Cancel that follows leaves the file as it
    // was.
    click("btnDefault");
    EXPECT_EQ(child<QLineEdit>("edtSnapDirectory")->text().toStdString(),
              m_dir.file("home") + "/kestrel");
    EXPECT_EQ(boxes(), "1010");
    EXPECT_EQ(child<QSpinBox>("spedCmp")->value(), 20);
    EXPECT_TRUE(child<QRadioButton>("rdPriority1")->isChecked());
    click("btnCancel");
    EXPECT_EQ(file(), before) << "\"&Default\" then \"&Cancel\" writes nothing";

    open();
    click("ckSmallSize");
    click("ckBmp");
    child<QSpinBox>("spedCmp")->setValue(85);
    click("rdPriority3");
    // Ok hides the dialog and writes every key, including the unchanged snapFullSize, snapJpg and
    // SnapOutPutDir.
    click("btnOk");
    EXPECT_FALSE(m_window->PreferenceDialog()->isVisible());
    EXPECT_EQ(stored("snapFullSize"), "1");
    EXPECT_EQ(stored("snapSmallSize"), "0");
    EXPECT_EQ(stored("snapBmp"), "0");
    EXPECT_EQ(stored("snapJpg"), "1");
    EXPECT_EQ(stored("jpgCmp"), "85");
    EXPECT_EQ(stored("priority"), "3");
    EXPECT_EQ(stored("SnapOutPutDir"), m_dir.file("snaps"));
}

TEST_F(PreferenceDialogTest, AQualityTypedAsZeroIsNotStored) {
    settings({{"jpgCmp", "44"}});
    open();
    auto* spin = child<QSpinBox>("spedCmp");
    // selectAll makes the typed "0" replace the shown 44. Whatever the spin box makes of it, Ok
    // leaves the stored value at 44.
    spin->setFocus();
    spin->selectAll();
    QTest::keyClicks(spin, "0");
    click("btnOk");
    EXPECT_EQ(stored("jpgCmp"), "44");
}

TEST_F(PreferenceDialogTest, BrowsStoresAtOnceAndOpenShowsTheStoredFolder) {
    open();
    fs::create_directories(m_dir.file("chosen"));
    m_chosen = m_dir.file("chosen");
    // The chosen folder is written to the ini at once and shown in the edit box; "&Open" then
    // hands that folder to OpenFolder.
    click("btnBrows");
    EXPECT_EQ(child<QLineEdit>("edtSnapDirectory")->text().toStdString(), m_chosen);
    EXPECT_EQ(stored("SnapOutPutDir"), m_chosen) << "written before \"&Ok\"";
    click("btnOpen");
    EXPECT_EQ(m_opened, (std::vector<std::string>{m_chosen}));

    // "/" exists but is refused with exactly this one message, and the stored folder stays the
    // previous choice.
    m_chosen = "/";
    click("btnBrows");
    ASSERT_EQ(m_messages.Texts.size(), 1u);
    EXPECT_EQ(m_messages.Texts[0], "The path / is not a valid directory.");
    EXPECT_EQ(stored("SnapOutPutDir"), m_dir.file("chosen"));
    click("btnCancel");
    EXPECT_EQ(stored("SnapOutPutDir"), m_dir.file("chosen")) << "cancel does not undo it";
}

TEST_F(PreferenceDialogTest, AFolderThatCannotBeWrittenIsShownAsTheDefault) {
    // This path cannot be created. Merely showing the dialog puts home/kestrel in the box and also
    // writes it to the ini.
    settings({{"SnapOutPutDir", "/proc/kestrel-cannot-exist"}});
    open();
    const std::string fallback = m_dir.file("home") + "/kestrel";
    EXPECT_EQ(child<QLineEdit>("edtSnapDirectory")->text().toStdString(), fallback);
    EXPECT_EQ(stored("SnapOutPutDir"), fallback);
}

TEST_F(PreferenceDialogTest, GrabsInTwoSkins) {
    QDir().mkpath(QStringLiteral(KESTREL_SCREENSHOT_DIR));
    open();
    click("btnCancel");
    // For skins 0 and 4, the dialog is shown again and saved as a PNG. Only the success of the
    // save is checked, not the picture.
    for (int skin : {0, 4}) {
        m_window->ChooseSkin(skin);
        TfrmPreference& dialog = open();
        // Lets pending events run before the grab.
        QApplication::processEvents();
        EXPECT_TRUE(dialog.grab().save(
            QStringLiteral(KESTREL_SCREENSHOT_DIR "/preference-skin%1.png").arg(skin)));
        click("btnCancel");
    }
}

} // namespace
} // namespace kestrel
