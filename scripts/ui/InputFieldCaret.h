// The bound input field's caret object: an engine game object made behind
// the label the first time the field draws its caret, with a rect
// transform that follows the label's, a canvas renderer for the caret or
// selection mesh, and a layout element that keeps layout groups off it.
#pragma once

#include "scripts/engine/Canvas.h"
#include "scripts/engine/RectTransform.h"
#include "scripts/ui/UIObjects.h"

namespace KovexEngine::UI
{
// Marks the object as a field's caret after the field's own name.
inline constexpr const char* kCaretNameSuffix = " Input Caret";
// Not saved with the scene and not unloaded with unused assets.
inline constexpr int32_t kCaretHideFlags = 52;

struct EngineCaret
{
    GameObject* gameObject = nullptr;
    RectTransform* rect = nullptr;
    CanvasRenderer* renderer = nullptr;
};

// Made under the label's parent as its first child (drawn behind the
// label), on the field's layer; none without a label or field object.
EngineCaret MakeCaretObject(Component* field, TextObject* label);

// The label's local position, rotation and scale, anchors, anchored
// position, size and pivot into the caret's, all of them when any differs.
void FollowLabelRect(RectTransform* caret, TextObject* label);
}
