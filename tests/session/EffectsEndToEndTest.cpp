// Effects and a watermark layer through a whole batch: a file row and a DVD title row queued by
// the batch builder, converted by the engine with the batch hook, and the output decoded.
#include "session/EffectHook.h"
#include "dvd/DVDPlugIn.h"
#include "editing/MediaLayerSource.h"
#include "session/FileBatch.h"
#include "session/RowSource.h"
#include "Mp4Profile.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <sstream>

namespace kestrel {
namespace {

constexpr int kWidth = 320; // the decoded output, scaled so both rows compare alike
constexpr int kHeight = 240;
constexpr int kFps = 25;

struct TPicture {
    double Seconds;
    std::string Rgb;
};

struct RowCase {
    const char* name;
    bool dvd;
    // The layer in source pixels, and a point of the output well inside it.
    int left, top, width, height;
    int insideX, insideY;
};

class EffectsEndToEndTest : public testing::TestWithParam<RowCase> {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_engine.LoadLibraries("")) << m_engine.LastError();
        test::WriteMp4Profile(m_dir, 2000, 48000);
        test::RunCommand("ffmpeg -v error -y -f lavfi -i color=c=red:size=40x30 -frames:v 1 '" +
                         m_dir.file("red.png") + "'");
        test::RunCommand(
            "ffmpeg -v error -y -f lavfi -i color=c=0x606060:size=160x120:rate=25:duration=3 "
            "-f lavfi -i sine=duration=3 -c:v libx264 -preset veryfast -pix_fmt yuv420p -c:a aac "
            "'" +
            m_dir.file("grey.mp4") + "'");
        m_engine.SetOnCustomHook([this](TEngine&, THookInfo& info) {
            ++m_hooked;
            m_hook.Apply(info);
        });
        if (GetParam().dvd) {
            ASSERT_TRUE(LoadDVDPlugIn(KESTREL_PLUGIN_DIR, "test")) << DVDLastError();
        }
    }

    // Converts the row and returns its output's pictures as RGB with their times.
    std::vector<TPicture> convert(const TlvFilesRecord& record) {
        TBatchBuilder batch(m_engine, m_store, 5, m_dir.file("out"), m_messages);
        batch.SetLayerSource(&m_layers);
        if (GetParam().dvd) {
            const std::string disc = test::MediaPath("dvd");
            EXPECT_EQ(DVDEnumTitle(disc), 2);
            TDVDTitleInfo info;
            EXPECT_TRUE(DVDGetTitle(record.TitleIndex, info));
            const TRowInput prepared = PrepareRowSource(record, disc);
            TInputOptions input;
            input.FileName = prepared.FileName;
            input.ExtraOptions = prepared.ExtraOptions;
            TOutputOptions output;
            output.FileName = batch.OutputName("DVD Title 1");
            TSourcePicture picture{1, info.Width, info.Height, 0, {}};
            BuildDVDOutputOptions(record, 5, output, picture, input, m_store, m_messages);
            EXPECT_EQ(batch.Queue(0, "DVD Title 1", record, input, output, 3'000'000),
                      std::nullopt);
        } else {
            EXPECT_EQ(batch.AddFile(0, record), std::nullopt);
        }
        if (batch.Tasks().size() != 1) {
            return {};
        }
        m_plan = batch.Tasks()[0].Plan;
        m_hook.SetTasks(batch.Tasks());
        m_hooked = 0;
        m_engine.StartTask(0);
        m_engine.ClearTasks();
        const std::string output = batch.Tasks()[0].Output;
        const std::string raw = test::RunCommand("ffmpeg -nostdin -v error -i '" + output +
                                                 "' -fps_mode passthrough -vf scale=320:240 "
                                                 "-f rawvideo -pix_fmt rgb24 -");
        std::istringstream times(test::RunCommand(
            "ffprobe -v error -select_streams v -show_entries frame=best_effort_timestamp_time "
            "-of csv=p=0 '" +
            output + "'"));
        std::vector<TPicture> frames;
        const std::size_t size = kWidth * kHeight * 3;
        std::string line;
        std::size_t at = 0;
        while (at + size <= raw.size() && std::getline(times, line)) {
            if (line.empty()) {
                continue; // the side data of a frame
            }
            frames.push_back({std::atof(line.c_str()), raw.substr(at, size)});
            at += size;
        }
        return frames;
    }

    TlvFilesRecord row() const {
        TlvFilesRecord record;
        if (GetParam().dvd) {
            record.TitleIndex = 0;
            record.AudioStreamId = 128;
        } else {
            record.SourceFile = m_dir.file("grey.mp4");
        }
        return record;
    }

    test::TempDir m_dir;
    TEngine m_engine;
    TProfileStore m_store{m_dir.file("kestrelformat.ini"), m_dir.file("kestrel.ini")};
    test::RecordingMessages m_messages;
    TMediaLayerSource m_layers;
    TEffectHook m_hook;
    std::shared_ptr<const TEffectPlan> m_plan;
    std::atomic<int> m_hooked{0};
};

struct Rgb {
    int r, g, b;
};

Rgb at(const std::string& frame, int x, int y) {
    const std::size_t i = (static_cast<std::size_t>(y) * kWidth + x) * 3;
    return {static_cast<unsigned char>(frame[i]), static_cast<unsigned char>(frame[i + 1]),
            static_cast<unsigned char>(frame[i + 2])};
}

// Of the lower half's channel values that the plain conversion has between dark and bright,
// the share that the edited one raised clearly (brightness 350 scales them by about 1.37).
double raisedShare(const std::string& edited, const std::string& plain) {
    int middle = 0;
    int raised = 0;
    for (std::size_t i = static_cast<std::size_t>(kHeight / 2) * kWidth * 3; i < plain.size();
         ++i) {
        const int before = static_cast<unsigned char>(plain[i]);
        if (before < 30 || before > 170) {
            continue;
        }
        ++middle;
        raised += static_cast<unsigned char>(edited[i]) > before + 8 ? 1 : 0;
    }
    return middle > 0 ? static_cast<double>(raised) / middle : 0;
}

TEST_P(EffectsEndToEndTest, TheLayerIsRedInItsSecondOnlyAndTheRestIsBrighter) {
    const RowCase& c = GetParam();
    const std::vector<TPicture> plain = convert(row());
    EXPECT_EQ(m_plan, nullptr);
    EXPECT_EQ(m_hooked.load(), 0); // a neutral row asks for no hook

    TlvFilesRecord edited = row();
    edited.Brightness = 350;
    TWmRec blank; // a blank first layer must not hide the image after it
    TWmRec red;
    red.Kind = 1;
    red.ImageFile = m_dir.file("red.png");
    red.ImageLeft = c.left;
    red.ImageTop = c.top;
    red.ImageWidth = c.width;
    red.ImageHeight = c.height;
    red.ImageOpacity = 255;
    red.StartSecond = 1;
    red.EndSecond = 1;
    edited.WaterMarks = {blank, red};
    const std::vector<TPicture> hooked = convert(edited);
    EXPECT_NE(m_plan, nullptr);
    EXPECT_GT(m_hooked.load(), 0);

    ASSERT_EQ(plain.size(), hooked.size());
    ASSERT_GE(hooked.size(), static_cast<std::size_t>(2.5 * kFps));
    int checked = 0;
    for (std::size_t frame = 0; frame < hooked.size(); ++frame) {
        // Frames well inside each second; at the edges it depends on which source frame an
        // output frame shows.
        const double seconds = hooked[frame].Seconds;
        const double inSecond = seconds - static_cast<int>(seconds);
        if (inSecond < 0.15 || inSecond > 0.85) {
            continue;
        }
        ++checked;
        const Rgb inside = at(hooked[frame].Rgb, c.insideX, c.insideY);
        const bool isRed = inside.r > 200 && inside.g < 60 && inside.b < 60;
        EXPECT_EQ(isRed, static_cast<int>(seconds) == 1)
            << seconds << " s: " << inside.r << "," << inside.g << "," << inside.b;
        EXPECT_GT(raisedShare(hooked[frame].Rgb, plain[frame].Rgb), 0.8) << seconds << " s";
    }
    EXPECT_GT(checked, 2 * kFps);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, EffectsEndToEndTest,
    // The file is 160x120, doubled; the DVD title 720x480, scaled by 4/9 and 1/2.
    testing::Values(RowCase{"FileRow", false, 20, 20, 40, 30, 80, 70},
                    RowCase{"DVDTitleRow", true, 90, 60, 180, 120, 80, 60}),
    [](const auto& param) { return std::string(param.param.name); });

} // namespace
} // namespace kestrel
