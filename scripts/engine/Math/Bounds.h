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

void Bounds_ctor(Bounds* self, Vector3 center, Vector3 size, const ZarvikMethod*);
int32_t Bounds_GetHashCode(Bounds* self, const ZarvikMethod*);
bool Bounds_Equals(Bounds* self, ZarvikObject* other, const ZarvikMethod*);
Vector3 Bounds_get_center(Bounds* self, const ZarvikMethod*);
void Bounds_set_center(Bounds* self, Vector3 value, const ZarvikMethod*);
Vector3 Bounds_get_size(Bounds* self, const ZarvikMethod*);
void Bounds_set_size(Bounds* self, Vector3 value, const ZarvikMethod*);
Vector3 Bounds_get_extents(Bounds* self, const ZarvikMethod*);
void Bounds_set_extents(Bounds* self, Vector3 value, const ZarvikMethod*);
Vector3 Bounds_get_min(Bounds* self, const ZarvikMethod*);
void Bounds_set_min(Bounds* self, Vector3 value, const ZarvikMethod*);
Vector3 Bounds_get_max(Bounds* self, const ZarvikMethod*);
void Bounds_set_max(Bounds* self, Vector3 value, const ZarvikMethod*);
void Bounds_SetMinMax(Bounds* self, Vector3 min, Vector3 max, const ZarvikMethod*);
void Bounds_EncapsulatePoint(Bounds* self, Vector3 point, const ZarvikMethod*);
void Bounds_EncapsulateBounds(Bounds* self, Bounds bounds, const ZarvikMethod*);
ZarvikString* Bounds_ToString(Bounds* self, const ZarvikMethod*);
bool Bounds_op_Equality(ZarvikObject*, Bounds lhs, Bounds rhs, const ZarvikMethod*);
bool Bounds_op_Inequality(ZarvikObject*, Bounds lhs, Bounds rhs, const ZarvikMethod*);

void Ray_ctor(Ray* self, Vector3 origin, Vector3 direction, const ZarvikMethod*);
Vector3 Ray_get_origin(Ray* self, const ZarvikMethod*);
Vector3 Ray_get_direction(Ray* self, const ZarvikMethod*);
Vector3 Ray_GetPoint(Ray* self, float distance, const ZarvikMethod*);
ZarvikString* Ray_ToString(Ray* self, const ZarvikMethod*);

void Plane_ctor(Plane* self, Vector3 inNormal, Vector3 inPoint, const ZarvikMethod*);
Vector3 Plane_get_normal(Plane* self, const ZarvikMethod*);
float Plane_get_distance(Plane* self, const ZarvikMethod*);
bool Plane_Raycast(Plane* self, Ray ray, float* enter, const ZarvikMethod*);

LayerMask LayerMask_op_ImplicitFromInt(ZarvikObject*, int32_t intVal, const ZarvikMethod*);
int32_t LayerMask_op_ImplicitToInt(ZarvikObject*, LayerMask mask, const ZarvikMethod*);

void RegisterBounds(ZarvikImage* image);
}
