// The folder chooser: it opens at the current folder, selected and in view, OK without a
// visible choice changes nothing, and optical discs are refused by the mount-table rule.
#include "app/SettingsKeys.h"
#include "app/WinMain.h"
#include "common/IniFile.h"
#include "common/OpticalMedia.h"
#include "dialogs/directory.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include <filesystem>

namespace kestrel {
namespace {

using test::ScopedEnv;
using test::TempDir;

// A mount table in the "device mount-point type options" layout: iso9660 at /media/cdrom and udf
// at /mnt/disc are the optical entries, and an ext4 mount sits nested inside /media/cdrom at
// /media/cdrom/inner.
constexpr char kMounts[] = "/dev/vda1 / ext4 rw 0 0\n"
                           "proc /proc proc rw 0 0\n"
                           "/dev/sr0 /media/cdrom iso9660 ro 0 0\n"
                           "/dev/sdb1 /media/usb vfat rw 0 0\n"
                           "/dev/sdc1 /mnt/disc udf ro 0 0\n"
                           "/dev/sdd1 /media/cdrom/inner ext4 rw 0 0\n";

// Each path is matched against every mount point that is a prefix of it at a folder boundary, and
// the longest such mount point's type gives the answer.
TEST(OpticalMediaTest, LongestMountPointDecides) {
    EXPECT_TRUE(IsOnOpticalMedia("/media/cdrom", kMounts));
    EXPECT_TRUE(IsOnOpticalMedia("/media/cdrom/VIDEO_TS", kMounts));
    EXPECT_TRUE(IsOnOpticalMedia("/mnt/disc/a", kMounts));
    // "/media/cdromx" shares its first characters with /media/cdrom but not at a '/' boundary, so
    // only "/" (ext4) matches and the answer is false.
    EXPECT_FALSE(IsOnOpticalMedia("/media/cdromx/a", kMounts));
    // Both /media/cdrom (iso9660) and /media/cdrom/inner (ext4) are prefixes here; the longer one
    // wins, so the answer is false.
    EXPECT_FALSE(IsOnOpticalMedia("/media/cdrom/inner/out", kMounts));
    EXPECT_FALSE(IsOnOpticalMedia("/media/usb/out", kMounts));
    EXPECT_FALSE(IsOnOpticalMedia("/home/u", kMounts));
    // With an empty table no mount point matches at all, and the answer is false.
    EXPECT_FALSE(IsOnOpticalMedia("/home/u", ""));
}

// Each test gets its own temporary folder. The config folder and HOME point into it, so the window
// reads and writes only the settings file made here.
class FolderChooserTest : public testing::Test {
protected:
    // The config folder must exist before IniFile writes kestrel.ini into it. The ini names
    // m_output, so the main window starts with that folder in edDirectory.
    void SetUp() override {
        namespace fs = std::filesystem;
        fs::create_directories(m_dir.file("config"));
        // The output folder sorts last among many: it is only seen when scrolled to.
        for (int i = 0; i < 60; ++i) {
            // This makes the siblings folder100 to folder159: sixty rows that push "zz output"
            // below the tree's first screen.
            fs::create_directories(m_dir.file("home/videos/folder" + std::to_string(100 + i)));
        }
        fs::create_directories(m_output);
        // This writes the output-folder key under the settings section. The test asserts that
        // edDirectory shows exactly this path at start.
        IniFile(m_dir.file("config/kestrel.ini"))
            .writeString(settings::kSection, settings::kOutPutDir, m_output);
    }

    // What the chooser shows as chosen, and whether that row lies inside the tree's view.
    struct TShown {
        QString selected;
        bool inView = false;
    };
    // Gives an empty TShown (no path, not in view) when the tree has no selected row. Otherwise it
    // gives the first selected row's path. The model is cast to QFileSystemModel on the assumption
    // that the chooser's tree uses one.
    static TShown shown(TfmDirectory& dialog) {
        auto* tree = dialog.findChild<QTreeView*>("stview_selectdir");
        auto* model = static_cast<QFileSystemModel*>(tree->model());
        const QModelIndexList rows = tree->selectionModel()->selectedRows();
        if (rows.isEmpty()) {
            return {};
        }
        // A row the tree does not lay out gets an invalid rectangle. inView also needs the whole
        // row rectangle inside the viewport, so a half-scrolled row counts as out of view.
        const QRect row = tree->visualRect(rows.front());
        return {model->filePath(rows.front()),
                row.isValid() && tree->viewport()->rect().contains(row)};
    }

    // Members initialise in declaration order. m_dir comes first because the two environment
    // entries and m_output are built from its paths.
    TempDir m_dir;
    ScopedEnv m_config{"KESTREL_CONFIG_DIR", m_dir.file("config")};
    ScopedEnv m_home{"HOME", m_dir.file("home")};
    std::string m_output = m_dir.file("home/videos/zz output");
    // Answers Ok to any box and records its text. The tests read Texts to prove that no box was
    // shown.
    test::RecordingMessages m_messages{TMessageResult::Ok};
};

// The chooser is opened twice through the main window's Brows button: once as started, once with
// the selection cleared.
TEST_F(FolderChooserTest, OpensAtTheCurrentFolderAndOkWithoutAChoiceChangesNothing) {
    TMainWindowServices services;
    services.Messages = &m_messages;
    services.OpenFolder = [](const std::string&) {};
    services.OpenUrl = [](const std::string&) {};
    TfrmMain window(services);
    window.show();
    QApplication::processEvents();
    auto* folder = window.findChild<QLineEdit*>("edDirectory");
    ASSERT_EQ(folder->text().toStdString(), m_output);

    // First showing: the folder is selected and scrolled to, and OK keeps it.
    TShown first;
    // Queued before the Brows click. The click returns only after the dialog closes, so this code
    // runs while the chooser is up and must close it itself.
    QTimer::singleShot(0, &window, [&] {
        auto* dialog = window.findChild<TfmDirectory*>();
        // ASSERT inside the lambda only returns from the lambda; the expectations after the click
        // then fail on the empty TShown.
        ASSERT_NE(dialog, nullptr);
        // Whether it came into view is checked after the dialog closed.
        (void)QTest::qWaitFor(
            [&] {
                first = shown(*dialog);
                return first.inView;
            },
            10000);
        // Clicking OK closes the dialog, which lets the Brows click return.
        dialog->findChild<QPushButton*>("btnOk")->click();
    });
    window.findChild<QPushButton*>("btnBrows")->click();
    EXPECT_EQ(first.selected.toStdString(), m_output);
    EXPECT_TRUE(first.inView);
    // The edit field and the stored key both still hold m_output, since OK on the folder already
    // shown writes nothing new.
    EXPECT_EQ(folder->text().toStdString(), m_output);
    EXPECT_EQ(IniFile(m_dir.file("config/kestrel.ini"))
                  .readString(settings::kSection, settings::kOutPutDir, ""),
              m_output);

    // Nothing selected: OK is disabled and a click on it neither closes nor chooses.
    bool stayedOpen = false;
    bool okEnabled = true;
    QTimer::singleShot(0, &window, [&] {
        auto* dialog = window.findChild<TfmDirectory*>();
        // With no selected row the chooser has no choice to return, so it should disable OK.
        dialog->findChild<QTreeView*>("stview_selectdir")->clearSelection();
        auto* ok = dialog->findChild<QPushButton*>("btnOk");
        okEnabled = ok->isEnabled();
        // QAbstractButton::click does nothing on a disabled button. The dialog then stays visible.
        ok->click();
        QApplication::processEvents();
        stayedOpen = dialog->isVisible();
        // Cancel closes the chooser so that the second Brows click can return.
        dialog->findChild<QPushButton*>("btnCancel")->click();
    });
    window.findChild<QPushButton*>("btnBrows")->click();
    EXPECT_FALSE(okEnabled);
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(folder->text().toStdString(), m_output);
    // Neither round raised a message box.
    EXPECT_TRUE(m_messages.Texts.empty());
}

// The start folder and its parent "gone" do not exist. The tree is expected to select nothing, not
// some nearer existing folder.
TEST_F(FolderChooserTest, AFolderThatIsGoneSelectsNothing) {
    TfmDirectory dialog(m_messages);
    dialog.SetStartFolder(QString::fromStdString(m_dir.file("home/videos/gone/deeper")));
    dialog.show();
    QApplication::processEvents();
    EXPECT_TRUE(shown(dialog).selected.isEmpty());
    EXPECT_FALSE(dialog.findChild<QPushButton*>("btnOk")->isEnabled());
    dialog.findChild<QPushButton*>("btnOk")->click();
    // OK was disabled, so the click gives no result.
    EXPECT_TRUE(dialog.Result().isEmpty());
}

} // namespace
} // namespace kestrel
