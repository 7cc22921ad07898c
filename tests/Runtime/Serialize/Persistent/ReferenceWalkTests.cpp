#include <gtest/gtest.h>

#include <set>

#include "Runtime/Serialize/Persistent/IDCollectorFunctor.h"
#include "Runtime/Serialize/Persistent/ObjectCopy.h"
#include "tests/support/Log/LogCapture.h"
#include "tests/Runtime/Serialize/Persistent/PersistentTestSupport.h"

namespace
{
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
    const std::vector<std::pair<int32_t, uint32_t>> expected = {
        {10, kMetaStrongReference}, {20, 0}, {30, kMetaStrongReference}, {40, kMetaStrongReference}};
    for (bool writeBack : {false, true})
    {
        SCOPED_TRACE(writeBack ? "write back" : "look only");
        ShiftingFunctor functor;
        PPtrRemapTransfer remap(0, writeBack);
        remap.SetGenerateIDFunctor(&functor);
        asset->VirtualRedirectTransfer(remap);
        EXPECT_EQ(functor.seen, expected);
        EXPECT_EQ(remap.GetMetaFlags(), 0u);
        EXPECT_EQ(asset->m_Strong.GetInstanceID(), writeBack ? 11 : 10);
        EXPECT_EQ(asset->m_List[1].GetInstanceID(), writeBack ? 41 : 40);
    }
    DestroySingleObject(asset);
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
    CollectObjectDependencies(*b, seeded);
    EXPECT_EQ(seeded, std::set<int32_t>{b->GetInstanceID()});

    // A reference to nothing passes through unrecorded.
    std::set<int32_t> none;
    IDCollectorFunctor collector(none);
    EXPECT_EQ(collector.GenerateInstanceID(-123456, kMetaStrongReference), -123456);
    EXPECT_TRUE(none.empty());
}

// A chain of strong references as long as a large file can hold is
// collected to its end.
TEST_F(ReferenceWalkTest, DependenciesFollowALongChainToItsEnd)
{
    constexpr int kAssets = 100000;
    std::vector<PersistentTestAsset*> chain;
    for (int i = 0; i < kAssets; ++i)
        chain.push_back(MakeAsset(""));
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
    AwakeLog().clear();
    CopyObjectData(*source, *destination);
    EXPECT_STREQ(destination->GetName(), "source");
    EXPECT_EQ(destination->m_Value, 42);
    ASSERT_EQ(destination->m_List.size(), 1u);
    EXPECT_EQ(destination->m_List[0].GetInstanceID(), 8);
    ASSERT_EQ(AwakeLog().size(), 1u);
    EXPECT_EQ(AwakeLog()[0].instanceID, destination->GetInstanceID());

    auto* component = static_cast<PersistentTestComponent*>(
        Object::Produce(kClassPersistentTestComponent, 0, MemLabel::BaseObject, kCreateObjectDefault));
    LogCapture log;
    CopyObjectData(*source, *component);
    ASSERT_EQ(log.Size(), 1u);
    EXPECT_EQ(log.Messages()[0], "Source and Destination Types do not match");
    EXPECT_EQ(component->m_Strong.GetInstanceID(), 0);
    DestroySingleObject(component);
}
