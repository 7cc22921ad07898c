// A GameObject's renderer bounds in the space of its own transform, for
// fitting shapes (colliders) to what is drawn.
#pragma once

#include "Runtime/Core/Math/AABB.h"

namespace Kovex
{
class GameObject;
}

// The first renderer component's local box carried through its world matrix
// into the transform's local space; false (and an empty box) without a
// renderer or when the renderer's box has no extent.
bool GetRendererLocalBounds(const Kovex::GameObject& gameObject, AABB& out);
