// Opening a source row's own input in an editing dialog's player.
#include "RowPlayer.h"

#include "app/Platform.h"
#include "app/RowSource.h"
#include "dvd/DVDPlugIn.h"

namespace kestrel {

bool OpenRowSource(TMediaPlayer& player, IVideoSurface* surface, const TlvFilesRecord& row,
                   const std::string& dvdRoot, std::string& error) {
    if (!player.LibrariesLoaded() && !player.LoadLibraries(LibraryFolder())) {
        error = player.LastError();
        return false;
    }
    if (IsDVDTitleRow(row)) {
        if (!LoadDVDPlugIn(LibraryFolder(), "kestrel")) {
            error = DVDLastError();
            return false;
        }
        if (dvdRoot.empty()) {
            error = "No DVD is open for this title.";
            return false;
        }
    }
    const TRowInput input = PrepareRowSource(row, dvdRoot);
    if (!player.Open(input.FileName, surface, false)) {
        error = player.LastError();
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

std::string ShortenedSourceName(const std::string& name, std::size_t limit, std::size_t keep) {
    if (name.size() <= limit) {
        return name;
    }
    const std::size_t dot = name.find_last_of('.');
    const std::size_t slash = name.find_last_of('/');
    const bool hasExtension =
        dot != std::string::npos && (slash == std::string::npos || dot > slash);
    return name.substr(0, keep) + ".." + (hasExtension ? name.substr(dot) : std::string()) + "  ";
}

} // namespace kestrel
