// Opening a source row's own input in an editing dialog's player.
#include "RowPlayer.h"

#include "app/Platform.h"
#include "app/RowSource.h"
#include "dvd/DVDPlugIn.h"

namespace kestrel {

bool OpenRowSource(TMediaPlayer& player, IVideoSurface* surface, const TlvFilesRecord& row,
                   const std::string& dvdRoot, std::string& error) {
    // The libraries are loaded only on a call that finds them missing; a failed load returns the
    // player's error.
    if (!player.LibrariesLoaded() && !player.LoadLibraries(LibraryFolder())) {
        error = player.LastError();
        return false;
    }
    if (IsDVDTitleRow(row)) {
        if (!LoadDVDPlugIn(LibraryFolder(), "kestrel")) {
            error = DVDLastError();
            return false;
        }
        // The plug-in is loaded before the empty-root check, so a missing plug-in is reported
        // first.
        if (dvdRoot.empty()) {
            error = "No DVD is open for this title.";
            return false;
        }
    }
    const TRowInput input = PrepareRowSource(row, dvdRoot);
    if (!player.Open(input.FileName, surface, false)) {
        error = player.LastError();
        // When the player gives no message, the file name with a short note is reported instead.
        if (error.empty()) {
            error = input.FileName + ": cannot be opened";
        }
        return false;
    }
    return true;
}

std::string RowSourceName(const TlvFilesRecord& row, const std::string& caption) {
    return IsDVDTitleRow(row) ? caption : row.SourceFile;
}

} // namespace kestrel
