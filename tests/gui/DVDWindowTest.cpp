// DVD titles in the main window on the generated dvdauthor disc: opening a folder, an image or a
// drive, the title rows and DVD controls, ripping through the start handler, and bad roots.
#include "app/BatchRun.h"
#include "app/SettingsKeys.h"
#include "app/WinMain.h"
#include "app/WinProgress.h"
#include "common/IniFile.h"
#include "support/TestSupport.h"
#include "ui/SourceList.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QTest>
#include <QToolButton>

#include <filesystem>

namespace kestrel {
namespace {

using test::MediaPath;
using test::RunCommand;
using test::TempDir;
namespace fs = std::filesystem;

const std::string kDisc = MediaPath("dvd");

double secondsOf(const std::string& path) {
    const std::string text =
        RunCommand("ffprobe -v error -show_entries format=duration -of csv=p=0 '" + path + "'");
    return text.empty() ? -1 : std::stod(text);
}

// Marks every audio and video packet of the title's video as scrambled, as an encrypted disc
// read without its keys is.
void scramble(const std::string& vob) {
    std::string bytes = test::ReadFile(vob);
    for (std::size_t sector = 0; sector + 2048 <= bytes.size(); sector += 2048) {
        auto at = [&](std::size_t i) { return static_cast<unsigned char>(bytes[sector + i]); };
        std::size_t position = 14 + (at(13) & 7);
        while (position + 9 <= 2048 && at(position) == 0 && at(position + 1) == 0 &&
               at(position + 2) == 1) {
            const int id = at(position + 3);
            if (id == 0xE0 || id == 0xBD || (id >= 0xC0 && id <= 0xDF)) {
                bytes[sector + position + 6] = static_cast<char>(at(position + 6) | 0x10);
            }
            position += 6 + (at(position + 4) << 8 | at(position + 5));
        }
    }
    test::WriteFile(vob, bytes);
}

class DVDWindowTest : public testing::Test {
protected:
    void SetUp() override {
        for (const char* folder : {"config", "home", "out"}) {
            fs::create_directories(m_dir.file(folder));
        }
        fs::copy_file(KESTREL_SOURCE_DATA_DIR "/kestrel-default.ini",
                      m_dir.file("config/kestrel.ini"));
        IniFile(m_dir.file("config/kestrel.ini"))
            .writeString(settings::kSection, settings::kOutPutDir, m_dir.file("out"));
    }

    void TearDown() override {
        if (m_window) {
            m_window->close();
            m_window.reset();
        }
    }

    TfrmMain& start() {
        TMainWindowServices services;
        services.Messages = &m_messages;
        services.ChooseFiles = [this] { return m_chosenFiles; };
        services.ChooseDVD = [this] { return m_chosenDVD; };
        services.ListDrives = [this] { return m_drives; };
        services.OpenFolder = [](const std::string&) {};
        services.OpenUrl = [](const std::string&) {};
        m_window = std::make_unique<TfrmMain>(services);
        m_window->show();
        QApplication::processEvents();
        return *m_window;
    }

    // Opens the disc (or another root) through "Add DVD Folder or Image...".
    void openThroughFolderItem(const std::string& chosen) {
        m_chosenDVD = chosen;
        m_window->AddDVDMenu()->findChild<QAction*>(QStringLiteral("AddDVDFolder1"))->trigger();
    }

    // The entries of "Add DVD Driver" as the menu shows them when it opens.
    QList<QAction*> driveEntries() {
        m_window->BtnAddDVDClick();
        QMenu* drives = m_window->AddDVDMenu()->findChild<QMenu*>(QStringLiteral("AddDVDDriver1"));
        m_window->AddDVDMenu()->hide();
        return drives->actions();
    }

    // A copy of the disc under a name of the caller's.
    std::string copyDisc(const std::string& relative) {
        const std::string target = m_dir.file(relative);
        fs::create_directories(fs::path(target).parent_path());
        fs::copy(kDisc, target, fs::copy_options::recursive);
        return target;
    }

    TSourceList& list() { return *m_window->SourceList(); }
    QComboBox* audio() {
        return m_window->findChild<QComboBox*>(QStringLiteral("cmbAudioLanguage"));
    }
    QComboBox* subtitles() {
        return m_window->findChild<QComboBox*>(QStringLiteral("cmbSubtitle"));
    }
    QString field(const char* name) {
        return m_window->findChild<QLineEdit*>(QLatin1String(name))->text();
    }
    QGroupBox* group() { return m_window->findChild<QGroupBox*>(QStringLiteral("suiGroupBox3")); }
    void click(const char* button) {
        m_window->findChild<QToolButton*>(QLatin1String(button))->click();
    }

    static QStringList items(QComboBox* box) {
        QStringList texts;
        for (int i = 0; i < box->count(); ++i) {
            texts.push_back(box->itemText(i));
        }
        return texts;
    }

    void runBatch() {
        m_window->btnStartClick();
        ASSERT_TRUE(QTest::qWaitFor([this] { return !m_window->BatchRun().Running(); }, 120000));
    }

    std::vector<std::string> outputs() {
        std::vector<std::string> files;
        for (const auto& entry : fs::directory_iterator(m_dir.file("out"))) {
            files.push_back(entry.path().filename().string());
        }
        std::sort(files.begin(), files.end());
        return files;
    }

    // The list shows these captions, in order.
    std::vector<std::string> captions() {
        std::vector<std::string> result;
        for (int row = 0; row < list().RowCount(); ++row) {
            result.push_back(list().Caption(row).toStdString());
        }
        return result;
    }

    TempDir m_dir;
    test::ScopedEnv m_config{"KESTREL_CONFIG_DIR", m_dir.file("config")};
    test::ScopedEnv m_home{"HOME", m_dir.file("home")};
    test::RecordingMessages m_messages;
    std::vector<std::string> m_chosenFiles;
    std::string m_chosenDVD;
    std::vector<TOpticalDrive> m_drives;
    std::unique_ptr<TfrmMain> m_window;
};

// The titles as listed, whichever way the disc was opened: through the folder item (the
// folder's VIDEO_TS.IFO), or as a drive that the drive list names.
TEST_F(DVDWindowTest, TitleRowsAndTheFirstRowsChoices) {
    const std::string image = MediaPath("dvd.iso");
    m_drives = {{image, "DVDVIDEO"}};
    start();
    EXPECT_FALSE(group()->isEnabled());
    for (const bool throughDrive : {false, true}) {
        SCOPED_TRACE(throughDrive ? "drive" : "folder item");
        if (throughDrive) {
            const QList<QAction*> entries = driveEntries();
            ASSERT_EQ(entries.size(), 1);
            EXPECT_EQ(entries[0]->text().toStdString(), image + ":DVDVIDEO");
            entries[0]->trigger();
        } else {
            openThroughFolderItem(kDisc + "/VIDEO_TS/VIDEO_TS.IFO");
        }
        EXPECT_TRUE(m_messages.Texts.empty()) << m_messages.Texts.front();
        EXPECT_EQ(m_window->DVDRoot(), throughDrive ? image : kDisc + "/VIDEO_TS");
        ASSERT_EQ(captions(), (std::vector<std::string>{"DVD Title 1", "DVD Title 2"}));
        QStringList headers;
        for (int column = 0; column < list().columnCount(); ++column) {
            headers.push_back(list().headerItem()->text(column));
        }
        EXPECT_EQ(headers, (QStringList{"Source", "Duration", "Trim Length", "Frame Size",
                                        "Video Format", "Progress"}));
        EXPECT_EQ(list().Text(0, 1), QStringLiteral("   0:00:03"));
        EXPECT_EQ(list().Text(0, 2), QStringLiteral("   0:00:03"));
        EXPECT_EQ(list().Text(0, 3), QStringLiteral("   720 x 480"));
        EXPECT_EQ(list().Text(0, 4), QStringLiteral("   MPEG-2"));
        EXPECT_EQ(list().Text(0, 5), QString());
        EXPECT_EQ(list().Text(1, 1), QStringLiteral("   0:00:02"));
        EXPECT_TRUE(list().Checked(0) && list().Checked(1));
        EXPECT_EQ(list().Record(1).TitleIndex, 1);

        EXPECT_EQ(list().SelectedRow(), 0);
        EXPECT_TRUE(group()->isEnabled());
        EXPECT_EQ(group()->title(), QStringLiteral("DVD Title 1"));
        EXPECT_EQ(items(audio()),
                  (QStringList{"128  English", "129  German", "All audio tracks"}));
        EXPECT_EQ(audio()->currentIndex(), 0);
        EXPECT_EQ(items(subtitles()),
                  (QStringList{"32  French", "Default", "All subtitles, as tracks"}));
        EXPECT_EQ(subtitles()->currentText(), QStringLiteral("Default"));
        EXPECT_EQ(list().Record(0).SubtitleStreamId, 0);
        EXPECT_EQ(field("edtFrom"), QStringLiteral("1"));
        EXPECT_EQ(field("edtTo"), QStringLiteral("3"));
    }
    m_drives.clear();
    const QList<QAction*> none = driveEntries();
    ASSERT_EQ(none.size(), 1);
    EXPECT_EQ(none[0]->text(), QStringLiteral("No DVD drive found"));
    EXPECT_FALSE(none[0]->isEnabled());
}

TEST_F(DVDWindowTest, ChoicesAreKeptPerTitleWhileMovingBetweenRows) {
    start();
    openThroughFolderItem(MediaPath("dvd.iso"));
    ASSERT_EQ(list().RowCount(), 2);
    audio()->setCurrentIndex(1);
    subtitles()->setCurrentIndex(0);
    click("btnUp");
    click("btnDown1");
    EXPECT_EQ(field("edtFrom"), QStringLiteral("2"));
    EXPECT_EQ(field("edtTo"), QStringLiteral("2"));

    // The keyboard moves to the second title, which shows its own choices.
    QTest::keyClick(&list(), Qt::Key_Down);
    ASSERT_EQ(list().SelectedRow(), 1);
    EXPECT_EQ(group()->title(), QStringLiteral("DVD Title 2"));
    EXPECT_EQ(audio()->currentIndex(), 0);
    EXPECT_EQ(items(subtitles()), QStringList{"Default"});
    EXPECT_EQ(field("edtFrom"), QStringLiteral("1"));
    EXPECT_EQ(field("edtTo"), QStringLiteral("1"));
    click("btnUp"); // one chapter: stays
    EXPECT_EQ(field("edtFrom"), QStringLiteral("1"));

    list().SelectRow(0);
    EXPECT_EQ(audio()->currentIndex(), 1);
    EXPECT_EQ(subtitles()->currentIndex(), 0);
    EXPECT_EQ(field("edtFrom"), QStringLiteral("2"));
    const TlvFilesRecord& first = list().Record(0);
    EXPECT_EQ(first.AudioStreamId, 129);
    EXPECT_EQ(first.SubtitleStreamId, 32);
    EXPECT_EQ(first.ChapterFrom, 2);
    EXPECT_EQ(first.ChapterTo, 2);
    const TlvFilesRecord& second = list().Record(1);
    EXPECT_EQ(second.AudioStreamId, 128);
    EXPECT_EQ(second.SubtitleStreamId, 0);
}

// Title 2 with the German (1500 Hz) audio and title 1 from chapter 2 to 3, from a folder whose
// path has blanks and letters beyond ASCII.
TEST_F(DVDWindowTest, OneBatchRipsEachTitleWithItsChoices) {
    start();
    const std::string disc = copyDisc("My DVDs/Fähre ñ");
    openThroughFolderItem(disc + "/VIDEO_TS/VIDEO_TS.IFO");
    ASSERT_EQ(list().RowCount(), 2);
    click("btnUp");
    list().SelectRow(1);
    audio()->setCurrentIndex(1);
    runBatch();
    EXPECT_TRUE(m_messages.Texts.empty()) << m_messages.Texts.front();
    EXPECT_EQ(list().Text(0, 5), QStringLiteral("100%"));
    EXPECT_EQ(list().Text(1, 5), QStringLiteral("100%"));
    ASSERT_EQ(outputs(),
              (std::vector<std::string>{"DVD Title 1_(new).avi", "DVD Title 2_(new).avi"}));
    const double first = secondsOf(m_dir.file("out/DVD Title 1_(new).avi"));
    EXPECT_NEAR(first, 2.0, 0.6);
    EXPECT_LT(first, 2.7); // the whole title is 3 s
    EXPECT_NEAR(secondsOf(m_dir.file("out/DVD Title 2_(new).avi")), 2.0, 0.2);
    EXPECT_NEAR(test::ToneOf(m_dir.file("out/DVD Title 2_(new).avi")), 1500, 40);
    EXPECT_NEAR(test::ToneOf(m_dir.file("out/DVD Title 1_(new).avi")), 440, 20);
}

// The window's batch fits pictures by their display shape as kestrel-cli does: a 16:9 title
// letterboxed into 640x480 is a 640x360 picture between bars, and so is a 16:9 file stored at
// 720x480; a 4:3 title fills the frame; the square in the middle of each stays square.
TEST_F(DVDWindowTest, LetterboxKeepsTheDisplayShapeOfTitlesAndFiles) {
    IniFile ini(m_dir.file("config/kestrel.ini"));
    ini.writeString(settings::kSection, settings::kFormatCode, "102");
    ini.writeString("formatInfo102", "paraVideoSize", "640x480");
    ini.writeString("formatInfo102", "paraZoom", "lbox");
    start();
    struct Case {
        std::string source;
        bool disc;
        test::PixelBox picture;
    };
    const Case cases[] = {
        {MediaPath("dvd-pal-wide"), true, {0, 60, 640, 360}},
        {MediaPath("dvd-ntsc-43"), true, {0, 0, 640, 480}},
        {MediaPath("square-anamorphic.mp4"), false, {0, 60, 640, 360}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        fs::remove_all(m_dir.file("out"));
        fs::create_directories(m_dir.file("out"));
        if (c.disc) {
            m_window->OpenDVDRoot(c.source);
        } else {
            m_chosenFiles = {c.source};
            m_window->btnAddClick();
        }
        ASSERT_EQ(list().RowCount(), 1);
        runBatch();
        ASSERT_EQ(outputs().size(), 1u);
        const test::PictureMeasure m =
            test::MeasureFirstPicture(m_dir.file("out/" + outputs().front()));
        EXPECT_EQ(m.SarNum, m.SarDen);
        EXPECT_NEAR(m.Bright.Top, c.picture.Top, 2);
        EXPECT_NEAR(m.Bright.Width, c.picture.Width, 2);
        EXPECT_NEAR(m.Bright.Height, c.picture.Height, 2);
        EXPECT_NEAR(m.DisplayShape(m.DarkInside), 1.0, 0.04);
    }
}

// Chapters 1 to 1 of the 3 s title are its first 1.2 s: the row's trimmed length and the
// progress window count those, and the last report is at the end of them.
TEST_F(DVDWindowTest, AChapterRangeIsWhatTheRowAndTheProgressCount) {
    start();
    openThroughFolderItem(MediaPath("dvd.iso"));
    ASSERT_EQ(list().RowCount(), 2);
    EXPECT_EQ(list().Text(0, 2), QStringLiteral("   0:00:03"));
    click("btnDown1");
    EXPECT_EQ(list().Text(0, 2), QStringLiteral("   0:00:01")); // chapters 1 to 2: 1.8 s
    click("btnDown1");
    EXPECT_EQ(field("edtTo"), QStringLiteral("1"));
    EXPECT_EQ(list().Text(0, 2), QStringLiteral("   0:00:01"));
    EXPECT_EQ(list().Text(0, 1), QStringLiteral("   0:00:03")); // the title's own length stays
    list().SetChecked(1, false);
    runBatch();
    EXPECT_EQ(list().Text(0, 5), QStringLiteral("100%"));
    TfrmProgress* window = m_window->BatchRun().ProgressWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->findChild<QLabel*>(QStringLiteral("lblLength"))->text(),
              QStringLiteral("1 Second"));
    EXPECT_EQ(window->findChild<QProgressBar*>(QStringLiteral("progbarFile"))->value(), 100);
    EXPECT_NEAR(secondsOf(m_dir.file("out/DVD Title 1_(new).avi")), 1.2, 0.15);
}

// The row keeps its title: with "DVD Title 1" removed, the first task is still title 2.
TEST_F(DVDWindowTest, ARemovedRowLeavesTheOthersTheirTitles) {
    start();
    openThroughFolderItem(MediaPath("dvd.iso"));
    list().SelectRow(0);
    m_window->btnRemoveClick();
    ASSERT_EQ(captions(), std::vector<std::string>{"DVD Title 2"});
    runBatch();
    ASSERT_EQ(outputs(), std::vector<std::string>{"DVD Title 2_(new).avi"});
    EXPECT_NEAR(secondsOf(m_dir.file("out/DVD Title 2_(new).avi")), 2.0, 0.2);
}

// A half-copied image lists both titles; the broken one fails on its row and the batch goes on.
TEST_F(DVDWindowTest, ATitleThatFailsIsARowErrorAndTheOthersRip) {
    start();
    const std::string image = test::ReadFile(MediaPath("dvd.iso"));
    const std::string half = m_dir.file("half.iso");
    test::WriteFile(half, image.substr(0, image.size() / 2));
    m_window->OpenDVDRoot(half);
    ASSERT_EQ(list().RowCount(), 2);
    runBatch();
    EXPECT_EQ(list().Text(0, 5), QStringLiteral("100%"));
    EXPECT_EQ(list().Text(1, 5), QStringLiteral("Error"));
    // Where the read failed in the user's title, and that what was read is kept.
    const std::string tip = list().topLevelItem(1)->toolTip(5).toStdString();
    const std::string said = " of DVD Title 2 in " + half + "; the partial output is kept: " +
                             m_dir.file("out/DVD Title 2_(new).avi");
    EXPECT_EQ(tip.rfind("read error at 0:0", 0), 0u) << tip;
    EXPECT_EQ(tip.find(said), tip.size() - said.size()) << tip;
    EXPECT_TRUE(fs::exists(m_dir.file("out/DVD Title 1_(new).avi")));
}

// A root that cannot be ripped is a message, and the user's rows stay as they were.
TEST_F(DVDWindowTest, BadRootsLeaveTheListAsItWas) {
    start();
    const std::string clip = m_dir.file("clip.mp4");
    fs::copy_file(MediaPath("sample.mp4"), clip);
    m_chosenFiles = {clip};
    m_window->btnAddClick();
    ASSERT_EQ(captions(), std::vector<std::string>{clip});

    const std::string encrypted = copyDisc("encrypted");
    scramble(encrypted + "/VIDEO_TS/VTS_01_1.VOB");
    fs::create_directories(m_dir.file("no video ts"));
    struct Case {
        std::string root;
        std::string text; // the start of the message
        std::string caption;
    };
    const Case cases[] = {
        {m_dir.file("missing"), "Can't find a DVD Disk!", "Warning"},
        {m_dir.file("no video ts"), "No DVD title(s) found. Maybe not a valid DVD.", "Message"},
        {encrypted, encrypted + ": this DVD is encrypted", "Warning"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.root);
        m_messages.Texts.clear();
        m_messages.Captions.clear();
        m_window->OpenDVDRoot(c.root);
        ASSERT_EQ(m_messages.Texts.size(), 1u);
        EXPECT_EQ(m_messages.Texts[0].rfind(c.text, 0), 0u) << m_messages.Texts[0];
        EXPECT_EQ(m_messages.Captions[0], c.caption);
        EXPECT_EQ(captions(), std::vector<std::string>{clip});
        EXPECT_EQ(list().headerItem()->text(3), QStringLiteral("Destination File"));
        EXPECT_TRUE(m_window->DVDRoot().empty());
    }
    EXPECT_TRUE(outputs().empty());
}

// A disc swapped in the drive, or an image replaced at its path, lists what is there now.
TEST_F(DVDWindowTest, ARootReplacedAfterItWasOpenedListsTheNewDisc) {
    start();
    const std::string root = copyDisc("drive");
    m_window->OpenDVDRoot(root);
    ASSERT_EQ(list().RowCount(), 2);
    fs::remove_all(root);
    const std::string made = RunCommand(
        "export VIDEO_FORMAT=NTSC; dvdauthor -o '" + root + "' -t '" + MediaPath("dvd_ntsc.mpg") +
        "' >/dev/null 2>&1 && dvdauthor -o '" + root + "' -T >/dev/null 2>&1 && echo made");
    ASSERT_EQ(made, "made\n");
    m_window->OpenDVDRoot(root);
    EXPECT_TRUE(m_messages.Texts.empty()) << m_messages.Texts.front();
    ASSERT_EQ(captions(), std::vector<std::string>{"DVD Title 1"});
    EXPECT_EQ(list().Text(0, 1), QStringLiteral("   0:00:02"));
    EXPECT_EQ(list().Record(0).TitleInfo.ChapterCount, 1);
}

// Files and titles never share the list: each replaces the other. A DVD folder or image given
// on the command line opens as a DVD.
TEST_F(DVDWindowTest, FilesReplaceTitlesAndTheCommandLineOpensADisc) {
    start();
    m_window->OpenArguments({kDisc});
    ASSERT_EQ(list().RowCount(), 2);
    const std::string clip = m_dir.file("clip.mp4");
    fs::copy_file(MediaPath("sample.mp4"), clip);
    m_window->OpenArguments({clip});
    ASSERT_EQ(captions(), std::vector<std::string>{clip});
    EXPECT_EQ(list().columnCount(), 5);
    EXPECT_EQ(list().Text(0, 3), QStringLiteral("clip_(new).avi"));
    EXPECT_FALSE(group()->isEnabled());
    EXPECT_TRUE(m_window->DVDRoot().empty());
    m_window->OpenArguments({clip, MediaPath("dvd.iso")});
    EXPECT_EQ(captions(), (std::vector<std::string>{"DVD Title 1", "DVD Title 2"}));
    EXPECT_EQ(m_window->DVDRoot(), MediaPath("dvd.iso"));
    EXPECT_TRUE(m_messages.Texts.empty());
}

TEST_F(DVDWindowTest, GrabsWithTitleRowsAndTheMenuOpen) {
    m_drives = {{"/dev/sr0", "MOVIE"}, {"/dev/sr1", ""}};
    start();
    m_window->OpenDVDRoot(kDisc);
    QDir().mkpath(QStringLiteral(KESTREL_SCREENSHOT_DIR));
    EXPECT_TRUE(m_window->grab().save(QStringLiteral(KESTREL_SCREENSHOT_DIR "/dvd-titles.png")));
    m_window->BtnAddDVDClick();
    QMenu* menu = m_window->AddDVDMenu();
    QMenu* drives = menu->findChild<QMenu*>(QStringLiteral("AddDVDDriver1"));
    menu->setActiveAction(drives->menuAction());
    drives->popup(menu->mapToGlobal(QPoint(menu->width(), 0)));
    QApplication::processEvents();
    EXPECT_TRUE(menu->isVisible());
    EXPECT_TRUE(menu->grab().save(QStringLiteral(KESTREL_SCREENSHOT_DIR "/dvd-menu.png")));
    EXPECT_TRUE(drives->grab().save(QStringLiteral(KESTREL_SCREENSHOT_DIR "/dvd-drives.png")));
    menu->hide();
}

} // namespace
} // namespace kestrel
