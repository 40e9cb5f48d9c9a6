// The file information dialog on generated media: names, durations, video and audio figures,
// a DVD title row, and sources that cannot be probed.
#include "app/WinMain.h"
#include "dialogs/WinFileInfo.h"
#include "dvd/DVDPlugIn.h"
#include "support/TestSupport.h"
#include "ui/SourceList.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>

#include <filesystem>

namespace kestrel {
namespace {

using test::MediaPath;
using test::ScopedEnv;
using test::TempDir;
namespace fs = std::filesystem;

// 125040000 shows as 125.040, so the figure is divided by a million and printed to three decimals.
// 999 gives 0.000, not 0.001, so the part below the third decimal is cut off, not rounded. A
// negative value gives an empty text.
TEST(FileInfoTextTest, DurationsAndShortNames) {
    EXPECT_EQ(SecondsText(125040000), "125.040 Second");
    EXPECT_EQ(SecondsText(999), "0.000 Second");
    EXPECT_EQ(SecondsText(-1), "");
    // Folder part 22 + 34 letters + ".avi" = 60 characters. This is long enough to be shortened to
    // its first 40 characters, "...", the extension and two spaces.
    const std::string sixty = "/media/videos/holiday/" + std::string(34, 'a') + ".avi";
    ASSERT_EQ(sixty.size(), 60u);
    EXPECT_EQ(ShortSourceName(sixty), sixty.substr(0, 40) + "...avi  ");
    // At 45 characters the path is short enough to be shown whole.
    const std::string whole = "/media/" + std::string(34, 'b') + ".avi";
    ASSERT_EQ(whole.size(), 45u);
    EXPECT_EQ(ShortSourceName(whole), whole);
}

// The fields in the dialog's order: name, duration, format, resolution, frame rate, total
// frames, bit rate, audio format, sample rate, channels, audio bit rate.
struct TShown {
    // Holds the texts as shown. The two bit-rate fields are reduced to whether any figure is shown
    // at all, so the tests do not depend on exact bit rates.
    std::string Name, Duration, Format, Resolution, FrameRate, TotalFrame;
    bool VideoBitRate; // a figure shown
    std::string AudioFormat, SampleRate, Channels;
    bool AudioBitRate;
};

// Builds a real main window over a temporary config folder and HOME, and reaches the file
// information dialog the way a user does, through a list row.
class FileInfoDialogTest : public testing::Test {
protected:
    // The folders exist before the window is built, so its first start writes its settings into
    // them. No folder chooser or folder opener is given, as these tests need neither.
    void SetUp() override {
        fs::create_directories(m_dir.file("config"));
        fs::create_directories(m_dir.file("home"));
        TMainWindowServices services;
        services.Messages = &m_messages;
        services.OpenUrl = [](const std::string&) {};
        m_window = std::make_unique<TfrmMain>(services);
        m_window->show();
        QApplication::processEvents();
    }

    // The window is closed before it is destroyed; m_messages answers Ok to anything close asks.
    void TearDown() override {
        m_window->close();
        m_window.reset();
    }

    // Selects the row and opens the dialog from the list's context menu.
    TfrmFileInfo& showRow(int row) {
        // The menu item is found by its object name "Infomation1" as written. The dialog is the
        // one the window keeps, so each call shows the same object again.
        m_window->SourceList()->SelectRow(row);
        QAction* item = m_window->findChild<QAction*>("Infomation1");
        EXPECT_TRUE(item->isVisible());
        item->trigger();
        EXPECT_TRUE(m_window->FileInfoDialog()->isVisible());
        return *m_window->FileInfoDialog();
    }

    // Reads every field of the dialog by object name, in TShown's order. Each bit-rate edit is
    // reduced to "not empty".
    TShown shown() {
        TfrmFileInfo* dialog = m_window->FileInfoDialog();
        const auto edit = [dialog](const char* name) {
            return dialog->findChild<QLineEdit*>(QLatin1String(name))->text().toStdString();
        };
        const auto label = [dialog](const char* name) {
            return dialog->findChild<QLabel*>(QLatin1String(name))->text().toStdString();
        };
        return {label("lblSourceName"),
                label("lblFileLength"),
                edit("edtFormat"),
                edit("edtResloution"),
                edit("edtFrameRate"),
                edit("edtTotalFrame"),
                !edit("edtBitRate").empty(),
                edit("edtAudioForamt"),
                edit("edtSampleRate"),
                edit("edtChannel"),
                !edit("edtAudioBitRate").empty()};
    }

    // std::filesystem::copy_file fails when the target exists, so each test copies a given name
    // only once.
    std::string copy(const std::string& media, const std::string& name) {
        fs::copy_file(MediaPath(media), m_dir.file(name));
        return m_dir.file(name);
    }

    TempDir m_dir;
    ScopedEnv m_config{"KESTREL_CONFIG_DIR", m_dir.file("config")};
    ScopedEnv m_home{"HOME", m_dir.file("home")};
    test::RecordingMessages m_messages{TMessageResult::Ok};
    std::unique_ptr<TfrmMain> m_window;
};

// Compares one field at a time, so a failure names the field that differs.
void expectShown(const TShown& got, const TShown& want) {
    EXPECT_EQ(got.Name, want.Name);
    EXPECT_EQ(got.Duration, want.Duration);
    EXPECT_EQ(got.Format, want.Format);
    EXPECT_EQ(got.Resolution, want.Resolution);
    EXPECT_EQ(got.FrameRate, want.FrameRate);
    EXPECT_EQ(got.TotalFrame, want.TotalFrame);
    EXPECT_EQ(got.VideoBitRate, want.VideoBitRate);
    EXPECT_EQ(got.AudioFormat, want.AudioFormat);
    EXPECT_EQ(got.SampleRate, want.SampleRate);
    EXPECT_EQ(got.Channels, want.Channels);
    EXPECT_EQ(got.AudioBitRate, want.AudioBitRate);
}

// Files one after another in the same kept dialog: nothing of a previous file stays.
TEST_F(FileInfoDialogTest, FilesShowTheirOwnFigures) {
    // A name long enough to be shortened: 60 characters or more, whatever the temporary folder.
    const std::string longName =
        std::string(std::max<int>(8, 60 - static_cast<int>(m_dir.path().size()) - 5), 'n') + ".mp4";
    // The full path is the folder, a '/' and the name: path + 1 + N + 4 = path + N + 5. That comes
    // to 60 when N = 60 − path − 5, e.g. a 30-character folder gives 25 'n's. Below 8 letters the
    // path simply grows past 60.
    const std::string ntsc = copy("dvd_ntsc.mpg", longName);
    const std::string sample = copy("sample.mp4", "sample.mp4");
    const std::string mp3 = copy("audio.mp3", "audio.mp3");
    const std::string video = copy("video_only.mp4", "video.mp4");
    // Rows follow this order: 0 the NTSC program stream, 1 the MP3, 2 the sample MP4, 3 the
    // video-only MP4.
    m_window->AddFiles({ntsc, mp3, sample, video});
    ASSERT_EQ(m_window->SourceList()->RowCount(), 4);

    showRow(0);
    // The program stream's video lasts 1.97 s of the file's 2.016: 59 frames by its duration,
    // where the file has 60. It does not tell the video's bit rate.
    expectShown(shown(), {ntsc.substr(0, 40) + "...mp4  ", "2.016 Second", "mpeg", "720x480",
                          "29.97", "59", false, "ac3", "48000", "2", true});
    // The name label keeps at least 270 pixels, even for the shortened name.
    EXPECT_GE(m_window->FileInfoDialog()->findChild<QLabel*>("lblSourceName")->minimumWidth(), 270);
    m_window->FileInfoDialog()->accept();

    showRow(1);
    // The duration is compared with itself here and checked only by its leading "2." on the next
    // line, so the exact decoder figure does not matter.
    expectShown(shown(),
                {ShortSourceName(mp3), shown().Duration, "mp3", "", "", "", false, "mp3", "44100", "2", true});
    EXPECT_EQ(shown().Duration.substr(0, 2), "2.");
    m_window->FileInfoDialog()->accept();

    showRow(2);
    // Under a long temporary folder these paths are shortened too, by the rule tested above.
    expectShown(shown(), {ShortSourceName(sample), shown().Duration, "mov,mp4,m4a,3gp,3g2,mj2", "320x240", "25",
                          "50", true, "aac", "44100", "2", true});
    // Opened again without closing the dialog after row 2. Empty audio fields prove that row 2's
    // audio figures are not kept for a video-only file.
    showRow(3);
    expectShown(shown(), {ShortSourceName(video), "2.000 Second", "mov,mp4,m4a,3gp,3g2,mj2", "320x240", "25", "50",
                          true, "", "", "", false});
}

// Loads the DVD plug-in named "test" from the build's plug-in folder. The fixture disc must
// enumerate exactly two titles, and each becomes a list row named by its title number.
TEST_F(FileInfoDialogTest, ADVDTitleRowIsProbedAsItPlays) {
    ASSERT_TRUE(LoadDVDPlugIn(KESTREL_PLUGIN_DIR, "test")) << DVDLastError();
    const std::string disc = MediaPath("dvd");
    ASSERT_EQ(DVDEnumTitle(disc), 2);
    m_window->OpenDVDRoot(disc);
    ASSERT_EQ(m_window->SourceList()->RowCount(), 2);
    // Set before the dialog opens, so the probe of title 2 reads that audio stream; the ac3 and
    // 48000 figures below come from it.
    m_window->SourceList()->Record(1).AudioStreamId = 129;
    showRow(1);
    const TShown got = shown();
    EXPECT_EQ(got.Name, "DVD Title 2");
    EXPECT_EQ(got.Duration.substr(0, 2), "2.") << got.Duration;
    EXPECT_EQ(got.Resolution, "720x480");
    EXPECT_EQ(got.FrameRate, "29.97");
    EXPECT_EQ(got.AudioFormat, "ac3");
    EXPECT_EQ(got.SampleRate, "48000");
    EXPECT_TRUE(m_messages.Texts.empty());
}

// The file is probed once while valid, then overwritten with 8192 'x' bytes. The second probe must
// fail, name the file in a message, and leave every field empty.
TEST_F(FileInfoDialogTest, ASourceThatCannotBeProbedShowsItsMessageAndNoFigures) {
    const std::string good = copy("sample.mp4", "good.mp4");
    const std::string spoiled = copy("sample.mp4", "spoiled.mp4");
    m_window->AddFiles({good, spoiled});
    showRow(0);
    m_window->FileInfoDialog()->accept();
    test::WriteFile(spoiled, std::string(8192, 'x'));
    showRow(1);
    ASSERT_EQ(m_messages.Texts.size(), 1u);
    EXPECT_NE(m_messages.Texts[0].find("spoiled.mp4"), std::string::npos) << m_messages.Texts[0];
    expectShown(shown(), {"", "", "", "", "", "", false, "", "", "", false});
}

// Saves one picture of the dialog in skin 0 and one in skin 4 into the screenshot folder. Only the
// save itself is checked.
TEST_F(FileInfoDialogTest, GrabsInTwoSkins) {
    QDir().mkpath(QStringLiteral(KESTREL_SCREENSHOT_DIR));
    m_window->AddFiles({copy("dvd_ntsc.mpg", "dvd_ntsc.mpg")});
    for (int skin : {0, 4}) {
        m_window->ChooseSkin(skin);
        TfrmFileInfo& dialog = showRow(0);
        QApplication::processEvents();
        EXPECT_TRUE(dialog.grab().save(
            QStringLiteral(KESTREL_SCREENSHOT_DIR "/fileinfo-skin%1.png").arg(skin)));
        dialog.accept();
    }
}

} // namespace
} // namespace kestrel
