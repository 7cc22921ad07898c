// Quaternion: the members that do more than forward to an internal call; the
// calls and the class's registration come from Quaternion.bindings.
#include "platform/zarvik/ClassDef.h"
#include "scripts/engine/ICall.h"
#include "scripts/engine/Math/Quaternion.h"
#include "scripts/engine/Math/ValueFormat.h"

namespace KovexEngine
{
#include "scripts/engine/Math/Quaternion.bindings.inc"

void Quaternion_ToAngleAxis(Quaternion* self, float* angle, Vector3* axis, const ZarvikMethod*)
{
    // The internal call takes axis before angle, the reverse of this method's order. It leaves the
    // angle in radians, which the next step scales in place, so *angle holds degrees only on
    // return.
    Quaternion_Internal_ToAxisAngleRad(nullptr, *self, axis, angle, nullptr);
    *angle *= kRadiansToDegrees;
}

Quaternion Quaternion_LookRotationForward(ZarvikObject*, Vector3 forward, const ZarvikMethod*)
{
    return Quaternion_LookRotation(nullptr, forward, kVector3Up, nullptr);
}

ZarvikString* Quaternion_ToString(Quaternion* self, const ZarvikMethod*)
{
    return FormatBoxedFloats(kVector4Format, {self->x, self->y, self->z, self->w});
}

Vector3 Quaternion_get_eulerAngles(Quaternion* self, const ZarvikMethod*)
{
    // The internal call answers in radians; scaling each component gives degrees, so pi / 2 comes
    // out as about 90.
    return Vector3_op_Multiply(nullptr, Quaternion_Internal_ToEulerRad(nullptr, *self, nullptr), kRadiansToDegrees,
                               nullptr);
}

Quaternion Quaternion_Euler(ZarvikObject*, float x, float y, float z, const ZarvikMethod*)
{
    // Passes degrees on unchanged: Quaternion_EulerVector does the one conversion to radians, and
    // converting here too would scale twice.
    return Quaternion_EulerVector(nullptr, Vector3{x, y, z}, nullptr);
}

Quaternion Quaternion_EulerVector(ZarvikObject*, Vector3 euler, const ZarvikMethod*)
{
    return Quaternion_Internal_FromEulerRad(nullptr, Vector3_op_Multiply(nullptr, euler, kDegreesToRadians, nullptr),
                                            nullptr);
}

bool Quaternion_Equals(Quaternion* self, ZarvikObject* other, const ZarvikMethod*)
{
    // Compares the four components, not the dot product that != uses, so two nearly equal
    // rotations with a dot of 0.9999995 can fail Equals while != is false too.
    return BoxedFloatsEqual(self, other, 4);
}
}
