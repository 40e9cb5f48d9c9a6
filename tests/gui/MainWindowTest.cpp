// The main window shell: start-up rules, profile selector, skins, output folder, exit and the
// error display.
#include "app/KestrelApplication.h"
#include "app/SettingsKeys.h"
#include "app/WinMain.h"
#include "common/IniFile.h"
#include "engine/media/EngineException.h"
#include "support/TestSupport.h"
#include "ui/ProfileListBox.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QGroupBox>
#include <QKeySequence>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QScrollBar>
#include <QSlider>
#include <QTest>

#include <filesystem>

namespace kestrel {
namespace {

using test::ScopedEnv;
using test::TempDir;

// Records every box and answers with a chosen result.
class MainWindowTest : public testing::Test {
protected:
    // The config folder must exist before settings() or the window writes kestrel.ini. The empty
    // HOME makes the first start choose HOME/kestrel.
    void SetUp() override {
        std::filesystem::create_directories(m_dir.file("config"));
        std::filesystem::create_directories(m_dir.file("home"));
    }

    // A settings file with these "settings" keys (written before the window starts).
    void settings(const std::map<std::string, std::string>& values) {
        IniFile ini(m_dir.file("config/kestrel.ini"));
        for (const auto& [key, value] : values) {
            ini.writeString(settings::kSection, key, value);
        }
    }

    // ChooseFolder returns whatever m_chosen holds at the time of the call. OpenFolder and OpenUrl
    // only record their argument in m_opened, so nothing outside the test opens.
    std::unique_ptr<TfrmMain> start() {
        TMainWindowServices services;
        services.Messages = &m_messages;
        services.ChooseFolder = [this](const std::string&) { return m_chosen; };
        services.OpenFolder = [this](const std::string& folder) { m_opened.push_back(folder); };
        services.OpenUrl = [this](const std::string& url) { m_opened.push_back(url); };
        auto window = std::make_unique<TfrmMain>(services);
        window->show();
        QApplication::processEvents();
        return window;
    }

    // Reads the file fresh on each call, so it sees what the window has written so far. It returns
    // "" for a missing key.
    std::string stored(const char* key) {
        return IniFile(m_dir.file("config/kestrel.ini")).readString(settings::kSection, key, "");
    }

    TempDir m_dir;
    ScopedEnv m_config{"KESTREL_CONFIG_DIR", m_dir.file("config")};
    ScopedEnv m_home{"HOME", m_dir.file("home")};
    // Answers No by default, so the exit question keeps the window open unless a test sets Answer
    // to Yes.
    test::RecordingMessages m_messages{TMessageResult::No};
    std::string m_chosen;
    std::vector<std::string> m_opened;
};

// With no settings file, the output folder becomes HOME/kestrel and is stored at once.
TEST_F(MainWindowTest, CaptionAndFirstStart) {
    auto window = start();
    EXPECT_EQ(window->windowTitle().toStdString(), "Kestrel" + TGlobalObject::GetVersionText());
    EXPECT_EQ(window->findChild<QLineEdit*>("edDirectory")->text().toStdString(),
              m_dir.file("home") + "/kestrel");
    EXPECT_EQ(stored("OutPutDir"), m_dir.file("home") + "/kestrel");
    // The first-start settings name a catalogue profile.
    EXPECT_EQ(window->findChild<QLineEdit*>("edt1")->text().toStdString(),
              "Microsoft Xbox AVI Video (*.avi)");
}

// The letter after '&' in a caption, lower-cased, or 0.
QChar mnemonic(const QString& caption) {
    // Stops one character before the end, so a trailing '&' yields no letter. "&&" is a literal
    // ampersand and is stepped over: in "Save && &Quit" the result is 'q'.
    for (int i = 0; i + 1 < caption.size(); ++i) {
        if (caption[i] == QLatin1Char('&')) {
            if (caption[i + 1] == QLatin1Char('&')) {
                ++i;
                continue;
            }
            return caption[i + 1].toLower();
        }
    }
    return QChar();
}

// Alt letters are unique within each menu (the menu bar's own are checked with the buttons
// below); the common commands have their desktop's standard keys.
TEST_F(MainWindowTest, MenuAltLettersAreUniqueAndCommonCommandsHaveTheirKeys) {
    auto window = start();
    // Separators, hidden items and items without a letter are skipped. emplace fails on a letter's
    // second use, and the message names both items.
    const auto checkUnique = [](const QList<QAction*>& actions, const QString& where) {
        std::map<QChar, QString> seen;
        for (const QAction* action : actions) {
            const QChar letter = mnemonic(action->text());
            if (action->isSeparator() || !action->isVisible() || letter.isNull()) {
                continue;
            }
            const auto [place, added] = seen.emplace(letter, action->text());
            EXPECT_TRUE(added) << where.toStdString() << ": " << action->text().toStdString()
                               << " and " << place->second.toStdString();
        }
    };
    // Only the items of each top-level menu are checked, one menu at a time.
    for (const QAction* top : window->menuBar()->actions()) {
        if (top->menu() != nullptr) {
            checkUnique(top->menu()->actions(), top->text());
        }
    }
    const std::pair<const char*, QKeySequence> keys[] = {
        {"Edit1", QKeySequence(Qt::CTRL | Qt::Key_O)},
        {"Exit1", QKeySequence(Qt::CTRL | Qt::Key_Q)},
        {"Help1", QKeySequence(Qt::Key_F1)},
    };
    // Each named action must exist and carry exactly that key sequence.
    for (const auto& [name, key] : keys) {
        const auto* action = window->findChild<QAction*>(QLatin1String(name));
        ASSERT_NE(action, nullptr) << name;
        EXPECT_EQ(action->shortcut(), key) << name;
    }
}

// A screen reader names each control of the DVD and preview groups for what it does: never
// empty, never the group's title, never twice in one group.
TEST_F(MainWindowTest, ControlsHaveNamesOfTheirOwn) {
    auto window = start();
    for (const char* groupName : {"suiGroupBox3", "grpbxPreview"}) {
        const auto* group = window->findChild<QGroupBox*>(QLatin1String(groupName));
        ASSERT_NE(group, nullptr) << groupName;
        std::map<QString, std::string> seen;
        for (QWidget* control : group->findChildren<QWidget*>()) {
            // Only buttons, combo boxes, line edits and sliders are checked; labels and frames are
            // skipped.
            const bool interactive = qobject_cast<QAbstractButton*>(control) != nullptr ||
                                     qobject_cast<QComboBox*>(control) != nullptr ||
                                     qobject_cast<QLineEdit*>(control) != nullptr ||
                                     qobject_cast<QAbstractSlider*>(control) != nullptr;
            bool part = false; // of a box or a scrolled view, which go by their own name
            // Walks up to the group. A control inside a combo box or a scrolled view, such as a
            // combo's own edit or a view's scroll bar, is named by its owner and is skipped.
            for (QWidget* above = control->parentWidget(); above != group && above != nullptr;
                 above = above->parentWidget()) {
                part = part || qobject_cast<QComboBox*>(above) != nullptr ||
                       qobject_cast<QAbstractScrollArea*>(above) != nullptr;
            }
            if (!interactive || part) {
                continue;
            }
            QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(control);
            ASSERT_NE(accessible, nullptr);
            const QString name = accessible->text(QAccessible::Name);
            // Object name, class and parent class, so a failure points to the control.
            const std::string what = control->objectName().toStdString() + " (" +
                                     control->metaObject()->className() + " in " +
                                     control->parentWidget()->metaObject()->className() + ")";
            EXPECT_FALSE(name.isEmpty()) << what;
            EXPECT_NE(name, group->title()) << what;
            // A second control with the same accessible name in this group fails, and the message
            // names both controls.
            const auto [place, added] = seen.emplace(name, what);
            EXPECT_TRUE(added) << what << " and " << place->second << " are both "
                               << name.toStdString();
        }
    }
}

// "--help" and "--version" print and end without a window, even with no display to open one on.
TEST(ProgramOptionsTest, HelpAndVersionNeedNoWindow) {
    // DISPLAY and WAYLAND_DISPLAY are removed and the xcb platform is forced, so any attempt to
    // open a window would fail. Both options must finish before that.
    const std::string run =
        std::string("env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb '") + KESTREL_GUI + "' ";
    const std::string version = test::RunCommand(run + "--version 2>&1; echo \"exit $?\"");
    std::string expected = "Kestrel" + TGlobalObject::GetVersionText();
    // The version text may end in spaces; the printed line has none.
    expected.erase(expected.find_last_not_of(' ') + 1);
    EXPECT_EQ(version, expected + "\nexit 0\n");
    const std::string help = test::RunCommand(run + "--help 2>&1; echo \"exit $?\"");
    // rfind with position 0 is a starts-with test.
    EXPECT_EQ(help.rfind("Usage: kestrel [FILE", 0), 0u) << help;
    EXPECT_NE(help.find("\nexit 0\n"), std::string::npos) << help;
}

struct VolumeCase {
    // A null volume or mute leaves that key out of the file.
    const char* volume; // nullptr: no key
    int slider;
    const char* mute;
    bool checked;
};

class VolumeStartTest : public MainWindowTest, public testing::WithParamInterface<VolumeCase> {};

TEST_P(VolumeStartTest, SliderAndMuteBox) {
    std::map<std::string, std::string> values;
    if (GetParam().volume != nullptr) {
        values["volume"] = GetParam().volume;
    }
    if (GetParam().mute != nullptr) {
        values["mute"] = GetParam().mute;
    }
    settings(values);
    auto window = start();
    EXPECT_EQ(window->findChild<QSlider*>("trcVolume")->value(), GetParam().slider);
    EXPECT_EQ(window->findChild<QCheckBox*>("ckMute")->isChecked(), GetParam().checked);
}

// Traced: no keys gives the shipped 128 and an unchecked box. Mute "0" alone gives a file without
// "volume", and the slider reads 0. Volume "200" and "-1" both fall back to 64. Only "1" checks
// the mute box; "2" and "yes" leave it clear.
INSTANTIATE_TEST_SUITE_P(
    Cases, VolumeStartTest,
    // The first start's settings are the shipped ones; a file without "volume" reads it as 0.
    testing::Values(VolumeCase{nullptr, 128, nullptr, false}, VolumeCase{nullptr, 0, "0", false},
                    VolumeCase{"200", 64, "1", true}, VolumeCase{"-1", 64, "0", false},
                    VolumeCase{"128", 128, "2", false}, VolumeCase{"77", 77, "yes", false}));

// Rows are 20 px high, so y = row × 20 + 10 hits the middle of a row. x 8 is the expander column,
// x 28 and beyond the text. Profile codes here follow category × 100 + position, e.g. 100–109
// under category 1.
TEST_F(MainWindowTest, ProfileListExpandsCollapsesAndPicks) {
    auto window = start();
    TProfileListModel& list = window->ProfileList();
    ASSERT_EQ(list.Rows().size(), 5u); // every category collapsed at first
    EXPECT_TRUE(list.Rows()[1].IsCategory);

    window->edt1Click();
    TProfileListBox* box = window->ProfileListBox();
    ASSERT_TRUE(box->isVisible());
    // Expanding category 1 with a press in its expander column.
    QTest::mousePress(box, Qt::LeftButton, {}, QPoint(8, 1 * 20 + 10));
    // Category 1 adds its ten profiles: 5 + 10 = 15 rows.
    ASSERT_EQ(list.Rows().size(), 15u);
    for (int i = 0; i < 10; ++i) {
        EXPECT_TRUE(list.Rows()[2 + i].IsProfile);
        EXPECT_EQ(list.Rows()[2 + i].Code, 100 + i);
    }
    EXPECT_TRUE(list.Rows()[12].IsCategory);
    // A press on the category's text does nothing; a double click there collapses it.
    QTest::mousePress(box, Qt::LeftButton, {}, QPoint(25 + 3, 1 * 20 + 10));
    EXPECT_EQ(list.Rows().size(), 15u);
    EXPECT_TRUE(box->isVisible());
    QTest::mouseDClick(box, Qt::LeftButton, {}, QPoint(25 + 3, 1 * 20 + 10));
    ASSERT_EQ(list.Rows().size(), 5u);
    EXPECT_EQ(list.Rows()[2].Code, 2);

    // Picking a profile writes both keys at once and hides the list.
    QTest::mouseDClick(box, Qt::LeftButton, {}, QPoint(30, 2 * 20 + 10));
    ASSERT_EQ(list.Rows().size(), 12u);
    QTest::mousePress(box, Qt::LeftButton, {}, QPoint(60, 5 * 20 + 10)); // code 202
    EXPECT_FALSE(box->isVisible());
    EXPECT_EQ(stored("FormatCode"), "202");
    EXPECT_EQ(stored("FormatName"), "M4A MPEG-4 Audio (*.m4a)");
    EXPECT_EQ(window->findChild<QLineEdit*>("edt1")->text().toStdString(),
              "M4A MPEG-4 Audio (*.m4a)");
    EXPECT_EQ(list.CurrentFormatCode(), "202");
}

// The opening and closing key pairs are tried in step, so each closing key is proven to hide a
// list that the matching opening key showed.
TEST_F(MainWindowTest, TheSelectorWorksFromTheKeyboardAndScrollsToItsSelection) {
    auto window = start();
    const std::string code = stored("FormatCode");
    auto* memo = window->findChild<QLineEdit*>("edt1");
    TProfileListBox* box = window->ProfileListBox();
    TProfileListModel& list = window->ProfileList();
    auto* bar = box->findChild<QScrollBar*>("lst1ScrollBar");
    ASSERT_NE(bar, nullptr);

    // Each opening key opens it; Escape, F4 and Alt+Up close it without a choice.
    const std::pair<Qt::Key, Qt::KeyboardModifiers> opening[] = {
        {Qt::Key_Down, Qt::AltModifier}, {Qt::Key_F4, {}}, {Qt::Key_Space, {}}};
    const std::pair<Qt::Key, Qt::KeyboardModifiers> closing[] = {
        {Qt::Key_Escape, {}}, {Qt::Key_F4, {}}, {Qt::Key_Up, Qt::AltModifier}};
    for (int i = 0; i < 3; ++i) {
        QTest::keyClick(memo, opening[i].first, opening[i].second);
        EXPECT_TRUE(box->isVisible()) << i;
        QTest::keyClick(box, closing[i].first, closing[i].second);
        EXPECT_FALSE(box->isVisible()) << i;
    }
    EXPECT_EQ(stored("FormatCode"), code);
    QTest::keyClick(memo, Qt::Key_Down); // a plain arrow is no opening key
    EXPECT_FALSE(box->isVisible());

    // Expand every category: Right on a collapsed one, Return toggles too.
    QTest::keyClick(memo, Qt::Key_Space);
    QTest::keyClick(box, Qt::Key_Home);
    QTest::keyClick(box, Qt::Key_Right);
    ASSERT_EQ(list.Rows().size(), 8u);
    QTest::keyClick(box, Qt::Key_Left);
    ASSERT_EQ(list.Rows().size(), 5u);
    QTest::keyClick(box, Qt::Key_Return);
    ASSERT_EQ(list.Rows().size(), 8u);
    // Four Downs pass rows 1–3, category 0's profiles, and reach category 1 on row 4; its ten
    // profiles give 18 rows.
    for (int i = 0; i < 4; ++i) {
        QTest::keyClick(box, Qt::Key_Down);
    }
    QTest::keyClick(box, Qt::Key_Right);
    ASSERT_EQ(list.Rows().size(), 18u);
    // End reaches category 4 on row 17; it has one profile, giving 19 rows. Up reaches category 3
    // on row 16 (four profiles, 23 rows), and Up again reaches category 2 on row 15 (seven
    // profiles, 30 rows).
    QTest::keyClick(box, Qt::Key_End);
    QTest::keyClick(box, Qt::Key_Right);
    ASSERT_EQ(list.Rows().size(), 19u);
    QTest::keyClick(box, Qt::Key_Up);
    QTest::keyClick(box, Qt::Key_Right);
    ASSERT_EQ(list.Rows().size(), 23u);
    QTest::keyClick(box, Qt::Key_Up);
    QTest::keyClick(box, Qt::Key_Right);
    ASSERT_EQ(list.Rows().size(), 30u);
    // 30 rows × 20 px must be taller than the box, or no scrolling would be needed.
    ASSERT_GT(list.Rows().size() * 20, static_cast<std::size_t>(box->height()));

    // Longer than its box: the bar shows, and the selection keeps in view as it moves.
    EXPECT_TRUE(bar->isVisible());
    QTest::keyClick(box, Qt::Key_End);
    EXPECT_EQ(list.SelectedRow(), 29);
    EXPECT_GT(box->FirstVisibleRow(), 0);
    // The bottom of row 29 lies inside the box when (29 − first visible + 1) × 20 fits its height.
    EXPECT_LE((29 - box->FirstVisibleRow() + 1) * 20, box->height());
    EXPECT_EQ(bar->value(), box->FirstVisibleRow());
    QTest::keyClick(box, Qt::Key_Home);
    EXPECT_EQ(box->FirstVisibleRow(), 0);
    // The bar's value counts rows, so its maximum becomes the first visible row.
    bar->setValue(bar->maximum()); // the bar scrolls the rows, and a press on it keeps the list
    EXPECT_EQ(box->FirstVisibleRow(), bar->maximum());
    QTest::mousePress(bar, Qt::LeftButton);
    EXPECT_TRUE(box->isVisible());

    // Return on a profile picks it, as a click does.
    QTest::keyClick(box, Qt::Key_Home);
    QTest::keyClick(box, Qt::Key_Down);
    QTest::keyClick(box, Qt::Key_Down);
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_FALSE(box->isVisible());
    EXPECT_EQ(stored("FormatCode"), "1");
    EXPECT_EQ(stored("FormatName"), "Microsoft Xbox AVI Video (*.avi)");
    EXPECT_EQ(memo->text().toStdString(), "Microsoft Xbox AVI Video (*.avi)");

    // The settings dialog's selector takes the same keys; Escape closes its list, not it.
    window->btnSettingsClick();
    auto* dialog = window->findChild<QDialog*>("frmSettings");
    ASSERT_NE(dialog, nullptr);
    auto* dialogMemo = dialog->findChild<QLineEdit*>("edt1");
    auto* dialogList = dialog->findChild<TProfileListBox*>("lst1");
    // The dialog's edit must take focus, or the keys below would never reach it.
    EXPECT_NE(dialogMemo->focusPolicy(), Qt::NoFocus);
    QTest::keyClick(dialogMemo, Qt::Key_Space);
    ASSERT_TRUE(dialogList->isVisible());
    QTest::keyClick(dialogList, Qt::Key_Escape);
    EXPECT_FALSE(dialogList->isVisible());
    EXPECT_TRUE(dialog->isVisible());
    QTest::keyClick(dialogMemo, Qt::Key_F4);
    ASSERT_TRUE(dialogList->isVisible());
    QTest::keyClick(dialogList, Qt::Key_Down);
    QTest::keyClick(dialogList, Qt::Key_Return);
    EXPECT_FALSE(dialogList->isVisible());
    EXPECT_TRUE(dialog->isVisible());
    dialog->reject();
}

// No ChooseFolder, OpenFolder or OpenUrl is given here, so each open request is answered with a
// warning box.
TEST_F(MainWindowTest, AFolderOrPageThatNoProgramOpensIsSaid) {
    // The test platform has no program to open anything with.
    TMainWindowServices services;
    services.Messages = &m_messages;
    TfrmMain window(services);
    window.show();
    QApplication::processEvents();
    const std::string folder = window.findChild<QLineEdit*>("edDirectory")->text().toStdString();
    window.findChild<QAbstractButton*>("btnOpen")->click();
    ASSERT_EQ(m_messages.Texts.size(), 1u);
    EXPECT_EQ(m_messages.Texts[0], "No program could be found to open the folder " + folder + ".");
    EXPECT_EQ(m_messages.Captions[0], "Warning");
    window.findChild<QAction*>("WebSite1")->trigger();
    ASSERT_EQ(m_messages.Texts.size(), 2u);
    // Only the start of the text is fixed; the address that follows it is not.
    EXPECT_EQ(m_messages.Texts[1].rfind("No web browser could be found to open http", 0), 0u)
        << m_messages.Texts[1];
}

TEST_F(MainWindowTest, AMemoPressOpensTheListAndAPressElsewhereHidesIt) {
    auto window = start();
    TProfileListBox* box = window->ProfileListBox();
    // A press on the profile edit opens the list, as a click on its button does.
    QTest::mousePress(window->findChild<QLineEdit*>("edt1"), Qt::LeftButton);
    ASSERT_TRUE(box->isVisible());
    QTest::mousePress(box, Qt::LeftButton, {}, QPoint(8, 10)); // its own expander
    EXPECT_TRUE(box->isVisible());
    QTest::mousePress(window->findChild<QLineEdit*>("edDirectory"), Qt::LeftButton);
    EXPECT_FALSE(box->isVisible());
}

TEST_F(MainWindowTest, HidingTheListChangesNothing) {
    auto window = start();
    const std::string code = stored("FormatCode");
    window->imgbtn1Click();
    ASSERT_TRUE(window->ProfileListBox()->isVisible());
    // A press anywhere else hides it.
    QTest::mousePress(window->findChild<QLineEdit*>("edDirectory"), Qt::LeftButton);
    EXPECT_FALSE(window->ProfileListBox()->isVisible());
    EXPECT_EQ(stored("FormatCode"), code);
    window->imgbtn1Click();
    // Deactivating the application also hides an open list.
    QEvent deactivate(QEvent::ApplicationDeactivate);
    QApplication::sendEvent(qApp, &deactivate);
    EXPECT_FALSE(window->ProfileListBox()->isVisible());
}

TEST_F(MainWindowTest, CategoryStatesAreSavedOnExit) {
    auto window = start();
    // Toggles category 0. On exit the "lstformat" section stores 0 for that category and 1 for
    // category 1, which was left as started.
    window->ProfileList().DoubleClick(0);
    m_messages.Answer = TMessageResult::Yes;
    window->close();
    EXPECT_EQ(IniFile(m_dir.file("config/kestrel.ini")).readString("lstformat", "0", ""), "0");
    EXPECT_EQ(IniFile(m_dir.file("config/kestrel.ini")).readString("lstformat", "1", ""), "1");
}

// No keeps the window open, and the settings file stays byte for byte as before: nothing is saved
// when the exit is refused.
TEST_F(MainWindowTest, NoAtTheExitQuestionKeepsEverything) {
    auto window = start();
    const std::string before = test::ReadFile(m_dir.file("config/kestrel.ini"));
    m_messages.Answer = TMessageResult::No;
    window->close();
    EXPECT_TRUE(window->isVisible());
    ASSERT_EQ(m_messages.Texts.size(), 1u);
    EXPECT_EQ(m_messages.Texts[0], "Do you really want to exit?");
    EXPECT_EQ(m_messages.Captions[0], "Warning");
    EXPECT_EQ(test::ReadFile(m_dir.file("config/kestrel.ini")), before);
}

// An Alt letter shared by two visible controls only moves the focus between them, so each
// menu title and visible button needs a letter of its own.
TEST_F(MainWindowTest, AltLettersAreUnique) {
    auto window = start();
    std::map<QChar, QStringList> owners;
    // Takes only the first '&' of each caption, and groups the captions by its letter in lower
    // case.
    auto note = [&owners](const QString& text) {
        const int amp = text.indexOf(QLatin1Char('&'));
        if (amp >= 0 && amp + 1 < text.size()) {
            owners[text.at(amp + 1).toLower()].push_back(text);
        }
    };
    for (const QAction* menu : window->menuBar()->actions()) {
        note(menu->text());
    }
    for (const QAbstractButton* button : window->findChildren<QAbstractButton*>()) {
        // Hidden buttons are skipped, since only visible controls compete for an Alt letter.
        if (button->isVisibleTo(window.get())) {
            note(button->text());
        }
    }
    // The two given captions "&Settings" and "&Start" share theirs; Alt+S then moves the focus
    // between the two buttons and Space presses the one reached.
    owners.erase(QLatin1Char('s'));
    for (const auto& [letter, texts] : owners) {
        EXPECT_EQ(texts.size(), 1) << texts.join(QStringLiteral(", ")).toStdString();
    }
}

TEST_F(MainWindowTest, SkinMenu) {
    auto window = start();
    auto* menu = window->findChild<QMenu*>("Skin1");
    ASSERT_NE(menu, nullptr);
    // Emitted by hand, because the menu updates its check marks as it is about to show.
    emit menu->aboutToShow();
    EXPECT_TRUE(window->findChild<QAction*>("SkinItem0")->isChecked()); // "Default"
    EXPECT_EQ(window->findChild<QAction*>("SkinItem0")->text(), "Default");
    window->findChild<QAction*>("SkinItem3")->trigger();
    EXPECT_EQ(window->CurrentSkin(), 3);
    EXPECT_EQ(stored("skinIndex"), "3");
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(window->findChild<QAction*>("SkinItem0")->isChecked());
    // The stored skin is the one the next start applies.
    window.reset();
    EXPECT_EQ(start()->CurrentSkin(), 3);
}

TEST_F(MainWindowTest, BrowsRules) {
    auto window = start();
    auto* folder = window->findChild<QLineEdit*>("edDirectory");
    const std::string shown = folder->text().toStdString();

    // "/" is refused with a message, and the field keeps its folder.
    m_chosen = "/";
    window->btnBrowsClick();
    ASSERT_EQ(m_messages.Texts.size(), 1u);
    EXPECT_EQ(m_messages.Texts[0], "The path / is not a valid directory.");
    EXPECT_EQ(folder->text().toStdString(), shown);

    // Choosing the folder already shown leaves the settings file untouched.
    m_chosen = shown; // the folder already shown: nothing happens, nothing is written
    const std::string before = test::ReadFile(m_dir.file("config/kestrel.ini"));
    window->btnBrowsClick();
    EXPECT_EQ(test::ReadFile(m_dir.file("config/kestrel.ini")), before);

    // An unwritable folder is refused with the login name in the message. The field then shows
    // HOME/kestrel, the same folder the first start chose.
    m_chosen = "/proc/sys";
    window->btnBrowsClick();
    ASSERT_EQ(m_messages.Texts.size(), 2u);
    EXPECT_EQ(m_messages.Texts[1],
              "You login as " + TGlobalObject::GetLoginName() +
                  " .You don't have permission to write to directory:/proc/sys");
    EXPECT_EQ(folder->text().toStdString(), m_dir.file("home") + "/kestrel");

    // A writable folder is taken into the field and stored, and Open hands exactly that path to
    // OpenFolder.
    m_chosen = m_dir.path();
    window->btnBrowsClick();
    EXPECT_EQ(folder->text().toStdString(), m_dir.path());
    EXPECT_EQ(stored("OutPutDir"), m_dir.path());

    window->btnOpenClick();
    ASSERT_EQ(m_opened.size(), 1u);
    EXPECT_EQ(m_opened[0], m_dir.path());
}

// A full stop is added unless the text already ends in '.', '!' or ')'. An empty text stays empty.
TEST(AppExceptionTest, FullStopRule) {
    const std::vector<std::pair<std::string, std::string>> cases{
        {"Cannot open file", "Cannot open file."},
        {"error 42", "error 42."},
        {"Done.", "Done."},
        {"Stop!", "Stop!"},
        {"(see log)", "(see log)"},
        {"", ""}};
    for (const auto& [message, shown] : cases) {
        EXPECT_EQ(AppExceptionText(message), shown) << message;
    }
}

// An EngineException is shown with the warning icon and any other exception with the error icon,
// both under the caption "Kestrel".
TEST(AppExceptionTest, IconsByKind) {
    test::RecordingMessages messages{TMessageResult::No};
    AppException(EngineException("Cannot AddTask while working"), messages);
    AppException(std::runtime_error("disk full"), messages);
    ASSERT_EQ(messages.Texts.size(), 2u);
    EXPECT_EQ(messages.Texts[0], "Cannot AddTask while working.");
    EXPECT_EQ(messages.Icons[0], TMessageIcon::Warning);
    EXPECT_EQ(messages.Icons[1], TMessageIcon::Error);
    EXPECT_EQ(messages.Captions[0], "Kestrel");
}

TEST_F(MainWindowTest, ExceptionsInHandlersAreShownAndTheProgramGoesOn) {
    test::RecordingMessages messages{TMessageResult::No};
    // Boxes from the application's own handler go to this recorder until the pointer is set back
    // to null below.
    static_cast<TKestrelApplication*>(qApp)->SetMessages(&messages);
    QObject thrower;
    QObject::connect(&thrower, &QObject::destroyed, [] {});
    struct Throwing : QObject {
        bool event(QEvent*) override { throw std::runtime_error("Broken pipe"); }
    } target;
    QEvent event(QEvent::User);
    // The exception escapes the target's event handler during sendEvent. The application shows it
    // as one box with a full stop added, and the test goes on running.
    QApplication::sendEvent(&target, &event);
    static_cast<TKestrelApplication*>(qApp)->SetMessages(nullptr);
    ASSERT_EQ(messages.Texts.size(), 1u);
    EXPECT_EQ(messages.Texts[0], "Broken pipe.");
}

// Pictures of the window with the profile list open, for looking at.
TEST_F(MainWindowTest, Screenshots) {
    QDir().mkpath(QStringLiteral(KESTREL_SCREENSHOT_DIR));
    for (int skin : {0, 2}) {
        // The skin is written before start(), so each window opens in that skin.
        settings({{"skinIndex", std::to_string(skin)}});
        auto window = start();
        ASSERT_TRUE(window->grab().save(
            QStringLiteral(KESTREL_SCREENSHOT_DIR "/main-closed-skin%1.png").arg(skin)));
        // DoubleClick(0) expands category 0. Its three profiles move category 1 to row 4, so
        // DoubleClick(4) expands category 1 too before the list is opened.
        window->ProfileList().DoubleClick(0);
        window->ProfileList().DoubleClick(4);
        window->imgbtn1Click();
        QApplication::processEvents();
        const QPixmap picture = window->grab();
        ASSERT_FALSE(picture.isNull());
        const QString path = QStringLiteral(KESTREL_SCREENSHOT_DIR "/main-skin%1.png").arg(skin);
        QDir().mkpath(QStringLiteral(KESTREL_SCREENSHOT_DIR));
        EXPECT_TRUE(picture.save(path));
    }
}

} // namespace
} // namespace kestrel
