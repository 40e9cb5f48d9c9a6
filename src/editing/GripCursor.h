// The eight grips around a selected rectangle and the mouse cursor each one shows, shared by
// the crop tracker and the watermark view.
#pragma once

#include "CropGeometry.h"

#include <Qt>

#include <array>

namespace kestrel {

inline constexpr std::array kFrameGrips = {TGrip::TopLeft,    TGrip::Top,         TGrip::TopRight,
                                           TGrip::Right,      TGrip::BottomRight, TGrip::Bottom,
                                           TGrip::BottomLeft, TGrip::Left};

// The resize arrow along a grip's direction; the four-way arrow for a move.
Qt::CursorShape GripCursor(TGrip grip);

} // namespace kestrel
