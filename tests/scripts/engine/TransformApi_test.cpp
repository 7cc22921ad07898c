// Transforms from script code: the struct properties, child enumeration,
// look-at, the RectTransform parent warning, and the hierarchy calls.
#include <gtest/gtest.h>

#include <cmath>

#include "Runtime/Objects/Lifecycle/AddComponent.h"
#include "Runtime/Objects/Lifecycle/DestroyRules.h"
#include "tests/Runtime/Objects/ObjectTestSupport.h"
#include "tests/scripts/engine/EngineScriptsFixture.h"

namespace KovexEngine
{
namespace
{
class TransformApiTest : public EngineScriptsTest
{
};

Transform* TransformWrapper(Kovex::GameObject* gameObject)
{
    return GameObject_get_transform(Wrap(gameObject), nullptr);
}

void ExpectNear(const Vector3& actual, const Vector3& expected, const char* what)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-4f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-4f) << what;
    EXPECT_NEAR(actual.z, expected.z, 1e-4f) << what;
}

TEST_F(TransformApiTest, PlacementThroughTheStructWrappers)
{
    Kovex::GameObject* parentObject = MakeGameObject("Parent");
    Kovex::GameObject* childObject = MakeGameObject("Child");
    Transform* parent = TransformWrapper(parentObject);
    Transform* child = TransformWrapper(childObject);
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
    EXPECT_NEAR(toWorld.m03, 10.0f, 1e-4f);
    EXPECT_NEAR(toWorld.m13, 0.0f, 1e-4f);
    EXPECT_NEAR(toWorld.m00, 0.0f, 1e-4f);
    EXPECT_NEAR(toWorld.m20, -2.0f, 1e-4f);
    EXPECT_NEAR(toWorld.m11, 2.0f, 1e-4f);
    EXPECT_NEAR(toWorld.m33, 1.0f, 1e-6f);
    const Matrix4x4 toLocal = Transform_get_worldToLocalMatrix(parent, nullptr);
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
    Transform_set_localEulerAngles(child, Vector3{0, 0, 0}, nullptr);
    ExpectNear(Transform_get_forward(child, nullptr), kVector3Forward, "unrotated forward");
    DestroyObjectImmediateChecked(parentObject, false);
    DestroyObjectImmediateChecked(childObject, false);
}

TEST_F(TransformApiTest, LookAtTurnsTowardsTheTarget)
{
    Kovex::GameObject* native = MakeGameObject("Eye");
    Transform* eye = TransformWrapper(native);
    Transform_set_position(eye, Vector3{1, 1, 1}, nullptr);
    Transform_LookAt(eye, Vector3{1, 1, 5}, nullptr);
    ExpectNear(Transform_get_forward(eye, nullptr), Vector3{0, 0, 1}, "along +z");
    Transform_LookAt(eye, Vector3{4, 1, 1}, nullptr);
    ExpectNear(Transform_get_forward(eye, nullptr), Vector3{1, 0, 0}, "along +x");
    // Its own position: no change.
    Transform_LookAt(eye, Vector3{1, 1, 1}, nullptr);
    ExpectNear(Transform_get_forward(eye, nullptr), Vector3{1, 0, 0}, "unchanged");
    // Straight up along the up vector still turns (the forward-axis turn).
    Transform_LookAt(eye, Vector3{1, 9, 1}, nullptr);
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

TEST_F(TransformApiTest, SettingARectTransformsParentPropertyWarnsOnce)
{
    Kovex::GameObject* panel = CreateGameObject("Panel", {"RectTransform"});
    Kovex::GameObject* holder = CreateGameObject("Holder", {"RectTransform"});
    panel->Activate();
    holder->Activate();
    Transform* rect = TransformWrapper(panel);
    ASSERT_EQ(rect->klass, RectTransform::zarvik_class);
    {
        LogCapture capture;
        Transform_set_parent(rect, TransformWrapper(holder), nullptr);
        EXPECT_EQ(capture.Count("Parent of RectTransform is being set with parent property"), 1u);
        EXPECT_EQ(Transform_get_parent(rect, nullptr), TransformWrapper(holder)) << "still reparented";
    }
    const std::vector<ApiLogEntry> entries = Entries();
    ASSERT_FALSE(entries.empty());
    EXPECT_EQ(entries.back().mode, 0x4200) << "a warning";
    EXPECT_EQ(entries.back().instanceID, rect->m_InstanceID) << "with the transform as context";
    {
        LogCapture capture;
        Transform_SetParent(rect, nullptr, nullptr);
        Kovex::GameObject* plain = MakeGameObject("Plain");
        Transform_set_parent(TransformWrapper(plain), TransformWrapper(holder), nullptr);
        EXPECT_TRUE(capture.Empty()) << "SetParent and plain transforms do not warn";
        DestroyObjectImmediateChecked(plain, false);
    }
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
    Transform* notATransform = reinterpret_cast<Transform*>(Wrap(native));
    EXPECT_EQ(ManagedExceptionRaisedBy([&] { Transform_get_position(notATransform, nullptr); }),
              "NullReferenceException: ");
    Kovex::GameObject* gone = MakeGameObject("Gone");
    Transform* goneTransform = TransformWrapper(gone);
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
}
}
