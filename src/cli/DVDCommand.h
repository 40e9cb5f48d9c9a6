// The DVD commands of kestrel-cli: list a disc's titles, rip one.
#pragma once

#include "CliArguments.h"

namespace kestrel::cli {

// Both return the exit status.
int RunDVDTitles(const TArguments& arguments);
int RunDVDRip(const TArguments& arguments);

} // namespace kestrel::cli
