// The commands of kestrel-cli that need the media libraries: probe and convert.
#pragma once

#include "CliArguments.h"

namespace kestrel::cli {

// Both return the exit status: 0 when every file worked, 1 when any failed.
int RunProbe(const TArguments& arguments);
int RunConvert(const TArguments& arguments);

// The profile list, the current profile marked.
int RunProfiles();

} // namespace kestrel::cli
