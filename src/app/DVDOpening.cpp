// Opening a DVD root: the plug-in, the checks of the root, the title list and a first read, so
// the list is replaced only by a disc that can be ripped.
#include "DVDOpening.h"

#include "OpticalDrives.h"
#include "dvd/DVDPlugIn.h"
#include "engine/media/MediaIO.h"

#include <exception>

namespace kestrel {

TDVDListing ListDVDTitles(const std::string& root, const std::string& libraryFolder) {
    TDVDListing listing;
    const auto warn = [&](const std::string& text) {
        listing.Notices.push_back({text, "Warning", TMessageIcon::Warning});
    };
    if (!LoadDVDPlugIn(libraryFolder, "kestrel")) {
        warn(DVDLastError());
        return listing;
    }
    if (const auto problem = DVDRootProblem(root)) {
        warn(*problem);
        return listing;
    }
    const int count = DVDEnumTitle(root);
    if (count < 1) {
        const std::string why = DVDLastMessage();
        listing.Notices.push_back({"No DVD title(s) found. Maybe not a valid DVD." +
                                       (why.empty() ? std::string() : "\n" + why),
                                   "Message", TMessageIcon::Information});
        return listing;
    }
    for (int index = 0; index < count; ++index) {
        TListedTitle title;
        title.Index = index;
        if (!DVDGetTitle(index, title.Info)) {
            warn("Title #" + std::to_string(index + 1) + " is invalid");
            continue;
        }
        listing.Titles.push_back(title);
    }
    if (listing.Titles.empty()) {
        return listing;
    }
    DVDSetParam(TDVDParam{listing.Titles.front().Index, 0, 1, 0, 0, 2, 0});
    DVDSetChapters(0, 0);
    try {
        OpenCustomStream(kOpenDVDPrefix + root, false);
    } catch (const std::exception& failure) {
        listing.Titles.clear();
        warn(failure.what());
    }
    return listing;
}

} // namespace kestrel
