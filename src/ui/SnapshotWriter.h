// Saving the pictures of one snapshot: full size and as shown, as BMP and JPEG, never over an
// existing file.
#pragma once

#include "common/MessageBoxes.h"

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

// "Snapshot_full.bmp", "Snapshot_small.jpg" ..., else the same names with "_1", "_2" ... before
// the extension: the first number for which no file of this capture exists yet, shared by all
// its files. Each file appears complete or not
// at all. Returns the paths written; on a failure, what was written so far and the reason in
// `error`.
std::vector<std::string> WriteSnapshot(const std::string& folder, const QImage& full,
                                       const QImage& small, const TSnapshotChoice& choice,
                                       std::string& error);

// The stored choice; only the value 1 turns a size or a format on.
TSnapshotChoice ReadSnapshotChoice(const std::string& settingsFile);

// One capture of the preview panel or the progress window: into "SnapOutPutDir" (falling back,
// with its message, like the output folder), as the settings choose; a failure is shown in a
// "Warning" box. Returns the folder used.
std::string SaveSnapshot(const std::string& settingsFile, const QImage& full, const QImage& small,
                         IMessageBoxes& messages);

} // namespace kestrel
