// The encoder names shown in the parameter boxes and the engine encoder names stored for them.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace kestrel {

struct TEncoderName {
    const char* Shown;  // lowercase item text as the profile file lists it
    const char* Stored; // engine encoder name or container word written to the settings file
};

std::span<const TEncoderName> VideoEncoderNames();
std::span<const TEncoderName> AudioEncoderNames();

// The stored name for a shown item, compared after lowercasing the item; nothing for an item
// that matches no row (the stored value then stays as it was).
std::optional<std::string> MapVideoEncoderName(std::string_view shown);
std::optional<std::string> MapAudioEncoderName(std::string_view shown);

} // namespace kestrel
