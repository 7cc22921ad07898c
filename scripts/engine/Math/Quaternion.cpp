// Quaternion: the rotation constructions through their internal calls (each
// also a raw managed method sharing the call's cell), Equals, ToString and
// the class's registration. The managed side builds the inputs in locals,
// passes their addresses and a zero-initialised result, and returns the
// result by value.
#include "platform/zarvik/ClassDef.h"
#include "scripts/engine/ICall.h"
#include "scripts/engine/Math/Quaternion.h"
#include "scripts/engine/Math/ValueFormat.h"

namespace KovexEngine
{
namespace
{
#define QUATERNION_KEY(name, args) "KovexEngine.Quaternion::" name "(" args ")"
KOVEX_ICALL(kAngleAxis,
            QUATERNION_KEY("INTERNAL_CALL_AngleAxis", "System.Single,KovexEngine.Vector3&,KovexEngine.Quaternion&"),
            void (*)(float, Vector3*, Quaternion*));
KOVEX_ICALL(kToAxisAngleRad,
            QUATERNION_KEY("INTERNAL_CALL_Internal_ToAxisAngleRad",
                           "KovexEngine.Quaternion&,KovexEngine.Vector3&,System.Single&"),
            void (*)(Quaternion*, Vector3*, float*));
KOVEX_ICALL(kLookRotation,
            QUATERNION_KEY("INTERNAL_CALL_LookRotation",
                           "KovexEngine.Vector3&,KovexEngine.Vector3&,KovexEngine.Quaternion&"),
            void (*)(Vector3*, Vector3*, Quaternion*));
KOVEX_ICALL(kSlerp,
            QUATERNION_KEY("INTERNAL_CALL_Slerp",
                           "KovexEngine.Quaternion&,KovexEngine.Quaternion&,System.Single,KovexEngine.Quaternion&"),
            void (*)(Quaternion*, Quaternion*, float, Quaternion*));
KOVEX_ICALL(kQuaternionInverse,
            QUATERNION_KEY("INTERNAL_CALL_Inverse", "KovexEngine.Quaternion&,KovexEngine.Quaternion&"),
            void (*)(Quaternion*, Quaternion*));
KOVEX_ICALL(kToEulerRad,
            QUATERNION_KEY("INTERNAL_CALL_Internal_ToEulerRad", "KovexEngine.Quaternion&,KovexEngine.Vector3&"),
            void (*)(Quaternion*, Vector3*));
KOVEX_ICALL(kFromEulerRad,
            QUATERNION_KEY("INTERNAL_CALL_Internal_FromEulerRad", "KovexEngine.Vector3&,KovexEngine.Quaternion&"),
            void (*)(Vector3*, Quaternion*));
#undef QUATERNION_KEY
}

void Quaternion_INTERNAL_CALL_AngleAxis(ZarvikObject*, float angle, Vector3* axis, Quaternion* value,
                                        const ZarvikMethod*)
{
    kAngleAxis.Get()(angle, axis, value);
}

void Quaternion_INTERNAL_CALL_Internal_ToAxisAngleRad(ZarvikObject*, Quaternion* q, Vector3* axis, float* angle,
                                                      const ZarvikMethod*)
{
    kToAxisAngleRad.Get()(q, axis, angle);
}

void Quaternion_INTERNAL_CALL_LookRotation(ZarvikObject*, Vector3* forward, Vector3* upwards, Quaternion* value,
                                           const ZarvikMethod*)
{
    kLookRotation.Get()(forward, upwards, value);
}

void Quaternion_INTERNAL_CALL_Slerp(ZarvikObject*, Quaternion* a, Quaternion* b, float t, Quaternion* value,
                                    const ZarvikMethod*)
{
    kSlerp.Get()(a, b, t, value);
}

void Quaternion_INTERNAL_CALL_Inverse(ZarvikObject*, Quaternion* rotation, Quaternion* value, const ZarvikMethod*)
{
    kQuaternionInverse.Get()(rotation, value);
}

void Quaternion_INTERNAL_CALL_Internal_ToEulerRad(ZarvikObject*, Quaternion* rotation, Vector3* value,
                                                  const ZarvikMethod*)
{
    kToEulerRad.Get()(rotation, value);
}

void Quaternion_INTERNAL_CALL_Internal_FromEulerRad(ZarvikObject*, Vector3* euler, Quaternion* value,
                                                    const ZarvikMethod*)
{
    kFromEulerRad.Get()(euler, value);
}

Quaternion Quaternion_AngleAxis(ZarvikObject*, float angle, Vector3 axis, const ZarvikMethod*)
{
    Quaternion value = {};
    Quaternion_INTERNAL_CALL_AngleAxis(nullptr, angle, &axis, &value, nullptr);
    return value;
}

void Quaternion_Internal_ToAxisAngleRad(ZarvikObject*, Quaternion q, Vector3* axis, float* angle, const ZarvikMethod*)
{
    Quaternion_INTERNAL_CALL_Internal_ToAxisAngleRad(nullptr, &q, axis, angle, nullptr);
}

void Quaternion_ToAngleAxis(Quaternion* self, float* angle, Vector3* axis, const ZarvikMethod*)
{
    Quaternion_Internal_ToAxisAngleRad(nullptr, *self, axis, angle, nullptr);
    *angle *= kRadiansToDegrees;
}

Quaternion Quaternion_LookRotation(ZarvikObject*, Vector3 forward, Vector3 upwards, const ZarvikMethod*)
{
    Quaternion value = {};
    Quaternion_INTERNAL_CALL_LookRotation(nullptr, &forward, &upwards, &value, nullptr);
    return value;
}

Quaternion Quaternion_LookRotationForward(ZarvikObject*, Vector3 forward, const ZarvikMethod*)
{
    return Quaternion_LookRotation(nullptr, forward, kVector3Up, nullptr);
}

// t goes unchanged: the native side clamps it.
Quaternion Quaternion_Slerp(ZarvikObject*, Quaternion a, Quaternion b, float t, const ZarvikMethod*)
{
    Quaternion value = {};
    Quaternion_INTERNAL_CALL_Slerp(nullptr, &a, &b, t, &value, nullptr);
    return value;
}

Quaternion Quaternion_Inverse(ZarvikObject*, Quaternion rotation, const ZarvikMethod*)
{
    Quaternion value = {};
    Quaternion_INTERNAL_CALL_Inverse(nullptr, &rotation, &value, nullptr);
    return value;
}

ZarvikString* Quaternion_ToString(Quaternion* self, const ZarvikMethod*)
{
    return FormatBoxedFloats(kVector4Format, {self->x, self->y, self->z, self->w});
}

Vector3 Quaternion_Internal_ToEulerRad(ZarvikObject*, Quaternion rotation, const ZarvikMethod*)
{
    Vector3 value = {};
    Quaternion_INTERNAL_CALL_Internal_ToEulerRad(nullptr, &rotation, &value, nullptr);
    return value;
}

Vector3 Quaternion_get_eulerAngles(Quaternion* self, const ZarvikMethod*)
{
    return Vector3_op_Multiply(nullptr, Quaternion_Internal_ToEulerRad(nullptr, *self, nullptr), kRadiansToDegrees,
                               nullptr);
}

Quaternion Quaternion_Internal_FromEulerRad(ZarvikObject*, Vector3 euler, const ZarvikMethod*)
{
    Quaternion value = {};
    Quaternion_INTERNAL_CALL_Internal_FromEulerRad(nullptr, &euler, &value, nullptr);
    return value;
}

Quaternion Quaternion_Euler(ZarvikObject*, float x, float y, float z, const ZarvikMethod*)
{
    return Quaternion_EulerVector(nullptr, Vector3{x, y, z}, nullptr);
}

Quaternion Quaternion_EulerVector(ZarvikObject*, Vector3 euler, const ZarvikMethod*)
{
    return Quaternion_Internal_FromEulerRad(nullptr, Vector3_op_Multiply(nullptr, euler, kDegreesToRadians, nullptr),
                                            nullptr);
}

bool Quaternion_Equals(Quaternion* self, ZarvikObject* other, const ZarvikMethod*)
{
    return BoxedFloatsEqual(self, other, 4);
}

void RegisterQuaternion(ZarvikImage* image)
{
    zarvik::ClassDef<Quaternion>(image, "KovexEngine", "Quaternion")
        .flags(kZarvikClassSealed)
        .field("x", &Quaternion::x)
        .field("y", &Quaternion::y)
        .field("z", &Quaternion::z)
        .field("w", &Quaternion::w)
        .method<&Quaternion_ctor>(".ctor")
        .static_method<&Quaternion_get_identity>("get_identity")
        .static_method<&Quaternion_Dot>("Dot")
        .static_method<&Quaternion_AngleAxis>("AngleAxis")
        .static_method<&Quaternion_INTERNAL_CALL_AngleAxis>("INTERNAL_CALL_AngleAxis")
        .method<&Quaternion_ToAngleAxis>("ToAngleAxis")
        .static_method<&Quaternion_LookRotation>("LookRotation")
        .static_method<&Quaternion_INTERNAL_CALL_LookRotation>("INTERNAL_CALL_LookRotation")
        .static_method<&Quaternion_LookRotationForward>("LookRotation")
        .static_method<&Quaternion_Slerp>("Slerp")
        .static_method<&Quaternion_INTERNAL_CALL_Slerp>("INTERNAL_CALL_Slerp")
        .static_method<&Quaternion_Inverse>("Inverse")
        .static_method<&Quaternion_INTERNAL_CALL_Inverse>("INTERNAL_CALL_Inverse")
        .virtual_method<&Quaternion_ToString>("ToString")
        .method<&Quaternion_get_eulerAngles>("get_eulerAngles")
        .static_method<&Quaternion_Euler>("Euler")
        .static_method<&Quaternion_Internal_FromEulerRad>("Internal_FromEulerRad")
        .static_method<&Quaternion_INTERNAL_CALL_Internal_FromEulerRad>("INTERNAL_CALL_Internal_FromEulerRad")
        .static_method<&Quaternion_Internal_ToEulerRad>("Internal_ToEulerRad")
        .static_method<&Quaternion_INTERNAL_CALL_Internal_ToEulerRad>("INTERNAL_CALL_Internal_ToEulerRad")
        .static_method<&Quaternion_Internal_ToAxisAngleRad>("Internal_ToAxisAngleRad")
        .static_method<&Quaternion_INTERNAL_CALL_Internal_ToAxisAngleRad>("INTERNAL_CALL_Internal_ToAxisAngleRad")
        .static_method<&Quaternion_EulerVector>("Euler")
        .virtual_method<&Quaternion_GetHashCode>("GetHashCode")
        .virtual_method<&Quaternion_Equals>("Equals")
        .static_method<&Quaternion_op_MultiplyRotations>("op_Multiply")
        .static_method<&Quaternion_op_Multiply>("op_Multiply")
        .static_method<&Quaternion_op_Inequality>("op_Inequality")
        .done();
}
}
