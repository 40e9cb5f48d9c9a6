#include "RowSource.h"

#include "dvd/DVDPlugIn.h"

namespace kestrel {

TRowInput PrepareRowSource(const TlvFilesRecord& row, const std::string& dvdRoot) {
    if (!IsDVDTitleRow(row)) {
        return {row.SourceFile, {}};
    }
    DVDSetParam(TDVDParam{row.TitleIndex, 0, 1, row.AudioStreamId, row.SubtitleStreamId, 2, 0});
    DVDSetChapters(row.ChapterFrom, row.ChapterTo);
    TRowInput input{kOpenDVDPrefix + dvdRoot, {}};
    if (row.SubtitleStreamId != 0) {
        // The profiles' containers cannot carry DVD subpictures: they go into the picture.
        const std::string palette = DVDSubtitlePalette();
        input.ExtraOptions = "burnsubs=" + (palette.empty() ? std::string("1") : palette);
    }
    return input;
}

} // namespace kestrel
