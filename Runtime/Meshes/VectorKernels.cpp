#include "Runtime/Meshes/VectorKernels.h"

#include <cmath>
#include <cstddef>
#include <cstring>
#include <initializer_list>

#if defined(__SSE2__)
#include <emmintrin.h>
#define KOVEX_MESH_SSE 1
#endif
// The skinning kernels of two and four bones gain a form for processors
// with 256-bit lanes, chosen at run time; the build itself assumes SSE2 only.
#if KOVEX_MESH_SSE && defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define KOVEX_MESH_AVX 1
#endif

namespace
{
// Four floats, the column type of both forms. The portable form spells out
// the same lane operations the SSE form does.
#if KOVEX_MESH_SSE
typedef __m128 Lanes;
inline Lanes Load4(const float* p)
{
    return _mm_loadu_ps(p);
}
inline void Store4(float* p, Lanes v)
{
    _mm_storeu_ps(p, v);
}
inline Lanes Splat(float f)
{
    return _mm_set1_ps(f);
}
// One lane in all four; the integer shuffle keeps its source, so it needs
// no copy.
template <int kLane>
inline Lanes SplatLane(Lanes v)
{
    return _mm_castsi128_ps(_mm_shuffle_epi32(_mm_castps_si128(v), _MM_SHUFFLE(kLane, kLane, kLane, kLane)));
}
inline Lanes Mul(Lanes a, Lanes b)
{
    return _mm_mul_ps(a, b);
}
inline Lanes Add(Lanes a, Lanes b)
{
    return _mm_add_ps(a, b);
}
// Exact-width loads and stores of three floats: nothing outside the
// channel is read or written.
inline Lanes Load3(const float* p)
{
    long long xy;
    std::memcpy(&xy, p, 8);
    return _mm_movelh_ps(_mm_castsi128_ps(_mm_cvtsi64_si128(xy)), _mm_load_ss(p + 2));
}
inline void Store3(float* p, Lanes v)
{
    const long long xy = _mm_cvtsi128_si64(_mm_castps_si128(v));
    std::memcpy(p, &xy, 8);
    _mm_store_ss(p + 2, _mm_movehl_ps(v, v));
}
#else
struct Lanes
{
    float v[4];
};
inline Lanes Load4(const float* p)
{
    Lanes r;
    std::memcpy(r.v, p, 16);
    return r;
}
inline void Store4(float* p, Lanes v)
{
    std::memcpy(p, v.v, 16);
}
inline Lanes Splat(float f)
{
    return Lanes{{f, f, f, f}};
}
template <int kLane>
inline Lanes SplatLane(Lanes v)
{
    return Splat(v.v[kLane]);
}
inline Lanes Mul(Lanes a, Lanes b)
{
    return Lanes{{a.v[0] * b.v[0], a.v[1] * b.v[1], a.v[2] * b.v[2], a.v[3] * b.v[3]}};
}
inline Lanes Add(Lanes a, Lanes b)
{
    return Lanes{{a.v[0] + b.v[0], a.v[1] + b.v[1], a.v[2] + b.v[2], a.v[3] + b.v[3]}};
}
inline Lanes Load3(const float* p)
{
    Lanes r{{p[0], p[1], p[2], 0}};
    return r;
}
inline void Store3(float* p, Lanes v)
{
    std::memcpy(p, v.v, 12);
}
#endif

struct Columns
{
    Lanes c[4];
};

inline Columns LoadColumns(const float* m)
{
    return Columns{{Load4(m), Load4(m + 4), Load4(m + 8), Load4(m + 12)}};
}

// (M x (x, y, z, 1)): ((c0 x + c1 y) + c2 z) + c3, from splatted x, y, z.
inline Lanes TransformPoint(const Columns& m, Lanes x, Lanes y, Lanes z)
{
    return Add(Add(Add(Mul(m.c[0], x), Mul(m.c[1], y)), Mul(m.c[2], z)), m.c[3]);
}
inline Lanes TransformPoint(const Columns& m, const float* p)
{
    return TransformPoint(m, Splat(p[0]), Splat(p[1]), Splat(p[2]));
}
// M3 x v: (c0 x + c1 y) + c2 z.
inline Lanes TransformVector(const Columns& m, Lanes x, Lanes y, Lanes z)
{
    return Add(Add(Mul(m.c[0], x), Mul(m.c[1], y)), Mul(m.c[2], z));
}
inline Lanes TransformVector(const Columns& m, const float* v)
{
    return TransformVector(m, Splat(v[0]), Splat(v[1]), Splat(v[2]));
}

inline Columns Scale(const Columns& m, Lanes s)
{
    return Columns{{Mul(m.c[0], s), Mul(m.c[1], s), Mul(m.c[2], s), Mul(m.c[3], s)}};
}
inline Columns AddColumns(const Columns& a, const Columns& b)
{
    return Columns{{Add(a.c[0], b.c[0]), Add(a.c[1], b.c[1]), Add(a.c[2], b.c[2]), Add(a.c[3], b.c[3])}};
}

inline Columns Product(const float* a, const float* b)
{
    const Columns ca = LoadColumns(a);
    Columns out;
    for (int c = 0; c < 4; ++c)
    {
        const float* bc = b + c * 4;
        out.c[c] = Add(Add(Add(Mul(ca.c[0], Splat(bc[0])), Mul(ca.c[1], Splat(bc[1]))), Mul(ca.c[2], Splat(bc[2]))),
                       Mul(ca.c[3], Splat(bc[3])));
    }
    return out;
}

inline void StoreColumns(float* out, const Columns& m)
{
    for (int c = 0; c < 4; ++c)
        Store4(out + c * 4, m.c[c]);
}

// Blended skin matrix for one vertex: ((w0 P0 + w1 P1) + w2 P2) + w3 P3,
// or w0 P0 + w1 P1, or P0. The weights are read as four lanes: two weights
// and two bone indices, or the four weights.
template <int kBoneIndex>
inline Columns BlendPose(const Matrix4x4f* poses, const uint8_t* influence)
{
    if constexpr (kBoneIndex == 0)
    {
        int32_t bone;
        std::memcpy(&bone, influence, 4);
        return LoadColumns(poses[bone].m_Data);
    }
    else
    {
        constexpr int kBones = kBoneIndex == 1 ? 2 : 4;
        int32_t bones[kBones];
        std::memcpy(bones, influence + kBones * 4, sizeof(bones));
        float lanes[4];
        std::memcpy(lanes, influence, 16);
        const Lanes weights = Load4(lanes);
        Columns sum = AddColumns(Scale(LoadColumns(poses[bones[0]].m_Data), SplatLane<0>(weights)),
                                 Scale(LoadColumns(poses[bones[1]].m_Data), SplatLane<1>(weights)));
        if constexpr (kBones == 4)
        {
            sum = AddColumns(sum, Scale(LoadColumns(poses[bones[2]].m_Data), SplatLane<2>(weights)));
            sum = AddColumns(sum, Scale(LoadColumns(poses[bones[3]].m_Data), SplatLane<3>(weights)));
        }
        return sum;
    }
}

constexpr uint32_t kInfluenceSize[3] = {4, 16, 32};

template <int kRow, int kExtraWords>
void TransformStream(const uint8_t* input, const uint8_t* inputEnd, const uint8_t* extra, const Matrix4x4f& matrix,
                     uint8_t* output, uint32_t stride, const uint8_t* tangent)
{
    const Columns m = LoadColumns(matrix.m_Data);
    for (; input < inputEnd; input += stride, extra += stride, tangent += stride)
    {
        float p[3];
        std::memcpy(p, input, 12);
        Store3(reinterpret_cast<float*>(output), TransformPoint(m, p));
        output += 12;
        if constexpr (kRow >= 1)
        {
            float n[3];
            std::memcpy(n, input + 12, 12);
            Store3(reinterpret_cast<float*>(output), TransformVector(m, n));
            output += 12;
        }
        if constexpr (kExtraWords > 0)
        {
            std::memcpy(output, extra, kExtraWords * 4);
            output += kExtraWords * 4;
        }
        if constexpr (kRow == 2)
        {
            float t[4];
            std::memcpy(t, tangent, 16);
            Store3(reinterpret_cast<float*>(output), TransformVector(m, t));
            std::memcpy(output + 12, t + 3, 4);
            output += 16;
        }
    }
}

template <int kKind>
void TransformQuads(const uint8_t* input, const uint8_t* inputEnd, const Matrix4x4f& matrix, uint8_t* output,
                    uint32_t color)
{
    const Columns m = LoadColumns(matrix.m_Data);
    const float normal[3] = {-matrix.m_Data[8], -matrix.m_Data[9], -matrix.m_Data[10]};
    const float tangent[4] = {matrix.m_Data[0], matrix.m_Data[1], matrix.m_Data[2], -1.0f};
    for (; input < inputEnd; input += 20)
    {
        float p[3];
        std::memcpy(p, input, 12);
        Store3(reinterpret_cast<float*>(output), TransformPoint(m, p));
        output += 12;
        if constexpr (kKind >= 1)
        {
            std::memcpy(output, normal, 12);
            output += 12;
        }
        std::memcpy(output, &color, 4);
        std::memcpy(output + 4, input + 12, 8);
        output += 12;
        if constexpr (kKind == 2)
        {
            std::memcpy(output, tangent, 16);
            output += 16;
        }
    }
}

// The vertex is read whole before anything is written, so output may be
// input. Within the vertex a channel is stored as four lanes whose last one
// the next channel overwrites; only the last channel is stored at its width.
template <int kBones, int kChannels>
void SkinPacked(const Matrix4x4f* poses, const uint8_t* input, const uint8_t* inputEnd, const void* influences,
                uint8_t* output)
{
    constexpr uint32_t kStride = kChannels == 0 ? 12 : kChannels == 1 ? 24 : 40;
    const uint8_t* influence = static_cast<const uint8_t*>(influences);
    for (; input < inputEnd; input += kStride, output += kStride, influence += kInfluenceSize[kBones])
    {
        const Columns s = BlendPose<kBones>(poses, influence);
        float v[10];
        std::memcpy(v, input, kStride);
        float* out = reinterpret_cast<float*>(output);
        if constexpr (kChannels == 0)
            Store3(out, TransformPoint(s, v));
        else
        {
            // Position and the normal's x; the normal's y, z and, with
            // tangents, the tangent's x, y.
            const Lanes a = Load4(v);
            const Lanes b = kChannels == 2 ? Load4(v + 4) : Lanes{};
            const Lanes position = TransformPoint(s, SplatLane<0>(a), SplatLane<1>(a), SplatLane<2>(a));
            if constexpr (kChannels == 1)
            {
                const Lanes normal = TransformVector(s, SplatLane<3>(a), Splat(v[4]), Splat(v[5]));
                Store4(out, position);
                Store3(out + 3, normal);
            }
            else
            {
                const Lanes normal = TransformVector(s, SplatLane<3>(a), SplatLane<0>(b), SplatLane<1>(b));
                const Lanes tangent = TransformVector(s, SplatLane<2>(b), SplatLane<3>(b), Splat(v[8]));
                Store4(out, position);
                Store4(out + 3, normal);
                Store4(out + 6, tangent);
                std::memcpy(out + 9, v + 9, 4);
            }
        }
    }
}

#if KOVEX_MESH_AVX
// The blend of two or four poses eight lanes at a time: columns 0 and 1 in
// one register, 2 and 3 in the other. The same multiplies and adds in the
// same order as BlendPose, and no fused multiply-add (AVX without FMA), so
// the bytes are those of the SSE2 form.
struct WideColumns
{
    __m256 c01;
    __m256 c23;
};

// Bone k's pose x its weight, the columns of one half: 0 (columns 0 and 1)
// or 1 (columns 2 and 3). Index and weight are read one by one, so that
// both go straight from the influence into the instructions.
template <int kBones>
__attribute__((target("avx"))) inline __m256 ScaledHalf(const Matrix4x4f* poses, const uint8_t* influence, int k,
                                                        int half)
{
    int32_t bone;
    std::memcpy(&bone, influence + (kBones + k) * 4, 4);
    float weight;
    std::memcpy(&weight, influence + k * 4, 4);
    return _mm256_mul_ps(_mm256_loadu_ps(poses[bone].m_Data + half * 8), _mm256_set1_ps(weight));
}

template <int kBoneIndex>
__attribute__((target("avx"))) inline WideColumns BlendPoseWide(const Matrix4x4f* poses, const uint8_t* influence)
{
    constexpr int kBones = kBoneIndex == 1 ? 2 : 4;
    WideColumns sum{
        _mm256_add_ps(ScaledHalf<kBones>(poses, influence, 0, 0), ScaledHalf<kBones>(poses, influence, 1, 0)),
        _mm256_add_ps(ScaledHalf<kBones>(poses, influence, 0, 1), ScaledHalf<kBones>(poses, influence, 1, 1))};
    if constexpr (kBones == 4)
        for (int k = 2; k < 4; ++k)
        {
            sum.c01 = _mm256_add_ps(sum.c01, ScaledHalf<kBones>(poses, influence, k, 0));
            sum.c23 = _mm256_add_ps(sum.c23, ScaledHalf<kBones>(poses, influence, k, 1));
        }
    return sum;
}

// One vertex of SkinPackedWide: the transforms four lanes wide, their inputs
// broadcast straight from the vertex.
template <int kBones, int kChannels>
__attribute__((target("avx"))) inline void SkinOneWide(const Matrix4x4f* poses, const uint8_t* input,
                                                       const uint8_t* influence, uint8_t* output)
{
    const WideColumns wide = BlendPoseWide<kBones>(poses, influence);
    const Columns s{{_mm256_castps256_ps128(wide.c01), _mm256_extractf128_ps(wide.c01, 1),
                     _mm256_castps256_ps128(wide.c23), _mm256_extractf128_ps(wide.c23, 1)}};
    const float* in = reinterpret_cast<const float*>(input);
    float* out = reinterpret_cast<float*>(output);
    // Everything is read before the first store: output may be input.
    const Lanes position = TransformPoint(s, _mm_broadcast_ss(in), _mm_broadcast_ss(in + 1), _mm_broadcast_ss(in + 2));
    if constexpr (kChannels == 0)
        Store3(out, position);
    else if constexpr (kChannels == 1)
    {
        const Lanes normal =
            TransformVector(s, _mm_broadcast_ss(in + 3), _mm_broadcast_ss(in + 4), _mm_broadcast_ss(in + 5));
        Store4(out, position);
        Store3(out + 3, normal);
    }
    else
    {
        const Lanes normal =
            TransformVector(s, _mm_broadcast_ss(in + 3), _mm_broadcast_ss(in + 4), _mm_broadcast_ss(in + 5));
        const Lanes tangent =
            TransformVector(s, _mm_broadcast_ss(in + 6), _mm_broadcast_ss(in + 7), _mm_broadcast_ss(in + 8));
        float w;
        std::memcpy(&w, in + 9, 4);
        Store4(out, position);
        Store4(out + 3, normal);
        Store4(out + 6, tangent);
        std::memcpy(out + 9, &w, 4);
    }
}

// Four floats of vertex a in the low lanes, of vertex b in the high ones.
__attribute__((target("avx"))) inline __m256 LoadPair(const float* a, const float* b)
{
    return _mm256_insertf128_ps(_mm256_castps128_ps256(_mm_loadu_ps(a)), _mm_loadu_ps(b), 1);
}

template <int kLane>
__attribute__((target("avx"))) inline __m256 SplatPairLane(__m256 v)
{
    return _mm256_permute_ps(v, _MM_SHUFFLE(kLane, kLane, kLane, kLane));
}

// Two vertices with normals (and tangents) side by side: the blend as for
// one, its columns regrouped so that each register holds one column of
// both matrices, and the transforms eight lanes wide, the same multiplies
// and adds per lane. Half the transform instructions of two single
// vertices, and the inputs splatted from three loads per pair instead of
// nine broadcasts per vertex.
template <int kBones, int kChannels>
__attribute__((target("avx"))) inline void SkinPairWide(const Matrix4x4f* poses, const uint8_t* input,
                                                        const uint8_t* influence, uint8_t* output)
{
    constexpr uint32_t kStride = kChannels == 1 ? 24 : 40;
    constexpr int kFloats = kStride / 4;
    const WideColumns a = BlendPoseWide<kBones>(poses, influence);
    const WideColumns b = BlendPoseWide<kBones>(poses, influence + kInfluenceSize[kBones]);
    const __m256 c0 = _mm256_permute2f128_ps(a.c01, b.c01, 0x20);
    const __m256 c1 = _mm256_permute2f128_ps(a.c01, b.c01, 0x31);
    const __m256 c2 = _mm256_permute2f128_ps(a.c23, b.c23, 0x20);
    const __m256 c3 = _mm256_permute2f128_ps(a.c23, b.c23, 0x31);
    const float* in = reinterpret_cast<const float*>(input);
    float* out = reinterpret_cast<float*>(output);
    // Every load stays inside the two vertices, and all come before the
    // first store: output may be input.
    const __m256 low = LoadPair(in, in + kFloats);
    const __m256 high = LoadPair(in + kFloats - 4, in + 2 * kFloats - 4);
    const __m256 position = _mm256_add_ps(
        _mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(c0, SplatPairLane<0>(low)), _mm256_mul_ps(c1, SplatPairLane<1>(low))),
                      _mm256_mul_ps(c2, SplatPairLane<2>(low))),
        c3);
    if constexpr (kChannels == 1)
    {
        // high holds floats 2..5: z, then the normal.
        const __m256 normal = _mm256_add_ps(
            _mm256_add_ps(_mm256_mul_ps(c0, SplatPairLane<3>(low)), _mm256_mul_ps(c1, SplatPairLane<2>(high))),
            _mm256_mul_ps(c2, SplatPairLane<3>(high)));
        Store4(out, _mm256_castps256_ps128(position));
        Store4(out + 3, _mm256_castps256_ps128(normal));
        Store4(out + kFloats, _mm256_extractf128_ps(position, 1));
        Store3(out + kFloats + 3, _mm256_extractf128_ps(normal, 1));
    }
    else
    {
        // middle holds floats 4..7 and high 6..9: the tangent and its w,
        // which the tangent's fourth lane carries to the output.
        const __m256 middle = LoadPair(in + 4, in + kFloats + 4);
        const __m256 normal = _mm256_add_ps(
            _mm256_add_ps(_mm256_mul_ps(c0, SplatPairLane<3>(low)), _mm256_mul_ps(c1, SplatPairLane<0>(middle))),
            _mm256_mul_ps(c2, SplatPairLane<1>(middle)));
        const __m256 tangent = _mm256_blend_ps(_mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(c0, SplatPairLane<0>(high)),
                                                                           _mm256_mul_ps(c1, SplatPairLane<1>(high))),
                                                             _mm256_mul_ps(c2, SplatPairLane<2>(high))),
                                               high, 0x88);
        Store4(out, _mm256_castps256_ps128(position));
        Store4(out + 3, _mm256_castps256_ps128(normal));
        Store4(out + 6, _mm256_castps256_ps128(tangent));
        Store4(out + kFloats, _mm256_extractf128_ps(position, 1));
        Store4(out + kFloats + 3, _mm256_extractf128_ps(normal, 1));
        Store4(out + kFloats + 6, _mm256_extractf128_ps(tangent, 1));
    }
}

// SkinPacked for two or four bones with the wide blend; with normals the
// vertices go in pairs, an odd last one alone.
template <int kBones, int kChannels>
__attribute__((target("avx"))) void SkinPackedWide(const Matrix4x4f* poses, const uint8_t* input,
                                                   const uint8_t* inputEnd, const void* influences, uint8_t* output)
{
    constexpr uint32_t kStride = kChannels == 0 ? 12 : kChannels == 1 ? 24 : 40;
    const uint8_t* influence = static_cast<const uint8_t*>(influences);
    if constexpr (kChannels != 0)
        for (; inputEnd - input >= std::ptrdiff_t(2 * kStride);
             input += 2 * kStride, output += 2 * kStride, influence += 2 * kInfluenceSize[kBones])
            SkinPairWide<kBones, kChannels>(poses, input, influence, output);
    for (; input < inputEnd; input += kStride, output += kStride, influence += kInfluenceSize[kBones])
        SkinOneWide<kBones, kChannels>(poses, input, influence, output);
}

// Before the CPU model is known (a static initialiser elsewhere running
// first) this reads false and the SSE2 form serves, with the same bytes.
const bool kHasWideLanes = []
{
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx") != 0;
}();
#endif

template <int kBones, int kChannels>
void SkinPackedBest(const Matrix4x4f* poses, const uint8_t* input, const uint8_t* inputEnd, const void* influences,
                    uint8_t* output)
{
#if KOVEX_MESH_AVX
    if (kHasWideLanes)
    {
        SkinPackedWide<kBones, kChannels>(poses, input, inputEnd, influences, output);
        return;
    }
#endif
    SkinPacked<kBones, kChannels>(poses, input, inputEnd, influences, output);
}

template <int kBones, int kChannels>
void SkinGeneric(const uint8_t* input, uint32_t count, uint32_t normalOffset, uint32_t tangentOffset,
                 uint32_t inputStride, uint8_t* output, uint32_t outputStride, const Matrix4x4f* poses,
                 const void* influences)
{
    const uint8_t* influence = static_cast<const uint8_t*>(influences);
    for (uint32_t i = 0; i < count;
         ++i, input += inputStride, output += outputStride, influence += kInfluenceSize[kBones])
    {
        const Columns s = BlendPose<kBones>(poses, influence);
        float v[4];
        std::memcpy(v, input, 16);
        float out[4];
        Store4(out, TransformPoint(s, v));
        out[3] = v[3];
        std::memcpy(output, out, 16);
        if constexpr (kChannels == kSkinPositionNormal || kChannels == kSkinPositionNormalTangent)
        {
            std::memcpy(v, input + normalOffset, 16);
            Store4(out, TransformVector(s, v));
            out[3] = v[3];
            std::memcpy(output + normalOffset, out, 16);
        }
        if constexpr (kChannels == kSkinPositionNormalTangent || kChannels == kSkinPositionTangent)
        {
            std::memcpy(v, input + tangentOffset, 16);
            Store4(out, TransformVector(s, v));
            out[3] = v[3];
            std::memcpy(output + tangentOffset, out, 16);
        }
    }
}

}

void CopyMatrix4x4f(const float* source, float* destination)
{
    float copy[16];
    std::memcpy(copy, source, 64);
    std::memcpy(destination, copy, 64);
}

void TransposeMatrix4x4f(const float* source, float* destination)
{
    float copy[16];
    std::memcpy(copy, source, 64);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            destination[c * 4 + r] = copy[r * 4 + c];
}

void MultiplyMatrices4x4(const Matrix4x4f* a, const Matrix4x4f* b, Matrix4x4f* out)
{
    const Columns result = Product(a->m_Data, b->m_Data);
    StoreColumns(out->m_Data, result);
}

void MultiplyMatrixArrayWithBase4x4(const Matrix4x4f* base, const Matrix4x4f* a, const Matrix4x4f* b, Matrix4x4f* out,
                                    int count)
{
    for (int i = 0; i < count; ++i)
    {
        float left[16];
        StoreColumns(left, Product(base->m_Data, a[i].m_Data));
        StoreColumns(out[i].m_Data, Product(left, b[i].m_Data));
    }
}

const TransformVertexStreamKernel StridedVertexTransformKernels[3][6] = {
    {&TransformStream<0, 0>, &TransformStream<0, 1>, &TransformStream<0, 2>, &TransformStream<0, 3>,
     &TransformStream<0, 4>, &TransformStream<0, 5>},
    {&TransformStream<1, 0>, &TransformStream<1, 1>, &TransformStream<1, 2>, &TransformStream<1, 3>,
     &TransformStream<1, 4>, &TransformStream<1, 5>},
    {&TransformStream<2, 0>, &TransformStream<2, 1>, &TransformStream<2, 2>, &TransformStream<2, 3>,
     &TransformStream<2, 4>, &TransformStream<2, 5>},
};

const TransformQuadVerticesKernel TransformQuadVerticesKernels[3] = {&TransformQuads<0>, &TransformQuads<1>,
                                                                     &TransformQuads<2>};

const SkinVerticesVectorisedKernel SkinVerticesVectorised[3][3] = {
    {&SkinPacked<0, 0>, &SkinPacked<0, 1>, &SkinPacked<0, 2>},
    {&SkinPackedBest<1, 0>, &SkinPackedBest<1, 1>, &SkinPackedBest<1, 2>},
    {&SkinPackedBest<2, 0>, &SkinPackedBest<2, 1>, &SkinPackedBest<2, 2>},
};

// kChannels is a SkinChannels value; kSkinPositionTangent (3) has its own
// row below.
const SkinVerticesGenericKernel SkinVerticesGeneric[3][3] = {
    {&SkinGeneric<0, 0>, &SkinGeneric<0, 1>, &SkinGeneric<0, 2>},
    {&SkinGeneric<1, 0>, &SkinGeneric<1, 1>, &SkinGeneric<1, 2>},
    {&SkinGeneric<2, 0>, &SkinGeneric<2, 1>, &SkinGeneric<2, 2>},
};

namespace
{
const SkinVerticesGenericKernel kSkinGenericTangentOnly[3] = {&SkinGeneric<0, 3>, &SkinGeneric<1, 3>,
                                                              &SkinGeneric<2, 3>};
}

int SkinBoneCountIndex(int bonesPerVertex)
{
    return bonesPerVertex >= 4 ? 2 : bonesPerVertex == 2 ? 1 : 0;
}

void SkinVerticesGenericGuarded(int bonesPerVertex, SkinChannels channels, const uint8_t* input, uint32_t count,
                                uint32_t normalOffset, uint32_t tangentOffset, uint32_t inputStride, uint8_t* output,
                                uint32_t outputStride, const Matrix4x4f* poses, const void* influences)
{
    if (count == 0)
        return;
    const int bones = SkinBoneCountIndex(bonesPerVertex);
    const SkinVerticesGenericKernel kernel =
        channels == kSkinPositionTangent ? kSkinGenericTangentOnly[bones] : SkinVerticesGeneric[bones][channels];
    kernel(input, count - 1, normalOffset, tangentOffset, inputStride, output, outputStride, poses, influences);
    alignas(16) uint8_t source[256 + 16] = {};
    alignas(16) uint8_t result[256 + 16] = {};
    const uint32_t last = count - 1;
    std::memcpy(source, input + size_t(last) * inputStride, inputStride < 256 ? inputStride : 256);
    const uint8_t* influence = static_cast<const uint8_t*>(influences) + size_t(last) * kInfluenceSize[bones];
    kernel(source, 1, normalOffset, tangentOffset, inputStride, result, outputStride, poses, influence);
    std::memcpy(output + size_t(last) * outputStride, result, outputStride < 256 ? outputStride : 256);
}

void CalculateVertexNormals(const uint8_t* positions, uint32_t positionStride, const uint32_t* indices,
                            uint32_t vertexCount, uint32_t triangleCount, uint8_t* normals, uint32_t normalStride)
{
    for (uint32_t v = 0; v < vertexCount; ++v)
        std::memset(normals + size_t(v) * normalStride, 0, 12);
    auto position = [&](uint32_t i)
    {
        float p[3];
        std::memcpy(p, positions + size_t(i) * positionStride, 12);
        return Vector3f(p[0], p[1], p[2]);
    };
    for (uint32_t t = 0; t < triangleCount; ++t)
    {
        const uint32_t a = indices[t * 3], b = indices[t * 3 + 1], c = indices[t * 3 + 2];
        if (a >= vertexCount || b >= vertexCount || c >= vertexCount)
            continue;
        const Vector3f pa = position(a);
        const Vector3f face = Cross(position(b) - pa, position(c) - pa);
        for (uint32_t corner : {a, b, c})
        {
            float n[3];
            uint8_t* target = normals + size_t(corner) * normalStride;
            std::memcpy(n, target, 12);
            n[0] += face.x;
            n[1] += face.y;
            n[2] += face.z;
            std::memcpy(target, n, 12);
        }
    }
    for (uint32_t v = 0; v < vertexCount; ++v)
    {
        float n[3];
        uint8_t* target = normals + size_t(v) * normalStride;
        std::memcpy(n, target, 12);
        const float length = n[0] * n[0] + n[1] * n[1] + n[2] * n[2];
        if (length != 0)
        {
            const float inverse = 1.0f / std::sqrt(length);
            n[0] *= inverse;
            n[1] *= inverse;
            n[2] *= inverse;
        }
        std::memcpy(target, n, 12);
    }
}
