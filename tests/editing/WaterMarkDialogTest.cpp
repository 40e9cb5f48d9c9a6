// The watermark and effects dialog on a real player: layers added, ordered, moved and stored,
// the time range, the Effect page, a picture that cannot be read, and the preview drawn by the
// conversion's own plan.
#include "EditingTestSupport.h"
#include "app/GlobalUnit.h"
#include "editing/EffectPlan.h"
#include "editing/LayerView.h"
#include "editing/QtLayerSource.h"
#include "editing/WinWaterMark.h"
#include "ui/TrackBar2.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>

#include <cstring>
#include <fstream>

namespace kestrel {
namespace {

// Channels as ints in the picture's byte order: blue, green, red.
struct TBgr {
    int B = 0, G = 0, R = 0;
};

// Reads the three bytes of the pixel at column x of row y.
TBgr pixel(const TBgrPicture& picture, int x, int y) {
    const std::uint8_t* p = picture.Row(y) + 3 * x;
    return {p[0], p[1], p[2]};
}

// Loose thresholds leave room for the small changes that decoding and scaling make to a solid
// colour.
bool isRed(TBgr c) {
    return c.R > 200 && c.G < 50 && c.B < 50;
}
bool isBlue(TBgr c) {
    return c.B > 200 && c.G < 50 && c.R < 50;
}

// Uses the shared editing fixture, which supplies the window, messages, urls, the temp dir and
// waitFor.
class WaterMarkDialogTest : public test::EditingWindowTest {
protected:
    // Opens the dialog on the selected row, waits for the source or a message, and replaces the
    // picture chooser with one that returns m_image.
    TfrmWaterMark& openDialog() {
        m_window->WaterMark1Click();
        TfrmWaterMark& dialog = *m_window->WaterMarkDialog();
        EXPECT_TRUE(waitFor([&] { return dialog.SourceOpen() || !m_messages.Texts.empty(); }));
        dialog.SetChooseImage([this] { return m_image; });
        return dialog;
    }

    // Waits for the first previewed picture and stops there, so the kept picture is the one
    // every later edit is drawn on.
    static void pauseOnPicture(TfrmWaterMark& dialog) {
        ASSERT_TRUE(waitFor([&] { return dialog.Preview().Source != nullptr; }));
        // Pausing keeps one source picture, so each edit below redraws that same picture.
        dialog.spdBtnPauseClick();
    }

    // Writes a solid picture into the temp dir. QImage picks the file format from the name's
    // suffix.
    std::string solidImage(const char* name, int width, int height, Qt::GlobalColor color) {
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(color);
        const std::string path = m_dir.file(name);
        EXPECT_TRUE(image.save(QString::fromStdString(path)));
        return path;
    }

    // The chooser set in openDialog returns this path, so the button adds it as if the user picked
    // it.
    void addImage(TfrmWaterMark& dialog, const std::string& path) {
        m_image = path;
        dialog.btnAddImageClick();
    }

    // Records a failure for a missing widget but still returns null, so the test goes on with that
    // as the only report.
    template <typename T> static T* child(TfrmWaterMark& dialog, const char* name) {
        T* found = dialog.findChild<T*>(QLatin1String(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    // What the view shows is the batch's plan, built from the stored record, drawn on the same
    // frame at the same second.
    static void expectPreviewIsThePlan(TfrmWaterMark& dialog, const TlvFilesRecord& record) {
        const TfrmWaterMark::TPreviewFrame& preview = dialog.Preview();
        ASSERT_NE(preview.Source, nullptr);
        ASSERT_NE(preview.Shown, nullptr);
        TQtLayerSource source;
        const auto plan = BuildEffectPlan(record, source);
        // The expected picture starts as a copy of the undrawn source picture the preview kept.
        TBgrPicture expected = *preview.Source;
        // The plan takes whole seconds: a picture at 1.5 s is drawn as second 1. Before the first
        // picture, PtsUs is held at 0.
        plan->Draw(expected, std::max<std::int64_t>(preview.PtsUs, 0) / 1000000);
        const TBgrPicture& shown = *preview.Shown;
        ASSERT_EQ(shown.Width(), expected.Width());
        ASSERT_EQ(shown.Height(), expected.Height());
        int different = 0;
        for (int y = 0; y < shown.Height(); ++y) {
            // Counts differing rows rather than pixels, so one number sums up any mismatch.
            different += std::memcmp(shown.Row(y), expected.Row(y), shown.Width() * 3) != 0;
        }
        EXPECT_EQ(different, 0) << "rows that differ";
    }

    // The path the replaced chooser returns next.
    std::string m_image;
};

TEST_F(WaterMarkDialogTest, UpChangesTheDrawingOrderAndOkStoresIt) {
    addFiles({test::MediaPath("sample.mp4")});
    TfrmWaterMark& dialog = openDialog();
    ASSERT_TRUE(dialog.SourceOpen()) << ::testing::PrintToString(m_messages.Texts);
    pauseOnPicture(dialog);
    // Set before any layer is added, so both images are added fully opaque, as the stored 255
    // below shows.
    child<QSlider>(dialog, "trcTextTran")->setValue(255);
    const std::string red = solidImage("red.png", 60, 40, Qt::red);
    const std::string blue = solidImage("blue.bmp", 60, 40, Qt::blue);
    addImage(dialog, red);
    addImage(dialog, blue);
    ASSERT_EQ(dialog.Layers().size(), 2u);
    // Both centred on the 320 x 240 picture: the later one covers the earlier.
    EXPECT_TRUE(isBlue(pixel(*dialog.Preview().Shown, 160, 120)));
    // The layer just added is the selected one.
    ASSERT_EQ(dialog.SelectedLayer(), 1);
    dialog.btnUpClick();
    EXPECT_EQ(dialog.SelectedLayer(), 0);
    // The list follows the new order, with the blue layer now first.
    EXPECT_EQ(child<QListWidget>(dialog, "lsbox")->item(0)->text(), QStringLiteral("blue.bmp"));
    // The first layer is drawn first and the last on top, so red now covers blue.
    EXPECT_TRUE(isRed(pixel(*dialog.Preview().Shown, 160, 120)));
    // Up on the first row changes nothing; Down brings it back.
    dialog.btnUpClick();
    // The blue layer is still first.
    EXPECT_EQ(dialog.Layers()[0].ImageFile, blue);
    dialog.btnOkClick();
    const TlvFilesRecord& record = list().Record(0);
    ASSERT_EQ(record.WaterMarks.size(), 2u);
    EXPECT_EQ(record.WaterMarks[0].ImageFile, blue);
    EXPECT_EQ(record.WaterMarks[1].ImageFile, red);
    // Kind 1 is an image layer; the text layer in a later test stores 0.
    EXPECT_EQ(record.WaterMarks[1].Kind, 1);
    EXPECT_EQ(record.WaterMarks[1].ImageOpacity, 255);
    // The centred place on 320 x 240: (320 - 60) / 2 = 130 and (240 - 40) / 2 = 100.
    EXPECT_EQ((TPixelRect{record.WaterMarks[1].ImageLeft, record.WaterMarks[1].ImageTop,
                          record.WaterMarks[1].ImageWidth, record.WaterMarks[1].ImageHeight}),
              (TPixelRect{130, 100, 60, 40}));
}

TEST_F(WaterMarkDialogTest, DeleteSelectsTheRowBeforeAndOkWithNoRowsKeepsTheEffects) {
    addFiles({test::MediaPath("sample.mp4")});
    TlvFilesRecord& stored = list().Record(0);
    stored.Brightness = 300;
    stored.Contrast = 20;
    stored.Saturation = 100;
    stored.Exposure = -40;
    TWmRec text;
    text.Text = "stored";
    text.TextWidth = 50;
    text.TextHeight = 20;
    // Three identical text layers, so only the selection tells the rows apart.
    stored.WaterMarks = {text, text, text};
    TfrmWaterMark& dialog = openDialog();
    ASSERT_TRUE(dialog.SourceOpen());
    // Showing selects the last row.
    EXPECT_EQ(dialog.SelectedLayer(), 2);
    dialog.btnDeleteClick();
    // Deleting the last row selects the row before it.
    EXPECT_EQ(dialog.SelectedLayer(), 1);
    child<QListWidget>(dialog, "lsbox")->setCurrentRow(0);
    dialog.btnDeleteClick();
    EXPECT_EQ(dialog.SelectedLayer(), 0) << "the first row deleted: the new first row";
    dialog.btnDeleteClick();
    // Deleting the only row left selects nothing.
    EXPECT_EQ(dialog.SelectedLayer(), -1);
    // A delete with nothing selected must be harmless; the test goes on to store.
    dialog.btnDeleteClick();
    dialog.btnOkClick();
    const TlvFilesRecord& record = list().Record(0);
    EXPECT_TRUE(record.WaterMarks.empty());
    // The effects stored before come back unchanged through an OK with no layers.
    EXPECT_EQ(record.Brightness, 300);
    EXPECT_EQ(record.Contrast, 20);
    EXPECT_EQ(record.Saturation, 100);
    EXPECT_EQ(record.Exposure, -40);
}

TEST_F(WaterMarkDialogTest, CancelChangesNothing) {
    addFiles({test::MediaPath("sample.mp4")});
    TfrmWaterMark& dialog = openDialog();
    ASSERT_TRUE(dialog.SourceOpen());
    dialog.btnAddTextClick();
    child<QSlider>(dialog, "trcBrightness")->setValue(400);
    dialog.btnCancelClick();
    EXPECT_TRUE(list().Record(0).WaterMarks.empty());
    // 255 is the neutral brightness, so the slider change was dropped.
    EXPECT_EQ(list().Record(0).Brightness, 255);
}

TEST_F(WaterMarkDialogTest, TheRangeThumbsStayOneApart) {
    addFiles({test::MediaPath("sample.mp4")}); // 2 s: the range bar runs 0 to 2
    TfrmWaterMark& dialog = openDialog();
    ASSERT_TRUE(dialog.SourceOpen());
    dialog.btnAddTextClick();
    auto* range = child<TTrackBar2>(dialog, "trcRange");
    // The range bar's maximum is the source's length in whole seconds.
    ASSERT_EQ(range->Maximum(), 2);
    EXPECT_EQ(dialog.Layers()[0].StartSecond, 0);
    EXPECT_EQ(dialog.Layers()[0].EndSecond, 2);
    struct Step {
        const char* button;
        int start;
        int end;
    };
    // The thumbs never come closer than one second. The start stops at 1 while the end is 2, the
    // end stops at 2 while the start is 1, and a thumb at a bar end stays there.
    const Step steps[] = {
        {"btnStartRight", 1, 2}, {"btnStartRight", 1, 2}, {"btnEndLeft", 1, 2},
        {"btnStartLeft", 0, 2},  {"btnEndLeft", 0, 1},    {"btnEndLeft", 0, 1},
        {"btnStartLeft", 0, 1},  {"btnEndRight", 0, 2},   {"btnEndRight", 0, 2},
    };
    for (const Step& step : steps) {
        child<QPushButton>(dialog, step.button)->click();
        EXPECT_EQ(dialog.Layers()[0].StartSecond, step.start) << step.button;
        EXPECT_EQ(dialog.Layers()[0].EndSecond, step.end) << step.button;
    }
    // Asking for a lower value of 2 with the end at 2 gives 1, keeping the gap.
    range->SetLower(2);
    EXPECT_EQ(dialog.Layers()[0].StartSecond, 1);
    // The boxes show whole seconds as H:MM:SS.
    EXPECT_EQ(child<QLineEdit>(dialog, "edtStart")->text(), QStringLiteral("0:00:01"));
    EXPECT_EQ(child<QLineEdit>(dialog, "edtEnd")->text(), QStringLiteral("0:00:02"));
    dialog.btnOkClick();
    EXPECT_EQ(list().Record(0).WaterMarks[0].StartSecond, 1);
    EXPECT_EQ(list().Record(0).WaterMarks[0].EndSecond, 2);
}

TEST_F(WaterMarkDialogTest, TheEffectPageTakesInputAndResetGivesTheNeutralValues) {
    addFiles({test::MediaPath("sample.mp4")});
    // Stored before opening, so the hidden ProcessText box starts checked.
    list().Record(0).ProcessText = true;
    TfrmWaterMark& dialog = openDialog();
    ASSERT_TRUE(dialog.SourceOpen());
    auto* pages = child<QTabWidget>(dialog, "suiPageControl1");
    // The second page is the Effect page.
    pages->setCurrentIndex(1);
    EXPECT_TRUE(pages->currentWidget()->isEnabled());
    struct Effect {
        const char* bar;
        const char* spin;
        int value;
        const char* neutral;
    };
    const Effect effects[] = {{"trcBrightness", "spedBrightness", 350, "255"},
                              {"trcContrast", "spedContrast", -30, "0"},
                              {"trcSaturation", "spedSaturation", 100, "255"},
                              {"trcExposure", "spedExposure", 512, "0"}};
    for (const Effect& effect : effects) {
        // Spin box and slider follow each other both ways. The second value, one less, shows that
        // the change did not come from the first.
        child<QSpinBox>(dialog, effect.spin)->setValue(effect.value);
        EXPECT_EQ(child<QSlider>(dialog, effect.bar)->value(), effect.value) << effect.bar;
        child<QSlider>(dialog, effect.bar)->setValue(effect.value - 1);
        EXPECT_EQ(child<QSpinBox>(dialog, effect.spin)->value(), effect.value - 1) << effect.spin;
    }
    // The hidden controls stay hidden, and take part in storing.
    for (const char* hidden :
         {"ckProcessText", "ckProcessImage", "trcAutoAdjust", "spedAutoAdjust", "rbAudioAdjust"}) {
        EXPECT_TRUE(child<QWidget>(dialog, hidden)->isHidden()) << hidden;
    }
    // Although hidden, the box shows the stored value.
    EXPECT_TRUE(child<QCheckBox>(dialog, "ckProcessText")->isChecked());
    // Reset puts every effect at its neutral value and also unchecks ProcessText.
    child<QPushButton>(dialog, "btnReset")->click();
    for (const Effect& effect : effects) {
        EXPECT_EQ(child<QSpinBox>(dialog, effect.spin)->text(), QLatin1String(effect.neutral));
    }
    EXPECT_FALSE(child<QCheckBox>(dialog, "ckProcessText")->isChecked());
    // Contrast goes up one step from the neutral 0 to 1, so the stored record shows the spin box
    // is read.
    child<QSpinBox>(dialog, "spedContrast")->stepUp();
    dialog.btnOkClick();
    const TlvFilesRecord& record = list().Record(0);
    EXPECT_EQ(record.Brightness, 255);
    EXPECT_EQ(record.Contrast, 1);
    EXPECT_EQ(record.Saturation, 255);
    EXPECT_EQ(record.Exposure, 0);
    EXPECT_FALSE(record.ProcessText);
}

TEST_F(WaterMarkDialogTest, ADragMovesTheLayerAndTheBarsLeaveANegativeLeftAlone) {
    addFiles({test::MediaPath("sample.mp4")});
    TfrmWaterMark& dialog = openDialog();
    ASSERT_TRUE(dialog.SourceOpen());
    pauseOnPicture(dialog);
    child<QSlider>(dialog, "trcTextTran")->setValue(255);
    addImage(dialog, solidImage("red.png", 60, 40, Qt::red));
    TLayerView* view = dialog.View();
    auto* horizontal = child<QSlider>(dialog, "trcTextHoriz");
    auto* vertical = child<QSlider>(dialog, "trcTextVert");
    // The position bars span the 320 x 240 picture. 130 is the left of the centred 60-wide layer.
    ASSERT_EQ(horizontal->maximum(), 320);
    ASSERT_EQ(vertical->maximum(), 240);
    EXPECT_EQ(horizontal->value(), 130);
    // Drag the layer's middle 150 picture pixels to the left, in steps as a hand would.
    const QPoint from = view->ToView(160, 120);
    const QPoint to = view->ToView(10, 130);
    QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, from);
    // Four moves of a quarter each, as a hand would.
    for (int step = 1; step <= 4; ++step) {
        QTest::mouseMove(view, from + (to - from) * step / 4);
    }
    QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, to);
    const TWmRec& layer = dialog.Layers()[0];
    // One pixel either way allows for rounding between view and picture pixels.
    EXPECT_NEAR(layer.ImageLeft, -20, 1);
    EXPECT_NEAR(layer.ImageTop, 110, 1);
    EXPECT_EQ(layer.ImageWidth, 60);
    // The bar stops at its minimum of 0, while the layer keeps its negative left.
    EXPECT_EQ(horizontal->value(), 0) << "the bar follows as far as it goes";
    EXPECT_EQ(vertical->value(), layer.ImageTop);
    const int left = layer.ImageLeft;
    // Setting the horizontal bar while the left is negative must not pull the layer back.
    horizontal->setValue(50);
    EXPECT_EQ(dialog.Layers()[0].ImageLeft, left);
    vertical->setValue(10);
    EXPECT_EQ(dialog.Layers()[0].ImageTop, 10);
    // Only the part inside the frame is drawn.
    const TBgrPicture& shown = *dialog.Preview().Shown;
    // The layer now spans x -20 to 39 and y 10 to 49. These two points are inside it: one near the
    // left edge, one at the bottom-right corner.
    EXPECT_TRUE(isRed(pixel(shown, 0, 30)));
    EXPECT_TRUE(isRed(pixel(shown, left + 59, 49)));
    // Points just right of, below and above the layer must match the undrawn source.
    for (const QPoint outside : {QPoint(left + 60, 30), QPoint(20, 50), QPoint(20, 9)}) {
        EXPECT_EQ(std::memcmp(shown.Row(outside.y()) + 3 * outside.x(),
                              dialog.Preview().Source->Row(outside.y()) + 3 * outside.x(), 3),
                  0)
            << outside.x() << ", " << outside.y();
    }

    // The bottom right grip makes it larger; with Ctrl its centre stays.
    const QPoint grip = view->ToView(left + 60, 50);
    QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, grip);
    QTest::mouseMove(view, view->ToView(left + 80, 60));
    QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, view->ToView(left + 80, 60));
    // Dragging the corner by (+20, +10) keeps the left and gives width 80 and height 50.
    EXPECT_EQ(dialog.Layers()[0].ImageLeft, left);
    EXPECT_NEAR(dialog.Layers()[0].ImageWidth, 80, 1);
    EXPECT_NEAR(dialog.Layers()[0].ImageHeight, 50, 1);
    // The press starts from the corner reached by the last drag.
    QTest::mousePress(view, Qt::LeftButton, Qt::ControlModifier, view->ToView(left + 80, 60));
    // QTest moves carry no keys: the event is made here.
    const QPoint ctrlTo = view->ToView(left + 90, 70);
    // The move is made by hand so it carries both the held left button and Ctrl.
    QMouseEvent move(QEvent::MouseMove, ctrlTo, view->mapToGlobal(ctrlTo), Qt::NoButton,
                     Qt::LeftButton, Qt::ControlModifier);
    QApplication::sendEvent(view, &move);
    QTest::mouseRelease(view, Qt::LeftButton, Qt::ControlModifier, view->ToView(left + 90, 70));
    // 10 picture pixels are 13.75 of the view's: a pixel either way.
    EXPECT_NEAR(dialog.Layers()[0].ImageWidth, 100, 2);
    // With Ctrl each edge moves by the offset of 10: left by 10 and top from 10 to 0, so width 80
    // + 20 = 100 and height 50 + 20 = 70.
    EXPECT_NEAR(dialog.Layers()[0].ImageLeft, left - 10, 1);
    EXPECT_NEAR(dialog.Layers()[0].ImageTop, 0, 1);
    EXPECT_NEAR(dialog.Layers()[0].ImageHeight, 70, 2);
    // A press on empty space drops the selection; one on the layer takes it again.
    QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, view->ToView(300, 200));
    EXPECT_EQ(dialog.SelectedLayer(), -1);
    // (20, 30) lies inside the layer.
    QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, view->ToView(20, 30));
    EXPECT_EQ(dialog.SelectedLayer(), 0);
    dialog.btnCancelClick();
}

TEST_F(WaterMarkDialogTest, APictureThatCannotBeReadIsNamedAndAddsNoRow) {
    addFiles({test::MediaPath("sample.mp4")});
    TfrmWaterMark& dialog = openDialog();
    ASSERT_TRUE(dialog.SourceOpen());
    const std::string bad = m_dir.file("not a picture.bmp");
    // A file that starts like a picture file but holds no picture.
    std::ofstream(bad) << "BM but nothing after it";
    for (const std::string& file : {bad, m_dir.file("missing.png")}) {
        m_messages.Texts.clear();
        addImage(dialog, file);
        // One warning each, naming the file that failed.
        ASSERT_EQ(m_messages.Texts.size(), 1u) << file;
        EXPECT_NE(m_messages.Texts[0].find(file), std::string::npos) << m_messages.Texts[0];
        EXPECT_EQ(m_messages.Captions[0], "Warning");
    }
    EXPECT_TRUE(dialog.Layers().empty());
    EXPECT_EQ(child<QListWidget>(dialog, "lsbox")->count(), 0);
    // Cancelling the open dialog is no error.
    m_messages.Texts.clear();
    // An empty path from the chooser is treated as a cancel and gives no message.
    addImage(dialog, "");
    EXPECT_TRUE(m_messages.Texts.empty());
    dialog.btnOkClick();
    EXPECT_TRUE(list().Record(0).WaterMarks.empty());
}

TEST_F(WaterMarkDialogTest, AStoredPictureGoneSinceIsNamedAndItsRowKept) {
    addFiles({test::MediaPath("sample.mp4")});
    TWmRec gone;
    gone.Kind = 1;
    // The picture file named here never existed.
    gone.ImageFile = m_dir.file("gone.png");
    gone.ImageWidth = 30;
    gone.ImageHeight = 20;
    gone.EndSecond = 1;
    list().Record(0).WaterMarks = {gone};
    TfrmWaterMark& dialog = openDialog();
    ASSERT_TRUE(dialog.SourceOpen());
    ASSERT_EQ(m_messages.Texts.size(), 1u);
    // The warning names the missing file.
    EXPECT_NE(m_messages.Texts[0].find(gone.ImageFile), std::string::npos);
    // The row is still listed, so OK can store it again.
    ASSERT_EQ(dialog.Layers().size(), 1u);
    pauseOnPicture(dialog);
    // A change of effect redraws the paused preview, which leaves out the unreadable layer.
    child<QSlider>(dialog, "trcBrightness")->setValue(300);
    EXPECT_EQ(dialog.Preview().Plan->Layers().size(), 0u) << "the preview leaves it out";
    dialog.btnOkClick();
    ASSERT_EQ(list().Record(0).WaterMarks.size(), 1u);
    EXPECT_EQ(list().Record(0).WaterMarks[0].ImageFile, gone.ImageFile);
    // The stored layer keeps its file and its range unchanged.
    EXPECT_EQ(list().Record(0).WaterMarks[0].EndSecond, 1);
}

TEST_F(WaterMarkDialogTest, TheEndOfPlaybackKeepsTheChosenLayerAndItsEditor) {
    addFiles({test::MediaPath("sample.mp4")});
    TfrmWaterMark& dialog = openDialog();
    ASSERT_TRUE(dialog.SourceOpen());
    // A real click gives the button the focus, as a hand would.
    QTest::mouseClick(child<QPushButton>(dialog, "btnAddText"), Qt::LeftButton);
    auto* editor = child<QLineEdit>(dialog, "edt1");
    ASSERT_TRUE(editor->isVisible());
    ASSERT_EQ(dialog.SelectedLayer(), 0);
    // The play button is enabled again only once playback has ended.
    ASSERT_TRUE(waitFor([&] { return child<QPushButton>(dialog, "spdBtnPlay")->isEnabled(); }))
        << "played to its end";
    EXPECT_EQ(dialog.SelectedLayer(), 0);
    EXPECT_TRUE(editor->isVisible());
    // At the end of playback the seek bar is disabled, while the selection and the open editor
    // stay.
    EXPECT_FALSE(child<QSlider>(dialog, "trcPreview")->isEnabled());
}

TEST_F(WaterMarkDialogTest, AStepShowsThePictureThePlayerShows) {
    addFiles({test::MakeClip(m_dir, "steps.mp4", "testsrc=size=160x120:rate=25:duration=3")});
    TfrmWaterMark& dialog = openDialog();
    ASSERT_TRUE(dialog.SourceOpen());
    pauseOnPicture(dialog);
    // From exactly 1 s, each step moves one picture of 40000 at 25 pictures a second.
    dialog.Player().Seek(0, true, 1000000);
    for (const std::int64_t expected : {1040000, 1080000}) {
        child<QPushButton>(dialog, "spdBtnStepForward")->click();
        ASSERT_TRUE(waitFor([&] { return dialog.Preview().PtsUs == expected; }))
            << "the view shows " << dialog.Preview().PtsUs;
    }
    child<QPushButton>(dialog, "spdBtnStepBack")->click();
    ASSERT_TRUE(waitFor([&] { return dialog.Preview().PtsUs == 1040000; }));
    // The wait shows that no picture decoded ahead replaces the one the step shows.
    QTest::qWait(200);
    EXPECT_EQ(dialog.Preview().PtsUs, 1040000) << "not a picture decoded ahead";
    EXPECT_EQ(dialog.Player().CurrentPosition(), 1040000);
}

TEST_F(WaterMarkDialogTest, TheInPlaceEditorRenamesTheTextAndResizesItsBox) {
    addFiles({test::MediaPath("sample.mp4")});
    TfrmWaterMark& dialog = openDialog();
    ASSERT_TRUE(dialog.SourceOpen());
    // Checked before adding, so the new text layer takes Bold.
    child<QCheckBox>(dialog, "suiChkBold")->setChecked(true);
    // As a hand would: the button keeps the focus it took until the editor opens.
    QTest::mouseClick(child<QPushButton>(dialog, "btnAddText"), Qt::LeftButton);
    auto* editor = child<QLineEdit>(dialog, "edt1");
    ASSERT_TRUE(editor->isVisible());
    EXPECT_EQ(editor->text(), QStringLiteral("Add Text"));
    // The width of the default "Add Text" box.
    const int wide = dialog.Layers()[0].TextWidth;
    QTest::keyClicks(editor, "Hi");
    EXPECT_EQ(dialog.Layers()[0].Text, "Hi");
    EXPECT_EQ(child<QListWidget>(dialog, "lsbox")->item(0)->text(), QStringLiteral("Hi"));
    // "Hi" needs less room, so the box shrinks as the text is typed.
    EXPECT_LT(dialog.Layers()[0].TextWidth, wide);
    // The defaults of an empty list: size 26, blue on green, weight 125.
    const TWmRec& layer = dialog.Layers()[0];
    EXPECT_EQ(layer.Font.Size, 26);
    EXPECT_EQ(layer.Font.Color, 0xFF0000u);
    EXPECT_EQ(layer.Font.Styles, TWmFont::Bold);
    EXPECT_TRUE(layer.HasBackColor);
    EXPECT_EQ(layer.BackColor, 0x008000u);
    EXPECT_EQ(layer.TextOpacity, 125);
    // The box is exactly the extent of the text in the layer's font.
    EXPECT_EQ(QSize(layer.TextWidth, layer.TextHeight),
              TextExtent(layer.Font, QStringLiteral("Hi")));
    // Return closes the editor. The layer count shows it pressed no dialog button.
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_FALSE(editor->isVisible());
    EXPECT_EQ(dialog.Layers().size(), 1u) << "Return pressed no button";
    // Italic adds to Bold, and the rb2 click leaves the stored layer with no back colour.
    child<QCheckBox>(dialog, "suiChkItalic")->click();
    child<QRadioButton>(dialog, "rb2")->click();
    dialog.btnOkClick();
    const TWmRec& stored = list().Record(0).WaterMarks.at(0);
    EXPECT_EQ(stored.Text, "Hi");
    EXPECT_EQ(stored.Kind, 0);
    EXPECT_EQ(stored.Font.Styles, TWmFont::Bold | TWmFont::Italic);
    EXPECT_FALSE(stored.HasBackColor);
    // A new layer runs to the end of the two-second source.
    EXPECT_EQ(stored.EndSecond, 2);
}

TEST_F(WaterMarkDialogTest, ThePreviewIsThePlanTheBatchDrawsOnTheSameFrame) {
    addFiles({test::MediaPath("sample.mp4")});
    TfrmWaterMark& dialog = openDialog();
    ASSERT_TRUE(dialog.SourceOpen());
    pauseOnPicture(dialog);
    dialog.btnAddTextClick();
    // Return closes the in-place editor before the image is added.
    QTest::keyClick(child<QLineEdit>(dialog, "edt1"), Qt::Key_Return);
    addImage(dialog, solidImage("red.png", 40, 30, Qt::red));
    child<QSlider>(dialog, "trcTextVert")->setValue(10);
    child<QSlider>(dialog, "trcBrightness")->setValue(350);
    child<QSlider>(dialog, "trcContrast")->setValue(15);
    // A copy of the shown picture taken before the opacity edit.
    const TBgrPicture before = *dialog.Preview().Shown;
    child<QSlider>(dialog, "trcTextTran")->setValue(200);
    // The paused picture is redrawn at once, so its bytes change.
    EXPECT_NE(std::memcmp(before.Data(), dialog.Preview().Shown->Data(),
                          before.Stride() * before.Height()),
              0)
        << "a paused picture shows the edit";
    dialog.btnOkClick();
    const TlvFilesRecord& record = list().Record(0);
    ASSERT_EQ(record.WaterMarks.size(), 2u);
    expectPreviewIsThePlan(dialog, record);
}

TEST_F(WaterMarkDialogTest, WhilePlayingTheNextPictureTakesTheEditAndTheEffectPageHasNoLayers) {
    const std::string clip =
        test::MakeClip(m_dir, "grey.mp4", "color=c=0x808080:size=160x120:rate=25:duration=8");
    addFiles({clip});
    TfrmWaterMark& dialog = openDialog();
    ASSERT_TRUE(dialog.SourceOpen());
    // Fully opaque, so the layer's middle pixel is plainly red.
    child<QSlider>(dialog, "trcTextTran")->setValue(255);
    addImage(dialog, solidImage("red.png", 20, 20, Qt::red));
    ASSERT_TRUE(waitFor([&] { return dialog.Preview().Source != nullptr; }));
    // Waits for a picture later than pts that also passes check. A picture drawn before the edit
    // cannot pass.
    const auto drawnAfter = [&](std::int64_t pts, auto&& check) {
        return waitFor([&] {
            const auto& preview = dialog.Preview();
            return preview.PtsUs > pts && check(*preview.Shown);
        });
    };
    // A pts of -1 lets even the first picture, at 0, count.
    EXPECT_TRUE(
        drawnAfter(-1, [](const TBgrPicture& shown) { return isRed(pixel(shown, 80, 60)); }));
    // Only the hook draws new pictures while playing: a later one shows the edit.
    child<QSlider>(dialog, "trcBrightness")->setValue(0);
    // With brightness 0 the table T[j] = (256 + 0 x j) / 256 is 1 for every byte, so the grey
    // corner turns all but black.
    EXPECT_TRUE(drawnAfter(dialog.Preview().PtsUs, [](const TBgrPicture& shown) {
        const TBgr corner = pixel(shown, 5, 5);
        return corner.R < 10 && corner.G < 10 && corner.B < 10;
    }));
    // On the Effect page the preview plan draws effects only, so the red layer disappears.
    child<QTabWidget>(dialog, "suiPageControl1")->setCurrentIndex(1);
    EXPECT_TRUE(drawnAfter(dialog.Preview().PtsUs,
                           [](const TBgrPicture& shown) { return !isRed(pixel(shown, 80, 60)); }));
    EXPECT_TRUE(dialog.Preview().Plan->Layers().empty());
    dialog.btnCancelClick();
}

TEST_F(WaterMarkDialogTest, ADVDTitleRowPlaysItsOwnTitle) {
    addDVDRow(2, 0, 0);
    TfrmWaterMark& dialog = openDialog();
    ASSERT_TRUE(dialog.SourceOpen()) << ::testing::PrintToString(m_messages.Texts);
    // The bars span the title's 720 x 480 picture.
    EXPECT_EQ(child<QSlider>(dialog, "trcTextHoriz")->maximum(), 720);
    EXPECT_EQ(child<QSlider>(dialog, "trcTextVert")->maximum(), 480);
    pauseOnPicture(dialog);
    dialog.btnAddTextClick();
    dialog.btnOkClick();
    // The layer goes to the row the dialog opened on, and the other row stays empty.
    EXPECT_EQ(list().Record(1).WaterMarks.size(), 1u);
    EXPECT_TRUE(list().Record(0).WaterMarks.empty());
}

TEST_F(WaterMarkDialogTest, HelpOpensTheHelpPage) {
    addFiles({test::MediaPath("sample.mp4")});
    TfrmWaterMark& dialog = openDialog();
    child<QPushButton>(dialog, "btnHelp")->click();
    // The fixture records each opened link instead of opening it.
    ASSERT_EQ(m_urls.size(), 1u);
    EXPECT_EQ(m_urls[0], GlobalObject()->HelpUrl());
    dialog.btnCancelClick();
}

TEST_F(WaterMarkDialogTest, BothMenuItemsNeedASelectedRowAndMakeANewDialog) {
    const auto enabled = [this](const char* menuName, const char* itemName) {
        auto* menu = m_window->findChild<QMenu*>(QLatin1String(menuName));
        // The menus decide what is enabled as they are about to show, so the signal is sent before
        // reading.
        emit menu->aboutToShow();
        auto* item = m_window->findChild<QAction*>(QLatin1String(itemName));
        return item->isEnabled();
    };
    EXPECT_FALSE(enabled("Edit2", "WaterMark1"));
    EXPECT_FALSE(enabled("suiPopupMenu1", "WaterMark2"));
    addFiles({test::MediaPath("sample.mp4")});
    EXPECT_TRUE(enabled("Edit2", "WaterMark1"));
    EXPECT_TRUE(enabled("suiPopupMenu1", "WaterMark2"));
    // With no row selected both items are disabled, and a direct call makes no dialog.
    list().SelectRow(-1);
    EXPECT_FALSE(enabled("Edit2", "WaterMark1"));
    m_window->WaterMark2Click();
    EXPECT_EQ(m_window->WaterMarkDialog(), nullptr);

    list().SelectRow(0);
    ASSERT_TRUE(enabled("suiPopupMenu1", "WaterMark2"));
    m_window->findChild<QAction*>(QStringLiteral("WaterMark2"))->trigger();
    // A guarded pointer goes null once the dialog it watches is deleted.
    QPointer<TfrmWaterMark> first = m_window->WaterMarkDialog();
    ASSERT_FALSE(first.isNull());
    ASSERT_TRUE(waitFor([&] { return first->SourceOpen(); }));
    EXPECT_TRUE(first->windowTitle().startsWith(QStringLiteral("Water Mark  ")));
    first->btnCancelClick();
    ASSERT_TRUE(enabled("Edit2", "WaterMark1"));
    m_window->findChild<QAction*>(QStringLiteral("WaterMark1"))->trigger();
    // Opening again deleted the first dialog and made a new one.
    EXPECT_TRUE(first.isNull());
    ASSERT_TRUE(waitFor([&] { return m_window->WaterMarkDialog()->SourceOpen(); }));
    m_window->WaterMarkDialog()->btnCancelClick();
}

// Both pages with a text and an image layer, for a look by eye.
TEST_F(WaterMarkDialogTest, Screenshots) {
    QDir().mkpath(QStringLiteral(KESTREL_SCREENSHOT_DIR));
    addFiles({test::MediaPath("sample.mp4")});
    TfrmWaterMark& dialog = openDialog();
    ASSERT_TRUE(dialog.SourceOpen());
    // Playing past half a second gives a picture other than the first for the screenshots.
    ASSERT_TRUE(waitFor([&] { return dialog.Player().CurrentPosition() > 500000; }));
    dialog.spdBtnPauseClick();
    dialog.btnAddTextClick();
    QTest::keyClicks(child<QLineEdit>(dialog, "edt1"), "Kestrel");
    QTest::keyClick(child<QLineEdit>(dialog, "edt1"), Qt::Key_Return);
    child<QSlider>(dialog, "trcTextVert")->setValue(20);
    child<QSlider>(dialog, "trcTextTran")->setValue(230);
    QImage logo(80, 60, QImage::Format_ARGB32);
    // A transparent background, so only the orange ellipse covers the frame.
    logo.fill(Qt::transparent);
    {
        QPainter painter(&logo);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setBrush(QColor(230, 120, 0));
        painter.drawEllipse(logo.rect().adjusted(2, 2, -2, -2));
    }
    ASSERT_TRUE(logo.save(QString::fromStdString(m_dir.file("logo.png"))));
    addImage(dialog, m_dir.file("logo.png"));
    child<QSlider>(dialog, "trcTextVert")->setValue(160);
    // Lets the preview redraw before the dialog is grabbed.
    QTest::qWait(100);
    EXPECT_TRUE(dialog.grab().save(QStringLiteral(KESTREL_SCREENSHOT_DIR "/watermark-page.png")));
    child<QTabWidget>(dialog, "suiPageControl1")->setCurrentIndex(1);
    // The effect values are set on the Effect page so its screenshot shows them applied.
    child<QSlider>(dialog, "trcSaturation")->setValue(60);
    child<QSlider>(dialog, "trcBrightness")->setValue(330);
    QTest::qWait(100);
    EXPECT_TRUE(dialog.grab().save(QStringLiteral(KESTREL_SCREENSHOT_DIR "/watermark-effect.png")));
    dialog.btnCancelClick();
}

} // namespace
} // namespace kestrel
