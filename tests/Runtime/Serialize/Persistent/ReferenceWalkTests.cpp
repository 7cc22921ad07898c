/*
 * Tests the code that walks an object's references: remapping instance IDs, collecting strong
 * dependencies and copying data between objects. The remap runs an object's or a struct's ordinary
 * Transfer method with a special transfer, which shows a functor each reference's instance ID and
 * meta flags and, with write-back on, stores the functor's answer in its place. Tests of the remap
 * use bare numbers as IDs, since nothing has to be loaded; tests of dependencies make real
 * objects, because the walk has to follow them.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <vector>

#include "Runtime/Serialize/Persistent/IDCollectorFunctor.h"
#include "Runtime/Serialize/Persistent/ObjectCopy.h"
#include "tests/support/Log/LogCapture.h"
#include "tests/Runtime/Serialize/Persistent/PersistentTestSupport.h"

namespace
{
// Passing 0 leaves the choice of instance ID to Produce. The dependency tests count on each object
// getting a different one.
PersistentTestAsset* MakeAsset(const char* name)
{
    auto* asset = static_cast<PersistentTestAsset*>(
        Object::Produce(kClassPersistentTestAsset, 0, MemLabel::BaseObject, kCreateObjectDefault));
    asset->SetName(name);
    return asset;
}

class ReferenceWalkTest : public PersistentFilesTest
{
};

// Records what it is shown and answers every ID plus one.
class ShiftingFunctor : public GenerateIDFunctor
{
public:
    // The answer differs from the input, so a rewritten reference can be told from an untouched
    // one: 10 becomes 11 with write-back and stays 10 without.
    int32_t GenerateInstanceID(int32_t instanceID, uint32_t metaFlags) override
    {
        seen.push_back({instanceID, metaFlags});
        return instanceID + 1;
    }
    std::vector<std::pair<int32_t, uint32_t>> seen;
};
}

TEST_F(ReferenceWalkTest, RemapSeesEveryReferenceWithTheFlagsOfItsDeclarations)
{
    PersistentTestAsset* asset = MakeAsset("remapped");
    asset->m_Strong.SetInstanceID(10);
    asset->m_Weak.SetInstanceID(20);
    asset->m_List.resize(2);
    asset->m_List[0].SetInstanceID(30);
    asset->m_List[1].SetInstanceID(40);
    // The order is that of PersistentTestAsset::Transfer: strong, weak, then the list. Both list
    // elements carry the strong flag although it is declared on the list alone, and the weak
    // reference in between shows that the flag does not spill over from m_Strong.
    const std::vector<std::pair<int32_t, uint32_t>> expected = {
        {10, kMetaStrongReference}, {20, 0}, {30, kMetaStrongReference}, {40, kMetaStrongReference}};
    // Looking only has to come first, as both passes share one asset. After a write-back the IDs
    // would be 11, 21, 31 and 41, and the second pass would no longer see the expected ones.
    for (bool writeBack : {false, true})
    {
        SCOPED_TRACE(writeBack ? "write back" : "look only");
        ShiftingFunctor functor;
        PPtrRemapTransfer remap(0, writeBack);
        remap.SetGenerateIDFunctor(&functor);
        asset->VirtualRedirectTransfer(remap);
        EXPECT_EQ(functor.seen, expected);
        // Flags taken on for a field must be dropped again once the walk leaves it.
        EXPECT_EQ(remap.GetMetaFlags(), 0u);
        EXPECT_EQ(asset->m_Strong.GetInstanceID(), writeBack ? 11 : 10);
        EXPECT_EQ(asset->m_List[1].GetInstanceID(), writeBack ? 41 : 40);
    }
    DestroySingleObject(asset);
}

namespace
{
// The order depends on the very ID a remap changes. Keys in a map or a set are const, so
// write-back cannot alter them in place and has to rebuild the container.
struct ByInstanceID
{
    bool operator()(const PPtr<Object>& a, const PPtr<Object>& b) const
    {
        return a.GetInstanceID() < b.GetInstanceID();
    }
};

// References held in ordered containers, as managers keep them: prefabs
// by key, a set of scripts.
struct KeyedReferences
{
    std::map<int32_t, PPtr<Object>> byKey;
    std::map<PPtr<Object>, int32_t, ByInstanceID> keyedBy;
    std::set<PPtr<Object>, ByInstanceID> members;

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER_WITH_FLAGS(byKey, kMetaStrongReference);
        TRANSFER(keyedBy);
        TRANSFER(members);
    }
};

PPtr<Object> Reference(int32_t instanceID)
{
    PPtr<Object> reference;
    reference.SetInstanceID(instanceID);
    return reference;
}

std::vector<int32_t> IDsOf(const std::set<PPtr<Object>, ByInstanceID>& references)
{
    std::vector<int32_t> ids;
    for (const PPtr<Object>& reference : references)
        ids.push_back(reference.GetInstanceID());
    return ids;
}
}

// Every reference inside a map or a set is shown to the functor with the
// flags of its declaration, and with write-back the containers hold the
// answers (a set and a map keyed by references re-sorted by them).
TEST(ReferenceRemap, ReferencesInOrderedContainersAreSeenAndRewritten)
{
    for (bool writeBack : {false, true})
    {
        SCOPED_TRACE(writeBack ? "write back" : "look only");
        // Built anew for each pass, so the write-back pass starts from the original IDs.
        KeyedReferences held;
        held.byKey = {{1, Reference(10)}, {2, Reference(20)}};
        // Inserted out of order on purpose: the functor is shown 30 before 35, because the map
        // sorts by ID.
        held.keyedBy = {{Reference(35), 7}, {Reference(30), 8}};
        held.members = {Reference(50), Reference(40)};
        ShiftingFunctor functor;
        PPtrRemapTransfer remap(0, writeBack);
        remap.SetGenerateIDFunctor(&functor);
        remap.Transfer(held, "Base");

        const std::vector<std::pair<int32_t, uint32_t>> expected = {
            {10, kMetaStrongReference}, {20, kMetaStrongReference}, {30, 0}, {35, 0}, {40, 0}, {50, 0}};
        EXPECT_EQ(functor.seen, expected);
        EXPECT_EQ(remap.GetMetaFlags(), 0u);
        const int32_t shift = writeBack ? 1 : 0;
        EXPECT_EQ(held.byKey[1].GetInstanceID(), 10 + shift);
        EXPECT_EQ(held.byKey[2].GetInstanceID(), 20 + shift);
        ASSERT_EQ(held.keyedBy.size(), 2u);
        // The mapped value has to travel with its key: 30 was stored with 8, so after write-back
        // 31 still leads to 8 and 36 to 7.
        EXPECT_EQ(held.keyedBy.begin()->first.GetInstanceID(), 30 + shift);
        EXPECT_EQ(held.keyedBy.begin()->second, 8);
        EXPECT_EQ(held.keyedBy.rbegin()->first.GetInstanceID(), 35 + shift);
        EXPECT_EQ(held.keyedBy.rbegin()->second, 7);
        EXPECT_EQ(IDsOf(held.members), (std::vector<int32_t>{40 + shift, 50 + shift}));
    }
}

// A set whose references all answer one ID keeps that one reference.
TEST(ReferenceRemap, ASetRewrittenOntoOneIDHoldsItOnce)
{
    struct Collapse : GenerateIDFunctor
    {
        int32_t GenerateInstanceID(int32_t, uint32_t) override { return 99; }
    } functor;
    KeyedReferences held;
    held.members = {Reference(1), Reference(2), Reference(3)};
    PPtrRemapTransfer remap(0, true);
    remap.SetGenerateIDFunctor(&functor);
    remap.Transfer(held, "Base");
    EXPECT_EQ(IDsOf(held.members), std::vector<int32_t>{99});
}

// Strong references are followed through cycles, each object once; weak
// ones are neither collected nor followed.
TEST_F(ReferenceWalkTest, DependenciesFollowStrongReferencesOnceEach)
{
    PersistentTestAsset* a = MakeAsset("a");
    PersistentTestAsset* b = MakeAsset("b");
    PersistentTestAsset* c = MakeAsset("c");
    PersistentTestAsset* weak = MakeAsset("weak");
    PersistentTestAsset* self = MakeAsset("self");
    // The strong references run from a to b and from b back to a and on to c, while c points to
    // the last object only weakly. Starting at a therefore gives a, b and c, with the starting
    // object itself included.
    a->m_Strong = b;
    b->m_List = {PPtr<Object>(a), PPtr<Object>(c)};
    c->m_Weak = weak;
    self->m_Strong = self;

    std::set<int32_t> collected;
    CollectObjectDependencies(*a, collected);
    EXPECT_EQ(collected, (std::set<int32_t>{a->GetInstanceID(), b->GetInstanceID(), c->GetInstanceID()}));

    std::set<int32_t> selfOnly;
    CollectObjectDependencies(*self, selfOnly);
    EXPECT_EQ(selfOnly, std::set<int32_t>{self->GetInstanceID()});

    // An object already in the set is not followed again.
    std::set<int32_t> seeded = {b->GetInstanceID()};
    // The starting object is already in the set, so the walk ends at once: b refers to a and c,
    // yet neither is added.
    CollectObjectDependencies(*b, seeded);
    EXPECT_EQ(seeded, std::set<int32_t>{b->GetInstanceID()});

    // A reference to nothing passes through unrecorded.
    std::set<int32_t> none;
    IDCollectorFunctor collector(none);
    // No object has this ID, so the collector hands it back unchanged and adds nothing.
    EXPECT_EQ(collector.GenerateInstanceID(-123456, kMetaStrongReference), -123456);
    EXPECT_TRUE(none.empty());
}

// A chain of strong references as long as a large file can hold is
// collected to its end.
TEST_F(ReferenceWalkTest, DependenciesFollowALongChainToItsEnd)
{
    // A walk that called itself once per link would nest 100,000 calls deep here and could exhaust
    // the stack.
    constexpr int kAssets = 100000;
    std::vector<PersistentTestAsset*> chain;
    for (int i = 0; i < kAssets; ++i)
        chain.push_back(MakeAsset(""));
    // Stops one short of the end, so the last asset keeps a null m_Strong and closes the chain.
    for (int i = 0; i + 1 < kAssets; ++i)
        chain[size_t(i)]->m_Strong = chain[size_t(i) + 1];
    std::set<int32_t> collected;
    CollectObjectDependencies(*chain[0], collected);
    EXPECT_EQ(collected.size(), size_t(kAssets));
    EXPECT_EQ(collected.count(chain.back()->GetInstanceID()), 1u);
    for (PersistentTestAsset* asset : chain)
        DestroySingleObject(asset);
}

TEST_F(ReferenceWalkTest, CopyTakesTheDataOfTheSameClassOnly)
{
    PersistentTestAsset* source = MakeAsset("source");
    source->m_Value = 42;
    source->m_List.resize(1);
    source->m_List[0].SetInstanceID(8);
    PersistentTestAsset* destination = MakeAsset("destination");
    // Drops earlier records, so the single one expected below can only come from the copy.
    AwakeLog().clear();
    CopyObjectData(*source, *destination);
    EXPECT_STREQ(destination->GetName(), "source");
    EXPECT_EQ(destination->m_Value, 42);
    ASSERT_EQ(destination->m_List.size(), 1u);
    EXPECT_EQ(destination->m_List[0].GetInstanceID(), 8);
    ASSERT_EQ(AwakeLog().size(), 1u);
    // The copy awakens the destination, which keeps its own instance ID while taking over the
    // source's name, value and list.
    EXPECT_EQ(AwakeLog()[0].instanceID, destination->GetInstanceID());

    auto* component = static_cast<PersistentTestComponent*>(
        Object::Produce(kClassPersistentTestComponent, 0, MemLabel::BaseObject, kCreateObjectDefault));
    LogCapture log;
    // Asset and component have different class IDs, so the copy reports one message and leaves the
    // component's reference null.
    CopyObjectData(*source, *component);
    ASSERT_EQ(log.Size(), 1u);
    EXPECT_EQ(log.Messages()[0], "Source and Destination Types do not match");
    EXPECT_EQ(component->m_Strong.GetInstanceID(), 0);
    DestroySingleObject(component);
}
