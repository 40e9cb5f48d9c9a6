// What the editing dialog tests share: a main window with its own settings, rows added from
// files or built for DVD titles, and waits that keep the event loop running.
#pragma once

#include "app/WinMain.h"
#include "dvd/DVDPlugIn.h"
#include "support/TestSupport.h"
#include "ui/SourceList.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include <filesystem>
#include <functional>

namespace kestrel::test {

class EditingWindowTest : public testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directories(m_dir.file("config"));
        std::filesystem::create_directories(m_dir.file("home"));
        TMainWindowServices services;
        services.Messages = &m_messages;
        services.OpenFolder = [](const std::string&) {};
        services.OpenUrl = [this](const std::string& url) { m_urls.push_back(url); };
        services.ChooseFiles = [this] { return m_chosen; };
        m_window = std::make_unique<TfrmMain>(services);
        m_window->show();
        QApplication::processEvents();
    }

    void TearDown() override { m_window.reset(); }

    // Adds the files as the open dialog would and selects the first new row.
    void addFiles(const std::vector<std::string>& paths) {
        m_chosen = paths;
        m_window->btnAddClick();
        ASSERT_GT(list().RowCount(), 0);
    }

    // The test disc listed by the window, with title `title` (from 1) set to the chapters and
    // selected.
    void addDVDRow(int title, int chapterFrom, int chapterTo) {
        ASSERT_TRUE(LoadDVDPlugIn(KESTREL_PLUGIN_DIR, "test")) << DVDLastError();
        m_window->OpenDVDRoot(MediaPath("dvd"));
        ASSERT_EQ(list().RowCount(), 2);
        TlvFilesRecord& record = list().Record(title - 1);
        record.ChapterFrom = chapterFrom;
        record.ChapterTo = chapterTo;
        list().SelectRow(title - 1);
    }

    // Runs the event loop until the condition holds; false after 30 s.
    static bool waitFor(const std::function<bool()>& condition) {
        return QTest::qWaitFor(condition, 30000);
    }

    TSourceList& list() { return *m_window->SourceList(); }

    TempDir m_dir;
    ScopedEnv m_config{"KESTREL_CONFIG_DIR", m_dir.file("config")};
    ScopedEnv m_home{"HOME", m_dir.file("home")};
    // Set here too: ctest hands a discovered test only the first of the listed variables.
    ScopedEnv m_audio{"SDL_AUDIODRIVER", std::string("dummy")};
    RecordingMessages m_messages{TMessageResult::Ok};
    std::vector<std::string> m_chosen;
    std::vector<std::string> m_urls; // what the window asked the browser to open
    std::unique_ptr<TfrmMain> m_window;
};

// A clip made for one test with the ffmpeg CLI: `source` is a lavfi graph.
inline std::string MakeClip(const TempDir& dir, const std::string& name, const std::string& source,
                            const std::string& extra = "") {
    const std::string path = dir.file(name);
    RunCommand("ffmpeg -v error -nostdin -y -f lavfi -i '" + source + "' " + extra +
               " -c:v libx264 -preset ultrafast -pix_fmt yuv420p '" + path + "'");
    return path;
}

} // namespace kestrel::test
