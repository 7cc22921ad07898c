// The Metal device's textures and samplers, render surfaces, resolves,
// copies and read-back: the textures made for each, the slices and levels
// uploaded, the samplers shared, and the pixels read back flipped and
// converted from what the CPU wrote into the textures.
#include "tests/Runtime/GfxDevice/metal/MetalDeviceHarness.h"

#include <cstring>

#include "Runtime/Textures/Formats/TextureFormat.h"
#include "tests/support/Log/LogCapture.h"

namespace
{

// Each test starts with an open device and a begun frame but no mesh or programs, since none of
// them draws geometry. They create textures and surfaces through the device, then check the Metal
// textures behind them, the calls recorded since the last calls(), and the bytes that come back to
// the CPU.
class MetalSurfaceTest : public MetalDeviceHarness, public ::testing::Test
{
protected:
    void SetUp() override
    {
        OpenDevice();
        startFrame();
        calls();
    }
    void TearDown() override
    {
        finishFrame();
        CloseDevice();
    }
};

TEST_F(MetalSurfaceTest, MipsSmallerThanABlockAreDroppedAndEveryLevelIsReplaced)
{
    // PVRTC 2 bpp: blocks of 16 pixels, so g = 5 and 10 levels keep 6.
    const TextureID id = device_->CreateTextureID();
    const int size = 512;
    // The data covers all ten levels, 512 down to 1, although the device uploads fewer.
    std::vector<uint8_t> data(
        static_cast<size_t>(CalculateMipMapsSize(size, size, static_cast<TextureFormat>(kTexFormatPVRTC2RGB), 10)));
    device_->UploadTexture2D(id, 2, data.data(), data.size(), size, size, kTexFormatPVRTC2RGB, 10, 0, 0);
    const TextureEntryMetal* entry = device_->FindTexture(id);
    ASSERT_NE(entry, nullptr);
    // Level 5 is 512 >> 5 = 16 pixels, one block wide. Levels 6 to 9, of 8 pixels and less, are
    // dropped.
    EXPECT_EQ(entry->texture->mipmapLevelCount(), 6u);
    EXPECT_EQ(entry->texture->pixelFormat(), MTLPixelFormatPVRTC_RGB_2BPP);
    // The texture's name is used as a prefix, so calls made on other textures do not enter the
    // count.
    const std::vector<std::string> replaced = calls(entry->texture->name() + ".replaceRegion");
    ASSERT_EQ(replaced.size(), 6u);
    EXPECT_EQ(replaced[5],
              entry->texture->name() + ".replaceRegion(0, 0, 0, 16, 16, 1) level 5 slice 0 rowBytes 0 imageBytes 0")
        << "PVRTC takes no row or image sizes";
    device_->DeleteTexture(id);
}

TEST_F(MetalSurfaceTest, CubesUploadSixFacesAndVolumesEveryLayerOfEveryLevel)
{
    const TextureID cube = device_->CreateTextureID();
    const size_t face = 8 * 8 * 4;
    // Six faces of 8 x 8 x 4 = 256 bytes lie one after the other, with the face size passed as the
    // step between them. Metal numbers cube faces as slices, so slice i takes face i.
    std::vector<uint8_t> faces(face * 6, 7);
    device_->UploadTextureCube(cube, faces.data(), faces.size(), face, 8, kTexFormatRGBA32, 1, 0, 1);
    const TextureEntryMetal* entry = device_->FindTexture(cube);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->texture->textureType(), MTLTextureTypeCube);
    EXPECT_EQ(entry->texture->pixelFormat(), MTLPixelFormatRGBA8Unorm_sRGB);
    std::vector<std::string> replaced = calls(entry->texture->name() + ".replaceRegion");
    ASSERT_EQ(replaced.size(), 6u);
    for (int i = 0; i < 6; ++i)
        EXPECT_NE(replaced[i].find("slice " + std::to_string(i) + " rowBytes 32 imageBytes 256"), std::string::npos);

    const TextureID volume = device_->CreateTextureID();
    // Three levels of 64, 8 and 1 texels at 4 bytes each, 292 bytes in all.
    std::vector<uint8_t> voxels(static_cast<size_t>(4 * 4 * 4 + 2 * 2 * 2 + 1) * 4);
    device_->UploadTexture3D(volume, voxels.data(), voxels.size(), 4, 4, 4, kTexFormatRGBA32, 3, 0);
    entry = device_->FindTexture(volume);
    ASSERT_NE(entry, nullptr);
    replaced = calls(entry->texture->name() + ".replaceRegion");
    EXPECT_EQ(replaced.size(), 4u + 2u + 1u) << "one replace per depth layer of each level";
    // Entries 0 to 3 are the layers of level 0 and entries 4 and 5 those of level 1, so entry 5 is
    // depth layer 1 of the 2 x 2 x 2 level: 8 bytes a row and 16 a layer.
    EXPECT_EQ(replaced[5], entry->texture->name() + ".replaceRegion(0, 0, 1, 2, 2, 1) level 1 slice 0 rowBytes 8 "
                                                    "imageBytes 16");
}

TEST_F(MetalSurfaceTest, ShortTextureDataIsRefusedAndNothingIsReadPastIt)
{
    LogCapture log;
    const TextureID id = device_->CreateTextureID();
    // One byte less than the 1024 that a 16 x 16 RGBA32 image takes, the smallest shortage there
    // can be.
    std::vector<uint8_t> data(16 * 16 * 4 - 1);
    device_->UploadTexture2D(id, 2, data.data(), data.size(), 16, 16, kTexFormatRGBA32, 1, 0, 0);
    EXPECT_TRUE(log.Contains("shorter than its size"));
    EXPECT_FALSE(has(calls(), ".replaceRegion"));
}

TEST_F(MetalSurfaceTest, FormatsMetalLacksAreConvertedOrDecompressedBeforeUpload)
{
    LogCapture log(LogCapture::kPlainLinesAsMessages);
    // BGRA32 has a Metal format of its own and keeps its layout. RGB24 is widened to four
    // channels, while ETC1 and ASTC are decompressed to RGBA8, which is why the last two also log
    // a warning.
    const struct
    {
        int format;
        unsigned long pixelFormat;
    } cases[] = {
        {kTexFormatRGB24, MTLPixelFormatRGBA8Unorm},      {kTexFormatARGB4444, MTLPixelFormatABGR4Unorm},
        {kTexFormatBGRA32, MTLPixelFormatBGRA8Unorm},     {kTexFormatETC1RGB, MTLPixelFormatRGBA8Unorm},
        {kTexFormatASTC4x4RGB, MTLPixelFormatRGBA8Unorm},
    };
    for (const auto& c : cases)
    {
        const TextureID id = device_->CreateTextureID();
        // The size is computed for the source format, since that is what the device is handed; the
        // converted image has another size.
        std::vector<uint8_t> data(
            static_cast<size_t>(CalculateImageSize(16, 16, static_cast<TextureFormat>(c.format))));
        device_->UploadTexture2D(id, 2, data.data(), data.size(), 16, 16, c.format, 1, 0, 0);
        const TextureEntryMetal* entry = device_->FindTexture(id);
        ASSERT_NE(entry, nullptr) << c.format;
        EXPECT_EQ(entry->texture->pixelFormat(), c.pixelFormat) << c.format;
        device_->DeleteTexture(id);
    }
    // The engine's decompression warning, printed at every such upload.
    EXPECT_EQ(log.Count("WARNING: ETC texture format is not supported, decompressing texture"), 1u);
    EXPECT_EQ(log.Count("WARNING: ASTC texture format is not supported, decompressing texture"), 1u);
}

TEST_F(MetalSurfaceTest, SamplersAreSharedByParametersAndBoundWithTheirTextures)
{
    const TextureID a = device_->CreateTextureID(), b = device_->CreateTextureID();
    std::vector<uint8_t> data(4 * 4 * 4);
    for (TextureID id : {a, b})
    {
        device_->UploadTexture2D(id, 2, data.data(), data.size(), 4, 4, kTexFormatRGBA32, 1, 0, 0);
        // Both textures get the same parameters, so they must end up with one sampler between
        // them.
        device_->SetTextureParams(id, 2, 1, 1, 4, 0, false, 0);
    }
    // Opens the pass first, so that its own calls are dropped and what follows comes from the
    // bindings.
    device_->EnsureRenderPass();
    calls();
    const TextureBinding bindings[2] = {{0, 0, a}, {1, 1, b}};
    device_->SetTextures(kShaderFragment, 2, bindings);
    // Repeats the call above with the same bindings; the count of two texture calls belongs to the
    // first call alone.
    device_->SetTextures(kShaderFragment, 2, bindings);
    const std::vector<std::string> recorded = calls();
    EXPECT_EQ(count(recorded, "newSamplerStateWithDescriptor(\"Sampler_flt1_wrap1\")"), 1u);
    EXPECT_EQ(device_->SamplerCount(), 1u);
    EXPECT_EQ(count(recorded, "render.setFragmentTexture"), 2u) << "the second binding changes nothing";
    EXPECT_TRUE(has(recorded, "render.setFragmentSamplerState(sampler"));
    // No texture was ever created under this ID.
    const TextureBinding missing = {2, 2, 12345};
    device_->SetTextures(kShaderFragment, 1, &missing);
    EXPECT_TRUE(calls("render.").empty()) << "an ID without a texture binds nothing";
    device_->DeleteTexture(a);
    device_->DeleteTexture(b);
}

TEST_F(MetalSurfaceTest, MultisampledAndCubeSurfacesGetTheirTextures)
{
    // Eight samples are asked for and four are given. A multisampled colour surface has two
    // textures: the main one that is drawn into and a single-sample one it resolves to.
    RenderSurfaceHandle eight = colourSurface(64, 32, 8);
    std::shared_ptr<MTLTexture> main = GfxDeviceMetal::MainTexture(eight.object);
    std::shared_ptr<MTLTexture> resolve = GfxDeviceMetal::SecondTexture(eight.object);
    ASSERT_TRUE(main && resolve);
    EXPECT_EQ(main->sampleCount(), 4u);
    EXPECT_EQ(main->textureType(), MTLTextureType2DMultisample);
    EXPECT_EQ(resolve->sampleCount(), 1u);
    EXPECT_EQ(resolve->textureType(), MTLTextureType2D);

    // With mips, a 64-pixel face has seven levels: 64, 32, 16, 8, 4, 2 and 1. The sRGB flag picks
    // the sRGB variant of the pixel format.
    RenderSurfaceHandle cube = colourSurface(64, 64, 1, 7, kSurfaceHasMips | kSurfaceSRGB, 4);
    main = GfxDeviceMetal::MainTexture(cube.object);
    ASSERT_TRUE(main);
    EXPECT_EQ(main->textureType(), MTLTextureTypeCube);
    EXPECT_EQ(main->mipmapLevelCount(), 7u);
    EXPECT_EQ(main->pixelFormat(), MTLPixelFormatRGBA8Unorm_sRGB);

    // For a depth surface the second texture is the stencil, not a resolve target. A surface
    // created without stencil bits has none, so code that reads it has to allow for null.
    RenderSurfaceHandle depth = depthSurface(64, 64, 1, 2);
    EXPECT_EQ(GfxDeviceMetal::MainTexture(depth.object)->pixelFormat(), MTLPixelFormatDepth32Float);
    EXPECT_EQ(GfxDeviceMetal::SecondTexture(depth.object)->pixelFormat(), MTLPixelFormatStencil8);
    RenderSurfaceHandle depthOnly = depthSurface(64, 64, 1, 1);
    EXPECT_FALSE(GfxDeviceMetal::SecondTexture(depthOnly.object));

    LogCapture log;
    RenderSurfaceHandle unsupported = colourSurface(8, 8, 1, 3);
    // A format that cannot be made still yields a surface object. The failure is told by a flag on
    // it, so the object must be checked before its textures are used.
    EXPECT_TRUE(unsupported.object->flags & kSurfaceCreateFailed);
    EXPECT_TRUE(log.Contains("render texture format 3 is not supported on Metal"));
}

TEST_F(MetalSurfaceTest, AResolvedSurfaceIsSampledThroughTheResolveTexture)
{
    RenderSurfaceHandle msaa = colourSurface(32, 32, 4);
    RenderSurfaceHandle single = colourSurface(32, 32);
    device_->ResolveColorSurface(msaa, single);
    const TextureEntryMetal* entry = device_->FindTexture(single.object->textureID);
    ASSERT_NE(entry, nullptr);
    // The same texture object is expected, not one with equal contents: after the resolve, the
    // texture ID and the main texture of the single-sample surface both refer to the multisampled
    // surface's resolve texture.
    EXPECT_EQ(entry->texture, GfxDeviceMetal::SecondTexture(msaa.object));
    EXPECT_EQ(GfxDeviceMetal::MainTexture(single.object), GfxDeviceMetal::SecondTexture(msaa.object));
}

TEST_F(MetalSurfaceTest, GrabbingBetweenEqualFormatsIsAGPUCopy)
{
    RenderSurfaceHandle source = colourSurface(64, 64);
    RenderSurfaceHandle destination = colourSurface(16, 16);
    // The grab is given no source, so it copies from the surface that is the current target.
    target(source);
    device_->EnsureRenderPass();
    calls();
    device_->GrabIntoRenderTexture(destination, RenderSurfaceHandle(), 8, 4, 16, 16);
    const std::vector<std::string> recorded = calls();
    // A Metal command buffer can have one open encoder at a time, so the render encoder is ended
    // before the blit begins.
    EXPECT_TRUE(has(recorded, "render.endEncoding()"));
    // For this render surface the origin (8, 4) reaches the blit unchanged, whereas a grab from
    // the back buffer counts y from the bottom.
    EXPECT_TRUE(has(recorded, "blit.copyFromTexture(" + GfxDeviceMetal::MainTexture(source.object)->name() +
                                  " slice 0 level 0(8, 4, 0, 16, 16, 1) to " +
                                  GfxDeviceMetal::MainTexture(destination.object)->name() +
                                  " slice 0 level 0(0, 0, 0))"));
    // The copy stays in the frame's command buffer, in order after the drawing, and the CPU does
    // not wait for it.
    EXPECT_FALSE(has(recorded, "commit()"));
    EXPECT_EQ(device_->GetPassState(), GfxDeviceMetal::PassState::Pending);
    // The next pass keeps what was drawn.
    calls();
    device_->EnsureRenderPass();
    // Load action 1 is load and store action 1 is store. Opening the pass again with another load
    // action would lose what was drawn before the grab.
    EXPECT_TRUE(has(calls(), "load 1 store 1"));
}

// The back buffer's bottom-left 2x2 corner, in BGRA8: the texture's rows
// run from the top, so its last row is the image's first. Bottom row: red,
// then (0, 128, 255, 255); the row above: green, then black (alpha 51).
void FillBackBufferCorner(MTLTexture& backBuffer)
{
    const uint8_t bgra[2][8] = {{0, 255, 0, 255, 0, 0, 0, 51},       // texture row 598
                                {0, 0, 255, 255, 255, 128, 0, 255}}; // texture row 599
    // The region starts two rows above the bottom, at 600 - 2 = 598, and a row of two BGRA8 pixels
    // is 8 bytes.
    backBuffer.replaceRegion(MTLRegionMake3D(0, MetalDeviceHarness::kScreenHeight - 2, 0, 2, 2, 1), 0, bgra, 8);
}

TEST_F(MetalSurfaceTest, ScreenshotsAndReadBackFlipTheRowsAndConvertThePixels)
{
    FillBackBufferCorner(*GfxDeviceMetal::MainTexture(device_->GetBackBufferColorSurface().object));
    device_->EnsureRenderPass();
    // Holding the old command buffer keeps it alive, so its name can be looked up in the record
    // and its address cannot be reused by the new one.
    const std::shared_ptr<MTLCommandBuffer> before = GetCurrentMetalCommandBuffer();
    // The 0xEE fill makes a byte that was never written stand out in the comparison.
    std::vector<uint8_t> rgba(2 * 2 * 4, 0xEE);
    ASSERT_TRUE(device_->CaptureScreenshot(0, 0, 2, 2, rgba.data()));
    EXPECT_EQ(rgba, (std::vector<uint8_t>{255, 0, 0, 255, 0, 128, 255, 255, // bottom row first
                                          0, 255, 0, 255, 0, 0, 0, 51}));
    std::vector<std::string> recorded = calls();
    // The pixels are not ready for the CPU until the GPU has finished, so the work so far is
    // committed and waited for. A committed command buffer takes no more commands, hence the new
    // one and the pass left pending.
    EXPECT_TRUE(has(recorded, before->name() + ".commit()"));
    EXPECT_TRUE(has(recorded, before->name() + ".waitUntilCompleted()"));
    EXPECT_NE(GetCurrentMetalCommandBuffer(), before);
    EXPECT_EQ(device_->GetPassState(), GfxDeviceMetal::PassState::Pending);

    // Into an ARGB32 image at (1, 2): the rest of the image is left alone.
    target(device_->GetBackBufferColorSurface());
    std::vector<uint8_t> store(4 * 4 * 4, 0xEE);
    // The fields are width, height, bytes per row, format and pixels. The image lies in 4 x 4
    // pixels of 4 bytes, 16 bytes a row.
    GfxReadbackImage image{4, 4, 16, kTexFormatARGB32, store.data()};
    ASSERT_TRUE(device_->ReadbackImage(image, 0, 0, 2, 2, 1, 2));
    std::vector<uint8_t> expected(store.size(), 0xEE);
    // The same colours with alpha first, bottom row of the screen first: (0, 128, 255, 255) is
    // stored as 255, 0, 128, 255.
    const uint8_t argb[2][8] = {{255, 255, 0, 0, 255, 0, 128, 255}, {255, 0, 255, 0, 51, 0, 0, 0}};
    // Row 2, column 1 is byte 2 x 16 + 1 x 4 = 36, and the row after it starts at 52.
    std::memcpy(&expected[2 * 16 + 4], argb[0], 8);
    std::memcpy(&expected[3 * 16 + 4], argb[1], 8);
    EXPECT_EQ(store, expected);

    LogCapture log;
    std::vector<uint8_t> wide(20 * 4 * 4);
    // Starting at x 790, 20 pixels would run to 810, past the right edge of the back buffer. The
    // image itself is large enough, so the surface check is what refuses it.
    const GfxReadbackImage wideImage{20, 4, 80, kTexFormatRGBA32, wide.data()};
    EXPECT_FALSE(device_->ReadbackImage(wideImage, 790, 0, 20, 4, 0, 0)) << "a region outside the surface";
    EXPECT_TRUE(log.Contains("outside the surface"));
    // At (3, 3) a 2 x 2 rectangle would reach 5 in both directions in an image 4 wide and 4 high.
    EXPECT_FALSE(device_->ReadbackImage(image, 0, 0, 2, 2, 3, 3)) << "a rectangle past the image's edge";
    // The store still equals the earlier result, so a refused read-back must fail before it writes
    // any pixel.
    EXPECT_EQ(store, expected);
    GfxReadbackImage compressed{4, 4, 8, kTexFormatDXT1, store.data()};
    EXPECT_FALSE(device_->ReadbackImage(compressed, 0, 0, 2, 2, 0, 0)) << "no format read-back writes";
    EXPECT_EQ(store, expected);
}

// Between different formats the grab reads back, converts into the
// destination's format (RGBA half here) and replaces its corner, in a fresh
// command buffer; the texture rows keep their order.
TEST_F(MetalSurfaceTest, GrabbingBetweenFormatsConvertsOnTheCPUAndGoesOnInAFreshBuffer)
{
    FillBackBufferCorner(*GfxDeviceMetal::MainTexture(device_->GetBackBufferColorSurface().object));
    RenderSurfaceHandle half = colourSurface(16, 16, 1, 2);
    device_->EnsureRenderPass();
    // Kept to tell the buffer that was committed from the one the frame goes on in.
    const std::shared_ptr<MTLCommandBuffer> before = GetCurrentMetalCommandBuffer();
    calls();
    device_->GrabIntoRenderTexture(half, RenderSurfaceHandle(), 0, 0, 2, 2);
    const std::vector<std::string> recorded = calls();
    EXPECT_TRUE(has(recorded, before->name() + ".commit()"));
    EXPECT_TRUE(has(recorded, before->name() + ".waitUntilCompleted()"));
    // Two rows from y = 0 at the bottom are texture rows 598 and 599, so the read begins at 598.
    EXPECT_TRUE(has(recorded, ".getBytes(0, 598, 0, 2, 2, 1) level 0")) << "y counts from the bottom";
    const std::shared_ptr<MTLTexture> destination = GfxDeviceMetal::MainTexture(half.object);
    // An RGBA half pixel is 8 bytes, so two pixels make a row of 16 and two rows an image of 32.
    EXPECT_TRUE(has(recorded, destination->name() +
                                  ".replaceRegion(0, 0, 0, 2, 2, 1) level 0 slice 0 rowBytes 16 imageBytes 32"));
    EXPECT_NE(GetCurrentMetalCommandBuffer(), before);
    EXPECT_EQ(device_->GetPassState(), GfxDeviceMetal::PassState::Pending);

    // Halves worked by hand: 1.0 is 0x3C00; 128 / 255 = 0.50196 is
    // 2^-1 x (1 + 4.016 / 1024), 0x3804 with the mantissa truncated;
    // 51 / 255 = 0.2 is 2^-3 x (1 + 614.4 / 1024), 0x3266.
    std::vector<uint16_t> halves(2 * 2 * 4);
    ASSERT_FALSE(destination->getBytes(halves.data(), 16, MTLRegionMake3D(0, 0, 0, 2, 2, 1), 0));
    // The pixels are in red, green, blue, alpha order, so the BGRA bytes have been swapped as well
    // as widened: green, then black with alpha 51, then red, then (0, 128, 255, 255).
    EXPECT_EQ(halves, (std::vector<uint16_t>{0, 0x3C00, 0, 0x3C00, 0, 0, 0, 0x3266, // texture row 598
                                             0x3C00, 0, 0, 0x3C00, 0, 0x3804, 0x3C00, 0x3C00}));
}

// Pixels are read back in the texture's own width: 4 bytes a pixel for the
// 8-bit formats, 8 for half and 16 for float targets.
TEST_F(MetalSurfaceTest, ReadBackRowsAreAsWideAsTheTargetsPixels)
{
    LogCapture log;
    const struct
    {
        // Sixteen pixels a row give 16 x 4 = 64, 16 x 8 = 128 and 16 x 16 = 256 bytes.
        int format;
        const char* rowBytes;
    } cases[] = {{0, "rowBytes 64"}, {7, "rowBytes 64"}, {2, "rowBytes 128"}, {11, "rowBytes 256"}};
    for (const auto& c : cases)
    {
        RenderSurfaceHandle surface = colourSurface(16, 8, 1, c.format);
        target(surface);
        calls();
        // Sized for the widest case, 16 bytes a pixel, and used for all of them. The test looks at
        // how the texture is read, not at the pixels that arrive.
        uint8_t pixelStore[16 * 8 * 16] = {};
        GfxReadbackImage image;
        image.width = 16;
        image.height = 8;
        image.rowBytes = 16 * 16;
        image.pixels = pixelStore;
        device_->ReadbackImage(image, 0, 0, 16, 8, 0, 0);
        const std::vector<std::string> recorded = calls();
        EXPECT_TRUE(has(recorded, std::string(".getBytes(0, 0, 0, 16, 8, 1) level 0 ") + c.rowBytes))
            << "format " << c.format;
    }
}

// A target whose pixels are not four channels of 8, 16 or 32 bits a channel
// is refused with a message, never read as BGRA: an R8 target's byte a pixel
// would come back as a quarter of the pixels, mixed.
TEST_F(MetalSurfaceTest, ReadBackOfATargetWithoutAFourChannelFormatIsRefused)
{
    const struct
    {
        int format;
        bool readable;
    } cases[] = {{0, true}, {7, true}, {16, false}, {13, false}, {4, false}, {8, false}, {19, false}};
    for (const auto& c : cases)
    {
        // A new capture for each case keeps a message logged for an earlier format from counting
        // for this one.
        LogCapture log;
        RenderSurfaceHandle surface = colourSurface(4, 4, 1, c.format);
        target(surface);
        std::vector<uint8_t> store(4 * 4 * 4, 0xEE);
        const GfxReadbackImage image{4, 4, 16, kTexFormatRGBA32, store.data()};
        EXPECT_EQ(device_->ReadbackImage(image, 0, 0, 4, 4, 0, 0), c.readable) << "format " << c.format;
        // The message and the result must agree: a refusal is logged, and a successful read-back
        // logs no such message.
        EXPECT_EQ(log.Contains("cannot be read back"), !c.readable) << "format " << c.format;
        if (!c.readable)
        {
            // After a refusal the caller's pixels still hold the fill value, so nothing was
            // written before the format was checked.
            EXPECT_EQ(store, std::vector<uint8_t>(4 * 4 * 4, 0xEE)) << "format " << c.format;
        }
    }
}

TEST_F(MetalSurfaceTest, DiscardedSurfacesAreNotLoadedAndNamesLabelTheirTextures)
{
    RenderSurfaceHandle msaa = colourSurface(16, 16, 4);
    device_->DiscardContents(msaa);
    // Discarding is noted on the surface itself; no pass is opened here, and the test checks the
    // stored action.
    EXPECT_EQ(msaa.object->loadAction, 2);
    device_->SetRenderSurfaceName(msaa.object, "Reflection");
    EXPECT_EQ(GfxDeviceMetal::MainTexture(msaa.object)->label(), "Reflection");
    // A multisampled surface has two textures and both take the name, so the resolve texture can
    // be recognised too.
    EXPECT_EQ(GfxDeviceMetal::SecondTexture(msaa.object)->label(), "Reflection");
}

} // namespace
