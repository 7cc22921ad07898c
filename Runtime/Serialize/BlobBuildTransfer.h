// Lays out a constant structure with nested pointers as one relocatable
// byte blob: the root first, each pointed-to structure after it (depth
// first) at its own alignment, gaps zero-filled, and every pointer stored
// as the offset from its own position to its target (0 for none). A
// structure's transfer code reserves its block when one is pending, writes
// its fields in order and pops the block when it is complete.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "Runtime/Core/Containers/dynamic_array.h"
#include "Runtime/Serialize/SwapEndianBytes.h"

class BlobBuildTransfer
{
public:
    BlobBuildTransfer(dynamic_array<uint8_t>& output, uint32_t flags, int targetPlatform);

    // The next structure transferred must reserve its block first.
    bool IsBlockPending() const { return m_BlockPending; }
    bool HasEightByteOffsets() const { return m_EightByteOffsets; }
    size_t GetOffsetWidth() const { return m_EightByteOffsets ? 8 : 4; }
    // The flags handed to the size computation of nested structures.
    uint32_t GetFlags() const { return 0; }
    void Align() {}

    void PushBlock(size_t size, const void* source, size_t alignment);
    // Moves the cursor of the top block to the next multiple of alignment
    // (a float4 member is aligned to 16).
    void AlignTo(size_t alignment) { AlignCursor(alignment); }
    void PopBlock();
    // Aligns the cursor to 8 and writes the offset of the target that will
    // be reserved next (has target) or 0.
    void WriteOffsetPtr(bool hasTarget, size_t targetAlignment);

    // A scalar at its natural alignment (at most 8) inside the top block.
    template <class T>
    void TransferValue(const T& value)
    {
        static_assert(std::is_arithmetic_v<T> || std::is_enum_v<T>, "scalars only");
        AlignCursor(sizeof(T) < 8 ? sizeof(T) : 8);
        T stored = value;
        if (m_Swap && sizeof(T) > 1)
            SwapEndianBytesInPlace(stored);
        WriteAtCursor(&stored, sizeof(T));
    }

    size_t GetBlockDepth() const { return m_Blocks.size(); }
    int GetTargetPlatform() const { return m_TargetPlatform; }

private:
    struct Block
    {
        uint64_t offset;
        uint64_t cursor;
        const void* source;
        uint64_t size;
    };
    void AlignCursor(size_t alignment);
    void WriteAtCursor(const void* bytes, size_t size);

    dynamic_array<uint8_t>& m_Output;
    int m_TargetPlatform;
    bool m_BlockPending = true;
    bool m_EightByteOffsets;
    bool m_Swap;
    dynamic_array<Block> m_Blocks{MemLabel::TempAlloc};
};
