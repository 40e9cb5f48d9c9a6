// Powering off through systemd-logind on the system bus.
#pragma once

#include "app/PowerControl.h"

namespace kestrel {

class TLogindPowerControl : public IPowerControl {
public:
    bool CanPowerOff(std::string& reason) override;
    bool PowerOff(std::string& error) override;
};

} // namespace kestrel
