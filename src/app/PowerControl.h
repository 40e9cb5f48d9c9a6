// Turning the computer off after a batch, behind an interface so that tests can never do it.
#pragma once

#include <string>

namespace kestrel {

class IPowerControl {
public:
    virtual ~IPowerControl() = default;
    // Whether the system would power off for this user; when not, why (for a tooltip).
    virtual bool CanPowerOff(std::string& reason) = 0;
    // Asks the system to power off; false with the system's refusal text.
    virtual bool PowerOff(std::string& error) = 0;
};

} // namespace kestrel
