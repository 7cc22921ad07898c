// What the shell asks of the Metal device for its display surfaces and its
// own textures: placeholders, surfaces from a description, textures
// registered under IDs, the placeholder texture and the formats behind a
// surface.
#include "Runtime/GfxDevice/metal/ShellSurfacesMetal.h"
#include "tests/Runtime/GfxDevice/metal/MetalDeviceHarness.h"

namespace
{

// Opens a Metal device for each test, asks it for surfaces and textures, and reads back the
// surface fields and the device's texture table. Surfaces that a test makes pass through keep(),
// so that TearDown can strip and free them while the device is still open. Textures come from the
// harness's Metal device as shared pointers, which lets a test compare the registered texture with
// the very object it handed in.
class ShellSurfacesMetalTest : public MetalDeviceHarness, public ::testing::Test
{
protected:
    void SetUp() override { OpenDevice(); }
    void TearDown() override
    {
        // The surfaces are given back through the device, so this runs before CloseDevice. Their
        // textures are dropped first.
        for (RenderSurfaceBase* surface : made_)
        {
            GfxDeviceMetal::SetSurfaceTextures(surface, nullptr, nullptr);
            device_->DeallocRenderSurface(surface);
        }
        CloseDevice();
    }
    RenderSurfaceBase* keep(RenderSurfaceBase* surface)
    {
        // A surface goes in once only: TearDown frees each entry, so one that is initialised again
        // in place must not be kept a second time.
        made_.push_back(surface);
        return surface;
    }
    std::shared_ptr<MTLTexture> texture(unsigned long format, size_t size = 8)
    {
        return metal_->newTextureWithDescriptor(
            MTLTextureDescriptor::texture2DDescriptorWithPixelFormat(format, size, size, false));
    }

    std::vector<RenderSurfaceBase*> made_;
};

TEST_F(ShellSurfacesMetalTest, APlaceholderHasTheDescriptionsSizeOneSampleAndNoTextures)
{
    SurfaceDescriptionMetal description;
    description.width = 320;
    description.height = 480;
    // Four samples are asked for to show that a placeholder ignores them: the surface below has
    // one.
    description.samples = 4;
    description.backBuffer = true;
    RenderSurfaceBase* empty = keep(CreateEmptyRenderSurfaceMetal(*device_, true, description));
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->width, 320);
    EXPECT_EQ(empty->height, 480);
    EXPECT_EQ(empty->samples, 1);
    EXPECT_EQ(empty->dimension, 2);
    EXPECT_TRUE(empty->colorSurface);
    EXPECT_TRUE(empty->backBuffer);
    EXPECT_EQ(empty->flags, uint32_t(kSurfaceNoStorage));
    EXPECT_EQ(SurfacePixelFormatMetal(empty), MTLPixelFormatInvalid);

    // A surface made again as a placeholder loses its textures.
    RenderSurfaceBase* depth = keep(device_->AllocRenderSurface(false));
    GfxDeviceMetal::SetSurfaceTextures(depth, texture(MTLPixelFormatDepth32Float), texture(MTLPixelFormatStencil8));
    // Passing the existing surface sets it up in place and returns the same pointer.
    // kSurfaceNoStorage is what makes it a placeholder, so both textures set above must be gone.
    EXPECT_EQ(InitRenderSurfaceFromDescMetal(*device_, depth, false, 2, 0, kSurfaceNoStorage, description), depth);
    EXPECT_EQ(GfxDeviceMetal::MainTexture(depth), nullptr);
    EXPECT_EQ(SurfaceStencilFormatMetal(depth), MTLPixelFormatInvalid);
    EXPECT_FALSE(depth->colorSurface);
}

TEST_F(ShellSurfacesMetalTest, ADescribedSurfaceTakesItsFieldsWithSamplesClampedAndKeepsItsTextures)
{
    SurfaceDescriptionMetal description;
    description.width = 640;
    description.height = 360;
    description.depth = 1;
    // Eight samples come out as 4, and the 0 set further down comes out as 1.
    description.samples = 8;
    RenderSurfaceBase* surface = keep(InitRenderSurfaceFromDescMetal(*device_, nullptr, false, 2, 77, 0, description));
    ASSERT_NE(surface, nullptr);
    EXPECT_EQ(surface->textureID, 77);
    EXPECT_EQ(surface->width, 640);
    EXPECT_EQ(surface->height, 360);
    EXPECT_EQ(surface->samples, 4);
    EXPECT_FALSE(surface->backBuffer);
    EXPECT_FALSE(surface->colorSurface);

    GfxDeviceMetal::SetSurfaceTextures(surface, texture(MTLPixelFormatDepth32Float), texture(MTLPixelFormatStencil8));
    description.samples = 0;
    // The surface already has both textures and the flags are 0 this time, so only the fields are
    // written and the formats can still be read from the textures.
    InitRenderSurfaceFromDescMetal(*device_, surface, false, 2, 77, 0, description);
    EXPECT_EQ(surface->samples, 1);
    EXPECT_EQ(SurfacePixelFormatMetal(surface), MTLPixelFormatDepth32Float);
    EXPECT_EQ(SurfaceStencilFormatMetal(surface), MTLPixelFormatStencil8);
    // A colour surface has no stencil.
    GfxDeviceMetal::SetSurfaceTextures(screenColor_, GfxDeviceMetal::MainTexture(screenColor_),
                                       texture(MTLPixelFormatStencil8));
    EXPECT_EQ(SurfacePixelFormatMetal(screenColor_), MTLPixelFormatBGRA8Unorm);
    EXPECT_EQ(SurfaceStencilFormatMetal(screenColor_), MTLPixelFormatInvalid);
}

TEST_F(ShellSurfacesMetalTest, AWrappedTextureIsRegisteredUnderTheSurfacesIDOrANewOne)
{
    const std::shared_ptr<MTLTexture> drawable = texture(MTLPixelFormatBGRA8Unorm);
    // With no surface there is nowhere to store the ID, so the caller has it only from the return
    // value.
    const TextureID loose = WrapTextureInSurfaceMetal(*device_, nullptr, drawable);
    EXPECT_NE(loose, 0);
    ASSERT_NE(device_->FindTexture(loose), nullptr);
    EXPECT_EQ(device_->FindTexture(loose)->texture, drawable);

    RenderSurfaceBase* surface = keep(device_->AllocRenderSurface(true));
    // The new surface has no ID yet: one is made and written to its textureID, and the next wrap
    // finds it there.
    const TextureID given = WrapTextureInSurfaceMetal(*device_, surface, drawable);
    EXPECT_NE(given, loose);
    EXPECT_EQ(surface->textureID, given);
    // The next frame's texture goes under the same ID, keeping its sampling.
    device_->SetTextureParams(given, 2, 1, 1, 1, 0, false, 0);
    const std::shared_ptr<MTLTexture> next = texture(MTLPixelFormatBGRA8Unorm);
    EXPECT_EQ(WrapTextureInSurfaceMetal(*device_, surface, next), given);
    EXPECT_EQ(device_->FindTexture(given)->texture, next);
    // Both values were set before the second wrap, so registering a texture under a known ID must
    // replace the texture and leave the sampler alone.
    EXPECT_EQ(device_->FindTexture(given)->sampler.filter, 1);
    EXPECT_EQ(device_->FindTexture(given)->sampler.wrap, 1);
}

TEST_F(ShellSurfacesMetalTest, TheDefaultTextureIsOneSharedPlaceholderSampledBilinearAndClamped)
{
    const TextureID first = device_->CreateTextureID();
    const TextureID second = device_->CreateTextureID();
    SetDefaultTextureMetal(*device_, first);
    SetDefaultTextureMetal(*device_, second);
    const TextureEntryMetal* a = device_->FindTexture(first);
    const TextureEntryMetal* b = device_->FindTexture(second);
    ASSERT_TRUE(a != nullptr && b != nullptr && a->texture);
    // This compares the objects and not their contents: two equal 4x4 textures would fail.
    EXPECT_EQ(a->texture, b->texture);
    EXPECT_EQ(a->texture->pixelFormat(), MTLPixelFormatRGBA8Unorm);
    EXPECT_EQ(a->texture->width(), 4u);
    EXPECT_EQ(a->texture->height(), 4u);
    EXPECT_EQ(a->texture->mipmapLevelCount(), 1u);
    EXPECT_EQ(a->sampler.filter, 1);
    EXPECT_EQ(a->sampler.wrap, 1);
    EXPECT_EQ(a->sampler.anisotropy, 1);
    EXPECT_EQ(a->sampler.flags, 0);
}

} // namespace
