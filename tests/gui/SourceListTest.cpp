// The source list's commands: drops, removal, the check commands, the menus' enabling, and what
// a row shows for a source of unknown length.
#include "ui/SourceList.h"
#include "app/SettingsKeys.h"
#include "app/WinMain.h"
#include "common/IniFile.h"
#include "support/TestSupport.h"
#include "ui/SourceFileFilter.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDropEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QTest>
#include <QUrl>

#include <filesystem>

namespace kestrel {
namespace {

namespace fs = std::filesystem;

// Builds the main window with injected services, and points the config and home folders into a
// temporary folder so the window never reads or writes the real ones.
class SourceListTest : public testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(m_dir.file("config"));
        fs::create_directories(m_dir.file("home"));
        TMainWindowServices services;
        services.Messages = &m_messages;
        services.OpenFolder = [](const std::string&) {};
        // Captures this, so each btnAddClick adds whatever m_chosen holds at the time of the
        // click.
        services.ChooseFiles = [this] { return m_chosen; };
        m_window = std::make_unique<TfrmMain>(services);
        m_window->show();
        // Lets the events queued by show() run before a test drives the window.
        QApplication::processEvents();
    }

    // Destroys the window while the temporary folder and the environment overrides it may use
    // still exist.
    void TearDown() override { m_window.reset(); }

    // Three rows from copies of one clip.
    void threeRows() {
        // Copies of one clip give three distinct paths, in order, so rows 0 to 2 are a, b and c.
        for (const char* name : {"a.mp4", "b.mp4", "c.mp4"}) {
            fs::copy_file(test::MediaPath("sample.mp4"), m_dir.file(name));
            m_chosen.push_back(m_dir.file(name));
        }
        m_window->btnAddClick();
        ASSERT_EQ(list().RowCount(), 3);
    }

    std::vector<bool> checks() {
        std::vector<bool> result;
        for (int row = 0; row < list().RowCount(); ++row) {
            result.push_back(list().Checked(row));
        }
        return result;
    }

    // Opens a menu offscreen long enough for its enabling handler to run.
    std::map<std::string, bool> enabledItems(const char* menuName) {
        auto* menu = m_window->findChild<QMenu*>(QLatin1String(menuName));
        emit menu->aboutToShow();
        std::map<std::string, bool> result;
        for (QAction* action : menu->actions()) {
            if (!action->isSeparator() && action->isVisible()) {
                result[action->objectName().toStdString()] = action->isEnabled();
            }
        }
        return result;
    }

    TSourceList& list() { return *m_window->SourceList(); }

    test::TempDir m_dir;
    // Declared after m_dir, because members are initialized in declaration order and these
    // initializers call m_dir.file().
    test::ScopedEnv m_config{"KESTREL_CONFIG_DIR", m_dir.file("config")};
    test::ScopedEnv m_home{"HOME", m_dir.file("home")};
    test::RecordingMessages m_messages;
    std::vector<std::string> m_chosen;
    std::unique_ptr<TfrmMain> m_window;
};

// Entries are split at ";;" and there must be 36 of them. Each label is kept verbatim and then
// followed by its own pattern list, with every extension in lower and upper case, as in "AVI files
// (*.avi) (*.avi *.AVI)".
TEST(SourceFileFilterTest, LabelsVerbatimAndPatternsInBothCases) {
    const QStringList filters = SourceFileFilter().split(QStringLiteral(";;"));
    ASSERT_EQ(filters.size(), 36);
    EXPECT_TRUE(filters[0].startsWith(QStringLiteral("All Supported Video Formats (*.avi *.AVI ")));
    EXPECT_TRUE(filters[0].endsWith(QStringLiteral(" *.swf *.SWF)")));
    EXPECT_EQ(filters[2], QStringLiteral("AVI files (*.avi) (*.avi *.AVI)"));
    EXPECT_EQ(filters[4], QStringLiteral("MPEG files (*.mpg,*.mpeg) (*.mpg *.MPG *.mpeg *.MPEG)"));
    // "*.*" would hide files without an extension.
    EXPECT_EQ(filters.back(), QStringLiteral("All files (*.*) (*)"));
    // The audio list names OGG twice; it is offered once.
    EXPECT_EQ(filters[1].count(QStringLiteral("*.ogg ")), 1);
}

// The drop carries one local file and one https URL. Only the local file becomes a row, checked
// and captioned with its full path, and no message is recorded for the remote one.
TEST_F(SourceListTest, DroppedFilesAreAddedLikeChosenOnes) {
    fs::copy_file(test::MediaPath("sample.mp4"), m_dir.file("dropped.mp4"));
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QString::fromStdString(m_dir.file("dropped.mp4"))),
                  QUrl(QStringLiteral("https://example.org/remote.mp4"))});
    QDragEnterEvent enter(QPoint(20, 20), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(list().viewport(), &enter);
    // The enter event must be accepted, as a real drag needs before it can drop.
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(20, 20), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(list().viewport(), &drop);
    ASSERT_EQ(list().RowCount(), 1);
    EXPECT_EQ(list().Caption(0).toStdString(), m_dir.file("dropped.mp4"));
    EXPECT_TRUE(list().Checked(0));
    EXPECT_TRUE(m_messages.Texts.empty());
}

// With rows a, b, c and row 1 selected, removal leaves a, c, and the selection stays at index 1,
// which is now c.
TEST_F(SourceListTest, RemovingSelectsTheNextRowOrTheLast) {
    threeRows();
    list().SelectRow(1);
    m_window->btnRemoveClick();
    ASSERT_EQ(list().RowCount(), 2);
    EXPECT_EQ(list().Caption(1).toStdString(), m_dir.file("c.mp4"));
    EXPECT_EQ(list().SelectedRow(), 1);
    // The Delete key removes as well; the last row's removal selects the one before it.
    QTest::keyClick(&list(), Qt::Key_Delete);
    ASSERT_EQ(list().RowCount(), 1);
    // Row 1 was the last row, so after its removal the selection steps back to row 0, which is a.
    EXPECT_EQ(list().SelectedRow(), 0);
    EXPECT_EQ(list().Record(0).SourceFile, m_dir.file("a.mp4"));
    m_window->btnRemoveClick();
    EXPECT_EQ(list().RowCount(), 0);
    // An empty list has no selection and reports -1.
    EXPECT_EQ(list().SelectedRow(), -1);
}

// Unchecking row 1 gives [true, false, true]; ReserveCheck1Click flips each check to [false, true,
// false]. Check1Click and Uncheck1Click then act on the selected row 2 only.
TEST_F(SourceListTest, CheckCommands) {
    threeRows();
    // Rows leave room for the check box and for underscores below the text.
    EXPECT_GE(list().visualItemRect(list().topLevelItem(1)).height(),
              list().fontMetrics().height() + 6);
    list().SetChecked(1, false);
    m_window->ReserveCheck1Click();
    EXPECT_EQ(checks(), (std::vector<bool>{false, true, false}));
    m_window->CheckAll1Click();
    EXPECT_EQ(checks(), (std::vector<bool>{true, true, true}));
    m_window->UncheckAll1Click();
    EXPECT_EQ(checks(), (std::vector<bool>{false, false, false}));
    list().SelectRow(2);
    m_window->Check1Click();
    EXPECT_EQ(checks(), (std::vector<bool>{false, false, true}));
    m_window->Uncheck1Click();
    EXPECT_EQ(checks(), (std::vector<bool>{false, false, false}));
}

TEST_F(SourceListTest, MenusEnableTheirItemsForASelectedRow) {
    // With no rows, every visible item of the Edit menu is disabled.
    for (const auto& [name, enabled] : enabledItems("Edit2")) {
        EXPECT_FALSE(enabled) << name;
    }
    threeRows();
    list().SelectRow(0);
    for (const char* menu : {"Edit2", "suiPopupMenu1"}) {
        for (const auto& [name, enabled] : enabledItems(menu)) {
            // These three items are left out: the first adds a disc and is not governed by the
            // selection, and the other two apply only to title rows.
            if (name == "Add2" || name == "ChooseTracks2" || name == "SplitChapters2") {
                continue; // adds a disc, not governed; title rows only
            }
            EXPECT_TRUE(enabled) << menu << " " << name;
        }
    }
}

// ffmpeg writes a one-second test picture as a bare H.264 stream. Such a stream carries no
// container duration, so the record holds -1 and both length columns stay empty.
TEST_F(SourceListTest, AnUnknownLengthShowsNothing) {
    const std::string raw = m_dir.file("raw.h264");
    test::RunCommand("ffmpeg -v error -nostdin -f lavfi -i testsrc=size=160x120:duration=1 "
                     "-c:v libx264 -f h264 '" +
                     raw + "'");
    m_chosen = {raw};
    m_window->btnAddClick();
    ASSERT_EQ(list().RowCount(), 1);
    EXPECT_EQ(list().Record(0).DurationSeconds, -1);
    EXPECT_EQ(list().Text(0, kColLength), QString());
    EXPECT_EQ(list().Text(0, kColTrimmed), QString());
}

// Row 2, c.mp4, gets c_(new).avi at first.
TEST_F(SourceListTest, TheDestinationFollowsTheOutputFolderAndTheChecks) {
    threeRows();
    EXPECT_EQ(list().Text(2, kColDestination), QStringLiteral("c_(new).avi"));
    fs::create_directories(m_dir.file("other"));
    fs::create_directories(m_dir.file("second"));
    fs::copy_file(test::MediaPath("sample.mp4"), m_dir.file("second/a.mp4"));
    m_chosen = {m_dir.file("second/a.mp4")};
    m_window->btnAddClick();
    ASSERT_EQ(list().RowCount(), 4);
    // Same name as row 0: the batch would give it the next free name.
    EXPECT_EQ(list().Text(3, kColDestination), QStringLiteral("a_(new_1).avi"));
    list().SetChecked(0, false);
    // Unchecking row 0 frees a_(new).avi for row 3.
    EXPECT_EQ(list().Text(3, kColDestination), QStringLiteral("a_(new).avi"));
    // The output folder now moves to "other", where a_(new).avi already exists on disk, so row 3
    // goes back to a_(new_1).avi. DestFile carries the full path in that folder.
    test::WriteFile(m_dir.file("other/a_(new).avi"), "taken");
    IniFile(m_dir.file("config/kestrel.ini"))
        .writeString(settings::kSection, settings::kOutPutDir, m_dir.file("other"));
    m_window->findChild<QLineEdit*>("edDirectory")
        ->setText(QString::fromStdString(m_dir.file("other")));
    EXPECT_EQ(list().Text(3, kColDestination), QStringLiteral("a_(new_1).avi"));
    EXPECT_EQ(list().Record(3).DestFile, m_dir.file("other/a_(new_1).avi"));
}

} // namespace
} // namespace kestrel
