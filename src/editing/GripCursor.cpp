/*
 * Maps each grip to a Qt cursor: opposite corners share one diagonal arrow, top and bottom the
 * vertical one, left and right the horizontal one, and Move falls through to the four-way arrow.
 */
#include "GripCursor.h"

namespace kestrel {

Qt::CursorShape GripCursor(TGrip grip) {
    switch (grip) {
    case TGrip::TopLeft:
    case TGrip::BottomRight:
        return Qt::SizeFDiagCursor;
    case TGrip::TopRight:
    case TGrip::BottomLeft:
        return Qt::SizeBDiagCursor;
    case TGrip::Top:
    case TGrip::Bottom:
        return Qt::SizeVerCursor;
    case TGrip::Left:
    case TGrip::Right:
        return Qt::SizeHorCursor;
    case TGrip::Move:
        break;
    }
    return Qt::SizeAllCursor;
}

} // namespace kestrel
