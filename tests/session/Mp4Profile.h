// The profile the session tests convert with: code 5, MP4 with H.264 pictures at 320x240 and
// AAC sound, written where the batch reads its profile files.
#pragma once

#include "support/TestSupport.h"

#include <filesystem>
#include <string>

namespace kestrel::test {

inline void WriteMp4Profile(const TempDir& dir, int videoKbps = 400, int sampleRate = 44100) {
    std::filesystem::create_directories(dir.file("out"));
    WriteFile(dir.file("kestrelformat.ini"), "[formatInfo5]\nFileExt=mp4\nFormat=mp4\n");
    WriteFile(dir.file("kestrel.ini"),
              "[formatInfo5]\nparaVideoEncoder=libx264\nparaVideoSize=320x240\n"
              "paraVideoBitRate=" +
                  std::to_string(videoKbps) +
                  "\nparaFrameRate=25\nparaAudioEncoder=aac\n"
                  "paraAudioBitRate=96\nparaSampleRate=" +
                  std::to_string(sampleRate) +
                  "\nparaChannel=2\n"
                  "paraVolume=256\nparaZoom=full\n");
}

} // namespace kestrel::test
