// The settings dialog: opening it, its boxes' key filters and checks, what OK, Cancel and
// Default store, and a conversion with what OK stored.
#include "app/SettingsKeys.h"
#include "app/WinMain.h"
#include "app/WinSettings.h"
#include "common/IniFile.h"
#include "profiles/ProfileStore.h"
#include "support/TestSupport.h"
#include "ui/ProfileListBox.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <deque>
#include <filesystem>
#include <map>
#include <sys/stat.h>

namespace kestrel {
namespace {

using test::ScopedEnv;
using test::TempDir;

// Records every box with its caption; answers OK.
class SettingsDialogTest : public testing::Test {
protected:
    // The members below already point KESTREL_CONFIG_DIR and HOME into the temporary folder. SetUp
    // creates those two folders so the paths exist before any test starts the main window or opens
    // kestrel.ini.
    void SetUp() override {
        std::filesystem::create_directories(m_dir.file("config"));
        std::filesystem::create_directories(m_dir.file("home"));
    }

    // Uses this profile file instead of the shipped one.
    void profileFile(const std::string& content) {
        std::filesystem::create_directories(m_dir.file("data"));
        test::WriteFile(m_dir.file("data/kestrelformat.ini"), content);
        // The variable is set only after the file is written. The two tests in this file that use
        // a custom profile file call this before the main window starts.
        m_data = std::make_unique<ScopedEnv>("KESTREL_DATA_DIR", m_dir.file("data"));
    }

    // Beeps are counted into m_beeps, which KeyLeaveTest compares with each case's expected beeps.
    // Folder and URL requests do nothing. Message boxes go to m_messages, which records caption
    // and text and answers Ok. processEvents lets the events queued by show run before a test acts
    // on the window.
    void startMain() {
        TMainWindowServices services;
        services.Messages = &m_messages;
        services.Beep = [this] { ++m_beeps; };
        services.OpenFolder = [](const std::string&) {};
        services.OpenUrl = [](const std::string&) {};
        m_main = std::make_unique<TfrmMain>(services);
        m_main->show();
        QApplication::processEvents();
    }

    // Opens the dialog as the user does, with the tool button.
    TfrmSettings* open() {
        // The main window is started lazily and kept. Later calls click the same button on the
        // same window, which is how tests open one dialog several times.
        if (!m_main) {
            startMain();
        }
        // The dialog is looked up by object name among the main window's children. If no such
        // child exists, nullptr is returned and the callers assert on it.
        QTest::mouseClick(m_main->findChild<QPushButton*>("btnSettings"), Qt::LeftButton);
        auto* dialog = m_main->findChild<TfrmSettings*>("frmSettings");
        if (dialog != nullptr) {
            // The offscreen desktop activates no window by itself.
            QApplication::setActiveWindow(dialog);
            // The key, Enter and Escape presses and the hasFocus checks later in this file act on
            // widgets whose window should be the active one.
            EXPECT_TRUE(QTest::qWaitForWindowActive(dialog));
        }
        return dialog;
    }

    QComboBox* box(TfrmSettings* dialog, const char* name) {
        // EXPECT_NE is non-fatal and streams the name, so a misspelt box name is reported by name
        // instead of stopping the test here.
        auto* combo = dialog->findChild<QComboBox*>(name);
        EXPECT_NE(combo, nullptr) << name;
        return combo;
    }

    // Picks a profile in the dialog's list, expanding its category first.
    void pick(TfrmSettings* dialog, int code) {
        // imgbtn1Click shows the dialog's profile list. A profile's category is its code divided
        // by 100; for example, profile 202 lies in category 2.
        dialog->imgbtn1Click();
        TProfileListModel& list = dialog->ProfileList();
        for (std::size_t i = 0; i < list.Rows().size(); ++i) {
            const TItemInfo& row = list.Rows()[i];
            // Only a collapsed category is double-clicked, because a double-click toggles.
            // Rows().size() is read on every pass because expanding a category inserts its profile
            // rows into the same list.
            if (row.IsCategory && row.Code == code / 100 && row.Collapsed) {
                dialog->lst1DblClick(static_cast<int>(i));
            }
        }
        // The search runs again after expanding, so the index i matches the rows as the list now
        // shows them.
        for (std::size_t i = 0; i < list.Rows().size(); ++i) {
            if (list.Rows()[i].IsProfile && list.Rows()[i].Code == code) {
                // Rows are 20 pixels high, so y = i * 20 + 10 is the middle of row i; for example,
                // row 3 is pressed at y 70. Only a press is sent, and in
                // APickedProfileBecomesCurrentOnOk the list is hidden afterwards.
                QTest::mousePress(dialog->ProfileListBox(), Qt::LeftButton, {},
                                  QPoint(60, static_cast<int>(i) * 20 + 10));
                return;
            }
        }
        // This is reached when the loaded profile file has no profile with this code.
        ADD_FAILURE() << "no row for profile " << code;
    }

    std::string settingsPath() const { return m_dir.file("config/kestrel.ini"); }
    // The whole file text is compared byte for byte, so any write at all, even rewriting a value
    // with the same content in another order, shows up.
    std::string settingsText() const { return test::ReadFile(settingsPath()); }
    std::string choice(int code, const char* key) const {
        return IniFile(settingsPath()).readString(FormatSection(code), key, "<none>");
    }
    std::string stored(const char* key) const {
        return IniFile(settingsPath()).readString(settings::kSection, key, "<none>");
    }
    // This reads the main window's memo box, not the dialog's, which lets tests check that the
    // main window shows the current profile only after OK.
    std::string memo() const { return m_main->findChild<QLineEdit*>("edt1")->text().toStdString(); }

    // Members are built in declaration order, so m_dir exists before the environment members take
    // paths from it.
    TempDir m_dir;
    ScopedEnv m_config{"KESTREL_CONFIG_DIR", m_dir.file("config")};
    ScopedEnv m_home{"HOME", m_dir.file("home")};
    std::unique_ptr<ScopedEnv> m_data;
    // Every message box is answered with Ok. The window keeps a pointer to this, so it is declared
    // before m_main and is therefore destroyed after the window.
    test::RecordingMessages m_messages{TMessageResult::Ok};
    int m_beeps = 0;
    // As the last member, m_main is destroyed first, while the environment variables and the
    // temporary folder still exist.
    std::unique_ptr<TfrmMain> m_main;
};

// Moves the focus away from a box as Tab would.
void leave(TfrmSettings* dialog) {
    // None of the key cases edit cmbVideoEncoder, so moving the focus to it is always a real leave
    // of the edited box. processEvents lets work queued by the focus change run before m_messages
    // is read.
    dialog->findChild<QComboBox*>("cmbVideoEncoder")->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
}

// Types into the box: each character is one key press.
void type(QComboBox* combo, const char* keys) {
    // keyClicks sends each character as its own press, so the key filter judges them one by one.
    // With "15a", only the 'a' beeps.
    combo->setFocus(Qt::TabFocusReason);
    QTest::keyClicks(combo, QString::fromUtf8(keys));
}

// Pastes through the clipboard, past the key filter.
void paste(QComboBox* combo, const char* text) {
    combo->setFocus(Qt::TabFocusReason);
    // The text arrives in one piece, so characters the filter would reject, such as the '-' in
    // "-320x240", reach the check made on leaving instead of beeping.
    QApplication::clipboard()->setText(QString::fromUtf8(text));
    QTest::keyClick(combo, Qt::Key_V, Qt::ControlModifier);
}

// Each pass toggles category 0 in the main list before opening. Because the state alternates,
// every opening has to write a new value for lstformat key "0" ("1" for collapsed, "0" for
// expanded), so a stale value would fail.
TEST_F(SettingsDialogTest, OpenedByBothButtonsAndTheMenuItemAfterSavingCategoryStates) {
    startMain();
    const auto opener = [this](int which) {
        if (which == 0) {
            QTest::mouseClick(m_main->findChild<QPushButton*>("btnSettings"), Qt::LeftButton);
        } else if (which == 1) {
            QTest::mouseClick(m_main->findChild<QPushButton*>("btnOptions"), Qt::LeftButton);
        } else {
            m_main->findChild<QAction*>("Settings1")->trigger();
        }
    };
    TfrmSettings* first = nullptr;
    for (int which = 0; which < 3; ++which) {
        SCOPED_TRACE(which);
        m_main->ProfileList().DoubleClick(0); // toggles category 0 in the main list
        const bool collapsed = m_main->ProfileList().Rows()[0].Collapsed;
        opener(which);
        auto* dialog = m_main->findChild<TfrmSettings*>("frmSettings");
        ASSERT_NE(dialog, nullptr);
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_TRUE(dialog->isModal());
        EXPECT_EQ(dialog->windowTitle(), "Settings");
        EXPECT_GE(dialog->width(), 475);
        EXPECT_GE(dialog->height(), 370);
        // lstformat is read before any cancel, which shows that the opening itself stored the main
        // list's category states.
        EXPECT_EQ(IniFile(settingsPath()).readString("lstformat", "0", ""), collapsed ? "1" : "0");
        if (first == nullptr) {
            first = dialog;
        }
        EXPECT_EQ(dialog, first); // created once and kept
        dialog->btnCancelClick();
        EXPECT_FALSE(dialog->isVisible());
    }
    // There is one dialog object across all three openings and their cancels.
    EXPECT_EQ(m_main->findChildren<TfrmSettings*>().size(), 1);
}

TEST_F(SettingsDialogTest, TheListOpensDownwardAndHidesOnAPressElsewhereOrDeactivation) {
    TfrmSettings* dialog = open();
    ASSERT_NE(dialog, nullptr);
    TProfileListBox* list = dialog->ProfileListBox();
    auto* memoBox = dialog->findChild<QLineEdit*>("edt1");
    // A click on the memo box opens the profile list.
    QTest::mouseClick(memoBox, Qt::LeftButton);
    ASSERT_TRUE(list->isVisible());
    // Five collapsed categories: (5 + 1) rows high, just below the memo, as wide as it.
    EXPECT_EQ(list->height(), 6 * 20);
    // The list's top equals the memo's bottom pixel row (height - 1) mapped into dialog
    // coordinates, so the list covers the memo's last line.
    EXPECT_EQ(list->y(), memoBox->mapTo(dialog, QPoint(0, memoBox->height() - 1)).y());
    EXPECT_EQ(list->width(), memoBox->width());
    // Row 1 is expanded before row 0. Expanding row 0 first would insert rows above category 1 and
    // move it away from index 1.
    dialog->lst1DblClick(1);
    dialog->lst1DblClick(0);
    EXPECT_EQ(list->height(), 247); // 17 rows: the height stops at 247
    // A press on the list's own expander keeps it open; a press on a box hides it.
    QTest::mousePress(list, Qt::LeftButton, {}, QPoint(8, 10));
    EXPECT_TRUE(list->isVisible());
    QTest::mousePress(box(dialog, "cmbZoom"), Qt::LeftButton);
    EXPECT_FALSE(list->isVisible());
    dialog->imgbtn1Click();
    ASSERT_TRUE(list->isVisible());
    // The list also hides on an ApplicationDeactivate event sent to the application object, with
    // no press involved.
    QEvent deactivate(QEvent::ApplicationDeactivate);
    QApplication::sendEvent(qApp, &deactivate);
    EXPECT_FALSE(list->isVisible());
    dialog->btnCancelClick();
}

// start is set with setEditText, past the key filter. messages are compared in order, and beeps
// are counted before the box is left.
struct KeyLeaveCase {
    const char* box;
    const char* start;
    const char* keys;                  // typed one by one, or nullptr
    const char* paste;                 // pasted, or nullptr
    std::vector<std::string> messages; // caption ": " text
    int beeps;
    const char* after; // the box's text after leaving it
};

// Google Test prints a failing case through this; a null keys or paste prints as nothing.
void PrintTo(const KeyLeaveCase& c, std::ostream* out) {
    *out << c.box << " '" << c.start << "' + " << (c.keys ? c.keys : "")
         << (c.paste ? c.paste : "");
}

// Because KeyLeaveTest derives from the fixture, each case gets its own temporary folder, settings
// file, main window and message record.
class KeyLeaveTest : public SettingsDialogTest, public testing::WithParamInterface<KeyLeaveCase> {};

// The current profile is the first start's Xbox AVI profile: the second items are 320x240,
// 384 kbit/s, 22050 Hz and 64 kbit/s.
TEST_P(KeyLeaveTest, KeysThenLeaving) {
    const KeyLeaveCase& c = GetParam();
    TfrmSettings* dialog = open();
    ASSERT_NE(dialog, nullptr);
    QComboBox* combo = box(dialog, c.box);
    // Setting the start text directly puts partial values such as "352x2" into the box whole, so
    // only keys and paste pass through the filter.
    combo->setEditText(QString::fromUtf8(c.start));
    if (c.keys != nullptr) {
        type(combo, c.keys);
    }
    if (c.paste != nullptr) {
        paste(combo, c.paste);
    }
    // Beeps are checked before leaving, so they count only rejected typed keys, one for each
    // rejected character.
    EXPECT_EQ(m_beeps, c.beeps);
    leave(dialog);
    std::vector<std::string> shown;
    // Captions and Texts are recorded in step, so index i pairs the caption and text of the same
    // box.
    for (std::size_t i = 0; i < m_messages.Texts.size(); ++i) {
        shown.push_back(m_messages.Captions[i] + ": " + m_messages.Texts[i]);
    }
    EXPECT_EQ(shown, c.messages);
    EXPECT_EQ(combo->currentText().toStdString(), c.after);
}

// Each expected string is written as "caption: text", the form built in KeyLeaveTest.
const std::string kBadSize = "Warning: Frame Size is not a valid value!";
const std::string kBadVideo = "Warning: Video BitRate is not a valid value!";
const std::string kNumerical = "Warning: Please enter numerical.";

INSTANTIATE_TEST_SUITE_P(
    Cases, KeyLeaveTest,
    testing::Values(
        KeyLeaveCase{"cmbVideoSize", "320x240", "x", nullptr, {}, 1, "320x240"},
        KeyLeaveCase{"cmbVideoSize", "", "a", nullptr, {kBadSize}, 0, "320x240"},
        KeyLeaveCase{"cmbVideoSize",
                     "",
                     "321x241",
                     nullptr,
                     {"Input Error!: Frame Size must be a multiple of 2.\nThe correct "
                      "value:320x240"},
                     0,
                     "320x240"},
        KeyLeaveCase{"cmbVideoSize",
                     "",
                     "0x0",
                     nullptr,
                     {"Input Error!: Frame Size must be a multiple of 2.\nThe correct value:2x2"},
                     0,
                     "2x2"},
        KeyLeaveCase{"cmbVideoSize", "", nullptr, "AS SOURCE", {}, 0, "AS SOURCE"},
        KeyLeaveCase{"cmbVideoSize", "", "320", nullptr, {kBadSize}, 0, "320x240"},
        KeyLeaveCase{"cmbVideoSize", "", "x240", nullptr, {kBadSize}, 0, "320x240"},
        KeyLeaveCase{"cmbVideoSize", "", nullptr, "-320x240", {kBadSize}, 0, "320x240"},
        KeyLeaveCase{"cmbVideoSize", "352x2", "8a8", nullptr, {}, 1, "352x288"},
        KeyLeaveCase{"cmbAudioBitRate", "", nullptr, "12.2", {}, 0, "12.2"},
        KeyLeaveCase{"cmbVideoBitRate", "", nullptr, "12.2", {kBadVideo}, 0, "384"},
        KeyLeaveCase{"cmbVideoBitRate", "", "15a", nullptr, {kNumerical}, 1, "15"},
        KeyLeaveCase{"cmbVideoBitRate", "", "9999999", nullptr, {kBadVideo}, 0, "384"},
        KeyLeaveCase{"cmbAudioBitRate",
                     "",
                     "9999999",
                     nullptr,
                     {"Warning: Audio BitRate is not a valid value!"},
                     0,
                     "64"},
        KeyLeaveCase{"cmbSamplerate", "44100", ".", nullptr, {kNumerical}, 1, "44100"},
        KeyLeaveCase{"cmbSamplerate",
                     "",
                     nullptr,
                     "44.1",
                     {"Warning: Audio SampleRate is not a valid value!"},
                     0,
                     "22050"}));

TEST_F(SettingsDialogTest, OkChecksTypedTextThatWasNeverLeft) {
    TfrmSettings* dialog = open();
    ASSERT_NE(dialog, nullptr);
    const std::string before = settingsText();
    QComboBox* size = box(dialog, "cmbVideoSize");
    // The box is cleared first, so the pasted "abc" is its whole text.
    size->setEditText(QString());
    paste(size, "abc");
    // Enter confirms the dialog without leaving the box.
    QTest::keyClick(size, Qt::Key_Return);
    // Only texts are compared here; the captions are left unchecked.
    ASSERT_EQ(m_messages.Texts, std::vector<std::string>{"Frame Size is not a valid value!"});
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(settingsText(), before);
    EXPECT_TRUE(size->hasFocus());
    // The rejected box keeps the focus and goes back to its earlier value, the profile's 320x240.
    EXPECT_EQ(size->currentText(), "320x240");

    QComboBox* rate = box(dialog, "cmbVideoBitRate");
    rate->setEditText(QString());
    paste(rate, "9999999");
    // OK by button runs the same check as Enter. The second bad box takes the focus, and the file
    // is still unchanged.
    dialog->btnOkClick();
    ASSERT_EQ(m_messages.Texts.size(), 2u);
    EXPECT_EQ(m_messages.Texts[1], "Video BitRate is not a valid value!");
    EXPECT_TRUE(rate->hasFocus());
    EXPECT_EQ(settingsText(), before);

    // Both boxes now hold values that were restored after failing, so this Enter closes the dialog
    // and stores those restored values.
    QTest::keyClick(rate, Qt::Key_Return); // both boxes hold checked values now
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(choice(1, "paraVideoSize"), "320x240");
    EXPECT_EQ(choice(1, "paraVideoBitRate"), "384");
}

TEST_F(SettingsDialogTest, OkStoresAndTheNextOpeningShowsTheStoredState) {
    TfrmSettings* dialog = open();
    ASSERT_NE(dialog, nullptr);
    // Each box is changed by index except the bit rate, which is typed so it matches no list item.
    box(dialog, "cmbVideoSize")->setCurrentIndex(2);
    QComboBox* rate = box(dialog, "cmbVideoBitRate");
    rate->setEditText(QString());
    type(rate, "1234");
    box(dialog, "cmbAudioEncoder")->setCurrentIndex(1);
    box(dialog, "cmbZoom")->setCurrentIndex(2);
    box(dialog, "cmbVolume")->setCurrentIndex(5);
    box(dialog, "cmbChannel")->setCurrentIndex(1);
    QTest::mouseClick(dialog->findChild<QPushButton*>("btnOk"), Qt::LeftButton);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_TRUE(m_messages.Texts.empty());

    // A typed value is stored with index -1 and its text in the para key, as with "1234". Index
    // choices store a mapped para value: volume index 5 stores "384" and shows as "150%", and zoom
    // index 2 stores "pan" and shows as "Pan and Scan".
    const std::map<std::string, std::string> expected{
        {"Description", "Microsoft Xbox AVI Video (*.avi)"},
        {"iVideoSize", "2"},
        {"paraVideoSize", "480x360"},
        {"iVideoBitRate", "-1"},
        {"paraVideoBitRate", "1234"},
        {"iAudioEncoder", "1"},
        {"paraAudioEncoder", "ac3"},
        {"paraZoom", "pan"},
        {"iVolume", "5"},
        {"paraVolume", "384"},
        {"iChannel", "1"},
        {"paraChannel", "1"}};
    for (const auto& [key, value] : expected) {
        EXPECT_EQ(choice(1, key.c_str()), value) << key;
    }
    EXPECT_EQ(stored("FormatCode"), "1");

    // Changes left in the boxes by a cancelled opening do not show at the next one.
    ASSERT_EQ(open(), dialog);
    // These changes are made and then cancelled. The checks below expect the values from the
    // earlier OK, not these.
    box(dialog, "cmbVideoSize")->setCurrentIndex(4);
    box(dialog, "cmbZoom")->setCurrentIndex(0);
    dialog->btnCancelClick();
    ASSERT_EQ(open(), dialog);
    EXPECT_EQ(box(dialog, "cmbVideoSize")->currentText(), "480x360");
    EXPECT_EQ(box(dialog, "cmbVideoBitRate")->currentText(), "1234");
    EXPECT_EQ(box(dialog, "cmbAudioEncoder")->currentText(), "ac-3");
    EXPECT_EQ(box(dialog, "cmbZoom")->currentText(), "Pan and Scan");
    EXPECT_EQ(box(dialog, "cmbVolume")->currentText(), "150%");
    EXPECT_EQ(box(dialog, "cmbChannel")->currentText(), "mono 1 channel");
}

TEST_F(SettingsDialogTest, DefaultThenOkWritesTheProfileDefaults) {
    TfrmSettings* dialog = open();
    ASSERT_NE(dialog, nullptr);
    // Edits are made before Default so there is something for Default to undo.
    box(dialog, "cmbVideoSize")->setEditText(QStringLiteral("352x288"));
    box(dialog, "cmbZoom")->setCurrentIndex(1);
    box(dialog, "cmbAudioEncoder")->setCurrentIndex(1);
    QTest::mouseClick(dialog->findChild<QPushButton*>("btnDefault"), Qt::LeftButton);
    // Default resets the boxes at once: zoom index 1 was chosen, yet "Full screen" shows before
    // OK.
    EXPECT_EQ(box(dialog, "cmbZoom")->currentText(), "Full screen");
    dialog->btnOkClick();
    ASSERT_FALSE(dialog->isVisible());
    // The expected values come from the profile store built over the same profile file and
    // settings file, for profile 1 under its description.
    const TProfileStore store(GlobalObject()->FormatFile(), settingsPath());
    std::map<std::string, std::string> expected;
    for (const auto& [key, value] : store.DefaultChoices(1, "Microsoft Xbox AVI Video (*.avi)")) {
        expected[key] = value;
    }
    // More than 15 keys makes sure the loop below does not pass over an empty or nearly empty
    // default set.
    ASSERT_GT(expected.size(), 15u);
    for (const auto& [key, value] : expected) {
        EXPECT_EQ(choice(1, key.c_str()), value) << key;
    }
}

TEST_F(SettingsDialogTest, CancelAndDefaultWriteNothing) {
    TfrmSettings* dialog = open();
    ASSERT_NE(dialog, nullptr);
    // Opening saved the main list's category states; from here on nothing may change.
    const std::string before = settingsText();
    const std::string memoBefore = memo();
    dialog->btnDefaultClick();
    dialog->btnCancelClick();
    EXPECT_EQ(settingsText(), before);

    // open() returns the same dialog object, so dialog stays valid without taking its result.
    open();
    // Picking profile 202 changes only the dialog's memo. The file and the main window are checked
    // below for no change.
    pick(dialog, 202);
    EXPECT_EQ(dialog->findChild<QLineEdit*>("edt1")->text(), "M4A MPEG-4 Audio (*.m4a)");
    EXPECT_EQ(settingsText(), before); // picking writes nothing
    dialog->ProfileList().DoubleClick(0);
    // Index -1 leaves the audio encoder box empty before the dialog is dismissed with Escape.
    box(dialog, "cmbAudioEncoder")->setCurrentIndex(-1);
    QTest::keyClick(dialog, Qt::Key_Escape);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(settingsText(), before);
    EXPECT_EQ(memo(), memoBefore);
    // The main list still names profile 1 after the cancelled pick.
    EXPECT_EQ(m_main->ProfileList().CurrentFormatCode(), "1");

    // The next opening starts from the stored profile again.
    open();
    EXPECT_EQ(dialog->findChild<QLineEdit*>("edt1")->text().toStdString(), memoBefore);
    EXPECT_EQ(dialog->ProfileList().CurrentFormatCode(), "1");
    EXPECT_EQ(box(dialog, "cmbVideoEncoder")->currentText(), "xvid");
}

TEST_F(SettingsDialogTest, APickedProfileBecomesCurrentOnOk) {
    TfrmSettings* dialog = open();
    ASSERT_NE(dialog, nullptr);
    // Profile 102 lies in category 1, so pick expands that category in the dialog's list.
    pick(dialog, 102);
    EXPECT_FALSE(dialog->ProfileListBox()->isVisible());
    box(dialog, "cmbVideoSize")->setCurrentIndex(1);
    const std::string size = box(dialog, "cmbVideoSize")->currentText().toStdString();
    dialog->btnOkClick();
    ASSERT_FALSE(dialog->isVisible());
    EXPECT_EQ(stored("FormatCode"), "102");
    EXPECT_EQ(stored("FormatName"), "MPEG-4 Video (*.mp4)");
    EXPECT_EQ(choice(102, "Description"), "MPEG-4 Video (*.mp4)");
    EXPECT_EQ(choice(102, "paraVideoSize"), size);
    // lstformat key "1" is category 1; "0" records it as expanded, which pick did.
    EXPECT_EQ(IniFile(settingsPath()).readString("lstformat", "1", ""), "0"); // expanded by pick
    // The main window shows it and takes the dialog's category states.
    EXPECT_EQ(memo(), "MPEG-4 Video (*.mp4)");
    EXPECT_EQ(m_main->ProfileList().CurrentFormatCode(), "102");
    // The main list now has 15 rows: its categories plus the profiles of the category the pick
    // expanded.
    EXPECT_EQ(m_main->ProfileList().Rows().size(), 15u);
}

TEST_F(SettingsDialogTest, ATypedValueSurvivesAProfileSwitchAndOk) {
    startMain();
    // The stored values for profile 102 use index -1, meaning typed text that is not a list item.
    // The check is that switching to 102 shows them and OK writes them back unchanged.
    IniFile(settingsPath())
        .writeAll({{"formatInfo102", "iVideoSize", "-1"},
                   {"formatInfo102", "paraVideoSize", "352x288"},
                   {"formatInfo102", "iVideoBitRate", "-1"},
                   {"formatInfo102", "paraVideoBitRate", "1111"}});
    TfrmSettings* dialog = open();
    ASSERT_NE(dialog, nullptr);
    pick(dialog, 102);
    EXPECT_EQ(box(dialog, "cmbVideoSize")->currentText(), "352x288");
    EXPECT_EQ(box(dialog, "cmbVideoBitRate")->currentText(), "1111");
    dialog->btnOkClick();
    EXPECT_EQ(choice(102, "paraVideoSize"), "352x288");
    EXPECT_EQ(choice(102, "iVideoSize"), "-1");
    EXPECT_EQ(choice(102, "paraVideoBitRate"), "1111");
}

TEST_F(SettingsDialogTest, AFailedWriteShowsTheMessageAndLeavesTheFileAsItWas) {
    TfrmSettings* dialog = open();
    ASSERT_NE(dialog, nullptr);
    pick(dialog, 104);
    box(dialog, "cmbVideoSize")->setCurrentIndex(1);
    const std::string before = settingsText();
    // With read-only permissions the settings file cannot be written.
    ASSERT_EQ(::chmod(settingsPath().c_str(), 0444), 0);
    dialog->btnOkClick();
    ::chmod(settingsPath().c_str(), 0644);
    ASSERT_EQ(m_messages.Texts,
              std::vector<std::string>{"Unable to write to " + settingsPath() + "."});
    EXPECT_EQ(m_messages.Captions[0], "Kestrel");
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(settingsText(), before);
    // The main window still shows the old profile, because the failed OK applied nothing.
    EXPECT_EQ(memo(), "Microsoft Xbox AVI Video (*.avi)");
    // Once the file is writable again, the same OK goes through.
    dialog->btnOkClick();
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(stored("FormatCode"), "104");
}

TEST_F(SettingsDialogTest, BoxesShowingNothingKeepTheirStoredValues) {
    startMain();
    IniFile(settingsPath())
        .writeAll({{"formatInfo1", "iFrameRate", "42"},
                   {"formatInfo1", "paraFrameRate", "23.976"},
                   {"formatInfo1", "paraZoom", "center"}});
    TfrmSettings* dialog = open();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(box(dialog, "cmbFrameRate")->currentIndex(), -1);
    EXPECT_EQ(box(dialog, "cmbZoom")->currentIndex(), -1);
    dialog->btnOkClick();
    ASSERT_FALSE(dialog->isVisible());
    // OK writes back what was stored, not the empty state of the boxes.
    EXPECT_EQ(choice(1, "iFrameRate"), "42");
    EXPECT_EQ(choice(1, "paraFrameRate"), "23.976");
    EXPECT_EQ(choice(1, "paraZoom"), "center");
}

TEST_F(SettingsDialogTest, GarbageInTheSettingsFileReadsAsDefaults) {
    startMain();
    IniFile(settingsPath())
        .writeAll({{"settings", "FormatCode", "zz"},
                   {"formatInfo1", "iVideoSize", "abc"},
                   {"formatInfo1", "iVolume", "1e3"},
                   {"formatInfo1", "paraZoom", "wide"}});
    TfrmSettings* dialog = open();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(box(dialog, "cmbVideoSize")->currentText(), "as source");
    EXPECT_EQ(box(dialog, "cmbVolume")->currentText(), "25%");
    EXPECT_EQ(box(dialog, "cmbZoom")->currentText(), "Full screen");
    dialog->btnOkClick();
    ASSERT_FALSE(dialog->isVisible());
    EXPECT_EQ(stored("FormatCode"), "1");
    // The defaults shown are what OK stores: "as source" as index "0" and "Full screen" as "full".
    EXPECT_EQ(choice(1, "iVideoSize"), "0");
    EXPECT_EQ(choice(1, "paraZoom"), "full");
}

TEST_F(SettingsDialogTest, WithoutAProfileDefinitionEveryBoxIsEmptyAndDisabledAndOkWorks) {
    profileFile("; no profiles\n");
    TfrmSettings* dialog = open();
    ASSERT_NE(dialog, nullptr);
    for (QComboBox* combo : dialog->findChildren<QComboBox*>()) {
        // cbOutputFormat is left out of these checks.
        if (combo->objectName() == "cbOutputFormat") {
            continue;
        }
        EXPECT_FALSE(combo->isEnabled()) << combo->objectName().toStdString();
        // cmbZoom is only checked for being disabled, not for being empty.
        if (combo->objectName() != "cmbZoom") {
            EXPECT_EQ(combo->count(), 0) << combo->objectName().toStdString();
        }
    }
    dialog->btnOkClick();
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_TRUE(m_messages.Texts.empty());
    // With no profile behind the boxes, OK still writes profile 1's video size as index -1 with an
    // empty text.
    EXPECT_EQ(choice(1, "iVideoSize"), "-1");
    EXPECT_EQ(choice(1, "paraVideoSize"), "");
}

// Filling the boxes for another profile clears and disables boxes that may hold the focus; that
// is no leaving of a box by the user and shows no message.
TEST_F(SettingsDialogTest, SwitchingToAnAudioProfileShowsNoMessage) {
    TfrmSettings* dialog = open();
    ASSERT_NE(dialog, nullptr);
    // The video size box holds the focus, so disabling it during the pick would take the focus
    // from it.
    box(dialog, "cmbVideoSize")->setFocus(Qt::TabFocusReason);
    pick(dialog, 204);
    EXPECT_FALSE(box(dialog, "cmbVideoSize")->isEnabled());
    EXPECT_TRUE(box(dialog, "cmbAudioEncoder")->isEnabled());
    EXPECT_TRUE(m_messages.Texts.empty());
    dialog->btnOkClick();
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_TRUE(m_messages.Texts.empty());
    EXPECT_EQ(stored("FormatCode"), "204");
}

// A profile file made for the mappings: the H.264 extras, gsm, the blank of "pcm_mulaw ", a
// volume without a mapping, and two profiles without video or without audio.
constexpr char kMappingProfiles[] = "[formatInfo100]\n"
                                    "VideoSize=as source,320x240\n"
                                    "VideoBitRate=as source,800\n"
                                    "FrameRate=25\n"
                                    "VideoEncoder=mpeg-4,H264\n"
                                    "paraLevel=41\nparaGop=0\nparaCoder=0\nparaBitExact=no\n"
                                    "AudioBitRate=12.2,64\n"
                                    "SampleRate=44100,22050\n"
                                    "AudioEncoder=gsm,pcm_mulaw ,pcm_mulaw\n"
                                    "Channel=as source,stereo 2 channels\n"
                                    "Volume=100%,225%\n"
                                    "[formatInfo200]\n"
                                    "VideoSize=320x240\nFrameRate=25\nVideoEncoder=null\n"
                                    "AudioEncoder=mp3\nSampleRate=44100\nVolume=100%\n"
                                    "[formatInfo201]\n"
                                    "VideoEncoder=mpeg-4\nAudioEncoder=null\nAudioBitRate=64\n"
                                    "SampleRate=44100\nChannel=as source\nVolume=100%\n";

TEST_F(SettingsDialogTest, StoringFollowsTheMappingsAndTheEnablingRule) {
    profileFile(kMappingProfiles);
    startMain();
    // FormatCode 100 makes the custom H.264 profile current. paraZoom "center" and paraVolume
    // "512" match no mapped item, so the checks below show whether they are kept.
    IniFile(settingsPath())
        .writeAll({{"settings", "FormatCode", "100"},
                   {"settings", "FormatName", "MPEG-1 Video (*.mpg)"},
                   {"formatInfo100", "paraZoom", "center"},
                   {"formatInfo100", "paraVolume", "512"}});
    TfrmSettings* dialog = open();
    ASSERT_NE(dialog, nullptr);
    // Chosen items: H264, gsm, 22050 Hz, channel "as source", volume "225%" (which has no mapping)
    // and 12.2 kbit/s.
    box(dialog, "cmbVideoEncoder")->setCurrentIndex(1);
    box(dialog, "cmbAudioEncoder")->setCurrentIndex(0);
    box(dialog, "cmbSamplerate")->setCurrentIndex(1);
    box(dialog, "cmbChannel")->setCurrentIndex(0);
    box(dialog, "cmbVolume")->setCurrentIndex(1);
    box(dialog, "cmbAudioBitRate")->setCurrentIndex(0);
    dialog->btnOkClick();
    ASSERT_FALSE(dialog->isVisible());
    // H264 maps to libx264 and copies paraLevel and paraCoder but not paraGop or paraBitExact. gsm
    // maps to libgsm, with 8000 Hz and channel "1" stored in place of the chosen items. The volume
    // without a mapping leaves "512" as stored.
    const std::map<std::string, std::string> expected{{"paraVideoEncoder", "libx264"},
                                                      {"paraLevel", "41"},
                                                      {"paraCoder", "0"},
                                                      {"paraGop", "<none>"},
                                                      {"paraBitExact", "<none>"},
                                                      {"paraAudioEncoder", "libgsm"},
                                                      {"paraSampleRate", "8000"},
                                                      {"paraChannel", "1"},
                                                      {"paraVolume", "512"},
                                                      {"paraZoom", "center"},
                                                      {"paraAudioBitRate", "12.2"}};
    for (const auto& [key, value] : expected) {
        EXPECT_EQ(choice(100, key.c_str()), value) << key;
    }

    // Only the item with the blank maps; the one without leaves the stored name.
    open();
    box(dialog, "cmbAudioEncoder")->setCurrentIndex(1);
    dialog->btnOkClick();
    EXPECT_EQ(choice(100, "paraAudioEncoder"), "pcm_mulaw");
    // "kept" is written straight into the file, so the next OK shows whether it overwrites the
    // stored encoder name.
    IniFile(settingsPath()).writeString("formatInfo100", "paraAudioEncoder", "kept");
    open();
    box(dialog, "cmbAudioEncoder")->setCurrentIndex(2);
    dialog->btnOkClick();
    EXPECT_EQ(choice(100, "paraAudioEncoder"), "kept");

    // Each call looks the box up again, so it always reads the current dialog's box.
    const auto enabled = [&](const char* name) { return box(dialog, name)->isEnabled(); };
    open();
    pick(dialog, 200); // no video: the five video boxes are off, and so is the audio bit rate
    for (const char* name :
         {"cmbVideoSize", "cmbVideoEncoder", "cmbVideoBitRate", "cmbFrameRate", "cmbZoom"}) {
        EXPECT_FALSE(enabled(name)) << name;
    }
    EXPECT_TRUE(enabled("cmbSamplerate"));
    EXPECT_TRUE(enabled("cmbAudioEncoder"));
    EXPECT_FALSE(enabled("cmbAudioBitRate"));
    pick(dialog, 201); // no audio encoder: all five audio boxes are off
    for (const char* name :
         {"cmbSamplerate", "cmbAudioEncoder", "cmbChannel", "cmbVolume", "cmbAudioBitRate"}) {
        EXPECT_FALSE(enabled(name)) << name;
    }
    EXPECT_TRUE(enabled("cmbVideoEncoder"));
    EXPECT_TRUE(enabled("cmbZoom"));
    dialog->btnCancelClick();
}

// What OK stores is what the next conversion uses: 640x480 runs at 1500 and at 300 kbit/s of the
// 2-second clip, through kestrel-cli with the same settings folder.
TEST_F(SettingsDialogTest, TheNextConversionUsesWhatOkStored) {
    // Each run opens the dialog, types the size and rate, stores them with OK, then converts with
    // kestrel-cli using the same settings folder. The first line of its standard output is
    // returned, which the checks below use as the output file's path.
    const auto convert = [this](const char* size, const char* rate, const char* folder) {
        TfrmSettings* dialog = open();
        EXPECT_NE(dialog, nullptr);
        for (const auto& [name, text] :
             {std::pair{"cmbVideoSize", size}, {"cmbVideoBitRate", rate}}) {
            QComboBox* combo = box(dialog, name);
            combo->setEditText(QString());
            type(combo, text);
        }
        QTest::mouseClick(dialog->findChild<QPushButton*>("btnOk"), Qt::LeftButton);
        EXPECT_FALSE(dialog->isVisible());
        // Each run writes to its own folder, so the second conversion cannot find or replace the
        // first one's output.
        const test::CliRun run = test::RunCli(KESTREL_CLI, m_dir,
                                              std::string("convert -o '") + m_dir.file(folder) +
                                                  "' '" + test::MediaPath("sample.mp4") + "'");
        EXPECT_EQ(run.status, 0) << run.err;
        return run.out.substr(0, run.out.find('\n'));
    };
    // ffprobe prints the first video stream's requested fields as bare comma-separated values; for
    // example, width and height give "640,480\n".
    const auto probe = [](const std::string& path, const char* entries) {
        return test::RunCommand("ffprobe -v error -select_streams v:0 -show_entries " +
                                std::string(entries) + " -of csv=p=0 '" + path + "'");
    };

    const std::string large = convert("640x480", "1500", "out-1500");
    ASSERT_TRUE(std::filesystem::exists(large)) << large;
    EXPECT_EQ(probe(large, "stream=width,height"), "640,480\n");
    const std::string small = convert("640x480", "300", "out-300");
    ASSERT_TRUE(std::filesystem::exists(small)) << small;
    EXPECT_EQ(probe(small, "stream=width,height"), "640,480\n");
    EXPECT_TRUE(m_messages.Texts.empty());
    // The 2-second test picture is too simple to fill 1500 kbit/s, so the runs are compared: the
    // 300 kbit/s run stays near its rate, the 1500 kbit/s run spends clearly more.
    const double largeRate = std::stod(probe(large, "stream=bit_rate"));
    const double smallRate = std::stod(probe(small, "stream=bit_rate"));
    // 1.5 * 300000 is 450000 bit/s at most for the 300 kbit/s run. The larger run must then be at
    // least 1.5 times whatever the smaller one reached.
    EXPECT_LE(smallRate, 1.5 * 300000) << smallRate;
    EXPECT_GE(largeRate, 1.5 * smallRate) << largeRate << " against " << smallRate;
}

// Pictures of the dialog for looking at: a video and an audio profile in two skins, and the
// profile list open.
TEST_F(SettingsDialogTest, AModernProfileOffersQualitySpeedDeinterlaceAndCrop) {
    TfrmSettings* dialog = open();
    ASSERT_NE(dialog, nullptr);
    // Profile 300 opens with the values checked below: quality 22, speed medium, and Auto for
    // deinterlace and crop.
    pick(dialog, 300);
    EXPECT_EQ(box(dialog, "cmbQuality")->currentText(), "22");
    EXPECT_EQ(box(dialog, "cmbSpeed")->currentText(), "medium");
    EXPECT_EQ(box(dialog, "cmbDeinterlace")->currentText(), "Auto");
    EXPECT_EQ(box(dialog, "cmbCrop")->currentText(), "Auto");
    // A rate factor leaves the bit rate to the encoder; "bit rate" gives the box back.
    EXPECT_FALSE(box(dialog, "cmbVideoBitRate")->isEnabled());
    // Index 0 of the quality box is "bit rate", which is stored as paraQuality below and enables
    // the bit-rate box again.
    box(dialog, "cmbQuality")->setCurrentIndex(0);
    EXPECT_TRUE(box(dialog, "cmbVideoBitRate")->isEnabled());
    // Deinterlace index 2 is stored as "always"; crop is left at Auto and stored as "auto".
    box(dialog, "cmbDeinterlace")->setCurrentIndex(2);
    dialog->btnOkClick();
    EXPECT_EQ(choice(300, "paraQuality"), "bit rate");
    EXPECT_EQ(choice(300, "paraDeinterlace"), "always");
    EXPECT_EQ(choice(300, "paraCrop"), "auto");

    // An older video profile: deinterlacing off, no quality, speed or crop to choose.
    dialog = open();
    pick(dialog, 102);
    EXPECT_EQ(box(dialog, "cmbDeinterlace")->currentText(), "Off");
    for (const char* name : {"cmbQuality", "cmbSpeed", "cmbCrop"}) {
        EXPECT_EQ(box(dialog, name)->count(), 0) << name;
        EXPECT_FALSE(box(dialog, name)->isEnabled()) << name;
    }
    EXPECT_TRUE(box(dialog, "cmbVideoBitRate")->isEnabled());
    dialog->btnCancelClick();
}

TEST_F(SettingsDialogTest, Screenshots) {
    const QString folder = QStringLiteral(KESTREL_SCREENSHOT_DIR);
    // mkpath creates the whole folder chain and succeeds if it already exists.
    QDir().mkpath(folder);
    startMain();
    for (int skin : {0, 2}) {
        // The skin is chosen before opening, so the dialog's pictures show it.
        m_main->ChooseSkin(skin);
        TfrmSettings* dialog = open();
        ASSERT_NE(dialog, nullptr);
        EXPECT_TRUE(
            dialog->grab().save(folder + QStringLiteral("/settings-video-skin%1.png").arg(skin)));
        pick(dialog, 200);
        EXPECT_TRUE(
            dialog->grab().save(folder + QStringLiteral("/settings-audio-skin%1.png").arg(skin)));
        // Four pictures per skin, in order: the current video profile, audio profile 200, modern
        // profile 300, and the open profile list.
        pick(dialog, 300);
        EXPECT_TRUE(
            dialog->grab().save(folder + QStringLiteral("/settings-modern-skin%1.png").arg(skin)));
        // Category 0 is toggled before the list opens, so that picture shows a category in its
        // other state.
        dialog->ProfileList().DoubleClick(0);
        dialog->imgbtn1Click();
        // processEvents lets the list's layout and painting finish before grab takes the picture.
        QApplication::processEvents();
        EXPECT_TRUE(
            dialog->grab().save(folder + QStringLiteral("/settings-list-skin%1.png").arg(skin)));
        // Cancel closes the dialog, so the next skin's opening goes through open() afresh.
        dialog->btnCancelClick();
    }
}

} // namespace
} // namespace kestrel
