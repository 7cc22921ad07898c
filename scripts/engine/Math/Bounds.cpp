// Bounds, Ray, Plane and LayerMask: their members; the registrations come
// from their tables.
#include "scripts/engine/Math/Bounds.h"

#include "platform/zarvik/ClassDef.h"
#include "scripts/engine/Math/ValueFormat.h"

namespace KovexEngine
{
#include "scripts/engine/Math/Bounds.bindings.inc"
#include "scripts/engine/Math/LayerMask.bindings.inc"
#include "scripts/engine/Math/Plane.bindings.inc"
#include "scripts/engine/Math/Ray.bindings.inc"

void Bounds_ctor(Bounds* self, Vector3 center, Vector3 size, const ZarvikMethod*)
{
    self->m_Center = center;
    // Only half the size is stored: a size of (2, 4, 6) becomes extents of (1, 2, 3). Negative
    // sizes are not clamped and give negative extents.
    self->m_Extents = Vector3_op_Multiply(nullptr, size, 0.5f, nullptr);
}

int32_t Bounds_GetHashCode(Bounds* self, const ZarvikMethod*)
{
    // The shift keeps the two hashes from cancelling out under XOR when centre and extents are
    // equal.
    return Vector3_GetHashCode(&self->m_Center, nullptr) ^
           HashShiftLeft(Vector3_GetHashCode(&self->m_Extents, nullptr), 2);
}

bool Bounds_Equals(Bounds* self, ZarvikObject* other, const ZarvikMethod*)
{
    // Six floats are the whole value, three for the centre and three for the extents; another
    // instance field would need a new count.
    return BoxedFloatsEqual(self, other, 6);
}

Vector3 Bounds_get_center(Bounds* self, const ZarvikMethod*)
{
    return self->m_Center;
}

void Bounds_set_center(Bounds* self, Vector3 value, const ZarvikMethod*)
{
    self->m_Center = value;
}

Vector3 Bounds_get_size(Bounds* self, const ZarvikMethod*)
{
    return Vector3_op_Multiply(nullptr, self->m_Extents, 2.0f, nullptr);
}

void Bounds_set_size(Bounds* self, Vector3 value, const ZarvikMethod*)
{
    self->m_Extents = Vector3_op_Multiply(nullptr, value, 0.5f, nullptr);
}

Vector3 Bounds_get_extents(Bounds* self, const ZarvikMethod*)
{
    return self->m_Extents;
}

void Bounds_set_extents(Bounds* self, Vector3 value, const ZarvikMethod*)
{
    self->m_Extents = value;
}

Vector3 Bounds_get_min(Bounds* self, const ZarvikMethod*)
{
    return Vector3_op_Subtraction(nullptr, self->m_Center, self->m_Extents, nullptr);
}

void Bounds_set_min(Bounds* self, Vector3 value, const ZarvikMethod*)
{
    // The opposite corner stays put, so both centre and extents change. On one axis, min -1 and
    // max 1 with a new min of -3 give extents 2 and centre -1, and max is still 1.
    Bounds_SetMinMax(self, value, Bounds_get_max(self, nullptr), nullptr);
}

Vector3 Bounds_get_max(Bounds* self, const ZarvikMethod*)
{
    return Vector3_op_Addition(nullptr, self->m_Center, self->m_Extents, nullptr);
}

void Bounds_set_max(Bounds* self, Vector3 value, const ZarvikMethod*)
{
    Bounds_SetMinMax(self, Bounds_get_min(self, nullptr), value, nullptr);
}

void Bounds_SetMinMax(Bounds* self, Vector3 min, Vector3 max, const ZarvikMethod*)
{
    // Extents go first because the centre is derived from them: min 2 and max 6 give extents 2,
    // then centre 4. The corners are not sorted, so a min above max yields negative extents.
    self->m_Extents = Vector3_op_Multiply(nullptr, Vector3_op_Subtraction(nullptr, max, min, nullptr), 0.5f, nullptr);
    self->m_Center = Vector3_op_Addition(nullptr, min, self->m_Extents, nullptr);
}

void Bounds_EncapsulatePoint(Bounds* self, Vector3 point, const ZarvikMethod*)
{
    // Both current corners are worked out before SetMinMax overwrites the fields. A point already
    // inside changes nothing beyond rounding.
    Bounds_SetMinMax(self, Vector3_Min(nullptr, Bounds_get_min(self, nullptr), point, nullptr),
                     Vector3_Max(nullptr, Bounds_get_max(self, nullptr), point, nullptr), nullptr);
}

void Bounds_EncapsulateBounds(Bounds* self, Bounds bounds, const ZarvikMethod*)
{
    // Two opposite corners are enough, as an axis-aligned box that holds both holds the other six
    // as well. The argument is a copy, so growing self doesn't disturb it.
    Bounds_EncapsulatePoint(self, Vector3_op_Subtraction(nullptr, bounds.m_Center, bounds.m_Extents, nullptr), nullptr);
    Bounds_EncapsulatePoint(self, Vector3_op_Addition(nullptr, bounds.m_Center, bounds.m_Extents, nullptr), nullptr);
}

ZarvikString* Bounds_ToString(Bounds* self, const ZarvikMethod*)
{
    return FormatBoxedValues(kBoundsFormat, Vector3::zarvik_class, {&self->m_Center, &self->m_Extents});
}

// Both halves with the Vector3 tolerance.
bool Bounds_op_Equality(ZarvikObject*, Bounds lhs, Bounds rhs, const ZarvikMethod*)
{
    return Vector3_op_Equality(nullptr, lhs.m_Center, rhs.m_Center, nullptr) &&
           Vector3_op_Equality(nullptr, lhs.m_Extents, rhs.m_Extents, nullptr);
}

// The negation of ==: unlike the vectors', a NaN makes it true.
bool Bounds_op_Inequality(ZarvikObject*, Bounds lhs, Bounds rhs, const ZarvikMethod*)
{
    return !Bounds_op_Equality(nullptr, lhs, rhs, nullptr);
}

void Ray_ctor(Ray* self, Vector3 origin, Vector3 direction, const ZarvikMethod*)
{
    self->m_Origin = origin;
    self->m_Direction = Vector3_Normalize(nullptr, direction, nullptr);
}

Vector3 Ray_get_origin(Ray* self, const ZarvikMethod*)
{
    return self->m_Origin;
}

Vector3 Ray_get_direction(Ray* self, const ZarvikMethod*)
{
    return self->m_Direction;
}

Vector3 Ray_GetPoint(Ray* self, float distance, const ZarvikMethod*)
{
    // The distance is not limited to positive values; a negative one gives a point behind the
    // origin.
    return Vector3_op_Addition(nullptr, self->m_Origin,
                               Vector3_op_Multiply(nullptr, self->m_Direction, distance, nullptr), nullptr);
}

ZarvikString* Ray_ToString(Ray* self, const ZarvikMethod*)
{
    return FormatBoxedValues(kRayFormat, Vector3::zarvik_class, {&self->m_Origin, &self->m_Direction});
}

// The distance from the normal before it is normalised.
void Plane_ctor(Plane* self, Vector3 inNormal, Vector3 inPoint, const ZarvikMethod*)
{
    self->m_Normal = Vector3_Normalize(nullptr, inNormal, nullptr);
    self->m_Distance = -(inNormal.x * inPoint.x + inNormal.y * inPoint.y + inNormal.z * inPoint.z);
}

Vector3 Plane_get_normal(Plane* self, const ZarvikMethod*)
{
    return self->m_Normal;
}

float Plane_get_distance(Plane* self, const ZarvikMethod*)
{
    return self->m_Distance;
}

// A ray parallel to the plane gives false and 0; otherwise enter is the
// distance along the ray, and true only in front of the origin.
bool Plane_Raycast(Plane* self, Ray ray, float* enter, const ZarvikMethod*)
{
    zarvik::NullCheck(enter);
    // along is how fast the ray gains height over the plane per unit travelled, and toPlane the
    // height it has to gain. From (0, 5, 0) towards (0, -1, 0), with normal (0, 1, 0) and distance
    // 0, they are -1 and -5, so enter is 5 and the result true.
    const float along = Vector3_Dot(nullptr, ray.m_Direction, self->m_Normal, nullptr);
    const float toPlane = -Vector3_Dot(nullptr, ray.m_Origin, self->m_Normal, nullptr) - self->m_Distance;
    MathfClassInit();
    // Catches a nearly zero divisor as well as an exact zero, before the division below.
    if (Mathf_Approximately(nullptr, along, 0.0f, nullptr))
    {
        *enter = 0.0f;
        return false;
    }
    *enter = toPlane / along;
    // enter is written even when the result is false: a plane behind the origin leaves a negative
    // distance there. An origin lying on the plane gives 0 and also counts as no hit.
    return *enter > 0.0f;
}

LayerMask LayerMask_op_ImplicitFromInt(ZarvikObject*, int32_t intVal, const ZarvikMethod*)
{
    // The integer is taken as the mask itself, not as a layer number: 8 selects layer 3, because 8
    // is 1 << 3.
    return {intVal};
}

int32_t LayerMask_op_ImplicitToInt(ZarvikObject*, LayerMask mask, const ZarvikMethod*)
{
    return mask.m_Mask;
}
}
