// Whether a folder lies on an optical disc, which cannot take the conversions' output.
#include "OpticalMedia.h"

#include "FileAccess.h"

#include <sstream>

namespace kestrel {

bool IsOnOpticalMedia(const std::string& path, const std::string& mountTable) {
    std::istringstream lines(mountTable);
    std::string line;
    std::size_t bestLength = 0;
    bool optical = false;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string device;
        std::string mountPoint;
        std::string type;
        // Lines with fewer than three fields are skipped.
        if (!(fields >> device >> mountPoint >> type)) {
            continue;
        }
        // A mount point holds the path only up to a "/" boundary: "/media/cd" holds "/media/cd/x"
        // but not "/media/cdrom".
        const bool holds = mountPoint == "/" ||
                           (path.compare(0, mountPoint.size(), mountPoint) == 0 &&
                            (path.size() == mountPoint.size() || path[mountPoint.size()] == '/'));
        // The >= lets a later line for the same mount point, stacked on the earlier one, decide
        // the result.
        if (holds && mountPoint.size() >= bestLength) {
            bestLength = mountPoint.size();
            optical = device.rfind("/dev/sr", 0) == 0 || device.rfind("/dev/cdrom", 0) == 0 ||
                      type == "iso9660" || type == "udf";
        }
    }
    // False when no line of the table holds the path.
    return optical;
}

bool IsOnOpticalMedia(const std::string& path) {
    const auto table = ReadWholeFile("/proc/self/mounts");
    // A mount table that cannot be read counts as not optical.
    return table && IsOnOpticalMedia(path, *table);
}

} // namespace kestrel
