// The seven colour themes of the program's windows.
#pragma once

#include <QColor>
#include <QString>

namespace kestrel {

inline constexpr int kSkinCount = 7;

// "Default", "Gray", "Orange", "Purple", "Red", "Green", "Light blue".
QString SkinName(int index);
// A style sheet for a whole window; an index out of range gives "Default".
QString SkinStyleSheet(int index);
// The background of odd rows in the source list (#EBEBEB outside the seven).
QColor SkinListTint(int index);

} // namespace kestrel
