// Screen-point and pixel-grid arithmetic for UI rectangles: whether a
// screen point lies in a rectangle (through a camera, or flat on the screen)
// and the snapping of points and rectangles to a canvas's pixel grid.
#pragma once

#include "Runtime/Core/Math/Rect.h"
#include "Runtime/Core/Math/Vector2.h"

class Camera;
class Transform;

namespace UI
{
class Canvas;
class RectTransform;

bool RectangleContainsScreenPoint(const Vector2f& point, RectTransform* rectTransform, Camera* camera);
Vector2f PixelAdjustPoint(const Vector2f& point, Transform* elementTransform, Canvas* canvas);
Rectf PixelAdjustRect(RectTransform* rectTransform, Canvas* canvas);
} // namespace UI
