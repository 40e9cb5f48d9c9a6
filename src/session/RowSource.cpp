#include "RowSource.h"

#include "dvd/DVDPlugIn.h"

namespace kestrel {

TRowInput PrepareRowSource(const TlvFilesRecord& row, const std::string& dvdRoot) {
    if (!IsDVDTitleRow(row)) {
        return {row.SourceFile, {}};
    }
    // The input names its own title: rows of one disc may convert at once, each its own title.
    TRowInput input{DVDTitleInput(dvdRoot, {row.TitleIndex, row.AudioStreamId, row.SubtitleStreamId,
                                            row.ChapterFrom, row.ChapterTo}),
                    {}};
    if (row.SubtitleStreamId != 0) {
        // The profiles' containers cannot carry DVD subpictures: they go into the picture.
        const std::string palette = DVDTitlePalette(row.TitleIndex);
        input.ExtraOptions = "burnsubs=" + (palette.empty() ? std::string("1") : palette);
    }
    return input;
}

} // namespace kestrel
