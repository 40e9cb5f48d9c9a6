// Setting one named option on a library object, the way every generic option is set.
#pragma once

#include "TranscoderSettings.h"

#include <string>

namespace kestrel {

enum class TOptionResult { NotFound, Set, Refused };

// The option flags that an option must carry to apply to a codec context of that kind (video,
// audio and subtitle options by their kind flag; data and attachment contexts take any option).
int KindOptionFlags(TMediaKind kind);

// Sets an option from text on a library object. The object's private options (those of its
// encoder or output format, when it has one) come first: where both know a name, such as
// libx264's string "profile" and the generic integer one, the encoder's own meaning wins.
TOptionResult SetContextOption(void* object, void* privateOptions, int flags,
                               const std::string& name, const std::string& value);

} // namespace kestrel
