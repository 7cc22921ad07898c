// The direction model a scrollbar and a slider share: the way the value
// grows, the axis that follows from it, and the rounding of stepped and
// whole-number values (to the nearest integer, halves to the even one).
#pragma once

#include <cmath>
#include <cstdint>

#include "scripts/engine/Math/Vector2.h"

namespace KovexEngine::UI
{
enum class SlideDirection : int32_t
{
    LeftToRight = 0,
    RightToLeft = 1,
    BottomToTop = 2,
    TopToBottom = 3,
};

enum class SlideAxis : int32_t
{
    Horizontal = 0,
    Vertical = 1,
};

inline SlideAxis AxisOf(SlideDirection direction)
{
    return direction == SlideDirection::LeftToRight || direction == SlideDirection::RightToLeft ? SlideAxis::Horizontal
                                                                                                : SlideAxis::Vertical;
}
inline bool IsReversed(SlideDirection direction)
{
    return direction == SlideDirection::RightToLeft || direction == SlideDirection::TopToBottom;
}
inline float& OnAxis(Vector2& v, SlideAxis axis)
{
    return axis == SlideAxis::Horizontal ? v.x : v.y;
}
inline float OnAxis(const Vector2& v, SlideAxis axis)
{
    return axis == SlideAxis::Horizontal ? v.x : v.y;
}
// The default rounding mode rounds exact halves to the even neighbour.
inline float RoundHalfToEven(float value)
{
    return std::nearbyint(value);
}
}
