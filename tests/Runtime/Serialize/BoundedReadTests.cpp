// Inputs shaped to make the readers slow or greedy: they must come out
// right (or refused) with work and memory in proportion to the input. The
// sizes are chosen so that a reader quadratic in them does not finish.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "tests/support/Log/LogCapture.h"
#include "Runtime/Serialize/SerializeTraitsMath.h"
#include "Runtime/Serialize/TypeTreeLayout.h"
#include "tests/support/Serialize/AdversarialTrees.h"
#include "tests/support/Serialize/SerializeTestObjects.h"
#include "tests/support/Serialize/SerializeTestSupport.h"

namespace
{
// Stored with runs of fixed fields, aligned fields and containers between
// them; read back by a class that asks for them in another order and asks
// for fields that are not stored.
struct MixedStored
{
    uint8_t m_A = 0;
    uint16_t m_B = 0;
    dynamic_array<int32_t> m_List;
    uint8_t m_C = 0;
    EngineString m_Text;
    uint8_t m_D = 0;
    Vector3f m_V;
    std::vector<TestRecord> m_Records;
    uint8_t m_E = 0;
    uint32_t m_F = 0;

    static const char* GetTypeString() { return "Mixed"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_A);
        TRANSFER(m_B);
        transfer.Align();
        TRANSFER(m_List);
        TRANSFER(m_C);
        TRANSFER(m_Text);
        TRANSFER(m_D);
        TRANSFER(m_V);
        TRANSFER(m_Records);
        TRANSFER(m_E);
        transfer.Align();
        TRANSFER(m_F);
    }
};

struct MixedReversed
{
    uint32_t m_F = 0;
    uint8_t m_E = 0;
    int32_t m_NotStored = -7;
    std::vector<TestRecord> m_Records;
    Vector3f m_V;
    uint8_t m_D = 0;
    EngineString m_Text;
    uint8_t m_C = 0;
    dynamic_array<int32_t> m_List;
    uint16_t m_B = 0;
    uint8_t m_A = 0;

    static const char* GetTypeString() { return "Mixed"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_F);
        TRANSFER(m_E);
        TRANSFER(m_NotStored);
        TRANSFER(m_Records);
        TRANSFER(m_V);
        TRANSFER(m_D);
        TRANSFER(m_Text);
        TRANSFER(m_C);
        TRANSFER(m_List);
        TRANSFER(m_B);
        TRANSFER(m_A);
    }
};

struct Quad
{
    int32_t a = 0, b = 0, c = 0, d = 0;
    static const char* GetTypeString() { return "Quad"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(a);
        TRANSFER(b);
        TRANSFER(c);
        TRANSFER(d);
        transfer.Align();
    }
};

dynamic_array<uint8_t> CountThenBytes(uint32_t count, size_t bytes)
{
    dynamic_array<uint8_t> data;
    data.resize_initialized(4 + bytes, 0);
    std::memcpy(data.data(), &count, 4);
    return data;
}
}

TEST(BoundedReads, FieldsAreFoundByNameAcrossRunsAlignmentAndContainersInAnyOrder)
{
    for (uint8_t odd : {0, 1, 2, 3})
    {
        MixedStored written;
        written.m_A = 11;
        written.m_B = 0x2222;
        written.m_List = {1, 2, 3};
        written.m_C = 33;
        written.m_Text = EngineString(std::string(odd, 'x').c_str()); // moves everything after it
        written.m_D = 44;
        written.m_V = Vector3f(1, 2, 3);
        written.m_Records = {TestRecord{5, EngineString("five")}, TestRecord{6, EngineString("")}};
        written.m_E = 55;
        written.m_F = 0x66666666;
        TypeTree tree;
        BuildTypeTree(written, tree);
        const dynamic_array<uint8_t> bytes = WriteStream(written);

        MixedReversed read;
        SafeRead(read, tree, bytes);
        EXPECT_EQ(read.m_A, 11) << int(odd);
        EXPECT_EQ(read.m_B, 0x2222);
        EXPECT_EQ(read.m_List.size(), 3u);
        EXPECT_EQ(read.m_C, 33);
        EXPECT_EQ(read.m_Text, written.m_Text);
        EXPECT_EQ(read.m_D, 44);
        EXPECT_EQ(read.m_V.z, 3.0f);
        EXPECT_EQ(read.m_Records, written.m_Records);
        EXPECT_EQ(read.m_E, 55);
        EXPECT_EQ(read.m_F, 0x66666666u);
        EXPECT_EQ(read.m_NotStored, -7);
    }
}

TEST(BoundedReads, ElementsAmongManyZeroByteNodesAreEachFoundInTheirOwnByte)
{
    TypeTree stored;
    BuildWideElementTree(stored, 20000);
    const uint32_t count = 100000;
    const dynamic_array<uint8_t> bytes = WideElementData(count);

    WideItemList read;
    EXPECT_EQ(SafeRead(read, stored, bytes), bytes.size());
    ASSERT_EQ(read.m_Items.size(), count);
    size_t wrong = 0;
    for (uint32_t i = 0; i < count; ++i)
        wrong += read.m_Items[i].m_Byte != i % 251 || read.m_Items[i].m_Missing != -1 ? 1 : 0;
    EXPECT_EQ(wrong, 0u);
}

TEST(BoundedReads, OldFormTreesWithADistinctNameOnEveryNodeInternEachOnce)
{
    const size_t fields = 60000;
    const std::vector<uint8_t> bytes = DistinctNamesOldTree(fields, 5000);
    TypeTree tree;
    const uint8_t* cursor = bytes.data();
    ASSERT_TRUE(ReadTypeTree(tree, cursor, bytes.data() + bytes.size(), 9, false));
    EXPECT_EQ(cursor, bytes.data() + bytes.size());
    ASSERT_EQ(tree.GetNodeCount(), 1 + 12 + fields);
    EXPECT_STREQ(TypeTreeIterator(&tree, 2).Name(), "m_Field0");
    EXPECT_STREQ(TypeTreeIterator(&tree, tree.GetNodeCount() - 1).Name(), "m_Field59999");
    // Equal texts share one offset: a second "Group" type and an earlier name.
    EXPECT_EQ(tree.GetNode(1).typeStrOffset, tree.GetNode(5002).typeStrOffset);
    EXPECT_EQ(tree.InternString("m_Field123"), tree.GetNode(2 + 123).nameStrOffset);
    const size_t bufferSize = tree.GetStringBuffer().size();
    tree.InternString("m_Field7");
    EXPECT_EQ(tree.GetStringBuffer().size(), bufferSize);
}

TEST(BoundedReads, CountsAreBoundedByTheFewestBytesAStoredElementTakes)
{
    // Stored elements of 64 ints behind a variable-size, aligned node.
    TypeTree wide;
    wide.GetNodes().clear();
    AppendStoredNode(wide, 0, "Single", "Base", -1);
    AppendStoredList(wide, "m_Value", "Quad");
    wide.GetNode(4).metaFlags = kMetaAlignAfter;
    for (int i = 0; i < 64; ++i)
        AppendStoredNode(wide, 4, "int", i == 0 ? "a" : "filler", 4);

    struct Case
    {
        uint32_t count;
        size_t bytes;
        bool accepted;
    };
    const Case safeCases[] = {{1000, 1000, false}, {1000, 255999, false}, {1000, 256000, true}, {2, 512, true}};
    for (const Case& c : safeCases)
    {
        LogCapture log;
        Single<dynamic_array<Quad>> read;
        SafeRead(read, wide, CountThenBytes(c.count, c.bytes));
        EXPECT_EQ(read.m_Value.size(), c.accepted ? c.count : 0u) << c.count << " in " << c.bytes;
        EXPECT_EQ(log.Count(kCorruptedMessage) > 0, !c.accepted) << c.count << " in " << c.bytes;
    }

    // The stream read bounds a compound element by its own fields: 16 bytes.
    const Case streamCases[] = {{1000, 1000, false}, {1000, 15999, false}, {1000, 16000, true}};
    for (const Case& c : streamCases)
    {
        LogCapture log;
        Single<std::vector<Quad>> read;
        ReadStream(read, CountThenBytes(c.count, c.bytes));
        EXPECT_EQ(read.m_Value.size(), c.accepted ? c.count : 0u) << c.count << " in " << c.bytes;
    }
    EXPECT_EQ(MinimumStreamSize<Quad>(), 16u);
    EXPECT_EQ(MinimumStreamSize<TestRecord>(), 8u); // an int and an empty string
}

TEST(TypeTreeLayout, MeasuresNodesFromEachPositionModuloFour)
{
    MixedStored object;
    TypeTree tree;
    BuildTypeTree(object, tree);
    TypeTreeLayout layout;
    ASSERT_TRUE(layout.Build(tree));
    // m_A (1 byte), m_B (2 bytes, aligned after): a run of two.
    const TypeTreeIterator a = tree.Root().Children();
    const TypeTreeIterator b = a.Next();
    EXPECT_TRUE(layout.IsCountFree(a.GetIndex()));
    EXPECT_EQ(layout.RunStart(b.GetIndex()), a.GetIndex());
    EXPECT_EQ(layout.RunNext(a.GetIndex()), b.Next().GetIndex());
    for (uint32_t residue = 0; residue < 4; ++residue)
    {
        const uint32_t end = residue + 3;
        EXPECT_EQ(layout.RunBytes(a.GetIndex(), residue), ((end + 3) & ~3u) - residue) << residue;
        EXPECT_EQ(layout.BytesIntoRun(b.GetIndex(), residue), 1u);
    }
    // The containers read a count: not count-free, at least 4 bytes.
    EXPECT_FALSE(layout.IsCountFree(b.Next().GetIndex()));
    EXPECT_FALSE(layout.IsCountFree(0));
    EXPECT_EQ(layout.FindChild(0, "m_Text", 0), TypeTree::FindNodeByPath(tree.Root(), "m_Text").GetIndex());
    EXPECT_EQ(layout.FindChild(0, "m_A", b.GetIndex()), TypeTreeLayout::kNone);
    EXPECT_EQ(layout.FindChild(0, "m_Nothing", 0), TypeTreeLayout::kNone);
    // Every scalar, an empty count per container, no padding.
    EXPECT_EQ(layout.MinimumBytes(0), 1u + 2 + 4 + 1 + 4 + 1 + 12 + 4 + 1 + 4);
}
