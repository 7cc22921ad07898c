#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "Runtime/Core/Memory/BaseAllocator.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Loading/Objects/PreloadData.h"
#include "Runtime/Objects/ConstantString.h"
#include "Runtime/Serialize/CommonStringTable.h"
#include "Runtime/Serialize/TypeTree.h"
#include "tests/Runtime/Objects/ObjectTestSupport.h"

namespace
{
TEST(ConstantString, CommonNamesPointIntoTheTable)
{
    for (const char* name : {"m_Name", "GameObject", "Transform", "m_ScriptingClassIdentifier", ""})
    {
        ConstantString text(name, MemLabel::String);
        EXPECT_TRUE(text.IsCommon()) << name;
        EXPECT_TRUE(IsInCommonStringTable(text.c_str())) << name;
        EXPECT_STREQ(text.c_str(), name);
        EXPECT_EQ(text.GetRefCount(), 0);
    }
    ConstantString empty;
    EXPECT_TRUE(empty.IsCommon());
    EXPECT_STREQ(empty.c_str(), "");
}

TEST(ConstantString, UncommonTextsAreCountedAndShared)
{
    ConstantString first("Player Ship", MemLabel::String);
    ConstantString second("Player Ship", MemLabel::String);
    EXPECT_FALSE(first.IsCommon());
    EXPECT_NE(first.c_str(), second.c_str()) << "two assignments, two blocks";
    {
        ConstantString copy(first);
        ConstantString assigned;
        assigned = first;
        EXPECT_EQ(copy.c_str(), first.c_str());
        EXPECT_EQ(first.GetRefCount(), 3);
    }
    EXPECT_EQ(first.GetRefCount(), 1);
    first = ConstantString();
    EXPECT_TRUE(first.IsCommon());
}

TEST(ConstantString, FullCountGetsItsOwnBlock)
{
    ConstantString original("Crowded", MemLabel::String);
    std::vector<ConstantString> copies(65534, original);
    EXPECT_EQ(original.GetRefCount(), 65535);
    ConstantString overflow(original);
    EXPECT_NE(overflow.c_str(), original.c_str());
    EXPECT_STREQ(overflow.c_str(), "Crowded");
    EXPECT_EQ(original.GetRefCount(), 65535);
}

// The block goes back to the allocator of the label in its header when the
// last handle lets go, and not before. Texture memory is used by nothing
// else in these tests, so its allocation count shows the block alone.
TEST(ConstantString, LastReleaseFreesTheBlock)
{
    BaseAllocator* allocator = GetMemoryManager().GetAllocator(MemLabel::Texture);
    const int before = allocator->GetNumberOfAllocations();
    {
        ConstantString first("Freed With The Last", MemLabel::Texture);
        EXPECT_EQ(allocator->GetNumberOfAllocations(), before + 1);
        ConstantString second;
        {
            ConstantString copy(first);
            second = copy;
        }
        first = ConstantString();
        EXPECT_EQ(allocator->GetNumberOfAllocations(), before + 1) << "one handle still holds it";
        EXPECT_EQ(second.GetRefCount(), 1);
        EXPECT_STREQ(second.c_str(), "Freed With The Last");
    }
    EXPECT_EQ(allocator->GetNumberOfAllocations(), before);
}

// Threads copy and drop handles of one string at once (loading threads name
// objects): the count ends where it began, and the last release frees it.
TEST(ConstantString, CopiesAcrossThreadsKeepTheCount)
{
    BaseAllocator* allocator = GetMemoryManager().GetAllocator(MemLabel::Texture);
    const int before = allocator->GetNumberOfAllocations();
    {
        ConstantString shared("Shared Across Threads", MemLabel::Texture);
        std::atomic<int> wrongText{0};
        std::vector<std::thread> threads;
        for (int t = 0; t < 4; ++t)
            threads.emplace_back(
                [&]
                {
                    std::vector<ConstantString> held(16);
                    for (int round = 0; round < 2000; ++round)
                    {
                        ConstantString& slot = held[static_cast<size_t>(round) % held.size()];
                        slot = shared;
                        ConstantString passed(slot);
                        if (passed.c_str() != shared.c_str())
                            wrongText.fetch_add(1);
                    }
                });
        for (std::thread& thread : threads)
            thread.join();
        EXPECT_EQ(wrongText.load(), 0);
        EXPECT_EQ(shared.GetRefCount(), 1);
        EXPECT_EQ(allocator->GetNumberOfAllocations(), before + 1);
    }
    EXPECT_EQ(allocator->GetNumberOfAllocations(), before);
}

// A handle given its own characters (a name set to itself, or to its own
// tail) reads them before it lets its block go: the sole handle's block was
// freed before the text was copied out of it.
TEST(ConstantString, AssigningItsOwnTextKeepsTheText)
{
    struct Case
    {
        const char* text;
        size_t offset;
        const char* expected;
    };
    for (const Case& test :
         {Case{"Lonely Name", 0, "Lonely Name"}, Case{"Tail Of Itself", 5, "Of Itself"}, Case{"xxm_Name", 2, "m_Name"}})
    {
        ConstantString sole(test.text, MemLabel::String);
        sole.assign(sole.c_str() + test.offset, MemLabel::String);
        EXPECT_STREQ(sole.c_str(), test.expected) << test.text;

        ConstantString shared(test.text, MemLabel::String);
        ConstantString other(shared);
        shared.assign(shared.c_str() + test.offset, MemLabel::String);
        EXPECT_STREQ(shared.c_str(), test.expected) << test.text;
        EXPECT_STREQ(other.c_str(), test.text);
    }

    Kovex::GameObject* gameObject = MakeGameObject("Renamed To Itself", false);
    gameObject->SetName(gameObject->GetName());
    EXPECT_STREQ(gameObject->GetName(), "Renamed To Itself");
    Kovex::Component* transform = &gameObject->GetComponentAtIndex(0);
    transform->SetName(transform->GetName());
    EXPECT_STREQ(gameObject->GetName(), "Renamed To Itself");
    DestroyGameObject(gameObject);
}

TEST(NamedObject, NamesAndTransfers)
{
    PreloadData* object = MakeObject<PreloadData>();
    EXPECT_STREQ(object->GetName(), "");
    object->SetName("Boss Texture");
    const char* stored = object->GetName();
    object->SetName("Boss Texture");
    EXPECT_EQ(object->GetName(), stored) << "the same name keeps its storage";
    object->SetName("Texture2D");
    EXPECT_TRUE(object->GetNameString().IsCommon());

    object->SetName("From File");
    const dynamic_array<uint8_t> bytes = WriteObject(*object);
    // The name, then the preload data's two empty lists.
    ASSERT_EQ(bytes.size(), 4u + 12u + 4u + 4u);
    PreloadData* read = MakeObject<PreloadData>();
    ReadObject(*read, bytes);
    EXPECT_STREQ(read->GetName(), "From File");

    // Stored data without the field leaves the name.
    TypeTree empty;
    GenerateObjectTypeTree(*object, empty);
    empty.GetNodes().resize_uninitialized(1);
    PreloadData* unnamed = MakeObject<PreloadData>();
    SafeReadObject(*unnamed, empty, bytes);
    EXPECT_STREQ(unnamed->GetName(), "");
    for (PreloadData* p : {object, read, unnamed})
        DestroySingleObject(p);
}

// A name set at run time lives under the object's own label, a name read
// from a file under the String label, even when the file holds the name the
// object already has.
TEST(NamedObject, ReadNameIsStoredUnderTheStringLabel)
{
    const int objectLabel = static_cast<int>(MemLabel::Texture);
    const int stringLabel = static_cast<int>(MemLabel::String);
    PreloadData* same =
        dynamic_cast<PreloadData*>(Object::Produce(kClassPreloadData, 0, MemLabel::Texture, kCreateObjectDefault));
    PreloadData* other =
        dynamic_cast<PreloadData*>(Object::Produce(kClassPreloadData, 0, MemLabel::Texture, kCreateObjectDefault));
    same->SetName("Set At Run Time");
    other->SetName("Another Run Time Name");
    EXPECT_EQ(same->GetNameString().GetHeapLabelNumber(), objectLabel);
    EXPECT_EQ(other->GetNameString().GetHeapLabelNumber(), objectLabel);

    const dynamic_array<uint8_t> bytes = WriteObject(*same);
    for (PreloadData* read : {other, same})
    {
        ReadObject(*read, bytes);
        EXPECT_STREQ(read->GetName(), "Set At Run Time");
        EXPECT_EQ(read->GetNameString().GetHeapLabelNumber(), stringLabel) << (read == same ? "same" : "other");
    }
    same->SetName("Renamed At Run Time");
    EXPECT_EQ(same->GetNameString().GetHeapLabelNumber(), objectLabel);

    DestroySingleObject(same);
    DestroySingleObject(other);
}
}
