// The built-in textures on a device without 16-bit ramps but with volume
// textures: contents, formats, the default-texture tables and the device's
// built-in texture parameters.
#include <cstring>
#include <string>

#include "Runtime/GfxDevice/Base/GraphicsCaps.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Shaders/DefaultTextures.h"
#include "Runtime/Textures/BuiltinTextures.h"
#include "Runtime/Textures/Cubemap.h"
#include "Runtime/Textures/SharedTextureData.h"
#include "Runtime/Textures/Texture3D.h"
#include "tests/Runtime/Textures/Objects/TextureObjectTestSupport.h"

namespace
{
// SetUp runs for each test, yet the textures are made once per process, so the tests look them up
// by name and must leave them unchanged for the next one.
class BuiltinTexturesTest : public TextureObjectTest
{
protected:
    void SetUp() override
    {
        TextureObjectTest::SetUp();
        // Saved after the base SetUp and put back before the base TearDown, so the base class
        // finds the caps as it left them.
        saved = GetGraphicsCaps();
        // Both caps are set before InitBuiltinTextures, which chooses formats and the volume
        // texture by them. Changing them after the first call would not remake the textures.
        GetGraphicsCaps().supportsTextureFormat[kTexFormatAlphaLum16] = false;
        GetGraphicsCaps().has3DTextures = true;
        InitBuiltinTextures();
    }
    void TearDown() override
    {
        GetGraphicsCaps() = saved;
        TextureObjectTest::TearDown();
    }

    // They live for the process; the suite's end stands for engine shutdown.
    static void TearDownTestSuite()
    {
        // This runs after the last TearDown. A device is set again for the destruction below;
        // being static, the function has no fixture member to use and asks SharedDevice.
        SetGfxDevice(&SharedDevice());
        // IDs start at 1 because 0 means no texture. The name prefix selects the built-in
        // textures, whether 2D, cube or volume, and leaves others alone.
        for (TextureID id = 1; id < 4096; ++id)
            if (Texture* texture = Texture::FindTextureByID(id))
                if (std::strncmp(texture->GetName(), "Kovex", 5) == 0)
                    DestroySingleObject(texture);
        SetGfxDevice(nullptr);
    }

    // Scans the IDs upwards and stops at the first texture with this name. The result is null both
    // when no name matches and when the match is not a T, so a texture of the wrong kind counts as
    // missing.
    template <class T>
    static T* Named(const char* name)
    {
        Texture* texture = nullptr;
        for (TextureID id = 1; id < 4096 && texture == nullptr; ++id)
            if (Texture* candidate = Texture::FindTextureByID(id))
                if (std::strcmp(candidate->GetName(), name) == 0)
                    texture = candidate;
        return dynamic_cast<T*>(texture);
    }
    static const uint8_t* Pixels(Texture2D* texture) { return texture->GetTextureData()->GetLevel(0, 0); }

    GraphicsCaps saved;
};

TEST_F(BuiltinTexturesTest, TexturesHoldTheirSizesFormatsAndColours)
{
    struct Case
    {
        const char* name;
        int width, height;
        TextureFormat format;
        int colorSpace;
        // The first pixel's bytes. A one-byte format uses just the first entry.
        uint8_t first[4];
    };
    const Case cases[] = {
        {"KovexNormalMap", 4, 4, kTexFormatRGBA32, 0, {127, 127, 255, 127}},
        {"KovexWhite", 4, 4, kTexFormatRGBA32, 1, {255, 255, 255, 255}},
        {"KovexBlack", 4, 4, kTexFormatRGBA32, 1, {0, 0, 0, 0}},
        {"KovexRandomRotation", 16, 16, kTexFormatRGBA32, 0, {17, 192, 63, 17}},
        {"KovexRed", 4, 4, kTexFormatRGBA32, 1, {255, 0, 0, 0}},
        {"KovexGrey", 4, 4, kTexFormatRGBA32, 1, {127, 127, 127, 127}},
        {"KovexGrayscaleRamp", 256, 2, kTexFormatRGBA32, 0, {0, 0, 0, 0}},
        {"KovexHalo", 64, 64, kTexFormatAlpha8, 0, {0}},
        {"KovexAttenuation", 1024, 1, kTexFormatAlpha8, 0, {255}},
        {"KovexDefault2D", 16, 16, kTexFormatRGBA32, 1, {128, 128, 128, 128}},
        {"KovexDitherMask2D", 4, 64, kTexFormatAlpha8, 0, {0}},
        {"KovexNHxRoughness", 256, 64, kTexFormatAlpha8, 0, {0}},
    };
    for (const Case& c : cases)
    {
        Texture2D* texture = Named<Texture2D>(c.name);
        // Stops the test on a missing texture, since the lines below dereference the pointer.
        ASSERT_NE(texture, nullptr) << c.name;
        EXPECT_EQ(texture->GetDataWidth(), c.width) << c.name;
        EXPECT_EQ(texture->GetDataHeight(), c.height) << c.name;
        EXPECT_EQ(texture->GetTextureFormat(), c.format) << c.name;
        EXPECT_EQ(texture->GetStoredColorSpace(), c.colorSpace) << c.name;
        EXPECT_EQ(texture->GetHideFlags(), 61u) << c.name;
        EXPECT_TRUE(texture->IsUploaded()) << c.name;
        // The length follows the format: four bytes are compared for RGBA32 and one for Alpha8, so
        // the unused entries of an Alpha8 row do not matter.
        EXPECT_EQ(std::memcmp(Pixels(texture), c.first, GetBytesFromTextureFormat(c.format)), 0) << c.name;
    }
    EXPECT_TRUE(Named<Texture2D>("KovexRed")->HasMipMap());
    EXPECT_EQ(Named<Texture2D>("KovexGrayscaleRamp")->GetWrapMode(), 1);
    // The ramp's pixel x is x in every channel; the halo peaks at its centre.
    EXPECT_EQ(Pixels(Named<Texture2D>("KovexGrayscaleRamp"))[4 * 200 + 2], 200);
    // Alpha8 has one byte per pixel, so row 32, column 32 of the 64-wide halo is byte 32 * 64 + 32
    // = 2080.
    EXPECT_EQ(Pixels(Named<Texture2D>("KovexHalo"))[32 * 64 + 32], 255);
    EXPECT_EQ(GetBuiltinWhiteTexture(), Named<Texture2D>("KovexWhite"));
    EXPECT_EQ(GetBuiltinBlackCubeTextureID(), Named<Cubemap>("KovexBlackCube")->GetTextureID());
}

TEST_F(BuiltinTexturesTest, DitherLayersCoverEveryCountButEight)
{
    // The 4 x 64 mask is read as 16 layers of 4 x 4 pixels stacked downwards, one byte per pixel,
    // so layer 8 is bytes 128 to 143.
    const uint8_t* mask = Pixels(Named<Texture2D>("KovexDitherMask2D"));
    // Opaque pixels per layer. The count equals the layer number up to 7 and is one more from
    // layer 8 on: layer 7 has 7, layer 8 has 9, layer 15 has all 16.
    const int expected[16] = {0, 1, 2, 3, 4, 5, 6, 7, 9, 10, 11, 12, 13, 14, 15, 16};
    for (int layer = 0; layer < 16; ++layer)
    {
        int opaque = 0;
        for (int j = 0; j < 16; ++j)
            opaque += mask[layer * 16 + j] == 255;
        EXPECT_EQ(opaque, expected[layer]) << layer;
    }
    Texture3D* volume = Named<Texture3D>("KovexDitherMask3D");
    ASSERT_NE(volume, nullptr);
    // The volume stores the same layers as depth slices, so its 4 * 4 * 16 = 256 bytes match the
    // 2D mask byte for byte.
    EXPECT_EQ(std::memcmp(volume->GetData(), mask, 256), 0);
    EXPECT_EQ(volume->GetFilterMode(), 0);
}

TEST_F(BuiltinTexturesTest, DefaultTablesAndDeviceParametersPointAtTheTextures)
{
    const TextureID default2D = Named<Texture2D>("KovexDefault2D")->GetTextureID();
    EXPECT_EQ(GetBuiltinDefaultTextureID(2), default2D);
    EXPECT_EQ(GetBuiltinDefaultTextureID(3), Named<Texture3D>("KovexDefault3D")->GetTextureID());
    EXPECT_EQ(GetBuiltinDefaultTextureID(4), Named<Cubemap>("KovexDefaultCube")->GetTextureID());
    // Dimension 5 shares the 2D default in the ID table, while the TexEnv table checked next
    // leaves its entry for 5 empty. The two tables are not interchangeable.
    EXPECT_EQ(GetBuiltinDefaultTextureID(5), default2D);
    EXPECT_EQ(GetBuiltinDefaultTexEnv(5).texture, 0);
    EXPECT_EQ(GetBuiltinDefaultTexEnv(2).texture, default2D);
    EXPECT_EQ(GetBuiltinDefaultTextureID(0), 0);

    const BuiltinTextureEntry* block = GetGfxDevice().GetBuiltinParamValues().textures;
    struct Case
    {
        int index;
        const char* name;
        // The dimension stored beside the ID: 2 for the 2D textures, 3 for the volume and 4 for
        // the cube maps, the same numbers the default table above is indexed by.
        int dimension;
    };
    const Case cases[] = {
        {0, "KovexWhite", 2},         {4, "KovexGrey", 2},          {6, "KovexGrayscaleRamp", 2},
        {7, "KovexNormalMap", 2},     {8, "KovexBlackCube", 4},     {14, "KovexBlack", 2},
        {15, "KovexDitherMask3D", 3}, {16, "KovexDitherMask2D", 2}, {18, "KovexNHxRoughness", 2},
        {19, "KovexBlackCube", 4},
    };
    for (const Case& c : cases)
    {
        // The lookup uses the base class Texture, so 2D, volume and cube entries pass through one
        // line.
        EXPECT_EQ(block[c.index].texture, Named<Texture>(c.name)->GetTextureID()) << c.index;
        EXPECT_EQ(block[c.index].dimension, c.dimension) << c.index;
    }
    // A slot with no built-in texture holds ID 0.
    EXPECT_EQ(block[20].texture, 0);
}

TEST_F(BuiltinTexturesTest, ASecondCallMakesNothing)
{
    // SetUp has already called InitBuiltinTextures, so the call below is at least the second.
    // Clearing the record first means an upload found afterwards can come only from it.
    device.uploads.clear();
    InitBuiltinTextures();
    EXPECT_TRUE(device.uploads.empty());
}
}
