// What a RectTransform's context reset needs of a sprite renderer on its
// GameObject: the size of the sprite in units and the lower corner of its
// bounds. The renderers' library sits above the object model and installs
// the query; with none installed, a context reset changes nothing.
#pragma once

#include "Runtime/Core/Math/Vector2.h"

namespace Kovex
{
class GameObject;
}

struct RectTransformSpriteSize
{
    // False when the renderer's sprite does not resolve; the rest is unset.
    bool spriteResolves = false;
    Vector2f size;
    Vector2f boundsMin;
};

struct RectTransformSpriteHooks
{
    // False when the GameObject has no sprite renderer.
    bool (*querySprite)(Kovex::GameObject& gameObject, RectTransformSpriteSize& sprite) = nullptr;
};

RectTransformSpriteHooks& GetRectTransformSpriteHooks();
