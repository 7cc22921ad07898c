/*
 * Checks the matrix, skinning, vertex-transform and normal kernels against plain scalar code or
 * hand-computed numbers. The scalar functions add their products in one set order, because many
 * results are compared byte for byte and floating-point addition can give different bits when
 * regrouped. Random inputs come from generators with constant seeds, so a failure repeats on the
 * same input. Positions pass through the full matrix, while normals and tangents skip the
 * translation.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "Runtime/Meshes/VectorKernels.h"
#include "Runtime/Meshes/VertexData.h"

namespace
{
// The reference: the same arithmetic, one float at a time.
void ReferencePoint(const float* m, const float* p, float* out)
{
    // The matrix is stored column by column, so row r is m[r], m[4 + r], m[8 + r], with the
    // translation in m[12 + r]. Components of p are read again for each row, so out must not
    // overlap p.
    for (int r = 0; r < 3; ++r)
        out[r] = ((m[r] * p[0] + m[4 + r] * p[1]) + m[8 + r] * p[2]) + m[12 + r];
}
void ReferenceVector(const float* m, const float* v, float* out)
{
    for (int r = 0; r < 3; ++r)
        out[r] = (m[r] * v[0] + m[4 + r] * v[1]) + m[8 + r] * v[2];
}
Matrix4x4f ReferenceBlend(const Matrix4x4f* poses, const BoneWeights4& influence, int bones)
{
    Matrix4x4f sum;
    for (int e = 0; e < 16; ++e)
    {
        // With one bone the weight is ignored and taken as 1, because the one-bone influence
        // format is a bare index with no weight.
        float value = poses[influence.boneIndex[0]].m_Data[e] * (bones == 1 ? 1.0f : influence.weight[0]);
        for (int k = 1; k < bones; ++k)
            value = value + poses[influence.boneIndex[k]].m_Data[e] * influence.weight[k];
        sum.m_Data[e] = value;
    }
    return sum;
}

Matrix4x4f RandomMatrix(std::mt19937& random)
{
    std::uniform_real_distribution<float> value(-2, 2);
    Matrix4x4f m;
    for (float& e : m.m_Data)
        e = value(random);
    return m;
}

Matrix4x4f Translation(float x, float y, float z)
{
    // Default construction gives the identity, so setting the last column alone yields a pure
    // translation.
    Matrix4x4f m;
    m.m_Data[12] = x;
    m.m_Data[13] = y;
    m.m_Data[14] = z;
    return m;
}

TEST(MatrixKernels, ProductsMatchTheReferenceAndMayOverwriteAnInput)
{
    std::mt19937 random(7);
    const Matrix4x4f a = RandomMatrix(random), b = RandomMatrix(random), base = RandomMatrix(random);
    Matrix4x4f expected;
    // The brackets fix the order of additions that the kernel must match; another grouping could
    // differ in the last bit and fail the memcmp.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            expected.Get(r, c) = ((a.Get(r, 0) * b.Get(0, c) + a.Get(r, 1) * b.Get(1, c)) + a.Get(r, 2) * b.Get(2, c)) +
                                 a.Get(r, 3) * b.Get(3, c);
    Matrix4x4f out;
    MultiplyMatrices4x4(&a, &b, &out);
    EXPECT_EQ(0, std::memcmp(&out, &expected, 64));
    Matrix4x4f inPlace = a;
    // The output is also the left input: a kernel that stored results over values it still had to
    // read would fail.
    MultiplyMatrices4x4(&inPlace, &b, &inPlace);
    EXPECT_EQ(0, std::memcmp(&inPlace, &expected, 64));

    Matrix4x4f array[2] = {a, b}, second[2] = {b, a}, withBase[2];
    MultiplyMatrixArrayWithBase4x4(&base, array, second, withBase, 2);
    Matrix4x4f left, want;
    // The expected product is grouped as (base * array[1]) * second[1], which matters for
    // rounding; entry 1 also covers the step from one element to the next.
    MultiplyMatrices4x4(&base, &array[1], &left);
    MultiplyMatrices4x4(&left, &second[1], &want);
    EXPECT_EQ(0, std::memcmp(&withBase[1], &want, 64));

    Matrix4x4f transposed;
    TransposeMatrix4x4f(a.m_Data, transposed.m_Data);
    EXPECT_EQ(transposed.Get(1, 3), a.Get(3, 1));
    TransposeMatrix4x4f(transposed.m_Data, transposed.m_Data);
    EXPECT_EQ(0, std::memcmp(&transposed, &a, 64));
}

TEST(SkinningKernels, TwoBonesHalfwayMoveHalfTheTranslation)
{
    const Matrix4x4f poses[2] = {Matrix4x4f(), Translation(2, 0, 0)};
    const float input[12] = {1, 2, 3, 0, 1, 0, 5, 5, 5, 0, 0, 1};
    const BoneWeights2 influences[2] = {{{0.5f, 0.5f}, {0, 1}}, {{0.5f, 0.5f}, {0, 1}}};
    float output[12];
    // The first index selects the two-bone kernels. The input is bounded by an end pointer: two
    // vertices of six floats end at input + 12. Half of the identity plus half of a translation by
    // 2 moves x by 1 (1 to 2, 5 to 6), while the normals stay as they are.
    SkinVerticesVectorised[1][kSkinPositionNormal](poses, reinterpret_cast<const uint8_t*>(input),
                                                   reinterpret_cast<const uint8_t*>(input + 12), influences,
                                                   reinterpret_cast<uint8_t*>(output));
    const float expected[12] = {2, 2, 3, 0, 1, 0, 6, 5, 5, 0, 0, 1};
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(output[i], expected[i]) << i;
}

TEST(SkinningKernels, FourBoneWeightsAreUsedUnnormalised)
{
    const Matrix4x4f poses[4];
    const BoneWeights4 influence = {{0.5f, 0.25f, 0, 0}, {0, 1, 2, 3}};
    const float input[6] = {0, 0, 0, 4, 0, 0};
    const BoneWeights4 influences[2] = {influence, influence};
    float output[6];
    // The weights add up to 0.75 and the poses are identities, so x = 4 comes out as 3; dividing
    // by the weight sum would give 4 back.
    SkinVerticesVectorised[2][kSkinPosition](poses, reinterpret_cast<const uint8_t*>(input),
                                             reinterpret_cast<const uint8_t*>(input + 6), influences,
                                             reinterpret_cast<uint8_t*>(output));
    EXPECT_EQ(output[0], 0);
    EXPECT_EQ(output[3], 3);
}

// Random vertices through every vectorised member and the generic family
// (guarded) against the reference, byte for byte.
TEST(SkinningKernels, BothFamiliesGiveTheReferenceBytes)
{
    std::mt19937 random(11);
    std::uniform_real_distribution<float> value(-3, 3);
    std::uniform_int_distribution<int> bone(0, 5);
    Matrix4x4f poses[6];
    for (Matrix4x4f& pose : poses)
        pose = RandomMatrix(random);
    // Nine is not a multiple of two, four or eight, so a kernel that works in such groups has a
    // remainder to handle.
    const uint32_t count = 9;
    for (int bones : {1, 2, 4})
        for (SkinChannels channels : {kSkinPosition, kSkinPositionNormal, kSkinPositionNormalTangent})
        {
            const uint32_t stride = channels == kSkinPosition ? 12 : channels == kSkinPositionNormal ? 24 : 40;
            std::vector<float> input(count * stride / 4);
            for (float& f : input)
                f = value(random);
            std::vector<BoneWeights4> four(count);
            std::vector<BoneWeights2> two(count);
            std::vector<int32_t> one(count);
            for (uint32_t v = 0; v < count; ++v)
            {
                for (int k = 0; k < 4; ++k)
                {
                    four[v].weight[k] = value(random);
                    four[v].boneIndex[k] = bone(random);
                }
                two[v] = {{four[v].weight[0], four[v].weight[1]}, {four[v].boneIndex[0], four[v].boneIndex[1]}};
                one[v] = four[v].boneIndex[0];
            }
            // The influence layout depends on the bone count, and the void pointer hides it, so
            // the array chosen here must agree with the count passed to the kernels.
            const void* influences = bones == 4   ? static_cast<const void*>(four.data())
                                     : bones == 2 ? static_cast<const void*>(two.data())
                                                  : static_cast<const void*>(one.data());
            // Starts as a copy of the input so that the tangent's w, the tenth float, passes
            // through; the reference writes just three of the four.
            std::vector<float> expected(input);
            for (uint32_t v = 0; v < count; ++v)
            {
                const Matrix4x4f s = ReferenceBlend(poses, four[v], bones);
                float* out = expected.data() + v * stride / 4;
                const float* in = input.data() + v * stride / 4;
                ReferencePoint(s.m_Data, in, out);
                if (channels >= kSkinPositionNormal)
                    ReferenceVector(s.m_Data, in + 3, out + 3);
                if (channels == kSkinPositionNormalTangent)
                    ReferenceVector(s.m_Data, in + 6, out + 6);
            }
            // The vectorised output starts at zero, so those kernels must write w themselves; the
            // generic output starts as a copy of the input.
            std::vector<float> vectorised(input.size()), generic(input);
            const uint8_t* bytes = reinterpret_cast<const uint8_t*>(input.data());
            SkinVerticesVectorised[SkinBoneCountIndex(bones)][channels](
                poses, bytes, bytes + count * stride, influences, reinterpret_cast<uint8_t*>(vectorised.data()));
            // The same channel value selects the same work in both families.
            SkinVerticesGenericGuarded(bones, channels, bytes, count, 12, 24, stride,
                                       reinterpret_cast<uint8_t*>(generic.data()), stride, poses, influences);
            // In place: each vertex is read whole before it is written.
            std::vector<float> inPlace(input);
            uint8_t* inPlaceBytes = reinterpret_cast<uint8_t*>(inPlace.data());
            SkinVerticesVectorised[SkinBoneCountIndex(bones)][channels](
                poses, inPlaceBytes, inPlaceBytes + count * stride, influences, inPlaceBytes);
            EXPECT_EQ(0, std::memcmp(vectorised.data(), expected.data(), count * stride)) << bones << " " << channels;
            EXPECT_EQ(0, std::memcmp(inPlace.data(), expected.data(), count * stride)) << bones << " " << channels;
            EXPECT_EQ(0, std::memcmp(generic.data(), expected.data(), count * stride)) << bones << " " << channels;
        }
}

TEST(SkinningKernels, TangentsWithoutNormalsAndASingleVertexGoThroughTheGenericFamily)
{
    const Matrix4x4f poses[1] = {Translation(1, 2, 3)};
    // Position at 0, tangent at 12: a 28-byte vertex.
    const float input[7] = {1, 1, 1, 0, 1, 0, -1};
    const int32_t bone = 0;
    float output[7] = {};
    // The 0 passed as the normal offset goes with a channel set that has no normals. The position
    // becomes (1, 1, 1) + (1, 2, 3), and the tangent keeps its direction and its w of -1.
    SkinVerticesGenericGuarded(1, kSkinPositionTangent, reinterpret_cast<const uint8_t*>(input), 1, 0, 12, 28,
                               reinterpret_cast<uint8_t*>(output), 28, poses, &bone);
    const float expected[7] = {2, 3, 4, 0, 1, 0, -1};
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(output[i], expected[i]) << i;
}

TEST(VertexTransformKernels, StridedAndQuadOutputsInTheirOrder)
{
    const Matrix4x4f m = Translation(1, 0, 0);
    // position, normal, two extra words, tangent with w = -1.
    const float vertex[12] = {1, 2, 3, 0, 0, 1, 9, 8, 1, 0, 0, -1};
    uint8_t out[64];
    // Byte offsets 12 and 32 locate the normal and tangent in the 48-byte source. The 8 extra
    // bytes have their own pointer and stride and are written between normal and tangent: 12 + 12
    // + 8 + 16 = 48.
    const uint32_t stride = TransformVerticesStrided(out, m, 1, reinterpret_cast<const uint8_t*>(vertex), 12, 32, 48,
                                                     reinterpret_cast<const uint8_t*>(vertex + 6), 48, 8, 0);
    EXPECT_EQ(stride, 48u);
    float got[12];
    std::memcpy(got, out, 48);
    const float expected[12] = {2, 2, 3, 0, 0, 1, 9, 8, 1, 0, 0, -1};
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(got[i], expected[i]) << i;

    // Defaults for a source of positions only.
    const uint32_t withDefaults = TransformVerticesStrided(out, m, 1, reinterpret_cast<const uint8_t*>(vertex), -1, -1,
                                                           48, nullptr, 0, 0, 1 | 2 | 4 | 8);
    // Offsets of -1 mean the source has no normal or tangent. The four flag bits add defaults,
    // giving 52 bytes: colour at 24, two UV floats at 28 and the tangent at 36.
    EXPECT_EQ(withDefaults, 12u + 12 + 4 + 8 + 16);
    uint32_t color;
    std::memcpy(&color, out + 24, 4);
    EXPECT_EQ(color, 0xFFFFFFFFu);
    std::memcpy(got, out + 36, 16);
    EXPECT_EQ(got[0], 1);
    EXPECT_EQ(got[3], 1);

    const float quad[5] = {0, 0, 0, 0.25f, 0.75f};
    // The source is one position and one UV pair. The output order is the same as for the
    // defaults, with the colour taken from the last argument and a tangent w of -1 instead of 1.
    TransformQuadVerticesKernels[2](reinterpret_cast<const uint8_t*>(quad), reinterpret_cast<const uint8_t*>(quad + 5),
                                    Matrix4x4f(), out, 0x11223344u);
    float normal[3], tangent[4], uv[2];
    std::memcpy(normal, out + 12, 12);
    std::memcpy(&color, out + 24, 4);
    std::memcpy(uv, out + 28, 8);
    std::memcpy(tangent, out + 36, 16);
    EXPECT_EQ(normal[2], -1);
    EXPECT_EQ(color, 0x11223344u);
    EXPECT_EQ(uv[1], 0.75f);
    EXPECT_EQ(tangent[0], 1);
    EXPECT_EQ(tangent[3], -1);
}

TEST(VertexNormals, SharedEdgesAverageByAreaAndUnusedVerticesStayZero)
{
    const float positions[15] = {0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0, 1, 7, 7, 7};
    // A big triangle in z = 0 and a small one in y = 0 sharing the edge 0-1.
    const uint32_t triangles[6] = {0, 1, 2, 0, 3, 1};
    float normals[15];
    // Face normals count by their length, twice the triangle's area. The shared corners get (0, 2,
    // 4) / sqrt(20), about (0, 0.447, 0.894); averaging unit normals would give 0.707 for both.
    // Vertex 4 is in no triangle, and its zero must come from the kernel, since the array starts
    // uninitialised.
    CalculateVertexNormals(reinterpret_cast<const uint8_t*>(positions), 12, triangles, 5, 2,
                           reinterpret_cast<uint8_t*>(normals), 12);
    // Faces (0, 0, 4) and (0, 2, 0): the shared corners lean to the big one.
    EXPECT_NEAR(normals[0], 0, 1e-6f);
    EXPECT_NEAR(normals[1], 2 / std::sqrt(20.0f), 1e-6f);
    EXPECT_NEAR(normals[2], 4 / std::sqrt(20.0f), 1e-6f);
    EXPECT_EQ(normals[12], 0);
    EXPECT_EQ(normals[14], 0);
}
}
