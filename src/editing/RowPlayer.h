// Opening a source row's own input in an editing dialog's player.
#pragma once

#include "common/SourceRecord.h"
#include "player/MediaPlayer.h"

#include <string>

namespace kestrel {

// Loads what the row needs (the player's libraries, and the DVD plug-in for a title row), sets
// the row's input up as a batch would and opens it, not paused. False with the reason when any
// step fails. Main thread only.
bool OpenRowSource(TMediaPlayer& player, IVideoSurface* surface, const TlvFilesRecord& row,
                   const std::string& dvdRoot, std::string& error);

// The name a dialog shows for the row: the file's path, or the list's caption of a DVD title.
std::string RowSourceName(const TlvFilesRecord& row, const std::string& caption);

} // namespace kestrel
