// Sparse textures on the OpenGL ES device over the recording table, whose
// fake driver offers the extension Mesa's software renderer lacks: the
// storage is made with the driver's tile size, a tile's pixels commit its
// page and fill it, a tile without pixels decommits it, levels past the
// sparse ones are filled without commitment, and a deleted texture's tiles
// go nowhere. On llvmpipe itself the device offers none and makes nothing
// (GfxDeviceGLESTests).
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "Runtime/GfxDevice/Base/GraphicsCaps.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "tests/Runtime/GfxDevice/opengles/RecordingGLES.h"
#include "tests/support/Log/LogCapture.h"

namespace
{
using Args = std::vector<std::int64_t>;
constexpr int kRGBA32 = 4;
// Keys for the fake driver's answers: Start puts the page sizes among the format parameters and
// the level count among the integers.
constexpr GLenum kVirtualPageSizeX = 0x9195, kVirtualPageSizeY = 0x9196, kNumSparseLevels = 0x91AA;

// Tests call Start themselves instead of relying on SetUp, because each chooses the extensions its
// driver offers. Start may run again within one test once TearDown has been called.
class SparseTexturesGLESTest : public ::testing::Test
{
protected:
    void Start(std::vector<std::string> extensions)
    {
        FakeDriverGLES driver = FakeDriverGLES::ES3();
        driver.extensions = std::move(extensions);
        driver.formatParameters = {{kVirtualPageSizeX, 256}, {kVirtualPageSizeY, 128}};
        // Lands in the integer map because the recorder answers glGetTexParameteriv from there.
        // Levels 0 and 1 are sparse, so the mip tail begins at 2.
        driver.integers[kNumSparseLevels] = 2;
        recording = std::make_unique<RecordingGLES>(driver);
        device = std::make_unique<GfxDeviceGLES>();
        int level = 2;
        recording->InitLayer(device->Layer(), level);
        device->Layer().ResetState(0, 0);
        // The map is global and may be left from an earlier test, so it is created only when
        // absent.
        if (!TextureIdMapExists())
            CreateTextureIdMap();
        // Drops what initialisation recorded, so the tests count only their own calls.
        recording->Clear();
    }
    // The device goes first, while the recorder can still take any calls it makes on the way out.
    // The caps are global and go back to their defaults, so one driver's extensions do not leak
    // into the next test. A second call finds empty pointers and does no harm.
    void TearDown() override
    {
        device.reset();
        recording.reset();
        GetGraphicsCaps() = GraphicsCaps();
    }

    // Declared before the device, so even plain member destruction frees the device first.
    std::unique_ptr<RecordingGLES> recording;
    std::unique_ptr<GfxDeviceGLES> device;
};

// Creates a 512 x 256 texture with four levels, then uploads tiles one by one and compares the
// exact arguments of the commitment and upload calls.
TEST_F(SparseTexturesGLESTest, TilesCommitAndFillTheirPagesWhereTheDriverOffersThem)
{
    Start({"GL_EXT_sparse_texture"});
    ASSERT_EQ(GetGraphicsCaps().hasSparseTextures, 1);
    const TextureID texture = device->CreateTextureID();
    int tileWidth = 0, tileHeight = 0;
    device->CreateSparseTexture(texture, 512, 256, kRGBA32, 4, &tileWidth, &tileHeight);
    EXPECT_EQ(tileWidth, 256);
    EXPECT_EQ(tileHeight, 128);
    ASSERT_EQ(recording->Count("glTexStorage2D"), 1);
    // The arguments are target, level count, format, width and height.
    EXPECT_EQ(recording->Of("glTexStorage2D")[0].args, (Args{GL_TEXTURE_2D, 4, GL_RGBA8, 512, 256}));
    ASSERT_NE(device->GetNativeTexturePointer(texture), nullptr);
    // The mip tail from level 2, the first that is not sparse.
    EXPECT_EQ(recording->Of("glTexPageCommitment").at(0).args, (Args{GL_TEXTURE_2D, 2, 0, 0, 0, 128, 64, 1, GL_TRUE}));

    struct Case
    {
        const char* what;
        int tileX, tileY, mip;
        bool pixels;
        std::vector<Args> commitments; // glTexPageCommitment
        std::vector<Args> uploads;     // glTexSubImage2D, without the pointer
    };
    // Offsets are the tile index times the tile size, so tile (1, 1) starts at texel (256, 128).
    // Sizes are cut to the level: level 4 of 512 x 256 is only 32 x 16, less than a tile.
    const std::vector<Case> cases = {
        {"a tile of level 0",
         1,
         0,
         0,
         true,
         {{GL_TEXTURE_2D, 0, 256, 0, 0, 256, 128, 1, GL_TRUE}},
         {{GL_TEXTURE_2D, 0, 256, 0, 256, 128, GL_RGBA, GL_UNSIGNED_BYTE}}},
        {"no pixels decommit", 1, 1, 0, false, {{GL_TEXTURE_2D, 0, 256, 128, 0, 256, 128, 1, GL_FALSE}}, {}},
        {"level 1 is 256 x 128",
         0,
         0,
         1,
         true,
         {{GL_TEXTURE_2D, 1, 0, 0, 0, 256, 128, 1, GL_TRUE}},
         {{GL_TEXTURE_2D, 1, 0, 0, 256, 128, GL_RGBA, GL_UNSIGNED_BYTE}}},
        // Past the mip count: filled, no commitment.
        {"a level past the sparse ones",
         0,
         0,
         4,
         true,
         {},
         {{GL_TEXTURE_2D, 4, 0, 0, 32, 16, GL_RGBA, GL_UNSIGNED_BYTE}}},
    };
    // One full tile of 256 x 128 texels at 4 bytes, 131072 bytes in rows of 1024. The same block
    // serves the smaller level too.
    const std::vector<uint8_t> pixels(256 * 128 * 4, 9);
    for (const Case& c : cases)
    {
        recording->Clear();
        device->UploadSparseTextureTile(texture, c.tileX, c.tileY, c.mip, c.pixels ? pixels.data() : nullptr,
                                        c.pixels ? pixels.size() : 0, 256 * 4);
        std::vector<Args> commitments, uploads;
        for (const RecordedCallGLES& call : recording->Of("glTexPageCommitment"))
            commitments.push_back(call.args);
        // Taken by value because the arguments are trimmed: the ninth is the address of the
        // pixels, which is not part of the expected lists.
        for (RecordedCallGLES call : recording->Of("glTexSubImage2D"))
        {
            call.args.resize(8);
            uploads.push_back(call.args);
        }
        EXPECT_EQ(commitments, c.commitments) << c.what;
        EXPECT_EQ(uploads, c.uploads) << c.what;
    }

    // A block too short for the tile changes nothing.
    recording->Clear();
    // 100 bytes against the 131072 a tile needs. The page must not be committed either, or it
    // would be left without contents.
    device->UploadSparseTextureTile(texture, 0, 0, 0, pixels.data(), 100, 256 * 4);
    EXPECT_EQ(recording->Count("glTexPageCommitment") + recording->Count("glTexSubImage2D"), 0);

    // Deleted, its tiles go nowhere.
    device->DeleteTexture(texture);
    recording->Clear();
    device->UploadSparseTextureTile(texture, 0, 0, 0, pixels.data(), pixels.size(), 256 * 4);
    EXPECT_EQ(recording->Count("glTexPageCommitment") + recording->Count("glTexSubImage2D"), 0);
}

// In both cases the tile size comes back as 1 x 1, no storage is made and a later tile upload does
// nothing. They differ in the log: a width of 300, not a multiple of 256, is reported once, while
// a missing extension is passed over silently.
TEST_F(SparseTexturesGLESTest, ASizeOffTheTilesOrADriverWithoutTheExtensionMakesNothing)
{
    struct Case
    {
        const char* what;
        std::vector<std::string> extensions;
        int width;
        size_t messages;
    };
    for (const Case& c : {Case{"off the tiles", {"GL_EXT_sparse_texture"}, 300, 1}, Case{"no extension", {}, 512, 0}})
    {
        Start(c.extensions);
        LogCapture log(LogCapture::kPlainLinesAsMessages);
        const TextureID texture = device->CreateTextureID();
        // Starting from 0 shows that the call writes 1 itself even when it creates nothing.
        int tileWidth = 0, tileHeight = 0;
        device->CreateSparseTexture(texture, c.width, 256, kRGBA32, 1, &tileWidth, &tileHeight);
        EXPECT_EQ(tileWidth, 1) << c.what;
        EXPECT_EQ(tileHeight, 1) << c.what;
        EXPECT_EQ(recording->Count("glTexStorage2D"), 0) << c.what;
        EXPECT_EQ(log.Count("Sparse textures on OpenGL must be multiple of tile size. Tile size for this format is "
                            "256x128; trying to create texture of size 300x256"),
                  c.messages)
            << c.what;
        const std::vector<uint8_t> pixels(256 * 128 * 4, 9);
        recording->Clear();
        device->UploadSparseTextureTile(texture, 0, 0, 0, pixels.data(), pixels.size(), 256 * 4);
        EXPECT_EQ(recording->Count("glTexPageCommitment") + recording->Count("glTexSubImage2D"), 0) << c.what;
        // Called by hand so the next driver starts from clean caps and a new device; the test
        // framework calls it once more after the last pass.
        TearDown();
    }
}
} // namespace

namespace
{
// A tile of a compressed format goes to GL as its blocks: 256 x 128 texels
// of ETC2 RGB are 64 x 32 blocks of 8 bytes.
TEST_F(SparseTexturesGLESTest, TilesOfACompressedFormatAreSentAsTheirBlocks)
{
    Start({"GL_EXT_sparse_texture"});
    constexpr int kETC2RGB = 45;
    constexpr GLenum kCompressedRGB8ETC2 = 0x9274;
    const TextureID texture = device->CreateTextureID();
    int tileWidth = 0, tileHeight = 0;
    device->CreateSparseTexture(texture, 512, 256, kETC2RGB, 1, &tileWidth, &tileHeight);
    // The fake driver gives the same page size for every format, so the tile matches the
    // uncompressed tests.
    ASSERT_EQ(tileWidth, 256);
    ASSERT_EQ(tileHeight, 128);
    recording->Clear();
    const std::vector<uint8_t> blocks(64 * 32 * 8, 5);
    // Tile (1, 1) of level 0. The row pitch is 0, and the expected call relies only on the block
    // data's size.
    device->UploadSparseTextureTile(texture, 1, 1, 0, blocks.data(), blocks.size(), 0);
    ASSERT_EQ(recording->Count("glTexPageCommitment"), 1);
    EXPECT_EQ(recording->Of("glTexPageCommitment")[0].args,
              (Args{GL_TEXTURE_2D, 0, 256, 128, 0, 256, 128, 1, GL_TRUE}));
    ASSERT_EQ(recording->Count("glCompressedTexSubImage2D"), 1);
    Args sent = recording->Of("glCompressedTexSubImage2D")[0].args;
    sent.resize(8); // without the pointer
    // Offsets and sizes stay in texels although the data is in blocks; the last value is the byte
    // count, 64 * 32 * 8 = 16384.
    EXPECT_EQ(sent, (Args{GL_TEXTURE_2D, 0, 256, 128, 256, 128, kCompressedRGB8ETC2, 64 * 32 * 8}));

    recording->Clear();
    // One byte less than the 16384 required, the closest case to a full tile that must still be
    // turned down.
    device->UploadSparseTextureTile(texture, 0, 0, 0, blocks.data(), blocks.size() - 1, 0);
    EXPECT_EQ(recording->Count("glCompressedTexSubImage2D"), 0) << "blocks short of the tile are refused";
    device->DeleteTexture(texture);
}
} // namespace
