// Which copy of each information file a disc is read from, decided before the library reads any.
#pragma once

#include "DiscFiles.h"
#include "DiscReader.h"

#include <string>
#include <utility>
#include <vector>

namespace kestrel::dvd {

struct TDiscPlan {
    // Why the disc cannot be read at all, said after its root; empty when it can be.
    std::string failure;
    // The files read from one copy under both names: a damaged one's sound twin, or a sound one
    // whose twin is damaged.
    std::vector<TCopyChoice> choices;
    // Each damaged file whose twin is read instead, and why, for the log.
    std::vector<std::string> notes;
    // Title sets neither of whose copies can be read, and why.
    std::vector<std::pair<int, std::string>> unreadable;
};

// Checks the manager's file and those of the title sets it declares, both copies of each.
TDiscPlan PlanDisc(const TDiscFiles& files);

} // namespace kestrel::dvd
