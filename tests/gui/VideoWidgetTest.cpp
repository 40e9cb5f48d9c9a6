// The player's Qt surface: pictures presented from another thread show letterboxed, bars are
// black, a resize reaches the player, a click takes the focus.
#include "ui/VideoWidget.h"

#include "engine/media/LibraryLoader.h"
#include "engine/media/MediaApi.h"
#include "player/MediaPlayer.h"

#include <QApplication>
#include <QDir>
#include <QTest>

#include <gtest/gtest.h>

#include <cstring>
#include <thread>

namespace kestrel {
namespace {

// A picture of one colour, given as studio-range luma and chroma.
TVideoPicturePtr SolidPicture(int width, int height, int y, int u, int v, double aspect) {
    AVFrame* frame = av().util.av_frame_alloc();
    frame->format = AV_PIX_FMT_YUV420P;
    frame->width = width;
    frame->height = height;
    av().util.av_frame_get_buffer(frame, 0);
    for (int row = 0; row < height; ++row) {
        std::memset(frame->data[0] + row * frame->linesize[0], y, width);
    }
    for (int row = 0; row < height / 2; ++row) {
        std::memset(frame->data[1] + row * frame->linesize[1], u, width / 2);
        std::memset(frame->data[2] + row * frame->linesize[2], v, width / 2);
    }
    auto picture = std::make_shared<TVideoPicture>();
    picture->Frame = std::shared_ptr<const AVFrame>(frame, [](const AVFrame* done) {
        AVFrame* owned = const_cast<AVFrame*>(done);
        av().util.av_frame_free(&owned);
    });
    picture->DisplayAspect = aspect;
    picture->PtsUs = 0;
    return picture;
}

bool IsRed(QRgb pixel) {
    return qRed(pixel) > 220 && qGreen(pixel) < 30 && qBlue(pixel) < 30;
}

// Opaque black: a bar left unpainted grabs as transparent.
bool IsBlack(QRgb pixel) {
    return pixel == qRgb(0, 0, 0);
}

class VideoWidgetTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(LibraryLoader().LoadLibs(kEngineLibraries)) << LibraryLoader().LastError();
    }
    // Presents from a thread of its own, as the player's display thread does, then lets the
    // queued repaint run.
    QImage PresentAndGrab(TVideoWidget& widget, TVideoPicturePtr picture) {
        std::thread display([&] { widget.Present(std::move(picture)); });
        display.join();
        QApplication::processEvents();
        return widget.grab().toImage();
    }
};

TEST_F(VideoWidgetTest, APictureFromAnotherThreadShowsLetterboxedWithBlackBars) {
    TVideoWidget widget;
    widget.resize(400, 200);
    widget.show();
    // Stale pixels that unpainted bars would keep.
    widget.setStyleSheet("background: white");
    const QImage wide = PresentAndGrab(widget, SolidPicture(160, 120, 81, 90, 240, 4.0 / 3.0));
    QDir().mkpath(QStringLiteral(KESTREL_SCREENSHOT_DIR));
    ASSERT_TRUE(wide.save(QStringLiteral(KESTREL_SCREENSHOT_DIR "/video-widget-pillarbox.png")));
    // 4:3 in 400 x 200: 266 x 200 from x = 67.
    EXPECT_TRUE(IsRed(wide.pixel(200, 100)));
    EXPECT_TRUE(IsRed(wide.pixel(68, 5)));
    EXPECT_TRUE(IsRed(wide.pixel(331, 195)));
    EXPECT_TRUE(IsBlack(wide.pixel(65, 100)));
    EXPECT_TRUE(IsBlack(wide.pixel(334, 100)));
    EXPECT_TRUE(IsBlack(wide.pixel(2, 2)));

    widget.resize(200, 400);
    const QImage tall = PresentAndGrab(widget, SolidPicture(160, 120, 81, 90, 240, 16.0 / 9.0));
    ASSERT_TRUE(tall.save(QStringLiteral(KESTREL_SCREENSHOT_DIR "/video-widget-letterbox.png")));
    // 16:9 in 200 x 400: 200 x 112 from y = 144.
    EXPECT_TRUE(IsRed(tall.pixel(100, 200)));
    EXPECT_TRUE(IsRed(tall.pixel(100, 145)));
    EXPECT_TRUE(IsBlack(tall.pixel(100, 142)));
    EXPECT_TRUE(IsBlack(tall.pixel(100, 258)));

    // A repaint without a new picture keeps the last one.
    widget.repaint();
    EXPECT_TRUE(IsRed(widget.grab().toImage().pixel(100, 200)));
}

TEST_F(VideoWidgetTest, AResizeReachesThePlayerAndAClickTakesTheFocus) {
    TMediaPlayer player;
    TVideoWidget widget;
    widget.SetPlayer(&player);
    widget.resize(300, 150);
    widget.show();
    QApplication::processEvents();
    EXPECT_EQ(player.ScreenWidth(), 300);
    EXPECT_EQ(player.ScreenHeight(), 150);
    EXPECT_EQ(widget.Size().Width, 300);
    EXPECT_EQ(widget.Size().Height, 150);

    QWidget other;
    other.setFocusPolicy(Qt::StrongFocus);
    other.show();
    other.activateWindow();
    other.setFocus();
    QTest::mouseClick(&widget, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_TRUE(widget.hasFocus());
}

} // namespace
} // namespace kestrel
