// What runs that were killed left behind: partial outputs and private copies of discs' tables.
#pragma once

#include <string>
#include <vector>

namespace kestrel {

// Removes, from the output folder, partial outputs ("<stem>_(new).<ext>.part",
// "<stem>_(new_N).<ext>.part") and, from the temporary folder, private disc-table copies
// ("kestrel-dvd-XXXXXX") that no running Kestrel holds locked and that are older than
// `minimumAgeSeconds` (a claim is locked a moment after it is made). Returns what it removed.
std::vector<std::string> RemoveDeadRunLeftovers(const std::string& outputFolder,
                                                long minimumAgeSeconds = 60);

} // namespace kestrel
