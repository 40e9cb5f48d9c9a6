// Looking at a source's pictures before it is converted: the black bars around them and how
// their fields are laid out.
#pragma once

#include "editing/BlackBars.h"

#include <optional>
#include <string>

namespace kestrel {

// The black bars that about ten pictures spread over the source agree on (see AgreedBlackBars),
// or nothing when the source cannot be read or no picture said anything. Needs the libraries.
std::optional<TBlackBars> DetectBlackBars(const std::string& fileName);

// The field layout of the first minute or so of the source's default video stream. Telecine is
// only looked for at NTSC video rate. Needs the libraries.
TFieldCadence DetectFieldCadence(const std::string& fileName);

} // namespace kestrel
