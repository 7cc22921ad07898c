/*
 * Builds clips into relocatable byte blocks and loads them back, checking that the content
 * survives and that damaged bytes are refused. Clips are put together in a RecordArena, BuildBlob
 * flattens them in a chosen byte order, and LoadBlob turns the bytes into a clip owned by an
 * allocator, or gives null and an error text. Links inside a block are offsets from the link's own
 * position, which is what lets a block be copied elsewhere and what the damage cases rewrite.
 * Other tests cover the in-place allocator's limits, sharing of equal arrays and identical output
 * from two kinds of byte container.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Kinetra/Blob/BlobBuilder.h"
#include "Runtime/Kinetra/Blob/BlobReader.h"
#include "Runtime/Kinetra/Clip/ClipSampling.h"
#include "Runtime/Kinetra/Memory/Allocator.h"
#include "tests/support/Kinetra/KinetraRecords.h"
#include "tests/support/Kinetra/VectorBlobOutput.h"

using namespace kinetra;
using kinetra_test::RecordArena;

namespace
{
// A clip with two streamed curves, two dense curves of three frames, two
// constants and a binding of six float slots.
Clip* MakeSampleClip(RecordArena& arena)
{
    // Three frames of two curves need the six samples given here. The damage case that raises the
    // frame count relies on there being no spare ones.
    kinetra_test::DenseSpec dense{3, 2, 10, 0, {1, 2, 3, 4, 5, 6}};
    Clip* clip = kinetra_test::MakeClip(
        arena, {{0, {{0, 0, 0, 1, 0}, {1, 0, 0, 0, 7}}}, {1, {{0, 0, 0, -1, 1}}}, {100, {}}}, 2, dense, {8, 9});
    // Two streamed, two dense and two constant curves make six, so the slots get IDs 100..105 and
    // indices 0..5. ExpectSameClip checks the last of them by these numbers.
    std::vector<ValueConstant> slots;
    for (uint32_t i = 0; i < 6; ++i)
        slots.push_back({100 + i, 0, kFloatValue, i});
    clip->m_Binding.Set(kinetra_test::MakeLayout(arena, slots));
    return clip;
}

// Works only for clips from MakeSampleClip, as the slot count and the last slot are written in.
// The counts are asserted before any element is read, so a short array in b is not indexed past
// its end. A failed ASSERT leaves this function only; the calling test goes on.
void ExpectSameClip(const Clip& a, const Clip& b)
{
    ASSERT_EQ(a.m_StreamedClip.data.count, b.m_StreamedClip.data.count);
    EXPECT_EQ(
        0, std::memcmp(a.m_StreamedClip.data.begin(), b.m_StreamedClip.data.begin(), a.m_StreamedClip.data.count * 4));
    EXPECT_EQ(a.m_StreamedClip.curveCount, b.m_StreamedClip.curveCount);
    ASSERT_EQ(a.m_DenseClip.m_SampleArray.count, b.m_DenseClip.m_SampleArray.count);
    for (uint32_t i = 0; i < a.m_DenseClip.m_SampleArray.count; ++i)
        EXPECT_EQ(a.m_DenseClip.m_SampleArray[i], b.m_DenseClip.m_SampleArray[i]);
    EXPECT_EQ(a.m_DenseClip.m_SampleRate, b.m_DenseClip.m_SampleRate);
    ASSERT_EQ(a.m_ConstantClip.data.count, b.m_ConstantClip.data.count);
    EXPECT_EQ(a.m_ConstantClip.data[1], b.m_ConstantClip.data[1]);
    ASSERT_NE(b.m_Binding.Get(), nullptr);
    ASSERT_EQ(b.m_Binding->m_ValueArray.count, 6u);
    EXPECT_EQ(b.m_Binding->m_ValueArray[5].m_ID, 105u);
    EXPECT_EQ(b.m_Binding->m_ValueArray[5].m_Index, 5u);
}

// Returns an empty string when the block loads and the loader's reason when it does not, so one
// string comparison covers both outcomes.
std::string LoadError(const dynamic_array<uint8_t>& bytes, ByteOrder order)
{
    memory::KinetraAllocator allocator;
    std::string error;
    Clip* clip = LoadBlob<Clip>(bytes.data(), bytes.size(), order, allocator, &error);
    allocator.Deallocate(clip);
    return clip != nullptr ? "" : error;
}

// The value is written in native order, so this fits only blocks that were built in native order.
void PutInt64(dynamic_array<uint8_t>& bytes, size_t at, int64_t value)
{
    std::memcpy(bytes.data() + at, &value, sizeof(value));
}
}

TEST(KinetraBlob, InPlaceAllocatorEndsExactlyAtTheBuffer)
{
    alignas(16) uint8_t buffer[64];
    memory::InPlaceAllocator allocator(buffer, sizeof(buffer));
    EXPECT_EQ(allocator.Allocate(3, 1), buffer);
    // Aligned to 16 from 3: 16..64 is exactly the rest.
    EXPECT_EQ(allocator.Allocate(48, 16), buffer + 16);
    // With all 64 bytes taken, even a single byte is refused, and the refusal leaves the used size
    // at 64.
    EXPECT_EQ(allocator.Allocate(1, 1), nullptr);
    EXPECT_EQ(allocator.GetUsedSize(), 64u);

    memory::InPlaceAllocator second(buffer, sizeof(buffer));
    second.Allocate(8, 8);
    // After 8 bytes, 56 are left, so 57 must fail without moving the used size. Otherwise the
    // request for exactly 56 further down could not succeed.
    EXPECT_EQ(second.Allocate(57, 1), nullptr);
    EXPECT_EQ(second.GetUsedSize(), 8u);
    // Deallocate gives nothing back here: the used size stays 8 and the next allocation starts at
    // buffer + 8, not at the beginning.
    second.Deallocate(buffer);
    EXPECT_EQ(second.GetUsedSize(), 8u);
    EXPECT_EQ(second.Allocate(56, 1), buffer + 8);
}

TEST(KinetraBlob, OffsetZeroIsNullAndEmptyArraysHoldNothing)
{
    OffsetPtr<float> pointer;
    EXPECT_TRUE(pointer.IsNull());
    EXPECT_EQ(pointer.Get(), nullptr);
    RecordArena arena;
    Clip* clip = kinetra_test::MakeClip(arena, {}, 0, {}, {});
    dynamic_array<uint8_t> bytes;
    ASSERT_TRUE(BuildBlob(*clip, NativeByteOrder(), true, bytes));
    // The root alone: nothing follows it.
    EXPECT_EQ(bytes.size(), (sizeof(Clip) + 15) & ~size_t(15));
    // A block built in native order can be read in place without loading, because its links are
    // relative to where they sit.
    const Clip* built = reinterpret_cast<const Clip*>(bytes.data());
    EXPECT_TRUE(built->m_StreamedClip.data.data.IsNull());
    EXPECT_TRUE(built->m_Binding.IsNull());
}

TEST(KinetraBlob, BuildCopyAndReadInBothByteOrders)
{
    RecordArena arena;
    const Clip* clip = MakeSampleClip(arena);
    // Whatever the host's own order is, one of the two rounds is foreign and makes the loader
    // convert, while the other loads native bytes.
    for (ByteOrder order : {ByteOrder::kLittleEndian, ByteOrder::kBigEndian})
    {
        SCOPED_TRACE(order == ByteOrder::kBigEndian ? "big endian" : "little endian");
        dynamic_array<uint8_t> bytes;
        ASSERT_TRUE(BuildBlob(*clip, order, true, bytes));
        memory::KinetraAllocator allocator;
        std::string error;
        Clip* loaded = LoadBlob<Clip>(bytes.data(), bytes.size(), order, allocator, &error);
        ASSERT_NE(loaded, nullptr) << error;
        ExpectSameClip(*clip, *loaded);
        // A byte copy elsewhere reads the same: no member holds an address.
        Clip* copy = CopyBlob(loaded, bytes.size(), allocator);
        // Overwriting the source before checking the copy exposes any link that still leads back
        // into the old block. With the source left intact, such a link would go unnoticed.
        std::memset(static_cast<void*>(loaded), 0xAB, bytes.size());
        ExpectSameClip(*clip, *copy);
        allocator.Deallocate(loaded);
        allocator.Deallocate(copy);
    }
}

TEST(KinetraBlob, ForeignOrderSwapsEveryWord)
{
    RecordArena arena;
    const Clip* clip = MakeSampleClip(arena);
    dynamic_array<uint8_t> native, foreign;
    const ByteOrder other =
        NativeByteOrder() == ByteOrder::kLittleEndian ? ByteOrder::kBigEndian : ByteOrder::kLittleEndian;
    ASSERT_TRUE(BuildBlob(*clip, NativeByteOrder(), true, native));
    ASSERT_TRUE(BuildBlob(*clip, other, true, foreign));
    ASSERT_EQ(native.size(), foreign.size());
    // The curve count of the streamed clip, at offset 16, reversed.
    uint32_t a, b;
    std::memcpy(&a, native.data() + 16, 4);
    std::memcpy(&b, foreign.data() + 16, 4);
    EXPECT_EQ(a, 2u);
    // The count 2 is 0x00000002 in native order, so the foreign block must read as 0x02000000
    // here.
    EXPECT_EQ(b, __builtin_bswap32(2u));
}

TEST(KinetraBlob, SharingDropsRepeatedLeafBlocks)
{
    RecordArena arena;
    // One frame of four dense curves and four constants hold the same floats, 1 to 4, so both
    // arrays come out as the same 16 bytes and can share one copy.
    Clip* clip = kinetra_test::MakeClip(arena, {}, 0, {1, 4, 1, 0, {1, 2, 3, 4}}, {1, 2, 3, 4});
    dynamic_array<uint8_t> shared, unshared;
    ASSERT_TRUE(BuildBlob(*clip, NativeByteOrder(), true, shared));
    ASSERT_TRUE(BuildBlob(*clip, NativeByteOrder(), false, unshared));
    // Sharing saves exactly one array of four floats at 4 bytes each.
    EXPECT_EQ(unshared.size() - shared.size(), 16u);
    const Clip* built = reinterpret_cast<const Clip*>(shared.data());
    EXPECT_EQ(built->m_DenseClip.m_SampleArray.begin(), built->m_ConstantClip.data.begin());
    memory::KinetraAllocator allocator;
    std::string error;
    // The loader has to accept two float arrays on exactly the same bytes, even though it refuses
    // other overlaps as damage.
    Clip* loaded = LoadBlob<Clip>(shared.data(), shared.size(), NativeByteOrder(), allocator, &error);
    ASSERT_NE(loaded, nullptr) << error;
    EXPECT_EQ(loaded->m_ConstantClip.data[3], 4.0f);
    allocator.Deallocate(loaded);
}

TEST(KinetraBlob, DamagedBlocksAreRefusedWithAReason)
{
    RecordArena arena;
    dynamic_array<uint8_t> good;
    // Built without sharing, so each array has bytes of its own and a case damages just the part
    // it aims at.
    ASSERT_TRUE(BuildBlob(*MakeSampleClip(arena), NativeByteOrder(), false, good));
    ASSERT_EQ(LoadError(good, NativeByteOrder()), "");
    // Clip layout: streamed data {count 0, offset 8}, curveCount 16, dense
    // 24..55 with its samples {count 40, offset 48}, constants {56, 64},
    // binding 72.
    struct Case
    {
        const char* what;
        void (*damage)(dynamic_array<uint8_t>&);
        const char* reason;
    };
    // A link's target is its own position plus the stored value. At position 8, the value -9 leads
    // to -1, just before the block, and 89 leads to 97, which is not a multiple of 4. At position
    // 64, the value -48 leads to 16, inside the root.
    const Case cases[] = {
        {"offset past the end", [](dynamic_array<uint8_t>& b) { PutInt64(b, 8, int64_t(b.size())); },
         "leaves the block"},
        {"offset before the start", [](dynamic_array<uint8_t>& b) { PutInt64(b, 8, -9); }, "leaves the block"},
        {"misaligned target", [](dynamic_array<uint8_t>& b) { PutInt64(b, 8, 89); }, "not aligned"},
        {"count past the end",
         [](dynamic_array<uint8_t>& b)
         {
             // 2^30 elements of 4 bytes are 2^32 bytes, which wraps to 0 in 32-bit arithmetic. The
             // size check therefore has to be done in a wider type to catch this.
             const uint32_t count = 1u << 30;
             std::memcpy(b.data(), &count, 4);
         },
         "run past the block"},
        {"elements without an offset", [](dynamic_array<uint8_t>& b) { PutInt64(b, 64, 0); }, "has no elements"},
        {"a region inside the root", [](dynamic_array<uint8_t>& b) { PutInt64(b, 64, -48); }, "overlaps"},
        {"two arrays on one block, different types",
         [](dynamic_array<uint8_t>& b)
         {
             // The samples lie at 48 + samples. Seen from the streamed link at 8, the same place
             // is samples + 40, so the stream's words now start on the dense floats.
             int64_t samples;
             std::memcpy(&samples, b.data() + 48, 8);
             PutInt64(b, 8, samples + 40);
         },
         "overlaps"},
        {"streamed key of a curve the clip lacks",
         [](dynamic_array<uint8_t>& b)
         {
             // The stream starts at 8 + words with a frame's time and key count, 4 bytes each. The
             // first key's curve index follows 8 bytes in, and 7 is out of range for two streamed
             // curves.
             int64_t words;
             std::memcpy(&words, b.data() + 8, 8);
             const uint32_t curve = 7;
             std::memcpy(b.data() + 8 + words + 8, &curve, 4);
         },
         "names curve 7"},
        {"dense samples short of frames x curves",
         [](dynamic_array<uint8_t>& b)
         {
             // Four frames of two curves would need eight samples, but only six are stored.
             const int32_t frames = 4;
             std::memcpy(b.data() + 24, &frames, 4);
         },
         "do not fit"},
        {"binding slot outside its kind",
         [](dynamic_array<uint8_t>& b)
         {
             // Follows two links: from 72 to the binding, then from the link 8 bytes into the
             // binding to its slots. The index sits 12 bytes into the first slot, and 6 is one
             // past the last valid index of six floats.
             int64_t binding;
             std::memcpy(&binding, b.data() + 72, 8);
             int64_t slots;
             std::memcpy(&slots, b.data() + 72 + binding + 8, 8);
             const uint32_t index = 6;
             std::memcpy(b.data() + 72 + binding + 8 + slots + 12, &index, 4);
         },
         "has index 6 of 6"},
        {"cut short", [](dynamic_array<uint8_t>& b) { b.resize_uninitialized(40); }, "smaller"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Each case damages a new copy, so the reason found belongs to that case alone.
        dynamic_array<uint8_t> bytes = good;
        c.damage(bytes);
        const std::string error = LoadError(bytes, NativeByteOrder());
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
}

using kinetra_test::VectorOutput;

// The engine array gives the bytes a fresh vector gives, for every clip
// shape, byte order and sharing, also when it is reused after a larger blob
// has left its bytes in the storage: padding and gaps must come out as 0.
TEST(KinetraBlob, EngineArrayOutputMatchesAVectorByteForByte)
{
    RecordArena arena;
    struct Case
    {
        const char* what;
        const Clip* clip;
    };
    // The odd lengths come from 28 bytes of stream, 12 of samples and 4 of constants. None is a
    // multiple of 16, so the output has gaps to fill.
    const Case cases[] = {
        {"no curves", kinetra_test::MakeClip(arena, {}, 0, {}, {})},
        {"streamed, dense, constant and binding", MakeSampleClip(arena)},
        {"repeated leaf blocks", kinetra_test::MakeClip(arena, {}, 0, {1, 4, 1, 0, {1, 2, 3, 4}}, {1, 2, 3, 4})},
        {"odd lengths", kinetra_test::MakeClip(arena, {{0, {{0, 0, 0, 1, 0}}}}, 1, {1, 3, 1, 0, {1, 2, 3}}, {5})},
    };
    dynamic_array<uint8_t> reused;
    for (const Case& c : cases)
        for (ByteOrder order : {ByteOrder::kLittleEndian, ByteOrder::kBigEndian})
            for (bool share : {true, false})
            {
                SCOPED_TRACE(std::string(c.what) + (order == ByteOrder::kBigEndian ? ", big" : ", little") +
                             (share ? ", shared" : ", unshared"));
                // Leave non-zero bytes of a larger blob in the reused storage.
                ASSERT_TRUE(BuildBlob(*MakeSampleClip(arena), order, false, reused));
                // The sample blob contains zeros itself. Filling it with 0xA5 makes sure that a
                // gap the builder forgets to write shows up as a difference.
                std::memset(reused.data(), 0xA5, reused.size());
                ASSERT_TRUE(BuildBlob(*c.clip, order, share, reused));
                dynamic_array<uint8_t> fresh;
                ASSERT_TRUE(BuildBlob(*c.clip, order, share, fresh));
                VectorOutput vector;
                ASSERT_TRUE(BuildBlob(*c.clip, order, share, vector));
                // The sizes are asserted first because the comparisons below read vector.size()
                // bytes from all three outputs.
                ASSERT_EQ(fresh.size(), vector.size());
                ASSERT_EQ(reused.size(), vector.size());
                EXPECT_EQ(std::memcmp(fresh.data(), vector.data(), vector.size()), 0);
                EXPECT_EQ(std::memcmp(reused.data(), vector.data(), vector.size()), 0);
            }
}
