// Checks of a DVD information file (.IFO or .BUP) made before libdvdread reads it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kestrel::dvd {

// What is wrong with the bytes of the manager's file (VIDEO_TS) or a title set's file
// (VTS_xx_0), as a phrase after the file's name ("is 2048 bytes long, but its header declares
// 6144"); empty when the header, its declared length and every table it points at, down to the
// entries the library follows, lie within the file. The library trusts these numbers and, on
// some of them, frees memory twice or reads past its buffers.
std::string InfoFileDamage(std::string_view bytes, bool manager);

// The number of title sets the manager's file declares; only meaningful when its check passed.
int DeclaredTitleSets(std::string_view managerBytes);

// What is wrong with a title set's file that passed InfoFileDamage, though the library could read
// it: a program chain with cells but no programs, a chapter naming a program its chain lacks, or
// a cell outside the set's video of `videoSectors` sectors (0: not known). Players take such a
// file's backup when the backup is free of it. Empty when nothing is found.
std::string TitleSetImplausibility(std::string_view bytes, std::uint64_t videoSectors);

// The titles a title set's file holds (its chapter table's count); only meaningful when its
// check passed.
int TitleSetTitleCount(std::string_view setBytes);

// A title as the manager's title table names it: its title set and its number there.
struct TTitleEntry {
    int titleSet = 0;
    int titleInSet = 0;
};
// Only meaningful when the manager's check passed.
std::vector<TTitleEntry> ManagerTitles(std::string_view managerBytes);

} // namespace kestrel::dvd
