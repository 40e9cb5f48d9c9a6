// The error class of the conversion engine; its message is what the user is shown.
#pragma once

#include <stdexcept>
#include <string>

namespace kestrel {

class EngineException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace kestrel
