// The fixed catalogue of output profiles: categories, display names and profile codes.
#include "Catalogue.h"

#include <array>

namespace kestrel {
namespace {

constexpr std::array<const char*, 3> kXboxNames{
    "Microsoft Xbox WMV Video (*.wmv)",
    "Microsoft Xbox AVI Video (*.avi)",
    "Microsoft Xbox MPEG-4 Video (*.mp4)",
};

constexpr std::array<const char*, 10> kVideoNames{
    "MPEG-1 Video (*.mpg)",
    "MPEG-2 Video (*.mpg)",
    "MPEG-4 Video (*.mp4)",
    "H.264/MPEG-4 AVC Video (*.mp4)",
    "AVI Video (*.avi)",
    "WMV Video (*.wmv)",
    "Divx Video (*.avi)",
    "Xvid Video (*.avi)",
    "DV - NTSC -Digital Video Format (*.dv)",
    "DV - PAL -Digital Video Format (*.dv)",
};

constexpr std::array<const char*, 7> kAudioNames{
    "MP3 MPEG Layer-3 Audio (*.mp3)", "AAC Advenced Audio Codec (*.aac)",
    "M4A MPEG-4 Audio (*.m4a)",       "WMA - Windows Meida Audio (*.wma)",
    "WAV - Waveform Audio (*.wav)",   "OGG Vorbis Audio Codec (*.ogg)",
    "AC-3 Audio Codec (*.ac3)",
};

constexpr std::array<const char*, 4> kModernNames{
    "H.265/HEVC Video (*.mkv)",
    "H.264/AVC Constant Quality Video (*.mp4)",
    "AV1 Video (*.mkv)",
    "AV1 + Opus WebM Video (*.webm)",
};

constexpr std::array<const char*, 1> kArchiveNames{
    "Matroska - original streams, no re-encoding (*.mkv)",
};

// Codes are built from these indices, so reordering categories or names changes every stored
// profile code after the change.
constexpr std::array<TCatalogueCategory, 5> kCategories{{
    {"Microsoft xbox 360", kXboxNames},
    {"General Video formates", kVideoNames},
    {"General Audio formates", kAudioNames},
    {"Modern formats", kModernNames},
    {"Archive", kArchiveNames},
}};

} // namespace

// A view of the static table; it stays valid for the whole run.
std::span<const TCatalogueCategory> Catalogue() {
    return kCategories;
}

bool CopiesStreams(int code) {
    return code == kOriginalStreamsProfile;
}

// Example: category 1, position 3 gives 103.
int ProfileCode(int categoryIndex, int position) {
    return categoryIndex * 100 + position;
}

std::optional<std::string> ProfileName(int code) {
    // Negative codes are turned away before the casts, which would otherwise make them huge
    // indices.
    if (code < 0) {
        return std::nullopt;
    }
    const auto category = static_cast<std::size_t>(code / 100);
    const auto position = static_cast<std::size_t>(code % 100);
    // Example: 150 is category 1, position 50, beyond its ten names, so it has no name.
    if (category >= kCategories.size() || position >= kCategories[category].Names.size()) {
        return std::nullopt;
    }
    return kCategories[category].Names[position];
}

// Built by walking the table, so the list follows any change to it.
std::vector<int> ProfileCodes() {
    std::vector<int> codes;
    for (std::size_t category = 0; category < kCategories.size(); ++category) {
        for (std::size_t position = 0; position < kCategories[category].Names.size(); ++position) {
            codes.push_back(ProfileCode(static_cast<int>(category), static_cast<int>(position)));
        }
    }
    return codes;
}

} // namespace kestrel
