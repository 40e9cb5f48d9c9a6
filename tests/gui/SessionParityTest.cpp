// The same file batch and DVD batch through the main window and through kestrel-cli, both of
// which drive the batch session: every task ends the same way with the same words, the same
// outputs are written and the end-of-batch counts agree.
#include "app/BatchRun.h"
#include "app/SettingsKeys.h"
#include "app/WinMain.h"
#include "common/IniFile.h"
#include "support/TestSupport.h"
#include "ui/SourceList.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <QApplication>
#include <QTest>

#include <filesystem>
#include <ostream>
#include <regex>
#include <sstream>

namespace kestrel {
namespace {

using nlohmann::json;
namespace fs = std::filesystem;

// One task's end as a front end tells it.
struct TToldEnd {
    std::string State; // "finished", "failed" or "cancelled"
    std::string Message;
    bool operator==(const TToldEnd&) const = default;
};

void PrintTo(const TToldEnd& end, std::ostream* out) {
    *out << end.State << (end.Message.empty() ? "" : ": " + end.Message);
}

// What one side told of a batch.
struct TSide {
    std::vector<TToldEnd> Ends;
    TBatchCounts Counts;
    std::vector<std::string> Outputs; // file names in the output folder
};

class FakeDesktop : public IDesktopSession {
public:
    void BatchStarted() override {}
    void BatchEnded(const TBatchCounts& counts, std::function<void()>) override {
        Ended.push_back(counts);
    }
    std::vector<TBatchCounts> Ended;
};

class SessionParityTest : public testing::Test {
protected:
    void SetUp() override {
        for (const char* folder : {"config", "home", "gui-out", "cli-out", "media"}) {
            fs::create_directories(m_dir.file(folder));
        }
        fs::copy_file(KESTREL_SOURCE_DATA_DIR "/kestrel-default.ini",
                      m_dir.file("config/kestrel.ini"));
        IniFile settings(m_dir.file("config/kestrel.ini"));
        settings.writeString(settings::kSection, settings::kOutPutDir, m_dir.file("gui-out"));
        settings.writeString(settings::kSection, settings::kFormatCode, "1");
    }

    void TearDown() override {
        if (m_window) {
            m_window->close();
            m_window.reset();
        }
    }

    // A clip of that many seconds with sound, made here.
    std::string clip(const std::string& name, int seconds, const std::string& size) {
        const std::string target = m_dir.file("media/" + name);
        test::RunCommand("ffmpeg -v error -nostdin -f lavfi -i testsrc=size=" + size +
                         ":rate=25:duration=" + std::to_string(seconds) +
                         " -f lavfi -i sine=duration=" + std::to_string(seconds) +
                         " -c:v libx264 -preset ultrafast -c:a aac '" + target + "'");
        return target;
    }

    // Output paths and the figures that hang on when a progress report came (how far a task
    // got) differ between two runs; the rest of a message must not.
    std::string comparable(std::string text) const {
        for (const char* folder : {"gui-out", "cli-out"}) {
            const std::string path = m_dir.file(folder);
            for (std::size_t at = text.find(path); at != std::string::npos;
                 at = text.find(path, at)) {
                text.replace(at, path.size(), "OUT");
            }
        }
        text = std::regex_replace(text, std::regex(" at [0-9]+ %"), " at N %");
        return std::regex_replace(text, std::regex(" at [0-9]+:[0-9][0-9] "), " at M:SS ");
    }

    std::vector<std::string> outputs(const char* folder) const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(m_dir.file(folder))) {
            names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    // The window with its rows filled by the caller, one batch run to its end.
    TSide throughWindow(const std::function<void(TfrmMain&)>& fill) {
        TMainWindowServices services;
        services.Messages = &m_messages;
        services.ChooseFiles = [this] { return m_chosen; };
        services.OpenFolder = [](const std::string&) {};
        services.OpenUrl = [](const std::string&) {};
        services.Desktop = &m_desktop;
        m_window = std::make_unique<TfrmMain>(services);
        m_window->show();
        QApplication::processEvents();
        fill(*m_window);
        m_window->btnStartClick();
        EXPECT_TRUE(QTest::qWaitFor([this] { return !m_window->BatchRun().Running(); }, 120000));
        TSide side;
        TSourceList& list = *m_window->SourceList();
        const int column = list.ProgressColumn();
        for (int row = 0; row < list.RowCount(); ++row) {
            const QString state = list.Text(row, column);
            const std::string tip = list.topLevelItem(row)->toolTip(column).toStdString();
            if (state == QStringLiteral("100%")) {
                side.Ends.push_back({"finished", comparable(tip)});
            } else if (state == QStringLiteral("Error")) {
                side.Ends.push_back({"failed", comparable(tip)});
            } else {
                side.Ends.push_back({"cancelled " + state.toStdString(), comparable(tip)});
            }
        }
        if (!m_desktop.Ended.empty()) {
            side.Counts = m_desktop.Ended.back();
        }
        side.Outputs = outputs("gui-out");
        return side;
    }

    // kestrel-cli once per argument list, its JSON report read; sourceName gives the name the
    // CLI puts before a message that does not name its source.
    TSide throughCli(const std::vector<std::string>& runs, std::vector<int>& statuses,
                     const std::function<std::string(const std::string&)>& sourceName) {
        TSide side;
        for (const std::string& arguments : runs) {
            const test::CliRun run =
                test::RunCli(KESTREL_CLI, m_dir,
                             arguments + " -o '" + m_dir.file("cli-out") + "' --progress=json");
            statuses.push_back(run.status);
            std::istringstream lines(run.out);
            int tasks = 0;
            TBatchCounts counts;
            for (std::string line; std::getline(lines, line);) {
                const json event = json::parse(line);
                const std::string state = event["state"].get<std::string>();
                if (state == "begin" || state == "batch") {
                    continue; // the report's opening and closing lines belong to no task
                }
                if (event["task"].is_null()) {
                    ADD_FAILURE() << "not queued: " << line;
                    continue;
                }
                tasks = event["tasks"].get<int>();
                if (state == "finished") {
                    side.Ends.push_back({"finished", ""});
                    ++counts.Finished;
                } else if (state == "failed") {
                    std::string message = event["message"].get<std::string>();
                    const std::string prefix = sourceName(event["input"].get<std::string>()) + ": ";
                    if (message.rfind(prefix, 0) == 0) {
                        message.erase(0, prefix.size());
                    }
                    side.Ends.push_back({"failed", comparable(message)});
                    ++counts.Failed;
                }
            }
            side.Counts.Finished += counts.Finished;
            side.Counts.Failed += counts.Failed;
            side.Counts.Stopped += tasks - counts.Finished - counts.Failed;
        }
        side.Outputs = outputs("cli-out");
        return side;
    }

    test::TempDir m_dir;
    test::ScopedEnv m_config{"KESTREL_CONFIG_DIR", m_dir.file("config")};
    test::ScopedEnv m_home{"HOME", m_dir.file("home")};
    test::RecordingMessages m_messages;
    FakeDesktop m_desktop;
    std::vector<std::string> m_chosen;
    std::unique_ptr<TfrmMain> m_window;
};

// H.263 takes a few picture sizes only: the CIF clips convert, the 320x240 one fails when its
// encoder opens, after it was queued, between the two.
TEST_F(SessionParityTest, AFileBatchEndsTheSameWayThroughTheWindowAndTheCli) {
    IniFile settings(m_dir.file("config/kestrel.ini"));
    settings.writeString("formatInfo1", "paraVideoEncoder", "h263");
    settings.writeString("formatInfo1", "paraVideoSize", "as source");
    const std::vector<std::string> files = {clip("one.mp4", 1, "352x288"),
                                            clip("two.mp4", 1, "320x240"),
                                            clip("three.mp4", 1, "352x288")};
    const TSide window = throughWindow([&](TfrmMain& main) {
        m_chosen = files;
        main.btnAddClick();
    });
    std::vector<int> statuses;
    const TSide cli =
        throughCli({"convert '" + files[0] + "' '" + files[1] + "' '" + files[2] + "'"}, statuses,
                   [](const std::string& input) { return input; });

    ASSERT_EQ(window.Ends.size(), 3u);
    EXPECT_EQ(window.Ends[0].State, "finished");
    EXPECT_EQ(window.Ends[1].State, "failed");
    EXPECT_FALSE(window.Ends[1].Message.empty());
    EXPECT_EQ(window.Ends[2].State, "finished");
    EXPECT_EQ(cli.Ends, window.Ends);
    EXPECT_EQ(window.Counts, (TBatchCounts{2, 1, 0}));
    EXPECT_EQ(cli.Counts, window.Counts);
    EXPECT_EQ(statuses, std::vector<int>{1});
    EXPECT_EQ(window.Outputs, (std::vector<std::string>{"one_(new).avi", "three_(new).avi"}));
    EXPECT_EQ(cli.Outputs, window.Outputs);
}

// Half a disc image: the first title rips, the second's read fails part-way and what was read
// is kept. The window rips both titles in one batch; kestrel-cli rips one title a run.
TEST_F(SessionParityTest, ADVDBatchEndsTheSameWayThroughTheWindowAndTheCli) {
    const std::string image = test::ReadFile(test::MediaPath("dvd.iso"));
    const std::string half = m_dir.file("media/half.iso");
    test::WriteFile(half, image.substr(0, image.size() / 2));
    const TSide window = throughWindow([&](TfrmMain& main) {
        main.OpenDVDRoot(half);
        ASSERT_EQ(main.SourceList()->RowCount(), 2);
    });
    std::vector<int> statuses;
    const TSide cli =
        throughCli({"dvd rip '" + half + "' -t 1", "dvd rip '" + half + "' -t 2"}, statuses,
                   [&](const std::string& input) { return input + " in " + half; });

    ASSERT_EQ(window.Ends.size(), 2u);
    EXPECT_EQ(window.Ends[0].State, "finished");
    EXPECT_EQ(window.Ends[1].State, "failed");
    EXPECT_EQ(window.Ends[1].Message,
              "read error at M:SS of DVD Title 2 in " + half +
                  "; the partial output is kept: OUT/DVD Title 2_(new).avi");
    EXPECT_EQ(cli.Ends, window.Ends);
    EXPECT_EQ(window.Counts, (TBatchCounts{1, 1, 0}));
    EXPECT_EQ(cli.Counts, window.Counts);
    EXPECT_EQ(statuses, (std::vector<int>{0, 1}));
    EXPECT_EQ(window.Outputs,
              (std::vector<std::string>{"DVD Title 1_(new).avi", "DVD Title 2_(new).avi"}));
    EXPECT_EQ(cli.Outputs, window.Outputs);
}

} // namespace
} // namespace kestrel
