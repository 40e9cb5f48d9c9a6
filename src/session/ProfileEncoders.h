// Whether the loaded libraries have the encoders a profile converts with.
#pragma once

#include "profiles/ProfileStore.h"

#include <optional>
#include <set>
#include <string>

namespace kestrel {

// A message naming the encoder libraries the profile's chosen (or default) video and audio
// encoders need and the loaded FFmpeg lacks; nothing when they are all there, or when the
// libraries are not loaded yet (the batch start asks again).
std::optional<std::string> MissingEncoderMessage(const TProfileStore& store, int profileCode);

// The catalogue's profiles that MissingEncoderMessage refuses.
std::set<int> UnavailableProfiles(const TProfileStore& store);

} // namespace kestrel
