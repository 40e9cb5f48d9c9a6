/*
 * Turns a source row into the input the engine opens. A file row passes its path through; a DVD
 * title row becomes a title choice (title, streams, chapters, track masks) given with the disc
 * root to DVDTitleInput, plus burn-in options when a subtitle stream is chosen.
 */
#include "RowSource.h"

#include "DVDTitles.h"
#include "dvd/DVDPlugIn.h"

namespace kestrel {

TDVDTitleChoice RowTitleChoice(const TlvFilesRecord& row) {
    TDVDTitleChoice choice{row.TitleIndex, row.AudioStreamId, row.SubtitleStreamId,
                           row.ChapterFrom, row.ChapterTo};
    if (!row.AudioTracks.empty()) {
        choice.AudioMask = AudioTrackMask({row.AudioTracks.begin(), row.AudioTracks.end()});
    }
    choice.SubtitleMask = SubtitleTrackMask({row.SubtitleTracks.begin(), row.SubtitleTracks.end()});
    // The burned stream joins the subtitle mask only when other subtitle tracks are already kept,
    // so a row that keeps none leaves the mask zero.
    if (choice.SubtitleMask != 0 && row.SubtitleStreamId != 0) {
        choice.SubtitleMask |= SubtitleTrackMask({row.SubtitleStreamId});
    }
    return choice;
}

bool KeepsTracks(const TlvFilesRecord& row) {
    return row.AudioTracks.size() > 1 || !row.SubtitleTracks.empty();
}

TRowInput PrepareRowSource(const TlvFilesRecord& row, const std::string& dvdRoot) {
    if (!IsDVDTitleRow(row)) {
        return {row.SourceFile, {}};
    }
    // The input names its own title: rows of one disc may convert at once, each its own title.
    TRowInput input{DVDTitleInput(dvdRoot, RowTitleChoice(row)), {}};
    if (row.SubtitleStreamId != 0) {
        const std::string palette = DVDTitlePalette(row.TitleIndex);
        // When the title has no palette text, the option is just "1".
        input.ExtraOptions = "burnsubs=" + (palette.empty() ? std::string("1") : palette) +
                             "\nburnstream=" + std::to_string(row.SubtitleStreamId);
    }
    return input;
}

} // namespace kestrel
