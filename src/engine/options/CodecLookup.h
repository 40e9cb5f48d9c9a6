// Finding encoders and decoders by name, with the messages users see when a name is wrong.
#pragma once

#include "engine/media/FFmpegHeaders.h"

#include <string>

namespace kestrel {

// Null for an empty name. Raises EngineException "Unknown %s '%s'", "Invalid %s type '%s'" or
// the experimental-codec message. Encoder names FFmpeg has replaced are mapped to their
// successors with an info line.
const AVCodec* FindCodecByName(const std::string& name, AVMediaType type, bool encoder,
                               int strictness);

} // namespace kestrel
