/*
 * Checks the packed bit vectors and the compressed mesh form built from them. The vector tests pin
 * down exact codes, bit sizes and refusals. The mesh tests either compress a source mesh and
 * decode it again, or fill the vectors of a form by hand so that Decompress meets a chosen stream.
 * Positions take three items a vertex and set the vertex count, which is why hand-made forms start
 * with them and the other streams are measured against them.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>

#include "Runtime/GfxDevice/Base/GraphicsCaps.h"
#include "Runtime/Meshes/CompressedMesh.h"
#include "tests/Runtime/Meshes/MeshTestSupport.h"
#include "tests/support/Log/LogCapture.h"

namespace
{
std::vector<float> Unpacked(const PackedFloatVector& vector)
{
    std::vector<float> out(vector.m_NumItems);
    // One float per chunk, 4 bytes apart, from item 0; the -1 asks for all the items, which is why
    // out is sized to m_NumItems first.
    EXPECT_TRUE(vector.UnpackFloats(out.data(), 1, 4, 0, -1));
    return out;
}

TEST(PackedBitVectors, FloatsPackToCodesOfTheirBitSize)
{
    const float values[4] = {0, 0.5f, 1, 0.25f};
    PackedFloatVector packed;
    // The arguments are the items per chunk, the stride in bytes, the chunk count, the bit size,
    // and whether that size is adjusted to the range of the values.
    packed.PackFloats(values, 1, 4, 4, 2, false);
    EXPECT_EQ(packed.m_Range, 1);
    EXPECT_EQ(packed.m_Start, 0);
    EXPECT_EQ(packed.m_BitSize, 2);
    ASSERT_EQ(packed.m_Data.size(), 1u);
    // Two bits give codes 0 to 3 over the range. 0.5 * 3 = 1.5 rounds to 2 and 0.25 * 3 = 0.75 to
    // 1, so the codes are 0, 2, 3, 1. Laid from the lowest bit up, they make 0 + (2 << 2) + (3 <<
    // 4) + (1 << 6) = 0x78.
    EXPECT_EQ(packed.m_Data[0], 0x78);
    const std::vector<float> out = Unpacked(packed);
    EXPECT_EQ(out[0], 0);
    // Decoding gives code / 3, so 0.5 comes back as 2/3: the error can reach half a step.
    EXPECT_FLOAT_EQ(out[1], 2.0f / 3);
    EXPECT_EQ(out[2], 1);
    EXPECT_FLOAT_EQ(out[3], 1.0f / 3);

    const float equal[3] = {7, 7, 7};
    PackedFloatVector flat;
    flat.PackFloats(equal, 1, 4, 3, 8, false);
    // Equal values have a range of 0, so the start alone describes them and the 8 bits asked for
    // are dropped.
    EXPECT_EQ(flat.m_BitSize, 0);
    EXPECT_TRUE(flat.m_Data.empty());
    EXPECT_EQ(Unpacked(flat), (std::vector<float>{7, 7, 7}));

    const float uvs[2] = {0, 4};
    PackedFloatVector wide;
    wide.PackFloats(uvs, 2, 8, 1, 8, true);
    // With adjustment on, a range of 4 = 2^2 adds two bits to the 8 asked for, which keeps the
    // step about as fine as for a range of 1.
    EXPECT_EQ(wide.m_BitSize, 10);
    const float tiny[2] = {0, 0.0001f};
    PackedFloatVector narrow;
    narrow.PackFloats(tiny, 2, 8, 1, 8, true);
    // By the same reckoning this range would take away more than 8 bits, so the resulting size
    // must still stay within the 32 bits of a code.
    EXPECT_LE(narrow.m_BitSize, 32);
}

TEST(PackedBitVectors, IntsTakeTheBitLengthOfTheLargest)
{
    const uint32_t values[3] = {5, 0, 3};
    PackedIntVector packed;
    packed.PackInts(values, 3);
    EXPECT_EQ(packed.m_BitSize, 3);
    ASSERT_EQ(packed.m_Data.size(), 2u);
    // At 3 bits each, 5 fills bits 0 to 2, 0 fills bits 3 to 5 and 3 starts at bit 6: 5 + (3 << 6)
    // = 0xC5. The top bit of the last item is 0 and falls into the second byte.
    EXPECT_EQ(packed.m_Data[0], 0xC5);
    EXPECT_EQ(packed.m_Data[1], 0x00);
    uint32_t out[3];
    ASSERT_TRUE(packed.UnpackInts(out));
    EXPECT_EQ(out[0], 5u);
    EXPECT_EQ(out[2], 3u);
    const uint32_t top[1] = {0x80000000u};
    // Packing again replaces the earlier contents. A value with its highest bit set needs the full
    // width, the edge case for shifts and masks.
    packed.PackInts(top, 1);
    EXPECT_EQ(packed.m_BitSize, 32);
}

TEST(PackedBitVectors, ItemsThatDoNotFitTheirBytesUnpackNothing)
{
    PackedIntVector ints;
    // A million items of 8 bits need a million bytes, against the 4 held. The refusal must come
    // before the first write, as out has room for 4 items only; the 77 shows it untouched.
    ints.m_NumItems = 1000000;
    ints.m_BitSize = 8;
    ints.m_Data.resize_initialized(4, 0);
    std::vector<uint32_t> out(4, 77);
    EXPECT_FALSE(ints.UnpackInts(out.data()));
    EXPECT_EQ(out[0], 77u);
    PackedFloatVector floats;
    floats.m_NumItems = 4;
    // Four items of 40 bits take 20 bytes and would fit in the 64 held, so here it is the bit size
    // past 32 that has to be refused.
    floats.m_BitSize = 40;
    floats.m_Data.resize_initialized(64, 0);
    EXPECT_FALSE(floats.UnpackFloats(reinterpret_cast<float*>(out.data()), 1, 4, 0, -1));
}

// Items of no bits take no bytes: their count is held to a ceiling instead
// of the bytes, in both forms.
TEST(PackedBitVectors, ItemsOfNoBitsAreRefusedPastTheirCeiling)
{
    const struct
    {
        uint32_t items;
        bool consistent;
    } cases[] = {
        {0, true}, {1000, true}, {kMaxZeroBitItems, true}, {kMaxZeroBitItems + 1, false}, {0xFFFFFFFFu, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.items);
        PackedIntVector ints;
        ints.m_NumItems = c.items;
        EXPECT_EQ(ints.IsConsistent(), c.consistent);
        PackedFloatVector floats;
        floats.m_NumItems = c.items;
        // With no bits to read, an item decodes to the start value, which the last element checks
        // below.
        floats.m_Start = 2.5f;
        EXPECT_EQ(floats.IsConsistent(), c.consistent);
        // Decoding is tried for small counts only, so that the counts near the ceiling need no
        // large buffer.
        if (c.consistent && c.items > 0 && c.items <= 1000)
        {
            std::vector<float> out(c.items, 0.0f);
            ASSERT_TRUE(floats.UnpackFloats(out.data(), 1, 4, 0, -1));
            EXPECT_EQ(out.back(), 2.5f);
        }
    }
    // Bytes do not lift the ceiling.
    PackedIntVector padded;
    padded.m_NumItems = kMaxZeroBitItems + 1;
    padded.m_Data.resize_initialized(64, 0);
    EXPECT_FALSE(padded.IsConsistent());
}

// Supplies a source mesh that fills the optional streams of the form, so one round trip runs
// through them together.
class CompressedMeshTest : public MeshTest
{
protected:
    // A quad with normals, tangents, colours, two uv sets and skin.
    Mesh* MakeRichMesh()
    {
        Mesh* mesh = MakeMesh("rich");
        const Vector3f positions[4] = {Vector3f(-1, -1, 0), Vector3f(1, -1, 0), Vector3f(1, 1, 0.5f),
                                       Vector3f(-1, 1, 0.25f)};
        mesh->SetVertices(positions, 4);
        const uint32_t indices[6] = {0, 1, 2, 0, 2, 3};
        mesh->SetTriangles(indices, 6, 0, kPrimitiveTriangles);
        // Unit vectors with z of both signs, as only x, y and the sign of z are packed and z is
        // worked out again on decoding.
        const Vector3f normals[4] = {Vector3f(0, 0, 1), Vector3f(0.6f, 0, 0.8f), Vector3f(0, 0.6f, -0.8f),
                                     Vector3f(0, 0, -1)};
        mesh->SetNormals(normals, 4);
        // The fourth component is 1 or -1 and has to survive along with the direction.
        const Vector4f tangents[4] = {Vector4f(1, 0, 0, 1), Vector4f(0, 1, 0, -1), Vector4f(0.6f, 0, -0.8f, 1),
                                      Vector4f(-1, 0, 0, -1)};
        mesh->SetTangents(tangents, 4);
        const ColorRGBA32 colors[4] = {ColorRGBA32(255, 0, 0, 255), ColorRGBA32(0, 255, 0, 128),
                                       ColorRGBA32(0, 0, 255, 0), ColorRGBA32(10, 20, 30, 40)};
        mesh->SetColors32(colors, 4);
        const float uv0[8] = {0, 0, 1, 0, 1, 1, 0, 1};
        // Three floats a vertex where the first set has two, so a decoder that took one dimension
        // for both sets would misread the second.
        const float uv1[12] = {0, 0, 0, 0.5f, 0.5f, 0.5f, 1, 1, 1, 0.25f, 0.75f, 0};
        mesh->SetUv(0, uv0, 2, 4);
        mesh->SetUv(1, uv1, 3, 4);
        return mesh;
    }
};

TEST_F(CompressedMeshTest, APackedMeshDecodesCloseToTheOriginal)
{
    Mesh* source = MakeRichMesh();
    CompressedMesh form;
    form.Compress(*source, GetMeshCompressionSettings(1));
    // Each uv set takes four bits, the first set lowest. The 5 is 4 + 1 for two floats a vertex
    // and the 6 is 4 + 2 for three, so the low bits hold the dimension less one.
    EXPECT_EQ(form.m_UVInfo, 0x65u);
    EXPECT_EQ(form.m_UV.m_NumItems, 4u * 2 + 4u * 3);
    Mesh* decoded = MakeMesh("decoded");
    ASSERT_TRUE(form.Decompress(*decoded));
    ASSERT_EQ(decoded->GetVertexCount(), 4u);
    EXPECT_EQ(decoded->GetAvailableChannels(), source->GetAvailableChannels());
    EXPECT_EQ(decoded->GetVertexData().GetChannel(kShaderChannelColor).format, kChannelFormatColor);
    // Six indices of two bytes each. They are packed as integers, so unlike the floats they must
    // come back exactly.
    EXPECT_EQ(decoded->GetIndexBuffer().size(), 12u);
    EXPECT_EQ(0, std::memcmp(decoded->GetIndexBuffer().data(), source->GetIndexBuffer().data(), 12));
    for (int channel : {kShaderChannelVertex, kShaderChannelNormal, kShaderChannelTangent})
    {
        const int dimension = channel == kShaderChannelTangent ? 4 : 3;
        uint32_t a, b;
        const uint8_t* want = source->GetChannelBegin(channel, kChannelFormatFloat, dimension, a);
        const uint8_t* got = decoded->GetChannelBegin(channel, kChannelFormatFloat, dimension, b);
        ASSERT_NE(got, nullptr);
        for (int v = 0; v < 4; ++v)
            for (int k = 0; k < dimension; ++k)
            {
                float x, y;
                // The two meshes may lay out their vertices differently, so each side steps by its
                // own stride.
                std::memcpy(&x, want + v * a + k * 4, 4);
                std::memcpy(&y, got + v * b + k * 4, 4);
                EXPECT_NEAR(x, y, 0.02f) << "channel " << channel << " vertex " << v << " component " << k;
            }
    }
    std::vector<ColorRGBA32> want(4), got(4);
    source->GetColors32(want.data());
    decoded->GetColors32(got.data());
    for (int v = 0; v < 4; ++v)
        EXPECT_NEAR(want[size_t(v)].g, got[size_t(v)].g, 1);
    std::vector<float> uv(12);
    decoded->GetUv(1, uv.data(), 3);
    // Element 10 is vertex 3, component 1 (3 * 3 + 1), which was set to 0.75.
    EXPECT_NEAR(uv[10], 0.75f, 0.001f);
}

TEST_F(CompressedMeshTest, NormalsAreRebuiltFromTheirPlanarPartAndSign)
{
    // For (0.6, 0), z is sqrt(1 - 0.36) = 0.8, and a sign of 0 makes it negative. For (0.8, 0.8)
    // the squares add up to 1.28, past 1, so z becomes 0 and the pair is scaled to unit length:
    // 0.8 / sqrt(1.28) = 0.7071.
    struct Case
    {
        float x, y;
        uint32_t sign;
        Vector3f expected;
    } cases[] = {
        {0.6f, 0, 0, Vector3f(0.6f, 0, -0.8f)},
        {0.8f, 0.8f, 1, Vector3f(0.70710677f, 0.70710677f, 0)},
        {0.8f, 0.8f, 0, Vector3f(0.70710677f, 0.70710677f, -0.0f)},
    };
    for (const Case& c : cases)
    {
        CompressedMesh form;
        const float position[3] = {0, 0, 0};
        form.m_Vertices.PackFloats(position, 3, 12, 1, 16, false);
        const float xy[2] = {c.x, c.y};
        // At 32 bits the codes hold the values near exactly.
        form.m_Normals.PackFloats(xy, 2, 8, 1, 32, false);
        form.m_NormalSigns.PackInts(&c.sign, 1);
        Mesh* mesh = MakeMesh();
        ASSERT_TRUE(form.Decompress(*mesh));
        uint32_t stride;
        const uint8_t* n = mesh->GetChannelBegin(kShaderChannelNormal, kChannelFormatFloat, 3, stride);
        ASSERT_NE(n, nullptr);
        Vector3f normal;
        std::memcpy(&normal, n, 12);
        EXPECT_NEAR(normal.x, c.expected.x, 1e-4f);
        EXPECT_NEAR(normal.y, c.expected.y, 1e-4f);
        EXPECT_NEAR(normal.z, c.expected.z, 1e-4f);
        // EXPECT_NEAR cannot tell 0 from -0, so the sign is compared separately to show that it is
        // applied even to a z of 0.
        EXPECT_EQ(std::signbit(normal.z), std::signbit(c.expected.z));
    }
}

TEST_F(CompressedMeshTest, SkinWeightsInThirtyFirstsDecodeByVertex)
{
    CompressedMesh form;
    const float positions[9] = {};
    form.m_Vertices.PackFloats(positions, 3, 12, 3, 16, false);
    // A vertex ends when its weights reach 31 or after three of them. So 31 is vertex 0, 15 + 16
    // is vertex 1, and 10 + 10 + 5 = 25 leaves an implied fourth weight of 6 for vertex 2.
    const uint32_t weights[6] = {31, 15, 16, 10, 10, 5};
    // The implied fourth weight still has its own bone index, so the vertices take 1, 2 and 4
    // indices, seven for six weights.
    const uint32_t bones[7] = {1, 2, 3, 4, 5, 6, 7};
    form.m_Weights.PackInts(weights, 6);
    form.m_BoneIndices.PackInts(bones, 7);
    Mesh* mesh = MakeMesh();
    ASSERT_TRUE(form.Decompress(*mesh));
    const dynamic_array<BoneInfluence>& skin = mesh->GetSkin();
    ASSERT_EQ(skin.size(), 3u);
    EXPECT_EQ(skin[0].weight[0], 1.0f);
    EXPECT_EQ(skin[0].boneIndex[0], 1);
    EXPECT_EQ(skin[0].weight[1], 0.0f);
    EXPECT_FLOAT_EQ(skin[1].weight[0], 15 / 31.0f);
    EXPECT_FLOAT_EQ(skin[1].weight[1], 16 / 31.0f);
    EXPECT_EQ(skin[1].boneIndex[1], 3);
    EXPECT_FLOAT_EQ(skin[2].weight[3], 6 / 31.0f);
    EXPECT_EQ(skin[2].boneIndex[3], 7);

    // Encoding: all zero weights become 31 on the first bone; (0.5, 0.5)
    // becomes 15 and 16.
    Mesh* source = MakeMesh();
    const Vector3f two[2];
    source->SetVertices(two, 2);
    dynamic_array<BoneInfluence>& written = source->GetWritableSkin();
    written.resize_initialized(2, BoneInfluence());
    written[0].boneIndex[0] = 4;
    written[1].weight[0] = written[1].weight[1] = 0.5f;
    written[1].boneIndex[1] = 2;
    CompressedMesh packed;
    packed.Compress(*source, GetMeshCompressionSettings(2));
    std::vector<uint32_t> encoded(packed.m_Weights.m_NumItems);
    packed.m_Weights.UnpackInts(encoded.data());
    // Half of 31 is 15.5: the first weight is stored as 15 and the second as 16, so that the sum
    // is exactly 31 and the decoder knows where the vertex ends.
    EXPECT_EQ(encoded, (std::vector<uint32_t>{31, 15, 16}));
}

TEST_F(CompressedMeshTest, FormsThatDoNotAddUpAreRefusedAndTheMeshKept)
{
    // Two vertices at 16 bits an item: six items in 12 bytes. Each case damages a fresh copy, so a
    // refusal comes from that damage alone.
    auto valid = []
    {
        CompressedMesh form;
        const float positions[6] = {0, 0, 0, 1, 1, 1};
        form.m_Vertices.PackFloats(positions, 3, 12, 2, 16, false);
        return form;
    };
    struct Case
    {
        const char* what;
        std::function<void(CompressedMesh&)> damage;
    } cases[] = {
        {"ten position items", [](CompressedMesh& f) { f.m_Vertices.m_NumItems = 10; }},
        {"normals without signs", [](CompressedMesh& f) { f.m_Normals.m_NumItems = 4; }},
        {"colours of another count", [](CompressedMesh& f) { f.m_FloatColors.m_NumItems = 4; }},
        {"more positions than bytes", [](CompressedMesh& f) { f.m_Vertices.m_NumItems = 3000; }},
        {"positions of no bits for millions of vertices",
         [](CompressedMesh& f)
         {
             // With no bits per item, a check against the bytes held would pass any count, so two
             // million vertices could be asked for by an empty stream.
             f.m_Vertices.m_NumItems = 3 * 2000000;
             f.m_Vertices.m_BitSize = 0;
             f.m_Vertices.m_Data.clear();
         }},
        {"uv channels past the uv items", [](CompressedMesh& f) { f.m_UVInfo = 0x4444; }},
        {"bone indices short of the weights",
         [](CompressedMesh& f)
         {
             // 10 + 10 falls short of 31, so the vertex is still open when the weights run out,
             // and there are no bone indices at all.
             const uint32_t w[2] = {10, 10};
             f.m_Weights.PackInts(w, 2);
         }},
        {"weights past the last vertex",
         [](CompressedMesh& f)
         {
             // Each 31 completes a vertex, so the third one belongs to a vertex that the two
             // positions do not provide.
             const uint32_t w[3] = {31, 31, 31};
             const uint32_t b[3] = {0, 0, 0};
             f.m_Weights.PackInts(w, 3);
             f.m_BoneIndices.PackInts(b, 3);
         }},
        {"triangles of no bits past their ceiling",
         [](CompressedMesh& f)
         {
             f.m_Triangles.m_NumItems = kMaxZeroBitItems + 1;
             f.m_Triangles.m_BitSize = 0;
         }},
        {"weights of no bits past their ceiling",
         [](CompressedMesh& f)
         {
             f.m_Weights.m_NumItems = kMaxZeroBitItems + 1;
             f.m_BoneIndices.m_NumItems = kMaxZeroBitItems + 1;
         }},
        {"more weights of no bits than three a vertex",
         [](CompressedMesh& f)
         {
             // Two vertices can use at most 2 * 3 = 6 stored weights, as a fourth is implied; 7 is
             // the first count past that.
             f.m_Weights.m_NumItems = 7;
             f.m_BoneIndices.m_NumItems = 7;
         }},
        {"more bone indices of no bits than four a vertex",
         [](CompressedMesh& f)
         {
             const uint32_t w[2] = {31, 31};
             f.m_Weights.PackInts(w, 2);
             // Two vertices can use at most 2 * 4 = 8 bone indices, so 9 is one too many.
             f.m_BoneIndices.m_NumItems = 9;
         }},
        {"triangles of a huge bit size",
         [](CompressedMesh& f)
         {
             f.m_Triangles.m_NumItems = 2;
             f.m_Triangles.m_BitSize = 200;
         }},
    };
    for (const Case& c : cases)
    {
        // Three vertices and three indices (6 bytes) differ from the form's two vertices and no
        // triangles, so a mesh changed before the refusal would show up in the counts.
        Mesh* mesh = MakeTriangles({Vector3f(1, 2, 3), Vector3f(4, 5, 6), Vector3f(7, 8, 9)}, {0, 1, 2});
        CompressedMesh form = valid();
        c.damage(form);
        LogCapture log;
        EXPECT_FALSE(form.Decompress(*mesh)) << c.what;
        EXPECT_TRUE(log.Contains("Corrupt compressed mesh")) << c.what;
        EXPECT_EQ(mesh->GetVertexCount(), 3u) << c.what;
        EXPECT_EQ(mesh->GetIndexBuffer().size(), 6u) << c.what;
    }
}

TEST_F(CompressedMeshTest, ColoursOutsideTheUnitRangeStayFloats)
{
    CompressedMesh form;
    const float position[3] = {};
    form.m_Vertices.PackFloats(position, 3, 12, 1, 16, false);
    // A byte channel cannot hold -0.1, so a single component outside 0 to 1 keeps the whole
    // channel in floats.
    const float colors[4] = {-0.1f, 0.5f, 0.5f, 1};
    form.m_FloatColors.PackFloats(colors, 4, 16, 1, 8, false);
    Mesh* mesh = MakeMesh();
    ASSERT_TRUE(form.Decompress(*mesh));
    EXPECT_EQ(mesh->GetVertexData().GetChannel(kShaderChannelColor).format, kChannelFormatFloat);
    const uint32_t uvInfo0Items = 4;
    CompressedMesh twoSets = form;
    twoSets.m_FloatColors.Clear();
    const float uvs[4] = {0, 0.25f, 0.5f, 1};
    // m_UVInfo is left unset here. Four floats for one vertex are then read as two sets of two,
    // which makes (0.5, 1) the second set.
    twoSets.m_UV.PackFloats(uvs, int(uvInfo0Items), 16, 1, 16, false);
    Mesh* uvMesh = MakeMesh();
    ASSERT_TRUE(twoSets.Decompress(*uvMesh));
    EXPECT_TRUE(uvMesh->GetVertexData().HasChannel(kShaderChannelTexCoord0));
    EXPECT_TRUE(uvMesh->GetVertexData().HasChannel(kShaderChannelTexCoord1));
    std::vector<float> second(2);
    uvMesh->GetUv(1, second.data(), 2);
    EXPECT_NEAR(second[0], 0.5f, 1e-4f);
}
// Byte colours decoded for a device that asks for its own colour order are
// marked as held in that order (the bytes are the same on this platform);
// float colours and other devices leave the mark clear.
TEST_F(CompressedMeshTest, ByteColoursAreMarkedForTheDevicesColourOrder)
{
    CompressedMesh form;
    const float position[3] = {};
    form.m_Vertices.PackFloats(position, 3, 12, 1, 16, false);
    const float unit[4] = {0, 0.5f, 0.5f, 1};
    CompressedMesh bytesForm = form, floatsForm = form;
    bytesForm.m_FloatColors.PackFloats(unit, 4, 16, 1, 8, false);
    const float outside[4] = {-0.1f, 0.5f, 0.5f, 1};
    floatsForm.m_FloatColors.PackFloats(outside, 4, 16, 1, 8, false);
    // The caps are shared beyond this test, so the value is kept to be put back.
    const bool saved = GetGraphicsCaps().vertexColorsInDeviceOrder;
    struct Case
    {
        bool deviceOrder;
        const CompressedMesh* decoded;
        bool marked;
    };
    for (const Case& c : {Case{true, &bytesForm, true}, Case{false, &bytesForm, false}, Case{true, &floatsForm, false}})
    {
        GetGraphicsCaps().vertexColorsInDeviceOrder = c.deviceOrder;
        Mesh* mesh = MakeMesh();
        // Set beforehand, so the cases that expect a clear mark show that decoding removes an old
        // one.
        mesh->SetStateBits(mesh->GetStateBits() | kMeshColorsInDeviceOrder);
        ASSERT_TRUE(c.decoded->Decompress(*mesh));
        EXPECT_EQ((mesh->GetStateBits() & kMeshColorsInDeviceOrder) != 0, c.marked)
            << c.deviceOrder << " " << (c.decoded == &bytesForm);
    }
    GetGraphicsCaps().vertexColorsInDeviceOrder = saved;
    GetGraphicsCaps().vertexColorsInDeviceOrder = true;
    Mesh* mesh = MakeMesh();
    ASSERT_TRUE(bytesForm.Decompress(*mesh));
    ColorRGBA32 stored;
    mesh->GetColors32(&stored);
    // 0.5 at 8 bits is 127.5, which rounds to code 128 and decodes to the byte 128.
    EXPECT_EQ(stored, ColorRGBA32(0, 128, 128, 255));
    GetGraphicsCaps().vertexColorsInDeviceOrder = saved;
}
}
