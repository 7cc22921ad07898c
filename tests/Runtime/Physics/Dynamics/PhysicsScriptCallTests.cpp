// Scripts reaching 3D physics through the bridge: the ray queries with
// their managed hit records, and the rigidbody and collider properties.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <deque>
#include <string>

#include "Runtime/Core/Modules/EngineModuleInterfaces.h"
#include "Runtime/Core/Modules/PhysicsModuleInterface.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Physics/Dynamics/Collider.h"
#include "Runtime/Physics/Dynamics/PhysicsBindings.h"
#include "Runtime/Physics/Dynamics/PhysicsManager.h"
#include "Runtime/Physics/Dynamics/PhysicsWorld.h"
#include "Runtime/Physics/Dynamics/Rigidbody.h"
#include "Runtime/Scripting/MessageArgumentHooks.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingStartup.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "platform/zarvik/Zarvik.h"
#include "tests/Runtime/Physics/Dynamics/PhysicsTestSupport.h"
#include "tests/support/Scripting/TestEngineAssembly.h"

namespace
{
// Calls write into this struct and array elements are read through it, so the order and size of
// its fields must match the hit record on the other side of the bridge. A reordered field would
// still compile and merely hand the tests wrong values.
struct ManagedHit
{
    Vector3f point;
    Vector3f normal;
    int32_t faceID;
    float distance;
    float barycentric[2];
    ScriptingObjectPtr collider;
};

// The cast checks nothing: the signature given by the caller has to match the registered function
// exactly. A name that resolves to nothing is reported together with that name.
template <class Function>
Function Resolve(const char* name)
{
    auto function = reinterpret_cast<Function>(zarvik_resolve_icall(name));
    EXPECT_NE(function, nullptr) << name;
    return function;
}

// Turns a managed exception into "ClassName: message" so a test can compare it as text, and
// returns an empty string when the call raises nothing. Only ManagedException is caught; other C++
// exceptions travel on to the test framework.
template <class Call>
std::string RaisedBy(Call call)
{
    try
    {
        call();
    }
    catch (const zarvik::ManagedException& thrown)
    {
        ZarvikException* exception = thrown.exception();
        return std::string(zarvik_class_get_name(exception->header.klass)) + ": " +
               ScriptingStringToUTF8(exception->message).c_str();
    }
    return "";
}

using RaycastAllCall = ScriptingArrayPtr (*)(const Vector3f&, const Vector3f&, float, int, int);
using RaycastCall = bool (*)(const Vector3f&, const Vector3f&, ManagedHit*, float, int, int);

class PhysicsScriptCalls : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure here keeps the test body from running, so no test resolves calls that
        // were not entered.
        ASSERT_TRUE(PhysicsInternalCallsEntered());
        StartTestScripting({});
    }
    void TearDown() override
    {
        // DestroyBody returns early for a box without a game object, so a test may destroy one of
        // its own bodies beforehand.
        for (PhysicsBox& body : bodies)
            DestroyBody(body);
        // The step runs once the bodies are gone and before the manager is reset, so the next test
        // does not start with this one's bodies.
        StepPhysics();
        GetPhysicsManagerPtr()->Reset();
    }
    // Makes a unit cube centred on the position: a box at z = 5 reaches from 4.5 to 5.5. TearDown
    // destroys it, and the returned reference stays good until then.
    PhysicsBox& Box(const char* name, Vector3f position, bool dynamic = false)
    {
        bodies.push_back(MakeBox(name, position, {1, 1, 1}, dynamic));
        return bodies.back();
    }
    // A deque, because push_back leaves references to its elements valid. Tests hold the result of
    // one Box call while making the next, which a growing vector would break.
    std::deque<PhysicsBox> bodies;
};
} // namespace

TEST_F(PhysicsScriptCalls, RaysNormaliseTheirDirectionAndHandBackWrappedColliders)
{
    PhysicsBox& near = Box("near", {0, 0, 5});
    PhysicsBox& far = Box("far", {0, 0, 10});
    auto raycastAll = Resolve<RaycastAllCall>("KovexEngine.Physics::INTERNAL_CALL_RaycastAll");
    auto raycast = Resolve<RaycastCall>("KovexEngine.Physics::INTERNAL_CALL_Internal_Raycast");

    // A long direction is the same ray as a unit one: distances stay in world units.
    ManagedHit hit{};
    ASSERT_TRUE(raycast(Vector3f(0, 0, 0), Vector3f(0, 0, 40), &hit, INFINITY, -1, 0));
    EXPECT_EQ(hit.collider, GetOrCreateScriptingWrapper(near.collider));
    // The near face lies at 5 - 0.5 = 4.5. Measured in multiples of the 40 long direction it would
    // come out as 0.1125.
    EXPECT_NEAR(hit.distance, 4.5f, 1e-3f);
    EXPECT_NEAR(hit.normal.z, -1.0f, 1e-3f);
    EXPECT_EQ(hit.faceID, -1);

    ScriptingArrayPtr all = raycastAll(Vector3f(0, 0, 0), Vector3f(0, 0, 3), INFINITY, -1, 0);
    ASSERT_NE(all, nullptr);
    ASSERT_EQ(scripting_array_length(all), 2u);
    // Hits are counted rather than compared by position, so the test accepts either order but
    // still requires each collider exactly once.
    int nearHits = 0, farHits = 0;
    for (uint32_t i = 0; i < 2; ++i)
    {
        // The hits lie in the array by value, so the stride is the size of the whole struct and
        // not that of a pointer.
        const auto* element = static_cast<const ManagedHit*>(scripting_array_element_ptr(all, i, sizeof(ManagedHit)));
        nearHits += element->collider == GetOrCreateScriptingWrapper(near.collider);
        farHits += element->collider == GetOrCreateScriptingWrapper(far.collider);
        // True for both faces, at 4.5 and 9.5. Distances left in multiples of the length 3
        // direction would be 1.5 and about 3.17 and fail.
        EXPECT_GT(element->distance, 4.0f);
    }
    EXPECT_EQ(nearHits, 1);
    EXPECT_EQ(farHits, 1);

    // A miss and a degenerate direction leave no collider behind; the
    // degenerate list is empty, not null.
    const Vector3f directions[] = {Vector3f(0, 1, 0), Vector3f(0, 0, 0), Vector3f(0, 0, 1e-6f)};
    for (const Vector3f& direction : directions)
    {
        SCOPED_TRACE(direction.y + direction.z);
        // Filled again before each cast, so the null check below proves that the call cleared the
        // field and did not just find it empty.
        hit.collider = GetOrCreateScriptingWrapper(near.collider);
        EXPECT_FALSE(raycast(Vector3f(0, 0, 0), direction, &hit, INFINITY, -1, 0));
        EXPECT_EQ(hit.collider, nullptr);
        ScriptingArrayPtr none = raycastAll(Vector3f(0, 0, 0), direction, INFINITY, -1, 0);
        ASSERT_NE(none, nullptr);
        EXPECT_EQ(scripting_array_length(none), 0u);
    }
}

TEST_F(PhysicsScriptCalls, ColliderAndRigidbodyPropertiesReachTheComponents)
{
    PhysicsBox& body = Box("body", {1, 2, 3}, true);
    PhysicsBox& wall = Box("wall", {0, 0, 8});
    ScriptingObjectPtr bodyCollider = GetOrCreateScriptingWrapper(body.collider);
    ScriptingObjectPtr wallCollider = GetOrCreateScriptingWrapper(wall.collider);
    ScriptingObjectPtr rigidbody = GetOrCreateScriptingWrapper(body.rigidbody);

    auto attached = Resolve<ScriptingObjectPtr (*)(ScriptingObjectPtr)>("KovexEngine.Collider::get_attachedRigidbody");
    EXPECT_EQ(attached(bodyCollider), rigidbody);
    // A collider without a rigidbody answers with null and raises no exception.
    EXPECT_EQ(attached(wallCollider), nullptr);

    auto getEnabled = Resolve<bool (*)(ScriptingObjectPtr)>("KovexEngine.Collider::get_enabled");
    auto setEnabled = Resolve<void (*)(ScriptingObjectPtr, bool)>("KovexEngine.Collider::set_enabled");
    setEnabled(wallCollider, false);
    EXPECT_FALSE(getEnabled(wallCollider));
    EXPECT_FALSE(wall.collider->GetEnabled());
    // Enabled again because the bounds of this same collider are read further down.
    setEnabled(wallCollider, true);
    Resolve<void (*)(ScriptingObjectPtr, bool)>("KovexEngine.Collider::set_isTrigger")(wallCollider, true);
    EXPECT_TRUE(wall.collider->GetIsTrigger());

    auto setSize = Resolve<void (*)(ScriptingObjectPtr, const Vector3f&)>("KovexEngine.BoxCollider::INTERNAL_set_size");
    auto getSize = Resolve<void (*)(ScriptingObjectPtr, Vector3f*)>("KovexEngine.BoxCollider::INTERNAL_get_size");
    auto setCenter =
        Resolve<void (*)(ScriptingObjectPtr, const Vector3f&)>("KovexEngine.BoxCollider::INTERNAL_set_center");
    auto getCenter = Resolve<void (*)(ScriptingObjectPtr, Vector3f*)>("KovexEngine.BoxCollider::INTERNAL_get_center");
    // The new values differ from the unit size and from each other's, so a setter that did nothing
    // or reached the wrong property shows up.
    setSize(wallCollider, Vector3f(4, 2, 2));
    setCenter(wallCollider, Vector3f(0, 1, 0));
    Vector3f size, center;
    getSize(wallCollider, &size);
    getCenter(wallCollider, &center);
    EXPECT_EQ(size, Vector3f(4, 2, 2));
    EXPECT_EQ(center, Vector3f(0, 1, 0));

    AABB bounds;
    Resolve<void (*)(ScriptingObjectPtr, AABB*)>("KovexEngine.Collider::INTERNAL_get_bounds")(wallCollider, &bounds);
    // The wall stands at (0, 0, 8) and its centre is moved by (0, 1, 0), giving (0, 1, 8). The
    // extents are half the size: 4, 2, 2 becomes 2, 1, 1.
    EXPECT_NEAR(bounds.m_Center.y, 1.0f, 0.1f);
    EXPECT_NEAR(bounds.m_Center.z, 8.0f, 0.1f);
    EXPECT_NEAR(bounds.m_Extent.x, 2.0f, 0.1f);
    EXPECT_NEAR(bounds.m_Extent.y, 1.0f, 0.1f);

    // Ninety degrees about y: the y and w parts are the sine and cosine of 45 degrees, both about
    // 0.7071.
    const Quaternionf quarterTurn(0.0f, std::sqrt(0.5f), 0.0f, std::sqrt(0.5f));
    Resolve<void (*)(ScriptingObjectPtr, const Quaternionf&)>("KovexEngine.Rigidbody::INTERNAL_CALL_MoveRotation")(
        rigidbody, quarterTurn);
    Quaternionf rotation;
    // No physics step lies between the move and this read, so the getter has to report the new
    // rotation at once.
    Resolve<void (*)(ScriptingObjectPtr, Quaternionf*)>("KovexEngine.Rigidbody::INTERNAL_get_rotation")(rigidbody,
                                                                                                        &rotation);
    // Signs are dropped because a quaternion and its negation describe the same rotation.
    EXPECT_NEAR(std::fabs(rotation.y), std::sqrt(0.5f), 1e-4f);
    EXPECT_NEAR(std::fabs(rotation.w), std::sqrt(0.5f), 1e-4f);
}

TEST_F(PhysicsScriptCalls, MeshColliderTakesTheMeshsIDAndZeroForNull)
{
    PhysicsBox& holder = Box("holder", {0, 0, 0});
    auto* collider =
        dynamic_cast<MeshCollider*>(Object::Produce(kClassMeshCollider, 0, MemLabel::BaseObject, kCreateObjectDefault));
    collider->Reset();
    // The holder is already awake and has a box collider, so the mesh collider joins a live
    // object, which then owns it and takes it along in TearDown.
    holder.gameObject->AddComponentInternal(collider);
    auto* mesh = dynamic_cast<Mesh*>(Object::Produce(kClassMesh, 0, MemLabel::BaseObject, kCreateObjectDefault));
    mesh->Reset();
    auto setMesh =
        Resolve<void (*)(ScriptingObjectPtr, ScriptingObjectPtr)>("KovexEngine.MeshCollider::set_sharedMesh");
    ScriptingObjectPtr self = GetOrCreateScriptingWrapper(collider);
    setMesh(self, GetOrCreateScriptingWrapper(mesh));
    EXPECT_EQ(collider->GetSharedMeshInstanceID(), mesh->GetInstanceID());
    setMesh(self, nullptr);
    EXPECT_EQ(collider->GetSharedMeshInstanceID(), 0);
    // The mesh is no component of the holder, so TearDown would not free it. It goes only after
    // the collider has let go of it.
    DestroySingleObject(mesh);
}

// Side 0 of a contact hears of side 1's collider, with the relative velocity
// turned round.
TEST_F(PhysicsScriptCalls, ThePhysicsModuleMakesTheManagedCollisionOfAContact)
{
    PhysicsBox& a = Box("a", {0, 0, 0});
    PhysicsBox& b = Box("b", {0, 0, 5});
    // Filled by hand without a simulation. The reversed flag is left as constructed, which stands
    // for the view from side 0.
    ContactRecord record;
    record.collider[0] = a.collider;
    record.collider[1] = b.collider;
    record.impulse = Vector3f(1, 2, 3);
    record.relativeVelocity = Vector3f(4, 5, 6);
    ASSERT_NE(GetIPhysics(), nullptr);
    ScriptingObjectPtr collision = GetIPhysics()->ConvertCollisionToScripting(record);
    ASSERT_NE(collision, nullptr);
    // The managed fields after the object header: impulse, relative
    // velocity, rigidbody, collider.
    const char* fields = reinterpret_cast<const char*>(collision) + 2 * sizeof(void*);
    // Two vectors of 12 bytes each put the wrappers at offset 24. The bytes are copied out, so no
    // typed pointer into the managed object is needed.
    Vector3f impulse, relativeVelocity;
    ScriptingObjectPtr wrappers[2];
    std::memcpy(&impulse, fields, sizeof(impulse));
    std::memcpy(&relativeVelocity, fields + 12, sizeof(relativeVelocity));
    std::memcpy(wrappers, fields + 24, sizeof(wrappers));
    EXPECT_EQ(impulse, Vector3f(1, 2, 3));
    // Only the velocity changes sign; the impulse above arrives as it was recorded.
    EXPECT_EQ(relativeVelocity, Vector3f(-4, -5, -6));
    EXPECT_EQ(wrappers[0], nullptr) << "no rigidbody";
    EXPECT_EQ(wrappers[1], GetOrCreateScriptingWrapper(b.collider));
    ASSERT_NE(GetMessageArgumentHooks().collision, nullptr);
    EXPECT_NE(GetMessageArgumentHooks().collision(&record), nullptr) << "what a message with a Collision receives";
}

TEST_F(PhysicsScriptCalls, CallsOnAMissingComponentRaiseNullReference)
{
    PhysicsBox& doomed = Box("doomed", {0, 0, 0});
    // The wrapper is taken while the collider still lives, so after DestroyBody it is a non-null
    // reference with no component behind it.
    ScriptingObjectPtr stale = GetOrCreateScriptingWrapper(doomed.collider);
    DestroyBody(doomed);
    auto getEnabled = Resolve<bool (*)(ScriptingObjectPtr)>("KovexEngine.Collider::get_enabled");
    auto getRotation =
        Resolve<void (*)(ScriptingObjectPtr, Quaternionf*)>("KovexEngine.Rigidbody::INTERNAL_get_rotation");
    Quaternionf rotation;
    // A stale wrapper and a plain null must end in the same exception. The text stops after the
    // colon and space because the message is empty.
    EXPECT_EQ(RaisedBy([&] { getEnabled(stale); }), "NullReferenceException: ");
    EXPECT_EQ(RaisedBy([&] { getEnabled(nullptr); }), "NullReferenceException: ");
    EXPECT_EQ(RaisedBy([&] { getRotation(nullptr, &rotation); }), "NullReferenceException: ");
}
