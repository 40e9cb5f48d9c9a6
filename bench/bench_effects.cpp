// The cost of effects and watermark layers drawn by the conversion hook, against the same
// conversion without a hook and against the ffmpeg CLI's eq + drawtext + overlay.
#include "bench_effects.h"

#include "bench_task.h"
#include "editing/EffectPlan.h"
#include "editing/QtLayerSource.h"
#include "engine/component/Transcoder.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <cstdio>
#include <cstdlib>

namespace kestrel::bench {

namespace {

constexpr char kImage[] = "/tmp/kestrel-bench-layer.png";

// A 200 x 100 picture with a soft alpha edge, so the blend with coverage is measured.
void writeLayerPicture() {
    QImage image(200, 100, QImage::Format_ARGB32);
    for (int y = 0; y < 100; ++y) {
        for (int x = 0; x < 200; ++x) {
            image.setPixel(x, y, qRgba(40 + x, 200 - y, 90, std::min(255, 60 + x)));
        }
    }
    image.save(kImage);
}

TlvFilesRecord benchRecord() {
    TlvFilesRecord record;
    record.Brightness = 300;
    record.Contrast = 20;
    record.Saturation = 300;
    record.Exposure = 40;
    TWmRec text;
    text.Text = "Kestrel benchmark";
    text.Font.Name = "DejaVu Sans";
    text.Font.Size = 26;
    text.Font.Color = 0x0000FFFF;
    text.TextLeft = 20;
    text.TextTop = 400;
    text.TextWidth = 400;
    text.TextHeight = 48;
    text.TextOpacity = 200;
    text.EndSecond = 3600;
    TWmRec image;
    image.Kind = 1;
    image.ImageFile = kImage;
    image.ImageLeft = 500;
    image.ImageTop = 20;
    image.ImageWidth = 200;
    image.ImageHeight = 100;
    image.ImageOpacity = 255;
    image.EndSecond = 3600;
    record.WaterMarks = {text, image};
    return record;
}

} // namespace

int ConvertWithEffects(int argc, char** argv, const char* input, const char* output,
                       const char* options, const char* filters) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QGuiApplication application(argc, argv);
    writeLayerPicture();
    TQtLayerSource layers;
    const std::shared_ptr<const TEffectPlan> plan = BuildEffectPlan(benchRecord(), layers);
    return RunEngineTask(
        input, output,
        [&plan](TCustomTranscoder& task) {
            task.SetOnCustomHook([&plan](TCustomTranscoder&, THookFrame& frame) {
                plan->Apply(*frame.Bitmap, frame.PTS);
            });
        },
        [options, filters](TCustomTranscoder& task) {
            task.ApplyOptionText(options, true);
            task.ApplyOption("vf", filters);
        });
}

std::vector<std::string> FfmpegEffects(const std::string& input, const std::string& output) {
    // The closest filters: eq for the colour values, drawtext for the text, overlay for the
    // picture, then the same crop, scale and pad as the conversion.
    return {"ffmpeg",
            "-v",
            "error",
            "-y",
            "-i",
            input,
            "-i",
            kImage,
            "-filter_complex",
            "[0:v]eq=brightness=0.05:contrast=1.2:saturation=1.17,"
            "drawtext=text='Kestrel benchmark':fontfile=/usr/share/fonts/truetype/dejavu/"
            "DejaVuSans.ttf:fontsize=35:fontcolor=yellow@0.78:x=20:y=400[t];"
            "[t][1:v]overlay=500:20,crop=720:480:0:0,scale=320:212,pad=320:240:0:14[v]",
            "-map",
            "[v]",
            "-map",
            "0:a",
            "-c:v",
            "libx264",
            "-b:v",
            "1000k",
            "-c:a",
            "aac",
            "-b:a",
            "128k",
            output};
}

} // namespace kestrel::bench
