// Opening a DVD root: the plug-in, the checks of the root, the title list and a first read, so
// the list is replaced only by a disc that can be ripped.
#pragma once

#include "common/MessageBoxes.h"
#include "dvd/DVDTypes.h"

#include <string>
#include <vector>

namespace kestrel {

struct TListedTitle {
    int Index = 0; // the plug-in's title index, from 0
    TDVDTitleInfo Info{};
};

struct TDVDNotice {
    std::string Text;
    std::string Caption;
    TMessageIcon Icon = TMessageIcon::Warning;
};

struct TDVDListing {
    std::vector<TListedTitle> Titles; // empty when the root cannot be listed
    std::vector<TDVDNotice> Notices;  // to be shown in order
};

// Loads the plug-in from the library folder when needed and lists the root's valid titles. The
// root is read afresh, and the first valid title's video is read once, so that an encrypted
// disc fails here and not at the rip. Main thread only.
TDVDListing ListDVDTitles(const std::string& root, const std::string& libraryFolder);

} // namespace kestrel
