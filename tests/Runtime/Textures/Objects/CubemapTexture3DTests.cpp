// Cube maps and volume textures: their creation checks, uploads and stored
// forms in both byte orders.
#include <cstring>
#include <string>

#include "Runtime/GfxDevice/Base/GraphicsCaps.h"
#include "Runtime/Textures/CubemapTransfer.h"
#include "Runtime/Textures/Image.h"
#include "Runtime/Textures/Texture3DTransfer.h"
#include "tests/Runtime/Textures/Objects/TextureObjectTestSupport.h"
#include "tests/support/Log/LogCapture.h"
#include "tests/support/Serialize/SerializeTestSupport.h"

namespace
{
using CubeAndVolumeTest = TextureObjectTest;

// Creation is refused for faces that are not square or not a power of two, each with its own
// message. A cubemap that passes holds six images in one block, each with its own mip chain. The
// source texture list already has six entries before InitTexture is called.
TEST_F(CubeAndVolumeTest, CubemapCreationChecksAndSixFaces)
{
    struct Case
    {
        int width, height;
        const char* message;
    };
    // Each case breaks one rule only: 64 x 32 has two powers of two but is not square, while 48 x
    // 48 is square but no power of two.
    const Case cases[] = {{64, 32, "Cubemap faces must be square"}, {48, 48, "Texture has non-power of two size"}};
    for (const Case& c : cases)
    {
        // The capture lives for one pass of the loop, so each count covers one creation.
        LogCapture log(LogCapture::kPlainLinesAsMessages);
        EXPECT_FALSE(Make<Cubemap>()->InitTexture(c.width, c.height, kTexFormatRGBA32, 0));
        EXPECT_EQ(log.Count(c.message), 1u);
    }
    Cubemap* cube = Make<Cubemap>();
    EXPECT_EQ(cube->GetSourceTextures().size(), 6u);
    ASSERT_TRUE(cube->InitTexture(256, 256, kTexFormatRGBA32, kTextureCreateMipMaps, 1));
    EXPECT_EQ(cube->GetTextureData()->GetImageCount(), 6);
    // Halving 256 down to 1 takes eight steps, which with the top level makes nine mip levels.
    EXPECT_EQ(cube->CountMipmaps(), 9);
    // One face has 256² + 128² + ... + 1 = 87381 texels, at 4 bytes each 349524 bytes. The block
    // holds six such chains and four bytes more.
    EXPECT_EQ(cube->GetTextureData()->GetAllocatedBytes(), size_t(6 * 349524 + 4));
}

TEST_F(CubeAndVolumeTest, CubemapUploadsWholeIgnoringTheMasterLimitAndClamps)
{
    // The limit is static and so shared by every texture. It is put back right after the upload,
    // before any assertion that could leave the test early.
    Texture::SetMasterTextureLimit(2, false);
    Cubemap* cube = Make<Cubemap>();
    ASSERT_TRUE(cube->InitTexture(256, 256, kTexFormatRGBA32, kTextureCreateMipMaps));
    // Calls recorded during creation are dropped, so the count below sees only what UploadTexture
    // sends.
    device.ClearCalls();
    cube->UploadTexture(false);
    Texture::SetMasterTextureLimit(0, false);
    const auto uploads = device.CallsNamed("UploadTextureCube");
    ASSERT_EQ(uploads.size(), 1u);
    // The face size of 349524 bytes is a full chain from 256 down to 1, so neither the width nor
    // the nine levels were cut by the limit of 2.
    EXPECT_NE(uploads[0].find("face=349524 width=256 format=4 mips=9 flags=3"), std::string::npos) << uploads[0];
    EXPECT_EQ(cube->GetWrapMode(), 1);

    LogCapture log(LogCapture::kPlainLinesAsMessages);
    Cubemap* flat = Make<Cubemap>();
    // The qualified call bypasses Cubemap's own InitTexture and makes a single image.
    // RebuildMipMap then finds one face where it needs six, and must log an error instead of
    // walking past the data.
    ASSERT_TRUE(flat->Texture2D::InitTexture(8, 8, kTexFormatRGBA32, kTextureCreateMipMaps, 1));
    flat->RebuildMipMap();
    EXPECT_EQ(log.Count("Cubemap must have 6 faces"), 1u);
}

TEST_F(CubeAndVolumeTest, CubemapStoredFormKeepsFacesAndSourceList)
{
    Cubemap* source = Make<Cubemap>();
    ASSERT_TRUE(source->InitTexture(4, 4, kTexFormatRGB565, 0));
    // As 3 shares no factor with 256, a byte value comes back only after 256 bytes. Misplaced
    // faces or swapped byte pairs therefore fail the comparison.
    for (int64_t i = 0; i < source->GetTextureData()->GetDataSize(); ++i)
        source->GetTextureData()->GetData()[i] = uint8_t(i * 3);
    // A new cubemap starts with six entries, so reading back two shows that the length came from
    // the stream.
    source->GetSourceTextures().resize(2);
    for (bool swapped : {false, true})
    {
        Cubemap* read = Make<Cubemap>();
        // The swapped pass both writes and reads in the other byte order. The 16-bit texels must
        // end up in memory exactly as they were in the source.
        if (swapped)
            ReadStreamSwapped(*read, WriteStreamSwapped(*source));
        else
            ReadStream(*read, WriteStream(*source));
        EXPECT_EQ(read->GetSourceTextures().size(), 2u);
        ASSERT_EQ(read->GetTextureData()->GetImageCount(), 6);
        EXPECT_EQ(0, std::memcmp(read->GetTextureData()->GetData(), source->GetTextureData()->GetData(),
                                 size_t(source->GetTextureData()->GetDataSize())));
    }
}

TEST_F(CubeAndVolumeTest, VolumeCreationChecksInOrder)
{
    struct Case
    {
        int w, h, d, format;
        bool mips;
        const char* message;
    };
    // The first case has both a depth of 12 and format 99, and it is the size message that must
    // appear. The third has only powers of two, so just its range is wrong. The last passes the
    // range check but needs 2048³ texels of 16 bytes, which is 2^37 bytes.
    const Case cases[] = {
        {16, 16, 12, 99, false, "Texture3D has non-power of two size"},
        {16, 16, 16, kTexFormatDXT1, false, "Invalid texture format for Texture3D"},
        {4096, 1, 1, kTexFormatAlpha8, false, "Texture3D has out of range width / height / depth"},
        {2048, 2048, 2048, kTexFormatARGBFloat, false, "Texture3D is too large"},
    };
    for (const Case& c : cases)
    {
        LogCapture log(LogCapture::kPlainLinesAsMessages);
        EXPECT_FALSE(Make<Texture3D>()->InitTexture(c.w, c.h, c.d, c.format, c.mips));
        EXPECT_EQ(log.Count(c.message), 1u) << c.message;
    }
    Texture3D* volume = Make<Texture3D>();
    ASSERT_TRUE(volume->InitTexture(16, 16, 16, kTexFormatRGBA32, true));
    EXPECT_EQ(volume->CountMipmaps(), 5);
    // The levels hold 4096 + 512 + 64 + 8 + 1 = 4681 texels, as depth is halved along with width
    // and height. At 4 bytes each that gives 18724.
    EXPECT_EQ(volume->GetDataSize(), 18724u);
}

TEST_F(CubeAndVolumeTest, VolumeUploadsOnlyWithDataAndDeviceSupport)
{
    GetGraphicsCaps().has3DTextures = true;
    Texture3D* volume = Make<Texture3D>();
    // Awake with mode 4 on a volume that has no data must not create anything on the device.
    volume->AwakeAfterLoad(4);
    EXPECT_FALSE(volume->IsUploaded());
    ASSERT_TRUE(volume->InitTexture(4, 4, 2, kTexFormatRGBA32, false));
    volume->UpdateImageData(false);
    EXPECT_TRUE(volume->IsUploaded());
    // Uploading also registers the volume under its texture ID, which is how the lookup finds it.
    EXPECT_EQ(Texture::FindTextureByID(volume->GetTextureID()), volume);
    // The capabilities are global, so the flag is cleared again for the tests that follow.
    GetGraphicsCaps().has3DTextures = false;
}

// A volume loaded without texels is still made on the device, its sampler
// settings applied; only one made from code waits for its data.
TEST_F(CubeAndVolumeTest, ALoadedVolumeWithoutTexelsIsMadeOnTheDevice)
{
    GetGraphicsCaps().has3DTextures = true;
    Texture3D* volume = Make<Texture3D>();
    device.ClearCalls();
    volume->AwakeAfterLoad(1); // loaded from a file
    EXPECT_TRUE(volume->IsUploaded());
    EXPECT_EQ(Texture::FindTextureByID(volume->GetTextureID()), volume);
    ASSERT_EQ(device.CallsNamed("SetTextureParams").size(), 1u);
    EXPECT_NE(device.CallsNamed("SetTextureParams")[0].find("dimension=3"), std::string::npos)
        << device.CallsNamed("SetTextureParams")[0];
    GetGraphicsCaps().has3DTextures = false;
}

TEST_F(CubeAndVolumeTest, VolumeStoredFormInBothByteOrdersKeepsTexels)
{
    Texture3D* source = Make<Texture3D>();
    ASSERT_TRUE(source->InitTexture(4, 2, 2, kTexFormatRGB565, true));
    // The chain has 16 + 2 + 1 texels of 2 bytes, 38 bytes in all. The last value is 37 * 5 + 1 =
    // 186, so nothing wraps and no two bytes are equal.
    for (uint32_t i = 0; i < source->GetDataSize(); ++i)
        source->GetData()[i] = uint8_t(i * 5 + 1);
    TypeTree tree;
    BuildTypeTree(*source, tree);
    // Kind 0 reads the native byte order, kind 1 the swapped one, and kind 2 goes through the type
    // tree.
    for (int kind = 0; kind < 3; ++kind)
    {
        Texture3D* read = Make<Texture3D>();
        if (kind == 0)
            ReadStream(*read, WriteStream(*source));
        else if (kind == 1)
            ReadStreamSwapped(*read, WriteStreamSwapped(*source));
        else
            SafeRead(*read, tree, WriteStream(*source));
        EXPECT_EQ(read->GetDepth(), 2) << kind;
        EXPECT_EQ(read->CountMipmaps(), source->CountMipmaps()) << kind;
        // The sizes must agree before memcmp runs, because it reads the source's byte count from
        // both buffers.
        ASSERT_EQ(read->GetDataSize(), source->GetDataSize()) << kind;
        EXPECT_EQ(0, std::memcmp(read->GetData(), source->GetData(), source->GetDataSize())) << kind;
    }
}
}

namespace
{
// A stored volume whose sizes promise more than its data holds (the fields
// are read as they are): reading a slice or rebuilding its mips is refused
// with an error, never done past the data.
TEST_F(CubeAndVolumeTest, AVolumeWhoseDataIsShorterThanItsSizesIsNeitherReadNorMipMapped)
{
    Texture3D* source = Make<Texture3D>();
    ASSERT_TRUE(source->InitTexture(4, 4, 4, kTexFormatRGBA32, false));
    dynamic_array<uint8_t> bytes = WriteStream(*source);
    // After the empty name: width, height, depth, format, mip count.
    const int32_t wide = 64, levels = 7;
    // The empty name takes up only its four-byte length, so the width starts at byte 4. Four
    // fields of four bytes later, at byte 20, comes the mip count.
    std::memcpy(bytes.data() + 4, &wide, 4);
    std::memcpy(bytes.data() + 20, &levels, 4);
    Texture3D* read = Make<Texture3D>();
    ReadStream(*read, bytes);
    ASSERT_EQ(read->GetDataWidth(), 64);
    // The data is still the 4 * 4 * 4 * 4 = 256 bytes of the source, whereas the top level of a 64
    // x 4 x 4 volume alone needs 4096.
    ASSERT_EQ(read->GetDataSize(), 256u);

    LogCapture log(LogCapture::kPlainLinesAsMessages);
    Image image(64, 4, kTexFormatRGBA32);
    EXPECT_FALSE(read->ExtractImage(&image, 0, false, 0));
    read->RebuildMipMap();
    // One message comes from ExtractImage and one from RebuildMipMap.
    EXPECT_EQ(log.Count("Texture3D data is smaller than its size and mip levels need"), 2u);

    // A volume whose data holds its chain is read and mip-mapped as before.
    ASSERT_TRUE(source->InitTexture(4, 4, 4, kTexFormatRGBA32, true));
    Image slice(4, 4, kTexFormatRGBA32);
    EXPECT_TRUE(source->ExtractImage(&slice, 0, false, 0));
    source->RebuildMipMap();
    // The same capture is still running and the shorter text matches both earlier messages, so a
    // count of 2 means the sound volume added none.
    EXPECT_EQ(log.Count("Texture3D data is smaller"), 2u);
}
}
