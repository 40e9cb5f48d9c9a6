// The error class of the conversion engine; its message is what the user is shown.
#pragma once

#include <stdexcept>
#include <string>

namespace kestrel {

class EngineException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// An output that can no longer be written (a full disk, a removed drive): the conversion ends,
// where a single bad packet would only be skipped.
class OutputWriteError : public EngineException {
public:
    using EngineException::EngineException;
};

} // namespace kestrel
