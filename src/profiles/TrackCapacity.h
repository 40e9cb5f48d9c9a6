// What an output container holds of a DVD title's tracks.
#pragma once

#include "ProfileStore.h"

#include <string>

namespace kestrel {

struct TTrackCapacity {
    int AudioTracks = 1;         // at most this many sound tracks
    bool SubtitleTracks = false; // DVD subpictures as tracks of their own
    bool Chapters = false;
};

// By the container's format word ("matroska", "mp4", "avi", ...).
TTrackCapacity TrackCapacityOf(const std::string& format);
TTrackCapacity TrackCapacity(const TProfileStore& store, int profileCode);

// The profile's container name for messages: "AVI", "Matroska", "MP3", ...
std::string ContainerName(const std::string& format);

// Profiles that keep every track of a title by default: the modern and archive groups.
bool KeepsAllTracksByDefault(int profileCode);

} // namespace kestrel
