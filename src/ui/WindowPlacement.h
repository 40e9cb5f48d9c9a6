// Where a window was and how large, kept in the settings file between runs.
#pragma once

#include <QSize>

#include <string>

class QWidget;

namespace kestrel {

// The window's place and size when last closed, in the settings file's "settings" section;
// defaultSize, centred on its screen, when nothing usable is stored or the place is on no
// screen now (a monitor unplugged).
void RestoreWindowPlacement(QWidget& window, const std::string& settingsFile, QSize defaultSize);
// Writes the place and size the window has when not maximised, and whether it is maximised.
void SaveWindowPlacement(const QWidget& window, const std::string& settingsFile);

} // namespace kestrel
