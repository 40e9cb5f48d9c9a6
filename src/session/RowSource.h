// The input a source row converts and previews from, set up the same way for the batch and for
// every player host.
#pragma once

#include "common/SourceRecord.h"
#include "dvd/DVDPlugIn.h"

#include <string>

namespace kestrel {

struct TRowInput {
    std::string FileName;     // the file's path, or "opendvd:" + the DVD root
    std::string ExtraOptions; // the input's option text: a DVD title's subtitle burn-in
};

// A DVD title row has no file of its own: it is read through the plug-in.
inline bool IsDVDTitleRow(const TlvFilesRecord& row) {
    return row.SourceFile.empty();
}

// What the row's title input reads: its title, streams, tracks and chapter range.
TDVDTitleChoice RowTitleChoice(const TlvFilesRecord& row);

// Whether the row keeps tracks beside its one audio stream: several audio tracks, or subtitle
// tracks. Its output then gets a stream per track.
bool KeepsTracks(const TlvFilesRecord& row);

// A file row: its path. A DVD title row: sets the plug-in to the row's own title (TitleIndex,
// never its list position), audio and subtitle streams and chapter range, then names the
// "opendvd:" input of the root. The next "opendvd:" open reads what this set, so call it right
// before opening. Main thread only; a DVD row needs the plug-in loaded.
TRowInput PrepareRowSource(const TlvFilesRecord& row, const std::string& dvdRoot);

} // namespace kestrel
