// KovexEngine.Vector3: three floats, laid out as the engine's Vector3f so
// internal calls read and write it in place. Only the members the object
// API needs live here so far.
#pragma once

#include "platform/zarvik/Metadata.h"

namespace KovexEngine
{
struct Vector3
{
    float x, y, z;
    static inline ZarvikClass* zarvik_class;
};

inline constexpr Vector3 kVector3Up = {0.0f, 1.0f, 0.0f};
inline constexpr Vector3 kVector3Forward = {0.0f, 0.0f, 1.0f};

inline bool operator==(const Vector3& a, const Vector3& b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

void RegisterVector3(ZarvikImage* image);
}
