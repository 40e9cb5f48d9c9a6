// The trim dialog on a real player: the row's own source, stored marks shown again, the mark
// buttons, a source that cannot be opened, and the stored trim reaching a conversion.
#include "EditingTestSupport.h"
#include "session/FileBatch.h"
#include "editing/SelectionSlider.h"
#include "editing/WinTrim.h"
#include "engine/component/EngineComponent.h"
#include "profiles/ProfileStore.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace kestrel {
namespace {

// Positions and durations are in microseconds: the 40 ms picture of a 25-per-second clip is 40000.
constexpr std::int64_t kSecond = 1000000;

// Builds on the shared editing fixture, which supplies the main window, the captured messages,
// addFiles, list and waitFor.
class TrimDialogTest : public test::EditingWindowTest {
protected:
    // Opens the dialog on the selected row and waits until the source is open.
    TfrmTrim& openTrim() {
        m_window->Trim1Click();
        TfrmTrim& dialog = *m_window->TrimDialog();
        // The wait also ends on a shown message, so a source that fails to open does not run out
        // the timeout.
        EXPECT_TRUE(waitFor([&] { return dialog.SourceOpen() || !m_messages.Texts.empty(); }));
        return dialog;
    }

    QString text(TfrmTrim& dialog, const char* name) {
        return dialog.findChild<QLineEdit*>(QLatin1String(name))->text();
    }
};

// The row starts with a stored trim of 0.5 s plus 1 s, which the dialog must show again as marks.
TEST_F(TrimDialogTest, AFileRowPlaysItsFileAndShowsItsStoredMarksAgain) {
    addFiles({test::MediaPath("sample.mp4")});
    list().Record(0).TrimStart = kSecond / 2;
    list().Record(0).TrimLength = kSecond;
    TfrmTrim& dialog = openTrim();
    ASSERT_TRUE(dialog.SourceOpen()) << ::testing::PrintToString(m_messages.Texts);
    // The sample is about two seconds long.
    EXPECT_NEAR(static_cast<double>(dialog.Duration()), 2.0 * kSecond, 0.1 * kSecond);
    EXPECT_EQ(dialog.windowTitle(),
              "Trim   " + QString::fromStdString(test::MediaPath("sample.mp4")));
    EXPECT_EQ(dialog.Marks().Start, kSecond / 2);
    // The end mark is start plus length: 500000 + 1000000 = 1500000.
    EXPECT_EQ(dialog.Marks().End, kSecond * 3 / 2);
    EXPECT_EQ(text(dialog, "edtStart"), "00:00:00.500");
    // This box shows the end mark, 1.5 s, not the stored length of 1 s.
    EXPECT_EQ(text(dialog, "edtTrimLength"), "00:00:01.500");
    // The seek bar marks the same part.
    const auto* bar = dialog.findChild<TSelectionSlider*>(QStringLiteral("trcPreview"));
    const std::int64_t barWidth = bar->maximum();
    // The bar's selection is the mark scaled by maximum / duration with integer division. With a 2
    // s source the start lands a quarter of the way along.
    EXPECT_EQ(bar->SelStart(), barWidth * (kSecond / 2) / dialog.Duration());
    EXPECT_EQ(bar->SelEnd(), barWidth * (kSecond * 3 / 2) / dialog.Duration());
    EXPECT_GT(barWidth, 500);
    // OK is pressed while the source is still playing, and the marks must not follow the playing
    // position.
    EXPECT_TRUE(waitFor([&] { return dialog.Player().CurrentPosition() > 0; }));
    dialog.btnOkClick();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(list().Record(0).TrimStart, kSecond / 2);
    EXPECT_EQ(list().Record(0).TrimLength, kSecond);
    // The trimmed column shows the one-second length.
    EXPECT_EQ(list().Text(0, kColTrimmed), "   0:00:01");
}

TEST_F(TrimDialogTest, SetStartAndEndTakeThePlayingPositionAndResetMarksTheWhole) {
    addFiles({test::MediaPath("sample.mp4")});
    TfrmTrim& dialog = openTrim();
    ASSERT_TRUE(dialog.SourceOpen());
    // Playing past half a second first makes sure the start mark is not simply 0.
    ASSERT_TRUE(waitFor([&] { return dialog.Player().CurrentPosition() > kSecond / 2; }));
    // Pausing fixes the position, so the mark and the position read just after it are the same
    // value.
    dialog.imgbtnpauseClick();
    dialog.btnSetStartClick();
    const std::int64_t start = dialog.Player().CurrentPosition();
    EXPECT_EQ(dialog.Marks().Start, start);
    // Only the start was set, so the end stays at the whole duration.
    EXPECT_EQ(dialog.Marks().End, dialog.Duration());
    const std::int64_t duration = dialog.Duration();
    dialog.btnOkClick();
    EXPECT_EQ(list().Record(0).TrimStart, start);
    // The stored length runs from the start to the end of the source: about 2 s minus more than
    // 0.5 s, shown as one second below.
    EXPECT_EQ(list().Record(0).TrimLength, duration - start);
    EXPECT_EQ(list().Text(0, kColTrimmed), "   0:00:01");

    TfrmTrim& again = openTrim();
    // The second opening returns the same dialog object, with the marks of the row it shows.
    EXPECT_EQ(&again, &dialog); // made once and kept
    EXPECT_EQ(again.Marks().Start, start);
    again.btnDefaultClick();
    EXPECT_EQ(again.Marks().Start, 0);
    EXPECT_EQ(again.Marks().End, again.Duration());
    EXPECT_EQ(text(again, "edtStart"), "00:00:00");
    again.btnOkClick();
    EXPECT_EQ(list().Record(0).TrimStart, 0);
    // The whole source is stored as start 0 and length 0, the same fields TrimFromMarks gives for
    // whole marks. The column then shows the full two seconds.
    EXPECT_EQ(list().Record(0).TrimLength, 0);
    EXPECT_EQ(list().Text(0, kColTrimmed), "   0:00:02");
}

TEST_F(TrimDialogTest, FrameStepsPutTheMarksOnExactPictures) {
    // 25 pictures a second: one picture lasts 40 ms.
    addFiles({test::MakeClip(m_dir, "steps.mp4", "testsrc=size=160x120:rate=25:duration=3")});
    TfrmTrim& dialog = openTrim();
    ASSERT_TRUE(dialog.SourceOpen());
    auto* forward = dialog.findChild<QPushButton*>(QStringLiteral("imgbtnStepForward"));
    auto* back = dialog.findChild<QPushButton*>(QStringLiteral("imgbtnStepBack"));
    ASSERT_TRUE(forward != nullptr && back != nullptr);
    EXPECT_TRUE(forward->isEnabled() && back->isEnabled());
    // The clip is playing when the dialog opens. This first step pauses it, then the seek puts it
    // exactly on 1 s.
    forward->click(); // pauses the playing source first
    EXPECT_TRUE(dialog.Player().IsPaused());
    dialog.Player().Seek(0, true, kSecond);
    ASSERT_EQ(dialog.Player().CurrentPosition(), kSecond);

    forward->click();
    forward->click();
    // Two steps forward move 2 x 40000 past the second.
    ASSERT_TRUE(waitFor([&] { return dialog.Player().CurrentPosition() == kSecond + 80000; }));
    dialog.btnSetEndClick();
    // The keys work as the buttons do.
    dialog.activateWindow();
    // Key clicks reach the dialog's shortcuts only once its window is active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    // Comma steps back one picture, to 1.04 s.
    QTest::keyClick(&dialog, Qt::Key_Comma);
    ASSERT_TRUE(waitFor([&] { return dialog.Player().CurrentPosition() == kSecond + 40000; }));
    dialog.btnSetStartClick();
    EXPECT_EQ(dialog.Marks().Start, kSecond + 40000);
    EXPECT_EQ(dialog.Marks().End, kSecond + 80000);
    EXPECT_EQ(text(dialog, "edtStart"), "00:00:01.040");
    // The box shows the end mark, 1.08 s.
    EXPECT_EQ(text(dialog, "edtTrimLength"), "00:00:01.080");
    // Period steps forward again. The marks are already set, so moving the player leaves them as
    // they are.
    QTest::keyClick(&dialog, Qt::Key_Period);
    ASSERT_TRUE(waitFor([&] { return dialog.Player().CurrentPosition() == kSecond + 80000; }));
    dialog.btnOkClick();
    EXPECT_EQ(list().Record(0).TrimStart, kSecond + 40000);
    // Length is end minus start: 1080000 - 1040000 = 40000.
    EXPECT_EQ(list().Record(0).TrimLength, 40000);
}

TEST_F(TrimDialogTest, ASourceThatCannotBeOpenedIsSaidAndTheRowKeepsItsTrimAndCrop) {
    // The source is copied and then removed below, so the row names a file that no longer exists.
    const std::string copy = m_dir.file("gone.mp4");
    std::filesystem::copy_file(test::MediaPath("sample.mp4"), copy);
    addFiles({copy});
    TlvFilesRecord& record = list().Record(0);
    record.TrimStart = kSecond / 2;
    record.TrimLength = kSecond;
    // Crop fields are set too, to show that OK on an unopened source leaves them as they are.
    record.CropTop = 8;
    record.CropUpValue = 4;
    std::filesystem::remove(copy);
    TfrmTrim& dialog = openTrim();
    // Exactly one message is shown, with the caption "Warning".
    ASSERT_EQ(m_messages.Captions.size(), 1u);
    EXPECT_EQ(m_messages.Captions[0], "Warning");
    EXPECT_FALSE(dialog.SourceOpen());
    // Nothing is open: the player's position is below 0, and the marks ignore it.
    dialog.btnSetStartClick();
    dialog.btnSetEndClick();
    EXPECT_EQ(dialog.Marks().Start, 0);
    EXPECT_EQ(dialog.Marks().End, 0);
    dialog.btnOkClick();
    // The stored trim is kept, not replaced by the zero marks.
    EXPECT_EQ(list().Record(0).TrimStart, kSecond / 2);
    EXPECT_EQ(list().Record(0).TrimLength, kSecond);
    EXPECT_EQ(list().Record(0).CropTop, 8);
    EXPECT_EQ(list().Record(0).CropUpValue, 4);
}

TEST_F(TrimDialogTest, ADVDTitleRowPlaysItsOwnChapterRange) {
    // This row covers the whole title.
    addDVDRow(1, 0, 0);
    TfrmTrim& whole = openTrim();
    ASSERT_TRUE(whole.SourceOpen()) << ::testing::PrintToString(m_messages.Texts);
    const std::int64_t wholeLength = whole.Duration();
    EXPECT_EQ(whole.windowTitle(), "Trim   DVD Title 1");
    whole.btnCancelClick();

    // The second row is added with a chapter range. The dialog opens on it, as its shorter
    // duration shows.
    addDVDRow(1, 2, 3);
    TfrmTrim& part = openTrim();
    ASSERT_TRUE(part.SourceOpen()) << ::testing::PrintToString(m_messages.Texts);
    EXPECT_NEAR(static_cast<double>(wholeLength), 3.0 * kSecond, 0.3 * kSecond);
    // Chapters begin at whole groups of pictures, so the part is a little off two seconds.
    EXPECT_NEAR(static_cast<double>(part.Duration()), 2.0 * kSecond, 0.6 * kSecond);
    // The part must be clearly shorter than the whole title, by at least a third of a second.
    EXPECT_LT(part.Duration(), wholeLength - kSecond / 3);
    part.btnCancelClick();
}

// A stored 0.5 s + 1 s trim must give an output of about one second.
TEST_F(TrimDialogTest, TheStoredPartIsWhatTheBatchConverts) {
    addFiles({test::MediaPath("sample.mp4")});
    list().Record(0).TrimStart = kSecond / 2;
    list().Record(0).TrimLength = kSecond;
    TfrmTrim& dialog = openTrim();
    ASSERT_TRUE(dialog.SourceOpen());
    dialog.btnOkClick();

    TEngine engine;
    ASSERT_TRUE(engine.LoadLibraries("")) << engine.LastError();
    // Profile index 5 is described by the [formatInfo5] sections: mp4, x264 video at 320 x 240 and
    // 25 pictures a second, and two-channel AAC audio at 44100 Hz.
    test::WriteFile(m_dir.file("format.ini"), "[formatInfo5]\nFileExt=mp4\nFormat=mp4\n");
    test::WriteFile(m_dir.file("settings.ini"),
                    "[formatInfo5]\nparaVideoEncoder=libx264\nparaVideoSize=320x240\n"
                    "paraFrameRate=25\nparaAudioEncoder=aac\nparaSampleRate=44100\n"
                    "paraChannel=2\n");
    const TProfileStore store(m_dir.file("format.ini"), m_dir.file("settings.ini"));
    std::filesystem::create_directories(m_dir.file("out"));
    // The 5 passed here picks those sections.
    TBatchBuilder batch(engine, store, 5, m_dir.file("out"), m_messages);
    // No value back means the row became a task without error.
    ASSERT_EQ(batch.AddFile(0, list().Record(0)), std::nullopt);
    engine.StartTask(0);
    // ffprobe prints the output's duration in seconds, which atof reads.
    const double seconds =
        std::atof(test::RunCommand("ffprobe -v error -show_entries format=duration -of csv=p=0 '" +
                                   batch.Tasks()[0].Output + "'")
                      .c_str());
    // About the stored length of 1 s, with room for the encoder's rounding.
    EXPECT_NEAR(seconds, 1.0, 0.15);
}

} // namespace
} // namespace kestrel
