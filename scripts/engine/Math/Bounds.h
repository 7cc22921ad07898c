// KovexEngine.Bounds (centre and extents, laid out as the engine's AABB),
// Ray (origin and a direction normalised at construction), Plane (normal
// and distance: points p on it satisfy Dot(normal, p) + distance = 0) and
// LayerMask (one bit per layer). All members are managed code.
#pragma once

#include "scripts/engine/Math/Vector3.h"

namespace KovexEngine
{
struct Bounds
{
    Vector3 m_Center;
    Vector3 m_Extents;
    static inline ZarvikClass* zarvik_class;
};

struct Ray
{
    Vector3 m_Origin;
    Vector3 m_Direction;
    static inline ZarvikClass* zarvik_class;
};

struct Plane
{
    Vector3 m_Normal;
    float m_Distance;
    static inline ZarvikClass* zarvik_class;
};

struct LayerMask
{
    int32_t m_Mask;
    static inline ZarvikClass* zarvik_class;
};

}

#include "scripts/engine/Math/Bounds.bindings.h"
#include "scripts/engine/Math/LayerMask.bindings.h"
#include "scripts/engine/Math/Plane.bindings.h"
#include "scripts/engine/Math/Ray.bindings.h"
