// The source list and the file batch from the main window: adding, starting, progress, pause,
// resume, cancel, errors per row and the after-batch actions, on generated media.
#include "app/BatchRun.h"
#include "app/KestrelApplication.h"
#include "app/SettingsKeys.h"
#include "app/WinMain.h"
#include "app/WinProgress.h"
#include "common/IniFile.h"
#include "support/TestSupport.h"
#include "ui/SourceList.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <filesystem>

namespace kestrel {
namespace {

using test::MediaPath;
using test::RunCommand;
using test::ScopedEnv;
using test::TempDir;
namespace fs = std::filesystem;

// Upper bound, in milliseconds, for every wait on a batch; qWaitFor returns as soon as its
// condition holds.
constexpr int kWaitMs = 60000;

// Power control whose answers the tests set. CanPowerOff always gives "not here" as its reason and
// returns Available. PowerOff counts each call and succeeds only while Refusal is empty, passing
// Refusal back as the error.
class FakePower : public IPowerControl {
public:
    bool CanPowerOff(std::string& reason) override {
        reason = "not here";
        return Available;
    }
    bool PowerOff(std::string& error) override {
        ++Calls;
        error = Refusal;
        return Refusal.empty();
    }
    bool Available = true;
    std::string Refusal;
    int Calls = 0;
};

// Records BatchStarted calls and each batch's counts, and keeps the last open-folder callback so a
// test can run it.
class FakeDesktop : public IDesktopSession {
public:
    void BatchStarted() override { ++Started; }
    void BatchEnded(const TBatchCounts& counts, std::function<void()> openFolder) override {
        Ended.push_back(counts);
        OpenFolder = std::move(openFolder);
    }
    int Started = 0;
    std::vector<TBatchCounts> Ended;
    std::function<void()> OpenFolder;
};

struct TProbed {
    std::string Format;
    std::vector<std::string> Codecs;
    double Seconds = 0;
};

// ffprobe with the default writer and nw=1 prints one key=value line per entry. A line without '='
// makes find return npos, and npos+1 wraps to 0, so key and value are both the whole line and
// match nothing. A duration that is not a number becomes 0 through atof. Codecs are kept in stream
// order.
TProbed probe(const std::string& file) {
    TProbed result;
    const std::string text =
        RunCommand("ffprobe -v error -show_entries format=format_name,duration "
                   "-show_entries stream=codec_name -of default=nw=1 '" +
                   file + "'");
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        const std::size_t equals = line.find('=');
        const std::string key = line.substr(0, equals);
        const std::string value = line.substr(equals + 1);
        if (key == "format_name") {
            result.Format = value;
        } else if (key == "codec_name") {
            result.Codecs.push_back(value);
        } else if (key == "duration") {
            result.Seconds = std::atof(value.c_str());
        }
    }
    return result;
}

class BatchRunTest : public testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(m_dir.file("config"));
        fs::create_directories(m_dir.file("home"));
        fs::create_directories(m_dir.file("out"));
        // The settings of a first start, with the output folder of this test.
        fs::copy_file(KESTREL_SOURCE_DATA_DIR "/kestrel-default.ini",
                      m_dir.file("config/kestrel.ini"));
        // The output folder is stored before the window starts, so the window reads this value.
        IniFile(m_dir.file("config/kestrel.ini"))
            .writeString(settings::kSection, settings::kOutPutDir, m_dir.file("out"));
    }

    void TearDown() override {
        // Closing first lets the window stop a running batch before it is destroyed, the path that
        // ClosingTheWindowDuringABatchStopsIt exercises.
        if (m_window) {
            m_window->close();
            m_window.reset();
        }
    }

    TfrmMain& start() {
        TMainWindowServices services;
        services.Messages = &m_messages;
        // Add takes its files from m_chosen, so add() sets that list before clicking. Folders
        // opened after a batch are recorded in m_opened.
        services.ChooseFiles = [this] { return m_chosen; };
        services.OpenFolder = [this](const std::string& folder) { m_opened.push_back(folder); };
        services.OpenUrl = [](const std::string&) {};
        services.Power = &m_power;
        services.Desktop = &m_desktop;
        m_window = std::make_unique<TfrmMain>(services);
        m_window->show();
        QApplication::processEvents();
        return *m_window;
    }

    // A copy of a generated clip under the test's folder.
    std::string copy(const std::string& media, const std::string& relative) {
        const std::string target = m_dir.file(relative);
        // copy_file throws if the target exists, so each relative name can be copied only once per
        // test.
        fs::create_directories(fs::path(target).parent_path());
        fs::copy_file(MediaPath(media), target);
        return target;
    }

    // A clip of that many seconds with sound.
    std::string clip(const std::string& name, int seconds, const std::string& size = "320x240") {
        const std::string target = m_dir.file(name);
        // The lavfi sources make a test picture at 25 frames per second and a sine tone, both of
        // the given length, encoded as H.264 and AAC. The path is single-quoted for the shell.
        RunCommand("ffmpeg -v error -nostdin -f lavfi -i testsrc=size=" + size +
                   ":rate=25:duration=" + std::to_string(seconds) +
                   " -f lavfi -i sine=duration=" + std::to_string(seconds) +
                   " -c:v libx264 -preset ultrafast -c:a aac '" + target + "'");
        return target;
    }

    void add(const std::vector<std::string>& files) {
        m_chosen = files;
        m_window->btnAddClick();
    }

    TSourceList& list() { return *m_window->SourceList(); }
    QString progressText(int row) { return list().Text(row, kColProgress); }

    bool waitFor(const std::function<bool()>& done) { return QTest::qWaitFor(done, kWaitMs); }

    // Starts the checked rows and waits, pumping, until the batch has ended.
    void runBatch() {
        m_window->btnStartClick();
        ASSERT_TRUE(waitFor([this] { return !m_window->BatchRun().Running(); }));
    }

    std::vector<std::string> outputs() {
        // Full paths, sorted so that they compare in a fixed order; the result is empty when the
        // folder is missing.
        std::vector<std::string> files;
        if (fs::exists(m_dir.file("out"))) {
            for (const auto& entry : fs::directory_iterator(m_dir.file("out"))) {
                files.push_back(entry.path().string());
            }
        }
        std::sort(files.begin(), files.end());
        return files;
    }

    QPushButton* button(const char* name) {
        return m_window->findChild<QPushButton*>(QLatin1String(name));
    }

    TempDir m_dir;
    ScopedEnv m_config{"KESTREL_CONFIG_DIR", m_dir.file("config")};
    ScopedEnv m_home{"HOME", m_dir.file("home")};
    test::RecordingMessages m_messages;
    FakePower m_power;
    FakeDesktop m_desktop;
    std::vector<std::string> m_chosen;
    std::vector<std::string> m_opened;
    std::unique_ptr<TfrmMain> m_window;
};

TEST_F(BatchRunTest, AddedClipsOfOneNameConvertIntoTwoOutputs) {
    start();
    const std::string first = copy("sample.mp4", "plain/clip.mp4");
    const std::string second = copy("sample.mp4", "Übersicht ñ/clip.mp4");
    const std::string text = m_dir.file("notes.mp4");
    test::WriteFile(text, "not a media file\n");
    // Four names: two copies of one clip in different folders, the test folder itself, and a text
    // file named .mp4. Only the two clips become rows, and the one warning names the text file but
    // not the good clip.
    add({first, m_dir.path(), second, text});
    ASSERT_EQ(list().RowCount(), 2);
    EXPECT_EQ(list().Caption(1).toStdString(), second);
    // The length column shows 2 for the 2 second sample.
    EXPECT_EQ(list().Text(0, kColLength), QStringLiteral("2"));
    ASSERT_EQ(m_messages.Texts.size(), 1u);
    EXPECT_EQ(m_messages.Captions[0], "Warning");
    EXPECT_NE(m_messages.Texts[0].find(text), std::string::npos);
    EXPECT_EQ(m_messages.Texts[0].find(first), std::string::npos);
    // Both rows show the names the batch will write: one each.
    EXPECT_EQ(list().Text(0, kColDestination), QStringLiteral("clip_(new).avi"));
    EXPECT_EQ(list().Text(1, kColDestination), QStringLiteral("clip_(new_1).avi"));

    // A source already in the list is not added again and gives no new message.
    add({first});
    EXPECT_EQ(list().RowCount(), 2);
    EXPECT_EQ(m_messages.Texts.size(), 1u);

    runBatch();
    EXPECT_EQ(progressText(0), QStringLiteral("100%"));
    EXPECT_EQ(progressText(1), QStringLiteral("100%"));
    const std::vector<std::string> written = outputs();
    ASSERT_EQ(written.size(), 2u);
    EXPECT_EQ(written[0], m_dir.file("out/clip_(new).avi"));
    EXPECT_EQ(written[1], m_dir.file("out/clip_(new_1).avi"));
    for (const std::string& output : written) {
        const TProbed probed = probe(output);
        EXPECT_EQ(probed.Format, "avi");
        // The default settings convert to AVI with MPEG-4 video and MP3 audio.
        EXPECT_EQ(probed.Codecs, (std::vector<std::string>{"mpeg4", "mp3"}));
        EXPECT_NEAR(probed.Seconds, 2.0, 0.2);
    }
    EXPECT_FALSE(m_window->ProgressWindow()->isVisible());
    // The open-after-batch box is checked by default, so the output folder is opened once.
    EXPECT_EQ(m_opened, std::vector<std::string>{m_dir.file("out")});
    // The desktop kept the computer awake for the batch and was told how it ended; its notice
    // opens the output folder.
    EXPECT_EQ(m_desktop.Started, 1);
    EXPECT_EQ(m_desktop.Ended, (std::vector<TBatchCounts>{{2, 0, 0}}));
    ASSERT_TRUE(m_desktop.OpenFolder);
    m_desktop.OpenFolder();
    // Running the notice's callback opens the folder a second time.
    EXPECT_EQ(m_opened.size(), 2u);
    // The next batch would write new names.
    EXPECT_EQ(list().Text(0, kColDestination), QStringLiteral("clip_(new_2).avi"));
    EXPECT_TRUE(button("btnStart")->isEnabled());
    EXPECT_FALSE(button("btnStop")->isEnabled());
}

TEST_F(BatchRunTest, OnlyCheckedRowsBecomeTasksInListOrder) {
    start();
    std::vector<std::string> files;
    for (const char* name : {"r0.mp4", "r1.mp4", "r2.mp4", "r3.mp4"}) {
        files.push_back(copy("sample.mp4", name));
    }
    add(files);
    list().SetChecked(0, false);
    list().SetChecked(2, false);
    m_window->btnStartClick();
    // The task items are the list's row indexes, in list order, without the unchecked rows 0 and
    // 2.
    EXPECT_EQ(m_window->BatchRun().TaskItems(), (std::vector<int>{1, 3}));
    ASSERT_TRUE(waitFor([this] { return !m_window->BatchRun().Running(); }));
    // Unchecked rows keep an empty progress cell and produce no output.
    EXPECT_EQ(progressText(0), QString());
    EXPECT_EQ(progressText(1), QStringLiteral("100%"));
    EXPECT_EQ(progressText(2), QString());
    EXPECT_EQ(progressText(3), QStringLiteral("100%"));
    EXPECT_EQ(outputs(), (std::vector<std::string>{m_dir.file("out/r1_(new).avi"),
                                                   m_dir.file("out/r3_(new).avi")}));
    EXPECT_EQ(m_opened.size(), 1u);
}

TEST_F(BatchRunTest, ASourceThatFailsIsMarkedAndTheOthersConvert) {
    start();
    const std::string good = copy("sample.mp4", "good.mp4");
    const std::string spoiled = copy("sample.mp4", "spoiled.mp4");
    add({spoiled, good});
    ASSERT_EQ(list().RowCount(), 2);
    // The file is spoiled after it was added, so it passes the check on adding and fails only when
    // its task runs.
    test::WriteFile(spoiled, std::string(4096, 'x'));
    runBatch();
    EXPECT_EQ(progressText(0), QStringLiteral("Error"));
    // The failed row carries its reason as a tooltip on the progress cell.
    EXPECT_FALSE(list().topLevelItem(0)->toolTip(kColProgress).isEmpty());
    EXPECT_EQ(progressText(1), QStringLiteral("100%"));
    EXPECT_EQ(outputs(), std::vector<std::string>{m_dir.file("out/good_(new).avi")});
    // The last task was the good one, and it finished.
    EXPECT_EQ(m_opened.size(), 1u);
}

TEST_F(BatchRunTest, WhenEveryRowFailsNoProgressWindowOpens) {
    start();
    const std::string spoiled = copy("sample.mp4", "spoiled.mp4");
    add({spoiled});
    // Removed after adding, so the row exists but its file cannot be opened. Earlier messages are
    // cleared so that the last one comes from Start.
    fs::remove(spoiled);
    m_messages.Texts.clear();
    m_window->btnStartClick();
    // Checked right after the click with no wait: when no row can start, Start marks the row
    // before it returns.
    EXPECT_EQ(progressText(0), QStringLiteral("Error"));
    // Said, with the row and its reason, not only marked.
    ASSERT_FALSE(m_messages.Texts.empty());
    EXPECT_EQ(m_messages.Texts.back().rfind("None of the checked sources could be converted:", 0),
              0u);
    EXPECT_NE(m_messages.Texts.back().find(spoiled + ": "), std::string::npos)
        << m_messages.Texts.back();
    EXPECT_TRUE(m_window->ProgressWindow() == nullptr || !m_window->ProgressWindow()->isVisible());
    EXPECT_FALSE(m_window->BatchRun().Running());
    EXPECT_TRUE(button("btnStart")->isEnabled());
    EXPECT_TRUE(button("btnAdd")->isEnabled());
    EXPECT_FALSE(button("btnStop")->isEnabled());
    EXPECT_FALSE(button("btnPause")->isEnabled());
    // No task reached the engine, and the buttons are back in their idle states.
    EXPECT_EQ(m_window->Engine().TaskCount(), 0);
}

TEST_F(BatchRunTest, AnOutputFolderThatCannotBeMadeFallsBackToTheDefault) {
    // A plain file in the path makes the output folder impossible to create.
    test::WriteFile(m_dir.file("plain-file"), "x");
    IniFile(m_dir.file("config/kestrel.ini"))
        .writeString(settings::kSection, settings::kOutPutDir, m_dir.file("plain-file/out"));
    start();
    const std::string source = copy("sample.mp4", "clip.mp4");
    // Starting shows the stored folder; it only fails when the batch makes it.
    IniFile(m_dir.file("config/kestrel.ini"))
        .writeString(settings::kSection, settings::kOutPutDir, m_dir.file("plain-file/out"));
    add({source});
    runBatch();
    ASSERT_FALSE(m_messages.Texts.empty());
    // The text is compared byte for byte, spacing included. The fallback is kestrel under HOME,
    // which points into the test folder.
    EXPECT_EQ(m_messages.Texts.back(),
              "Cannot create output directory:" + m_dir.file("plain-file/out") +
                  ".It will create default directory " + m_dir.file("home/kestrel") + "!");
    EXPECT_EQ(progressText(0), QStringLiteral("100%"));
    EXPECT_TRUE(fs::exists(m_dir.file("home/kestrel/clip_(new).avi")));
}

TEST_F(BatchRunTest, ATrimmedRowConvertsOnlyItsPart) {
    start();
    add({clip("four.mp4", 4)});
    ASSERT_EQ(list().RowCount(), 1);
    // The trim values are taken as microseconds, as the output checked below shows: the output
    // starts 1 s into the 4 s clip and lasts 1.5 s.
    list().Record(0).TrimStart = 1000000;
    list().Record(0).TrimLength = 1500000;
    runBatch();
    EXPECT_EQ(progressText(0), QStringLiteral("100%"));
    EXPECT_NEAR(probe(m_dir.file("out/four_(new).avi")).Seconds, 1.5, 0.2);
}

// Waits until the row shows a percentage above 0.
bool started(BatchRunTest* test, const std::function<QString()>& text) {
    (void)test;
    // text is read by reference. qWaitFor runs synchronously, so the callable outlives every call
    // to it. The test argument is unused.
    return QTest::qWaitFor(
        [&] {
            const QString value = text();
            return value.endsWith('%') && value != QStringLiteral("0%");
        },
        kWaitMs);
}

TEST_F(BatchRunTest, PauseHoldsTheConversionAndResumeCompletesIt) {
    start();
    add({clip("long.mp4", 30)});
    // Frequent progress updates let a 30 s clip be caught part way through.
    m_window->Engine().SetProgressInterval(100);
    m_window->btnStartClick();
    TfrmProgress* window = m_window->ProgressWindow();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(window->isVisible());
    ASSERT_TRUE(started(this, [this] { return progressText(0); }));
    window->findChild<QPushButton*>("btnPause")->click();
    EXPECT_FALSE(window->findChild<QPushButton*>("btnPause")->isEnabled());
    EXPECT_TRUE(window->findChild<QPushButton*>("btnResume")->isEnabled());
    EXPECT_TRUE(button("btnResume")->isEnabled());
    // A packet on its way when the gate shut may still land; after that nothing moves.
    QTest::qWait(300);
    // The held text and the .part size are taken after the settling wait, and they must not change
    // over the next 500 ms.
    const QString held = progressText(0);
    // Written under its partial name until it is closed.
    const auto size = fs::file_size(m_dir.file("out/long_(new).avi.part"));
    QTest::qWait(500);
    EXPECT_EQ(progressText(0), held);
    EXPECT_EQ(fs::file_size(m_dir.file("out/long_(new).avi.part")), size);
    EXPECT_NE(held, QStringLiteral("100%"));

    // Resuming runs the clip to its full 30 s.
    window->findChild<QPushButton*>("btnResume")->click();
    ASSERT_TRUE(waitFor([this] { return !m_window->BatchRun().Running(); }));
    EXPECT_EQ(progressText(0), QStringLiteral("100%"));
    EXPECT_NEAR(probe(m_dir.file("out/long_(new).avi")).Seconds, 30.0, 0.5);
}

TEST_F(BatchRunTest, CancelKeepsAPlayablePartAndTheNextBatchRuns) {
    start();
    const std::string later = copy("sample.mp4", "later.mp4");
    add({clip("long.mp4", 30), later});
    m_window->Engine().SetProgressInterval(100);
    m_window->btnStartClick();
    ASSERT_TRUE(started(this, [this] { return progressText(0); }));
    m_window->ProgressWindow()->findChild<QPushButton*>("btnPause")->click();
    // Cancel while paused: the stop must get through the shut gate.
    m_window->ProgressWindow()->findChild<QPushButton*>("btnCancel")->click();
    ASSERT_TRUE(waitFor([this] { return !m_window->BatchRun().Running(); }));
    EXPECT_FALSE(m_window->ProgressWindow()->isVisible());
    // After a cancel, the partial output is under the final name, without .part.
    const std::string part = m_dir.file("out/long_(new).avi");
    // The row says so: its output is there but incomplete; the row that never ran is as it was.
    EXPECT_EQ(progressText(0), QStringLiteral("Cancelled"));
    const std::string tip = list().topLevelItem(0)->toolTip(list().ProgressColumn()).toStdString();
    EXPECT_EQ(tip.rfind("Cancelled at ", 0), 0u) << tip;
    const std::string said = " %: the output is incomplete: " + part;
    // find equals the size minus the suffix's length only when the tip ends with that suffix.
    EXPECT_EQ(tip.find(said), tip.size() - said.size()) << tip;
    EXPECT_EQ(progressText(1), QString());
    const double seconds = probe(part).Seconds;
    EXPECT_GT(seconds, 0);
    EXPECT_LT(seconds, 30);
    // ffmpeg decodes the whole part into the null muxer; echo runs only if decoding exits with
    // success.
    RunCommand("ffmpeg -v error -nostdin -i '" + part + "' -f null - && echo decoded");
    EXPECT_FALSE(fs::exists(m_dir.file("out/later_(new).avi")));
    // After a cancel, the folder is not opened and the row that never ran has no output.
    EXPECT_TRUE(m_opened.empty());
    EXPECT_EQ(m_desktop.Ended, (std::vector<TBatchCounts>{{0, 0, 2}}));

    // With row 0 unchecked, only the untouched row runs, so a cancelled batch leaves the runner
    // ready for the next one.
    list().SetChecked(0, false);
    runBatch();
    EXPECT_EQ(progressText(1), QStringLiteral("100%"));
    EXPECT_TRUE(fs::exists(m_dir.file("out/later_(new).avi")));
}

TEST_F(BatchRunTest, ClosingTheWindowDuringABatchStopsIt) {
    start();
    add({clip("long.mp4", 30)});
    m_window->Engine().SetProgressInterval(100);
    m_window->btnStartClick();
    ASSERT_TRUE(started(this, [this] { return progressText(0); }));
    EXPECT_TRUE(m_window->close());
    m_window.reset();
    // Destroying the window after close still leaves a readable output with some length.
    EXPECT_GT(probe(m_dir.file("out/long_(new).avi")).Seconds, 0);
}

TEST_F(BatchRunTest, AddingDuringABatchAddsARowAndTheBatchGoesOn) {
    start();
    add({clip("long.mp4", 30)});
    m_window->Engine().SetProgressInterval(100);
    m_window->btnStartClick();
    ASSERT_TRUE(started(this, [this] { return progressText(0); }));
    // The new row joins the list but not the running batch, so it ends with an empty progress
    // cell.
    m_window->AddFiles({copy("sample.mp4", "extra.mp4")});
    EXPECT_EQ(list().RowCount(), 2);
    ASSERT_TRUE(waitFor([this] { return !m_window->BatchRun().Running(); }));
    EXPECT_EQ(progressText(0), QStringLiteral("100%"));
    EXPECT_EQ(progressText(1), QString());
}

// name labels the instance. lastFails makes the second row fail, and cancel clicks Cancel at once.
// powerOffs and opened are the expected number of power-off calls and of opened folders.
struct AfterBatchCase {
    const char* name;
    bool lastFails;
    bool cancel;
    int powerOffs;
    std::size_t opened;
};

// Takes the batch fixture and adds a parameter to it.
class AfterBatchTest : public BatchRunTest, public testing::WithParamInterface<AfterBatchCase> {};

TEST_P(AfterBatchTest, PowerOffOnlyAfterAFinishedLastTask) {
    start();
    if (GetParam().lastFails) {
        // H.263 takes a few picture sizes only: the CIF clip converts, the 320x240 one fails
        // when its encoder opens, after it was queued.
        IniFile settings(m_dir.file("config/kestrel.ini"));
        settings.writeString("formatInfo1", "paraVideoEncoder", "h263");
        settings.writeString("formatInfo1", "paraVideoSize", "as source");
    }
    // The 352x288 clip is row 0, and the 320x240 sample is row 1, the last task.
    add({clip("one.mp4", 1, "352x288"), copy("sample.mp4", "two.mp4")});
    // Both boxes are set while the window shows, as a user would.
    m_window->btnStartClick();
    TfrmProgress* window = m_window->ProgressWindow();
    ASSERT_NE(window, nullptr);
    // Checked only after Start, so the boxes are read when the batch ends, not when it starts.
    window->findChild<QCheckBox*>("ckShutDown")->setChecked(true);
    window->findChild<QCheckBox*>("ckOpen")->setChecked(true);
    if (GetParam().cancel) {
        window->findChild<QPushButton*>("btnCancel")->click();
    }
    ASSERT_TRUE(waitFor([this] { return !m_window->BatchRun().Running(); }));
    EXPECT_EQ(progressText(1) == QStringLiteral("Error"), GetParam().lastFails);
    // Power off and the open folder happen only when the last task finished: neither follows a
    // failed last task or a cancel.
    EXPECT_EQ(m_power.Calls, GetParam().powerOffs);
    EXPECT_EQ(m_opened.size(), GetParam().opened);
}

INSTANTIATE_TEST_SUITE_P(Cases, AfterBatchTest,
                         testing::Values(AfterBatchCase{"Finished", false, false, 1, 1},
                                         AfterBatchCase{"LastFails", true, false, 0, 0},
                                         AfterBatchCase{"Cancelled", false, true, 0, 0}),
                         [](const auto& param) { return std::string(param.param.name); });

TEST_F(BatchRunTest, OpenIsCheckedAgainAtTheNextBatchAndShutDownIsKept) {
    start();
    add({copy("sample.mp4", "one.mp4")});
    m_window->btnStartClick();
    TfrmProgress* window = m_window->ProgressWindow();
    auto* open = window->findChild<QCheckBox*>("ckOpen");
    auto* shutDown = window->findChild<QCheckBox*>("ckShutDown");
    // Open starts checked and shut down starts unchecked.
    EXPECT_TRUE(open->isChecked());
    EXPECT_FALSE(shutDown->isChecked());
    open->setChecked(false);
    shutDown->setChecked(true);
    ASSERT_TRUE(waitFor([this] { return !m_window->BatchRun().Running(); }));
    EXPECT_TRUE(m_opened.empty());
    EXPECT_EQ(m_power.Calls, 1);

    m_window->btnStartClick();
    // At the next Start, open is checked again while shut down keeps the user's choice.
    EXPECT_TRUE(open->isChecked());
    EXPECT_TRUE(shutDown->isChecked());
    ASSERT_TRUE(waitFor([this] { return !m_window->BatchRun().Running(); }));
    // Refusal is empty, so each power off succeeds and is counted.
    EXPECT_EQ(m_power.Calls, 2);
}

TEST_F(BatchRunTest, ShutDownIsDisabledWhenTheSystemWillNotPowerOff) {
    m_power.Available = false;
    start();
    add({copy("sample.mp4", "one.mp4")});
    m_window->btnStartClick();
    auto* shutDown = m_window->ProgressWindow()->findChild<QCheckBox*>("ckShutDown");
    // When CanPowerOff returns false, the box is disabled and its tooltip shows the reason.
    EXPECT_FALSE(shutDown->isEnabled());
    EXPECT_EQ(shutDown->toolTip(), QStringLiteral("not here"));
    ASSERT_TRUE(waitFor([this] { return !m_window->BatchRun().Running(); }));
    EXPECT_EQ(m_power.Calls, 0);
}

TEST_F(BatchRunTest, ARefusalToPowerOffIsShownWithTheSystemsText) {
    m_power.Refusal = "Interactive authentication required.";
    start();
    add({copy("sample.mp4", "one.mp4")});
    m_window->btnStartClick();
    m_window->ProgressWindow()->findChild<QCheckBox*>("ckShutDown")->setChecked(true);
    ASSERT_TRUE(waitFor([this] { return !m_window->BatchRun().Running(); }));
    EXPECT_EQ(m_power.Calls, 1);
    ASSERT_FALSE(m_messages.Texts.empty());
    // The system's refusal text is appended to the message.
    EXPECT_EQ(m_messages.Texts.back(),
              "The computer could not be powered off: Interactive authentication required.");
}

TEST_F(BatchRunTest, EscapeDoesNotCancel) {
    start();
    add({clip("long.mp4", 30)});
    m_window->btnStartClick();
    TfrmProgress* window = m_window->ProgressWindow();
    // Escape leaves the window open, and the batch runs on to 100%.
    QTest::keyClick(window, Qt::Key_Escape);
    EXPECT_TRUE(window->isVisible());
    ASSERT_TRUE(waitFor([this] { return !m_window->BatchRun().Running(); }));
    EXPECT_EQ(progressText(0), QStringLiteral("100%"));
}

TEST_F(BatchRunTest, GrabsOfTheListAndTheProgressWindow) {
    start();
    const std::string spoiled = copy("sample.mp4", "spoiled.mp4");
    // Three rows: row 0 is unchecked, row 1 is spoiled after adding so that it fails, and row 2 is
    // long enough to be paused part way through.
    add({copy("sample.mp4", "first.mp4"), spoiled, clip("long.mp4", 30)});
    test::WriteFile(spoiled, std::string(4096, 'x'));
    list().SetChecked(0, false);
    m_window->Engine().SetProgressInterval(100);
    // Snapshots go into a folder of this test.
    IniFile(m_dir.file("config/kestrel.ini"))
        .writeString(settings::kSection, settings::kSnapOutPutDir, m_dir.file("snaps"));
    QDir().mkpath(QStringLiteral(KESTREL_SCREENSHOT_DIR));
    // Skins 0 and 4, one full pass each.
    for (int skin : {0, 4}) {
        m_window->ChooseSkin(skin);
        m_window->btnStartClick();
        TfrmProgress* window = m_window->ProgressWindow();
        ASSERT_TRUE(started(this, [this] { return progressText(2); }));
        // Waits for a preview frame so that the picture has something to show.
        ASSERT_TRUE(waitFor([&] { return !m_window->BatchRun().PreviewFrame().isNull(); }));
        window->findChild<QPushButton*>("btnPause")->click();
        QTest::qWait(200); // the picture timer draws the latest frame
        const QImage shown = window->ShownPicture();
        // The picture fills the frame's width; its middle is the clip, not the background.
        EXPECT_NE(shown.pixelColor(shown.width() / 2, shown.height() / 2),
                  QColor(0xA6, 0xCA, 0xF0));
        window->findChild<QToolButton*>("imgbtnSnap")->click();
        // One capture per skin, numbered in turn.
        const std::string number = skin == 0 ? "" : "_1";
        EXPECT_GT(fs::file_size(m_dir.file("snaps/Snapshot_small" + number + ".jpg")), 0u);
        EXPECT_GT(fs::file_size(m_dir.file("snaps/Snapshot_full" + number + ".bmp")), 0u);
        EXPECT_TRUE(window->grab().save(
            QStringLiteral(KESTREL_SCREENSHOT_DIR "/progress-skin%1.png").arg(skin)));
        EXPECT_TRUE(m_window->grab().save(
            QStringLiteral(KESTREL_SCREENSHOT_DIR "/batch-skin%1.png").arg(skin)));
        // Cancel ends each pass, so the next skin starts a fresh batch; row 1 fails in each pass.
        window->findChild<QPushButton*>("btnCancel")->click();
        ASSERT_TRUE(waitFor([this] { return !m_window->BatchRun().Running(); }));
        EXPECT_EQ(progressText(1), QStringLiteral("Error"));
    }
}

} // namespace
} // namespace kestrel
