// The six primitive shapes that scripts create: a named GameObject with a
// mesh filter holding the built-in mesh, a collider fitted to it and a mesh
// renderer with the default material.
#pragma once

#include "Runtime/Objects/GameObject.h"

enum PrimitiveType
{
    kPrimitiveSphere = 0,
    kPrimitiveCapsule = 1,
    kPrimitiveCylinder = 2,
    kPrimitiveCube = 3,
    kPrimitivePlane = 4,
    kPrimitiveQuad = 5,
};

// Null for a type outside 0..5. A component class the registry does not
// know is reported and left out; the primitive is still returned.
Kovex::GameObject* CreatePrimitive(int type);
