// Building a batch's tasks: the hook request, the planned length, trims, names unique within the
// batch and sources that fail without being queued.
#include "session/FileBatch.h"
#include "common/TimeText.h"
#include "dvd/DVDPlugIn.h"
#include "editing/MediaLayerSource.h"
#include "session/DVDTitles.h"
#include "session/ProgressText.h"
#include "Mp4Profile.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <filesystem>
#include <optional>

namespace kestrel {
namespace {

// Tests how a batch's tasks are built from file rows and DVD title rows. Table-driven cases check
// NeedsCustomHook, PlannedLength and the chapter span and trim text of a title row as plain
// functions of a record, with chapter lengths read from the test disc. The BatchBuilderTest
// fixture loads the engine's libraries, writes an mp4 profile and installs a hook that only counts
// its calls, so a test sees whether a queued task asked for the hook. Each builder queues into the
// same engine, and tests run task 0 and clear the engine's tasks before the next builder, so task
// 0 is always the one just queued. The zoom test needs no engine, only profile files written to a
// temporary directory.
constexpr std::int64_t kSecond = 1000000;

// One hook case: edit changes a default record, and hook is the answer NeedsCustomHook must give
// for it.
struct HookCase {
    const char* name;
    void (*edit)(TlvFilesRecord&);
    bool hook;
};

class NeedsCustomHookTest : public testing::TestWithParam<HookCase> {};

// Per the table, the hook is asked for on any set brightness, contrast, saturation or exposure, or
// a layer with something to draw; crop alone and blank layers ask for none.
TEST_P(NeedsCustomHookTest, OnlyForSomethingToDraw) {
    TlvFilesRecord record;
    GetParam().edit(record);
    EXPECT_EQ(NeedsCustomHook(record), GetParam().hook);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NeedsCustomHookTest,
    testing::Values(HookCase{"Neutral", [](TlvFilesRecord&) {}, false},
                    HookCase{"Brightness", [](TlvFilesRecord& r) { r.Brightness = 256; }, true},
                    HookCase{"Contrast", [](TlvFilesRecord& r) { r.Contrast = -1; }, true},
                    HookCase{"Saturation", [](TlvFilesRecord& r) { r.Saturation = 0; }, true},
                    HookCase{"Exposure", [](TlvFilesRecord& r) { r.Exposure = 10; }, true},
                    HookCase{"CropAlone", [](TlvFilesRecord& r) { r.CropTop = 8; }, false},
                    HookCase{"BlankLayers", [](TlvFilesRecord& r) { r.WaterMarks.resize(3); },
                             false},
                    HookCase{"ImageKindWithOnlyAText",
                             [](TlvFilesRecord& r) {
                                 // An image-kind layer that holds only text expects no hook, so a
                                 // layer's text does not count when its kind is image.
                                 r.WaterMarks.resize(1);
                                 r.WaterMarks[0].Kind = 1;
                                 r.WaterMarks[0].Text = "x";
                             },
                             false},
                    HookCase{"TextLayer",
                             [](TlvFilesRecord& r) {
                                 r.WaterMarks.resize(1);
                                 r.WaterMarks[0].Text = "x";
                             },
                             true},
                    HookCase{"ImageAfterABlankLayer",
                             [](TlvFilesRecord& r) {
                                 // The first layer stays blank and the second holds the image: a
                                 // blank layer does not end the search for something to draw.
                                 r.WaterMarks.resize(2);
                                 r.WaterMarks[1].Kind = 1;
                                 r.WaterMarks[1].ImageFile = "logo.bmp";
                             },
                             true}),
    [](const auto& param) { return std::string(param.param.name); });

// All values in microseconds; a durationUs of -1 stands for a source of unknown length.
struct LengthCase {
    const char* name;
    std::int64_t trimStart, trimLength, durationUs, planned;
};

class PlannedLengthTest : public testing::TestWithParam<LengthCase> {};

// Worked cases: 60 s trimmed from 20 s leaves 40 s; a 30 s trim from 50 s is clipped to the 10 s
// left; a start past the end gives 0, not a negative; an unknown length stays -1 unless a trim
// length gives the answer.
TEST_P(PlannedLengthTest, WhatTheTaskConverts) {
    TlvFilesRecord record;
    record.TrimStart = GetParam().trimStart;
    record.TrimLength = GetParam().trimLength;
    EXPECT_EQ(PlannedLength(record, GetParam().durationUs), GetParam().planned);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PlannedLengthTest,
    testing::Values(
        LengthCase{"Whole", 0, 0, 60 * kSecond, 60 * kSecond},
        LengthCase{"AfterStart", 20 * kSecond, 0, 60 * kSecond, 40 * kSecond},
        LengthCase{"TrimLength", 20 * kSecond, 10 * kSecond, 60 * kSecond, 10 * kSecond},
        LengthCase{"TrimPastTheEnd", 50 * kSecond, 30 * kSecond, 60 * kSecond, 10 * kSecond},
        LengthCase{"StartPastTheEnd", 70 * kSecond, 0, 60 * kSecond, 0},
        LengthCase{"UnknownLength", 0, 0, -1, -1},
        LengthCase{"UnknownWithTrim", 0, 5 * kSecond, -1, 5 * kSecond}),
    [](const auto& param) { return std::string(param.param.name); });

class BatchBuilderTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_engine.LoadLibraries("")) << m_engine.LastError();
        test::WriteMp4Profile(m_dir);
        // Counts each call and sets Update to false, so the task asks for the hook but the frames
        // are left unchanged; the counter is atomic because the engine invokes it, not the test
        // body.
        m_engine.SetOnCustomHook([this](TEngine&, THookInfo& info) {
            ++m_hooked;
            info.Update = false;
        });
    }

    TBatchBuilder builder() {
        return TBatchBuilder(m_engine, m_store, 5, m_dir.file("out"), m_messages);
    }

    // The container duration in seconds as ffprobe reports it; atof gives 0 when the output holds
    // no number.
    double probedSeconds(const std::string& file) {
        return std::atof(test::RunCommand("ffprobe -v error -show_entries format=duration -of "
                                          "csv=p=0 '" +
                                          file + "'")
                             .c_str());
    }

    test::TempDir m_dir;
    TEngine m_engine;
    TProfileStore m_store{m_dir.file("kestrelformat.ini"), m_dir.file("kestrel.ini")};
    test::RecordingMessages m_messages;
    std::atomic<int> m_hooked{0};
};

TEST_F(BatchBuilderTest, AnEffectAsksForTheHookAndATrimCutsTheOutput) {
    TBatchBuilder batch = builder();
    TlvFilesRecord plain;
    plain.SourceFile = test::MediaPath("sample.mp4");
    ASSERT_EQ(batch.AddFile(3, plain), std::nullopt);
    // Runs the just-queued task; a row with no effect must never call the hook.
    m_engine.StartTask(0);
    EXPECT_EQ(m_hooked.load(), 0);
    // Cleared so that the second builder's task is task 0 again.
    m_engine.ClearTasks();

    TBatchBuilder second = builder();
    TlvFilesRecord effect = plain;
    effect.Brightness = 300;
    // A trim from 0.5 s lasting 1 s: PlannedUs must be exactly 1 s, and the written file must
    // probe within 0.15 s of that.
    effect.TrimStart = kSecond / 2;
    effect.TrimLength = kSecond;
    ASSERT_EQ(second.AddFile(4, effect), std::nullopt);
    m_engine.StartTask(0);
    EXPECT_GT(m_hooked.load(), 0);
    ASSERT_EQ(second.Tasks().size(), 1u);
    EXPECT_EQ(second.Tasks()[0].Row, 4);
    EXPECT_EQ(second.Tasks()[0].PlannedUs, kSecond);
    EXPECT_NEAR(probedSeconds(second.Tasks()[0].Output), 1.0, 0.15);
}

// A layer picture that cannot be read fails its source with the file's name and claims no
// output; the next source still converts.
TEST_F(BatchBuilderTest, AnUnreadableLayerPictureFailsOnlyItsSource) {
    TBatchBuilder batch = builder();
    TMediaLayerSource layers;
    batch.SetLayerSource(&layers);
    TlvFilesRecord broken;
    broken.SourceFile = test::MediaPath("sample.mp4");
    broken.WaterMarks.resize(1);
    broken.WaterMarks[0].Kind = 1;
    broken.WaterMarks[0].ImageFile = m_dir.file("logo.png");
    broken.WaterMarks[0].ImageWidth = 10;
    broken.WaterMarks[0].ImageHeight = 10;
    // The bytes are written before AddFile, which is where the picture is read and refused.
    test::WriteFile(m_dir.file("logo.png"), "not a picture");
    const auto failure = batch.AddFile(0, broken);
    ASSERT_TRUE(failure.has_value());
    EXPECT_NE(failure->find("Cannot read the watermark image " + m_dir.file("logo.png")),
              std::string::npos)
        << *failure;
    EXPECT_TRUE(batch.Tasks().empty());
    // The failed source leaves nothing in the output directory, not even a claimed partial name.
    EXPECT_TRUE(std::filesystem::is_empty(m_dir.file("out")));

    TlvFilesRecord fine;
    fine.SourceFile = test::MediaPath("sample.mp4");
    ASSERT_EQ(batch.AddFile(1, fine), std::nullopt);
    EXPECT_EQ(batch.Tasks().size(), 1u);
}

TEST_F(BatchBuilderTest, FailingSourcesAreNotQueuedAndNamesStayUnique) {
    TBatchBuilder batch = builder();
    TlvFilesRecord source;
    source.SourceFile = test::MediaPath("sample.mp4");
    TlvFilesRecord missing;
    missing.SourceFile = m_dir.file("missing.mp4");
    ASSERT_EQ(batch.AddFile(0, source), std::nullopt);
    const auto failure = batch.AddFile(1, missing);
    ASSERT_TRUE(failure.has_value());
    EXPECT_FALSE(failure->empty());
    ASSERT_EQ(batch.AddFile(2, source), std::nullopt);
    ASSERT_EQ(batch.Tasks().size(), 2u);
    // The builder queues into the engine as it goes, so the engine holds one task per successful
    // AddFile and none for the failure.
    EXPECT_EQ(m_engine.TaskCount(), 2);
    EXPECT_EQ(batch.Tasks()[0].Row, 0);
    EXPECT_EQ(batch.Tasks()[1].Row, 2);
    // Rows keep their own numbers (0 and 2), and a second task of the same source gets the "_1"
    // form of the name.
    EXPECT_EQ(batch.Tasks()[0].Output, m_dir.file("out/sample_(new).mp4"));
    EXPECT_EQ(batch.Tasks()[1].Output, m_dir.file("out/sample_(new_1).mp4"));
}

// A DVD title's chapter range is what its task converts: the planned length is the chapters'
// from the disc's tables, the progress counts against it to its end, and the messages name the
// title by its root.
TEST_F(BatchBuilderTest, ADVDChapterRangeIsThePlannedLengthAndTheProgressReachesIt) {
    ASSERT_TRUE(LoadDVDPlugIn(KESTREL_PLUGIN_DIR, "test")) << DVDLastError();
    const std::string root = test::MediaPath("dvd");
    ASSERT_EQ(DVDEnumTitle(root), 2);
    TDVDTitleInfo info;
    ASSERT_TRUE(DVDGetTitle(0, info));
    const std::vector<double> chapters = DVDChapterLengths(0);
    ASSERT_EQ(chapters.size(), 3u);
    // A fresh record for title 0, with its chapter range then narrowed to chapter 2 alone.
    TlvFilesRecord record = NewTitleRecord(info, 0);
    // The middle chapter: its audio is cut at both ends.
    record.ChapterFrom = 2;
    record.ChapterTo = 2;

    TBatchBuilder batch = builder();
    ASSERT_EQ(batch.AddDVDTitle(0, "DVD Title 1", record, root), std::nullopt);
    ASSERT_EQ(batch.Tasks().size(), 1u);
    const TBatchTask& task = batch.Tasks()[0];
    // With chapter 2 alone, the planned length is chapters[1] and the source start is chapters[0],
    // the length of chapter 1 before it.
    EXPECT_NEAR(static_cast<double>(task.PlannedUs) / kSecond, chapters[1], 1e-3);
    // And at least a quarter second short of the whole title, so the range really shortened the
    // task.
    EXPECT_LT(task.PlannedUs,
              static_cast<std::int64_t>(info.LengthSeconds * kSecond) - kSecond / 4);
    EXPECT_NEAR(static_cast<double>(task.SourceStartUs) / kSecond, chapters[0], 1e-3);
    EXPECT_EQ(task.SourceName, "DVD Title 1 in " + root);

    std::optional<TProgressInfo> last;
    m_engine.SetOnProgress([&](TEngine&, const TProgressInfo& progress) { last = progress; });
    m_engine.StartTask(0);
    ASSERT_TRUE(last.has_value());
    // The last progress counted against PlannedUs must read 100 %, and the length text shows whole
    // seconds of the planned length.
    const TProgressTexts texts = MakeProgressTexts(*last, task.PlannedUs, 1, 1, task.Source);
    EXPECT_EQ(texts.Percent, 100);
    EXPECT_EQ(texts.Length, std::to_string(task.PlannedUs / kSecond) + " Second");
}

// The "Trim Length" of a title row: its chapters from the disc's tables, less its trim.
struct SpanCase {
    const char* name;
    int from;
    int to;
    double trimStart;  // seconds
    double trimLength; // seconds; 0: to the end
    int firstChapter;  // the chapters the text counts
    int lastChapter;
};

class TitleTrimLengthTest : public testing::TestWithParam<SpanCase> {};

TEST_P(TitleTrimLengthTest, CountsTheChosenChapters) {
    ASSERT_TRUE(LoadDVDPlugIn(KESTREL_PLUGIN_DIR, "test")) << DVDLastError();
    ASSERT_EQ(DVDEnumTitle(test::MediaPath("dvd")), 2);
    TDVDTitleInfo info;
    ASSERT_TRUE(DVDGetTitle(0, info));
    const std::vector<double> chapters = DVDChapterLengths(0);
    ASSERT_EQ(chapters.size(), 3u);
    const SpanCase& c = GetParam();
    TlvFilesRecord row = NewTitleRecord(info, 0);
    row.ChapterFrom = c.from;
    row.ChapterTo = c.to;
    row.TrimStart = static_cast<std::int64_t>(c.trimStart * kSecond);
    row.TrimLength = static_cast<std::int64_t>(c.trimLength * kSecond);
    // Expected values: before sums the chapters ahead of firstChapter, and inside sums
    // firstChapter through lastChapter.
    double before = 0;
    double inside = 0;
    for (int chapter = 1; chapter <= 3; ++chapter) {
        if (chapter < c.firstChapter) {
            before += chapters[static_cast<std::size_t>(chapter - 1)];
        } else if (chapter <= c.lastChapter) {
            inside += chapters[static_cast<std::size_t>(chapter - 1)];
        }
    }
    const TChapterSpan span = ChapterSpan(row);
    EXPECT_NEAR(static_cast<double>(span.StartUs) / kSecond, before, 1e-3);
    EXPECT_NEAR(static_cast<double>(span.LengthUs) / kSecond, inside, 1e-3);
    // A trimLength of 0 means to the end of the range; otherwise the smaller of it and what
    // remains after trimStart. The text floors with 1e-6 of slack, so 2.9999999 s still shows as 3
    // s after three spaces.
    const double converted =
        c.trimLength > 0 ? std::min(c.trimLength, inside - c.trimStart) : inside - c.trimStart;
    EXPECT_EQ(TrimLengthText(row),
              "   " + FormatDuration(static_cast<std::int64_t>(std::floor(converted + 1e-6))));
}

INSTANTIATE_TEST_SUITE_P(Table, TitleTrimLengthTest,
                         testing::Values(SpanCase{"WholeTitle", 1, 3, 0, 0, 1, 3},
                                         SpanCase{"UnsetMeansWhole", 0, 0, 0, 0, 1, 3},
                                         SpanCase{"FirstChapter", 1, 1, 0, 0, 1, 1},
                                         SpanCase{"LastTwoChapters", 2, 3, 0, 0, 2, 3},
                                         SpanCase{"TrimmedInsideTheRange", 2, 3, 0.5, 0, 2, 3},
                                         SpanCase{"TrimLengthWithinTheRange", 1, 3, 0.2, 1.5, 1,
                                                  3}),
                         [](const auto& param) { return std::string(param.param.name); });

// Output options the engine refuses give back the output's claim: no empty partial file stays,
// and the next source gets the first name again.
TEST_F(BatchBuilderTest, RefusedOutputOptionsReleaseTheClaim) {
    TBatchBuilder batch = builder();
    const TlvFilesRecord source = [] {
        TlvFilesRecord record;
        record.SourceFile = test::MediaPath("sample.mp4");
        return record;
    }();
    // Two frame sizes the engine refuses; each pass must be able to claim the first name again.
    for (const char* size : {"0x0", "-2x8"}) {
        SCOPED_TRACE(size);
        TInputOptions input;
        input.FileName = source.SourceFile;
        TOutputOptions output;
        // OutputName claims the name by creating a ".part" file, as the next check shows.
        output.FileName = batch.OutputName("sample");
        output.FrameSize = size;
        ASSERT_TRUE(std::filesystem::exists(output.FileName + ".part"));
        // The refused Queue must remove that ".part" file, leaving the output directory empty.
        const auto failure = batch.Queue(0, "sample", source, input, output, -1);
        ASSERT_TRUE(failure.has_value());
        EXPECT_TRUE(std::filesystem::is_empty(m_dir.file("out")));
    }
    // After both refusals the first name is free again, with no "_1" suffix.
    EXPECT_EQ(batch.OutputName("sample"), m_dir.file("out/sample_(new).mp4"));
}

TEST(TakeProfileZoomTest, AZoomChosenInTheCropDialogOutlivesTheBatchStart) {
    test::TempDir dir;
    // Profile 5's settings ask for letterboxing through paraZoom=lbox.
    test::WriteFile(dir.file("format.ini"), "[formatInfo5]\nFileExt=mp4\nFormat=mp4\n");
    test::WriteFile(dir.file("settings.ini"),
                    "[formatInfo5]\nparaVideoEncoder=libx264\nparaVideoSize=320x240\n"
                    "paraZoom=lbox\n");
    const TProfileStore store(dir.file("format.ini"), dir.file("settings.ini"));
    test::RecordingMessages messages;
    // A wide picture into 4:3: letterboxing pads, full screen does not.
    const auto filters = [&](const TlvFilesRecord& record) {
        TlvFilesRecord source = record;
        TakeProfileZoom(source, store, 5);
        TOutputOptions output;
        TInputOptions input;
        BuildOutputOptions(source, 5, output, TSourcePicture{1, 640, 360, 0, {}}, input, store,
                           messages);
        return std::make_pair(source.Zoom, output.VideoFilters);
    };
    TlvFilesRecord chosen;
    chosen.Zoom = "full";
    // A zoom marked as chosen keeps "full" against the profile's lbox, so no pad filter appears.
    chosen.ZoomChosen = true;
    const auto [chosenZoom, chosenFilters] = filters(chosen);
    EXPECT_EQ(chosenZoom, "full");
    EXPECT_EQ(chosenFilters.find("pad"), std::string::npos) << chosenFilters;

    TlvFilesRecord untouched;
    untouched.Zoom = "full";
    const auto [zoom, untouchedFilters] = filters(untouched);
    // Without the chosen mark, the profile's lbox replaces the row's zoom and the filters pad the
    // picture.
    EXPECT_EQ(zoom, "lbox");
    EXPECT_NE(untouchedFilters.find("pad"), std::string::npos) << untouchedFilters;
}

} // namespace
} // namespace kestrel
