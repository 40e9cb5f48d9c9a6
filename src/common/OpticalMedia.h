// Whether a folder lies on an optical disc, which cannot take the conversions' output.
#pragma once

#include <string>

namespace kestrel {

// Decided from a mount table in the form of /proc/self/mounts: the longest mount point that
// holds the path; optical when its device is /dev/sr* (or /dev/cdrom*) or its file system is
// iso9660 or udf.
bool IsOnOpticalMedia(const std::string& path, const std::string& mountTable);

// The same against this system's mount table.
bool IsOnOpticalMedia(const std::string& path);

} // namespace kestrel
