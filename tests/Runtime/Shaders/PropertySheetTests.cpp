/*
 * Checks how a shader property sheet lays out, converts, serialises and copies its values.
 * Properties are listed by kind, while their values sit in one byte buffer in the order they were
 * added, so the tests deal with both list indices and byte offsets. Find methods give an offset,
 * or -1 when the name is absent, and VectorAt and FloatAt read the raw bytes there. A texture is a
 * record in the same buffer that holds the offsets of its companion vectors. The active colour
 * space is global and decides whether colour values are converted when stored.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "Runtime/Shaders/ColorSpaceConversion.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "tests/Runtime/Shaders/ShaderTestSupport.h"
#include "tests/support/Log/LogCapture.h"

namespace
{
// A bound texture with the values a sheet reads, set by each test.
struct BoundTexture : ShaderTexture
{
    // The shader id and the active id both answer with this one value, so a test cannot tell which
    // of them the sheet has read.
    TextureID id = 0;
    int dimension = kTexDim2D, width = 1, height = 1;
    float texelX = 1, texelY = 1;
    int GetDimension() const override { return dimension; }
    TextureID GetShaderTextureID() const override { return id; }
    TextureID GetActiveTextureID() const override { return id; }
    int GetDataWidth() const override { return width; }
    int GetDataHeight() const override { return height; }
    int GetGLWidth() const override { return width; }
    int GetGLHeight() const override { return height; }
    float GetTexelSizeX() const override { return texelX; }
    float GetTexelSizeY() const override { return texelY; }
    int GetUsageMode() const override { return 0; }
    int GetStoredColorSpace() const override { return 0; }
};

// Copies the 16 bytes as they are stored, with no colour conversion, so in linear space this gives
// the linear value. The offset must be a found one: -1 is not checked and would read in front of
// the buffer.
Vector4f VectorAt(const ShaderPropertySheet& sheet, int offset)
{
    Vector4f v;
    memcpy(&v.x, sheet.GetValueBuffer() + offset, 16);
    return v;
}

// Reads the stored form, unlike GetFloatAt, which takes a list index and converts a colour back to
// gamma.
float FloatAt(const ShaderPropertySheet& sheet, int offset)
{
    float f;
    memcpy(&f, sheet.GetValueBuffer() + offset, 4);
    return f;
}

void ExpectVector(const Vector4f& v, float x, float y, float z, float w)
{
    EXPECT_FLOAT_EQ(v.x, x);
    EXPECT_FLOAT_EQ(v.y, y);
    EXPECT_FLOAT_EQ(v.z, z);
    EXPECT_FLOAT_EQ(v.w, w);
}

class ShaderPropertySheetTest : public ::testing::Test
{
protected:
    // One test switches to linear space; without this reset, later tests would store converted
    // colours.
    void TearDown() override { SetActiveColorSpace(0); }
    ShaderPropertySheet sheet{MemLabel::Shader};
};

TEST_F(ShaderPropertySheetTest, EmptyAndSingleFloatLayouts)
{
    EXPECT_EQ(sheet.FindFloatOffset(Name("_A")), -1);
    EXPECT_FALSE(sheet.HasProperty(Name("_A")));
    // The sizes checked here and below fit one sum: a 24-byte header, 8 bytes per property, one
    // more byte per property rounded up to a multiple of 4, the values, and 4 bytes after them. An
    // empty sheet gives 24 + 4 = 28, and one float gives 24 + 8 + 4 + 4 + 4 = 44.
    EXPECT_EQ(sheet.GetSerializedSize(), 28u);
    EXPECT_EQ(sheet.ComputeHash(), 0u);

    sheet.SetFloat(Name("_A"), 3.5f, false);
    EXPECT_EQ(sheet.GetSerializedSize(), 44u);
    // The filler is not zero, so bytes that were never written cannot pass for a valid value.
    std::vector<uint8_t> bytes(sheet.GetSerializedSize(), 0xEE);
    sheet.WriteToBuffer(bytes.data());
    int32_t header[6];
    memcpy(header, bytes.data(), sizeof(header));
    EXPECT_EQ(header[1], 1);
    EXPECT_EQ(header[5], 1);
    float value;
    // The value follows the header, the 8 bytes of its property and the rounded-up byte: 24 + 8 +
    // 4 = 36.
    memcpy(&value, bytes.data() + 36, 4);
    EXPECT_FLOAT_EQ(value, 3.5f);
}

TEST_F(ShaderPropertySheetTest, SetTextureCreatesCompanionsBeforeTheRecord)
{
    const FastPropertyName tex = Name("_MainTex");
    sheet.SetTexture(tex, nullptr);
    ASSERT_EQ(sheet.GetPropertyCount(), 4);
    EXPECT_EQ(sheet.FindVectorOffset(Name("_MainTex_ST")), 0);
    EXPECT_EQ(sheet.FindVectorOffset(Name("_MainTex_TexelSize")), 16);
    EXPECT_EQ(sheet.FindVectorOffset(Name("_MainTex_HDR")), 32);
    // Vectors come before textures in the list, so the three companions are at indices 0 to 2 and
    // the texture itself is last.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(sheet.GetFlagsAt(i), kShaderPropFlagTextureCompanion);
    // With no texture bound, the companions still get usable defaults: a scale of 1 with offset 0,
    // and a texel size of all ones.
    ExpectVector(VectorAt(sheet, 0), 1, 1, 0, 0);
    ExpectVector(VectorAt(sheet, 16), 1, 1, 1, 1);
    ExpectVector(VectorAt(sheet, 32), 1, 0.01f, 0, 0);
    ASSERT_EQ(sheet.FindTextureProperty(tex), 48);
    const ShaderTextureRecord& record = sheet.GetTextureRecordAt(48);
    // The last three numbers are the byte offsets of the _ST, _TexelSize and _HDR vectors. They
    // can be filled in at once because those vectors were added before the record.
    const int32_t expected[7] = {0, 0, 5, -1, 0, 16, 32};
    EXPECT_EQ(memcmp(&record, expected, sizeof(expected)), 0);
    // Three vectors of 16 bytes and a 28-byte record make 76 bytes of values, so the total is 24 +
    // 32 + 4 + 76 + 4 = 140.
    EXPECT_EQ(sheet.GetSerializedSize(), 140u);
}

TEST_F(ShaderPropertySheetTest, TextureIDCreatesOnlyTheRecordAndCompanionsComeLater)
{
    const FastPropertyName tex = Name("_IdTex");
    sheet.SetTextureID(tex, 42, kTexDim2D);
    ASSERT_EQ(sheet.GetPropertyCount(), 1);
    // Setting a bare id adds no vectors, so the three companion offsets are -1.
    const int32_t expected[7] = {42, 2, 5, -1, -1, -1, -1};
    EXPECT_EQ(memcmp(&sheet.GetTextureRecordAt(0), expected, sizeof(expected)), 0);

    BoundTexture texture;
    texture.id = 7;
    texture.width = 64;
    texture.height = 32;
    texture.texelX = 1.0f / 64;
    texture.texelY = 1.0f / 32;
    sheet.SetTexture(tex, &texture);
    // The record already existed, so binding a texture adds the texel size but no _ST vector; that
    // one waits for SetTextureScaleOffset below.
    EXPECT_EQ(sheet.FindVectorOffset(Name("_IdTex_ST")), -1);
    const ShaderTextureRecord& record = sheet.GetTextureRecordAt(sheet.FindTextureProperty(tex));
    EXPECT_EQ(record.texture, 7);
    // The texel size holds the size of one texel in x and y, then the width and height.
    ExpectVector(VectorAt(sheet, record.texelSize), 1.0f / 64, 1.0f / 32, 64, 32);
    EXPECT_EQ(record.scaleOffset, -1);
    sheet.SetTextureScaleOffset(tex, 2, 2, 0.5f, 0);
    // The record is looked up again because the call above added a vector to the buffer it lives
    // in, and an older reference may no longer be valid.
    const ShaderTextureRecord& after = sheet.GetTextureRecordAt(sheet.FindTextureProperty(tex));
    EXPECT_EQ(after.scaleOffset, sheet.FindVectorOffset(Name("_IdTex_ST")));
    ExpectVector(VectorAt(sheet, after.scaleOffset), 2, 2, 0.5f, 0);
}

// A scale close to 1 becomes exactly 1, and an offset close to 0 exactly 0, but just when both
// numbers of the pair are close. With 1.0000005 and 1.1 neither changes, so x keeps its tiny
// difference.
TEST_F(ShaderPropertySheetTest, ScaleAndOffsetSnapInPairs)
{
    struct Case
    {
        float sx, sy, ox, oy;
        float ex, ey, eox, eoy;
    };
    const Case cases[] = {
        {1.0000005f, 0.9999995f, 0, 0, 1, 1, 0, 0},
        {1.0000005f, 1.1f, 0, 0, 1.0000005f, 1.1f, 0, 0},
        {2, 2, 0.0000005f, -0.0000005f, 2, 2, 0, 0},
        {2, 2, 0.0000005f, 0.5f, 2, 2, 0.0000005f, 0.5f},
    };
    const FastPropertyName tex = Name("_SnapTex");
    for (const Case& c : cases)
    {
        sheet.SetTextureScaleOffset(tex, c.sx, c.sy, c.ox, c.oy);
        const ShaderTextureRecord& record = sheet.GetTextureRecordAt(sheet.FindTextureProperty(tex));
        const Vector4f st = sheet.GetScaleOffset(record.scaleOffset);
        // The comparison is exact on purpose: 1.0000005f is 4 float steps from 1, which
        // EXPECT_FLOAT_EQ would accept as equal and so miss a snap that did not happen.
        EXPECT_EQ(st.x, c.ex);
        EXPECT_EQ(st.y, c.ey);
        EXPECT_EQ(st.z, c.eox);
        EXPECT_EQ(st.w, c.eoy);
    }
    // A record without an _ST vector has offset -1, and reading that gives the default scale.
    EXPECT_EQ(sheet.GetScaleOffset(-1).x, 1.0f);
}

TEST_F(ShaderPropertySheetTest, AddingAnEarlierKindShiftsIndicesNotOffsets)
{
    sheet.SetVector(Name("_V1"), Vector4f(1, 2, 3, 4), false);
    sheet.SetVector(Name("_V2"), Vector4f(5, 6, 7, 8), false);
    sheet.SetFloat(Name("_F"), 9, false);
    // The float was added last but floats are listed first, so it takes index 0 and moves the
    // vectors up by one. Its value still goes to the end of the buffer, at 32, after two vectors
    // of 16 bytes.
    EXPECT_EQ(sheet.GetNameAt(0), Name("_F"));
    EXPECT_EQ(sheet.GetNameAt(1), Name("_V1"));
    EXPECT_EQ(sheet.GetNameAt(2), Name("_V2"));
    EXPECT_EQ(sheet.FindVectorOffset(Name("_V1")), 0);
    EXPECT_EQ(sheet.FindVectorOffset(Name("_V2")), 16);
    EXPECT_EQ(sheet.FindFloatOffset(Name("_F")), 32);

    sheet.SetVector(Name("_F"), Vector4f(1, 1, 1, 1), false);
    // One name can exist once per kind: this float and this vector are separate properties with
    // separate values.
    EXPECT_NE(sheet.FindFloatOffset(Name("_F")), sheet.FindVectorOffset(Name("_F")));
    Matrix4x4f m;
    m.m_Data[5] = 7;
    const int offset = sheet.SetMatrix(Name("_M"), m);
    EXPECT_EQ(sheet.FindMatrixOffset(Name("_M")), offset);
    // One float and three vectors come before the matrices, so these begin at index 4.
    EXPECT_EQ(sheet.GetKindBegin(kShaderPropMatrix), 4);
}

TEST_F(ShaderPropertySheetTest, GammaConversionRoundTrips)
{
    struct Case
    {
        float gamma;
        float linear;
    };
    // The curve has three parts: small values are divided by 12.92, values up to 1 follow the sRGB
    // curve, and above 1 a plain power of 2.2 applies, so 2 gives about 4.5948.
    const Case cases[] = {
        {0.0f, 0.0f}, {0.02f, 0.02f / 12.92f}, {0.5f, 0.2140411f}, {1.0f, 1.0f}, {2.0f, 4.594794f}, {0.9f, 0.7874123f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.gamma);
        EXPECT_NEAR(GammaToLinearSpace(c.gamma), c.linear, 1e-6f);
        EXPECT_NEAR(LinearToGammaSpace(GammaToLinearSpace(c.gamma)), c.gamma, 2e-6f);
    }
    // Negative input does not survive the round trip; it ends at exactly 0.
    EXPECT_EQ(LinearToGammaSpace(GammaToLinearSpace(-0.5f)), 0.0f);

    SetActiveColorSpace(1);
    sheet.SetFloat(Name("_Grey"), 0.5f, true);
    sheet.SetFloat(Name("_Bright"), 2.0f, true);
    sheet.SetVector(Name("_Tint"), Vector4f(0.5f, 0.5f, 0.5f, 0.5f), true);
    EXPECT_NEAR(FloatAt(sheet, sheet.FindFloatOffset(Name("_Grey"))), 0.2140411f, 1e-6f);
    EXPECT_NEAR(FloatAt(sheet, sheet.FindFloatOffset(Name("_Bright"))), 4.594794f, 1e-5f);
    // Reading by index undoes the conversion, so the caller gets back the 0.5 that was set
    // although 0.214 is stored.
    EXPECT_NEAR(sheet.GetFloatAt(0), 0.5f, 1e-6f);
    EXPECT_NEAR(sheet.GetFloatAt(1), 2.0f, 1e-5f);
    const Vector4f tint = VectorAt(sheet, sheet.FindVectorOffset(Name("_Tint")));
    EXPECT_NEAR(tint.x, 0.2140411f, 1e-6f);
    // Setting a whole vector converts x, y and z but leaves w alone, as it does for alpha.
    EXPECT_EQ(tint.w, 0.5f);
    // The colour flag sticks: a later plain set still converts.
    sheet.SetFloat(Name("_Grey"), 0.5f, false);
    EXPECT_NEAR(FloatAt(sheet, sheet.FindFloatOffset(Name("_Grey"))), 0.2140411f, 1e-6f);

    // One component of a colour, w included, converts; an absent vector starts from the default.
    sheet.SetVectorComponent(Name("_Part"), 3, Vector4f(1, 0.5f, 0, 1), true, 0.5f);
    const Vector4f part = VectorAt(sheet, sheet.FindVectorOffset(Name("_Part")));
    EXPECT_NEAR(part.y, 0.2140411f, 1e-6f);
    EXPECT_NEAR(part.w, 0.2140411f, 1e-6f);

    SetActiveColorSpace(0);
    // A second sheet is used because the first already holds values converted for linear space. In
    // gamma space the colour flag changes nothing and 0.5 is stored as given.
    ShaderPropertySheet gamma(MemLabel::Shader);
    gamma.SetFloat(Name("_Grey"), 0.5f, true);
    EXPECT_EQ(FloatAt(gamma, 0), 0.5f);
}

TEST_F(ShaderPropertySheetTest, ReadFromBufferIsAViewWithTheSameContent)
{
    sheet.SetFloat(Name("_A"), 1, false);
    sheet.SetVector(Name("_B"), Vector4f(1, 2, 3, 4), true);
    sheet.SetTexture(Name("_T"), nullptr);
    const uint32_t hash = sheet.ComputeHash();
    EXPECT_NE(hash, 0u);
    std::vector<uint8_t> bytes(sheet.GetSerializedSize());
    sheet.WriteToBuffer(bytes.data());

    ShaderPropertySheet view(MemLabel::TempAlloc);
    // The view reads straight from bytes, so that vector must stay alive and keep its storage for
    // as long as the view is used.
    ASSERT_TRUE(view.ReadFromBuffer(bytes.data(), bytes.size()));
    EXPECT_EQ(view.GetPropertyCount(), sheet.GetPropertyCount());
    for (int k = 0; k < kShaderPropKindCount; ++k)
        EXPECT_EQ(view.GetKindEnd(k), sheet.GetKindEnd(k));
    EXPECT_EQ(view.FindTextureProperty(Name("_T")), sheet.FindTextureProperty(Name("_T")));
    EXPECT_EQ(view.GetHash(), hash);
    EXPECT_EQ(view.ComputeHash(), hash);
    // The address lies inside the input, which shows that nothing was copied. There are 6
    // properties: _A, _B, _T and its three companions. Their 6 extra bytes round up to 8.
    EXPECT_EQ(view.GetValueBuffer(), bytes.data() + 24 + 8 * 6 + 8);

    // A header that does not fit the size gives an empty sheet.
    EXPECT_FALSE(view.ReadFromBuffer(bytes.data(), 27));
    // 27 bytes is one less than an empty sheet needs. A failed read also drops what the view held
    // before.
    EXPECT_EQ(view.GetPropertyCount(), 0);
    std::vector<uint8_t> lying = bytes;
    const int32_t huge = 0x7FFFFFF0;
    // Offset 20 is the last of the six header numbers. At 8 bytes per property this count does not
    // fit in 32 bits, so the size check must refuse it without wrapping round.
    memcpy(lying.data() + 20, &huge, 4);
    EXPECT_FALSE(view.ReadFromBuffer(lying.data(), lying.size()));
}

TEST_F(ShaderPropertySheetTest, ClearKeepsOrDropsStorageAndCopiesAreIndependent)
{
    sheet.SetFloat(Name("_A"), 1, false);
    sheet.SetFloat(Name("_B"), 2, false);
    ShaderPropertySheet copy(sheet, MemLabel::Material);
    EXPECT_EQ(copy.GetMemoryLabel(), MemLabel::Material);
    sheet.Clear(true);
    EXPECT_EQ(sheet.GetPropertyCount(), 0);
    EXPECT_EQ(sheet.GetHash(), 0u);
    // The copy has its own storage, so clearing the source leaves both of its floats in place.
    EXPECT_EQ(copy.GetPropertyCount(), 2);
    EXPECT_FLOAT_EQ(FloatAt(copy, copy.FindFloatOffset(Name("_B"))), 2);
    sheet.CopyFrom(copy);
    // Copying back restores the layout too: _B is the second float and so sits 4 bytes in.
    EXPECT_EQ(sheet.FindFloatOffset(Name("_B")), 4);
    sheet.Clear(false);
    EXPECT_EQ(sheet.GetValueBufferSize(), 0u);
}

TEST_F(ShaderPropertySheetTest, DimensionMismatchIsReportedAndTheTextureStays)
{
    const FastPropertyName tex = Name("_Declared2D");
    const ShaderTextureDeclaration declaration = {"white", kTexDim2D};
    const int record = sheet.AddTextureProperty(tex, &declaration);
    // The default texture is stored as the identifier of its name, and "white" is a built-in name
    // with a fixed one.
    EXPECT_EQ(sheet.GetTextureRecordAt(record).defaultTexture, static_cast<int32_t>(0xC0000000u));
    BoundTexture cube;
    cube.id = 9;
    cube.dimension = kTexDimCube;
    LogCapture log;
    sheet.SetTexture(tex, &cube);
    ASSERT_EQ(log.Size(), 1u);
    EXPECT_EQ(log.Messages()[0],
              "Error assigning cubemap texture to 2D texture property '_Declared2D': Dimensions must match");
    // The mismatch is logged but does not block the assignment: the record holds the cubemap's id.
    EXPECT_EQ(sheet.GetTextureRecordAt(sheet.FindTextureProperty(tex)).texture, 9);
}
}
