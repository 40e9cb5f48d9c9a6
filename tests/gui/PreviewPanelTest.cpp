// The main window's preview panel on generated media: playing file and DVD title rows, pause,
// seeking, the end, failed opens, play on an empty list, snapshots, volume and mute.
#include "app/SettingsKeys.h"
#include "app/WinMain.h"
#include "common/IniFile.h"
#include "common/TimeText.h"
#include "dvd/DVDPlugIn.h"
#include "player/MediaPlayer.h"
#include "support/TestSupport.h"
#include "ui/SourceList.h"
#include "ui/VideoWidget.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <QTimer>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace kestrel {
namespace {

using test::MediaPath;
using test::ScopedEnv;
using test::TempDir;
namespace fs = std::filesystem;

// The upper bound for every waitFor. QTest::qWaitFor keeps processing events while it polls and
// returns false on timeout.
constexpr int kWaitMs = 30000;

bool waitFor(const std::function<bool()>& done) {
    return QTest::qWaitFor(done, kWaitMs);
}

// Names are sorted so comparisons do not depend on directory order. A folder that does not exist
// gives an empty list, the same as an empty folder.
std::vector<std::string> folderNames(const std::string& folder) {
    std::vector<std::string> result;
    if (fs::exists(folder)) {
        for (const auto& entry : fs::directory_iterator(folder)) {
            result.push_back(entry.path().filename().string());
        }
    }
    std::sort(result.begin(), result.end());
    return result;
}

// Unlike the preference tests, each test builds its own window through start() and leaves
// SnapOutPutDir as the default ini has it unless the test writes it. ChooseFolder is not set.
class PreviewPanelTest : public testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(m_dir.file("config"));
        fs::create_directories(m_dir.file("home"));
        fs::copy_file(KESTREL_SOURCE_DATA_DIR "/kestrel-default.ini",
                      m_dir.file("config/kestrel.ini"));
    }

    void TearDown() override {
        if (m_window) {
            m_window->close();
            m_window.reset();
        }
    }

    void settings(const std::map<std::string, std::string>& values) {
        IniFile ini(m_dir.file("config/kestrel.ini"));
        for (const auto& [key, value] : values) {
            ini.writeString(settings::kSection, key, value);
        }
    }

    std::string stored(const char* key) {
        return IniFile(m_dir.file("config/kestrel.ini")).readString(settings::kSection, key, "");
    }

    TfrmMain& start() {
        TMainWindowServices services;
        services.Messages = &m_messages;
        services.OpenFolder = [this](const std::string& folder) { m_opened.push_back(folder); };
        services.OpenUrl = [](const std::string&) {};
        m_window = std::make_unique<TfrmMain>(services);
        m_window->show();
        QApplication::processEvents();
        return *m_window;
    }

    // fs::copy_file fails when the target already exists, so each copy in a test needs its own
    // name.
    std::string copy(const std::string& media, const std::string& name) {
        fs::copy_file(MediaPath(media), m_dir.file(name));
        return m_dir.file(name);
    }

    // A clip of that many seconds, picture only unless asked otherwise.
    std::string clip(const std::string& name, const std::string& source, int seconds) {
        test::RunCommand("ffmpeg -hide_banner -loglevel error -nostdin -y -f lavfi -i '" + source +
                         ":duration=" + std::to_string(seconds) +
                         "' -c:v libx264 -preset ultrafast -pix_fmt yuv420p '" + m_dir.file(name) +
                         "'");
        return m_dir.file(name);
    }

    template <class T> T* child(const char* name) {
        T* widget = m_window->findChild<T*>(QLatin1String(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }

    QString text(const char* label) { return child<QLabel>(label)->text(); }
    bool enabled(const char* name) { return child<QWidget>(name)->isEnabled(); }
    void click(const char* name) { child<QPushButton>(name)->click(); }
    // Each successful open writes one "duration: " line to the log, so the count tells a fresh
    // open from a resume.
    int opens() { return child<QPlainTextEdit>("mmoLog")->toPlainText().count("duration: "); }
    // The stopped panel: of these five controls only Play is enabled.
    bool stoppedState() {
        return enabled("imgbtnPlay") && !enabled("imgbtnPAuse") && !enabled("imgbtnStop") &&
               !enabled("imgbtnSnap") && !enabled("trcPreview");
    }

    // Plays the row and waits for its first picture, then pauses there.
    void playPaused() {
        click("imgbtnPlay");
        // On failure, the first recorded message, if any, is printed with the assertion.
        ASSERT_TRUE(enabled("imgbtnStop")) << (m_messages.Texts.empty() ? "" : m_messages.Texts[0]);
        ASSERT_TRUE(waitFor([this] {
            std::int64_t pts = -1;
            m_window->Player().CurrentFrame(&pts);
            return pts >= 0; // a picture was shown, not only the blank before it
        }));
        click("imgbtnPAuse");
    }

    TempDir m_dir;
    ScopedEnv m_config{"KESTREL_CONFIG_DIR", m_dir.file("config")};
    ScopedEnv m_home{"HOME", m_dir.file("home")};
    test::RecordingMessages m_messages{TMessageResult::Ok};
    std::vector<std::string> m_opened;
    std::unique_ptr<TfrmMain> m_window;
};

TEST_F(PreviewPanelTest, AFileRowPlaysPausesResumesEndsAndReopens) {
    start().AddFiles({copy("sample.mp4", "sample.mp4")});
    EXPECT_TRUE(stoppedState());
    // Grabbed before Play, so the wait below can tell a painted picture from the empty panel.
    const QImage before = child<QWidget>("pan1")->grab().toImage();
    click("imgbtnPlay");
    EXPECT_TRUE(enabled("imgbtnPAuse") && enabled("imgbtnStop") && enabled("imgbtnSnap") &&
                enabled("trcPreview") && !enabled("imgbtnPlay"));
    EXPECT_EQ(opens(), 1);
    EXPECT_TRUE(child<QPlainTextEdit>("mmoLog")->toPlainText().contains("duration: 2.0"))
        << child<QPlainTextEdit>("mmoLog")->toPlainText().toStdString();
    EXPECT_TRUE(child<QPlainTextEdit>("mmoLog")->toPlainText().contains(", frame size: 320x240"));
    // The length in the form of the label's first text.
    EXPECT_EQ(text("lblPTS"), "00:00:02");

    // The test picture's colour bars reach the panel.
    ASSERT_TRUE(waitFor([&] {
        const QImage shown = child<QWidget>("pan1")->grab().toImage();
        return shown != before &&
               shown.pixelColor(shown.width() / 4, shown.height() / 3) != QColor(Qt::black);
    }));
    // The label is fixed-width and zero-padded, so plain string order follows time: "00:00:00.4"
    // and "00:00:01" both compare above "00:00:00.3".
    ASSERT_TRUE(waitFor([this] { return text("lblTime") > QStringLiteral("00:00:00.3"); }));

    click("imgbtnPAuse");
    EXPECT_TRUE(m_window->Player().IsPaused());
    EXPECT_TRUE(enabled("imgbtnPlay") && enabled("imgbtnStop") && enabled("imgbtnSnap") &&
                !enabled("imgbtnPAuse"));
    // While paused the time label must not move over 300 ms.
    const QString pausedAt = text("lblTime");
    QTest::qWait(300);
    EXPECT_EQ(text("lblTime"), pausedAt);
    click("imgbtnPlay");
    EXPECT_FALSE(m_window->Player().IsPaused());
    EXPECT_EQ(opens(), 1) << "resuming does not reopen";

    // The two-second clip ends by itself. The panel returns to the stopped state, and both time
    // labels reset.
    ASSERT_TRUE(waitFor([this] { return stoppedState(); }));
    EXPECT_EQ(text("lblTime"), "00:00:00");
    EXPECT_EQ(text("lblPTS"), "00:00:00");
    QTest::qWait(200);
    EXPECT_EQ(text("lblTime"), "00:00:00") << "the rewind after the end is not shown";

    // Play after the end opens the file again, so the count goes from 1 to 2, unlike the resume
    // above.
    click("imgbtnPlay");
    EXPECT_EQ(opens(), 2);
    EXPECT_TRUE(enabled("imgbtnStop"));
    click("imgbtnStop");
    EXPECT_TRUE(stoppedState());
    EXPECT_EQ(text("lblTime"), "00:00:00");
}

TEST_F(PreviewPanelTest, ADoubleClickOrReturnPlaysTheRowAndThePreviewStopsWhenItsRowGoes) {
    start().AddFiles(
        {copy("sample.mp4", "a.mp4"), copy("solid.mp4", "b.mp4"), copy("sample.mp4", "c.mp4")});
    TSourceList* list = m_window->SourceList();
    QPlainTextEdit* log = child<QPlainTextEdit>("mmoLog");
    const auto rowPoint = [list](int row) {
        // On the caption, clear of the check box.
        return list->visualItemRect(list->topLevelItem(row)).center();
    };

    // b.mp4 is the solid clip, whose log line ends in "frame size: 160x120", so the log tells
    // which row opened.
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, rowPoint(1));
    EXPECT_EQ(list->SelectedRow(), 1);
    EXPECT_EQ(opens(), 1);
    EXPECT_TRUE(log->toPlainText().endsWith("frame size: 160x120")) << "row 1 plays";
    EXPECT_TRUE(enabled("imgbtnStop") && !enabled("imgbtnPlay"));
    EXPECT_TRUE(list->Checked(1)) << "a double click off the box leaves the check";

    // Paused, a double click on the same row resumes; on another row it opens that one.
    click("imgbtnPAuse");
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, rowPoint(1));
    EXPECT_EQ(opens(), 1);
    EXPECT_FALSE(m_window->Player().IsPaused());
    list->SelectRow(0);
    QTest::keyClick(list, Qt::Key_Return);
    EXPECT_EQ(opens(), 2);
    EXPECT_TRUE(log->toPlainText().endsWith("frame size: 320x240")) << "Return plays row 0";

    // Removing another row leaves the preview playing; removing its own row stops it.
    list->SelectRow(2);
    m_window->btnRemoveClick();
    QApplication::processEvents();
    EXPECT_TRUE(enabled("imgbtnStop"));
    EXPECT_FALSE(m_window->Player().IsPaused());
    list->SelectRow(0);
    m_window->btnRemoveClick();
    QApplication::processEvents();
    EXPECT_TRUE(stoppedState());
    EXPECT_TRUE(m_window->Player().IsPaused()) << "no playback is left open";
    EXPECT_EQ(text("lblTime"), "00:00:00");

    // Clearing the list stops it as well, even after the end rewound it.
    QTest::keyClick(list, Qt::Key_Return);
    ASSERT_EQ(opens(), 3);
    ASSERT_TRUE(waitFor([this] { return stoppedState(); })) << "played to its end";
    // After its natural end, the player still has the file open and can step back; clearing the
    // list must close it.
    ASSERT_TRUE(m_window->Player().CanStepBack()) << "still open, rewound";
    m_window->btnClearClick();
    QApplication::processEvents();
    EXPECT_FALSE(m_window->Player().CanStepBack()) << "closed with its row";
}

TEST_F(PreviewPanelTest, AFrameStepShowsExactlyTheNextOrThePreviousPicture) {
    // 25 pictures a second: one picture lasts 40 ms.
    start().AddFiles({clip("steps.mp4", "testsrc=size=160x120:rate=25", 4)});
    playPaused();
    const auto shownPts = [this] {
        std::int64_t pts = -1;
        m_window->Player().CurrentFrame(&pts);
        return pts;
    };
    // Paused at a known picture: whatever playing dropped, the pictures from here are decoded
    // while paused.
    m_window->Player().Seek(0, true, 1000000);
    const std::int64_t start = shownPts();
    ASSERT_EQ(start, 1000000);
    EXPECT_TRUE(enabled("imgbtnStepForward") && enabled("imgbtnStepBack"));

    const struct {
        const char* button;
        std::int64_t expected;
    } steps[] = {{"imgbtnStepForward", start + 40000},
                 {"imgbtnStepForward", start + 80000},
                 {"imgbtnStepBack", start + 40000},
                 {"imgbtnStepBack", start}};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.button);
        click(step.button);
        ASSERT_TRUE(waitFor([&] { return shownPts() == step.expected; }))
            << "shown " << shownPts() << ", expected " << step.expected;
        // Waits another 150 ms to prove the step showed a single picture and did not resume
        // playing.
        QTest::qWait(150);
        EXPECT_EQ(shownPts(), step.expected) << "one picture, and it stays";
        EXPECT_TRUE(m_window->Player().IsPaused());
        EXPECT_EQ(m_window->Player().CurrentPosition(), step.expected);
        EXPECT_TRUE(waitFor([&] {
            // The time label shows FormatPosition of exactly the stepped position.
            return text("lblTime").toStdString() == FormatPosition(step.expected);
        }));
    }

    // A step while playing pauses first; the preview then stays paused.
    click("imgbtnPlay");
    click("imgbtnStepForward");
    EXPECT_TRUE(m_window->Player().IsPaused());
    EXPECT_TRUE(enabled("imgbtnPlay") && !enabled("imgbtnPAuse"));
    click("imgbtnStop");
    EXPECT_FALSE(enabled("imgbtnStepForward") || enabled("imgbtnStepBack"));
}

TEST_F(PreviewPanelTest, TheSeekBarSeeksOnReleaseAndFollowsPlayback) {
    start().AddFiles({clip("long.mp4", "testsrc=size=160x120:rate=25", 8)});
    click("imgbtnPlay");
    auto* bar = child<QSlider>("trcPreview");
    EXPECT_TRUE(bar->isVisible());
    // The bar's range equals its width in pixels, one value per pixel.
    EXPECT_EQ(bar->maximum(), bar->width());
    ASSERT_TRUE(waitFor([bar] { return bar->value() > 0; })) << "the thumb follows playback";

    // setSliderDown stands in for a held thumb. Its position moves, but no seek happens until
    // release, so playback stays under 3 s meanwhile.
    bar->setSliderDown(true);
    bar->setSliderPosition(bar->maximum() * 3 / 4);
    QTest::qWait(300);
    EXPECT_EQ(bar->sliderPosition(), bar->maximum() * 3 / 4) << "a held thumb stays put";
    EXPECT_LT(m_window->Player().CurrentPosition(), 3000000);
    bar->setSliderDown(false);
    // Three quarters of the 8-second clip is 6 s; after the release the time label must reach
    // about there.
    ASSERT_TRUE(waitFor([this] { return text("lblTime") >= QStringLiteral("00:00:05.9"); }));

    // Paused, the thumb moves back; play goes on from there.
    click("imgbtnPAuse");
    bar->setSliderDown(true);
    // A quarter of 8 s is 2 s, so once paused, the position must drop under 2.5 s before play
    // resumes from there.
    bar->setSliderPosition(bar->maximum() / 4);
    bar->setSliderDown(false);
    ASSERT_TRUE(waitFor([this] { return m_window->Player().CurrentPosition() < 2500000; }));
    click("imgbtnPlay");
    ASSERT_TRUE(waitFor([this] { return text("lblTime") >= QStringLiteral("00:00:03"); }));
    EXPECT_TRUE(enabled("imgbtnPAuse"));
}

// spoil damages the copied file after it is added to the list but before Play.
struct TFailedOpen {
    const char* name;
    std::function<void(const std::string&)> spoil;
};

TEST_F(PreviewPanelTest, AFailedOpenShowsTheReasonAndReturnsToStopped) {
    // One case deletes the file; the other overwrites it with 8192 'x' bytes.
    const std::vector<TFailedOpen> cases{
        {"vanished", [](const std::string& path) { fs::remove(path); }},
        {"corrupt", [](const std::string& path) { test::WriteFile(path, std::string(8192, 'x')); }},
    };
    start();
    for (const TFailedOpen& failure : cases) {
        SCOPED_TRACE(failure.name);
        const std::string path = copy("sample.mp4", std::string(failure.name) + ".mp4");
        m_window->AddFiles({path});
        // The newest row is selected, so Play opens the file this case just spoiled.
        m_window->SourceList()->SelectRow(m_window->SourceList()->RowCount() - 1);
        failure.spoil(path);
        // Cleared so the count covers only this click's messages.
        m_messages.Texts.clear();
        click("imgbtnPlay");
        ASSERT_EQ(m_messages.Texts.size(), 1u);
        EXPECT_NE(m_messages.Texts[0].find(failure.name + std::string(".mp4")), std::string::npos)
            << m_messages.Texts[0];
        EXPECT_EQ(m_messages.Captions[0], "Warning");
        EXPECT_TRUE(stoppedState());
    }
    // The panel stays usable: the first row still plays.
    m_window->AddFiles({copy("sample.mp4", "good.mp4")});
    m_window->SourceList()->SelectRow(m_window->SourceList()->RowCount() - 1);
    click("imgbtnPlay");
    EXPECT_TRUE(enabled("imgbtnStop"));
}

TEST_F(PreviewPanelTest, PlayOnAnEmptyListOpensTheAddDVDMenuAndTheNextFileAddPlaysOnce) {
    start();
    QMenu* menu = m_window->AddDVDMenu();
    int shown = 0;
    // Counts each show of the menu. Closing it from a zero-delay timer lets a blocking popup
    // return to the test.
    QObject::connect(menu, &QMenu::aboutToShow, [&] {
        ++shown;
        QTimer::singleShot(0, menu, &QMenu::close);
    });
    click("imgbtnPlay");
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(stoppedState());
    EXPECT_EQ(opens(), 0);

    // The first add after that play starts the preview once; after Stop, a second add opens
    // nothing.
    m_window->AddFiles({copy("sample.mp4", "first.mp4")});
    EXPECT_TRUE(enabled("imgbtnStop")) << "the add after play starts the preview";
    EXPECT_EQ(opens(), 1);
    click("imgbtnStop");
    m_window->AddFiles({copy("sample.mp4", "second.mp4")});
    EXPECT_EQ(opens(), 1) << "only once";
    EXPECT_TRUE(stoppedState());
}

TEST_F(PreviewPanelTest, WithSeveralRowsSelectedTheLastOnePlays) {
    start().AddFiles(
        {copy("sample.mp4", "a.mp4"), copy("solid.mp4", "b.mp4"), copy("video_only.mp4", "c.mp4")});
    TSourceList* list = m_window->SourceList();
    // Rows 0 and 1 are selected; row 1, the last one (the 160x120 solid clip), is the one that
    // plays.
    list->setSelectionMode(QAbstractItemView::MultiSelection);
    list->clearSelection();
    list->topLevelItem(0)->setSelected(true);
    list->topLevelItem(1)->setSelected(true);
    click("imgbtnPlay");
    EXPECT_EQ(opens(), 1);
    EXPECT_TRUE(child<QPlainTextEdit>("mmoLog")->toPlainText().contains("frame size: 160x120"));
    click("imgbtnStop");
    list->clearSelection();
    // With nothing selected, Play selects row 0 and plays it; its log line ends in 320x240.
    click("imgbtnPlay");
    EXPECT_TRUE(list->topLevelItem(0)->isSelected()) << "no selection plays the first row";
    EXPECT_TRUE(child<QPlainTextEdit>("mmoLog")->toPlainText().endsWith("frame size: 320x240"));
}

// What the sound device received: the tone's frequency, from zero crossings of 16-bit mono at
// 48 kHz (the test disc's tracks are mono).
double toneOfRaw(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<char> raw((std::istreambuf_iterator<char>(in)),
                                std::istreambuf_iterator<char>());
    int crossings = 0;
    int previous = 0;
    std::size_t frames = 0;
    for (std::size_t i = 0; i + 1 < raw.size(); i += 2, ++frames) {
        std::int16_t sample;
        std::memcpy(&sample, raw.data() + i, 2);
        crossings += previous < 0 && sample >= 0 ? 1 : 0;
        previous = sample;
    }
    return frames > 0 ? crossings / (static_cast<double>(frames) / 48000) : 0;
}

// The row's own title and audio stream play, also while the list's plug-in has read another
// root meanwhile.
TEST_F(PreviewPanelTest, ADVDTitleRowPlaysItsOwnTitleAndAudio) {
    // The SDL disk driver writes the mixed sound to out.raw instead of a device.
    ScopedEnv driver("SDL_AUDIODRIVER", std::string("disk"));
    ScopedEnv output("SDL_DISKAUDIOFILE", m_dir.file("out.raw"));
    ASSERT_TRUE(LoadDVDPlugIn(KESTREL_PLUGIN_DIR, "test")) << DVDLastError();
    const std::string disc = MediaPath("dvd");
    ASSERT_EQ(DVDEnumTitle(disc), 2);
    start().OpenDVDRoot(disc);
    TSourceList& list = *m_window->SourceList();
    ASSERT_EQ(list.RowCount(), 2);
    // The second title's row with its second audio stream; the first row keeps its defaults.
    list.Record(1).AudioStreamId = 129;
    list.SelectRow(1);
    click("imgbtnPlay");
    ASSERT_TRUE(enabled("imgbtnStop")) << (m_messages.Texts.empty() ? "" : m_messages.Texts[0]);
    EXPECT_TRUE(child<QPlainTextEdit>("mmoLog")->toPlainText().contains("duration: 2."));
    // The plug-in reads a different root while the title plays; the row must still finish with no
    // message.
    ASSERT_EQ(DVDEnumTitle(disc + ".iso"), 2) << "another root, read while the title plays";
    ASSERT_TRUE(waitFor([this] { return stoppedState(); }));
    EXPECT_TRUE(m_messages.Texts.empty());
    m_window->Player().Stop(true);
    // The tone must come out at 1500 Hz, within 60.
    EXPECT_NEAR(toneOfRaw(m_dir.file("out.raw")), 1500, 60);
}

// ---- Snapshots ----

struct TSnapCase {
    const char* name;
    std::map<std::string, std::string> keys;
    std::vector<std::string> files;
};

TEST_F(PreviewPanelTest, SnapshotsWriteTheChosenFilesAndNeverReplaceOne) {
    // Each case writes into its own folder, snaps<k>, with all four keys reset to "1" before its
    // overrides. "small, 2 is not on" gives only Snapshot_small.bmp, because "2" does not count as
    // on. "no format" writes nothing, yet the folder is still opened.
    const std::vector<TSnapCase> cases{
        {"everything",
         {},
         {"Snapshot_full.bmp", "Snapshot_full.jpg", "Snapshot_small.bmp", "Snapshot_small.jpg"}},
        {"bmp only", {{"snapJpg", "0"}}, {"Snapshot_full.bmp", "Snapshot_small.bmp"}},
        {"full jpg", {{"snapBmp", "0"}, {"snapSmallSize", "0"}}, {"Snapshot_full.jpg"}},
        {"small, 2 is not on", {{"snapFullSize", "2"}, {"snapJpg", "0"}}, {"Snapshot_small.bmp"}},
        {"no format", {{"snapBmp", "0"}, {"snapJpg", "0"}}, {}},
    };
    start().AddFiles({clip("red.mp4", "color=c=red:size=320x240:rate=25", 2)});
    playPaused();
    for (std::size_t k = 0; k < cases.size(); ++k) {
        const TSnapCase& snap = cases[k];
        SCOPED_TRACE(snap.name);
        const std::string folder = m_dir.file("snaps" + std::to_string(k));
        std::map<std::string, std::string> keys{{"SnapOutPutDir", folder},
                                                {"snapFullSize", "1"},
                                                {"snapSmallSize", "1"},
                                                {"snapBmp", "1"},
                                                {"snapJpg", "1"}};
        for (const auto& [key, value] : snap.keys) {
            keys[key] = value;
        }
        settings(keys);
        m_opened.clear();
        click("imgbtnSnap");
        EXPECT_EQ(folderNames(folder), snap.files);
        ASSERT_EQ(m_opened.size(), 1u) << "the folder opens, also with nothing written";
        EXPECT_EQ(m_opened[0], folder);
    }

    // A second capture takes "_1" and leaves the first files as they were.
    const std::string folder = m_dir.file("snaps0");
    std::map<std::string, std::string> before;
    for (const std::string& name : folderNames(folder)) {
        before[name] = test::ReadFile(folder + "/" + name);
    }
    settings({{"SnapOutPutDir", folder},
              {"snapFullSize", "1"},
              {"snapSmallSize", "1"},
              {"snapBmp", "1"},
              {"snapJpg", "1"}});
    click("imgbtnSnap");
    EXPECT_EQ(
        folderNames(folder),
        (std::vector<std::string>{"Snapshot_full.bmp", "Snapshot_full.jpg", "Snapshot_full_1.bmp",
                                  "Snapshot_full_1.jpg", "Snapshot_small.bmp", "Snapshot_small.jpg",
                                  "Snapshot_small_1.bmp", "Snapshot_small_1.jpg"}));
    for (const auto& [name, content] : before) {
        EXPECT_EQ(test::ReadFile(folder + "/" + name), content) << name;
    }

    // Sizes and colours: the full picture at the decoded size, the small one at 243 x 183, red.
    for (const auto& [name, width, height] :
         {std::tuple{"Snapshot_full.bmp", 320, 240}, std::tuple{"Snapshot_small.jpg", 243, 183}}) {
        const QImage saved(QString::fromStdString(folder + "/" + name));
        EXPECT_EQ(saved.size(), QSize(width, height)) << name;
        const QColor middle = saved.pixelColor(saved.width() / 2, saved.height() / 2);
        // The limits allow for JPEG loss and still demand red.
        EXPECT_GT(middle.red(), 200) << name;
        EXPECT_LT(middle.green(), 60) << name;
        EXPECT_LT(middle.blue(), 60) << name;
    }
}

TEST_F(PreviewPanelTest, JpegQualityAndAnUnmakeableFolder) {
    start().AddFiles({copy("sample.mp4", "sample.mp4")});
    playPaused();
    std::map<int, std::uintmax_t> sizes;
    // Only the full JPEG is asked for, at quality 10 and then 90. The 90 file must be more than
    // one and a half times the size of the 10 file.
    for (int quality : {10, 90}) {
        const std::string folder = m_dir.file("q" + std::to_string(quality));
        settings({{"SnapOutPutDir", folder},
                  {"snapFullSize", "1"},
                  {"snapSmallSize", "0"},
                  {"snapBmp", "0"},
                  {"jpgCmp", std::to_string(quality)}});
        click("imgbtnSnap");
        sizes[quality] = fs::file_size(folder + "/Snapshot_full.jpg");
    }
    EXPECT_GT(sizes[90], sizes[10] * 3 / 2);

    // A plain file where a folder is expected makes plain/snaps impossible to create. The capture
    // then shows one message, stores home/kestrel, writes the picture there and opens that folder.
    test::WriteFile(m_dir.file("plain"), "a file, not a folder");
    settings({{"SnapOutPutDir", m_dir.file("plain/snaps")}});
    m_messages.Texts.clear();
    m_opened.clear();
    click("imgbtnSnap");
    const std::string fallback = m_dir.file("home") + "/kestrel";
    ASSERT_EQ(m_messages.Texts.size(), 1u);
    EXPECT_EQ(m_messages.Texts[0], "Cannot create output directory:" + m_dir.file("plain/snaps") +
                                       ".It will create default directory " + fallback + "!");
    EXPECT_EQ(stored("SnapOutPutDir"), fallback);
    EXPECT_EQ(folderNames(fallback), (std::vector<std::string>{"Snapshot_full.jpg"}));
    EXPECT_EQ(m_opened, (std::vector<std::string>{fallback}));
}

// ---- Volume and mute ----

TEST_F(PreviewPanelTest, VolumeAndMuteFollowTheSettingsAndAreStored) {
    // A stored volume of 200 is shown and applied as 64.
    settings({{"volume", "200"}, {"mute", "0"}});
    start();
    auto* volume = child<QSlider>("trcVolume");
    EXPECT_EQ(volume->value(), 64);
    EXPECT_EQ(m_window->Player().AudioVolume(), 64);
    // A click on the groove's right end moves the bar and stores it.
    QTest::mouseClick(volume, Qt::LeftButton, {},
                      QPoint(volume->width() - 3, volume->height() / 2));
    EXPECT_GT(volume->value(), 64);
    EXPECT_EQ(stored("volume"), std::to_string(volume->value()));
    EXPECT_EQ(m_window->Player().AudioVolume(), volume->value());

    // Each click on the mute box stores "1" or "0" at once and sets the player's mute to match.
    child<QCheckBox>("ckMute")->click();
    EXPECT_EQ(stored("mute"), "1");
    EXPECT_TRUE(m_window->Player().Mute());
    child<QCheckBox>("ckMute")->click();
    EXPECT_EQ(stored("mute"), "0");
    EXPECT_FALSE(m_window->Player().Mute());
}

TEST_F(PreviewPanelTest, GrabsOfThePlayingWindowInTwoSkins) {
    QDir().mkpath(QStringLiteral(KESTREL_SCREENSHOT_DIR));
    start().AddFiles({copy("sample.mp4", "sample.mp4")});
    // For each skin: play past half a second, pause, let 100 ms pass, save the window's picture,
    // then stop before the next skin.
    for (int skin : {0, 4}) {
        m_window->ChooseSkin(skin);
        click("imgbtnPlay");
        ASSERT_TRUE(waitFor([this] { return text("lblTime") > QStringLiteral("00:00:00.5"); }));
        click("imgbtnPAuse");
        QTest::qWait(100);
        EXPECT_TRUE(m_window->grab().save(
            QStringLiteral(KESTREL_SCREENSHOT_DIR "/preview-skin%1.png").arg(skin)));
        click("imgbtnStop");
    }
}

TEST_F(PreviewPanelTest, AStoredMuteMutesThePlayerFromTheStart) {
    // A stored mute is applied when the window starts, with no click.
    settings({{"mute", "1"}});
    start();
    EXPECT_TRUE(child<QCheckBox>("ckMute")->isChecked());
    EXPECT_TRUE(m_window->Player().Mute());
}

} // namespace
} // namespace kestrel
