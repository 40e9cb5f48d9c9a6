// The system's optical drives and what a DVD root path holds, as the DVD menu and the opening of
// a root ask for them.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace kestrel {

struct TOpticalDrive {
    std::string Device; // /dev/sr0
    std::string Label;  // the disc's volume label; empty without a disc or a label
};

// The menu entry's caption: the device, ":" and the label, with no blank (/dev/sr0:MOVIE).
std::string DriveCaption(const TOpticalDrive& drive);

// One entry per optical drive (/sys/block/sr*), in device order. The label comes from udev's
// record of the device, which costs no spin-up, else from the disc's volume descriptor.
std::vector<TOpticalDrive> ListOpticalDrives();

// The volume label of an ISO 9660 image or disc, blanks at its end removed; empty when the path
// holds none.
std::string ReadVolumeLabel(const std::string& path);

// Why the root cannot be read as a DVD, as the user is told: "Can't find a DVD Disk!" for a
// missing path or a drive without a disc; the system's reason for a device the user may not
// read. Nothing when it may be read.
std::optional<std::string> DVDRootProblem(const std::string& root);

// A VIDEO_TS folder, a folder holding one, or an ISO image: what opens as a DVD root.
bool LooksLikeDVDRoot(const std::string& path);

} // namespace kestrel
