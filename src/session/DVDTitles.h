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

// A new row's record: its title, the first audio stream, no subtitle drawn, all chapters.
TlvFilesRecord NewTitleRecord(const TDVDTitleInfo& info, int titleIndex);

// "128  English": the stream id, two blanks, the language. The subtitle list ends in "Default".
std::vector<std::string> AudioItems(const TDVDTitleInfo& info);
std::vector<std::string> SubtitleItems(const TDVDTitleInfo& info);

// The items the lists show selected for the row: 0 for a negative or unknown index.
int ShownAudioItem(const TlvFilesRecord& row);
int ShownSubtitleItem(const TlvFilesRecord& row);

// A choice in a list; ignored unless the item is one of the row's own streams (or "Default").
void ChooseAudio(TlvFilesRecord& row, int item);
void ChooseSubtitle(TlvFilesRecord& row, int item);

// The four arrow buttons: raise or lower the first (From) or last (To) chapter, keeping
// From <= To within 1..the title's chapter count.
enum class TChapterStep { FromUp, FromDown, ToUp, ToDown };
void StepChapters(TlvFilesRecord& row, TChapterStep step);

} // namespace kestrel
