// KovexEngine.Object from script code: equality and the truth test over
// live, destroyed and missing objects, instance IDs, finding by type,
// cloning and destroying.
#include <gtest/gtest.h>

#include "Runtime/Objects/Lifecycle/DestroyRules.h"
#include "Runtime/Scripting/MonoBehaviour.h"
#include "tests/Runtime/Objects/ObjectTestSupport.h"
#include "tests/scripts/engine/EngineScriptsFixture.h"

namespace KovexEngine
{
namespace
{
// Static calls on Object take a null first argument in the place where instance calls take the
// wrapper. The tests mostly act through a managed wrapper and check the native object, or destroy
// the native object and check what the wrapper then reports.
class ObjectApiTest : public EngineScriptsTest
{
};

// A second managed wrapper naming the same engine object.
Object* SecondWrapper(Object* first)
{
    // The new object is allocated without running a constructor, so both fields are filled by
    // hand. It is a snapshot: the native object stays bound to its first wrapper, and a later
    // destroy does not update this copy.
    auto* copy = reinterpret_cast<Object*>(zarvik_object_new(Object::zarvik_class));
    copy->m_InstanceID = first->m_InstanceID;
    copy->m_CachedPtr = first->m_CachedPtr;
    return copy;
}

TEST_F(ObjectApiTest, EqualityAndTruthFollowTheNativeObject)
{
    Kovex::GameObject* liveObject = MakeGameObject("Live");
    Kovex::GameObject* goneObject = MakeGameObject("Gone");
    Object* live = Wrap(liveObject);
    Object* gone = Wrap(goneObject);
    Object* liveTwin = SecondWrapper(live);
    // Copies that are not the object's bound wrapper keep the ID the native
    // side clears in the bound one.
    Object* goneCopy = SecondWrapper(gone);
    Object* goneTwin = SecondWrapper(gone);
    // Every copy of the gone wrapper has to be made before this call. Afterwards the bound
    // wrapper's ID is cleared, and a copy would take over the cleared value instead of the ID that
    // the two copies are compared by.
    DestroyObjectImmediateChecked(goneObject, false);
    ASSERT_EQ(gone->m_CachedPtr, nullptr) << "the native side clears the wrapper";

    struct Case
    {
        const char* what;
        Object* lhs;
        Object* rhs;
        bool equal;
    };
    // Rows with null come in both orders because either operand may be the missing one. The
    // destroyed wrapper is still a valid managed pointer, so a plain pointer comparison with null
    // would give false where these rows expect true.
    const Case cases[] = {
        {"null equals null", nullptr, nullptr, true},
        {"a live wrapper is not null", live, nullptr, false},
        {"null is not a live wrapper", nullptr, live, false},
        {"a destroyed wrapper equals null", gone, nullptr, true},
        {"null equals a destroyed wrapper", nullptr, gone, true},
        {"two wrappers of one live object", live, liveTwin, true},
        {"two copies naming one destroyed object", goneCopy, goneTwin, true},
        {"different objects", live, gone, false},
    };
    for (const Case& c : cases)
    {
        // Both operators run on each row, so inequality is held to be the exact opposite of
        // equality, also for destroyed and null operands.
        EXPECT_EQ(Object_op_Equality(nullptr, c.lhs, c.rhs, nullptr), c.equal) << c.what;
        EXPECT_EQ(Object_op_Inequality(nullptr, c.lhs, c.rhs, nullptr), !c.equal) << c.what;
    }
    EXPECT_TRUE(Object_op_Implicit(nullptr, live, nullptr));
    EXPECT_FALSE(Object_op_Implicit(nullptr, gone, nullptr));
    EXPECT_FALSE(Object_op_Implicit(nullptr, nullptr, nullptr));
    // Equals with an object of another class asks whether the receiver is dead.
    EXPECT_FALSE(Object_Equals(live, reinterpret_cast<ZarvikObject*>(Text("x")), nullptr));
    EXPECT_TRUE(Object_Equals(gone, reinterpret_cast<ZarvikObject*>(Text("x")), nullptr));
    // The hash code is the instance ID, and the next check ties that ID to the native object's
    // own, so the two together link the hash to the native side.
    EXPECT_EQ(Object_GetHashCode(live, nullptr), Object_GetInstanceID(live, nullptr));
    EXPECT_EQ(Object_GetInstanceID(live, nullptr), liveObject->GetInstanceID());
    // The helper gives the exception as its type name, a colon and the message; nothing after the
    // colon means that the message is empty.
    EXPECT_EQ(ManagedExceptionRaisedBy([] { Object_IsNativeObjectAlive(nullptr, nullptr, nullptr); }),
              "NullReferenceException: ");
    DestroyObjectImmediateChecked(liveObject, false);
}

TEST_F(ObjectApiTest, NamesTextFormAndExistence)
{
    Kovex::GameObject* native = MakeGameObject("Cube");
    GameObject* cube = Wrap(native);
    EXPECT_EQ(FromText(Object_get_name(cube, nullptr)), "Cube");
    // The name is set through the wrapper and read from the native object, which shows that the
    // wrapper keeps no name of its own that could drift.
    Object_set_name(cube, Text("Box"), nullptr);
    EXPECT_STREQ(native->GetName(), "Box");
    EXPECT_EQ(FromText(Object_ToString(cube, nullptr)), "Box (KovexEngine.GameObject)");
    EXPECT_EQ(FromText(Object_ToString(nullptr, nullptr)), "null");
    EXPECT_TRUE(Object_DoesObjectWithInstanceIDExist(nullptr, native->GetInstanceID(), nullptr));
    // ID 0 belongs to no object, so the lookup answers false rather than raising.
    EXPECT_FALSE(Object_DoesObjectWithInstanceIDExist(nullptr, 0, nullptr));
    Object_set_hideFlags(cube, 2, nullptr);
    EXPECT_EQ(Object_get_hideFlags(cube, nullptr), 2);

    // Calls on a dead wrapper raise an empty NullReferenceException.
    DestroyObjectImmediateChecked(native, false);
    EXPECT_EQ(ManagedExceptionRaisedBy([cube] { Object_get_name(cube, nullptr); }), "NullReferenceException: ");
    // The text form is the exception among calls on a dead wrapper: it gives the same "null" as a
    // null reference, while reading the name raises.
    EXPECT_EQ(FromText(Object_ToString(cube, nullptr)), "null");
}

TEST_F(ObjectApiTest, InstantiateClonesAndChecksItsSource)
{
    Kovex::GameObject* native = MakeGameObject("Cube");
    GameObject* cube = Wrap(native);
    auto* clone = reinterpret_cast<GameObject*>(Object_Instantiate(nullptr, cube, nullptr));
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(FromText(Object_get_name(clone, nullptr)), "Cube(Clone)");
    // The source here is itself a clone, so the suffix is added a second time: "Cube" gives
    // "Cube(Clone)", and that gives "Cube(Clone)(Clone)".
    auto* placed = reinterpret_cast<GameObject*>(
        Object_InstantiateAt(nullptr, clone, Vector3{1, 2, 3}, kQuaternionIdentity, nullptr));
    EXPECT_EQ(FromText(Object_get_name(placed, nullptr)), "Cube(Clone)(Clone)");
    EXPECT_EQ(Transform_get_position(GameObject_get_transform(placed, nullptr), nullptr), (Vector3{1, 2, 3}));
    EXPECT_EQ(ManagedExceptionRaisedBy([] { Object_Instantiate(nullptr, nullptr, nullptr); }),
              "ArgumentException: The Object you want to instantiate is null.");
    // A clone that is not of the asked class fails the throwing cast.
    EXPECT_EQ(ManagedExceptionRaisedBy([cube] { Object_InstantiateT<Transform>(cube); }),
              "InvalidCastException: Unable to cast object of type 'KovexEngine.GameObject' to type "
              "'KovexEngine.Transform'.");
    for (Object* made : {static_cast<Object*>(placed), static_cast<Object*>(clone), static_cast<Object*>(cube)})
        Object_DestroyImmediateNoAssets(nullptr, made, nullptr);
}

TEST_F(ObjectApiTest, FindObjectsOfTypeSeesActiveSceneObjectsOnly)
{
    Kovex::GameObject* awake = MakeGameObject("Awake");
    Kovex::GameObject* asleep = MakeGameObject("Asleep", false);
    AddScript(*awake, GetApiTestScripts().receiver);
    AddScript(*asleep, GetApiTestScripts().receiver);

    // Both objects carry the same script and differ only in being active, so a count of 1 instead
    // of 2 shows that the inactive one was left out.
    ZarvikArray* found = Object_FindObjectsOfType(nullptr, TypeOf(GetApiTestScripts().receiver), nullptr);
    ASSERT_NE(found, nullptr);
    ASSERT_EQ(zarvik_array_length32(found), 1);
    auto* receiver = zarvik::ArrayAt<Component*>(found, 0);
    // A component has no name of its own; reading it gives the name of its game object, which
    // tells which receiver was found.
    EXPECT_EQ(FromText(Object_get_name(receiver, nullptr)), "Awake");
    // No object carries the derived script. The single-object search answers null for that, while
    // the array searches below answer with an empty array.
    EXPECT_EQ(Object_FindObjectOfType(nullptr, TypeOf(GetApiTestScripts().derivedReceiver), nullptr), nullptr);
    ZarvikArray* none = Object_FindObjectsOfTypeT<RectTransform>();
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(zarvik_array_length32(none), 0) << "an empty array of T, not null";
    EXPECT_EQ(none->header.klass->element_class, RectTransform::zarvik_class);
    DestroyObjectImmediateChecked(awake, false);
    DestroyObjectImmediateChecked(asleep, false);
}

TEST_F(ObjectApiTest, DestroyWaitsForTheFrameAndDisablesBehavioursAtOnce)
{
    Kovex::GameObject* native = MakeGameObject("Doomed");
    ::MonoBehaviour* behaviour = AddScript(*native, GetApiTestScripts().receiver);
    Object* wrapper = Wrap(native);
    Object* script = reinterpret_cast<Object*>(behaviour->GetInstance());
    Frame(0.0);
    // The call only queues the destruction. The script is disabled at once, but its wrapper goes
    // on comparing as not null until the next frame runs the queue.
    Object_DestroyNow(nullptr, script, nullptr);
    EXPECT_FALSE(behaviour->GetEnabled()) << "disabled before the frame ends";
    EXPECT_FALSE(Object_op_Equality(nullptr, script, nullptr, nullptr)) << "still there until the queue runs";
    Frame(0.02);
    EXPECT_TRUE(Object_op_Equality(nullptr, script, nullptr, nullptr));
    EXPECT_FALSE(Object_op_Equality(nullptr, wrapper, nullptr, nullptr)) << "only the component went";
    // Frame takes the time that passes, not an absolute time. After this call 0.02 leaves the 0.05
    // delay unfinished; a further 0.04 makes 0.06, and the object goes.
    Object_Destroy(nullptr, wrapper, 0.05f, nullptr);
    Frame(0.02);
    EXPECT_FALSE(Object_op_Equality(nullptr, wrapper, nullptr, nullptr)) << "the delay has not passed";
    Frame(0.04);
    EXPECT_TRUE(Object_op_Equality(nullptr, wrapper, nullptr, nullptr));
    // Null and dead objects are ignored.
    Object_DestroyNow(nullptr, nullptr, nullptr);
    // The wrapper is already dead here, so these calls must return without raising, unlike reading
    // the name of a dead wrapper.
    Object_DestroyImmediateNoAssets(nullptr, wrapper, nullptr);
    Object_DontDestroyOnLoad(nullptr, wrapper, nullptr);
}

// Destroying a game object without a delay stops its behaviours and its
// direct children's at once; a grandchild runs on until the frame's end,
// when the whole hierarchy goes.
TEST_F(ObjectApiTest, DestroyingAGameObjectDisablesItsAndItsChildrensBehaviours)
{
    const ApiTestScripts& scripts = GetApiTestScripts();
    Kovex::GameObject* root = MakeGameObject("Root");
    Kovex::GameObject* child = MakeGameObject("Child");
    Kovex::GameObject* grandchild = MakeGameObject("Grandchild");
    TransformOf(*child)->SetParent(TransformOf(*root));
    TransformOf(*grandchild)->SetParent(TransformOf(*child));
    ::MonoBehaviour* rootScript = AddScript(*root, scripts.receiver);
    ::MonoBehaviour* childScripts[] = {AddScript(*child, scripts.receiver), AddScript(*child, scripts.derivedReceiver)};
    ::MonoBehaviour* grandchildScript = AddScript(*grandchild, scripts.receiver);
    Object* wrapper = Wrap(root);
    Frame(0.0);

    Object_DestroyNow(nullptr, wrapper, nullptr);
    EXPECT_FALSE(rootScript->GetEnabled());
    // The child carries two scripts, so the check covers each behaviour on it and not just the
    // first one found.
    for (::MonoBehaviour* script : childScripts)
        EXPECT_FALSE(script->GetEnabled()) << "a direct child's behaviour";
    EXPECT_TRUE(grandchildScript->GetEnabled()) << "only direct children are disabled";
    // The native script pointers are read only before this frame, because it destroys the objects
    // that own them. After it only the managed wrapper is used.
    Frame(0.02);
    EXPECT_TRUE(Object_op_Equality(nullptr, wrapper, nullptr, nullptr));
}
}
}
