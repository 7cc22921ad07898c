// Transforms from script code: the struct properties, child enumeration,
// look-at, the RectTransform parent warning, the hierarchy calls, and the
// position's wrappers bound at build time against the registered bodies.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "Runtime/Objects/Lifecycle/AddComponent.h"
#include "Runtime/Objects/Lifecycle/DestroyRules.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "scripts/engine/Logging.h"
#include "tests/Runtime/Objects/ObjectTestSupport.h"
#include "tests/scripts/engine/EngineScriptsFixture.h"

namespace KovexEngine
{
namespace
{
class TransformApiTest : public EngineScriptsTest
{
};

// Reaches the managed transform the way a script does, through the game object's wrapper. The
// tests compare these results by pointer, so they count on repeated calls for one object returning
// the same wrapper.
Transform* TransformWrapper(Kovex::GameObject* gameObject)
{
    return GameObject_get_transform(Wrap(gameObject), nullptr);
}

// Compares component by component with an absolute tolerance of 1e-4. A failed check doesn't end
// the test, so one call can report several components.
void ExpectNear(const Vector3& actual, const Vector3& expected, const char* what)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-4f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-4f) << what;
    EXPECT_NEAR(actual.z, expected.z, 1e-4f) << what;
}

// Reads one parent and child pair through positions, scale, axes, point conversion and matrices,
// which must agree. The child's local (1, 0, 0) is doubled to (2, 0, 0) by the parent's scale,
// turned to (0, 0, -2), then moved by (10, 0, 0) to (10, 0, -2).
TEST_F(TransformApiTest, PlacementThroughTheStructWrappers)
{
    Kovex::GameObject* parentObject = MakeGameObject("Parent");
    Kovex::GameObject* childObject = MakeGameObject("Child");
    Transform* parent = TransformWrapper(parentObject);
    Transform* child = TransformWrapper(childObject);
    // Parenting happens while both objects still have their starting placement, so it leaves no
    // counter-rotation or counter-scale on the child. Done after the parent was turned, a call
    // that kept the world placement would.
    Transform_SetParent(child, parent, nullptr);
    Transform_set_position(parent, Vector3{10, 0, 0}, nullptr);
    Transform_set_localScale(parent, Vector3{2, 2, 2}, nullptr);
    Transform_set_localPosition(child, Vector3{1, 0, 0}, nullptr);
    // A quarter turn about y: local x becomes world -z.
    const float half = std::sqrt(0.5f);
    Transform_set_rotation(parent, Quaternion{0, half, 0, half}, nullptr);

    ExpectNear(Transform_get_position(child, nullptr), Vector3{10, 0, -2}, "world position");
    ExpectNear(Transform_get_localPosition(child, nullptr), Vector3{1, 0, 0}, "local position");
    ExpectNear(Transform_get_lossyScale(child, nullptr), Vector3{2, 2, 2}, "lossy scale");
    ExpectNear(Transform_get_forward(parent, nullptr), Vector3{1, 0, 0}, "forward of the turned parent");
    ExpectNear(Transform_get_forward(child, nullptr), Vector3{1, 0, 0}, "the child turns with it");
    ExpectNear(Transform_TransformPoint(parent, Vector3{1, 0, 0}, nullptr), Vector3{10, 0, -2}, "TransformPoint");
    ExpectNear(Transform_InverseTransformPoint(parent, Vector3{10, 0, -2}, nullptr), Vector3{1, 0, 0},
               "InverseTransformPoint");
    ExpectNear(Transform_TransformDirection(parent, Vector3{1, 0, 0}, nullptr), Vector3{0, 0, -1},
               "TransformDirection ignores scale");
    // The matrices, column-major: the translation in the last column, local
    // x (scaled by 2) as world -z in the first.
    const Matrix4x4 toWorld = Transform_get_localToWorldMatrix(parent, nullptr);
    // The member names give the row first and then the column, so m03 is the x translation and m20
    // the z part of the local x axis.
    EXPECT_NEAR(toWorld.m03, 10.0f, 1e-4f);
    EXPECT_NEAR(toWorld.m13, 0.0f, 1e-4f);
    EXPECT_NEAR(toWorld.m00, 0.0f, 1e-4f);
    EXPECT_NEAR(toWorld.m20, -2.0f, 1e-4f);
    EXPECT_NEAR(toWorld.m11, 2.0f, 1e-4f);
    EXPECT_NEAR(toWorld.m33, 1.0f, 1e-6f);
    const Matrix4x4 toLocal = Transform_get_worldToLocalMatrix(parent, nullptr);
    // Rows of the inverse multiplied out by hand; the m01 and m21 terms are dropped since the
    // point's y is 0. Local x is -z / 2, so the first sum is 0 * 10 + -0.5 * -2 + 0 = 1. Local z
    // is (x - 10) / 2, so the second is 0.5 * 10 + 0 * -2 - 5 = 0.
    EXPECT_NEAR(toLocal.m00 * 10.0f + toLocal.m02 * -2.0f + toLocal.m03, 1.0f, 1e-4f) << "(10, 0, -2) back to x = 1";
    EXPECT_NEAR(toLocal.m20 * 10.0f + toLocal.m22 * -2.0f + toLocal.m23, 0.0f, 1e-4f) << "and z = 0";
    const Quaternion world = Transform_get_rotation(child, nullptr);
    EXPECT_NEAR(world.y, half, 1e-5f);
    const Quaternion local = Transform_get_localRotation(child, nullptr);
    EXPECT_NEAR(local.w, 1.0f, 1e-5f);

    // Setting the world position keeps it when the parent moves away.
    Transform_set_position(child, Vector3{0, 5, 0}, nullptr);
    ExpectNear(Transform_get_position(child, nullptr), Vector3{0, 5, 0}, "world position set");
    Transform_SetParentKeeping(child, nullptr, true, nullptr);
    ExpectNear(Transform_get_position(child, nullptr), Vector3{0, 5, 0}, "kept when unparented");

    // What the script assigns and what it reads back. Angles are brought into the range from 0 up
    // to 360, so 360 reads as 0 and -90 as 270.
    struct EulerCase
    {
        Vector3 set, read;
    };
    for (const EulerCase& c :
         {EulerCase{{0, 360, 0}, {0, 0, 0}}, EulerCase{{0, -90, 0}, {0, 270, 0}}, EulerCase{{30, 0, 0}, {30, 0, 0}}})
    {
        Transform_set_localEulerAngles(child, c.set, nullptr);
        ExpectNear(Transform_get_localEulerAngles(child, nullptr), c.read, "euler angles");
    }
    // forward is a world direction. The child is a root by now, so a local rotation of zero gives
    // the plain forward axis; under the turned parent it would give (1, 0, 0).
    Transform_set_localEulerAngles(child, Vector3{0, 0, 0}, nullptr);
    ExpectNear(Transform_get_forward(child, nullptr), kVector3Forward, "unrotated forward");
    DestroyObjectImmediateChecked(parentObject, false);
    DestroyObjectImmediateChecked(childObject, false);
}

// localRotation stores the quaternion at unit length, as rotation does; one
// too short to have a direction becomes the identity. The native side keeps
// what it was handed, so the script's value is what must be normalised.
TEST_F(TransformApiTest, LocalRotationIsStoredAtUnitLength)
{
    Kovex::GameObject* native = MakeGameObject("Turned");
    Transform* transform = TransformWrapper(native);
    const float half = std::sqrt(0.5f);
    struct RotationCase
    {
        Quaternion set, stored;
    };
    // The first three lengths are 2, about 4.243 and 4: 3 / 4.243 gives half, and the -4 row keeps
    // its sign as -1. The last two rows are too short and fall back to the identity.
    for (const RotationCase& c :
         {RotationCase{{0, 0, 0, 2}, {0, 0, 0, 1}}, RotationCase{{0, 3, 0, 3}, {0, half, 0, half}},
          RotationCase{{0, 0, -4, 0}, {0, 0, -1, 0}}, RotationCase{{0, 0, 0, 1e-6f}, {0, 0, 0, 1}},
          RotationCase{{0, 0, 0, 0}, {0, 0, 0, 1}}})
    {
        // A different rotation goes in first. Without it the rows expecting the identity could
        // pass even if the second call did nothing.
        Transform_set_localRotation(transform, Quaternion{0.5f, 0.5f, 0.5f, 0.5f}, nullptr);
        Transform_set_localRotation(transform, c.set, nullptr);
        const Quaternion stored = Transform_get_localRotation(transform, nullptr);
        const std::string what = "set (" + std::to_string(c.set.x) + ", " + std::to_string(c.set.y) + ", " +
                                 std::to_string(c.set.z) + ", " + std::to_string(c.set.w) + ")";
        EXPECT_NEAR(stored.x, c.stored.x, 1e-6f) << what;
        EXPECT_NEAR(stored.y, c.stored.y, 1e-6f) << what;
        EXPECT_NEAR(stored.z, c.stored.z, 1e-6f) << what;
        EXPECT_NEAR(stored.w, c.stored.w, 1e-6f) << what;
    }
    // A scaled quaternion turns points as its unit form does, and no further.
    Transform_set_localRotation(transform, Quaternion{0, 3, 0, 3}, nullptr);
    // Put unnormalised through the usual rotation formula, (0, 3, 0, 3) would send (1, 0, 0) to (1
    // - 18, 0, -18), that is (-17, 0, -18).
    ExpectNear(Transform_TransformPoint(transform, Vector3{1, 0, 0}, nullptr), Vector3{0, 0, -1}, "a quarter turn");
    DestroyObjectImmediateChecked(native, false);
}

TEST_F(TransformApiTest, LookAtTurnsTowardsTheTarget)
{
    Kovex::GameObject* native = MakeGameObject("Eye");
    Transform* eye = TransformWrapper(native);
    Transform_set_position(eye, Vector3{1, 1, 1}, nullptr);
    // The direction is target minus position: (0, 0, 4) here and (3, 0, 0) for the next target,
    // whose normalised forms are the expected axes.
    Transform_LookAt(eye, Vector3{1, 1, 5}, nullptr);
    ExpectNear(Transform_get_forward(eye, nullptr), Vector3{0, 0, 1}, "along +z");
    Transform_LookAt(eye, Vector3{4, 1, 1}, nullptr);
    ExpectNear(Transform_get_forward(eye, nullptr), Vector3{1, 0, 0}, "along +x");
    // Its own position: no change.
    Transform_LookAt(eye, Vector3{1, 1, 1}, nullptr);
    // The direction was zero and has no unit form, so the +x left by the step before must survive.
    ExpectNear(Transform_get_forward(eye, nullptr), Vector3{1, 0, 0}, "unchanged");
    // Straight up along the up vector still turns (the forward-axis turn).
    Transform_LookAt(eye, Vector3{1, 9, 1}, nullptr);
    // The direction (0, 8, 0) is parallel to the up vector, so their cross product is zero and
    // can't supply a sideways axis.
    ExpectNear(Transform_get_forward(eye, nullptr), Vector3{0, 1, 0}, "straight up");
    DestroyObjectImmediateChecked(native, false);
}

TEST_F(TransformApiTest, ChildrenAreEnumeratedAndQueried)
{
    Kovex::GameObject* rootObject = MakeGameObject("Root");
    Transform* root = TransformWrapper(rootObject);
    TransformEnumerator* empty = Transform_GetEnumerator(root, nullptr);
    EXPECT_FALSE(TransformEnumerator_MoveNext(empty, nullptr)) << "no children: false at once";

    Kovex::GameObject* a = MakeGameObject("A");
    Kovex::GameObject* b = MakeGameObject("B");
    Transform_SetParent(TransformWrapper(a), root, nullptr);
    // Taken while A is the sole child. B is added during the walk, so an enumerator that had
    // stored the count when it was made would end after A, and the comparison with {"A", "B"}
    // would fail.
    TransformEnumerator* walk = Transform_GetEnumerator(root, nullptr);
    std::vector<std::string> seen;
    while (TransformEnumerator_MoveNext(walk, nullptr))
    {
        auto* child = reinterpret_cast<Transform*>(TransformEnumerator_get_Current(walk, nullptr));
        seen.push_back(FromText(Object_get_name(child, nullptr)));
        if (seen.size() == 1)
            Transform_SetParent(TransformWrapper(b), root, nullptr); // seen: the count is read each step
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"A", "B"}));
    TransformEnumerator_Reset(walk, nullptr);
    EXPECT_EQ(walk->m_CurrentIndex, -1);

    EXPECT_EQ(Transform_get_childCount(root, nullptr), 2);
    EXPECT_EQ(Transform_GetChild(root, 1, nullptr), TransformWrapper(b));
    // With two children the valid indexes are 0 and 1, so 2 is the first one past the end and -1
    // the last one before the start.
    EXPECT_EQ(ManagedExceptionRaisedBy([root] { Transform_GetChild(root, 2, nullptr); }),
              "KovexException: Transform child out of bounds");
    EXPECT_EQ(ManagedExceptionRaisedBy([root] { Transform_GetChild(root, -1, nullptr); }),
              "KovexException: Transform child out of bounds");
    Transform_SetAsFirstSibling(TransformWrapper(b), nullptr);
    EXPECT_EQ(Transform_GetChild(root, 0, nullptr), TransformWrapper(b));
    Transform_SetAsFirstSibling(root, nullptr); // a root: nothing
    EXPECT_TRUE(Transform_IsChildOf(TransformWrapper(a), root, nullptr));
    EXPECT_TRUE(Transform_IsChildOf(root, root, nullptr)) << "itself counts";
    EXPECT_FALSE(Transform_IsChildOf(root, TransformWrapper(a), nullptr));
    EXPECT_EQ(Transform_get_root(TransformWrapper(a), nullptr), root);
    EXPECT_EQ(Transform_get_parent(root, nullptr), nullptr);
    EXPECT_EQ(Transform_Find(root, Text("A"), nullptr), TransformWrapper(a));
    EXPECT_EQ(Transform_FindChild(root, Text("Z"), nullptr), nullptr);
    Transform_set_hasChanged(root, false, nullptr);
    EXPECT_FALSE(Transform_get_hasChanged(root, nullptr));
    DestroyObjectImmediateChecked(rootObject, false);
}

// The warning needs two things, tried apart here: the call must be the parent property and the
// receiver must be a RectTransform.
TEST_F(TransformApiTest, SettingARectTransformsParentPropertyWarnsOnce)
{
    Kovex::GameObject* panel = CreateGameObject("Panel", {"RectTransform"});
    Kovex::GameObject* holder = CreateGameObject("Holder", {"RectTransform"});
    panel->Activate();
    holder->Activate();
    Transform* rect = TransformWrapper(panel);
    // Stops the test if the wrapper isn't of the derived class, since the checks below would then
    // be about a plain transform.
    ASSERT_EQ(rect->klass, RectTransform::zarvik_class);
    {
        LogCapture capture;
        Transform_set_parent(rect, TransformWrapper(holder), nullptr);
        EXPECT_EQ(capture.Count("Parent of RectTransform is being set with parent property"), 1u);
        EXPECT_EQ(Transform_get_parent(rect, nullptr), TransformWrapper(holder)) << "still reparented";
    }
    // The last entry should be the warning just logged. Calling back() on an empty vector is
    // undefined, so the check in between has to stop the test.
    const std::vector<ApiLogEntry> entries = Entries();
    ASSERT_FALSE(entries.empty());
    EXPECT_EQ(entries.back().mode, 0x4200) << "a warning";
    EXPECT_EQ(entries.back().instanceID, rect->m_InstanceID) << "with the transform as context";
    {
        LogCapture capture;
        // Besides being checked for silence, this makes the panel a root again, so it and the
        // holder can be destroyed independently.
        Transform_SetParent(rect, nullptr, nullptr);
        Kovex::GameObject* plain = MakeGameObject("Plain");
        // The new parent is a RectTransform here, yet nothing may be logged: the class of the
        // receiver decides, not that of the parent.
        Transform_set_parent(TransformWrapper(plain), TransformWrapper(holder), nullptr);
        EXPECT_TRUE(capture.Empty()) << "SetParent and plain transforms do not warn";
        DestroyObjectImmediateChecked(plain, false);
    }
    DestroyObjectImmediateChecked(panel, false);
    DestroyObjectImmediateChecked(holder, false);
}

// The warning is Debug.LogWarning's: a script that turned the logger off
// sees none, and the reparenting still happens.
TEST_F(TransformApiTest, TheParentPropertysWarningGoesThroughTheScriptLogger)
{
    Kovex::GameObject* panel = CreateGameObject("Panel", {"RectTransform"});
    Kovex::GameObject* holder = CreateGameObject("Holder", {"RectTransform"});
    panel->Activate();
    holder->Activate();
    Transform* rect = TransformWrapper(panel);
    auto* logger = reinterpret_cast<Logger*>(Debug_get_logger(nullptr, nullptr));
    // This changes the logger that Debug hands out, so it is switched back on right after the
    // capture; left off, it would silence later script warnings too.
    Logger_set_logEnabled(logger, false, nullptr);
    {
        LogCapture capture;
        Transform_set_parent(rect, TransformWrapper(holder), nullptr);
        EXPECT_TRUE(capture.Empty()) << "the logger is off";
    }
    Logger_set_logEnabled(logger, true, nullptr);
    EXPECT_EQ(Transform_get_parent(rect, nullptr), TransformWrapper(holder)) << "still reparented";
    DestroyObjectImmediateChecked(panel, false);
    DestroyObjectImmediateChecked(holder, false);
}

// A transform's wrapper is taken on its class once one has been read; any
// other receiver is still checked: a wrapper of another class, or of a
// transform that is gone, raises.
TEST_F(TransformApiTest, TheReceiverIsStillCheckedAfterATransformWasRead)
{
    Kovex::GameObject* native = MakeGameObject("Placed");
    Transform* transform = TransformWrapper(native);
    Transform_set_position(transform, Vector3{1, 2, 3}, nullptr);
    ExpectNear(Transform_get_position(transform, nullptr), Vector3{1, 2, 3}, "read through the wrapper");
    // A game object's wrapper under the wrong static type. The cast changes nothing at run time,
    // so the call itself has to notice the class. The expected message is empty, hence nothing
    // after the colon.
    Transform* notATransform = reinterpret_cast<Transform*>(Wrap(native));
    EXPECT_EQ(ManagedExceptionRaisedBy([&] { Transform_get_position(notATransform, nullptr); }),
              "NullReferenceException: ");
    Kovex::GameObject* gone = MakeGameObject("Gone");
    Transform* goneTransform = TransformWrapper(gone);
    // This wrapper has worked once before its transform is destroyed. The managed object outlives
    // the native one, so its class is still right and the call must notice that the native side is
    // gone.
    ExpectNear(Transform_get_position(goneTransform, nullptr), Vector3{0, 0, 0}, "read before it goes");
    DestroyObjectImmediateChecked(gone, false);
    EXPECT_EQ(ManagedExceptionRaisedBy([&] { Transform_get_position(goneTransform, nullptr); }),
              "NullReferenceException: ");
    DestroyObjectImmediateChecked(native, false);
}

TEST_F(TransformApiTest, LayerAndActivity)
{
    Kovex::GameObject* native = MakeGameObject("Layered");
    GameObject* wrapper = Wrap(native);
    GameObject_set_layer(wrapper, 31, nullptr);
    EXPECT_EQ(GameObject_get_layer(wrapper, nullptr), 31);
    // The first values outside each end of the range. The capture is made anew in the loop, so one
    // message is counted per bad value, and the layer stays at the 31 set before.
    for (int32_t bad : {32, -1})
    {
        LogCapture capture;
        GameObject_set_layer(wrapper, bad, nullptr);
        EXPECT_EQ(capture.Count("The layer needs to be in the range [0...31]"), 1u);
        EXPECT_EQ(GameObject_get_layer(wrapper, nullptr), 31);
    }
    GameObject_SetActive(wrapper, false, nullptr);
    EXPECT_FALSE(GameObject_get_activeSelf(wrapper, nullptr));
    EXPECT_FALSE(GameObject_get_activeInHierarchy(wrapper, nullptr));
    DestroyObjectImmediateChecked(native, false);
}

using LookedUpGet = void (*)(Transform*, Vector3*);
using LookedUpSet = void (*)(Transform*, const Vector3*);

// Finds a registered body by its key. Nothing checks that Fn matches the registered signature, so
// the two must be kept in step by hand, and the result has to be compared with null before it is
// called.
template <class Fn>
Fn LookUp(const char* key)
{
    return reinterpret_cast<Fn>(zarvik_resolve_icall(key));
}

// A managed vector against another or against the engine's.
template <class A, class B>
bool SameBits(const A& a, const B& b)
{
    // With unequal sizes memcmp would read past the smaller object. Comparing bytes tells +0 from
    // -0, which == does not, and lets a NaN match one with the same bits.
    static_assert(sizeof(A) == sizeof(B));
    return std::memcmp(&a, &b, sizeof(A)) == 0;
}

::Transform& NativeTransform(Kovex::GameObject* gameObject)
{
    // The leading :: picks the engine's own Transform; inside this namespace the plain name is the
    // script class.
    return *static_cast<::Transform*>(gameObject->GetTransform());
}

// The position's wrappers call their native bodies directly, bound at build
// time; a lookup of their keys finds the registered bodies, which take the
// vector by address. For every kind of receiver both paths read the same
// position and leave the same one behind, bit for bit, or raise the same
// managed exception.
TEST_F(TransformApiTest, BoundPositionWrappersAgreeWithTheRegisteredBodies)
{
    const auto lookedUpGet = LookUp<LookedUpGet>("KovexEngine.Transform::INTERNAL_get_position(KovexEngine.Vector3&)");
    const auto lookedUpSet = LookUp<LookedUpSet>("KovexEngine.Transform::INTERNAL_set_position(KovexEngine.Vector3&)");
    // Both pointers are called below without further checks, so the test stops here if a key isn't
    // found.
    ASSERT_NE(lookedUpGet, nullptr);
    ASSERT_NE(lookedUpSet, nullptr);

    // A rotated, scaled parent: the world position goes through matrices,
    // so a value passed wrongly would not come back bit for bit.
    Kovex::GameObject* parent = MakeGameObject("Parent");
    NativeTransform(parent).SetLocalTRS(Vector3f(1.0f, -2.0f, 0.5f), Quaternionf(0.2f, 0.1f, -0.3f, 0.927f),
                                        Vector3f(1.5f, 0.75f, 2.0f));
    Kovex::GameObject* plain = MakeGameObject("Plain");
    NativeTransform(plain).SetLocalPosition(Vector3f(3.0f, 4.0f, 5.0f));
    Kovex::GameObject* child = MakeGameObject("Child");
    NativeTransform(child).SetParent(&NativeTransform(parent), kLocalPositionStays);
    NativeTransform(child).SetLocalPosition(Vector3f(0.3f, -0.7f, 1.1f));
    Kovex::GameObject* rect = CreateGameObject("Rect", {"RectTransform"});
    NativeTransform(rect).SetLocalPosition(Vector3f(-8.0f, 0.25f, 2.0f));
    Kovex::GameObject* gone = MakeGameObject("Gone");
    // The wrapper has to be fetched while the game object exists; afterwards it serves as the
    // receiver whose native side is gone.
    Transform* goneWrapper = TransformWrapper(gone);
    DestroyObjectImmediateChecked(gone, false);

    struct Case
    {
        const char* what;
        Transform* receiver;
        Kovex::GameObject* owner; // null: the call raises
    };
    // The plain transform first, so that its wrapper's class is the one
    // remembered when the other receivers come.
    const Case cases[] = {
        {"a plain transform", TransformWrapper(plain), plain},
        {"a transform under a rotated, scaled parent", TransformWrapper(child), child},
        {"a rect transform, of a class derived from Transform", TransformWrapper(rect), rect},
        {"a game object's wrapper taken for a transform", reinterpret_cast<Transform*>(Wrap(plain)), nullptr},
        {"the wrapper of a destroyed transform", goneWrapper, nullptr},
        {"no receiver", nullptr, nullptr},
    };
    const Vector3 target{1.25f, -3.5f, 7.0f};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Vector3 bound{}, lookedUp{};
        // An empty string means the call returned, so comparing the two texts covers both
        // outcomes: neither path raised, or both raised the same exception.
        const std::string boundError =
            ManagedExceptionRaisedBy([&] { bound = Transform_get_position(c.receiver, nullptr); });
        const std::string lookedUpError = ManagedExceptionRaisedBy([&] { lookedUpGet(c.receiver, &lookedUp); });
        EXPECT_EQ(boundError, lookedUpError);
        EXPECT_EQ(boundError.empty(), c.owner != nullptr) << boundError;
        if (c.owner != nullptr)
        {
            // Both paths read the engine's own world position.
            const Vector3f world = NativeTransform(c.owner).GetPosition();
            EXPECT_TRUE(SameBits(bound, world));
            EXPECT_TRUE(SameBits(bound, lookedUp));
        }

        const std::string boundSetError =
            ManagedExceptionRaisedBy([&] { Transform_set_position(c.receiver, target, nullptr); });
        const std::string lookedUpSetError = ManagedExceptionRaisedBy([&] { lookedUpSet(c.receiver, &target); });
        EXPECT_EQ(boundSetError, lookedUpSetError);
        EXPECT_EQ(boundSetError, boundError);
        // The receivers that raise have no native transform to inspect.
        if (c.owner == nullptr)
            continue;

        // Written from elsewhere: each path leaves the local position the
        // engine's own SetPosition leaves.
        ::Transform& native = NativeTransform(c.owner);
        // The engine's write and those of the two paths begin from this same local position, so
        // what one leaves behind can't make the next look right.
        const Vector3f start(9.0f, -9.0f, 9.0f);
        native.SetLocalPosition(start);
        native.SetPosition(Vector3f(target.x, target.y, target.z));
        const Vector3f reference = native.GetLocalPosition();
        native.SetLocalPosition(start);
        Transform_set_position(c.receiver, target, nullptr);
        const Vector3f byBound = native.GetLocalPosition();
        native.SetLocalPosition(start);
        lookedUpSet(c.receiver, &target);
        const Vector3f byLookup = native.GetLocalPosition();
        // If the write changed nothing, the two comparisons after it would hold without proving
        // anything.
        EXPECT_FALSE(SameBits(start, reference)) << "the write moves the transform";
        EXPECT_TRUE(SameBits(byBound, reference));
        EXPECT_TRUE(SameBits(byLookup, reference));
    }
    // The child comes before its parent. The object named gone was destroyed earlier, so it isn't
    // listed.
    for (Kovex::GameObject* made : {child, parent, plain, rect})
        DestroyObjectImmediateChecked(made, false);
}
}
}
