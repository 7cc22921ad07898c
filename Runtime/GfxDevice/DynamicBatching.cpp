/*
 * Merges runs of mesh nodes into fewer draws, and draws a node alone where it cannot.
 * DrawBatchedNodes sends nodes of one static batch as ranges of a single draw, while small dynamic
 * meshes are transformed on the CPU into one vertex chunk. For those the device's begin, mesh and
 * end calls must come in that order, as they share the batching state: write pointers, counts and
 * the transform plan. The plan picks a vertex loop for a source layout, and the loops write the
 * packed layout that BatchLayout describes. Sprites have a simpler copy routine of their own.
 */
#include "Runtime/GfxDevice/DynamicBatching.h"

#include <cstddef>
#include <cstring>
#include <type_traits>
#include <immintrin.h>

#include "Runtime/Core/Pools/ThreadSharedObject.h"
#include "Runtime/GfxDevice/BatchTransformPlan.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "platform/system/MonotonicClock.h"

namespace
{
const uint32_t kBlockChannelsMask = 0x7Cu; // channels 2-6

int LowestBlockChannel(uint32_t mask)
{
    for (int c = kShaderChannelColor; c <= kShaderChannelTexCoord3; ++c)
        if ((mask & (1u << c)) != 0)
            return c;
    return -1;
}

int HighestBlockChannel(uint32_t mask)
{
    for (int c = kShaderChannelTexCoord3; c >= kShaderChannelColor; --c)
        if ((mask & (1u << c)) != 0)
            return c;
    return -1;
}

uint32_t ChannelBytes(const ChannelInfo& channel)
{
    return static_cast<uint32_t>(VertexChannelFormatSize(channel.format)) * channel.dimension;
}

// Counts just the masked channels, so the sum is the length of the source block when those
// channels lie side by side there.
uint32_t BlockBytes(const VertexChannelsLayout& layout, uint32_t mask)
{
    uint32_t bytes = 0;
    for (int c = kShaderChannelColor; c <= kShaderChannelTexCoord3; ++c)
        if ((mask & (1u << c)) != 0)
            bytes += ChannelBytes(layout.channels[c]);
    return bytes;
}

// With a stream offset of 0, a channel offset of 12 and a stride of 32, vertex 10 is found at 0 +
// 12 + 320 = 332 bytes from the data's start. The stride is written through a pointer that must
// not be null.
const uint8_t* ChannelStart(const BatchVertexData& source, int channel, uint32_t firstVertex, uint32_t* stride)
{
    const ChannelInfo& info = source.layout.channels[channel];
    // A stream number of 4 or more is read as stream 0, which keeps the lookups below to entries 0
    // to 3.
    const uint32_t stream = info.stream < 4 ? info.stream : 0;
    *stride = source.streamStrides[stream];
    return source.data + source.streamOffsets[stream] + info.offset + static_cast<size_t>(*stride) * firstVertex;
}

// The destination layout of a batch: position, normal, the block of
// channels 2-6, tangent, all in one stream.
VertexChannelsLayout BatchLayout(const VertexChannelsLayout& source, uint32_t mask, uint32_t* strideOut)
{
    VertexChannelsLayout layout;
    // The position is always present at offset 0, so the rest starts at 12. With a normal, a
    // 4-byte colour, an 8-byte texture coordinate and a tangent the offsets come to 12, 24, 28 and
    // 36, and the stride to 52.
    uint32_t offset = 12;
    layout.channels[kShaderChannelVertex] = ChannelInfo{0, 0, kChannelFormatFloat, 3};
    if ((mask & (1u << kShaderChannelNormal)) != 0)
    {
        layout.channels[kShaderChannelNormal] = ChannelInfo{0, 12, kChannelFormatFloat, 3};
        offset += 12;
    }
    for (int c = kShaderChannelColor; c <= kShaderChannelTexCoord3; ++c)
        if ((mask & (1u << c)) != 0)
        {
            layout.channels[c] = source.channels[c];
            layout.channels[c].stream = 0;
            layout.channels[c].offset = static_cast<uint8_t>(offset);
            offset += ChannelBytes(source.channels[c]);
        }
    if ((mask & (1u << kShaderChannelTangent)) != 0)
    {
        layout.channels[kShaderChannelTangent] = ChannelInfo{0, static_cast<uint8_t>(offset), kChannelFormatFloat, 4};
        offset += 16;
    }
    if (strideOut != nullptr)
        *strideOut = offset;
    return layout;
}

// The matrix is read by columns of four floats, so d[12] to d[14] are the translation. The bottom
// row is ignored and nothing is divided by w, so the matrix has to be affine.
void TransformPoint(const Matrix4x4f& m, const float* in, float* out)
{
    const float* d = m.GetPtr();
    out[0] = d[0] * in[0] + d[4] * in[1] + d[8] * in[2] + d[12];
    out[1] = d[1] * in[0] + d[5] * in[1] + d[9] * in[2] + d[13];
    out[2] = d[2] * in[0] + d[6] * in[1] + d[10] * in[2] + d[14];
}

// Leaves out the translation and does not normalise: under a matrix that scales by 2, a unit
// direction comes out with length 2.
void TransformDirection(const Matrix4x4f& m, const float* in, float* out)
{
    const float* d = m.GetPtr();
    out[0] = d[0] * in[0] + d[4] * in[1] + d[8] * in[2];
    out[1] = d[1] * in[0] + d[5] * in[1] + d[9] * in[2];
    out[2] = d[2] * in[0] + d[6] * in[1] + d[10] * in[2];
}
}

// The block is copied as one run of bytes, so a channel lying between two used ones has to travel
// with them. Bits 2 and 5 (0x24) become bits 2 to 5 (0x3C). Bits outside the block are kept, and a
// mask without block channels comes back unchanged.
uint32_t FillChannelGap(uint32_t mask)
{
    const int low = LowestBlockChannel(mask);
    const int high = HighestBlockChannel(mask);
    if (low < 0)
        return mask;
    for (int c = low; c <= high; ++c)
        mask |= 1u << c;
    return mask;
}

int CountChannels(uint32_t mask)
{
    // Eight bits: a short loop beats the library call a generic popcount
    // becomes without the instruction.
    int count = 0;
    // Each pass drops the lowest set bit, so 0x3C takes four passes. Bits above the eighth are not
    // counted.
    for (uint32_t bits = mask & 0xFFu; bits != 0; bits &= bits - 1)
        ++count;
    return count;
}

// Takes the stride from BatchLayout itself, so that the two cannot disagree.
uint32_t BatchVertexStride(const VertexChannelsLayout& layout, uint32_t channelMask)
{
    uint32_t stride = 0;
    BatchLayout(layout, channelMask, &stride);
    return stride;
}

namespace
{
// Adds offset to count indices eight at a time; a remainder is done as the
// last eight again, overlapping what was written (the source and the
// destination never overlap, so those indices come out the same).
void OffsetIndices(uint16_t* __restrict out, const uint16_t* __restrict in, uint32_t count, uint16_t offset)
{
    // Below eight indices the overlapping tail would start before the arrays, so they go one by
    // one.
    if (count < 8)
    {
        for (uint32_t i = 0; i < count; ++i)
            out[i] = static_cast<uint16_t>(in[i] + offset);
        return;
    }
    const __m128i add = _mm_set1_epi16(static_cast<short>(offset));
    auto eight = [&](uint32_t at)
    {
        const __m128i from = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + at));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + at), _mm_add_epi16(from, add));
    };
    uint32_t i = 0;
    // For 11 indices the loop does 0 to 7 and stops at 8, since 16 is past the end; the tail then
    // does 3 to 10.
    for (; i + 8 <= count; i += 8)
        eight(i);
    if (i != count)
        eight(count - 8);
}

// What CopyIndices writes for a mesh: a strip after the first in the chunk
// adds two degenerate indices, an odd strip repeats its last one.
uint32_t StripIndexCount(uint32_t indexCount, bool isStrip, bool joined)
{
    // A joined strip of 5 indices takes 5 + 2 + 1 = 8 and one of 4 takes 6. An empty strip adds
    // nothing, just as CopyIndices returns before it writes a join.
    if (!isStrip || indexCount == 0)
        return indexCount;
    return indexCount + (joined ? 2 : 0) + (indexCount & 1u);
}

inline uint32_t CopyIndices(uint16_t* destination, const uint16_t* source, uint32_t sourceByteOffset,
                            uint32_t indexCount, uint32_t firstVertex, uint32_t baseVertex, bool isStrip)
{
    const uint16_t* from = source + sourceByteOffset / 2;
    // The difference may be negative and is kept modulo 65536: base 10 and first vertex 100 give
    // 65446, and source index 103 then becomes 13.
    const uint16_t offset = static_cast<uint16_t>(baseVertex - firstVertex);
    uint32_t written = 0;
    if (indexCount == 0)
        return 0;
    // A base vertex other than 0 means that an earlier strip is in the chunk, so destination[-1]
    // must hold its last index. Repeating that index and then the new strip's first one leaves
    // just triangles without area between the two strips.
    if (isStrip && baseVertex != 0)
    {
        destination[0] = destination[-1];
        destination[1] = static_cast<uint16_t>(from[0] + offset);
        written = 2;
    }
    OffsetIndices(destination + written, from, indexCount, offset);
    written += indexCount;
    // With the repeat a strip takes an even number of indices, and a join takes two, so the next
    // strip starts at an even position and its triangles keep their winding.
    if (isStrip && (indexCount & 1u) != 0)
    {
        destination[written] = destination[written - 1];
        ++written;
    }
    return written;
}
}

// The result tells the caller how far to move its write pointer, up to 3 more than indexCount. For
// a strip with a nonzero base vertex the index before destination must already be written.
uint32_t CopyIndicesWithOffset(uint16_t* destination, const uint16_t* source, uint32_t sourceByteOffset,
                               uint32_t indexCount, uint32_t firstVertex, uint32_t baseVertex, bool isStrip)
{
    return CopyIndices(destination, source, sourceByteOffset, indexCount, firstVertex, baseVertex, isStrip);
}

namespace
{
// The matrix's columns in SSE registers: one multiply-add chain per
// point or direction. The narrow forms read and write a channel's three
// floats only (never past them: the last vertex of a chunk may end there);
// the wide forms move 16 bytes, for a read that stays inside the source
// vertex and a write whose fourth float a later channel overwrites.
struct AffineRows
{
    __m128 c0, c1, c2, c3;
    explicit AffineRows(const Matrix4x4f& matrix)
    {
        const float* d = matrix.GetPtr();
        c0 = _mm_loadu_ps(d);
        c1 = _mm_loadu_ps(d + 4);
        c2 = _mm_loadu_ps(d + 8);
        c3 = _mm_loadu_ps(d + 12);
    }
    template <bool kWide>
    static void Splat3(const uint8_t* at, __m128* x, __m128* y, __m128* z)
    {
        if (kWide)
        {
            // pshufd spreads a lane into a register of its own in one
            // instruction; shufps would need a copy of the source first.
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
            *x = _mm_castsi128_ps(_mm_shuffle_epi32(v, _MM_SHUFFLE(0, 0, 0, 0)));
            *y = _mm_castsi128_ps(_mm_shuffle_epi32(v, _MM_SHUFFLE(1, 1, 1, 1)));
            *z = _mm_castsi128_ps(_mm_shuffle_epi32(v, _MM_SHUFFLE(2, 2, 2, 2)));
            return;
        }
        float f[3];
        memcpy(f, at, 12);
        *x = _mm_set1_ps(f[0]);
        *y = _mm_set1_ps(f[1]);
        *z = _mm_set1_ps(f[2]);
    }
    template <bool kWide>
    static void Store3(uint8_t* at, __m128 v)
    {
        if (kWide)
        {
            _mm_storeu_ps(reinterpret_cast<float*>(at), v);
            return;
        }
        // The low half writes 8 bytes, movehl brings z down to the first lane and store_ss writes
        // its 4, so bytes from 12 on stay untouched.
        _mm_storel_pi(reinterpret_cast<__m64*>(at), v);
        _mm_store_ss(reinterpret_cast<float*>(at + 8), _mm_movehl_ps(v, v));
    }
    template <bool kWide>
    void Point(const uint8_t* in, uint8_t* out) const
    {
        __m128 x, y, z;
        Splat3<kWide>(in, &x, &y, &z);
        // The sum is grouped as x and y, then z and the translation. TransformInterleavedPaired
        // groups it alike; another grouping here could round differently, and the two would no
        // longer write the same bytes.
        const __m128 r =
            _mm_add_ps(_mm_add_ps(_mm_mul_ps(c0, x), _mm_mul_ps(c1, y)), _mm_add_ps(_mm_mul_ps(c2, z), c3));
        Store3<kWide>(out, r);
    }
    template <bool kWide>
    void Direction(const uint8_t* in, uint8_t* out) const
    {
        __m128 x, y, z;
        Splat3<kWide>(in, &x, &y, &z);
        const __m128 r = _mm_add_ps(_mm_add_ps(_mm_mul_ps(c0, x), _mm_mul_ps(c1, y)), _mm_mul_ps(c2, z));
        Store3<kWide>(out, r);
    }
    // A tangent's four floats: its direction transformed, its sign (w) kept.
    void Tangent(const uint8_t* in, uint8_t* out) const
    {
        __m128 x, y, z;
        // The wide read fits because a tangent has four floats, 16 bytes.
        Splat3<true>(in, &x, &y, &z);
        const __m128 source = _mm_loadu_ps(reinterpret_cast<const float*>(in));
        const __m128 r = _mm_add_ps(_mm_add_ps(_mm_mul_ps(c0, x), _mm_mul_ps(c1, y)), _mm_mul_ps(c2, z));
        const __m128 zw = _mm_unpackhi_ps(r, source); // r.z, source.z, r.w, source.w
        // Takes lanes 0 and 1 of r, then lanes 0 and 3 of zw: r.x, r.y, r.z and the source's w.
        _mm_storeu_ps(reinterpret_cast<float*>(out), _mm_shuffle_ps(r, zw, _MM_SHUFFLE(3, 0, 1, 0)));
    }
};

// Copies the block of colour and texture-coordinate channels of every
// vertex in a loop of its own, its size chosen once per mesh: inside the
// transform loop the size switch cost more than the copy, and the
// transform's registers spilled around it.
template <uint32_t kBytes>
void CopyBlockStrided(uint8_t* to, uint32_t toStride, const uint8_t* from, uint32_t fromStride, uint32_t count)
{
    for (uint32_t v = 0; v < count; ++v, to += toStride, from += fromStride)
        memcpy(to, from, kBytes);
}

void CopyBlocks(uint8_t* to, uint32_t toStride, const uint8_t* from, uint32_t fromStride, uint32_t bytes,
                uint32_t count)
{
    switch (bytes)
    {
    case 4:
        return CopyBlockStrided<4>(to, toStride, from, fromStride, count);
    case 8:
        return CopyBlockStrided<8>(to, toStride, from, fromStride, count);
    case 12:
        return CopyBlockStrided<12>(to, toStride, from, fromStride, count);
    case 16:
        return CopyBlockStrided<16>(to, toStride, from, fromStride, count);
    case 20:
        return CopyBlockStrided<20>(to, toStride, from, fromStride, count);
    case 24:
        return CopyBlockStrided<24>(to, toStride, from, fromStride, count);
    default:
        for (uint32_t v = 0; v < count; ++v, to += toStride, from += fromStride)
            memcpy(to, from, bytes);
    }
}

// Each channel has its own pointer and stride, so they may lie in separate streams. The block is
// left to the caller, which must copy it after this loop: a wide store of the last three-float
// channel spills 4 bytes into the block's place.
template <bool kNormals, bool kTangents, bool kWide>
void TransformStrided(uint8_t* destination, const AffineRows& rows, uint32_t vertexCount, uint32_t stride,
                      const uint8_t* positions, uint32_t positionStride, const uint8_t* normals, uint32_t normalStride,
                      uint32_t normalAt, const uint8_t* tangents, uint32_t tangentStride, uint32_t tangentAt)
{
    for (uint32_t v = 0; v < vertexCount; ++v)
    {
        // With wide moves the order matters: the position's fourth float lands on the normal's
        // first, so the normal has to be written after it.
        rows.Point<kWide>(positions, destination);
        positions += positionStride;
        if (kNormals)
        {
            rows.Direction<kWide>(normals, destination + normalAt);
            normals += normalStride;
        }
        if (kTangents)
        {
            rows.Tangent(tangents, destination + tangentAt);
            tangents += tangentStride;
        }
        destination += stride;
    }
}

// The usual mesh: every channel read at one stride (one interleaved stream),
// so one source pointer serves them all at fixed distances, and moves of 16
// bytes fit. A block of a common size is copied in the same pass as the
// transform; another size is copied after it.
template <uint32_t kBlockAt, bool kTangents, uint32_t kBlockBytes>
struct InterleavedWalk
{
    // end is one stride past the last vertex: 10 vertices of 36 bytes end at destination + 360.
    // The loops stop on equality, so they must move by exactly this stride; a count of 0 stops
    // them at once.
    InterleavedWalk(const BatchTransformPlan& plan, uint8_t* destination, uint32_t vertexCount)
        : stride(plan.stride), sourceStride(plan.sourceStride), tangentAt(plan.tangentAt),
          otherBlockBytes(kBlockBytes == 0 ? plan.blockBytes : 0), normalFrom(plan.normalFrom),
          blockFrom(plan.blockFrom), tangentFrom(plan.tangentFrom),
          end(destination + static_cast<size_t>(plan.stride) * vertexCount)
    {
    }
    // What follows the position and normal of a vertex.
    void BlockAndTangent(const AffineRows& rows, const uint8_t* from, uint8_t* to) const
    {
        if (kBlockBytes != 0)
            memcpy(to + kBlockAt, from + blockFrom, kBlockBytes);
        if (kTangents)
            rows.Tangent(from + tangentFrom, to + tangentAt);
    }
    void OtherBlocks(uint8_t* destination, const uint8_t* source, uint32_t vertexCount) const
    {
        // Serves block sizes without a loop of their own, such as 20 bytes. Without a block the
        // size is 0 and nothing is copied.
        if (otherBlockBytes != 0)
            CopyBlocks(destination + kBlockAt, stride, source + blockFrom, sourceStride, otherBlockBytes, vertexCount);
    }

    uint32_t stride, sourceStride, tangentAt, otherBlockBytes;
    ptrdiff_t normalFrom, blockFrom, tangentFrom;
    const uint8_t* end;
};

template <bool kNormals, bool kTangents, uint32_t kBlockBytes>
void TransformInterleaved(uint8_t* destination, const uint8_t* source, uint32_t vertexCount, const Matrix4x4f& matrix,
                          const BatchTransformPlan& plan)
{
    // The block starts at 24 behind a normal and at 12 without one, which has to match blockAt in
    // the plan.
    const InterleavedWalk<kNormals ? 24 : 12, kTangents, kBlockBytes> walk(plan, destination, vertexCount);
    const AffineRows rows(matrix);
    const uint8_t* from = source;
    for (uint8_t* to = destination; to != walk.end; to += walk.stride, from += walk.sourceStride)
    {
        // A wide store spills one float past its channel, so destination order is kept: the normal
        // covers the position's spill, then the block or tangent covers the last one.
        rows.Point<true>(from, to);
        if (kNormals)
            rows.Direction<true>(from + walk.normalFrom, to + 12);
        walk.BlockAndTangent(rows, from, to);
    }
    // Must come after the loop, whose wide stores would otherwise overwrite the first 4 bytes of
    // the blocks.
    walk.OtherBlocks(destination, source, vertexCount);
}

// TransformInterleaved with normals for processors with 256-bit lanes: a
// vertex's position and normal side by side in one register, each half
// under the same matrix columns. The normal's half adds -0 where the
// position's adds the translation: x + -0 is x for every x (and -0 stays
// -0), so with the same multiplies and adds in the same order and no fused
// multiply-add the bytes are those of the SSE2 form.
template <bool kTangents, uint32_t kBlockBytes>
__attribute__((target("avx"))) void TransformInterleavedPaired(uint8_t* destination, const uint8_t* source,
                                                               uint32_t vertexCount, const Matrix4x4f& matrix,
                                                               const BatchTransformPlan& plan)
{
    const InterleavedWalk<24, kTangents, kBlockBytes> walk(plan, destination, vertexCount);
    const AffineRows rows(matrix);
    const float* d = matrix.GetPtr();
    // The same column goes into both halves, so one multiply serves the position and the normal.
    const __m256 c0 = _mm256_broadcast_ps(reinterpret_cast<const __m128*>(d));
    const __m256 c1 = _mm256_broadcast_ps(reinterpret_cast<const __m128*>(d + 4));
    const __m256 c2 = _mm256_broadcast_ps(reinterpret_cast<const __m128*>(d + 8));
    const __m256 c3 = _mm256_insertf128_ps(_mm256_castps128_ps256(_mm_loadu_ps(d + 12)), _mm_set1_ps(-0.0f), 1);
    const uint8_t* from = source;
    for (uint8_t* to = destination; to != walk.end; to += walk.stride, from += walk.sourceStride)
    {
        // Lower half the position, upper half the normal, with four floats read for each.
        // MakeTransformPlan picks this loop just where those reads end inside the source vertex.
        const __m256 v =
            _mm256_insertf128_ps(_mm256_castps128_ps256(_mm_loadu_ps(reinterpret_cast<const float*>(from))),
                                 _mm_loadu_ps(reinterpret_cast<const float*>(from + walk.normalFrom)), 1);
        // The permute works within each half, so it spreads the position's x below and the
        // normal's x above in one step.
        const __m256 r =
            _mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(c0, _mm256_permute_ps(v, _MM_SHUFFLE(0, 0, 0, 0))),
                                        _mm256_mul_ps(c1, _mm256_permute_ps(v, _MM_SHUFFLE(1, 1, 1, 1)))),
                          _mm256_add_ps(_mm256_mul_ps(c2, _mm256_permute_ps(v, _MM_SHUFFLE(2, 2, 2, 2))), c3));
        // The normal's 16 bytes after the position's: its fourth float goes
        // where the block or the tangent is written next.
        _mm_storeu_ps(reinterpret_cast<float*>(to), _mm256_castps256_ps128(r));
        _mm_storeu_ps(reinterpret_cast<float*>(to + 12), _mm256_extractf128_ps(r, 1));
        walk.BlockAndTangent(rows, from, to);
    }
    walk.OtherBlocks(destination, source, vertexCount);
}

// Before the processor is known (a static initialiser elsewhere running
// first) this reads false and the SSE2 form serves, with the same bytes.
const bool kHasPairedLanes = []
{
    // Fills the processor data that the query below reads; this runs during static initialisation,
    // when it may not be filled yet.
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx") != 0;
}();

template <uint32_t kBlockBytes>
BatchTransformPlan::Transform InterleavedFor(bool normals, bool tangents)
{
    // Without a normal the upper half would have nothing to carry, so there are no paired loops
    // for that case. Tested first, because the SSE forms below also accept meshes with normals.
    if (normals && kHasPairedLanes)
        return tangents ? TransformInterleavedPaired<true, kBlockBytes>
                        : TransformInterleavedPaired<false, kBlockBytes>;
    if (normals && tangents)
        return TransformInterleaved<true, true, kBlockBytes>;
    if (normals)
        return TransformInterleaved<true, false, kBlockBytes>;
    if (tangents)
        return TransformInterleaved<false, true, kBlockBytes>;
    return TransformInterleaved<false, false, kBlockBytes>;
}

// The source position, normal, tangent and block channels' byte offsets
// from the data's start and their strides.
struct SourceChannel
{
    uint32_t from = 0;
    uint32_t stride = 0;
};

// Measured at vertex 0, so that one plan serves any first vertex; TransformWithPlan adds that
// vertex's distance.
SourceChannel SourceChannelOf(const BatchVertexData& source, int channel)
{
    uint32_t stride = 0;
    const uint8_t* start = ChannelStart(source, channel, 0, &stride);
    return {static_cast<uint32_t>(start - source.data), stride};
}

// Records what the plan was made from, then the destination offsets, then a loop if one suits. It
// keeps distances from the data's start and no pointer to the vertices, so meshes with equal
// layouts and streams can share it.
void MakeTransformPlan(const BatchVertexData& source, uint32_t channelMask, BatchTransformPlan* plan)
{
    plan->made = true;
    plan->channelMask = channelMask;
    plan->layout = source.layout;
    memcpy(plan->streamOffsets, source.streamOffsets, sizeof(plan->streamOffsets));
    memcpy(plan->streamStrides, source.streamStrides, sizeof(plan->streamStrides));
    // Null stands for TransformGeneral and stays if the tests below return early.
    plan->transform = nullptr;

    const bool normals = (channelMask & (1u << kShaderChannelNormal)) != 0;
    const bool tangents = (channelMask & (1u << kShaderChannelTangent)) != 0;
    const int lowBlock = LowestBlockChannel(channelMask);
    const uint32_t blockBytes = lowBlock >= 0 ? BlockBytes(source.layout, channelMask) : 0;
    // BatchLayout's offsets, worked out directly: position, normal, the
    // block, tangent, packed in that order.
    plan->blockBytes = blockBytes;
    // A normal, a 12-byte block and a tangent give 24, 36 and a stride of 52. These must agree
    // with BatchLayout, from which the vertex declaration and the chunk's stride are made.
    plan->blockAt = normals ? 24 : 12;
    plan->tangentAt = plan->blockAt + blockBytes;
    plan->stride = plan->tangentAt + (tangents ? 16 : 0);

    const SourceChannel position = SourceChannelOf(source, kShaderChannelVertex);
    // An absent channel borrows the position's entry, so that its stride passes the comparison
    // below.
    const SourceChannel normal = normals ? SourceChannelOf(source, kShaderChannelNormal) : position;
    const SourceChannel tangent = tangents ? SourceChannelOf(source, kShaderChannelTangent) : position;
    const SourceChannel block = blockBytes != 0 ? SourceChannelOf(source, lowBlock) : position;
    plan->positionFrom = position.from;
    plan->sourceStride = position.stride;
    // The unsigned difference wraps and the cast makes it signed again: a normal at 0 and a
    // position at 12 give -12.
    plan->normalFrom = static_cast<int32_t>(normal.from - position.from);
    plan->blockFrom = static_cast<int32_t>(block.from - position.from);
    plan->tangentFrom = static_cast<int32_t>(tangent.from - position.from);
    // 16-byte moves when every position and normal read stays inside its
    // source vertex and something is written after the last three-float
    // channel; one pointer when every channel has the position's stride.
    const bool wide = source.layout.channels[kShaderChannelVertex].offset + 16u <= position.stride &&
                      (!normals || source.layout.channels[kShaderChannelNormal].offset + 16u <= normal.stride) &&
                      plan->stride > (normals ? 24u : 12u);
    // Streams need not be the same: channels of separate streams with one stride also move in
    // step, at fixed distances.
    const bool oneStride =
        normal.stride == position.stride && tangent.stride == position.stride && block.stride == position.stride;
    // Position and normal alone, 24 bytes a vertex, end here: a wide read of the normal at 12
    // would need 28 bytes.
    if (!wide || !oneStride)
        return;
    switch (blockBytes)
    {
    case 8:
        plan->transform = InterleavedFor<8>(normals, tangents);
        break;
    case 12:
        plan->transform = InterleavedFor<12>(normals, tangents);
        break;
    case 16:
        plan->transform = InterleavedFor<16>(normals, tangents);
        break;
    default:
        plan->transform = InterleavedFor<0>(normals, tangents);
        break;
    }
}

bool PlanFits(const BatchTransformPlan& plan, const BatchVertexData& source, uint32_t channelMask)
{
    // An unfilled plan fails on made before anything is compared. The rest covers what
    // MakeTransformPlan takes from the source; the data pointer is not part of it, as it cancels
    // out of the distances.
    return plan.made && plan.channelMask == channelMask &&
           memcmp(&plan.layout, &source.layout, sizeof(plan.layout)) == 0 &&
           memcmp(plan.streamOffsets, source.streamOffsets, sizeof(plan.streamOffsets)) == 0 &&
           memcmp(plan.streamStrides, source.streamStrides, sizeof(plan.streamStrides)) == 0;
}

// The general path: each channel through its own pointer and stride.
void TransformGeneral(uint8_t* destination, const Matrix4x4f& matrix, const BatchVertexData& source,
                      uint32_t firstVertex, uint32_t vertexCount, const BatchTransformPlan& plan)
{
    const uint32_t channelMask = plan.channelMask;
    const bool normals = (channelMask & (1u << kShaderChannelNormal)) != 0;
    const bool tangents = (channelMask & (1u << kShaderChannelTangent)) != 0;
    const int lowBlock = LowestBlockChannel(channelMask);
    const uint32_t blockBytes = plan.blockBytes, blockAt = plan.blockAt, tangentAt = plan.tangentAt,
                   stride = plan.stride;
    const uint32_t normalAt = 12;

    uint32_t positionStride = 0, normalStride = 0, tangentStride = 0, blockStride = 0;
    const uint8_t* positions = ChannelStart(source, kShaderChannelVertex, firstVertex, &positionStride);
    const uint8_t* normalsIn =
        normals ? ChannelStart(source, kShaderChannelNormal, firstVertex, &normalStride) : nullptr;
    const uint8_t* tangentsIn =
        tangents ? ChannelStart(source, kShaderChannelTangent, firstVertex, &tangentStride) : nullptr;
    const uint8_t* block =
        lowBlock >= 0 && blockBytes != 0 ? ChannelStart(source, lowBlock, firstVertex, &blockStride) : nullptr;
    const AffineRows rows(matrix);
    auto run = [&](auto transform)
    {
        transform(destination, rows, vertexCount, stride, positions, positionStride, normalsIn, normalStride, normalAt,
                  tangentsIn, tangentStride, tangentAt);
    };
    // Wide moves when every position and normal read stays inside its source
    // vertex and something is written after the last three-float channel.
    const bool wide = source.layout.channels[kShaderChannelVertex].offset + 16u <= positionStride &&
                      (!normals || source.layout.channels[kShaderChannelNormal].offset + 16u <= normalStride) &&
                      stride > (normals ? 24u : 12u);
    auto runWith = [&](auto wideMoves)
    {
        // The tag's type carries the run-time choice into a template argument. With the flags
        // below it picks one of eight loops, so that no vertex tests them.
        constexpr bool kWide = decltype(wideMoves)::value;
        if (normals && tangents)
            run(TransformStrided<true, true, kWide>);
        else if (normals)
            run(TransformStrided<true, false, kWide>);
        else if (tangents)
            run(TransformStrided<false, true, kWide>);
        else
            run(TransformStrided<false, false, kWide>);
    };
    if (wide)
        runWith(std::true_type());
    else
        runWith(std::false_type());
    // Comes last, so that the block covers the float that a wide store left at its start.
    if (block != nullptr)
        CopyBlocks(destination + blockAt, stride, block, blockStride, blockBytes, vertexCount);
}

void TransformWithPlan(uint8_t* destination, const Matrix4x4f& matrix, const BatchVertexData& source,
                       uint32_t firstVertex, uint32_t vertexCount, const BatchTransformPlan& plan)
{
    // A chosen loop gets a pointer already at the first vertex: positionFrom 0, stride 32 and
    // first vertex 10 start it at byte 320. The other channels follow by their distances from
    // there.
    if (plan.transform != nullptr)
        plan.transform(destination,
                       source.data + plan.positionFrom + static_cast<size_t>(plan.sourceStride) * firstVertex,
                       vertexCount, matrix, plan);
    else
        TransformGeneral(destination, matrix, source, firstVertex, vertexCount, plan);
}
}

uint32_t TransformBatchVertices(uint8_t* destination, const Matrix4x4f& matrix, const BatchVertexData& source,
                                uint32_t firstVertex, uint32_t vertexCount, uint32_t channelMask,
                                uint32_t transformFlags)
{
    (void)transformFlags;
    // Makes a plan on each call, where DynamicBatchMesh keeps one between meshes. The destination
    // must have room for vertexCount vertices of BatchVertexStride bytes.
    BatchTransformPlan plan;
    MakeTransformPlan(source, channelMask, &plan);
    TransformWithPlan(destination, matrix, source, firstVertex, vertexCount, plan);
    return vertexCount;
}

// Position 12, colour 4 and texture coordinate 8 make 24 bytes; a normal makes it 36, and a
// tangent as well 52. The tangent bit counts just together with the normal bit.
uint32_t SpriteBatchStride(uint32_t channelFlags)
{
    const bool normal = (channelFlags & (1u << 1)) != 0;
    const bool tangent = normal && (channelFlags & (1u << 7)) != 0;
    return 12 + (normal ? 12 : 0) + (tangent ? 16 : 0) + 4 + 8;
}

// Source and destination vertices share the layout that SpriteBatchStride measures. Both write
// pointers are references and end up past what was written, so further calls append; indexOffset
// shifts the indices to where this sprite's vertices begin.
void TransformAndCopySpriteBatch(uint8_t*& vertexWrite, uint16_t*& indexWrite, uint32_t channelFlags,
                                 const Matrix4x4f& matrix, const uint8_t* sourceVertices, uint32_t vertexCount,
                                 const uint16_t* sourceIndices, uint32_t indexCount, uint32_t color,
                                 uint16_t indexOffset)
{
    const bool normal = (channelFlags & (1u << 1)) != 0;
    const bool tangent = normal && (channelFlags & (1u << 7)) != 0;
    const uint32_t stride = SpriteBatchStride(channelFlags);
    for (uint32_t v = 0; v < vertexCount; ++v)
    {
        const uint8_t* in = sourceVertices + static_cast<size_t>(stride) * v;
        uint8_t* out = vertexWrite;
        float value[4];
        float result[3];
        memcpy(value, in, 12);
        TransformPoint(matrix, value, result);
        memcpy(out, result, 12);
        uint32_t at = 12;
        if (normal)
        {
            memcpy(value, in + at, 12);
            TransformDirection(matrix, value, result);
            memcpy(out + at, result, 12);
            at += 12;
        }
        if (tangent)
        {
            memcpy(value, in + at, 16);
            TransformDirection(matrix, value, result);
            memcpy(out + at, result, 12);
            memcpy(out + at + 12, value + 3, 4);
            at += 16;
        }
        // The given colour replaces the source's, whose 4 bytes are skipped; the 8 bytes behind it
        // are copied unchanged.
        memcpy(out + at, &color, 4);
        memcpy(out + at + 4, in + at + 4, 8);
        vertexWrite += stride;
    }
    if (indexOffset == 0)
        memcpy(indexWrite, sourceIndices, indexCount * sizeof(uint16_t));
    else
        for (uint32_t i = 0; i < indexCount; ++i)
            indexWrite[i] = static_cast<uint16_t>(sourceIndices[i] + indexOffset);
    indexWrite += indexCount;
}

// Sets up the batch's state and asks for one chunk for all its meshes; DynamicBatchMesh holds them
// to these limits. The transform plan is not reset, so a batch with the same source layout can use
// the last one's.
void GfxDevice::BeginDynamicBatching(const ChannelAssigns& channels, uint32_t channelMask, uint32_t stride,
                                     VertexDeclaration* declaration, uint32_t maxVertices, uint32_t maxIndices,
                                     int topology)
{
    batching.startTime = GetAbsoluteTimeTicks();
    batching.channels = channels;
    batching.channelMask = channelMask;
    batching.stride = stride;
    batching.declaration = declaration;
    batching.maxVertices = maxVertices;
    // Each quad is written as two triangles, 4 indices becoming 6. Dividing first drops a partial
    // quad: 10 indices give 12.
    batching.maxIndices = topology == kPrimitiveQuads ? maxIndices / 4 * 6 : maxIndices;
    batching.topology = topology;
    batching.vertexCount = 0;
    batching.indexCount = 0;
    batching.meshCount = 0;
    batching.chunk = DynamicVBOChunkHandle();
    const int chunkTopology = topology == kPrimitiveQuads ? kPrimitiveTriangles : topology;
    batching.active =
        GetDynamicVBO().GetChunk(stride, maxVertices, batching.maxIndices, chunkTopology, &batching.chunk);
    // Without a chunk the write pointers are null and active is false, so DynamicBatchMesh and
    // EndDynamicBatching return at once.
    batching.vertexWrite = batching.active ? static_cast<uint8_t*>(batching.chunk.vertexPointer) : nullptr;
    batching.indexWrite = batching.active ? static_cast<uint16_t*>(batching.chunk.indexPointer) : nullptr;
    if (!batching.active)
        batching.chunk = DynamicVBOChunkHandle();
}

// Appends one mesh to the chunk. Both limits are tested before a byte is written, so a mesh that
// does not fit is left out whole and the counts stay true.
void GfxDevice::DynamicBatchMesh(const Matrix4x4f& matrix, const BatchVertexData& vertices, uint32_t firstVertex,
                                 uint32_t vertexCount, const uint16_t* indices, uint32_t indexCount,
                                 uint32_t transformFlags)
{
    if (!batching.active)
        return;
    // Never past what the chunk was granted for.
    if (batching.vertexCount + vertexCount > batching.maxVertices)
        return;
    uint32_t written;
    if (batching.topology == kPrimitiveQuads)
    {
        const uint32_t quads = indexCount / 4;
        if (batching.indexCount + quads * 6 > batching.maxIndices)
            return;
        // A mesh whose vertices start at 4, appended after 100 others, gets 96, and its index 4
        // becomes 100.
        const uint16_t offset = static_cast<uint16_t>(batching.vertexCount - firstVertex);
        for (uint32_t q = 0; q < quads; ++q)
        {
            const uint16_t* quad = indices + 4 * q;
            // Both triangles share the diagonal from corner 0 to 2 and keep the quad's winding.
            const uint16_t triangles[6] = {quad[0], quad[1], quad[2], quad[0], quad[2], quad[3]};
            for (int k = 0; k < 6; ++k)
                batching.indexWrite[6 * q + k] = static_cast<uint16_t>(triangles[k] + offset);
        }
        written = quads * 6;
    }
    else
    {
        const bool strip = batching.topology == kPrimitiveTriangleStrip;
        // Vertices already in the chunk decide the join here as the base vertex does in
        // CopyIndices, so the count tested is the count written.
        if (batching.indexCount + StripIndexCount(indexCount, strip, batching.vertexCount != 0) > batching.maxIndices)
            return;
        written = CopyIndices(batching.indexWrite, indices, 0, indexCount, firstVertex, batching.vertexCount, strip);
    }
    (void)transformFlags;
    // Meshes of a batch may differ in layout; a run with one layout makes the plan once.
    if (!PlanFits(batching.transformPlan, vertices, batching.channelMask))
        MakeTransformPlan(vertices, batching.channelMask, &batching.transformPlan);
    TransformWithPlan(batching.vertexWrite, matrix, vertices, firstVertex, vertexCount, batching.transformPlan);
    // The plan wrote with its own stride, and the pointer moves by the batch's. They agree because
    // DrawBatchedNodes admits just meshes whose block formats and channels match the head's.
    batching.vertexWrite += static_cast<size_t>(batching.stride) * vertexCount;
    batching.indexWrite += written;
    batching.vertexCount += vertexCount;
    batching.indexCount += written;
    ++batching.meshCount;
}

void GfxDevice::EndDynamicBatching(int transformType)
{
    if (!batching.active)
        return;
    DynamicVBO& vbo = GetDynamicVBO();
    // The counts written may be below those asked for. This precedes the draw, which still needs
    // the handle.
    vbo.ReleaseChunk(batching.chunk, batching.vertexCount, batching.indexCount);
    // The vertices already carry their world matrices; another matrix here would transform them
    // twice.
    SetWorldMatrixAndType(Matrix4x4f::identity, transformType);
    vbo.DrawChunk(batching.chunk, batching.channels, batching.channelMask, batching.declaration, nullptr);
    batching.chunk = DynamicVBOChunkHandle();
    stats.counters.dynamicBatchingTime += GetAbsoluteTimeTicks() - batching.startTime;
    // Quads went in as six indices each, so they count as triangles.
    const int topology = batching.topology == kPrimitiveQuads ? kPrimitiveTriangles : batching.topology;
    stats.counters.drawCalls.Add(1, batching.meshCount, PrimitiveCountOf(topology, batching.indexCount),
                                 batching.vertexCount);
    batching.active = false;
}

namespace
{
// Out-of-range indices go to the nearest sub-mesh: of three, -1 gives 0 and 5 gives 2. Null comes
// back when there are none, so callers must test it.
const BatchSubMesh* ClampedSubMesh(const BatchGeometry& mesh, int index)
{
    if (mesh.subMeshCount <= 0 || mesh.subMeshes == nullptr)
        return nullptr;
    if (index < 0)
        index = 0;
    if (index >= mesh.subMeshCount)
        index = mesh.subMeshCount - 1;
    return &mesh.subMeshes[index];
}

DrawBuffersRange RangeOf(const BatchSubMesh& sub, bool tessellation)
{
    DrawBuffersRange range;
    range.topology = sub.topology;
    range.firstIndex = sub.firstIndex;
    range.indexCount = sub.indexCount;
    range.firstVertex = sub.firstVertex;
    range.vertexCount = sub.vertexCount;
    // The triangle-list copy is drawn in place of a strip under tessellation, and in place of
    // quads without it; the vertex range stays the same.
    if ((tessellation && sub.topology == kPrimitiveTriangleStrip) || (!tessellation && sub.topology == kPrimitiveQuads))
    {
        range.topology = kPrimitiveTriangles;
        range.firstIndex = sub.triangleFirstIndex;
        range.indexCount = sub.triangleIndexCount;
    }
    return range;
}

// Allows for the most a joined strip can add, two join indices and one repeat. A strip of 4 counts
// 7 and writes 6, so the estimate is never too low.
uint32_t BatchIndexCost(const BatchSubMesh& sub, bool first)
{
    return sub.indexCount + (sub.topology == kPrimitiveTriangleStrip && !first ? 3 : 0);
}

VertexDeclaration* DeclarationFor(GfxDevice& device, const VertexChannelsLayout& layout, uint32_t mask)
{
    VertexChannelsLayout used = layout;
    for (int c = 0; c < kShaderChannelCount; ++c)
        if ((mask & (1u << c)) == 0)
            used.channels[c] = ChannelInfo();
    return device.GetVertexDeclaration(used);
}

// Offsets and streams may differ, since the transform plan follows each source layout; the copied
// bytes must match the head's declaration.
bool SameBlockFormats(const BatchGeometry& a, const BatchGeometry& b, uint32_t usedMask)
{
    if (&a == &b)
        return true;
    for (int c = kShaderChannelColor; c <= kShaderChannelTexCoord3; ++c)
    {
        if ((usedMask & (1u << c)) == 0)
            continue;
        const ChannelInfo& x = a.vertices.layout.channels[c];
        const ChannelInfo& y = b.vertices.layout.channels[c];
        if (x.format != y.format || x.dimension != y.dimension)
            return false;
    }
    return true;
}

// The transform flags that tell a batched mesh's missing channels.
uint32_t MissingChannelFlags(uint32_t missing)
{
    uint32_t flags = 0;
    if (missing & (1u << kShaderChannelNormal))
        flags |= 1u << 0;
    if (missing & (1u << kShaderChannelColor))
        flags |= 1u << 1;
    if (missing & (1u << kShaderChannelTexCoord0))
        flags |= 1u << 2;
    if (missing & (1u << kShaderChannelTangent))
        flags |= 1u << 3;
    return flags;
}

void ApplyNodeProperties(GfxDevice& device, const BatchPass& pass, const BatchNode& node)
{
    if (node.propertyValues == nullptr)
        return;
    if (pass.sharedProperties)
        device.ApplySharedParameterValues(node.propertyValues);
    else
        device.ApplyParameterValues(node.propertyValues);
}
}

namespace
{
// The eligibility rules with the channel count worked out by the caller:
// a run of nodes counts it once, not once a node.
bool IsEligibleWithChannelCount(const BatchNode& node, uint32_t channelCount)
{
    if (node.mesh == nullptr || node.mesh->vertices.data == nullptr)
        return false;
    const uint32_t vertices = node.mesh->vertices.vertexCount;
    if (vertices > kDynamicBatchMaxVertices || vertices * channelCount > kDynamicBatchMaxChannelVertices)
        return false;
    const BatchSubMesh* sub = ClampedSubMesh(*node.mesh, node.subMeshIndex);
    // Line strips stay out: CopyIndices joins triangle strips alone, and line strips sharing one
    // index list would be linked by a line.
    if (sub == nullptr || sub->topology == kPrimitiveLineStrip)
        return false;
    const uint32_t indexCount = sub->indexCount + (sub->topology == kPrimitiveTriangleStrip ? 1 : 0);
    if (indexCount > kDynamicBatchSingleMaxIndices)
        return false;
    return (node.transformFlags & kTransformNoDynamicBatching) == 0 && !node.hasAdditionalStreams;
}
}

bool TessellationActive(const GfxDevice& device)
{
    return device.IsShaderActive(kShaderHull) || device.IsShaderActive(kShaderDomain);
}

bool IsDynamicBatchEligible(const BatchNode& node, uint32_t usedChannelMask)
{
    return IsEligibleWithChannelCount(node, static_cast<uint32_t>(CountChannels(usedChannelMask)));
}

void DrawBatchMeshRaw(GfxDevice& device, const ChannelAssigns& channels, const BatchGeometry& mesh, int subMeshIndex)
{
    if (mesh.vertexBuffer == nullptr)
        return;
    BatchSubMesh fallback;
    const BatchSubMesh* sub = ClampedSubMesh(mesh, subMeshIndex);
    if (sub == nullptr)
        sub = &fallback;
    // Quads go as their triangle list: the devices draw none.
    const DrawBuffersRange range = RangeOf(*sub, TessellationActive(device));
    if (range.indexCount == 0 && range.vertexCount == 0)
        return;
    VertexStreamSource stream;
    stream.buffer = mesh.vertexBuffer;
    stream.stride = mesh.vertices.streamStrides[0];
    device.DrawBuffers(mesh.indexBuffer, &stream, 1, &range, 1,
                       DeclarationFor(device, mesh.vertices.layout, channels.sourceMap), channels);
}

// Takes the run of nodes from i that can share a draw, draws it and goes on behind it. Static
// batches are tried first, then dynamic ones, then a single draw. Each branch moves i on by at
// least one, so the loop ends.
void DrawBatchedNodes(GfxDevice& device, const BatchPass& pass, const BatchNode* nodes, int count)
{
    if (count <= 0)
        return;
    ApplyNodeProperties(device, pass, nodes[0]);
    // Gap channels are copied too, so the filled mask is the one counted and compared.
    const uint32_t usedMask = FillChannelGap(pass.shaderChannelMask);
    const uint32_t usedChannels = static_cast<uint32_t>(CountChannels(usedMask));
    const bool tessellation = TessellationActive(device);
    int i = 0;
    while (i < count)
    {
        const BatchNode& head = nodes[i];
        if (head.mesh == nullptr || !head.mesh->buffersReady)
        {
            ++i;
            continue;
        }
        const BatchGeometry& headMesh = *head.mesh;
        const BatchSubMesh* headSub = ClampedSubMesh(headMesh, head.subMeshIndex);
        const uint32_t headChannels = headMesh.channelMask & usedMask;

        if (head.staticBatchIndex != 0 && headSub != nullptr)
        {
            dynamic_array<DrawBuffersRange> ranges(MemLabel::TempAlloc);
            uint32_t accumulated = BatchIndexCost(*headSub, true);
            int primitives = 0;
            int vertices = 0;
            int end = i;
            while (end < count)
            {
                const BatchNode& node = nodes[end];
                // The head skips these tests, so at least one range is gathered and end passes i.
                if (end > i)
                {
                    if (node.staticBatchIndex != head.staticBatchIndex || node.mesh == nullptr)
                        break;
                    const BatchSubMesh* sub = ClampedSubMesh(*node.mesh, node.subMeshIndex);
                    if (sub == nullptr || sub->topology != headSub->topology ||
                        node.mesh->vertexBuffer != headMesh.vertexBuffer ||
                        (node.mesh->channelMask & usedMask) != headChannels ||
                        accumulated + BatchIndexCost(*sub, false) > kStaticBatchMaxIndices)
                        break;
                    accumulated += BatchIndexCost(*sub, false);
                }
                const BatchSubMesh& sub = *ClampedSubMesh(*node.mesh, node.subMeshIndex);
                const DrawBuffersRange range = RangeOf(sub, tessellation);
                ranges.push_back(range);
                primitives += PrimitiveCountOf(range.topology, range.indexCount);
                vertices += static_cast<int>(sub.vertexCount);
                ++end;
            }
            // The head's matrix serves the whole run, so nodes with one static batch index must
            // share it.
            device.SetWorldMatrixAndType(head.worldMatrix, static_cast<int>(head.transformFlags));
            VertexStreamSource stream;
            stream.buffer = headMesh.vertexBuffer;
            stream.stride = headMesh.vertices.streamStrides[0];
            const int rangeCount = static_cast<int>(ranges.size());
            device.DrawBuffers(headMesh.indexBuffer, &stream, 1, ranges.data(), rangeCount,
                               DeclarationFor(device, headMesh.vertices.layout, pass.channels.sourceMap),
                               pass.channels);
            device.AddStaticBatchStats(primitives, vertices, rangeCount);
            i = end;
            continue;
        }

        // A null headSub fails the eligibility test, so the code inside can use it freely.
        if (pass.dynamicBatching && head.staticBatchIndex == 0 && IsEligibleWithChannelCount(head, usedChannels))
        {
            uint32_t totalVertices = headSub->vertexCount;
            // The head's own odd repeat is written too: the chunk holds it.
            uint32_t totalIndices =
                StripIndexCount(headSub->indexCount, headSub->topology == kPrimitiveTriangleStrip, false);
            int end = i + 1;
            // A node of the same mesh and sub-mesh as the one before it
            // passes the mesh's own tests as that one did.
            const BatchGeometry* passedMesh = &headMesh;
            int passedSubMesh = head.subMeshIndex;
            const BatchSubMesh* passedSub = headSub;
            while (end < count)
            {
                const BatchNode& node = nodes[end];
                // These belong to the node rather than its mesh, so they are tested even for a
                // repeated mesh.
                if ((node.transformFlags & kTransformNoDynamicBatching) != 0 || node.staticBatchIndex != 0 ||
                    node.mesh == nullptr || node.hasAdditionalStreams)
                    break;
                if (node.mesh != passedMesh || node.subMeshIndex != passedSubMesh)
                {
                    if (!IsEligibleWithChannelCount(node, usedChannels))
                        break;
                    passedSub = ClampedSubMesh(*node.mesh, node.subMeshIndex);
                    // One chunk has one topology, declaration and stride, so the mesh must match
                    // the head in all of these.
                    if (passedSub->topology != headSub->topology || !node.mesh->buffersReady ||
                        !SameBlockFormats(headMesh, *node.mesh, usedMask) ||
                        (node.mesh->channelMask & usedMask) != headChannels)
                        break;
                    passedMesh = node.mesh;
                    passedSubMesh = node.subMeshIndex;
                }
                // Two strips of 5 indices come to 6 for the head and 8 for the next, 14 in total,
                // which is what CopyIndices writes.
                const uint32_t indexCost = BatchIndexCost(*passedSub, false);
                if (totalVertices + passedSub->vertexCount > kDynamicBatchMaxTotalVertices ||
                    totalIndices + indexCost > kDynamicBatchMaxIndexCount)
                    break;
                totalVertices += passedSub->vertexCount;
                totalIndices += indexCost;
                ++end;
            }
            // A lone node is drawn from its own buffers, as merging would save no draw.
            if (end - i >= 2)
            {
                uint32_t stride = 0;
                const VertexChannelsLayout layout = BatchLayout(headMesh.vertices.layout, headChannels, &stride);
                device.BeginDynamicBatching(pass.channels, headChannels, stride,
                                            DeclarationFor(device, layout, headChannels), totalVertices, totalIndices,
                                            headSub->topology);
                // The sub-mesh and missing-channel flags of the mesh before,
                // for the nodes of the same mesh after it.
                const BatchGeometry* lastMesh = nullptr;
                int lastSubMesh = 0;
                const BatchSubMesh* sub = nullptr;
                uint32_t missingFlags = 0;
                for (int n = i; n < end; ++n)
                {
                    const BatchNode& node = nodes[n];
                    if (node.mesh != lastMesh || node.subMeshIndex != lastSubMesh)
                    {
                        lastMesh = node.mesh;
                        lastSubMesh = node.subMeshIndex;
                        sub = ClampedSubMesh(*node.mesh, node.subMeshIndex);
                        // Uses the shader's own mask, so a channel added to close a gap is not
                        // reported as missing.
                        missingFlags = MissingChannelFlags(pass.shaderChannelMask & ~node.mesh->channelMask);
                    }
                    // Vertices without indices would raise the base vertex and make the next
                    // strip's join read an index that was not written.
                    if (sub->vertexCount == 0 || sub->indexCount == 0 || node.mesh->indices == nullptr)
                        continue;
                    const uint32_t flags = (node.transformFlags & (1u << 4)) | missingFlags;
                    device.DynamicBatchMesh(node.worldMatrix, node.mesh->vertices, sub->firstVertex, sub->vertexCount,
                                            node.mesh->indices + sub->firstIndex, sub->indexCount, flags);
                    if (node.mesh->sharedData != nullptr)
                    {
                        // The reference added here is the one the device is asked to release, so
                        // the mesh's own stays.
                        node.mesh->sharedData->AddRef();
                        device.ReleaseSharedMeshData(node.mesh->sharedData);
                    }
                }
                device.EndDynamicBatching(0);
                i = end;
                continue;
            }
        }

        // Node 0 had its values applied before the loop.
        if (i > 0)
            ApplyNodeProperties(device, pass, head);
        device.SetWorldMatrixAndType(head.worldMatrix, static_cast<int>(head.transformFlags));
        DrawBatchMeshRaw(device, pass.channels, headMesh, head.subMeshIndex);
        ++i;
    }
}
