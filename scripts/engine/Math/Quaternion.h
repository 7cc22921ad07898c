// KovexEngine.Quaternion: x, y, z, w, laid out as the engine's Quaternionf.
// Only the rotation of a vector, which Transform.forward needs, lives here
// so far.
#pragma once

#include "platform/zarvik/Metadata.h"
#include "scripts/engine/Math/Vector3.h"

namespace KovexEngine
{
struct Quaternion
{
    float x, y, z, w;
    static inline ZarvikClass* zarvik_class;
};

inline constexpr Quaternion kQuaternionIdentity = {0.0f, 0.0f, 0.0f, 1.0f};

// The vector rotated by the quaternion (op_Multiply(Quaternion, Vector3)).
Vector3 Quaternion_op_Multiply(ZarvikObject* unused, Quaternion rotation, Vector3 point, const ZarvikMethod*);

void RegisterQuaternion(ZarvikImage* image);
}
