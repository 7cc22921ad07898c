#include <gtest/gtest.h>

#include <cstring>

#include "Runtime/Serialize/BlobBuildTransfer.h"
#include "Runtime/Serialize/TransferFlags.h"

namespace
{
int64_t ReadOffsetAt(const dynamic_array<uint8_t>& blob, size_t at, size_t width)
{
    if (width == 8)
    {
        int64_t value;
        std::memcpy(&value, blob.data() + at, 8);
        return value;
    }
    int32_t value;
    std::memcpy(&value, blob.data() + at, 4);
    return value;
}
}

// A root {uint32 count; pointer to a child {uint16 a; uint32 b}; pointer to
// nothing}: the root first, the child after it at its alignment, each
// pointer the distance from itself to its target.
TEST(BlobBuildTransfer, LaysOutTheRootThenItsTargetsWithSelfRelativeOffsets)
{
    const struct
    {
        int target;
        size_t offsetWidth;
    } cases[] = {{-2, 8}, {19, 8}, {24, 8}, {25, 8}, {9, 4}, {13, 4}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.target);
        dynamic_array<uint8_t> blob;
        BlobBuildTransfer transfer(blob, 0, c.target);
        EXPECT_EQ(transfer.GetOffsetWidth(), c.offsetWidth);
        // count at 0, both pointers 8-aligned: at 8 and at 8 + 8.
        const size_t rootSize = 16 + c.offsetWidth;
        ASSERT_TRUE(transfer.IsBlockPending());
        transfer.PushBlock(rootSize, nullptr, 16);
        transfer.TransferValue(uint32_t(3));
        transfer.WriteOffsetPtr(true, 4);
        ASSERT_TRUE(transfer.IsBlockPending());
        transfer.PushBlock(8, nullptr, 4);
        transfer.TransferValue(uint16_t(0x1234));
        transfer.TransferValue(uint32_t(0xABCDEF01));
        transfer.PopBlock();
        transfer.WriteOffsetPtr(false, 4);
        EXPECT_FALSE(transfer.IsBlockPending());
        transfer.PopBlock();
        EXPECT_EQ(transfer.GetBlockDepth(), 0u);

        const size_t child = (rootSize + 3) / 4 * 4;
        ASSERT_EQ(blob.size(), child + 8);
        uint32_t count;
        std::memcpy(&count, blob.data(), 4);
        EXPECT_EQ(count, 3u);
        for (size_t i = 4; i < 8; ++i)
            EXPECT_EQ(blob[i], 0) << "padding before the pointer";
        EXPECT_EQ(ReadOffsetAt(blob, 8, c.offsetWidth), int64_t(child - 8));
        EXPECT_EQ(ReadOffsetAt(blob, 16, c.offsetWidth), 0);
        uint16_t a;
        uint32_t b;
        std::memcpy(&a, blob.data() + child, 2);
        std::memcpy(&b, blob.data() + child + 4, 4);
        EXPECT_EQ(a, 0x1234);
        EXPECT_EQ(b, 0xABCDEF01u);
    }
}

TEST(BlobBuildTransfer, SwapsEveryValueAndOffsetUnderTheSwapFlag)
{
    dynamic_array<uint8_t> blob;
    BlobBuildTransfer transfer(blob, kTransferSwapEndian, -2);
    transfer.PushBlock(16, nullptr, 16);
    transfer.TransferValue(uint32_t(0x01020304));
    transfer.WriteOffsetPtr(true, 8);
    transfer.PushBlock(1, nullptr, 8);
    transfer.TransferValue(uint8_t(0x7F));
    transfer.PopBlock();
    transfer.PopBlock();
    ASSERT_EQ(blob.size(), 17u);
    const uint8_t expectedHead[] = {1, 2, 3, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 8};
    EXPECT_EQ(std::memcmp(blob.data(), expectedHead, sizeof(expectedHead)), 0);
    EXPECT_EQ(blob[16], 0x7F);
}
