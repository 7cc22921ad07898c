#include "scripts/engine/RectTransform.h"

#include "platform/zarvik/ClassDef.h"
#include "scripts/engine/ICall.h"
#include "scripts/engine/Logging.h"

namespace KovexEngine
{
namespace
{
constexpr const char* kLocalCornersMessage = "Calling GetLocalCorners with an array that is null or has less than 4 "
                                             "elements.";
constexpr const char* kWorldCornersMessage = "Calling GetWorldCorners with an array that is null or has less than 4 "
                                             "elements.";

// An array that can take four corners; anything else is logged.
bool HoldsFourCorners(ZarvikArray* corners, const char* message)
{
    if (corners != nullptr && zarvik_array_length(corners) >= 4)
        return true;
    Debug_LogError(nullptr, reinterpret_cast<ZarvikObject*>(zarvik_string_new(message)), nullptr);
    return false;
}

// The two-component indexer: an axis other than 0 or 1 raises
// IndexOutOfRangeException.
float AxisValue(Vector2 v, int32_t axis)
{
    return Vector2_get_Item(&v, axis, nullptr);
}
void SetAxisValue(Vector2& v, int32_t axis, float value)
{
    Vector2_set_Item(&v, axis, value, nullptr);
}

// The parent's rectangle size; (0, 0) without a live rect-transform parent.
Vector2 GetParentSize(RectTransform* self)
{
    auto* parent = reinterpret_cast<RectTransform*>(
        ZarvikIsInstSealed(Transform_get_parent(self, nullptr), RectTransform::zarvik_class));
    if (!Object_op_Implicit(nullptr, parent, nullptr))
        return Vector2{0.0f, 0.0f};
    const Rect rect = RectTransform_get_rect(parent, nullptr);
    return Vector2{rect.width, rect.height};
}
}

#include "scripts/engine/ReapplyDrivenProperties.bindings.inc"
#include "scripts/engine/RectDriveTracker.bindings.inc"
#include "scripts/engine/RectTransform.bindings.inc"

RectTransformStatics& GetRectTransformStatics()
{
    return *zarvik::Statics<RectTransformStatics>(RectTransform::zarvik_class);
}

// Clockwise from the bottom left; elements past the fourth are left alone.
void RectTransform_GetLocalCorners(RectTransform* self, ZarvikArray* corners, const ZarvikMethod*)
{
    if (!HoldsFourCorners(corners, kLocalCornersMessage))
        return;
    const Rect r = RectTransform_get_rect(self, nullptr);
    const float right = r.x + r.width;
    const float top = r.y + r.height;
    zarvik::ArrayAt<Vector3>(corners, 0) = Vector3{r.x, r.y, 0.0f};
    zarvik::ArrayAt<Vector3>(corners, 1) = Vector3{r.x, top, 0.0f};
    zarvik::ArrayAt<Vector3>(corners, 2) = Vector3{right, top, 0.0f};
    zarvik::ArrayAt<Vector3>(corners, 3) = Vector3{right, r.y, 0.0f};
}

void RectTransform_GetWorldCorners(RectTransform* self, ZarvikArray* corners, const ZarvikMethod*)
{
    if (!HoldsFourCorners(corners, kWorldCornersMessage))
        return;
    RectTransform_GetLocalCorners(self, corners, nullptr);
    for (int64_t i = 0; i < 4; ++i)
    {
        Vector3& corner = zarvik::ArrayAt<Vector3>(corners, i);
        corner = Transform_TransformPoint(self, corner, nullptr);
    }
}

// Edges 2 and 3 place along y; edges 1 and 2 measure from the far end. An
// edge outside 0..3 places like the left edge.
void RectTransform_SetInsetAndSizeFromParentEdge(RectTransform* self, int32_t edge, float inset, float size,
                                                 const ZarvikMethod*)
{
    const int32_t axis = edge == kRectEdgeTop || edge == kRectEdgeBottom ? 1 : 0;
    const bool fromFarEnd = edge == kRectEdgeTop || edge == kRectEdgeRight;
    const float end = fromFarEnd ? 1.0f : 0.0f;

    Vector2 anchor = RectTransform_get_anchorMin(self, nullptr);
    SetAxisValue(anchor, axis, end);
    RectTransform_set_anchorMin(self, anchor, nullptr);
    anchor = RectTransform_get_anchorMax(self, nullptr);
    SetAxisValue(anchor, axis, end);
    RectTransform_set_anchorMax(self, anchor, nullptr);

    Vector2 sizeDelta = RectTransform_get_sizeDelta(self, nullptr);
    SetAxisValue(sizeDelta, axis, size);
    RectTransform_set_sizeDelta(self, sizeDelta, nullptr);

    Vector2 position = RectTransform_get_anchoredPosition(self, nullptr);
    const float pivot = AxisValue(RectTransform_get_pivot(self, nullptr), axis);
    SetAxisValue(position, axis, fromFarEnd ? -inset - (1.0f - pivot) * size : inset + size * pivot);
    RectTransform_set_anchoredPosition(self, position, nullptr);
}

void RectTransform_SetSizeWithCurrentAnchors(RectTransform* self, int32_t axis, float size, const ZarvikMethod*)
{
    Vector2 sizeDelta = RectTransform_get_sizeDelta(self, nullptr);
    const Vector2 parent = GetParentSize(self);
    const float span = AxisValue(RectTransform_get_anchorMax(self, nullptr), axis) -
                       AxisValue(RectTransform_get_anchorMin(self, nullptr), axis);
    SetAxisValue(sizeDelta, axis, size - AxisValue(parent, axis) * span);
    RectTransform_set_sizeDelta(self, sizeDelta, nullptr);
}

void RegisterRectTransform(ZarvikImage* image)
{
    RegisterRectTransformMethods();
    RegisterRectDriveTracker(image);
}
}
