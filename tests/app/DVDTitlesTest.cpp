// DVD title rows without a window: their texts and records, the stream choices, the chapter
// arithmetic, and what a root path holds.
#include "session/DVDTitles.h"
#include "app/DVDOpening.h"
#include "app/OpticalDrives.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

namespace kestrel {
namespace {

// Builds title info with the given counts: audio streams get IDs 128, 129 and so on (the first one
// English, the rest German), subtitles get IDs 32, 33 and so on (all French), and the title is
// 720x480 video of type 2. The default length is 3909.6 seconds.
TDVDTitleInfo title(int audio, int subtitles, int chapters, double seconds = 3909.6) {
    TDVDTitleInfo info{};
    info.LengthSeconds = seconds;
    info.VideoStreamType = 2;
    info.Width = 720;
    info.Height = 480;
    info.AudioCount = audio;
    for (int i = 0; i < audio; ++i) {
        info.Audio[i].StreamId = 128 + i;
        std::strcpy(info.Audio[i].Language, i == 0 ? "English" : "German");
    }
    info.SubtitleCount = subtitles;
    for (int i = 0; i < subtitles; ++i) {
        info.Subtitle[i].StreamId = 32 + i;
        std::strcpy(info.Subtitle[i].Language, "French");
    }
    info.ChapterCount = chapters;
    return info;
}

TEST(DVDTitlesTest, RowTextsAndANewRecord) {
    const TDVDTitleInfo info = title(2, 1, 12);
    const TTitleRowTexts texts = TitleRowTexts(info);
    // 3909.6 seconds is 3600 + 300 + 9 whole seconds, so it shows as 1:05:09 and the fraction is
    // dropped.
    EXPECT_EQ(texts.Duration, "   1:05:09");
    EXPECT_EQ(texts.FrameSize, "   720 x 480");
    EXPECT_EQ(texts.VideoFormat, "   MPEG-2");
    // A negative length shows as zero.
    EXPECT_EQ(TitleRowTexts(title(0, 0, 1, -4)).Duration, "   0:00:00");
    // The caption takes a zero-based index, so index 2 is title 3.
    EXPECT_EQ(TitleCaption(2), "DVD Title 3");

    // A title row has no source file; it is identified by its title index, here 4.
    const TlvFilesRecord row = NewTitleRecord(info, 4);
    EXPECT_TRUE(row.SourceFile.empty());
    EXPECT_EQ(row.TitleIndex, 4);
    // The stored duration truncates 3909.6 to 3909.
    EXPECT_EQ(row.DurationSeconds, 3909);
    EXPECT_EQ(row.ChapterFrom, 1);
    EXPECT_EQ(row.ChapterTo, 12);
    EXPECT_EQ(row.AudioStreamId, 128);
    EXPECT_EQ(row.AudioIndex, 0);
    // No subtitle is drawn unless the user picks one: "Default" is selected.
    EXPECT_EQ(row.SubtitleStreamId, 0);
    EXPECT_EQ(row.SubtitleIndex, 1);
    EXPECT_EQ(ShownSubtitleItem(row), 1);
    EXPECT_EQ(row.Brightness, 255);

    // Each stream item is its ID, two spaces and its language. "All audio tracks" appears only
    // when there is more than one audio stream.
    EXPECT_EQ(AudioItems(info), (std::vector<std::string>{"128  English", "129  German",
                                                          "All audio tracks"}));
    EXPECT_EQ(AudioItems(title(1, 0, 1)), std::vector<std::string>{"128  English"});
    // Subtitle items are the streams, then "Default", then the all-tracks item; a title without
    // subtitle streams has only "Default".
    EXPECT_EQ(SubtitleItems(info), (std::vector<std::string>{"32  French", "Default",
                                                             "All subtitles, as tracks"}));
    EXPECT_EQ(SubtitleItems(title(1, 0, 1)), std::vector<std::string>{"Default"});
}

TEST(DVDTitlesTest, OnlyTheRowsOwnStreamsAreStored) {
    TlvFilesRecord row = NewTitleRecord(title(2, 1, 3), 0);
    ChooseAudio(row, 1);
    EXPECT_EQ(row.AudioStreamId, 129);
    // The list positions here are 0 and 1 for the streams and 2 for "All audio tracks", so 3 and
    // -1 point past it and leave the row unchanged.
    ChooseAudio(row, 3); // another title's list position
    ChooseAudio(row, -1);
    EXPECT_EQ(row.AudioStreamId, 129);
    EXPECT_EQ(row.AudioIndex, 1);
    ChooseSubtitle(row, 0);
    EXPECT_EQ(row.SubtitleStreamId, 32);
    ChooseSubtitle(row, 1); // "Default"
    EXPECT_EQ(row.SubtitleStreamId, 0);
    EXPECT_EQ(row.SubtitleIndex, 1);
    // The subtitle positions are 0 for stream 32, 1 for "Default" and 2 for all tracks, so 3 is
    // ignored.
    ChooseSubtitle(row, 3);
    EXPECT_EQ(row.SubtitleIndex, 1);

    // Without subtitle streams "Default" is all there is, and choosing it stores nothing.
    TlvFilesRecord bare = NewTitleRecord(title(0, 0, 1), 1);
    // A hand-set index survives a choice of "Default", yet the shown item is still 0, the only
    // item there is.
    bare.SubtitleIndex = 7;
    ChooseSubtitle(bare, 0);
    EXPECT_EQ(bare.SubtitleIndex, 7);
    EXPECT_EQ(ShownSubtitleItem(bare), 0);
    ChooseAudio(bare, 0);
    EXPECT_EQ(bare.AudioStreamId, 0);
}

TEST(DVDTitlesTest, TrackChoicesFromTheBoxesAndTheDialog) {
    const TDVDTitleInfo info = title(3, 2, 3);
    TlvFilesRecord row = NewTitleRecord(info, 0);
    EXPECT_TRUE(row.AudioTracks.empty());
    EXPECT_EQ(TrackSummary(row), "Audio 128 English");

    // With three streams, position 3 is "All audio tracks". Every ID goes into the track set, the
    // first stays the single stream, and the box keeps showing position 3.
    ChooseAudio(row, 3); // "All audio tracks"
    EXPECT_EQ(row.AudioTracks, (std::vector<std::int32_t>{128, 129, 130}));
    EXPECT_EQ(row.AudioStreamId, 128);
    EXPECT_EQ(ShownAudioItem(row), 3);
    ChooseSubtitle(row, 3); // "All subtitles, as tracks"
    EXPECT_EQ(row.SubtitleTracks, (std::vector<std::int32_t>{32, 33}));
    EXPECT_EQ(row.SubtitleStreamId, 0);
    EXPECT_EQ(ShownSubtitleItem(row), 3);
    EXPECT_EQ(KeptAudio(row), (std::vector<int>{128, 129, 130}));

    // The dialog's own set, in any order, with one subtitle drawn in: the lists gain an item
    // that names the set, and the drawn-in subtitle is not also a track.
    ChooseTracks(row, {130, 128, 999}, {33, 32}, 33);
    EXPECT_EQ(row.AudioTracks, (std::vector<std::int32_t>{128, 130}));
    EXPECT_EQ(row.SubtitleTracks, std::vector<std::int32_t>{32});
    EXPECT_EQ(row.SubtitleStreamId, 33);
    EXPECT_EQ(AudioItems(row).back(), "2 of 3 tracks");
    EXPECT_EQ(ShownAudioItem(row), 4);
    EXPECT_EQ(SubtitleItems(row).back(), "1 of 2 tracks");
    EXPECT_EQ(ShownSubtitleItem(row), 4);
    EXPECT_EQ(TrackSummary(row),
              "Audio 128 English, 130 German; subtitles 32 French as tracks; subtitle 33 French "
              "drawn in");
    // One audio track is the single stream; a box choice ends the set.
    ChooseTracks(row, {129}, {}, 0);
    EXPECT_TRUE(row.AudioTracks.empty());
    EXPECT_EQ(row.AudioStreamId, 129);
    EXPECT_EQ(ShownAudioItem(row), 1);
    EXPECT_EQ(ShownSubtitleItem(row), 2); // "Default"

    // New rows of profiles that keep everything.
    const TlvFilesRecord all = NewTitleRecord(info, 0, true);
    EXPECT_EQ(all.AudioTracks.size(), 3u);
    EXPECT_EQ(all.SubtitleTracks.size(), 2u);
}

TEST(DVDTitlesTest, WhatAContainerKeepsIsSaid) {
    TlvFilesRecord row = NewTitleRecord(title(3, 2, 3), 0, true);
    std::string dropped;
    // A limit of 99 with the flag true keeps every track and the text stays empty.
    TlvFilesRecord fitted = FitTracks(row, 99, true, dropped);
    EXPECT_EQ(dropped, "");
    EXPECT_EQ(fitted.AudioTracks, row.AudioTracks);
    // With a limit of 1 and the flag false, only stream 128 remains, as the single stream, with no
    // subtitle tracks. The text reports 1 of 3 audio tracks and none of 2 subtitle tracks.
    fitted = FitTracks(row, 1, false, dropped);
    EXPECT_EQ(dropped, "1 of 3 audio tracks and none of 2 subtitle tracks");
    EXPECT_TRUE(fitted.AudioTracks.empty());
    EXPECT_EQ(fitted.AudioStreamId, 128);
    EXPECT_TRUE(fitted.SubtitleTracks.empty());
    EXPECT_EQ(ShownSubtitleItem(fitted), 2); // "Default"

    // The title is named one-based (index 0 is title 1), and the first ID the title lacks is
    // reported. The drawn-in subtitle ID is checked as well; when all IDs exist the text is empty.
    EXPECT_EQ(MissingTracks(row, {128, 131}, {}, 0), "title 1 has no audio stream 131");
    EXPECT_EQ(MissingTracks(row, {}, {34}, 0), "title 1 has no subtitle stream 34");
    EXPECT_EQ(MissingTracks(row, {}, {}, 40), "title 1 has no subtitle stream 40");
    EXPECT_EQ(MissingTracks(row, {130}, {33}, 32), "");
}

TEST(DVDTitlesTest, TheMainFeatureIsTheLongestThenTheOneWithMoreChapters) {
    // An empty list gives -1. Title 1 wins the second case on length alone; in the third it is
    // both slightly longer and richer in chapters. Two equal titles give the first.
    EXPECT_EQ(MainFeature({}), -1);
    EXPECT_EQ(MainFeature({title(1, 0, 1, 5), title(1, 0, 1, 60), title(1, 0, 1, 12)}), 1);
    EXPECT_EQ(MainFeature({title(1, 0, 4, 60), title(1, 0, 9, 60.02), title(1, 0, 2, 59)}), 1);
    EXPECT_EQ(MainFeature({title(1, 0, 4, 60), title(1, 0, 4, 60)}), 0);
    EXPECT_EQ(AudioFormatName(0x80), "AC-3");
    EXPECT_EQ(AudioFormatName(0x89), "DTS");
    EXPECT_EQ(AudioFormatName(0xA0), "LPCM");
    EXPECT_EQ(AudioFormatName(0xC0), "MPEG audio");
}

struct ChapterCase {
    int count, from, to;
    TChapterStep step;
    int wantFrom, wantTo;
};

class ChapterStepTest : public testing::TestWithParam<ChapterCase> {};

// The record is made for a title with c.count chapters, then its range is overwritten before the
// single step.
TEST_P(ChapterStepTest, Steps) {
    const ChapterCase& c = GetParam();
    TlvFilesRecord row = NewTitleRecord(title(1, 0, c.count), 0);
    row.ChapterFrom = c.from;
    row.ChapterTo = c.to;
    StepChapters(row, c.step);
    EXPECT_EQ(row.ChapterFrom, c.wantFrom);
    EXPECT_EQ(row.ChapterTo, c.wantTo);
}

INSTANTIATE_TEST_SUITE_P(Table, ChapterStepTest,
                         testing::Values(ChapterCase{12, 12, 12, TChapterStep::FromUp, 12, 12},
                                         ChapterCase{12, 5, 5, TChapterStep::ToDown, 4, 4},
                                         ChapterCase{12, 5, 5, TChapterStep::FromUp, 6, 6},
                                         ChapterCase{12, 5, 9, TChapterStep::FromDown, 4, 9},
                                         ChapterCase{12, 1, 9, TChapterStep::FromDown, 1, 9},
                                         ChapterCase{12, 3, 12, TChapterStep::ToUp, 3, 12},
                                         ChapterCase{12, 3, 7, TChapterStep::ToUp, 3, 8},
                                         ChapterCase{12, 3, 1, TChapterStep::ToDown, 1, 1},
                                         ChapterCase{3, 0, 0, TChapterStep::FromUp, 0, 0},
                                         ChapterCase{3, 0, 0, TChapterStep::ToUp, 0, 0},
                                         ChapterCase{3, 2, 3, TChapterStep::FromUp, 3, 3}));

TEST(OpticalDrivesTest, CaptionsLabelsAndRoots) {
    // The device and the label are joined by a colon, which stays even when the label is empty.
    EXPECT_EQ(DriveCaption({"/dev/sr0", "MOVIE"}), "/dev/sr0:MOVIE");
    EXPECT_EQ(DriveCaption({"/dev/sr1", ""}), "/dev/sr1:");
    test::TempDir dir;
    const std::string image = dir.file("label.iso");
    std::filesystem::create_directories(dir.file("content"));
    test::WriteFile(dir.file("content/a.txt"), "a");
    // Builds a real ISO image labelled "MY MOVIE"; a file that is not such an image, or a missing
    // file, reads as an empty label.
    test::RunCommand("genisoimage -quiet -V 'MY MOVIE' -o '" + image + "' '" + dir.file("content") +
                     "'");
    EXPECT_EQ(ReadVolumeLabel(image), "MY MOVIE");
    EXPECT_EQ(ReadVolumeLabel(dir.file("content/a.txt")), "");
    EXPECT_EQ(ReadVolumeLabel(dir.file("missing")), "");

    const std::string disc = test::MediaPath("dvd");
    EXPECT_TRUE(LooksLikeDVDRoot(disc));
    EXPECT_TRUE(LooksLikeDVDRoot(disc + "/VIDEO_TS"));
    // The image holds only a.txt, yet it is accepted, as are the disc folder and its VIDEO_TS
    // folder; a plain folder, a plain file and a missing image are not.
    EXPECT_TRUE(LooksLikeDVDRoot(image));
    EXPECT_FALSE(LooksLikeDVDRoot(dir.file("content")));
    EXPECT_FALSE(LooksLikeDVDRoot(dir.file("content/a.txt")));
    EXPECT_FALSE(LooksLikeDVDRoot(dir.file("missing.iso")));

    // A missing path and an empty path give the same message; a valid root gives no message.
    EXPECT_EQ(DVDRootProblem(dir.file("missing")), "Can't find a DVD Disk!");
    EXPECT_EQ(DVDRootProblem(""), "Can't find a DVD Disk!");
    EXPECT_EQ(DVDRootProblem(disc), std::nullopt);
    EXPECT_EQ(DVDRootProblem(image), std::nullopt);
}

// A plug-in that does not load is the loader's message, not silence; the next opening tries again.
TEST(DVDOpeningTest, ThePlugInsLoadFailureIsShownAndTheNextOpeningLoadsIt) {
    test::TempDir junk;
    test::WriteFile(junk.file("libdvddec.so"), "not a library");
    // The plug-in folder holds a file that is not a library, so the listing has no titles and
    // exactly one Warning notice.
    const TDVDListing failed = ListDVDTitles(test::MediaPath("dvd"), junk.path());
    EXPECT_TRUE(failed.Titles.empty());
    ASSERT_EQ(failed.Notices.size(), 1u);
    // rfind from position 0 returning 0 means the text starts with "Load library" and the junk
    // file's path.
    EXPECT_EQ(failed.Notices[0].Text.rfind("Load library " + junk.file("libdvddec.so"), 0), 0u)
        << failed.Notices[0].Text;
    EXPECT_EQ(failed.Notices[0].Caption, "Warning");

    // The same call with the real plug-in folder lists both titles without notices, so the earlier
    // failure is not remembered.
    const TDVDListing listed = ListDVDTitles(test::MediaPath("dvd.iso"), KESTREL_PLUGIN_DIR);
    EXPECT_TRUE(listed.Notices.empty());
    ASSERT_EQ(listed.Titles.size(), 2u);
    EXPECT_EQ(listed.Titles[1].Index, 1);
    EXPECT_EQ(listed.Titles[1].Info.ChapterCount, 1);
}

} // namespace
} // namespace kestrel
