/*
 * Fixes the stored layout of a packed float vector: its exact bytes, its type-tree nodes and their
 * padding marks. The value is then read back in both byte orders, by the stream reader and by the
 * tree-driven reader. The tree is built once and serves the swapped stream as well.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "Runtime/Meshes/PackedBitVectors.h"
#include "tests/support/Serialize/SerializeTestObjects.h"
#include "tests/support/Serialize/SerializeTestSupport.h"
#include "tests/support/Serialize/TypeTreeTestSupport.h"

// The bytes are padded inside "m_Data", after its "Array" (the node that
// carries the mark), and the stream again after the bit size.
TEST(PackedBitVectors, TheFloatFormAlignAfterTheirBytesAndAfterTheBitSize)
{
    Single<PackedFloatVector> value;
    value.m_Value.m_NumItems = 4;
    value.m_Value.m_Range = 2.0f;
    value.m_Value.m_Start = -1.0f;
    // Four items of five bits take 20 bits, which fit in three bytes; a length that is no multiple
    // of four is what forces a padding byte.
    value.m_Value.m_Data = {0xAB, 0xCD, 0xEF};
    value.m_Value.m_BitSize = 5;

    // 4 + 4 + 4 + 4 + 3 + 1 (alignment) + 1 + 3 (alignment).
    const dynamic_array<uint8_t> bytes = WriteStream(value);
    // Skips the three 4-byte fields before the data; what is left starts with the byte count.
    const std::vector<uint8_t> tail(bytes.begin() + 12, bytes.end());
    EXPECT_EQ(tail, (std::vector<uint8_t>{3, 0, 0, 0, 0xAB, 0xCD, 0xEF, 0, 5, 0, 0, 0}));
    ASSERT_EQ(bytes.size(), 24u);

    TypeTree tree;
    BuildTypeTree(value, tree);
    const std::vector<TypeTreeRow> expected = {
        {0, "PackedBitVector", "m_Value", -1, 0},
        {1, "unsigned int", "m_NumItems", 4, 0},
        {1, "float", "m_Range", 4, 0},
        {1, "float", "m_Start", 4, 0},
        {1, "vector", "m_Data", -1, 0},
        {2, "Array", "Array", -1, 0x4000, 1},
        {3, "int", "size", 4, 0},
        {3, "UInt8", "data", 1, 0},
        {1, "UInt8", "m_BitSize", 1, 0x4000},
    };
    std::vector<TypeTreeRow> rows = DescribeSubtree(TypeTree::FindNodeByPath(tree.Root(), "m_Value"));
    for (TypeTreeRow& row : rows)
        row.metaFlags &= 0x4000; // the alignment marks are what this layout fixes
    EXPECT_EQ(rows, expected);

    for (bool swapped : {false, true})
    {
        const dynamic_array<uint8_t> stored = swapped ? WriteStreamSwapped(value) : WriteStream(value);
        Single<PackedFloatVector> streamed, safe;
        // The stream readers return the number of bytes consumed, so 24 shows that the final
        // padding is read too.
        EXPECT_EQ(swapped ? ReadStreamSwapped(streamed, stored) : ReadStream(streamed, stored), 24u);
        SafeRead(safe, tree, stored, swapped ? uint32_t(kTransferSwapEndian) : 0u);
        for (const PackedFloatVector* read : {&streamed.m_Value, &safe.m_Value})
        {
            EXPECT_EQ(read->m_NumItems, 4u) << swapped;
            EXPECT_EQ(read->m_Range, 2.0f);
            EXPECT_EQ(read->m_Start, -1.0f);
            EXPECT_EQ(std::vector<uint8_t>(read->m_Data.begin(), read->m_Data.end()),
                      (std::vector<uint8_t>{0xAB, 0xCD, 0xEF}));
            EXPECT_EQ(read->m_BitSize, 5);
        }
    }
}
