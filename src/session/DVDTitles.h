// DVD title rows: their texts, their records, the stream lists and the chapter arithmetic of the
// DVD controls.
#pragma once

#include "common/SourceRecord.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kestrel {

// The row texts of a title: duration (also the trimmed length), frame size, video format.
struct TTitleRowTexts {
    std::string Duration;
    std::string FrameSize;
    std::string VideoFormat;
};
TTitleRowTexts TitleRowTexts(const TDVDTitleInfo& info);

// Where the row's chapter range lies in its title, from the chapter table of the listed disc.
struct TChapterSpan {
    std::int64_t StartUs = 0;
    std::int64_t LengthUs = -1; // -1: the plug-in cannot tell
};
TChapterSpan ChapterSpan(const TlvFilesRecord& row);

// The "Trim Length" text of a title row: what a rip converts, its chapters less its trim.
std::string TrimLengthText(const TlvFilesRecord& row);

// "DVD Title " + the title's number from 1.
std::string TitleCaption(int titleIndex);

// The title as the user knows it in messages: "DVD Title 3 in /media/cdrom".
std::string TitleSourceName(int titleIndex, const std::string& root);

// A new row's record: its title, the first audio stream, no subtitle drawn, all chapters; with
// keepAll, every audio and subtitle stream kept as a track instead.
TlvFilesRecord NewTitleRecord(const TDVDTitleInfo& info, int titleIndex, bool keepAll = false);

// "128  English": the stream id, two blanks, the language; with several audio streams the list
// ends in "All audio tracks". The subtitle list goes on with "Default" and, when there are
// subtitles, "All subtitles, as tracks". A set chosen in the track dialog that is neither one
// stream nor all adds an item of its own ("2 of 3 tracks") that the row shows.
std::vector<std::string> AudioItems(const TDVDTitleInfo& info);
std::vector<std::string> SubtitleItems(const TDVDTitleInfo& info);
std::vector<std::string> AudioItems(const TlvFilesRecord& row);
std::vector<std::string> SubtitleItems(const TlvFilesRecord& row);

inline constexpr char kAllAudioTracksItem[] = "All audio tracks";
inline constexpr char kAllSubtitlesItem[] = "All subtitles, as tracks";

// The items the lists show selected for the row: 0 for a negative or unknown index.
int ShownAudioItem(const TlvFilesRecord& row);
int ShownSubtitleItem(const TlvFilesRecord& row);

// A choice in a list; ignored unless the item is one of the row's own streams, "Default" or
// one of the "All" items.
void ChooseAudio(TlvFilesRecord& row, int item);
void ChooseSubtitle(TlvFilesRecord& row, int item);

// A set from the track dialog: the audio and subtitle stream ids kept as tracks (in any order;
// ids the title lacks are left out) and the subtitle drawn into the picture (0: none), which
// is then not also a track. No audio id keeps the first audio stream.
void ChooseTracks(TlvFilesRecord& row, const std::vector<int>& audio,
                  const std::vector<int>& subtitles, int burnt);

// The audio streams the row keeps, in the title's order: its tracks, else its one stream.
std::vector<int> KeptAudio(const TlvFilesRecord& row);

// One line of what the row keeps: "Audio 128 en, 129 fr; subtitles 32 en as tracks; 33 drawn in".
std::string TrackSummary(const TlvFilesRecord& row);

// What the row keeps in a container that holds `audioTracks` sound tracks and, or not,
// subtitle tracks; `dropped` tells what does not fit ("2 of 3 audio tracks"), empty when all do.
TlvFilesRecord FitTracks(const TlvFilesRecord& row, int audioTracks, bool subtitleTracks,
                         std::string& dropped);

// The first stream id the user named that the title lacks, as a message ("title 2 has no audio
// stream 131"); empty when it has them all.
std::string MissingTracks(const TlvFilesRecord& row, const std::vector<int>& audio,
                          const std::vector<int>& subtitles, int burnt);

// The disc's main feature among its titles (in listing order): the longest, of equal lengths
// the one with more chapters, else the first; -1 for none.
int MainFeature(const std::vector<TDVDTitleInfo>& titles);

// An audio stream's format by its id: "AC-3", "DTS", "LPCM", "MPEG audio".
std::string AudioFormatName(int streamId);

// The four arrow buttons: raise or lower the first (From) or last (To) chapter, keeping
// From <= To within 1..the title's chapter count.
enum class TChapterStep { FromUp, FromDown, ToUp, ToDown };
void StepChapters(TlvFilesRecord& row, TChapterStep step);

} // namespace kestrel
