#include "platform/zarvik/ClassDef.h"
#include "scripts/engine/Canvas.h"
#include "scripts/engine/ICall.h"
#include "scripts/engine/RectTransform.h"

namespace KovexEngine
{
#include "scripts/engine/RectTransformUtility.bindings.inc"

namespace
{
void EnsureClassInitialised()
{
    zarvik::ClassInit(RectTransformUtility::zarvik_class);
}

bool Alive(Object* object)
{
    return Object_op_Inequality(nullptr, object, nullptr, nullptr);
}

// Children first, each flipped in full whatever the caller keeps, in index
// order; only children that are exactly rect transforms.
template <class Flip>
void FlipChildren(RectTransform* rect, Flip flip)
{
    const int32_t count = Transform_get_childCount(rect, nullptr);
    for (int32_t i = 0; i < count; ++i)
    {
        ZarvikObject* child = Transform_GetChild(rect, i, nullptr);
        auto* childRect = reinterpret_cast<RectTransform*>(ZarvikIsInstSealed(child, RectTransform::zarvik_class));
        if (Alive(childRect))
            flip(childRect);
    }
}
}

void RectTransformUtility_cctor(ZarvikObject*, const ZarvikMethod*)
{
    auto* statics = static_cast<RectTransformUtilityStatics*>(RectTransformUtility::zarvik_class->static_fields);
    statics->s_Corners = zarvik_array_new(Vector3::zarvik_class, 4);
}

Ray RectTransformUtility_ScreenPointToRay(ZarvikObject*, Camera* camera, Vector2 screenPos, const ZarvikMethod*)
{
    EnsureClassInitialised();
    if (Alive(camera))
        return Camera_ScreenPointToRay(camera, Vector3{screenPos.x, screenPos.y, 0.0f}, nullptr);
    Ray ray{};
    Ray_ctor(&ray, Vector3{screenPos.x, screenPos.y, -100.0f}, Vector3{0.0f, 0.0f, 1.0f}, nullptr);
    return ray;
}

bool RectTransformUtility_ScreenPointToWorldPointInRectangle(ZarvikObject*, RectTransform* rect, Vector2 screenPoint,
                                                             Camera* camera, Vector3* worldPoint, const ZarvikMethod*)
{
    EnsureClassInitialised();
    *worldPoint = Vector3{0.0f, 0.0f, 0.0f};
    Ray ray = RectTransformUtility_ScreenPointToRay(nullptr, camera, screenPoint, nullptr);
    zarvik::NullCheck(rect);
    const Vector3 normal =
        Quaternion_op_Multiply(nullptr, Transform_get_rotation(rect, nullptr), Vector3{0.0f, 0.0f, -1.0f}, nullptr);
    Plane plane{};
    Plane_ctor(&plane, normal, Transform_get_position(rect, nullptr), nullptr);
    float enter = 0.0f;
    if (!Plane_Raycast(&plane, ray, &enter, nullptr))
        return false;
    *worldPoint = Ray_GetPoint(&ray, enter, nullptr);
    return true;
}

bool RectTransformUtility_ScreenPointToLocalPointInRectangle(ZarvikObject*, RectTransform* rect, Vector2 screenPoint,
                                                             Camera* camera, Vector2* localPoint, const ZarvikMethod*)
{
    EnsureClassInitialised();
    *localPoint = Vector2{0.0f, 0.0f};
    Vector3 world{};
    if (!RectTransformUtility_ScreenPointToWorldPointInRectangle(nullptr, rect, screenPoint, camera, &world, nullptr))
        return false;
    const Vector3 local = Transform_InverseTransformPoint(rect, world, nullptr);
    *localPoint = Vector2{local.x, local.y};
    return true;
}

void RectTransformUtility_FlipLayoutOnAxis(ZarvikObject*, RectTransform* rect, int32_t axis, bool keepPositioning,
                                           bool recursive, const ZarvikMethod*)
{
    EnsureClassInitialised();
    if (!Alive(rect))
        return;
    if (recursive)
        FlipChildren(rect, [axis](RectTransform* child)
                     { RectTransformUtility_FlipLayoutOnAxis(nullptr, child, axis, false, true, nullptr); });

    Vector2 pivot = RectTransform_get_pivot(rect, nullptr);
    Vector2_set_Item(&pivot, axis, 1.0f - Vector2_get_Item(&pivot, axis, nullptr), nullptr);
    RectTransform_set_pivot(rect, pivot, nullptr);
    if (keepPositioning)
        return;

    Vector2 position = RectTransform_get_anchoredPosition(rect, nullptr);
    Vector2_set_Item(&position, axis, -Vector2_get_Item(&position, axis, nullptr), nullptr);
    RectTransform_set_anchoredPosition(rect, position, nullptr);

    Vector2 anchorMin = RectTransform_get_anchorMin(rect, nullptr);
    Vector2 anchorMax = RectTransform_get_anchorMax(rect, nullptr);
    const float min = Vector2_get_Item(&anchorMin, axis, nullptr);
    const float max = Vector2_get_Item(&anchorMax, axis, nullptr);
    Vector2_set_Item(&anchorMin, axis, 1.0f - max, nullptr);
    Vector2_set_Item(&anchorMax, axis, 1.0f - min, nullptr);
    RectTransform_set_anchorMin(rect, anchorMin, nullptr);
    RectTransform_set_anchorMax(rect, anchorMax, nullptr);
}

void RectTransformUtility_FlipLayoutAxes(ZarvikObject*, RectTransform* rect, bool keepPositioning, bool recursive,
                                         const ZarvikMethod*)
{
    EnsureClassInitialised();
    if (!Alive(rect))
        return;
    if (recursive)
        FlipChildren(rect, [](RectTransform* child)
                     { RectTransformUtility_FlipLayoutAxes(nullptr, child, false, true, nullptr); });

    RectTransform_set_pivot(
        rect, RectTransformUtility_GetTransposed(nullptr, RectTransform_get_pivot(rect, nullptr), nullptr), nullptr);
    RectTransform_set_sizeDelta(
        rect, RectTransformUtility_GetTransposed(nullptr, RectTransform_get_sizeDelta(rect, nullptr), nullptr),
        nullptr);
    if (keepPositioning)
        return;
    RectTransform_set_anchoredPosition(
        rect, RectTransformUtility_GetTransposed(nullptr, RectTransform_get_anchoredPosition(rect, nullptr), nullptr),
        nullptr);
    RectTransform_set_anchorMin(
        rect, RectTransformUtility_GetTransposed(nullptr, RectTransform_get_anchorMin(rect, nullptr), nullptr),
        nullptr);
    RectTransform_set_anchorMax(
        rect, RectTransformUtility_GetTransposed(nullptr, RectTransform_get_anchorMax(rect, nullptr), nullptr),
        nullptr);
}

Vector2 RectTransformUtility_GetTransposed(ZarvikObject*, Vector2 input, const ZarvikMethod*)
{
    EnsureClassInitialised();
    return Vector2{input.y, input.x};
}

void RegisterRectTransformUtility(ZarvikImage* image)
{
    DeclareRectTransformUtilityClass(image);
}
}
