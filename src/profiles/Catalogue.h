// The fixed catalogue of output profiles: categories, display names and profile codes.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

namespace kestrel {

struct TCatalogueCategory {
    const char* Text;                   // the category row's text
    std::span<const char* const> Names; // profile names by position
};

std::span<const TCatalogueCategory> Catalogue();

// The archive profile: the source's own streams copied into Matroska, nothing re-encoded.
inline constexpr int kOriginalStreamsProfile = 400;
// Whether the profile copies the source's streams, so nothing about picture or sound can change.
bool CopiesStreams(int code);

// Category index × 100 + position within the category.
int ProfileCode(int categoryIndex, int position);

// The display name of a profile code, or nothing when the catalogue has no such profile.
std::optional<std::string> ProfileName(int code);

// Every profile code of the catalogue in row order (0..2, 100..109, 200..206, 300..303).
std::vector<int> ProfileCodes();

} // namespace kestrel
