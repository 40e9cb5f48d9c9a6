// The crop dialog on a real player: the fitted picture and its rectangle, margins in source
// pixels, the tracker's drags and the spin edits, the zoom word, a source without video or
// that cannot be opened, and a crop reaching a conversion.
#include "EditingTestSupport.h"
#include "session/FileBatch.h"
#include "common/IniFile.h"
#include "editing/RectTracker.h"
#include "editing/WinCrop.h"
#include "engine/component/EngineComponent.h"
#include "profiles/ProfileStore.h"

#include <QComboBox>
#include <QSpinBox>

#include <algorithm>

namespace kestrel {
namespace {

// Each helper finds a control by its object name, so these tests depend on the dialog keeping the
// names spedUp, spedDown, spedLeft, spedRight and cmbZoom.
class CropDialogTest : public test::EditingWindowTest {
protected:
    // Uses the Edit menu's crop command, so a row must already be selected, as addFiles leaves
    // one. The event loop then runs until the source opens or a message is shown. The wait is an
    // EXPECT, so the dialog is returned either way and each test checks SourceOpen itself.
    TfrmCrop& openCrop() {
        m_window->Crop1Click();
        TfrmCrop& dialog = *m_window->CropDialog();
        EXPECT_TRUE(waitFor([&] { return dialog.SourceOpen() || !m_messages.Texts.empty(); }));
        return dialog;
    }

    static QSpinBox* spin(TfrmCrop& dialog, const char* name) {
        return dialog.findChild<QSpinBox*>(QLatin1String(name));
    }
    // Builds the margins in the order up, down, left, right, so {0, 7, 20, 31} means down 7, left
    // 20 and right 31.
    static TMargins spins(TfrmCrop& dialog) {
        return {spin(dialog, "spedUp")->value(), spin(dialog, "spedDown")->value(),
                spin(dialog, "spedLeft")->value(), spin(dialog, "spedRight")->value()};
    }
    // Reads the tracker's geometry in its parent's coordinates, the space PictureRect is compared
    // in.
    static TPixelRect tracker(TfrmCrop& dialog) {
        const QRect g = dialog.Tracker()->geometry();
        return {g.left(), g.top(), g.width(), g.height()};
    }
    static QComboBox* zoom(TfrmCrop& dialog) {
        return dialog.findChild<QComboBox*>(QStringLiteral("cmbZoom"));
    }

    // Each call runs ffmpeg again to make a 720 x 576, 25 fps, one-second test pattern in the temp
    // dir.
    std::string palClip() {
        return test::MakeClip(m_dir, "pal.mp4", "testsrc=size=720x576:rate=25:duration=1");
    }
};

TEST_F(CropDialogTest, APalPictureIsFittedByHeightAndTenRowsUpStoreTwentyTwo) {
    addFiles({palClip()});
    TfrmCrop& dialog = openCrop();
    ASSERT_TRUE(dialog.SourceOpen()) << ::testing::PrintToString(m_messages.Texts);
    // 720 x 576 fitted by height in a 370 x 253 area is 316 wide from x = 27, and a one-pixel
    // inset on each side gives 314 x 251 from (28, 1).
    EXPECT_EQ(dialog.PictureRect(), (TPixelRect{28, 1, 314, 251}));
    EXPECT_EQ(tracker(dialog), dialog.PictureRect());
    EXPECT_TRUE(dialog.Tracker()->isVisible());
    spin(dialog, "spedUp")->setValue(10);
    // A top margin of 10 moves the top from 1 to 11, and the height drops from 251 to 241.
    EXPECT_EQ(tracker(dialog), (TPixelRect{28, 11, 314, 241}));
    // Index 0 stores the word "full" and marks the zoom as chosen.
    zoom(dialog)->setCurrentIndex(0);
    dialog.btnOkClick();
    const TlvFilesRecord& record = list().Record(0);
    // The spin's own value is kept in preview rows beside the source rows.
    EXPECT_EQ(record.CropUpValue, 10);
    // 10 x 576 / 251 = 22.95, rounded to 23 and made even, gives 22.
    EXPECT_EQ(record.CropTop, 22);
    EXPECT_EQ(record.CropBottom, 0);
    EXPECT_EQ(record.Zoom, "full");
    EXPECT_TRUE(record.ZoomChosen);
}

TEST_F(CropDialogTest, TheRectangleNeverGetsSmallerThanTenPixels) {
    addFiles({palClip()});
    TfrmCrop& dialog = openCrop();
    ASSERT_TRUE(dialog.SourceOpen());
    // 251 rows minus 241 leaves exactly the ten-row minimum.
    spin(dialog, "spedUp")->setValue(241);
    EXPECT_EQ(tracker(dialog).Height, 10);
    // One more row would leave 9, so the spin box keeps 241.
    spin(dialog, "spedUp")->stepUp();
    EXPECT_EQ(spin(dialog, "spedUp")->value(), 241);
    // The bottom is blocked too, because the limit is on the remaining height and not on each
    // margin.
    spin(dialog, "spedDown")->stepUp();
    EXPECT_EQ(spin(dialog, "spedDown")->value(), 0);
    EXPECT_EQ(tracker(dialog).Height, 10);
    // Lowering a margin is always allowed.
    spin(dialog, "spedUp")->stepDown();
    EXPECT_EQ(tracker(dialog).Height, 11);
    dialog.btnResetClick();
    EXPECT_EQ(spins(dialog), TMargins{});
    EXPECT_EQ(tracker(dialog), dialog.PictureRect());
    dialog.btnCancelClick();
}

struct DragCase {
    const char* name;
    QPoint grab; // in the tracker, relative to its centre; far out means a grip
    QPoint by;
};

// Every DragCase runs on a fresh crop fixture and a freshly made clip.
class CropDragTest : public CropDialogTest, public testing::WithParamInterface<DragCase> {};

TEST_P(CropDragTest, ADragPastAnEdgeStaysInsideThePicture) {
    addFiles({palClip()});
    TfrmCrop& dialog = openCrop();
    ASSERT_TRUE(dialog.SourceOpen());
    // A smaller rectangle in the middle first, so every drag has room to go too far.
    for (const char* name : {"spedUp", "spedDown", "spedLeft", "spedRight"}) {
        // With 60 on every side, the rectangle is 194 x 131 from (88, 61), which leaves room to
        // overshoot in every direction.
        spin(dialog, name)->setValue(60);
    }
    TRectTracker* rect = dialog.Tracker();
    const QPoint centre = rect->rect().center();
    const QPoint grab = centre + QPoint(std::clamp(GetParam().grab.x(), -centre.x(), centre.x()),
                                        std::clamp(GetParam().grab.y(), -centre.y(), centre.y()));
    std::vector<QRect> changes;
    // Every report is recorded, so the count below shows how many the drag produced.
    rect->OnChange = [&](const QRect& inner) { changes.push_back(inner); };
    QTest::mousePress(rect, Qt::LeftButton, Qt::NoModifier, grab);
    // The press point is kept in parent coordinates because the tracker moves while dragging. Each
    // target is mapped back into the tracker's current coordinates.
    const QPoint pressedAt = rect->mapToParent(grab);
    // In steps, as a hand would move; the rectangle moves under the pointer meanwhile.
    for (int step = 1; step <= 4; ++step) {
        // For a step of {-400, 0}, the pointer passes -100, -200, -300 and -400 from the press
        // point.
        QTest::mouseMove(rect, rect->mapFromParent(pressedAt + GetParam().by * step / 4));
    }
    QTest::mouseRelease(rect, Qt::LeftButton, Qt::NoModifier,
                        rect->mapFromParent(pressedAt + GetParam().by));
    const TPixelRect picture = dialog.PictureRect();
    const TPixelRect moved = tracker(dialog);
    // Whatever the grip, the result stays within the picture and no smaller than kMinCropSize each
    // way.
    EXPECT_GE(moved.Left, picture.Left);
    EXPECT_GE(moved.Top, picture.Top);
    EXPECT_LE(moved.Right(), picture.Right());
    EXPECT_LE(moved.Bottom(), picture.Bottom());
    EXPECT_GE(moved.Width, kMinCropSize);
    EXPECT_GE(moved.Height, kMinCropSize);
    // Without this check, a drag that was ignored would pass every bound above.
    EXPECT_NE(spins(dialog), (TMargins{60, 60, 60, 60})) << "the drag did nothing";
    // The spin boxes follow the tracker: their margins are recomputed from the moved rectangle
    // against the picture.
    EXPECT_EQ(spins(dialog), MarginsOf(moved, picture));
    // One change, told at the release, with the rectangle inside the dotted line.
    ASSERT_EQ(changes.size(), 1u);
    // The reported rectangle is the geometry shrunk by two pixels on each side, four in width and
    // height.
    EXPECT_EQ(changes[0], rect->geometry().adjusted(2, 2, -2, -2));
    dialog.btnCancelClick();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CropDragTest,
    testing::Values(DragCase{"MovePastLeft", {0, 0}, {-400, 0}},
                    DragCase{"MovePastTop", {0, 0}, {0, -300}},
                    DragCase{"MovePastRight", {0, 0}, {400, 0}},
                    DragCase{"MovePastBottom", {0, 0}, {0, 300}},
                    DragCase{"TopLeftGripPastTheCorner", {-999, -999}, {-400, -300}},
                    DragCase{"BottomRightGripPastTheCorner", {999, 999}, {400, 300}},
                    DragCase{"LeftGripPastTheRightEdge", {-999, 0}, {600, 0}},
                    DragCase{"BottomGripPastTheTop", {0, 999}, {0, -600}}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(CropDialogTest, OkThenShowingAgainGivesTheSameRectangle) {
    addFiles({palClip()});
    TfrmCrop& dialog = openCrop();
    ASSERT_TRUE(dialog.SourceOpen());
    spin(dialog, "spedLeft")->setValue(20);
    spin(dialog, "spedRight")->setValue(31);
    spin(dialog, "spedDown")->setValue(7);
    const TPixelRect before = tracker(dialog);
    // Left 28 + 20 = 48, width 314 − 20 − 31 = 263, and height 251 − 7 = 244; the top is
    // untouched.
    EXPECT_EQ(before, (TPixelRect{48, 1, 263, 244}));
    dialog.btnOkClick();

    TfrmCrop& again = openCrop();
    ASSERT_NE(&again, nullptr);
    ASSERT_TRUE(again.SourceOpen());
    // Reopening after OK restores the rectangle to the pixel.
    EXPECT_EQ(tracker(again), before);
    EXPECT_EQ(spins(again), (TMargins{0, 7, 20, 31}));
    again.btnCancelClick();
}

TEST_F(CropDialogTest, ACustomZoomWordShowsNoChoiceAndOkKeepsIt) {
    addFiles({test::MediaPath("sample.mp4")});
    list().Record(0).Zoom = "orig";
    list().Record(0).ZoomChosen = true;
    TfrmCrop& dialog = openCrop();
    ASSERT_TRUE(dialog.SourceOpen());
    // A word the box has no entry for leaves the box at index -1. OK then writes nothing over it.
    EXPECT_EQ(zoom(dialog)->currentIndex(), -1);
    dialog.btnOkClick();
    EXPECT_EQ(list().Record(0).Zoom, "orig");
    EXPECT_TRUE(list().Record(0).ZoomChosen);
}

TEST_F(CropDialogTest, AudioOnlyDisablesTheRectangleAndStoresZeros) {
    addFiles({test::MediaPath("audio.mp3")});
    // Crop values stored beforehand show that OK writes zeros over them for a source without
    // video.
    list().Record(0).CropUpValue = 5;
    list().Record(0).CropTop = 12;
    TfrmCrop& dialog = openCrop();
    ASSERT_TRUE(dialog.SourceOpen());
    // With no picture, the tracker is hidden and the margin spins are disabled.
    EXPECT_FALSE(dialog.Tracker()->isVisible());
    EXPECT_FALSE(spin(dialog, "spedUp")->isEnabled());
    EXPECT_EQ(spins(dialog), TMargins{});
    dialog.btnOkClick();
    EXPECT_EQ(list().Record(0).CropTop, 0);
    EXPECT_EQ(list().Record(0).CropUpValue, 0);
}

TEST_F(CropDialogTest, ASourceThatCannotBeOpenedLeavesTheCropAsItWas) {
    const std::string copy = m_dir.file("gone.mp4");
    std::filesystem::copy_file(test::MediaPath("sample.mp4"), copy);
    addFiles({copy});
    // The record is set while the file still exists, so the row is added and only the dialog's
    // open fails.
    TlvFilesRecord& record = list().Record(0);
    record.CropTop = 8;
    record.CropUpValue = 4;
    record.Zoom = "pan";
    // Removing the file now makes the open in openCrop fail with one warning.
    std::filesystem::remove(copy);
    TfrmCrop& dialog = openCrop();
    ASSERT_EQ(m_messages.Captions.size(), 1u);
    EXPECT_EQ(m_messages.Captions[0], "Warning");
    EXPECT_FALSE(dialog.SourceOpen());
    // OK on a dialog that never opened leaves the crop, the zoom and ZoomChosen untouched.
    dialog.btnOkClick();
    EXPECT_EQ(list().Record(0).CropTop, 8);
    EXPECT_EQ(list().Record(0).CropUpValue, 4);
    EXPECT_EQ(list().Record(0).Zoom, "pan");
    EXPECT_FALSE(list().Record(0).ZoomChosen);
}

TEST_F(CropDialogTest, ADVDTitleRowShowsItsOwnTitle) {
    // Title 2 is row index 1, the row the checks below read.
    addDVDRow(2, 0, 0);
    TfrmCrop& dialog = openCrop();
    ASSERT_TRUE(dialog.SourceOpen()) << ::testing::PrintToString(m_messages.Texts);
    // 720 x 480 with 8:9 pixels is shown 4:3, so it fits by height: 338 x 253 from x = 16,
    // then the inset.
    EXPECT_EQ(dialog.PictureRect(), (TPixelRect{17, 1, 336, 251}));
    spin(dialog, "spedUp")->setValue(10);
    dialog.btnOkClick();
    EXPECT_EQ(list().Record(1).CropTop, 18); // 10 x 480 / 251 = 19.1, made even
    EXPECT_EQ(list().Record(1).CropUpValue, 10);
}

// A row whose zoom the user never chose shows the zoom it will convert with, the profile's, and
// OK leaves it so; a zoom picked in the box becomes the row's own and is shown from then on.
TEST_F(CropDialogTest, TheProfilesZoomIsShownUntilTheUserPicksOne) {
    addDVDRow(2, 0, 0);
    // The profile's zoom is written before the dialog opens, and the dialog shows it.
    IniFile(m_dir.file("config/kestrel.ini")).writeString("formatInfo1", "paraZoom", "pan");
    {
        TfrmCrop& dialog = openCrop();
        ASSERT_TRUE(dialog.SourceOpen());
        EXPECT_EQ(zoom(dialog)->currentText(), QStringLiteral("Pan and Scan"));
        spin(dialog, "spedUp")->setValue(10);
        dialog.btnOkClick();
    }
    EXPECT_FALSE(list().Record(1).ZoomChosen);
    // A margin edit must not turn the untouched zoom into "full", the word index 0 stores.
    EXPECT_NE(list().Record(1).Zoom, "full");
    {
        TfrmCrop& dialog = openCrop();
        // Index 1 stores "lbox", which later openings show as "Letterbox".
        zoom(dialog)->setCurrentIndex(1);
        dialog.btnOkClick();
    }
    EXPECT_TRUE(list().Record(1).ZoomChosen);
    EXPECT_EQ(list().Record(1).Zoom, "lbox");
    TfrmCrop& dialog = openCrop();
    EXPECT_EQ(zoom(dialog)->currentText(), QStringLiteral("Letterbox"));
}

TEST_F(CropDialogTest, AProfileThatCropsByItselfOpensWithTheBarsAndDetectFindsThemAgain) {
    // 720x576 with bars of 72 rows: the picture is drawn 314x251 (by height), so the bars show
    // as 31 or 32 preview rows and store 72 source rows again.
    addFiles({test::MakeClip(m_dir, "letterbox.mkv",
                             "testsrc2=size=720x432:rate=25:duration=2",
                             "-vf pad=720:576:0:72:black -c:v libx264 -qp 0")});
    // Format code 300 selects the profile that crops by itself.
    IniFile(m_dir.file("config/kestrel.ini")).writeString("settings", "FormatCode", "300");
    {
        TfrmCrop& dialog = openCrop();
        ASSERT_TRUE(dialog.SourceOpen()) << ::testing::PrintToString(m_messages.Texts);
        const TMargins shown = spins(dialog);
        EXPECT_EQ(shown.Left, 0);
        EXPECT_EQ(shown.Right, 0);
        // 72 x 251 / 576 = 31.4 preview rows, hence the tolerance of one.
        EXPECT_NEAR(shown.Up, 31, 1);
        EXPECT_NEAR(shown.Down, 31, 1);
        dialog.btnOkClick();
    }
    // Stored back, 31 rows give 31 x 576 / 251 = 71.1, so 71 and then 70. 32 rows give 73.4, so 73
    // and then 72. Both are within two of 72.
    EXPECT_NEAR(list().Record(0).CropTop, 72, 2);
    EXPECT_NEAR(list().Record(0).CropBottom, 72, 2);

    // Detect after a reset shows them again; an older profile opens with the row's own crop.
    IniFile(m_dir.file("config/kestrel.ini")).writeString("settings", "FormatCode", "102");
    TfrmCrop& dialog = openCrop();
    ASSERT_TRUE(dialog.SourceOpen());
    // The reset clears the margins first, so the bars found next come from Detect alone.
    dialog.btnResetClick();
    EXPECT_EQ(spins(dialog), TMargins{});
    dialog.btnDetectClick();
    EXPECT_NEAR(spins(dialog).Up, 31, 1);
    EXPECT_EQ(spins(dialog).Left, 0);
    dialog.btnCancelClick();
}

// How many pixels of the first picture are clearly red.
int redPixels(const std::string& path) {
    // Decodes only the first frame to raw RGB through the ffmpeg command line, with the path in
    // single quotes.
    const std::string rgb = test::RunCommand("ffmpeg -v error -i '" + path +
                                             "' -frames:v 1 -f rawvideo -pix_fmt rgb24 -");
    int count = 0;
    // The bound skips an incomplete last triple instead of reading past the end.
    for (std::size_t i = 0; i + 2 < rgb.size(); i += 3) {
        const auto r = static_cast<unsigned char>(rgb[i]);
        const auto g = static_cast<unsigned char>(rgb[i + 1]);
        const auto b = static_cast<unsigned char>(rgb[i + 2]);
        count += r > 150 && g < 90 && b < 90 ? 1 : 0;
    }
    return count;
}

TEST_F(CropDialogTest, ACroppedRedBorderIsGoneFromTheConversion) {
    // A red 320 x 240 frame with a grey box from (16, 16), 288 x 208, leaves a 16-pixel red border
    // on each side.
    const std::string clip =
        test::MakeClip(m_dir, "border.mp4", "color=c=red:size=320x240:rate=25:duration=1",
                       "-vf drawbox=x=16:y=16:w=288:h=208:color=0x808080:t=fill");
    // This confirms the border exists, so a zero count after conversion means it was cropped.
    ASSERT_GT(redPixels(clip), 1000);
    addFiles({clip});
    TfrmCrop& dialog = openCrop();
    ASSERT_TRUE(dialog.SourceOpen());
    // 320 x 240 fits by height: 336 x 251 after the inset, so 17 preview pixels are 16 source
    // pixels each way.
    for (const char* name : {"spedUp", "spedDown", "spedLeft", "spedRight"}) {
        // Vertically, 17 x 240 / 251 = 16.25, which gives 16. Horizontally, 17 x 320 / 336 = 16.2,
        // which also gives 16.
        spin(dialog, name)->setValue(17);
    }
    zoom(dialog)->setCurrentIndex(0);
    dialog.btnOkClick();
    const TlvFilesRecord& record = list().Record(0);
    EXPECT_EQ((TMargins{record.CropTop, record.CropBottom, record.CropLeft, record.CropRight}),
              (TMargins{16, 16, 16, 16}));

    TEngine engine;
    ASSERT_TRUE(engine.LoadLibraries("")) << engine.LastError();
    // Profile number 5 in both files matches the 5 passed to TBatchBuilder below.
    test::WriteFile(m_dir.file("format.ini"), "[formatInfo5]\nFileExt=mp4\nFormat=mp4\n");
    test::WriteFile(m_dir.file("settings.ini"),
                    "[formatInfo5]\nparaVideoEncoder=libx264\nparaVideoSize=320x240\n"
                    "paraFrameRate=25\nparaZoom=lbox\n");
    const TProfileStore store(m_dir.file("format.ini"), m_dir.file("settings.ini"));
    std::filesystem::create_directories(m_dir.file("out"));
    TBatchBuilder batch(engine, store, 5, m_dir.file("out"), m_messages);
    // An empty optional means the row was accepted into the batch.
    ASSERT_EQ(batch.AddFile(0, record), std::nullopt);
    engine.StartTask(0);
    // The converted first frame must have no clearly red pixel left.
    EXPECT_EQ(redPixels(batch.Tasks()[0].Output), 0);
}

} // namespace
} // namespace kestrel
