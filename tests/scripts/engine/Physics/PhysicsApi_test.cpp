// Physics from script code: the managed ray queries give the hits of the
// native scene queries (the same colliders, points, normals and distances,
// in the native order), a zero direction hits nothing, and the collider and
// rigid body properties reach the components; the hit and collision
// records' derived accessors fall back from a missing body to the collider.
#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <limits>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraRegistration.h"
#include "Runtime/Objects/Lifecycle/DestroyRules.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Physics/Dynamics/Collider.h"
#include "Runtime/Objects/MessageIdentifiers.h"
#include "Runtime/Physics/Dynamics/PhysicsManager.h"
#include "Runtime/Physics/Dynamics/PhysicsWorld.h"
#include "Runtime/Physics/Dynamics/Rigidbody.h"
#include "Runtime/Physics/Dynamics/SceneQueries.h"
#include "Runtime/Scripting/ObjectScriptingBridge.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingStartup.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "scripts/engine/Component.h"
#include "scripts/engine/KovexEngineAssembly.h"
#include "scripts/engine/Physics.h"
#include "tests/scripts/engine/ArgumentKeeperScript.h"
#include "tests/scripts/engine/StartEngineAssembly.h"
#include "tests/Runtime/Physics/Dynamics/PhysicsTestSupport.h"
#include "tests/support/Scripting/ScriptFrames.h"

namespace KovexEngine
{
namespace
{
// Used as the ray length when a cast should have no limit.
constexpr float kInf = std::numeric_limits<float>::infinity();

// Results can be compared by pointer because asking again for the same native object gives the
// same wrapper. The cast is unchecked, so the caller must name a class that fits the native
// object.
template <class T>
T* Managed(::Object* native)
{
    return reinterpret_cast<T*>(GetOrCreateScriptingWrapper(native));
}

class PhysicsApiTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { StartEngineAssemblyScripting(); }
    // Runs after each test, also when an ASSERT ended it early. The boxes go first, then a step
    // runs without them, and only then is the manager reset, so settings and bodies do not carry
    // over into the next test.
    void TearDown() override
    {
        for (PhysicsBox& body : m_Bodies)
            DestroyBody(body);
        StepPhysics();
        GetPhysicsManagerPtr()->Reset();
    }
    // Makes a unit cube around the position, so its faces lie 0.5 to either side: a box at z 5 is
    // entered at z 4.5. The box is recorded for TearDown, and tests must not destroy it
    // themselves.
    PhysicsBox& Box(const char* name, Vector3f position, bool dynamic = false, int layer = 0)
    {
        m_Bodies.push_back(MakeBox(name, position, {1, 1, 1}, dynamic, 0, false, layer));
        return m_Bodies.back();
    }
    // A deque, because tests hold references returned by Box while adding more boxes. Adding at
    // the end of a deque leaves references to its elements valid; a vector could move them.
    std::deque<PhysicsBox> m_Bodies;
};

TEST_F(PhysicsApiTest, ScriptRaycastsGiveTheNativeQueriesHits)
{
    PhysicsBox& near = Box("near", {0, 0, 5});
    // Shifted by 0.2 in x, the box still spans -0.3 to 0.7 and so lies on the z axis behind the
    // near one. Its front face is at z 9.5, beyond the 8.0 limit of the shortened case.
    PhysicsBox& far = Box("far", {0.2f, 0, 10});
    Box("aside", {0, 0, 10}, false, 2); // "Ignore Raycast": outside the default mask
    StepPhysics();

    struct Case
    {
        const char* what;
        Vector3 origin, direction;
        float distance;
        int32_t mask;
    };
    const Case cases[] = {
        {"forward through both", {0, 0, 0}, {0, 0, 1}, kInf, kDefaultRaycastLayers},
        {"a long direction is the same ray", {0.1f, 0.1f, 0}, {0, 0, 40}, kInf, kDefaultRaycastLayers},
        {"stopped short of the far box", {0, 0, 0}, {0, 0, 1}, 8.0f, kDefaultRaycastLayers},
        {"every layer", {0, 0, 0}, {0, 0, 1}, kInf, -1},
        {"backwards", {0, 0, 20}, {0, 0, -1}, kInf, kDefaultRaycastLayers},
        {"a miss", {0, 0, 0}, {0, 1, 0}, kInf, kDefaultRaycastLayers},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The native query gets a unit direction while the managed one gets the row's direction as
        // it stands: {0, 0, 40} becomes {0, 0, 1} only on the native side. Equal distances then
        // show that the managed call normalises too. No row may have a zero direction, as this
        // would divide by zero; that case has its own test.
        const float length =
            std::sqrt(c.direction.x * c.direction.x + c.direction.y * c.direction.y + c.direction.z * c.direction.z);
        ::Ray nativeRay;
        nativeRay.origin = Vector3f(c.origin.x, c.origin.y, c.origin.z);
        nativeRay.direction = Vector3f(c.direction.x / length, c.direction.y / length, c.direction.z / length);
        ::RaycastHit expected;
        // The managed mask is signed and the native one unsigned, so -1 turns into a value with
        // all 32 bits set, which means every layer.
        const bool nativeHit =
            PhysicsRaycast(nativeRay, expected, static_cast<uint32_t>(c.mask), kQueryTriggerUseGlobal, c.distance);
        RaycastHit hit{};
        const KovexEngine::Ray ray{c.origin, c.direction};
        // The two answers must agree before the details are compared, since the expected record is
        // only meaningful after a native hit.
        ASSERT_EQ(Physics_RaycastRay(nullptr, ray, &hit, c.distance, c.mask, nullptr), nativeHit);
        if (nativeHit)
        {
            EXPECT_EQ(RaycastHit_get_collider(&hit, nullptr), Managed<Collider>(expected.collider));
            EXPECT_FLOAT_EQ(RaycastHit_get_distance(&hit, nullptr), expected.distance);
            EXPECT_FLOAT_EQ(RaycastHit_get_point(&hit, nullptr).z, expected.point.z);
            EXPECT_FLOAT_EQ(RaycastHit_get_normal(&hit, nullptr).z, expected.normal.z);
        }
        else
            EXPECT_EQ(hit.m_Collider, nullptr);
        const std::vector<::RaycastHit> all =
            PhysicsRaycastAll(nativeRay, static_cast<uint32_t>(c.mask), kQueryTriggerUseGlobal, c.distance);
        ZarvikArray* managed = Physics_RaycastAllRay(nullptr, ray, c.distance, c.mask, nullptr);
        // A miss also has to give an array, one with no elements, so script code can loop over the
        // result without a null check.
        ASSERT_NE(managed, nullptr);
        ASSERT_EQ(zarvik_array_length(managed), all.size());
        // Elements are compared index by index, so the same hits in another order fail.
        for (size_t i = 0; i < all.size(); ++i)
        {
            RaycastHit& element = zarvik::ArrayAt<RaycastHit>(managed, static_cast<int64_t>(i));
            EXPECT_EQ(element.m_Collider, Managed<Collider>(all[i].collider)) << i;
            EXPECT_FLOAT_EQ(element.m_Distance, all[i].distance) << i;
        }
    }
    // The hand-worked numbers of the forward ray: the near box's face at z 4.5.
    RaycastHit hit{};
    // The checks above only compare two implementations and would pass if both were wrong in the
    // same way; these use fixed numbers. The direction has length 2, yet the distance expected is
    // 4.5 and not 2.25, because it is measured in world units.
    ASSERT_TRUE(Physics_Raycast(nullptr, {0, 0, 0}, {0, 0, 2}, &hit, kInf, kDefaultRaycastLayers, 0, nullptr));
    EXPECT_EQ(hit.m_Collider, Managed<Collider>(near.collider));
    EXPECT_NEAR(hit.m_Distance, 4.5f, 1e-3f);
    EXPECT_NEAR(hit.m_Normal.z, -1.0f, 1e-3f);
    (void)far;
}

TEST_F(PhysicsApiTest, AZeroDirectionHitsNothing)
{
    Box("near", {0, 0, 5});
    StepPhysics();
    RaycastHit hit{};
    // A marker that is never dereferenced. Starting from a non-null value makes the null check
    // below prove that the failed cast cleared the record, rather than left it alone.
    hit.m_Collider = reinterpret_cast<Collider*>(1);
    EXPECT_FALSE(Physics_Raycast(nullptr, {0, 0, 0}, {0, 0, 0}, &hit, kInf, -1, 0, nullptr));
    EXPECT_EQ(hit.m_Collider, nullptr);
    ZarvikArray* none = Physics_RaycastAll(nullptr, {0, 0, 0}, {0, 0, 0}, kInf, -1, 0, nullptr);
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(zarvik_array_length(none), 0u);
}

TEST_F(PhysicsApiTest, ColliderAndRigidbodyPropertiesReachTheComponents)
{
    PhysicsBox& body = Box("body", {1, 2, 3}, true);
    PhysicsBox& still = Box("still", {5, 0, 0});
    auto* box = Managed<BoxCollider>(body.collider);
    BoxCollider_set_size(box, {2, 3, 4}, nullptr);
    BoxCollider_set_center(box, {0.5f, 0, 0}, nullptr);
    EXPECT_EQ(body.collider->GetSize(), Vector3f(2, 3, 4));
    EXPECT_EQ(BoxCollider_get_size(box, nullptr).z, 4.0f);
    EXPECT_EQ(BoxCollider_get_center(box, nullptr).x, 0.5f);
    const Bounds bounds = Collider_get_bounds(box, nullptr);
    // The box sits at x 1 with its centre offset by 0.5, so the world centre is 1.5. Extents are
    // half the size, so a height of 3 gives 1.5 in y.
    EXPECT_NEAR(bounds.m_Center.x, 1.5f, 1e-4f);
    EXPECT_NEAR(bounds.m_Extents.y, 1.5f, 1e-4f);
    EXPECT_TRUE(Collider_get_enabled(box, nullptr));
    Collider_set_enabled(box, false, nullptr);
    EXPECT_FALSE(body.collider->GetEnabled());
    Collider_set_enabled(box, true, nullptr);
    Collider_set_isTrigger(box, true, nullptr);
    EXPECT_TRUE(body.collider->GetIsTrigger());
    EXPECT_EQ(Collider_get_attachedRigidbody(box, nullptr), Managed<Rigidbody>(body.rigidbody));
    // The second box was made without a rigid body, and the property answers null for it instead
    // of raising.
    EXPECT_EQ(Collider_get_attachedRigidbody(Managed<Collider>(still.collider), nullptr), nullptr);
    const Quaternion rotation = Rigidbody_get_rotation(Managed<Rigidbody>(body.rigidbody), nullptr);
    EXPECT_FLOAT_EQ(rotation.w, 1.0f);
    // Finding the text at position 0 makes this a prefix test: only the start of the exception's
    // type name is checked, not its message.
    EXPECT_EQ(ManagedExceptionRaisedBy([] { Collider_get_enabled(nullptr, nullptr); }).rfind("NullReference", 0), 0u);
}

// A box's script told of its contact with a floor hears about the floor:
// the floor's collider, no rigidbody, the relative velocity turned round,
// the contacts with this box's collider as "this" and the floor's as
// "other"; told as the floor's side, it hears about the box with the normal
// turned round.
TEST_F(PhysicsApiTest, AScriptsCollisionHandlerHearsAboutTheOtherSide)
{
    PhysicsBox& floor = Box("floor", {0, 0, 0});
    PhysicsBox& body = Box("body", {0, 1, 0}, true);
    for (PhysicsBox* box : {&body, &floor})
        GameObject_AddComponent(Managed<GameObject>(box->gameObject),
                                TypeOf(ArgumentKeeperClass<Collision>("CollisionKeeper", "OnCollisionEnter")), nullptr);
    // The contact is written by hand instead of simulated, so the numbers are exact. Slot 0 is the
    // box and slot 1 the floor; the floor's rigid body is left unset because it has none.
    ContactRecord record;
    record.rigidbody[0] = body.rigidbody;
    record.collider[0] = body.collider;
    record.collider[1] = floor.collider;
    record.impulse = Vector3f(0, 3, 0);
    record.relativeVelocity = Vector3f(0, -2, 0);
    ContactPointRecord point;
    point.collider0 = body.collider;
    point.collider1 = floor.collider;
    point.point = Vector3f(0, 0.5f, 0);
    point.normal = Vector3f(0, 1, 0);
    record.points.push_back(point);
    // The kept arguments are static and outlive a test, so they are cleared before use here and
    // again at the end.
    ArgumentKeeper<Collision>::kept.clear();
    for (uint8_t side : {0, 1})
    {
        // The same record serves both messages, and only this flag says whose view is told. The
        // first collision is checked after the flag has changed for the second, so it must hold
        // its own values and not look back at the record.
        record.reversed = side;
        MessageData data;
        data.type = kMessageDataCollision;
        data.data = reinterpret_cast<intptr_t>(&record);
        (side == 0 ? body : floor).gameObject->SendMessage(kOnCollisionEnter, data);
    }
    ASSERT_EQ(ArgumentKeeper<Collision>::kept.size(), 2u);
    const Collision* toBody = ArgumentKeeper<Collision>::kept[0];
    ASSERT_NE(toBody, nullptr);
    EXPECT_EQ(toBody->m_Collider, Managed<Collider>(floor.collider));
    EXPECT_EQ(toBody->m_Rigidbody, nullptr);
    // The record holds -2, and the box's side gets it negated as 2. The impulse of 3 arrives with
    // its sign unchanged.
    EXPECT_EQ(toBody->m_RelativeVelocity.y, 2.0f);
    EXPECT_EQ(toBody->m_Impulse.y, 3.0f);
    ASSERT_NE(toBody->m_Contacts, nullptr);
    ASSERT_EQ(zarvik_array_length(toBody->m_Contacts), 1u);
    const ContactPoint& bodyContact = zarvik::ArrayAt<ContactPoint>(toBody->m_Contacts, 0);
    EXPECT_EQ(bodyContact.m_Point.y, 0.5f);
    EXPECT_EQ(bodyContact.m_Normal.y, 1.0f);
    EXPECT_EQ(bodyContact.m_ThisColliderInstanceID, body.collider->GetInstanceID());
    EXPECT_EQ(bodyContact.m_OtherColliderInstanceID, floor.collider->GetInstanceID());

    const Collision* toFloor = ArgumentKeeper<Collision>::kept[1];
    ASSERT_NE(toFloor, nullptr);
    EXPECT_EQ(toFloor->m_Collider, Managed<Collider>(body.collider));
    EXPECT_EQ(toFloor->m_Rigidbody, Managed<Rigidbody>(body.rigidbody));
    // Velocity and normal are turned round for opposite sides: the floor gets the recorded -2 as
    // it is but the normal as -1, while the box got 2 and the recorded normal of 1.
    EXPECT_EQ(toFloor->m_RelativeVelocity.y, -2.0f);
    ASSERT_NE(toFloor->m_Contacts, nullptr);
    const ContactPoint& floorContact = zarvik::ArrayAt<ContactPoint>(toFloor->m_Contacts, 0);
    EXPECT_EQ(floorContact.m_Normal.y, -1.0f);
    EXPECT_EQ(floorContact.m_ThisColliderInstanceID, floor.collider->GetInstanceID());
    ArgumentKeeper<Collision>::kept.clear();
}

TEST_F(PhysicsApiTest, CollisionRecordsFallBackToTheCollider)
{
    PhysicsBox& body = Box("body", {0, 0, 0}, true);
    PhysicsBox& wall = Box("wall", {3, 0, 0});
    auto* collision = reinterpret_cast<Collision*>(zarvik_object_new(Collision::zarvik_class));
    // The body and the collider belong to different game objects on purpose, so the object
    // returned shows which of the two the accessor used.
    collision->m_Rigidbody = Managed<Rigidbody>(body.rigidbody);
    collision->m_Collider = Managed<Collider>(wall.collider);
    EXPECT_EQ(Collision_get_gameObject(collision, nullptr), Managed<GameObject>(body.gameObject));
    collision->m_Rigidbody = nullptr;
    // With the rigid body gone the same accessor gives the wall, the object of the collider.
    EXPECT_EQ(Collision_get_gameObject(collision, nullptr), Managed<GameObject>(wall.gameObject));
    EXPECT_EQ(Collision_get_transform(collision, nullptr), Managed<Transform>(wall.transform));
    EXPECT_EQ(Collision_get_other(collision, nullptr), collision->m_Collider);
    // Enumerating walks the contacts; without a contact array it raises.
    EXPECT_EQ(ManagedExceptionRaisedBy([&] { Collision_GetEnumerator(collision, nullptr); }),
              "NullReferenceException: ");
    collision->m_Contacts = zarvik_array_new(ContactPoint::zarvik_class, 2);
    zarvik::ArrayAt<ContactPoint>(collision->m_Contacts, 0).m_Point = {1, 0, 0};
    zarvik::ArrayAt<ContactPoint>(collision->m_Contacts, 1).m_Point = {2, 0, 0};
    ContactEnumerator* contacts = Collision_GetEnumerator(collision, nullptr);
    std::vector<float> xs;
    // The enumerator starts before the first contact, so MoveNext has to succeed before Current is
    // read. Current comes as a boxed value, which is why the contact is taken out of the box
    // before its x is read.
    while (ContactEnumerator_MoveNext(contacts, nullptr))
        xs.push_back(
            static_cast<ContactPoint*>(zarvik_box_data(ContactEnumerator_get_Current(contacts, nullptr)))->m_Point.x);
    EXPECT_EQ(xs, (std::vector<float>{1, 2}));
    // Once past the end, the enumerator stays there and keeps answering false.
    EXPECT_FALSE(ContactEnumerator_MoveNext(contacts, nullptr));

    auto* hit = reinterpret_cast<ControllerColliderHit*>(zarvik_object_new(ControllerColliderHit::zarvik_class));
    hit->m_Collider = Managed<Collider>(body.collider);
    // The record has no rigid body field set here; the accessor gets it from the collider.
    EXPECT_EQ(ControllerColliderHit_get_rigidbody(hit, nullptr), Managed<Rigidbody>(body.rigidbody));
    ControllerColliderHit_set_push(hit, true, nullptr);
    // The flag is set as a bool but stored as a number, so true is kept as 1.
    EXPECT_EQ(hit->m_Push, 1);
    EXPECT_TRUE(ControllerColliderHit_get_push(hit, nullptr));

    RaycastHit2D none{};
    // A zeroed record stands for a cast that hit nothing. Its accessors give null instead of
    // raising, so script code can read them after a miss.
    EXPECT_EQ(RaycastHit2D_get_rigidbody(&none, nullptr), nullptr);
    EXPECT_EQ(RaycastHit2D_get_transform(&none, nullptr), nullptr);
}
}
}

namespace KovexEngine
{
namespace
{
using PointerTest = ZarvikObject* (*)(ZarvikObject*, const KovexEngine::Ray*, float, int32_t, int32_t);

// The cameras' factory and internal calls, entered before the object model
// starts.
const bool s_CamerasEntered = (RegisterCameraClasses(), true);

// A camera of its own that draws and sends events to the given layers.
::Camera* PointerCamera(uint32_t cullingMask, uint32_t eventMask)
{
    // The camera does not belong to the fixture, so the test that asks for it must destroy it.
    auto* camera =
        dynamic_cast<::Camera*>(::Object::Produce(kClassCamera, 0, MemLabel::BaseObject, kCreateObjectDefault));
    camera->SetCullingMask(cullingMask);
    camera->SetEventMask(eventMask);
    return camera;
}

TEST_F(PhysicsApiTest, TheCamerasPointerTestGivesTheBodysObjectOutsideLayerTwo)
{
    // The flag's initialiser does the registration, so it must have run before a camera can be
    // produced here.
    ASSERT_TRUE(s_CamerasEntered);
    PhysicsBox& hidden = Box("hidden", {0, 0, 3}, false, 2);
    PhysicsBox& near = Box("near", {0, 0, 5}, true);
    PhysicsBox& body = Box("body", {4, 0, -20}, true);
    // The step below would otherwise start the body falling and take its child collider off the
    // line of the ray.
    body.rigidbody->SetUseGravity(false);
    // Added directly because Box takes no parent. The child has no rigid body of its own, and its
    // parent at z -20 lies behind the start of the ray, so only the child's collider can be hit.
    m_Bodies.push_back(MakeBox("child", {4, 0, 6}, {1, 1, 1}, false, 0, false, 0, body.transform));
    PhysicsBox& child = m_Bodies.back();
    PhysicsBox& far = Box("far", {0, 0, 9}, false, 3);
    StepPhysics();
    (void)hidden;
    // The internal call is looked up by name and gives an untyped pointer. The signature it is
    // cast to must match the registered function, as the compiler cannot check it.
    auto test = reinterpret_cast<PointerTest>(zarvik_resolve_icall("KovexEngine.Camera::INTERNAL_CALL_RaycastTry"));
    ASSERT_NE(test, nullptr);
    ::Camera* every = PointerCamera(~0u, ~0u);
    ZarvikObject* camera = GetOrCreateScriptingWrapper(every);
    const KovexEngine::Ray forward{{0, 0, 0}, {0, 0, 3}};
    EXPECT_EQ(test(camera, &forward, 100.0f, -1, 0), GetOrCreateScriptingWrapper(near.gameObject))
        << "layer 2 is passed over even in an every-layer mask";
    // Mask 4 is bit 2 alone, so if it were used the near box on layer 0 could not be the answer.
    EXPECT_EQ(test(camera, &forward, 100.0f, 4, 0), GetOrCreateScriptingWrapper(near.gameObject))
        << "the script's mask is not used";
    // The near face is 4.5 away, just beyond 4. The direction has length 3, so a reach counted in
    // direction lengths would be 12 and hit; the null shows that it counts world units.
    EXPECT_EQ(test(camera, &forward, 4.0f, -1, 0), nullptr) << "out of reach";
    EXPECT_EQ(test(camera, &forward, 1e-8f, -1, 0), nullptr) << "too short to cast";
    const KovexEngine::Ray still{{0, 0, 0}, {0, 0, 0}};
    EXPECT_EQ(test(camera, &still, 100.0f, -1, 0), nullptr);

    // A child collider of a rigidbody gives the rigidbody's game object.
    const KovexEngine::Ray toChild{{4, 0, 0}, {0, 0, 1}};
    ::Camera* layerZero = PointerCamera(0x1, 0x1);
    EXPECT_EQ(test(GetOrCreateScriptingWrapper(layerZero), &toChild, 100.0f, -1, 0),
              GetOrCreateScriptingWrapper(body.gameObject));
    // Makes the check above meaningful: the collider's own object and the returned one are
    // different.
    EXPECT_NE(child.gameObject, body.gameObject);

    // Only the layers the camera both draws and sends events to: layer 0 is
    // drawn but takes no events, so the ray reaches the layer-3 box.
    ::Camera* layerThree = PointerCamera(0x9, 0x8);
    // Drawn layers 0x9 are 0 and 3, event layers 0x8 are 3, and their overlap is 0x8. The near box
    // on layer 0 is passed over and the far one answers, although the script's mask names layer 0.
    EXPECT_EQ(test(GetOrCreateScriptingWrapper(layerThree), &forward, 100.0f, 1, 0),
              GetOrCreateScriptingWrapper(far.gameObject));
    ::Camera* none = PointerCamera(0x1, 0x8);
    // Here 0x1 and 0x8 share no bit, so no layer is left to hit.
    EXPECT_EQ(test(GetOrCreateScriptingWrapper(none), &forward, 100.0f, -1, 0), nullptr);
    ::Camera* onlyIgnored = PointerCamera(0x4, 0x4);
    // Both masks name layer 2 and the hidden box stands on the ray, yet taking that layer out
    // leaves nothing.
    EXPECT_EQ(test(GetOrCreateScriptingWrapper(onlyIgnored), &forward, 100.0f, -1, 0), nullptr)
        << "layer 2 is never hit";

    EXPECT_EQ(ManagedExceptionRaisedBy([&] { test(nullptr, &forward, 100.0f, -1, 0); }), "NullReferenceException: ");
    // TearDown destroys only the boxes, so the cameras have to go here or they would live on into
    // later tests.
    for (::Camera* made : {every, layerZero, layerThree, none, onlyIgnored})
        DestroyObjectImmediateChecked(made, true);
}
}
}
