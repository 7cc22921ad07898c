/*
 * Builds the blob by growing one output buffer while a stack of blocks tracks where fields go.
 * Writes land in the top block, so one must be pushed before any value or offset, and popping
 * returns to the parent's saved cursor.
 */
#include "Runtime/Serialize/BlobBuildTransfer.h"

#include "Runtime/Serialize/TransferFlags.h"

namespace
{
uint64_t RoundUp(uint64_t value, uint64_t alignment)
{
    return alignment <= 1 ? value : (value + alignment - 1) / alignment * alignment;
}

// Targets whose blobs carry 64-bit offsets.
bool UsesEightByteOffsets(int targetPlatform)
{
    return targetPlatform == -2 || targetPlatform == 19 || targetPlatform == 24 || targetPlatform == 25;
}
}

BlobBuildTransfer::BlobBuildTransfer(dynamic_array<uint8_t>& output, uint32_t flags, int targetPlatform)
    : m_Output(output), m_TargetPlatform(targetPlatform), m_EightByteOffsets(UsesEightByteOffsets(targetPlatform)),
      m_Swap((flags & kTransferSwapEndian) != 0)
{
}

void BlobBuildTransfer::PushBlock(size_t size, const void* source, size_t alignment)
{
    const uint64_t start = RoundUp(m_Output.size(), alignment);
    m_Blocks.push_back(Block{start, 0, source, size});
    m_Output.resize_initialized(static_cast<size_t>(start + size), 0);
    m_BlockPending = false;
}

void BlobBuildTransfer::PopBlock()
{
    if (!m_Blocks.empty())
        m_Blocks.pop_back();
}

void BlobBuildTransfer::AlignCursor(size_t alignment)
{
    Block& block = m_Blocks.back();
    // Rounds the position in the whole output, not in the block: offset 4, cursor 2, alignment 8
    // gives 8 - 4 = 4.
    block.cursor = RoundUp(block.offset + block.cursor, alignment) - block.offset;
}

void BlobBuildTransfer::WriteAtCursor(const void* bytes, size_t size)
{
    Block& block = m_Blocks.back();
    // A structure that writes past the size it reserved is cut there.
    if (block.cursor + size <= block.size)
        std::memcpy(m_Output.data() + block.offset + block.cursor, bytes, size);
    // Advances even when the bytes were dropped, so later writes to this block are dropped too.
    block.cursor += size;
}

void BlobBuildTransfer::WriteOffsetPtr(bool hasTarget, size_t targetAlignment)
{
    AlignCursor(8);
    m_BlockPending = hasTarget;
    const Block& block = m_Blocks.back();
    const int64_t field = static_cast<int64_t>(block.offset + block.cursor);
    // Predicts where the next PushBlock will start, so that push must use the same alignment with
    // no other block pushed between. With 20 bytes out, alignment 16 and the field at 8, the
    // target is 32 and 24 is stored.
    const int64_t target = static_cast<int64_t>(RoundUp(m_Output.size(), targetAlignment));
    const int64_t offset = hasTarget ? target - field : 0;
    if (m_EightByteOffsets)
    {
        int64_t stored = offset;
        if (m_Swap)
            SwapEndianBytesInPlace(stored);
        WriteAtCursor(&stored, 8);
    }
    else
    {
        int32_t stored = static_cast<int32_t>(offset);
        if (m_Swap)
            SwapEndianBytesInPlace(stored);
        WriteAtCursor(&stored, 4);
    }
}
