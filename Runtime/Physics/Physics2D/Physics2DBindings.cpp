// The internal calls through which scripts reach 2D physics, the cache of
// the managed 2D classes and the conversion of hits and collision reports
// into managed values.
#include <cstring>
#include <vector>

#include "Runtime/Core/Memory/MemoryMacros.h"
#include "Runtime/Physics/Physics2D/Collider2D.h"
#include "Runtime/Physics/Physics2D/CollisionListener2D.h"
#include "Runtime/Physics/Physics2D/Physics2DBindings.h"
#include "Runtime/Physics/Physics2D/Physics2DManager.h"
#include "Runtime/Physics/Physics2D/Queries2D.h"
#include "Runtime/Physics/Physics2D/Rigidbody2D.h"
#include "Runtime/Scripting/InternalCallRegistrars.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingClasses.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingWrappers.h"

namespace
{
// Stays null until FillPhysics2DScriptingClasses allocates it and goes back to null in
// ClearPhysics2DScriptingClasses. Converters therefore fetch it through
// GetPhysics2DScriptingClasses, which fills it again after a clear, and don't read this pointer
// directly.
Physics2DScriptingClasses* g_Physics2DClasses = nullptr;

ScriptingObjectPtr WrapperOrNull2D(Object* object)
{
    return object != nullptr ? GetOrCreateScriptingWrapper(object) : nullptr;
}

// The managed RaycastHit2D: the native record with the collider's wrapper
// in place of the collider.
struct ManagedRaycastHit2D
{
    // Elements are copied into managed arrays byte for byte, so the order and types of these
    // fields are a contract with the managed struct.
    Vector2f centroid;
    Vector2f point;
    Vector2f normal;
    float distance;
    float fraction;
    ScriptingObjectPtr collider;
};
// Only the sizes are compared. Swapping two fields of the same type, such as centroid and point,
// would still compile and would hand scripts the wrong values.
static_assert(sizeof(ManagedRaycastHit2D) == sizeof(RaycastHit2D), "the managed layout is the native one");

ManagedRaycastHit2D ToManagedHit2D(const RaycastHit2D& hit)
{
    return ManagedRaycastHit2D{hit.centroid, hit.point,    hit.normal,
                               hit.distance, hit.fraction, WrapperOrNull2D(hit.collider)};
}

// Asks for at most one hit, so the result is used as a yes or no. On a miss, or when the caller
// passes no hit, nothing is written and the caller's record keeps its old contents.
int Physics2D_CUSTOM_INTERNAL_CALL_Internal_Raycast(const Vector2f* origin, const Vector2f* direction, float distance,
                                                    int layerMask, float minDepth, float maxDepth,
                                                    ManagedRaycastHit2D* hit)
{
    RaycastHit2D found;
    const int count = Raycast2D(*origin, *direction, layerMask, false, &found, 1, distance, minDepth, maxDepth);
    if (count == 1 && hit != nullptr)
        *hit = ToManagedHit2D(found);
    return count;
}

ScriptingArrayPtr Physics2D_CUSTOM_INTERNAL_CALL_RaycastAll(const Vector2f* origin, const Vector2f* direction,
                                                            float distance, int layerMask, float minDepth,
                                                            float maxDepth)
{
    // The number of hits is known only after the query, so they are gathered natively first and
    // the managed array is then made at its exact size.
    std::vector<RaycastHit2D> hits;
    RaycastAll2D(*origin, *direction, layerMask, false, hits, distance, minDepth, maxDepth);
    return ToManagedRaycastHits2D(hits.data(), static_cast<int>(hits.size()));
}

ScriptingObjectPtr Collider2D_Get_Custom_PropAttachedRigidbody(ScriptingObjectPtr self)
{
    // The cast gives null both for a wrapper without a native object and for an object of another
    // type; both end in the managed null exception. The dereference below relies on that raise not
    // returning.
    auto* collider = dynamic_cast<Collider2D*>(ScriptingObjectToObject<Object>(self));
    if (collider == nullptr)
        RaiseNullExceptionForObject(self);
    // A collider without a rigidbody is no error: the script gets null.
    return WrapperOrNull2D(collider->GetRigidbody(true));
}

void FillPhysics2DScriptingClasses()
{
    // The struct is allocated once and reused, so a later fill overwrites the class pointers in
    // place and pointers to the struct held elsewhere stay valid until the clear.
    if (g_Physics2DClasses == nullptr)
        g_Physics2DClasses = KOVEX_NEW(Physics2DScriptingClasses, MemLabel::ScriptManager)();
    g_Physics2DClasses->collision2D = GetScriptingClassChecked("KovexEngine.dll", "KovexEngine", "Collision2D");
    g_Physics2DClasses->contactPoint2D = GetScriptingClass("KovexEngine.dll", "KovexEngine", "ContactPoint2D");
    g_Physics2DClasses->raycastHit2D = GetScriptingClass("KovexEngine.dll", "KovexEngine", "RaycastHit2D");
}

void ClearPhysics2DScriptingClasses()
{
    KOVEX_DELETE(g_Physics2DClasses, MemLabel::ScriptManager);
    g_Physics2DClasses = nullptr;
}

// The calls of the managed classes' tables (scripts/engine/Physics2D.bindings, Collider2D.bindings).
#include "Runtime/Physics/Physics2D/Physics2DBindings.calls.inc"

void RegisterPhysics2DInternalCalls()
{
    RegisterModuleCalls(kPhysics2DBindingsCalls);
}

// The initialiser runs during static initialisation and hands over just the function's address;
// the call table itself is registered when the bridge calls the registrar.
const bool s_Physics2DCallsEntered = AddInternalCallRegistrar(&RegisterPhysics2DInternalCalls);
}

void RegisterPhysics2DScriptingClasses()
{
    RegisterCommonScriptingClassesCallbacks(&FillPhysics2DScriptingClasses, &ClearPhysics2DScriptingClasses);
}

const Physics2DScriptingClasses* GetPhysics2DScriptingClasses()
{
    // Covers callers that arrive before the common classes' callback has run, or after the clear.
    if (g_Physics2DClasses == nullptr)
        FillPhysics2DScriptingClasses();
    return g_Physics2DClasses;
}

bool Physics2DInternalCallsEntered()
{
    // Statics start zeroed, so this reads false until this file's initialisers have run.
    return s_Physics2DCallsEntered;
}

ScriptingArrayPtr ToManagedRaycastHits2D(const RaycastHit2D* results, int count)
{
    const Physics2DScriptingClasses* classes = GetPhysics2DScriptingClasses();
    if (classes->raycastHit2D == nullptr)
        return nullptr;
    // A negative count is treated as zero and the loop below is skipped, so results may be null
    // when there are no hits, as the data of an empty vector can be.
    ScriptingArrayPtr array = scripting_array_new(classes->raycastHit2D, sizeof(ManagedRaycastHit2D),
                                                  static_cast<uint32_t>(count > 0 ? count : 0));
    for (int i = 0; i < count; ++i)
    {
        const ManagedRaycastHit2D element = ToManagedHit2D(results[i]);
        // The element size given here must equal the one the array was created with, since it sets
        // the stride: element 2 starts two whole records in.
        std::memcpy(scripting_array_element_ptr(array, i, sizeof(ManagedRaycastHit2D)), &element, sizeof(element));
    }
    return array;
}

ScriptingObjectPtr Physics2DManager::ConvertCollision2DToScripting(Collision2DReport& report)
{
    const Physics2DScriptingClasses* classes = GetPhysics2DScriptingClasses();
    // Both classes are needed, as the collision carries an array of contact points; with either
    // one absent the script's argument is null.
    if (classes->collision2D == nullptr || classes->contactPoint2D == nullptr)
        return nullptr;
    // The A side hears about B: B's rigidbody and collider, the normal and
    // the relative velocity turned round.
    const bool reversed = report.reversed;
    Rigidbody2D* rigidbody = reversed ? report.rigidbodyB : report.rigidbodyA;
    Collider2D* collider = reversed ? report.colliderB : report.colliderA;
    Collider2D* other = reversed ? report.colliderA : report.colliderB;
    // With reversed set, a normal of (0, 1) reaches the script as (0, -1) and a relative velocity
    // of (3, -2) as (-3, 2). Contact positions are in world terms for both sides and keep their
    // sign.
    const float sign = reversed ? -1.0f : 1.0f;
    struct ManagedContactPoint2D
    {
        Vector2f point;
        Vector2f normal;
        ScriptingObjectPtr collider;
        ScriptingObjectPtr otherCollider;
    };
    ScriptingArrayPtr contacts = scripting_array_new(classes->contactPoint2D, sizeof(ManagedContactPoint2D),
                                                     static_cast<uint32_t>(report.pointCount));
    // The report has room for two points, the most a Box2D manifold holds, so the second test
    // keeps the index inside the array. With no points the script gets an empty array, not null.
    for (int i = 0; i < report.pointCount && i < 2; ++i)
    {
        const ManagedContactPoint2D point{Vector2f(report.points[i][0], report.points[i][1]),
                                          Vector2f(report.normal[0] * sign, report.normal[1] * sign),
                                          WrapperOrNull2D(collider), WrapperOrNull2D(other)};
        std::memcpy(scripting_array_element_ptr(contacts, i, sizeof(point)), &point, sizeof(point));
    }
    struct ManagedCollision2D
    {
        // Declaration order must match the managed Collision2D, because the whole struct is copied
        // over the object's fields in one go.
        ScriptingObjectPtr rigidbody;
        ScriptingObjectPtr collider;
        ScriptingArrayPtr contacts;
        Vector2f relativeVelocity;
        bool enabled;
    };
    ScriptingObjectPtr object = scripting_object_new(classes->collision2D);
    ManagedCollision2D fields{WrapperOrNull2D(rigidbody), WrapperOrNull2D(collider), contacts,
                              Vector2f(report.relativeVelocity[0] * sign, report.relativeVelocity[1] * sign),
                              report.enabled};
    // The fields follow the object header (class and monitor) in declaration order.
    constexpr size_t kManagedHeader2D = 2 * sizeof(void*);
    // With 8-byte pointers the header takes 16 bytes, so rigidbody lands at offset 16, collider at
    // 24, contacts at 32, relativeVelocity at 40 and enabled at 48.
    std::memcpy(reinterpret_cast<char*>(object) + kManagedHeader2D, &fields, sizeof(fields));
    return object;
}
