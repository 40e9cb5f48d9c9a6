// Saving the pictures of one snapshot: full size and as shown, as BMP and JPEG, never over an
// existing file.
#pragma once

#include <QImage>

#include <string>
#include <vector>

namespace kestrel {

struct TSnapshotChoice {
    bool FullSize = true;
    bool SmallSize = true;
    bool Bmp = true;
    bool Jpg = true;
    int JpgQuality = 30; // 1..100
};

// "Snapshot_N_full.bmp", "Snapshot_N_small.jpg" ...: N is the first number from 1 for which no
// file of this capture exists yet, shared by all its files. Each file appears complete or not
// at all. Returns the paths written; on a failure, what was written so far and the reason in
// `error`.
std::vector<std::string> WriteSnapshot(const std::string& folder, const QImage& full,
                                       const QImage& small, const TSnapshotChoice& choice,
                                       std::string& error);

} // namespace kestrel
