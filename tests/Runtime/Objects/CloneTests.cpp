/*
 * Clones GameObjects, single components and assets, and checks what the copies share with their
 * sources and what is their own. Two test classes carry plain data and one reference each; their
 * Transfer functions name the fields that a copy receives. References to objects inside the copied
 * set must lead to the matching copies, while other references keep pointing at the source's
 * target. The last two tests exercise the parts beneath this: the table that pairs source IDs with
 * copy IDs, and the block writer that holds the streamed data. The classes have to be entered
 * before the object model starts, which a global initialiser takes care of.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/Lifecycle/CloneBlockMemoryCacheWriter.h"
#include "Runtime/Objects/Lifecycle/CloneObject.h"
#include "Runtime/Objects/Lifecycle/DestroyRules.h"
#include "Runtime/Objects/NamedObject.h"
#include "Runtime/Objects/ObjectSerialize.h"
#include "Runtime/Scripting/MonoBehaviour.h"
#include "Runtime/Serialize/CachedWriter.h"
#include "Runtime/Serialize/MemoryCacheReader.h"
#include "tests/Runtime/Objects/TransformTestSupport.h"
#include "tests/support/Scripting/TestEngineAssembly.h"

using Kovex::Component;
using Kovex::GameObject;

namespace
{
// These IDs must not be taken by another class, because the first registration of an ID wins.
enum CloneTestClassIDs
{
    kClassCloneHolder = 310,
    kClassCloneAsset = 311,
};

// A component with data and one reference, as a class's stream transfer
// would copy them.
class CloneHolder : public Component
{
public:
    static constexpr int kClassID = kClassCloneHolder;
    explicit CloneHolder(MemLabel label) : Component(label) {}
    int GetClassID() const override { return kClassID; }
    static const char* GetClassStringStatic() { return "CloneHolder"; }

    DECLARE_OBJECT_SERIALIZE()
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // The base goes first, then the fields in a fixed order. Data is streamed without the test
        // naming any field elsewhere, so a member left out here would keep its default value in
        // the copy.
        Component::Transfer(transfer);
        TRANSFER(m_Value);
        TRANSFER(m_Note);
        TRANSFER(m_Target);
    }

    int32_t m_Value = 0;
    EngineString m_Note;
    // Compared by instance ID in the tests, which is also what the remapping step rewrites.
    PPtr<Object> m_Target;
};
IMPLEMENT_OBJECT_SERIALIZE(CloneHolder)

// An asset (no GameObject) with a number and one reference.
class CloneAsset : public NamedObject
{
public:
    static constexpr int kClassID = kClassCloneAsset;
    explicit CloneAsset(MemLabel label) : NamedObject(label) {}
    int GetClassID() const override { return kClassID; }
    static const char* GetClassStringStatic() { return "CloneAsset"; }

    DECLARE_OBJECT_SERIALIZE()
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        NamedObject::Transfer(transfer);
        TRANSFER(m_Number);
        TRANSFER(m_Reference);
    }

    float m_Number = 0.0f;
    PPtr<Object> m_Reference;
};
IMPLEMENT_OBJECT_SERIALIZE(CloneAsset)

template <class T>
Object* ProduceCloneTestObject(MemLabel label, ObjectCreationMode)
{
    // The label is used twice: once to choose where the memory comes from and once as the
    // constructor's argument.
    return KOVEX_NEW(T, label)(label);
}

// The size and factory belong to the concrete type, and the closing false marks the class as not
// abstract, so instances can be produced from its ID.
void RegisterCloneTestClasses()
{
    Object::RegisterClass(kClassCloneHolder, kClassComponent, "CloneHolder", sizeof(CloneHolder),
                          &ProduceCloneTestObject<CloneHolder>, false);
    Object::RegisterClass(kClassCloneAsset, kClassNamedObject, "CloneAsset", sizeof(CloneAsset),
                          &ProduceCloneTestObject<CloneAsset>, false);
}

// Entered before the test environment starts the object model, which then
// runs it in class-ID order after the bases.
const bool g_CloneTestClassesEntered =
    (RegisterClassCallbacks(kClassCloneHolder, &RegisterCloneTestClasses, nullptr, nullptr, nullptr), true);

// The tests pass only the root of a hierarchy to Destroy, never a child made here.
GameObject* MakeChild(const char* name, GameObject& parent)
{
    GameObject* child = MakeGameObject(name);
    TransformOf(*child)->SetParent(TransformOf(parent));
    return child;
}

// Fills the fields before attaching. A null target is allowed and gives an empty reference.
CloneHolder* AddHolder(GameObject& gameObject, Object* target, int32_t value)
{
    CloneHolder* holder = MakeObject<CloneHolder>();
    holder->m_Target = PPtr<Object>(target);
    holder->m_Value = value;
    gameObject.AddComponentInternal(holder);
    return holder;
}

void Destroy(Object* object)
{
    DestroyObjectImmediateChecked(object, true);
}

// Gives null both for a null object and for one of another type, so a single null check after
// cloning covers either failure.
GameObject* AsGameObject(Object* object)
{
    return dynamic_cast<GameObject*>(object);
}

TEST(ObjectCloning, NameGetsCloneSuffixEachTime)
{
    GameObject* cube = MakeGameObject("Cube");
    GameObject* copy = AsGameObject(CloneObject(cube));
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, cube);
    EXPECT_STREQ(copy->GetName(), "Cube(Clone)");
    EXPECT_STREQ(cube->GetName(), "Cube");
    // The suffix is added to whatever name the source has at that moment; an existing suffix is
    // neither removed nor counted up.
    GameObject* copyOfCopy = AsGameObject(CloneObject(copy));
    ASSERT_NE(copyOfCopy, nullptr);
    EXPECT_STREQ(copyOfCopy->GetName(), "Cube(Clone)(Clone)");
    for (GameObject* gameObject : {cube, copy, copyOfCopy})
        Destroy(gameObject);
}

TEST(ObjectCloning, ReferencesInsideTheSubtreeFollowTheCopyOutsideStayOnTheSource)
{
    // Builds Root > Child > Grandchild with three kinds of reference: from Root out of the tree,
    // from Child down to Grandchild's transform, and from Grandchild up to Root's holder. With
    // links in both directions, no single copying order would meet every target before the
    // reference to it, so the pairs have to be known before references are resolved.
    GameObject* outside = MakeGameObject("Outside");
    GameObject* root = MakeGameObject("Root");
    GameObject* child = MakeChild("Child", *root);
    GameObject* grandchild = MakeChild("Grandchild", *child);
    CloneHolder* toOutside = AddHolder(*root, outside, 1);
    CloneHolder* toGrandchild = AddHolder(*child, TransformOf(*grandchild), 2);
    CloneHolder* toSibling = AddHolder(*grandchild, toOutside, 3);
    // Longer than several of the copy's 256-byte blocks.
    toGrandchild->m_Note = EngineString(std::string(700, 'n').c_str());
    TransformOf(*root)->SetLocalPosition(Vector3f(5, 0, 0));
    TransformOf(*child)->SetLocalPosition(Vector3f(0, 2, 0));

    GameObject* copy = AsGameObject(CloneObject(root));
    ASSERT_NE(copy, nullptr);
    Transform* copyRoot = TransformOf(*copy);
    // Asserted, not just expected, because GetChild(0) needs the child to exist.
    ASSERT_EQ(copyRoot->GetChildrenCount(), 1);
    Transform& copyChild = copyRoot->GetChild(0);
    ASSERT_EQ(copyChild.GetChildrenCount(), 1);
    Transform& copyGrandchild = copyChild.GetChild(0);
    EXPECT_EQ(copyRoot->GetParent(), nullptr);
    EXPECT_EQ(copyChild.GetParent(), copyRoot);
    EXPECT_EQ(copyGrandchild.GetParent(), &copyChild);
    EXPECT_STREQ(copyChild.GetGameObject().GetName(), "Child");
    EXPECT_STREQ(copyGrandchild.GetGameObject().GetName(), "Grandchild");
    EXPECT_NE(&copyChild, TransformOf(*child));
    // The world position adds up both copied local offsets: (5, 0, 0) from the root plus (0, 2, 0)
    // from the child.
    EXPECT_TRUE(CompareApproximately(copyChild.GetPosition(), Vector3f(5, 2, 0), 1e-5f));

    CloneHolder* copyToOutside = dynamic_cast<CloneHolder*>(copy->QueryComponentExactClassID(kClassCloneHolder));
    CloneHolder* copyToGrandchild =
        dynamic_cast<CloneHolder*>(copyChild.GetGameObject().QueryComponentExactClassID(kClassCloneHolder));
    CloneHolder* copyToSibling =
        dynamic_cast<CloneHolder*>(copyGrandchild.GetGameObject().QueryComponentExactClassID(kClassCloneHolder));
    ASSERT_NE(copyToOutside, nullptr);
    ASSERT_NE(copyToGrandchild, nullptr);
    ASSERT_NE(copyToSibling, nullptr);
    EXPECT_EQ(copyToOutside->m_Target.GetInstanceID(), outside->GetInstanceID()) << "outside: the source";
    EXPECT_EQ(copyToGrandchild->m_Target.GetInstanceID(), copyGrandchild.GetInstanceID()) << "inside: the copy";
    // The link upwards has to reach the holder on the copied root, not the one it was copied from.
    EXPECT_EQ(copyToSibling->m_Target.GetInstanceID(), copyToOutside->GetInstanceID());
    EXPECT_EQ(copyToGrandchild->GetGameObjectPtr(), &copyChild.GetGameObject());
    EXPECT_EQ((std::vector<int32_t>{copyToOutside->m_Value, copyToGrandchild->m_Value, copyToSibling->m_Value}),
              (std::vector<int32_t>{1, 2, 3}));
    EXPECT_EQ(std::string(copyToGrandchild->m_Note.c_str()), std::string(700, 'n'));
    // The sources are untouched.
    EXPECT_EQ(toGrandchild->m_Target.GetInstanceID(), TransformOf(*grandchild)->GetInstanceID());
    EXPECT_EQ(toSibling->m_Target.GetInstanceID(), toOutside->GetInstanceID());
    EXPECT_EQ(TransformOf(*root)->GetChildrenCount(), 1);

    for (GameObject* gameObject : {copy, root, outside})
        Destroy(gameObject);
}

TEST(ObjectCloning, CloningAComponentCopiesItsWholeGameObject)
{
    GameObject* source = MakeGameObject("Holder");
    TestComponent* other = MakeObject<TestComponent>();
    other->label = "source";
    source->AddComponentInternal(other);
    CloneHolder* holder = AddHolder(*source, other, 7);
    MakeChild("Kid", *source);
    // Drops what attaching the source has logged, so that the check at the end sees the clone
    // alone. The entry expected there has nothing before its colon because the copy's label is
    // empty; an awake call on the source would start with "source".
    CallLog().clear();

    // Cloning starts from the component, yet the result is the matching component on a complete
    // new GameObject, with its siblings and child objects.
    CloneHolder* copy = dynamic_cast<CloneHolder*>(CloneObject(holder));
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(copy, holder);
    GameObject& copyObject = copy->GetGameObject();
    EXPECT_NE(&copyObject, source);
    EXPECT_STREQ(copyObject.GetName(), "Holder(Clone)");
    EXPECT_STREQ(source->GetName(), "Holder");
    ASSERT_EQ(copyObject.GetComponentCount(), source->GetComponentCount());
    for (int i = 0; i < source->GetComponentCount(); ++i)
    {
        EXPECT_EQ(copyObject.GetComponentClassIDAtIndex(i), source->GetComponentClassIDAtIndex(i));
        EXPECT_NE(&copyObject.GetComponentAtIndex(i), &source->GetComponentAtIndex(i));
        EXPECT_EQ(copyObject.GetComponentAtIndex(i).GetGameObjectPtr(), &copyObject);
    }
    // Slot 0 holds the transform, slot 1 the TestComponent and slot 2 the holder. The returned
    // component must sit in the same slot as its source, and its reference must lead to slot 1 of
    // the copy.
    EXPECT_EQ(&copyObject.GetComponentAtIndex(2), copy);
    EXPECT_EQ(copy->m_Target.GetInstanceID(), copyObject.GetComponentAtIndex(1).GetInstanceID());
    ASSERT_EQ(TransformOf(copyObject)->GetChildrenCount(), 1);
    EXPECT_STREQ(TransformOf(copyObject)->GetChild(0).GetGameObject().GetName(), "Kid");
    // Copies are awoken as clones once all exist; the source is not.
    EXPECT_EQ(CallLog(), (std::vector<std::string>{":awake4"}));

    Destroy(&copyObject);
    Destroy(source);
}

TEST(ObjectCloning, CopiesAwakeAsTheirCopiedStateSays)
{
    struct Case
    {
        bool active;
        bool enabled;
        bool joinsManager;
    };
    // Joining the manager takes both flags. An inactive GameObject or a disabled behaviour is
    // enough to keep the copy out, although each flag is still copied as it was.
    for (const Case& c : {Case{true, true, true}, Case{false, true, false}, Case{true, false, false}})
    {
        GameObject* source = MakeGameObject("Actor", c.active);
        TestBehaviour* behaviour = MakeObject<TestBehaviour>();
        source->AddComponentInternal(behaviour);
        behaviour->SetEnabled(c.enabled);
        GameObject* copy = AsGameObject(CloneObject(source));
        ASSERT_NE(copy, nullptr);
        TestBehaviour* copied = dynamic_cast<TestBehaviour*>(copy->QueryComponentExactClassID(kClassTestBehaviour));
        ASSERT_NE(copied, nullptr);
        EXPECT_EQ(copy->IsActive(), c.active);
        EXPECT_EQ(copied->GetEnabled(), c.enabled) << "the behaviour's own data is copied";
        EXPECT_EQ(copied->IsAddedToManager(), c.joinsManager) << c.active << c.enabled;
        Destroy(copy);
        Destroy(source);
    }
}

TEST(ObjectCloning, ScriptBehaviourCopyRunsTheSourcesScript)
{
    // Static, so the script class is defined once per process even if the test runs again. It is
    // defined before scripting starts with its assembly.
    static ZarvikClass* const klass = DefineTestScriptClass(zarvik::register_image("CloneTests.dll"), "", "Copied");
    StartTestScripting({"CloneTests.dll"});
    MonoScript* script = MonoScript::CreateForClass(klass);
    GameObject* source = MakeGameObject("Scripted");
    MonoBehaviour* behaviour = MakeObject<MonoBehaviour>();
    behaviour->SetScript(script);
    source->AddComponentInternal(behaviour);
    GameObject* copy = AsGameObject(CloneObject(source));
    ASSERT_NE(copy, nullptr);
    MonoBehaviour* copied = dynamic_cast<MonoBehaviour*>(copy->QueryComponentExactClassID(kClassMonoBehaviour));
    ASSERT_NE(copied, nullptr);
    EXPECT_NE(copied, behaviour);
    // The script is an object outside the copied GameObject, so source and copy share it. The
    // instance created from it must not be shared.
    EXPECT_EQ(copied->GetScript(), script);
    EXPECT_EQ(copied->GetScriptClass(), klass);
    EXPECT_NE(copied->GetInstance(), behaviour->GetInstance()) << "an instance of its own";
    Destroy(copy);
    Destroy(source);
    // Destroyed last, after both behaviours that refer to it are gone.
    DestroySingleObject(script);
}

TEST(ObjectCloning, CopyOfAChildIsARootWithTheSameLocalPlacement)
{
    GameObject* parent = MakeGameObject("Parent");
    // The parent's offset and scale make local and world values differ. The child's world position
    // is (10 + 2 * 1, 2 * 2, 2 * 3) = (12, 4, 6), so a copy that took over world placement would
    // fail the check for (1, 2, 3).
    TransformOf(*parent)->SetLocalPosition(Vector3f(10, 0, 0));
    TransformOf(*parent)->SetLocalScale(Vector3f(2, 2, 2));
    GameObject* child = MakeChild("Child", *parent);
    Transform* source = TransformOf(*child);
    const Quaternionf turned = EulerToQuaternion(Vector3f(0.0f, 0.5f, 0.0f), kRotationOrderZXY);
    source->SetLocalTRS(Vector3f(1, 2, 3), turned, Vector3f(1, 3, 1));

    GameObject* copy = AsGameObject(CloneObject(child));
    ASSERT_NE(copy, nullptr);
    Transform* placed = TransformOf(*copy);
    EXPECT_EQ(placed->GetParent(), nullptr);
    EXPECT_EQ(TransformOf(*parent)->GetChildrenCount(), 1);
    EXPECT_TRUE(CompareApproximately(placed->GetLocalPosition(), Vector3f(1, 2, 3)));
    EXPECT_TRUE(CompareApproximately(placed->GetLocalScale(), Vector3f(1, 3, 1)));
    EXPECT_EQ(placed->GetLocalRotation(), turned);
    // The uneven scale (1, 3, 1) gives the source a scale kind of its own, which has to come along
    // with the copied values.
    EXPECT_EQ(placed->GetScaleKind(), source->GetScaleKind());

    const Quaternionf wanted = EulerToQuaternion(Vector3f(0.25f, 0.0f, 1.0f), kRotationOrderZXY);
    // Three times the length of a unit quaternion, to show that the rotation passed in is
    // normalised before it is stored.
    const Quaternionf unnormalised(wanted.x * 3, wanted.y * 3, wanted.z * 3, wanted.w * 3);
    GameObject* moved = AsGameObject(InstantiateObject(child, Vector3f(-4, 5, 6), unnormalised));
    ASSERT_NE(moved, nullptr);
    EXPECT_STREQ(moved->GetName(), "Child(Clone)");
    EXPECT_EQ(TransformOf(*moved)->GetParent(), nullptr);
    EXPECT_TRUE(CompareApproximately(TransformOf(*moved)->GetPosition(), Vector3f(-4, 5, 6), 1e-5f));
    const Quaternionf rotation = TransformOf(*moved)->GetRotation();
    // The absolute dot product of two unit quaternions is 1 when they describe the same rotation,
    // and the sign is ignored because q and -q turn alike. Had the factor 3 survived, the result
    // would be 3.
    EXPECT_NEAR(
        std::fabs(rotation.x * wanted.x + rotation.y * wanted.y + rotation.z * wanted.z + rotation.w * wanted.w), 1.0f,
        1e-5f);

    for (GameObject* gameObject : {moved, copy, parent})
        Destroy(gameObject);
}

TEST(ObjectCloning, CopiesHaveNoHideFlags)
{
    GameObject* source = MakeGameObject("Hidden");
    AddHolder(*source, nullptr, 0);
    // Three separate bits, so a copy that drops only some of them still fails.
    source->SetHideFlags(1 | 4 | 32);
    GameObject* copy = AsGameObject(CloneObject(source));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetHideFlags(), 0u);
    for (int i = 0; i < copy->GetComponentCount(); ++i)
        EXPECT_EQ(copy->GetComponentAtIndex(i).GetHideFlags(), 0u);
    // Clearing the flags must not reach back to the source.
    EXPECT_EQ(source->GetHideFlags(), 1u | 4u | 32u);
    Destroy(copy);
    Destroy(source);
}

TEST(ObjectCloning, RectTransformKeepsItsLayoutWithItsOwnHierarchy)
{
    // Panel is the middle of Canvas > Panel > Label. Copying it has to leave the parent behind and
    // bring the child along. Each layout value set below is different, so swapped fields would be
    // noticed.
    Transform* canvas = MakeListenedTransform("Canvas", nullptr, true);
    Transform* panel = MakeListenedTransform("Panel", canvas, true);
    MakeListenedTransform("Label", panel, true);
    UI::RectTransform* rect = AsRectTransform(panel);
    rect->SetAnchorMin(Vector2f(0.1f, 0.2f));
    rect->SetAnchorMax(Vector2f(0.9f, 0.8f));
    rect->SetAnchoredPosition(Vector2f(3, -4));
    rect->SetSizeDelta(Vector2f(-20, 30));
    rect->SetPivot(Vector2f(0, 1));

    GameObject* copy = AsGameObject(CloneObject(&panel->GetGameObject()));
    ASSERT_NE(copy, nullptr);
    UI::RectTransform* copied = AsRectTransform(copy->GetTransform());
    ASSERT_NE(copied, nullptr);
    EXPECT_NE(copied, rect);
    EXPECT_EQ(copied->GetParent(), nullptr);
    ASSERT_EQ(copied->GetChildrenCount(), 1);
    EXPECT_NE(&copied->GetChild(0), &panel->GetChild(0));
    EXPECT_EQ(copied->GetChild(0).GetParent(), copied);
    // Compares the stored layout, not the resolved rectangle, since that depends on a parent the
    // copy does not have.
    EXPECT_EQ(copied->m_AnchorMin, rect->m_AnchorMin);
    EXPECT_EQ(copied->m_AnchorMax, rect->m_AnchorMax);
    EXPECT_EQ(copied->m_AnchoredPosition, rect->m_AnchoredPosition);
    EXPECT_EQ(copied->m_SizeDelta, rect->m_SizeDelta);
    EXPECT_EQ(copied->m_Pivot, rect->m_Pivot);
    EXPECT_EQ(panel->GetParent(), canvas);

    Destroy(copy);
    Destroy(&canvas->GetGameObject());
}

TEST(ObjectCloning, AnAssetIsCopiedAloneWithItsSelfReferenceRemapped)
{
    CloneAsset* other = MakeObject<CloneAsset>();
    CloneAsset* asset = MakeObject<CloneAsset>();
    asset->SetName("Mat");
    asset->m_Number = 2.5f;
    asset->m_Reference = PPtr<Object>(asset);
    // A reference coming in from another asset. It must not draw that asset into the copy.
    other->m_Reference = PPtr<Object>(asset);

    CloneAsset* copy = dynamic_cast<CloneAsset*>(CloneObject(asset));
    ASSERT_NE(copy, nullptr);
    EXPECT_STREQ(copy->GetName(), "Mat(Clone)");
    EXPECT_EQ(copy->m_Number, 2.5f);
    EXPECT_EQ(copy->m_Reference.GetInstanceID(), copy->GetInstanceID());

    // Now the two assets refer to each other. The clone must point at the existing other asset,
    // neither at a copy of it nor at itself.
    asset->m_Reference = PPtr<Object>(other);
    CloneAsset* second = dynamic_cast<CloneAsset*>(CloneObject(asset));
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->m_Reference.GetInstanceID(), other->GetInstanceID());

    // Without a transform there is nothing to place.
    CloneAsset* placed = dynamic_cast<CloneAsset*>(InstantiateObject(asset, Vector3f(1, 2, 3), Quaternionf()));
    ASSERT_NE(placed, nullptr);
    EXPECT_STREQ(placed->GetName(), "Mat(Clone)");

    for (Object* object : std::initializer_list<Object*>{placed, second, copy, asset, other})
        DestroySingleObject(object);
}

TEST(ObjectCloning, DetachedComponentIsCopiedWithoutAGameObject)
{
    // The holder is never attached, so its GameObject reference is null and has to stay null. The
    // reference to itself is still remapped, as the component alone forms the copied set.
    CloneHolder* holder = MakeObject<CloneHolder>();
    holder->m_Value = 11;
    holder->m_Target = PPtr<Object>(holder);
    CloneHolder* copy = dynamic_cast<CloneHolder*>(CloneObject(holder));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetGameObjectPtr(), nullptr);
    EXPECT_EQ(copy->m_Value, 11);
    EXPECT_EQ(copy->m_Target.GetInstanceID(), copy->GetInstanceID());
    DestroySingleObject(copy);
    DestroySingleObject(holder);
}

TEST(ObjectCloning, NullSourceIsReportedAndCopiesNothing)
{
    // Taken before the calls, so that an object created and then abandoned on the null path would
    // show up in the count.
    const size_t before = GetLiveObjectCount();
    LogCapture capture;
    EXPECT_EQ(CloneObject(nullptr), nullptr);
    EXPECT_EQ(InstantiateObject(nullptr, Vector3f(), Quaternionf()), nullptr);
    EXPECT_EQ(capture.CountExactly("The object to clone is null or has been destroyed."), 2u);
    EXPECT_EQ(GetLiveObjectCount(), before);
}

TEST(ObjectCloning, PairingTableMapsSourcesAndLeavesOtherIDs)
{
    TempRemapTable table;
    // Added out of order and with negative IDs, since Sort has to order by signed value: -300,
    // -12, 2, 8, 40. Each source maps to ten times itself plus one, so 40 becomes 401 and -300
    // becomes -2999.
    for (int32_t source : {40, -12, 8, -300, 2})
        table.Append(source, source * 10 + 1);
    table.Sort();
    for (size_t i = 1; i < table.size(); ++i)
        EXPECT_LT(table[i - 1].first, table[i].first);
    RemapFunctorTempRemapTable remap(table);
    EXPECT_EQ(remap.GenerateInstanceID(-300, 0x40), -2999);
    EXPECT_EQ(remap.GenerateInstanceID(40, 0), 401);
    // 6 falls between the sources 2 and 8. A lookup that settled for the next entry without
    // comparing the ID would return 81.
    EXPECT_EQ(remap.GenerateInstanceID(6, 0), 6) << "not a source: unchanged";
    // A null reference stays null.
    EXPECT_EQ(remap.GenerateInstanceID(0, 0), 0);
}

TEST(BlockMemoryCacheWriter, BlocksGrowForTheWriterAndAreCutBackToTheSize)
{
    // One writer serves all the cases below, so each case also checks that writing starts afresh
    // over blocks used before.
    BlockMemoryCacheWriter blocks(MemLabel::TempAlloc);
    EXPECT_EQ(blocks.GetBlockCapacity(), 256u);
    EXPECT_EQ(std::string(blocks.GetPathName().c_str()), "MemoryStream");
    // Bytes per block, whereas the capacity above counts the blocks the table has room for. Both
    // happen to be 256.
    EXPECT_EQ(blocks.GetCacheSize(), 256u);

    struct Case
    {
        size_t bytes;
        size_t blockCount;
    };
    // The expected count is bytes / 256 + 1, rounded down before adding: 600 gives 2 + 1 = 3. A
    // length of exactly 512 also gives 3, because the block after the last full one is kept, and
    // an empty stream keeps one block.
    for (const Case& c : {Case{600, 3}, Case{512, 3}, Case{255, 1}, Case{0, 1}, Case{256 * 300 + 5, 301}})
    {
        std::string data(c.bytes, '\0');
        // The pattern is shifted by the case's length, so bytes left over from an earlier case
        // cannot pass for new ones.
        for (size_t i = 0; i < data.size(); ++i)
            data[i] = static_cast<char>(i * 7 + c.bytes);
        CachedWriter writer;
        writer.InitWrite(blocks);
        writer.Write(data.data(), data.size());
        // The checks on length, block count and locks come after this call, because completing the
        // write is what cuts the blocks back and lets go of them.
        EXPECT_TRUE(writer.CompleteWriting());
        EXPECT_EQ(blocks.GetFileLength(), c.bytes);
        EXPECT_EQ(blocks.GetBlockCount(), c.blockCount) << c.bytes;
        EXPECT_EQ(blocks.GetLockCount(), 0);
        EXPECT_GE(blocks.GetBlockCapacity(), c.blockCount);

        MemoryCacherReadBlocks reader(blocks.GetBlocks(), c.bytes, BlockMemoryCacheWriter::kBlockSize);
        // Filled with a known character, so bytes the reader fails to deliver do not match the
        // data.
        std::string back(c.bytes, 'x');
        EXPECT_TRUE(reader.DirectRead(back.data(), 0, c.bytes));
        EXPECT_EQ(back, data) << c.bytes;
    }
    // The last case needs 301 blocks, more than the 256 the table began with, and one doubling
    // gives 512.
    EXPECT_GE(blocks.GetBlockCapacity(), 512u) << "growth doubles, cutting back keeps the capacity";
}
}
