/*
 * Maps an output container's format word to how many sound tracks it holds and whether it carries
 * subtitle tracks and chapter marks, by looking the word up in a fixed table. TrackCapacity reads
 * the word from a profile's definition through TProfileStore and hands it to TrackCapacityOf. A
 * word not in the table gets the struct's defaults (one sound track, no subtitles, no chapters),
 * and ContainerName then falls back to the word itself.
 */
#include "TrackCapacity.h"

#include <string_view>

namespace kestrel {
namespace {

struct TContainer {
    std::string_view Format;
    std::string_view Name;
    TTrackCapacity Capacity;
};

// What players of each container expect: AVI, WMV and DV files, and audio-only files, play one
// sound track; only Matroska and MP4 carry DVD subpictures and chapter marks.
constexpr TContainer kContainers[] = {
    {"matroska", "Matroska", {99, true, true}}, {"mkv", "Matroska", {99, true, true}},
    {"mp4", "MP4", {99, true, true}},
    {"mov", "QuickTime", {99, true, true}},     {"webm", "WebM", {99, false, true}},
    {"vob", "MPEG", {8, false, false}},         {"mpeg", "MPEG", {8, false, false}},
    {"mpeg1video", "MPEG", {8, false, false}},  {"mpeg2video", "MPEG", {8, false, false}},
    {"avi", "AVI", {1, false, false}},          {"asf", "WMV", {1, false, false}},
    {"wmv", "WMV", {1, false, false}},          {"dv", "DV", {1, false, false}},
    {"mp3", "MP3", {1, false, false}},          {"adts", "AAC", {1, false, false}},
    {"aac", "AAC", {1, false, false}},          {"ipod", "M4A", {1, false, false}},
    {"m4a", "M4A", {1, false, false}},          {"wma", "WMA", {1, false, false}},
    {"wav", "WAV", {1, false, false}},          {"ogg", "Ogg", {1, false, false}},
    {"ac3", "AC-3", {1, false, false}},
};

const TContainer* find(const std::string& format) {
    for (const TContainer& container : kContainers) {
        // The first exact match wins; the comparison keeps case, so "MKV" finds nothing.
        if (container.Format == format) {
            return &container;
        }
    }
    return nullptr;
}

} // namespace

TTrackCapacity TrackCapacityOf(const std::string& format) {
    const TContainer* container = find(format);
    return container != nullptr ? container->Capacity : TTrackCapacity{};
}

TTrackCapacity TrackCapacity(const TProfileStore& store, int profileCode) {
    return TrackCapacityOf(store.FormatWord(profileCode));
}

std::string ContainerName(const std::string& format) {
    const TContainer* container = find(format);
    return container != nullptr ? std::string(container->Name) : format;
}

bool KeepsAllTracksByDefault(int profileCode) {
    // Codes 300 and up: 299 gives false, 300 gives true.
    return profileCode >= 300;
}

} // namespace kestrel
