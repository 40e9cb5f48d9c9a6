// What looking at a source's pictures found.
#include "PictureFindings.h"

namespace kestrel {

const char* CadenceName(TFieldCadence cadence) {
    switch (cadence) {
    case TFieldCadence::Unknown:
        return "unknown";
    case TFieldCadence::Progressive:
        return "progressive";
    case TFieldCadence::Interlaced:
        return "interlaced";
    case TFieldCadence::SoftTelecine:
        return "soft telecine";
    case TFieldCadence::HardTelecine:
        return "hard telecine";
    }
    // Reached only for a value outside the enumerators, such as a cast integer, which then reads
    // as unknown.
    return "unknown";
}

} // namespace kestrel
