/*
 * Creates the engine object a field draws its caret or selection into, and keeps that object's
 * rect equal to the label's. MakeCaretObject builds it and hands back raw engine pointers, which
 * the caller stores; FollowLabelRect takes the stored rect on later calls and copies the label's
 * placement over. No state is kept here, and since scene objects can be destroyed between calls,
 * both functions first test what they are given.
 */
#include "scripts/ui/InputFieldCaret.h"

#include <string>

#include "platform/zarvik/Zarvik.h"
#include "scripts/engine/Component.h"
#include "scripts/engine/Math/Quaternion.h"
#include "scripts/engine/Math/Vector3.h"
#include "scripts/engine/Transform.h"
#include "scripts/ui/LayoutAndMaskObjects.h"
#include "scripts/ui/EngineScene.h"

namespace KovexEngine::UI
{
namespace
{
RectTransform* RectOf(Component* component)
{
    if (!Alive(component))
        return nullptr;
    // The checked cast yields null where the object has a plain transform, so FollowLabelRect
    // stops before it reads anchors that aren't there.
    return reinterpret_cast<RectTransform*>(
        ZarvikIsInstSealed(Component_get_transform(component, nullptr), RectTransform::zarvik_class));
}

ZarvikString* CaretName(GameObject* field)
{
    // A field named Chat gets a caret object named "Chat Input Caret".
    return zarvik_string_new((NameOf(field) + kCaretNameSuffix).c_str());
}
}

EngineCaret MakeCaretObject(Component* field, TextObject* label)
{
    EngineCaret caret;
    // All three pointers stay null in this case; the caller notices by testing the renderer.
    if (!Alive(field) || !Alive(label))
        return caret;
    GameObject* fieldObject = Component_get_gameObject(field, nullptr);
    caret.gameObject = GameObject_New(CaretName(fieldObject));
    Object_set_hideFlags(caret.gameObject, kCaretHideFlags, nullptr);
    caret.rect = GameObject_AddComponentT<RectTransform>(caret.gameObject);
    Transform_SetParent(caret.rect, Transform_get_parent(Component_get_transform(label, nullptr), nullptr), nullptr);
    // Has to follow the parenting, since a sibling index counts within the current parent.
    Transform_SetAsFirstSibling(caret.rect, nullptr);
    GameObject_set_layer(caret.gameObject, GameObject_get_layer(fieldObject, nullptr), nullptr);
    caret.renderer = GameObject_AddComponentT<CanvasRenderer>(caret.gameObject);
    auto* element = GameObject_AddComponentT<LayoutElementObject>(caret.gameObject);
    element->m_ExcludeFromLayout = true;
    return caret;
}

void FollowLabelRect(RectTransform* caret, TextObject* label)
{
    RectTransform* text = RectOf(label);
    if (!Alive(caret) || text == nullptr)
        return;
    const Vector3 position = Transform_get_localPosition(text, nullptr);
    const Quaternion rotation = Transform_get_localRotation(text, nullptr);
    const Vector3 scale = Transform_get_localScale(text, nullptr);
    const Vector2 anchorMin = RectTransform_get_anchorMin(text, nullptr);
    const Vector2 anchorMax = RectTransform_get_anchorMax(text, nullptr);
    const Vector2 anchoredPosition = RectTransform_get_anchoredPosition(text, nullptr);
    const Vector2 sizeDelta = RectTransform_get_sizeDelta(text, nullptr);
    const Vector2 pivot = RectTransform_get_pivot(text, nullptr);
    // Comparing all eight values first means that an unmoved label costs reads only, with no
    // transform write that could set off further layout or canvas work.
    const bool differs =
        Vector3_op_Inequality(nullptr, Transform_get_localPosition(caret, nullptr), position, nullptr) ||
        Quaternion_op_Inequality(nullptr, Transform_get_localRotation(caret, nullptr), rotation, nullptr) ||
        Vector3_op_Inequality(nullptr, Transform_get_localScale(caret, nullptr), scale, nullptr) ||
        Vector2_op_Inequality(nullptr, RectTransform_get_anchorMin(caret, nullptr), anchorMin, nullptr) ||
        Vector2_op_Inequality(nullptr, RectTransform_get_anchorMax(caret, nullptr), anchorMax, nullptr) ||
        Vector2_op_Inequality(nullptr, RectTransform_get_anchoredPosition(caret, nullptr), anchoredPosition, nullptr) ||
        Vector2_op_Inequality(nullptr, RectTransform_get_sizeDelta(caret, nullptr), sizeDelta, nullptr) ||
        Vector2_op_Inequality(nullptr, RectTransform_get_pivot(caret, nullptr), pivot, nullptr);
    if (!differs)
        return;
    Transform_set_localPosition(caret, position, nullptr);
    Transform_set_localRotation(caret, rotation, nullptr);
    Transform_set_localScale(caret, scale, nullptr);
    RectTransform_set_anchorMin(caret, anchorMin, nullptr);
    RectTransform_set_anchorMax(caret, anchorMax, nullptr);
    // Measured from the anchors, so it is written after them; it also replaces the placement that
    // the local position gave above.
    RectTransform_set_anchoredPosition(caret, anchoredPosition, nullptr);
    RectTransform_set_sizeDelta(caret, sizeDelta, nullptr);
    RectTransform_set_pivot(caret, pivot, nullptr);
}
}
