/*
 * Checks game objects from several sides: component queries, layers, names and tags, message
 * masks, and how an object is written, read back and remapped. The serialization tests build the
 * same sample, write it to bytes and read it into a fresh object, either directly or through a
 * type tree. The fresh object then points at the original's live components, so its list is
 * emptied before it is destroyed. The tag test reads global lists and expects the tagged one to
 * start empty, so a tagged active object left alive by another test would break it.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "Runtime/Objects/MessageIdentifiers.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Serialize/TypeTreeTransfer.h"
#include "tests/Runtime/Objects/ObjectTestSupport.h"

namespace
{
using Kovex::GameObject;

// The list is circular and its head is a sentinel without an object, so reaching the head again
// ends the walk. Returns -1 for an object that is not linked.
int ListPosition(const Kovex::ActiveListLink* head, const GameObject* gameObject)
{
    int position = 0;
    for (const Kovex::ActiveListLink* link = head->next; link != head; link = link->next, ++position)
        if (link->owner == gameObject)
            return position;
    return -1;
}

int ListLength(const Kovex::ActiveListLink* head)
{
    int length = 0;
    for (const Kovex::ActiveListLink* link = head->next; link != head; link = link->next)
        ++length;
    return length;
}

TEST(GameObject, TransformQueriesWithRectTransform)
{
    GameObject* gameObject = MakeObject<GameObject>();
    UI::RectTransform* rect = MakeObject<UI::RectTransform>();
    TestDerivedComponent* derived = MakeObject<TestDerivedComponent>();
    // Added before the transform on purpose: the transform must be found at index 1, not assumed
    // to be the first entry.
    gameObject->AddComponentInternal(derived);
    gameObject->AddComponentInternal(rect);
    EXPECT_EQ(gameObject->GetTransform(), rect);
    // An exact lookup does not accept the derived RectTransform, while the derived lookup on the
    // next line does. Code that needs either kind must use the second form.
    EXPECT_EQ(gameObject->QueryComponentExactClassID(kClassTransform), nullptr);
    EXPECT_EQ(gameObject->QueryComponentDerivedFrom(kClassTransform), rect);
    EXPECT_EQ(gameObject->QueryComponentDerivedFrom(kClassTestComponent), derived);
    EXPECT_EQ(gameObject->CountComponentsDerivedFrom(kClassComponent), 2);
    EXPECT_EQ(gameObject->FindComponentIndex(rect), 1);
    EXPECT_EQ(gameObject->FindConflictingComponent(kClassTransform), nullptr)
        << "the two transform kinds replace each other; they do not conflict";
    EXPECT_EQ(rect->GetGameObjectPtr(), gameObject);
    DestroyGameObject(gameObject);
}

TEST(GameObject, LayerRangeAndNames)
{
    GameObject* gameObject = MakeGameObject("Layered");
    TestComponent* component = MakeObject<TestComponent>();
    gameObject->AddComponentInternal(component);
    LogCapture capture;
    gameObject->SetLayer(31);
    EXPECT_EQ(gameObject->GetLayer(), 31u);
    // 32 is one past the highest layer. The call is refused with a log entry and the previous
    // layer stays in place.
    gameObject->SetLayer(32);
    EXPECT_EQ(gameObject->GetLayer(), 31u);
    EXPECT_EQ(
        capture.CountExactly("A game object can only be in one layer. The layer needs to be in the range [0...31]"),
        1u);

    EXPECT_STREQ(component->GetName(), "Layered");
    // An attached component has no name of its own: reading and writing both go through to its
    // game object.
    component->SetName("Renamed");
    EXPECT_STREQ(gameObject->GetName(), "Renamed");
    gameObject->RemoveComponentEntry(gameObject->FindComponentIndex(component));
    EXPECT_STREQ(component->GetName(), "TestComponent") << "a detached component answers its class name";
    // Once its entry is removed, the component is no longer destroyed with the game object, so the
    // test has to do it.
    DestroySingleObject(component);
    DestroyGameObject(gameObject);
}

TEST(GameObject, TagMovesActiveObjectsBetweenLists)
{
    GameObject* first = MakeGameObject("First");
    GameObject* second = MakeGameObject("Second");
    GameObject* inactive = MakeGameObject("Inactive", false);
    const Kovex::ActiveListLink* tagged = GameObject::GetTaggedActiveList();
    const Kovex::ActiveListLink* untagged = GameObject::GetUntaggedActiveList();
    // Tagged in the reverse order of creation, so the expected positions 0 and 1 show that the
    // list follows the order of tagging.
    second->SetTag(5);
    first->SetTag(6);
    EXPECT_EQ(ListPosition(untagged, first), -1);
    EXPECT_EQ(ListPosition(tagged, second), 0);
    EXPECT_EQ(ListPosition(tagged, first), 1) << "appended at the end";
    // An inactive object keeps its tag but is linked in neither list.
    inactive->SetTag(5);
    EXPECT_EQ(ListPosition(tagged, inactive), -1);
    EXPECT_EQ(ListPosition(untagged, inactive), -1);
    // Tag 0 means untagged. The object goes to the end of the untagged list, not back to its
    // earlier place; with 3 entries that would be position 2.
    first->SetTag(0);
    EXPECT_EQ(ListPosition(untagged, first), ListLength(untagged) - 1);
    for (GameObject* gameObject : {first, second, inactive})
        DestroyGameObject(gameObject);
    EXPECT_EQ(ListLength(tagged), 0);
}

// Reports whatever mask the test sets and records each change notice. Set the mask before adding
// the component, because adding it already computes the object's combined mask.
class MaskComponent : public TestComponent
{
public:
    using TestComponent::TestComponent;
    uint32_t GetSupportedMessages() override { return mask; }
    void OnSupportedMessagesChanged(uint32_t newMask) override { changes.push_back(newMask); }
    uint32_t mask = 0;
    std::vector<uint32_t> changes;
};

TEST(GameObject, SupportedMessagesMaskAndDestruction)
{
    GameObject* gameObject = MakeObject<GameObject>();
    // Created directly instead of through MakeObject, so the instance ID has to be assigned as a
    // separate step.
    MaskComponent* component = KOVEX_NEW(MaskComponent, MemLabel::BaseObject)(MemLabel::BaseObject);
    Object::AssignRuntimeInstanceID(component);
    component->mask = 8;
    gameObject->AddComponentInternal(component);
    EXPECT_EQ(gameObject->GetSupportedMessages(), 8u);
    EXPECT_EQ(component->changes, (std::vector<uint32_t>{8}));
    gameObject->UpdateSupportedMessages();
    EXPECT_EQ(component->changes.size(), 1u) << "unchanged mask tells nobody";

    // From here on the component still reports 8, but the object must ignore it. The mask falls to
    // 0 and the component gets no notice, so a component about to be destroyed is not called back.
    gameObject->PrepareComponentsForDestroy();
    gameObject->UpdateSupportedMessages();
    EXPECT_EQ(gameObject->GetSupportedMessages(), 0u);
    EXPECT_EQ(component->changes.size(), 1u);
    DestroyGameObject(gameObject);
}

// The names of a node's children, in order.
std::vector<std::string> ChildNames(TypeTreeIterator node)
{
    std::vector<std::string> names;
    // Joins name and type into one string, so a renamed, retyped or reordered field fails the same
    // comparison.
    for (TypeTreeIterator child = node.Children(); !child.IsNull(); child = child.Next())
        names.push_back(std::string(child.Name()) + ":" + child.Type());
    return names;
}

TEST(GameObjectSerialization, TypeTreeLayout)
{
    GameObject* gameObject = MakeGameObject("Layout");
    TypeTree tree;
    GenerateObjectTypeTree(*gameObject, tree);
    TypeTreeIterator root = tree.Root();
    EXPECT_STREQ(root.Name(), "Base");
    EXPECT_STREQ(root.Type(), "GameObject");
    EXPECT_EQ(root.GetNode().version, 4);
    EXPECT_EQ(ChildNames(root), (std::vector<std::string>{"m_Component:vector", "m_Layer:unsigned int", "m_Name:string",
                                                          "m_Tag:UInt16", "m_IsActive:bool"}));
    TypeTreeIterator components = root.Children();
    // Passes when both bits of the mask are set and ignores any other flags on the node.
    EXPECT_EQ(components.GetNode().metaFlags & 0x10041u, 0x10041u);
    // Goes from the vector to its array node, then past that node's first child to the element
    // type.
    TypeTreeIterator entry = components.Children().Children().Next();
    EXPECT_STREQ(entry.Type(), "pair");
    EXPECT_EQ(ChildNames(entry), (std::vector<std::string>{"first:int", "second:PPtr<Component>"}));
    EXPECT_EQ(ChildNames(entry.Children().Next()), (std::vector<std::string>{"m_FileID:int", "m_PathID:SInt64"}));

    // The copy paths leave the component list out.
    GenerateObjectTypeTree(*gameObject, tree, kTransferForObjectCopy);
    EXPECT_STREQ(tree.Root().Children().Name(), "m_Layer");
    DestroyGameObject(gameObject);
}

// Creates two components in a fixed order, the transform first and then the behaviour. The byte
// offsets, the remap order and the literal values in ExpectSameFields depend on this order and on
// layer 9 and tag 7.
GameObject* MakeSerializedSample(TestBehaviour*& behaviour)
{
    GameObject* gameObject = MakeGameObject("Sample");
    behaviour = MakeObject<TestBehaviour>();
    gameObject->AddComponentInternal(behaviour);
    gameObject->SetLayer(9);
    gameObject->SetTag(7);
    return gameObject;
}

void ExpectSameFields(const GameObject& read, const GameObject& original)
{
    // A failed ASSERT leaves just this helper and the calling test carries on. It still protects
    // the loop from indexing past the end of the shorter list.
    ASSERT_EQ(read.GetComponentCount(), original.GetComponentCount());
    for (int i = 0; i < original.GetComponentCount(); ++i)
    {
        EXPECT_EQ(read.GetComponentClassIDAtIndex(i), original.GetComponentClassIDAtIndex(i));
        // Compares addresses, not contents: the references that were read must resolve to the very
        // same live components.
        EXPECT_EQ(&read.GetComponentAtIndex(i), &original.GetComponentAtIndex(i));
    }
    EXPECT_EQ(read.GetLayer(), 9u);
    EXPECT_EQ(read.GetTag(), 7);
    EXPECT_STREQ(read.GetName(), "Sample");
    EXPECT_TRUE(read.IsSelfActive());
}

TEST(GameObjectSerialization, StreamBytesAndRoundTrip)
{
    TestBehaviour* behaviour = nullptr;
    GameObject* original = MakeSerializedSample(behaviour);
    const dynamic_array<uint8_t> bytes = WriteObject(*original);

    // count, 2 x {class ID, file ID, path ID}, layer, name (6 chars, aligned), tag, active.
    ASSERT_EQ(bytes.size(), 4u + 2 * 16 + 4 + 4 + 8 + 2 + 1);
    // The total is 55 bytes. An entry takes 16 (4 + 4 + 8), so offset 20 skips the count and the
    // transform's entry and lands on the behaviour's class ID, with its file ID at 24. The name's
    // characters start at 44, after 36 bytes of component list, the layer and the string length.
    int32_t count, classID, fileID;
    std::memcpy(&count, bytes.data(), 4);
    std::memcpy(&classID, bytes.data() + 4 + 16, 4);
    std::memcpy(&fileID, bytes.data() + 4 + 16 + 4, 4);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(classID, kClassTestBehaviour);
    // An object that lives in memory is written with its instance ID in the file ID field, which
    // lets the read below find it again.
    EXPECT_EQ(fileID, behaviour->GetInstanceID());
    EXPECT_EQ(std::memcmp(bytes.data() + 4 + 32 + 8, "Sample", 6), 0);

    GameObject* read = MakeObject<GameObject>();
    ReadObject(*read, bytes);
    ExpectSameFields(*read, *original);
    read->GetComponentContainerInternal().clear();
    DestroySingleObject(read);

    // The component side: m_GameObject, then Behaviour's m_Enabled.
    behaviour->SetEnabled(false);
    const dynamic_array<uint8_t> behaviourBytes = WriteObject(*behaviour);
    // The reference takes 12 bytes, 4 for the file ID and 8 for the path ID; the enabled flag is
    // padded to 4.
    ASSERT_EQ(behaviourBytes.size(), 12u + 4u);
    TestBehaviour* readBehaviour = MakeObject<TestBehaviour>();
    ReadObject(*readBehaviour, behaviourBytes);
    EXPECT_EQ(readBehaviour->GetGameObjectPtr(), original);
    EXPECT_FALSE(readBehaviour->GetEnabled());
    // The copy points at the original, but the original's component list does not contain it. The
    // link is cut first so that destroying the copy leaves the original alone.
    readBehaviour->SetGameObjectInternal(nullptr);
    DestroySingleObject(readBehaviour);
    DestroyGameObject(original);
}

TEST(GameObjectSerialization, SafeReadThroughStoredTree)
{
    TestBehaviour* behaviour = nullptr;
    GameObject* original = MakeSerializedSample(behaviour);
    TypeTree tree;
    GenerateObjectTypeTree(*original, tree);
    const dynamic_array<uint8_t> bytes = WriteObject(*original);

    GameObject* read = MakeObject<GameObject>();
    // The stored tree matches the current layout, so this path has to give the same result as the
    // direct read.
    SafeReadObject(*read, tree, bytes);
    ExpectSameFields(*read, *original);
    read->GetComponentContainerInternal().clear();
    DestroySingleObject(read);

    // Version 3 data of an asset: the GameObject is marked active, whatever
    // the stored flag says.
    original->Deactivate(0);
    const dynamic_array<uint8_t> inactiveBytes = WriteObject(*original);
    // Changes just the version recorded in the tree; the bytes are the same, so any difference in
    // the result comes from the version rule.
    tree.GetNode(0).version = 3;
    GameObject* old = MakeObject<GameObject>();
    // The upgrade applies to persistent objects. The second object reads the same bytes without
    // this mark and must keep the stored inactive flag.
    old->SetIsPersistent(true);
    SafeReadObject(*old, tree, inactiveBytes);
    EXPECT_TRUE(old->IsSelfActive());
    GameObject* runtimeOld = MakeObject<GameObject>();
    SafeReadObject(*runtimeOld, tree, inactiveBytes);
    EXPECT_FALSE(runtimeOld->IsSelfActive());
    for (GameObject* gameObject : {old, runtimeOld})
    {
        gameObject->GetComponentContainerInternal().clear();
        gameObject->SetIsPersistent(false);
        DestroySingleObject(gameObject);
    }
    DestroyGameObject(original);
}
}

#include "Runtime/Serialize/PPtrRemapTransfer.h"

namespace
{
// Records each ID it is asked about and returns it unchanged. Any other return value would
// redirect the reference, so the live objects keep their links during the walk.
class CollectIDs : public GenerateIDFunctor
{
public:
    int32_t GenerateInstanceID(int32_t id, uint32_t) override
    {
        seen.push_back(id);
        return id;
    }
    std::vector<int32_t> seen;
};

TEST(GameObjectSerialization, RemapVisitsEveryReference)
{
    TestBehaviour* behaviour = nullptr;
    Kovex::GameObject* gameObject = MakeSerializedSample(behaviour);
    CollectIDs functor;
    PPtrRemapTransfer remap(0, &functor);
    gameObject->VirtualRedirectTransfer(remap);
    behaviour->VirtualRedirectTransfer(remap);
    // The game object yields its component references in list order, transform then behaviour. The
    // third ID is the behaviour's own reference back to its game object.
    EXPECT_EQ(functor.seen, (std::vector<int32_t>{gameObject->GetTransform()->GetInstanceID(),
                                                  behaviour->GetInstanceID(), gameObject->GetInstanceID()}));
    EXPECT_EQ(gameObject->GetComponentCount(), 2) << "identity remap keeps the live pointers";
    EXPECT_EQ(behaviour->GetGameObjectPtr(), gameObject);
    DestroyGameObject(gameObject);
}
}
