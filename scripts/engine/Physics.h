// The scripts' view of 3D and 2D physics: colliders, the rigid body, the
// ray queries of Physics and Physics2D, and the hit and collision records
// the native side fills (its layouts are the native ones).
#pragma once

#include <cstdint>

#include "scripts/engine/Behaviour.h"
#include "scripts/engine/Transform.h"
#include "scripts/engine/Math/Bounds.h"
#include "scripts/engine/Math/Quaternion.h"
#include "scripts/engine/Math/Vector2.h"
#include "scripts/engine/Math/Vector3.h"

namespace KovexEngine
{
struct Mesh;

struct Collider : Component
{
    static inline ZarvikClass* zarvik_class;
};
struct BoxCollider : Collider
{
    static inline ZarvikClass* zarvik_class;
};
struct MeshCollider : Collider
{
    static inline ZarvikClass* zarvik_class;
};
struct Rigidbody : Component
{
    static inline ZarvikClass* zarvik_class;
};
struct Collider2D : Behaviour
{
    static inline ZarvikClass* zarvik_class;
};
struct Rigidbody2D : Component
{
    static inline ZarvikClass* zarvik_class;
};

// QueryTriggerInteraction: 0 the physics settings decide, 1 ignore
// triggers, 2 hit triggers.
inline constexpr int32_t kQueryTriggerUseGlobal = 0;
// DefaultRaycastLayers: every layer but "Ignore Raycast" (layer 2).
inline constexpr int32_t kDefaultRaycastLayers = ~(1 << 2);

struct RaycastHit
{
    Vector3 m_Point;
    Vector3 m_Normal;
    int32_t m_FaceID;
    float m_Distance;
    float m_BarycentricU;
    float m_BarycentricV;
    Collider* m_Collider;
    static inline ZarvikClass* zarvik_class;
};
static_assert(sizeof(RaycastHit) == 48, "the native query writes a 48-byte record");

struct RaycastHit2D
{
    Vector2 m_Centroid;
    Vector2 m_Point;
    Vector2 m_Normal;
    float m_Distance;
    float m_Fraction;
    Collider2D* m_Collider;
    static inline ZarvikClass* zarvik_class;
};
static_assert(sizeof(RaycastHit2D) == 40, "the native query writes a 40-byte record");

struct ContactPoint
{
    Vector3 m_Point;
    Vector3 m_Normal;
    int32_t m_ThisColliderInstanceID;
    int32_t m_OtherColliderInstanceID;
    static inline ZarvikClass* zarvik_class;
};

struct ContactPoint2D
{
    Vector2 m_Point;
    Vector2 m_Normal;
    Collider2D* m_Collider;
    Collider2D* m_OtherCollider;
    static inline ZarvikClass* zarvik_class;
};

struct Collision : ZarvikObject
{
    Vector3 m_Impulse;
    Vector3 m_RelativeVelocity;
    Rigidbody* m_Rigidbody;
    Collider* m_Collider;
    ZarvikArray* m_Contacts;
    static inline ZarvikClass* zarvik_class;
};

// Enumerates a collision's contacts (boxed ContactPoint values).
struct ContactEnumerator : ZarvikObject
{
    ZarvikArray* m_Contacts;
    int32_t m_Index;
    static inline ZarvikClass* zarvik_class;
};

struct Collision2D : ZarvikObject
{
    Rigidbody2D* m_Rigidbody;
    Collider2D* m_Collider;
    ZarvikArray* m_Contacts;
    Vector2 m_RelativeVelocity;
    bool m_Enabled;
    static inline ZarvikClass* zarvik_class;
};

struct ControllerColliderHit : ZarvikObject
{
    Component* m_Controller;
    Collider* m_Collider;
    Vector3 m_Point;
    Vector3 m_Normal;
    Vector3 m_MoveDirection;
    float m_MoveLength;
    int32_t m_Push;
    static inline ZarvikClass* zarvik_class;
};

void RegisterPhysics(ZarvikImage* image);
}

// The members of the colliders, bodies, ray queries, hits, contacts and
// collisions (their .bindings tables).
#include "scripts/engine/BoxCollider.bindings.h"
#include "scripts/engine/Collider.bindings.h"
#include "scripts/engine/Collider2D.bindings.h"
#include "scripts/engine/Collision.bindings.h"
#include "scripts/engine/Collision2D.bindings.h"
#include "scripts/engine/ContactEnumerator.bindings.h"
#include "scripts/engine/ContactPoint.bindings.h"
#include "scripts/engine/ContactPoint2D.bindings.h"
#include "scripts/engine/ControllerColliderHit.bindings.h"
#include "scripts/engine/MeshCollider.bindings.h"
#include "scripts/engine/Physics.bindings.h"
#include "scripts/engine/Physics2D.bindings.h"
#include "scripts/engine/RaycastHit.bindings.h"
#include "scripts/engine/RaycastHit2D.bindings.h"
#include "scripts/engine/Rigidbody.bindings.h"
#include "scripts/engine/Rigidbody2D.bindings.h"
