// 2D physics from script code: the managed ray queries give the hits of the
// native 2D queries (colliders, points, normals and fractions, in order), a
// miss gives a hit without collider or transform, and a hit's transform is
// its collider's when no rigid body holds it.
#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include <box2d/b2_world.h>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraRegistration.h"
#include "Runtime/Objects/Lifecycle/DestroyRules.h"
#include "Runtime/Physics/Physics2D/CameraRaycast2DBindings.h"
#include "Runtime/Physics/Physics2D/PhysicsScene2D.h"
#include "Runtime/Physics/Physics2D/Queries2D.h"
#include "Runtime/Scripting/ObjectScriptingBridge.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingStartup.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "scripts/engine/Component.h"
#include "scripts/engine/KovexEngineAssembly.h"
#include "scripts/engine/Physics.h"
#include "tests/scripts/engine/ArgumentKeeperScript.h"
#include "tests/scripts/engine/StartEngineAssembly.h"
#include "tests/Runtime/Physics/Physics2DTestSupport.h"
#include "tests/support/Scripting/ScriptFrames.h"

namespace KovexEngine
{
namespace
{
// Compares what script code gets from the 2D physics calls with what the native side holds, on
// circles placed in one shared 2D world. A test places its circles through the fixture and steps
// the world before it asks anything, and TearDown destroys them and steps once more. Native and
// managed results meet through script wrappers, compared by address. The raycast test takes the
// native query as its reference and then pins one hit by hand; the camera test resolves an
// internal call by name and calls it directly. Here kInf stands for a query with no limit on
// distance.
constexpr float kInf = std::numeric_limits<float>::infinity();

// The cast is unchecked, so T has to be the managed class that belongs to the native object.
// Comparing the result by address works because asking again for the same object gives the same
// wrapper.
template <class T>
T* Managed(::Object* native)
{
    return reinterpret_cast<T*>(GetOrCreateScriptingWrapper(native));
}

class Physics2DApiTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { StartEngineAssemblyScripting(); }
    void TearDown() override
    {
        // Only circles listed in m_Circles are destroyed here. The world outlives the test, so one
        // left out would still be there for the next test's rays to hit.
        for (TestCircleCollider2D* circle : m_Circles)
            DestroyCircle2D(circle);
        StepPhysics2D();
    }
    // The circle has radius 0.5, so one at x 3 spans 2.5 to 3.5. With onGround left true no rigid
    // body holds it; pass false for a circle that has to take part in collisions.
    TestCircleCollider2D* Circle(const char* name, float x, float y, bool onGround = true)
    {
        m_Circles.push_back(MakeCircle2D(name, x, y, 0.0f, 0.5f, false, onGround));
        return m_Circles.back();
    }
    std::vector<TestCircleCollider2D*> m_Circles;
};

// Two circles that meet tell their scripts about each other: the other
// circle's collider, where they touch, and that the contact is enabled.
TEST_F(Physics2DApiTest, AScriptsCollisionHandlerHearsAboutTheOtherCollider)
{
    // Without gravity the two free circles do not fall during the step, so they touch near where
    // they were placed.
    GetWorld2D()->SetGravity(b2Vec2(0, 0));
    TestCircleCollider2D* a = Circle("a", 0, 0, false);
    // The centres are 0.8 apart and the radii add up to 1.0, so the circles already overlap by 0.2
    // and a single step is enough to report the contact.
    TestCircleCollider2D* b = Circle("b", 0.8f, 0, false);
    // Only a carries the keeper script, so exactly one message is expected, told from a's side.
    GameObject_AddComponent(Managed<GameObject>(a->GetGameObjectPtr()),
                            TypeOf(ArgumentKeeperClass<Collision2D>("Collision2DKeeper", "OnCollisionEnter2D")),
                            nullptr);
    // The kept list is static and shared by whatever uses this keeper, so it is emptied before the
    // step for the count of one to mean this contact, and again at the end.
    ArgumentKeeper<Collision2D>::kept.clear();
    StepPhysics2D();
    ASSERT_EQ(ArgumentKeeper<Collision2D>::kept.size(), 1u);
    const Collision2D* collision = ArgumentKeeper<Collision2D>::kept.front();
    ASSERT_NE(collision, nullptr);
    EXPECT_EQ(collision->m_Collider, Managed<Collider2D>(b));
    EXPECT_TRUE(collision->m_Enabled);
    ASSERT_NE(collision->m_Contacts, nullptr);
    ASSERT_GT(zarvik_array_length(collision->m_Contacts), 0u);
    const ContactPoint2D& contact = zarvik::ArrayAt<ContactPoint2D>(collision->m_Contacts, 0);
    // Circle a reaches right to x 0.5 and b reaches left to 0.3. The middle of that overlap is
    // 0.4, and the tolerance of 0.1 accepts a point anywhere in it.
    EXPECT_NEAR(contact.m_Point.x, 0.4f, 0.1f);
    // Mind the naming inside a contact: m_Collider is the circle that was met, while
    // m_OtherCollider is the one whose script is being told.
    EXPECT_EQ(contact.m_Collider, Managed<Collider2D>(b));
    EXPECT_EQ(contact.m_OtherCollider, Managed<Collider2D>(a));
    ArgumentKeeper<Collision2D>::kept.clear();
}

TEST_F(Physics2DApiTest, ScriptRaycastsGiveTheNativeQueriesHits)
{
    Circle("near", 3, 0);
    Circle("far", 6, 0.2f);
    StepPhysics2D();
    struct Case
    {
        const char* what;
        Vector2 origin, direction;
        float distance;
    };
    // On the line y 0 the near circle begins at x 2.5 and the far one, raised by 0.2, at about
    // 5.54. A reach of 4 therefore meets only the near one, the ray from x 10 meets the far one
    // first, and the ray straight up passes both.
    const Case cases[] = {
        {"through both", {0, 0}, {1, 0}, kInf},
        {"short of the far one", {0, 0}, {1, 0}, 4.0f},
        {"backwards from beyond", {10, 0}, {-1, 0}, kInf},
        {"a miss", {0, 0}, {0, 1}, kInf},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ::RaycastHit2D expected;
        // With room for a single hit the count is 0 or 1, which decides below whether the managed
        // call must report a hit or a miss.
        const int count = Raycast2D(Vector2f(c.origin.x, c.origin.y), Vector2f(c.direction.x, c.direction.y),
                                    kDefaultRaycastLayers, false, &expected, 1, c.distance, -kInf, kInf);
        RaycastHit2D hit =
            Physics2D_Raycast(nullptr, c.origin, c.direction, c.distance, kDefaultRaycastLayers, nullptr);
        if (count == 1)
        {
            EXPECT_EQ(RaycastHit2D_get_collider(&hit, nullptr),
                      reinterpret_cast<Collider2D*>(GetOrCreateScriptingWrapper(expected.collider)));
            EXPECT_FLOAT_EQ(RaycastHit2D_get_point(&hit, nullptr).x, expected.point.x);
            EXPECT_FLOAT_EQ(RaycastHit2D_get_normal(&hit, nullptr).x, expected.normal.x);
            EXPECT_FLOAT_EQ(RaycastHit2D_get_fraction(&hit, nullptr), expected.fraction);
            // No rigid body holds the ground circle: the collider's transform.
            EXPECT_EQ(RaycastHit2D_get_rigidbody(&hit, nullptr), nullptr);
            EXPECT_EQ(RaycastHit2D_get_transform(&hit, nullptr), Component_get_transform(hit.m_Collider, nullptr));
        }
        else
        {
            EXPECT_EQ(hit.m_Collider, nullptr);
            EXPECT_EQ(RaycastHit2D_get_transform(&hit, nullptr), nullptr);
        }
        std::vector<::RaycastHit2D> all;
        RaycastAll2D(Vector2f(c.origin.x, c.origin.y), Vector2f(c.direction.x, c.direction.y), kDefaultRaycastLayers,
                     false, all, c.distance, -kInf, kInf);
        // A miss must still give an array, one of length zero. The length is asserted before the
        // loop because the index runs over the native hits and would otherwise leave the managed
        // array.
        ZarvikArray* managed =
            Physics2D_RaycastAll(nullptr, c.origin, c.direction, c.distance, kDefaultRaycastLayers, nullptr);
        ASSERT_NE(managed, nullptr);
        ASSERT_EQ(zarvik_array_length(managed), all.size());
        for (size_t i = 0; i < all.size(); ++i)
        {
            RaycastHit2D& element = zarvik::ArrayAt<RaycastHit2D>(managed, static_cast<int64_t>(i));
            EXPECT_EQ(element.m_Collider, reinterpret_cast<Collider2D*>(GetOrCreateScriptingWrapper(all[i].collider)))
                << i;
            EXPECT_FLOAT_EQ(element.m_Fraction, all[i].fraction) << i;
        }
    }
    // Worked by hand: the near circle's left edge at x 2.5 along a unit ray.
    RaycastHit2D hit = Physics2D_Raycast(nullptr, {0, 0}, {1, 0}, kInf, kDefaultRaycastLayers, nullptr);
    // The circle's centre 3 less its radius 0.5 gives 2.5, and the normal there points back toward
    // the ray's start. This check does not lean on the native query, so an error shared by both
    // sides would show.
    EXPECT_NEAR(hit.m_Point.x, 2.5f, 1e-3f);
    EXPECT_NEAR(hit.m_Normal.x, -1.0f, 1e-3f);
}
}
}

namespace KovexEngine
{
namespace
{
using PointerTest2D = ZarvikObject* (*)(ZarvikObject*, const KovexEngine::Ray*, float, int32_t);

// The cameras' factory and internal calls, the 2D pointer test's among them,
// entered before the object model starts.
const bool s_CamerasEntered = (RegisterCameraClasses(), RegisterCameraRaycast2DInternalCalls(), true);

// A camera of its own that draws and sends events to the given layers.
::Camera* PointerCamera2D(uint32_t cullingMask, uint32_t eventMask)
{
    // The fixture does not know about these cameras, so the test that makes one has to destroy it.
    auto* camera =
        dynamic_cast<::Camera*>(::Object::Produce(kClassCamera, 0, MemLabel::BaseObject, kCreateObjectDefault));
    camera->SetCullingMask(cullingMask);
    camera->SetEventMask(eventMask);
    return camera;
}

TEST_F(Physics2DApiTest, TheCamerasPointerTestCrossesThe2DPlane)
{
    ASSERT_TRUE(s_CamerasEntered);
    TestCircleCollider2D* circle = Circle("circle", 3, 0);
    // Made directly because the Circle helper takes no layer, and added to m_Circles by hand so
    // that TearDown destroys it too.
    m_Circles.push_back(MakeCircle2D("ignored", 6, 0, 0.0f, 0.5f, false, true, 2));
    StepPhysics2D();
    // The cast to PointerTest2D is unchecked, so that alias must match the signature of the
    // registered function.
    auto test = reinterpret_cast<PointerTest2D>(zarvik_resolve_icall("KovexEngine.Camera::INTERNAL_CALL_RaycastTry2D"));
    ASSERT_NE(test, nullptr);
    ::Camera* every = PointerCamera2D(~0u, ~0u);
    ZarvikObject* camera = GetOrCreateScriptingWrapper(every);
    // From z -10 the ray crosses the plane z 0 at (3, 0), the circle's centre, ten units on. A
    // reach of 100 covers that and a reach of 5 does not.
    const KovexEngine::Ray onto{{3, 0, -10}, {0, 0, 2}};
    EXPECT_EQ(test(camera, &onto, 100.0f, -1), GetOrCreateScriptingWrapper(circle->GetGameObjectPtr()));
    EXPECT_EQ(test(camera, &onto, 100.0f, 0), GetOrCreateScriptingWrapper(circle->GetGameObjectPtr()))
        << "the script's mask is not used";
    EXPECT_EQ(test(camera, &onto, 5.0f, -1), nullptr) << "the plane is out of reach";
    // At x 9 the ray crosses the plane well past the last circle, which ends at 6.5.
    const KovexEngine::Ray beside{{9, 0, -10}, {0, 0, 1}};
    EXPECT_EQ(test(camera, &beside, 100.0f, -1), nullptr);
    const KovexEngine::Ray ontoIgnored{{6, 0, -10}, {0, 0, 1}};
    EXPECT_EQ(test(camera, &ontoIgnored, 100.0f, -1), nullptr) << "layer 2 is never hit";
    // A mask of 4 is the bit of layer 2 alone, so even asking for that layer by name finds
    // nothing.
    EXPECT_EQ(test(camera, &ontoIgnored, 100.0f, 4), nullptr) << "layer 2 is never hit";
    const KovexEngine::Ray tiny{{3, 0, -10}, {0, 0, 1e-6f}};
    EXPECT_EQ(test(camera, &tiny, 100.0f, -1), nullptr) << "no direction";

    ::Camera* drawsOnly = PointerCamera2D(0x1, 0x8);
    // The culling mask 0x1 holds layer 0, but the event mask 0x8 holds only layer 3. A layer has
    // to be in both masks to be hit.
    EXPECT_EQ(test(GetOrCreateScriptingWrapper(drawsOnly), &onto, 100.0f, -1), nullptr)
        << "layer 0 is drawn but takes no events";
    EXPECT_EQ(ManagedExceptionRaisedBy([&] { test(nullptr, &onto, 100.0f, -1); }), "NullReferenceException: ");
    for (::Camera* made : {every, drawsOnly})
        DestroyObjectImmediateChecked(made, true);
}
}
}
