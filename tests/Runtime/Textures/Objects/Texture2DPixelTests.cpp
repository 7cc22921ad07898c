// Script pixel access on Texture2D: the reports for textures without
// pixels, rectangles in and out, whole levels as RGBA32 (compressed levels
// at their minimum size), copy-on-write while an upload holds the block,
// and read-back clipped to the texture.
#include <string>
#include <vector>

#include "Runtime/Core/Log/Log.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Scripting/ScriptingStartup.h"
#include "Runtime/Textures/Texture2DBindings.h"
#include "platform/zarvik/Zarvik.h"
#include "tests/Runtime/Textures/Objects/TextureObjectTestSupport.h"
#include "tests/support/Log/LogCapture.h"

namespace
{
// Drives the pixel calls scripts use and checks both the values and the logged refusals. Most
// tests write through SetPixels or SetPixels32 and read back through a getter; the read-back test
// instead swaps in a device that writes source coordinates as colours, so clipping and flipping
// can be read from the pixels. Reports that are given once per text are remembered between calls,
// so the fixture forgets them before each test.
class Texture2DPixelTest : public TextureObjectTest
{
protected:
    void SetUp() override
    {
        TextureObjectTest::SetUp();
        ClearReportOnceSet();
    }
    Texture2D* MakeRGBA(int width, int height, bool mips = false)
    {
        Texture2D* texture = MakeTexture2D("pixels");
        // This uses EXPECT because gtest's ASSERT macros return without a value and so do not
        // compile in a function that returns a pointer.
        EXPECT_TRUE(texture->InitTexture(width, height, kTexFormatRGBA32, mips ? kTextureCreateMipMaps : 0));
        return texture;
    }
};

TEST_F(Texture2DPixelTest, TexturesWithoutPixelsAreReportedOnceAndReadWhite)
{
    const std::string unreadable = "Texture 'pixels' is not readable, the texture memory can not be accessed from "
                                   "scripts. You can make the texture readable in the Texture Import Settings.";
    // InitTexture is not called, so neither texture has pixels; the readable flag only decides
    // which of the two texts is reported.
    for (bool readable : {true, false})
    {
        ClearReportOnceSet();
        LogCapture log(LogCapture::kPlainLinesAsMessages);
        Texture2D* texture = MakeTexture2D("pixels");
        texture->SetIsReadable(readable);
        ColorRGBAf out[1];
        EXPECT_FALSE(texture->GetPixels(0, 0, 1, 1, 0, out, 0));
        EXPECT_EQ(texture->GetPixelBilinear(0, 0.5f, 0.5f), ColorRGBAf(1, 1, 1, 1));
        texture->SetPixels(0, 0, 1, 1, 1, out, 0, 0);
        // GetPixels, GetPixelBilinear and SetPixels all meet the same obstacle, yet the text must
        // appear once for the three calls together.
        EXPECT_EQ(log.CountExactly(readable ? "Texture 'pixels' has no data" : unreadable), 1u) << readable;
        EXPECT_EQ(log.Size(), 1u) << "one report per text";
    }
}

TEST_F(Texture2DPixelTest, RectanglesGoInAndOutAndBadLevelsAreRefused)
{
    Texture2D* texture = MakeRGBA(4, 4, true);
    // The channels are all 0 or 1, which bytes hold exactly, so the floats read back can be
    // compared without a tolerance.
    const ColorRGBAf colors[4] = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}, {1, 1, 1, 0}};
    texture->SetPixels(1, 1, 2, 2, 4, colors, 0, 0);
    ColorRGBAf read[4];
    ASSERT_TRUE(texture->GetPixels(1, 1, 2, 2, 0, read, 0));
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(read[i], colors[i]) << i;
    ColorRGBA32 bytes[1];
    ASSERT_TRUE(texture->GetPixelsRGBA32(2, 2, 1, 1, 0, bytes, 0));
    EXPECT_EQ(bytes[0], ColorRGBA32(255, 255, 255, 0));
    // 0.375 * 4 = 1.5 lies midway between texels 1 and 2 on both axes, with no half-texel shift.
    // The reds there are 1, 0, 0 and 1, which average 0.5; a half-texel shift would land on texel
    // (1, 1) and give 1.
    EXPECT_EQ(texture->GetPixelBilinear(0, 0.375f, 0.375f).r, 0.5f) << "between four texels";

    struct Case
    {
        int mip, image;
        const char* message;
    };
    // A 4 x 4 texture has levels 0 to 2 (4, 2 and 1 texels wide), so 3 is the first level past the
    // end.
    const Case cases[] = {
        {3, 0, "Invalid mip level"},
        {-1, 0, "Invalid mip level"},
        {0, 1, "GetPixels called on an undefined image (valid values are 0 - 0"},
    };
    for (const Case& c : cases)
    {
        LogCapture log(LogCapture::kPlainLinesAsMessages);
        EXPECT_FALSE(texture->GetPixels(0, 0, 1, 1, c.mip, read, c.image));
        EXPECT_TRUE(log.Contains(c.message)) << c.mip << " " << c.image;
    }
    // The zero width is looked at before the level and the image, so even 9 for both is accepted
    // and nothing is written.
    EXPECT_TRUE(texture->GetPixels(0, 0, 0, 5, 9, read, 9)) << "an empty rectangle asks nothing";
}

TEST_F(Texture2DPixelTest, SetPixels32NeedsTheExactCountAndWritesAPrivateCopy)
{
    Texture2D* texture = MakeRGBA(2, 2);
    SharedTextureData* held = texture->GetTextureData();
    held->AddRef(); // as an upload in flight holds it
    const ColorRGBA32 colors[4] = {{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}, {13, 14, 15, 16}};
    {
        LogCapture log(LogCapture::kPlainLinesAsMessages);
        texture->SetPixels32(0, colors, 3);
        EXPECT_TRUE(log.Contains("SetPixels32 called with 3 colours; mip level 0 needs 4")) << "not a silent success";
    }
    // The count has to be checked before the block is made private, or a refused call would still
    // cost a copy.
    EXPECT_EQ(texture->GetTextureData(), held) << "a refused write unshares nothing";
    ColorRGBA32 out[4];
    ASSERT_TRUE(texture->GetPixels32(0, out, 4));
    EXPECT_NE(out[0], colors[0]) << "one colour too few changes nothing";
    texture->SetPixels32(0, colors, 4);
    ASSERT_TRUE(texture->GetPixels32(0, out, 4));
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(out[i], colors[i]) << i;
    EXPECT_NE(texture->GetTextureData(), held);
    EXPECT_NE(held->GetLevel(0, 0)[0], 1) << "the held block is untouched";
    // Balances the AddRef above. The texture has moved to its own copy, so this reference is the
    // test's to give back.
    held->Release(MemLabel::Texture);

    LogCapture log(LogCapture::kPlainLinesAsMessages);
    EXPECT_FALSE(texture->GetPixels32(0, out, 3));
    EXPECT_TRUE(log.Contains("GetPixels32 failed: insufficent pixel buffer size (3), must be at least 2 x 2"));
}

TEST_F(Texture2DPixelTest, CompressedLevelsReadAtTheirMinimumSize)
{
    Texture2D* texture = MakeTexture2D("pvrtc");
    // The levels are 8, 4, 2 and 1 texels wide, so level 3 is 1 x 1. Its smallest PVRTC unit still
    // decodes to 64 pixels, and a buffer of 63 is refused.
    ASSERT_TRUE(texture->InitTexture(8, 8, kTexFormatPVRTC4RGBA, kTextureCreateMipMaps));
    std::vector<ColorRGBA32> out(64);
    {
        LogCapture log(LogCapture::kPlainLinesAsMessages);
        EXPECT_FALSE(texture->GetPixels32(3, out.data(), 63));
        EXPECT_TRUE(log.Contains("must be at least 8 x 8"));
    }
    EXPECT_TRUE(texture->GetPixels32(3, out.data(), 64)) << "the 1x1 level decodes as 8x8";
}

// Fills the read-back target with (x, y) of the source and records the call.
class ReadbackDevice : public RecordingGfxDevice
{
public:
    bool ReadbackImage(const GfxReadbackImage& target, int x, int y, int width, int height, int destX,
                       int destY) override
    {
        Record("Readback %d,%d %dx%d to %d,%d", x, y, width, height, destX, destY);
        for (int row = 0; row < height; ++row)
            for (int column = 0; column < width; ++column)
            {
                // The target is ARGB32 here, so byte 0 is alpha and the two bytes written below
                // are red (source x) and green (source y).
                uint8_t* pixel = target.pixels + (destY + row) * target.rowBytes + (destX + column) * 4;
                pixel[1] = static_cast<uint8_t>(x + column);
                pixel[2] = static_cast<uint8_t>(y + row);
            }
        return true;
    }
};

TEST_F(Texture2DPixelTest, ReadPixelsClipsToTheSourceAndTheTexture)
{
    ReadbackDevice readback;
    SetGfxDevice(&readback);
    Texture2D* texture = MakeTexture2D("target");
    ASSERT_TRUE(texture->InitTexture(100, 4, kTexFormatARGB32, 0));
    // Ten of the 100 columns lie left of the source, so 90 are read from x = 0. The destination
    // stays at 5 rather than moving to 15, and 5 + 90 fits in the 100 texels.
    texture->ReadPixels(0, -10, 0, 100, 4, 5, 0, 0);
    EXPECT_EQ(readback.CallsNamed("Readback"), std::vector<std::string>{"Readback 0,0 90x4 to 5,0"});
    texture->ReadPixels(0, 0, 0, 2, 4, 0, 0, 1);
    ColorRGBA32 flipped[1];
    ASSERT_TRUE(texture->GetPixelsRGBA32(0, 0, 1, 1, 0, flipped, 0));
    // The device writes source rows 0 to 3 upwards, so after the flip the bottom row holds 3 in
    // green.
    EXPECT_EQ(flipped[0].g, 3) << "the flag flips the written rows";

    struct Case
    {
        int image, width, destX;
        const char* message;
    };
    // destX 100 equals the texture's width and is thus the first column outside it. Each refusal
    // must come before the device is asked.
    const Case cases[] = {
        {0, 4, -1, "Trying to read pixels out of bounds"},
        {0, 4, 100, "Trying to read pixels out of bounds"},
        {0, -1, 0, "Negative read pixels rectangle width|height"},
        {1, 4, 0, "ReadPixels called on undefined image 1 (valid values are 0 - 0"},
    };
    for (const Case& c : cases)
    {
        LogCapture log(LogCapture::kPlainLinesAsMessages);
        readback.ClearCalls();
        texture->ReadPixels(c.image, 0, 0, c.width, 4, c.destX, 0, 0);
        EXPECT_TRUE(log.Contains(c.message)) << c.message;
        EXPECT_TRUE(readback.CallsNamed("Readback").empty()) << c.message;
    }
    Texture2D* compressed = MakeTexture2D("dxt");
    ASSERT_TRUE(compressed->InitTexture(4, 4, kTexFormatDXT1, 0));
    LogCapture log(LogCapture::kPlainLinesAsMessages);
    compressed->ReadPixels(0, 0, 0, 4, 4, 0, 0, 0);
    EXPECT_TRUE(log.Contains("Unsupported texture format for ReadPixels"));
    // The read-back device is a local object, so the fixture's device has to be current again
    // before it goes out of scope.
    SetGfxDevice(&device);
}

TEST_F(Texture2DPixelTest, ScriptCreationRefusesBadParametersAndSetsTheColourSpace)
{
    ASSERT_TRUE(Texture2DInternalCallsEntered());
    RegisterAllInternalCalls();
    EXPECT_NE(zarvik_resolve_icall("KovexEngine.Texture2D::Internal_Create"), nullptr);
    {
        LogCapture log(LogCapture::kPlainLinesAsMessages);
        // 16384 is the largest side accepted, so 16385 is refused by the narrowest margin.
        EXPECT_EQ(CreateTexture2DFromScript(16385, 4, kTexFormatRGBA32, false, false, 0), nullptr);
    }
    Texture2D* texture = CreateTexture2DFromScript(8, 8, kTexFormatRGBA32, true, false, 0);
    ASSERT_NE(texture, nullptr);
    // This texture did not come from MakeTexture2D, so it is added to the fixture's list by hand.
    made.push_back(texture);
    EXPECT_TRUE(texture->HasMipMap());
    EXPECT_EQ(texture->GetStoredColorSpace(), 1);
}
}
