// Checks of a DVD information file (.IFO or .BUP) made before libdvdread reads it.
#pragma once

#include <string>
#include <string_view>

namespace kestrel::dvd {

// What is wrong with the bytes of the manager's file (VIDEO_TS) or a title set's file
// (VTS_xx_0), as a phrase after the file's name ("is 2048 bytes long, but its header declares
// 6144"); empty when the header, its declared length and every table it points at, down to the
// entries the library follows, lie within the file. The library trusts these numbers and, on
// some of them, frees memory twice or reads past its buffers.
std::string InfoFileDamage(std::string_view bytes, bool manager);

// The number of title sets the manager's file declares; only meaningful when its check passed.
int DeclaredTitleSets(std::string_view managerBytes);

} // namespace kestrel::dvd
