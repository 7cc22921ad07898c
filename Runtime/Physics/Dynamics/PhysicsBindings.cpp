// The internal calls through which scripts reach 3D physics: the two ray
// queries and the few rigidbody and collider properties scripts use.
#include "Runtime/Physics/Dynamics/PhysicsBindings.h"

#include <cmath>
#include <cstring>

#include "Runtime/Core/Memory/MemoryMacros.h"
#include "Runtime/Physics/Dynamics/Collider.h"
#include "Runtime/Physics/Dynamics/PhysicsWorld.h"
#include "Runtime/Physics/Dynamics/Rigidbody.h"
#include "Runtime/Physics/Dynamics/SceneQueries.h"
#include "Runtime/Scripting/InternalCallRegistrars.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingClasses.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingWrappers.h"

namespace
{
// Null until the first fill and again after ClearPhysicsScriptingClasses, which frees the struct;
// a pointer taken from GetPhysicsScriptingClasses must not be kept across that clear.
PhysicsScriptingClasses* g_PhysicsClasses = nullptr;

// Rays shorter than this have no direction to follow.
constexpr float kDegenerateDirection = 1e-5f;

// The managed RaycastHit: the native record with the collider's wrapper in
// place of the collider.
struct ManagedRaycastHit
{
    // Field order and sizes must follow RaycastHit, because ToManagedRaycastHits copies whole
    // records as raw bytes. With 8-byte pointers the fields take 12 + 12 + 4 + 4 + 8 = 40 bytes,
    // and the collider fills bytes 40 to 47.
    Vector3f point;
    Vector3f normal;
    int32_t faceID;
    float distance;
    float barycentric[2];
    ScriptingObjectPtr collider;
};
static_assert(sizeof(ManagedRaycastHit) == sizeof(RaycastHit), "the managed layout is the native one");
static_assert(sizeof(ManagedRaycastHit) == 48, "scripts read a 48-byte record");

ScriptingObjectPtr WrapperOrNull(Object* object)
{
    return object != nullptr ? GetOrCreateScriptingWrapper(object) : nullptr;
}

// Turns a script's "this" into the native object. The dynamic_cast yields null both when there is
// no native object and when it is of another type, so the two cases raise the same exception. The
// dereference at the end relies on that raise not returning.
template <class T>
T& Self(ScriptingObjectPtr self)
{
    auto* native = dynamic_cast<T*>(ScriptingObjectToObject<Object>(self));
    if (native == nullptr)
        RaiseNullExceptionForObject(self);
    return *native;
}

// False for a degenerate direction; otherwise the ray with a unit direction.
bool MakeRay(const Vector3f& origin, const Vector3f& direction, Ray& ray)
{
    // Scripts may pass a direction of any length. For example (3, 0, 4) has length 5 and becomes
    // (0.6, 0, 0.8), so the maximum distance handed to the query is not scaled by the direction's
    // length.
    const float length = std::sqrt(direction.x * direction.x + direction.y * direction.y + direction.z * direction.z);
    // Written as a negated "greater than" so that a NaN length is refused too. The ray is left
    // untouched on this path, so callers must not use it after false.
    if (!(length > kDegenerateDirection))
        return false;
    ray.origin = origin;
    ray.direction = Vector3f(direction.x / length, direction.y / length, direction.z / length);
    return true;
}

ScriptingArrayPtr Physics_CUSTOM_INTERNAL_CALL_RaycastAll(const Vector3f* origin, const Vector3f* direction,
                                                          float maxDistance, int layerMask, int queryTriggerInteraction)
{
    Ray ray;
    // A degenerate direction counts as a query without hits: the script gets an empty array, the
    // same as for a ray that misses.
    if (!MakeRay(*origin, *direction, ray))
        return ToManagedRaycastHits({});
    // The cast keeps the mask's bits: a script's -1 becomes 0xFFFFFFFF, with all 32 layer bits
    // set.
    return ToManagedRaycastHits(
        PhysicsRaycastAll(ray, static_cast<uint32_t>(layerMask), queryTriggerInteraction, maxDistance));
}

// The hit pointer may be null, for a caller that wants just the yes or no; each write through it
// is therefore guarded.
bool Physics_CUSTOM_INTERNAL_CALL_Internal_Raycast(const Vector3f* origin, const Vector3f* direction,
                                                   ManagedRaycastHit* hit, float maxDistance, int layerMask,
                                                   int queryTriggerInteraction)
{
    // Cleared before the first early return, so a miss or a degenerate direction leaves a null
    // collider. The other fields then keep what the caller had in them.
    if (hit != nullptr)
        hit->collider = nullptr;
    Ray ray;
    if (!MakeRay(*origin, *direction, ray))
        return false;
    RaycastHit found;
    if (!PhysicsRaycast(ray, found, static_cast<uint32_t>(layerMask), queryTriggerInteraction, maxDistance))
        return false;
    // Built field by field because the collider changes type on the way, from a native pointer to
    // its managed wrapper.
    if (hit != nullptr)
        *hit = ManagedRaycastHit{found.point,
                                 found.normal,
                                 found.faceID,
                                 found.distance,
                                 {found.barycentric[0], found.barycentric[1]},
                                 WrapperOrNull(found.collider)};
    return true;
}

// Vectors, quaternions and bounds travel through pointers supplied by the caller, while bools,
// ints and object references are returned or passed directly. The getters and setters below keep
// to this.
void Rigidbody_CUSTOM_INTERNAL_get_rotation(ScriptingObjectPtr self, Quaternionf* rotation)
{
    *rotation = Self<Rigidbody>(self).GetRotation();
}

void Rigidbody_CUSTOM_INTERNAL_CALL_MoveRotation(ScriptingObjectPtr self, const Quaternionf* rotation)
{
    Self<Rigidbody>(self).MoveRotation(*rotation);
}

bool Collider_Get_Custom_PropEnabled(ScriptingObjectPtr self)
{
    return Self<Collider>(self).GetEnabled();
}

void Collider_Set_Custom_PropEnabled(ScriptingObjectPtr self, bool enabled)
{
    Self<Collider>(self).SetEnabled(enabled);
}

ScriptingObjectPtr Collider_Get_Custom_PropAttachedRigidbody(ScriptingObjectPtr self)
{
    // A collider without a body gives the script null, not an exception; the exception is kept for
    // a bad "self".
    return WrapperOrNull(Self<Collider>(self).GetAttachedRigidbody());
}

void Collider_Set_Custom_PropIsTrigger(ScriptingObjectPtr self, bool trigger)
{
    Self<Collider>(self).SetIsTrigger(trigger);
}

void Collider_CUSTOM_INTERNAL_get_bounds(ScriptingObjectPtr self, AABB* bounds)
{
    *bounds = Self<Collider>(self).GetBounds();
}

void BoxCollider_CUSTOM_INTERNAL_get_center(ScriptingObjectPtr self, Vector3f* center)
{
    *center = Self<BoxCollider>(self).GetCenter();
}

void BoxCollider_CUSTOM_INTERNAL_set_center(ScriptingObjectPtr self, const Vector3f* center)
{
    Self<BoxCollider>(self).SetCenter(*center);
}

void BoxCollider_CUSTOM_INTERNAL_get_size(ScriptingObjectPtr self, Vector3f* size)
{
    *size = Self<BoxCollider>(self).GetSize();
}

void BoxCollider_CUSTOM_INTERNAL_set_size(ScriptingObjectPtr self, const Vector3f* size)
{
    Self<BoxCollider>(self).SetSize(*size);
}

void MeshCollider_Set_Custom_PropSharedMesh(ScriptingObjectPtr self, ScriptingObjectPtr mesh)
{
    MeshCollider& collider = Self<MeshCollider>(self);
    // A null mesh is a valid argument and does not raise, unlike a null "self". It ends up as
    // instance ID 0 below, as does a wrapper whose native object is gone.
    Object* native = mesh != nullptr ? ScriptingObjectToObject<Object>(mesh) : nullptr;
    collider.SetSharedMesh(native != nullptr ? native->GetInstanceID() : 0);
}

void FillPhysicsScriptingClasses()
{
    // Can run more than once, from the callback and from the first GetPhysicsScriptingClasses. The
    // existing struct is then reused and its fields overwritten, so pointers already handed out
    // stay valid.
    if (g_PhysicsClasses == nullptr)
        g_PhysicsClasses = KOVEX_NEW(PhysicsScriptingClasses, MemLabel::ScriptManager)();
    g_PhysicsClasses->clothSphereColliderPair =
        GetScriptingClass("KovexEngine.dll", "KovexEngine", "ClothSphereColliderPair");
    g_PhysicsClasses->collision = GetScriptingClassChecked("KovexEngine.dll", "KovexEngine", "Collision");
    g_PhysicsClasses->contactPoint = GetScriptingClass("KovexEngine.dll", "KovexEngine", "ContactPoint");
    g_PhysicsClasses->controllerColliderHit =
        GetScriptingClassChecked("KovexEngine.dll", "KovexEngine", "ControllerColliderHit");
    g_PhysicsClasses->raycastHit = GetScriptingClass("KovexEngine.dll", "KovexEngine", "RaycastHit");
}

void ClearPhysicsScriptingClasses()
{
    KOVEX_DELETE(g_PhysicsClasses, MemLabel::ScriptManager);
    // Without this reset the next GetPhysicsScriptingClasses would return the freed struct instead
    // of building a new one.
    g_PhysicsClasses = nullptr;
}

// The body's collision settings and its mass frame, as the Rigidbody's
// own setters take them (the tensor's refusal is theirs).
int Rigidbody_Get_Custom_PropCollisionDetectionMode(ScriptingObjectPtr self)
{
    return Self<Rigidbody>(self).GetCollisionDetectionMode();
}

void Rigidbody_Set_Custom_PropCollisionDetectionMode(ScriptingObjectPtr self, int mode)
{
    Self<Rigidbody>(self).SetCollisionDetectionMode(mode);
}

bool Rigidbody_Get_Custom_PropDetectCollisions(ScriptingObjectPtr self)
{
    return Self<Rigidbody>(self).GetDetectCollisions();
}

void Rigidbody_Set_Custom_PropDetectCollisions(ScriptingObjectPtr self, bool detect)
{
    Self<Rigidbody>(self).SetDetectCollisions(detect);
}

void Rigidbody_CUSTOM_INTERNAL_get_centerOfMass(ScriptingObjectPtr self, Vector3f* center)
{
    *center = Self<Rigidbody>(self).GetCenterOfMass();
}

void Rigidbody_CUSTOM_INTERNAL_set_centerOfMass(ScriptingObjectPtr self, const Vector3f* center)
{
    Self<Rigidbody>(self).SetCenterOfMass(*center);
}

void Rigidbody_CUSTOM_INTERNAL_get_inertiaTensor(ScriptingObjectPtr self, Vector3f* tensor)
{
    *tensor = Self<Rigidbody>(self).GetInertiaTensor();
}

void Rigidbody_CUSTOM_INTERNAL_set_inertiaTensor(ScriptingObjectPtr self, const Vector3f* tensor)
{
    Self<Rigidbody>(self).SetInertiaTensor(*tensor);
}

void Rigidbody_CUSTOM_INTERNAL_get_inertiaTensorRotation(ScriptingObjectPtr self, Quaternionf* rotation)
{
    *rotation = Self<Rigidbody>(self).GetInertiaTensorRotation();
}

void Rigidbody_CUSTOM_INTERNAL_set_inertiaTensorRotation(ScriptingObjectPtr self, const Quaternionf* rotation)
{
    Self<Rigidbody>(self).SetInertiaTensorRotation(*rotation);
}

// The calls of the managed classes' tables (scripts/engine/Physics.bindings, Rigidbody.bindings, Collider.bindings,
// BoxCollider.bindings, MeshCollider.bindings).
#include "Runtime/Physics/Dynamics/PhysicsBindings.calls.inc"

// The table comes from the file included just above. That include has to stay below the functions,
// and inside this namespace, for the table to name them.
void RegisterPhysicsInternalCalls()
{
    RegisterModuleCalls(kPhysicsBindingsCalls);
}

// The initialiser is run for its side effect: it enters the registrar during static
// initialisation, before anything here is called explicitly.
const bool s_PhysicsCallsEntered = AddInternalCallRegistrar(&RegisterPhysicsInternalCalls);
} // namespace

void RegisterPhysicsScriptingClasses()
{
    // Fill and clear are handed over as a pair, so that the struct allocated by one is released by
    // the other.
    RegisterCommonScriptingClassesCallbacks(&FillPhysicsScriptingClasses, &ClearPhysicsScriptingClasses);
}

const PhysicsScriptingClasses* GetPhysicsScriptingClasses()
{
    // Covers a use that comes before the callback or after a clear. The struct returned is never
    // null, but its class pointers can be, which is why the converters below test them.
    if (g_PhysicsClasses == nullptr)
        FillPhysicsScriptingClasses();
    return g_PhysicsClasses;
}

// Reads false if asked before this file's static initialisers have run.
bool PhysicsInternalCallsEntered()
{
    return s_PhysicsCallsEntered;
}

// Builds the contact array first, then gathers all fields in a native struct and copies that into
// a new managed object. The record is not changed, so the same one can be converted for each side
// after its reversed byte is switched.
ScriptingObjectPtr ConvertCollisionToScripting(const ContactRecord& record)
{
    const PhysicsScriptingClasses* classes = GetPhysicsScriptingClasses();
    if (classes->collision == nullptr || classes->contactPoint == nullptr)
        return nullptr;
    // Side 0 hears about side 1 with the stored normal and the relative
    // velocity turned round; side 1 hears about side 0 the other way.
    const bool reversed = record.reversed != 0;
    // With reversed 0 the receiver is side 0 and "other" is 1: a stored normal (0, 1, 0) stays,
    // and a velocity (2, 0, 0) becomes (-2, 0, 0). With reversed 1 the normal becomes (0, -1, 0)
    // and the velocity stays.
    const int other = reversed ? 0 : 1;
    struct ManagedContactPoint
    {
        Vector3f point;
        Vector3f normal;
        // Colliders are given by instance ID here, not by wrapper, so an element is plain data: 12
        // + 12 + 4 + 4 = 32 bytes. ID 0 stands for a missing collider.
        int32_t thisColliderInstanceID;
        int32_t otherColliderInstanceID;
    };
    static_assert(sizeof(ManagedContactPoint) == 32, "scripts read a 32-byte contact point");
    const auto instanceID = [](const Collider* collider)
    { return collider != nullptr ? collider->GetInstanceID() : 0; };
    // A record without points gives an array of length zero, not null, and the loop below is
    // skipped.
    ScriptingArrayPtr contacts = scripting_array_new(classes->contactPoint, sizeof(ManagedContactPoint),
                                                     static_cast<uint32_t>(record.points.size()));
    for (size_t i = 0; i < record.points.size(); ++i)
    {
        const ContactPointRecord& point = record.points[i];
        // "This" is the receiving side's collider, so the two IDs swap together with the normal's
        // sign; changing one without the other would describe the wrong side.
        const ManagedContactPoint element{point.point, reversed ? -point.normal : point.normal,
                                          instanceID(reversed ? point.collider1 : point.collider0),
                                          instanceID(reversed ? point.collider0 : point.collider1)};
        std::memcpy(scripting_array_element_ptr(contacts, static_cast<int>(i), sizeof(element)), &element,
                    sizeof(element));
    }
    struct ManagedCollision
    {
        // The order must match the managed class's fields, since the struct is copied over them as
        // one block. With 8-byte pointers the references lie at offsets 24, 32 and 40.
        Vector3f impulse;
        Vector3f relativeVelocity;
        ScriptingObjectPtr rigidbody;
        ScriptingObjectPtr collider;
        ScriptingArrayPtr contacts;
    };
    const ManagedCollision fields{record.impulse, reversed ? record.relativeVelocity : -record.relativeVelocity,
                                  WrapperOrNull(record.rigidbody[other]), WrapperOrNull(record.collider[other]),
                                  contacts};
    ScriptingObjectPtr object = scripting_object_new(classes->collision);
    // The fields follow the object header (class and monitor) in declaration order.
    constexpr size_t kManagedHeader = 2 * sizeof(void*);
    // With 8-byte pointers the header takes 16 bytes, so the impulse lands at byte 16 and the
    // contacts reference at byte 56 of the object.
    std::memcpy(reinterpret_cast<char*>(object) + kManagedHeader, &fields, sizeof(fields));
    return object;
}

ScriptingArrayPtr ToManagedRaycastHits(const std::vector<RaycastHit>& hits)
{
    const PhysicsScriptingClasses* classes = GetPhysicsScriptingClasses();
    if (classes->raycastHit == nullptr)
        return nullptr;
    const uint32_t count = static_cast<uint32_t>(hits.size());
    ScriptingArrayPtr array = scripting_array_new(classes->raycastHit, sizeof(ManagedRaycastHit), count);
    // An empty array has no element 0 to point at, and an empty vector's data() may be null, so
    // the copy is not reached.
    if (count == 0)
        return array;
    // One block copy of the records, then each collider becomes its wrapper.
    std::memcpy(scripting_array_element_ptr(array, 0, sizeof(ManagedRaycastHit)), hits.data(),
                count * sizeof(ManagedRaycastHit));
    for (uint32_t i = 0; i < count; ++i)
    {
        auto* element =
            static_cast<ManagedRaycastHit*>(scripting_array_element_ptr(array, i, sizeof(ManagedRaycastHit)));
        // The block copy left the native Collider address in this slot. Every element has to be
        // overwritten before the array goes to a script, which would otherwise take that address
        // for a managed reference.
        element->collider = WrapperOrNull(hits[i].collider);
    }
    return array;
}
