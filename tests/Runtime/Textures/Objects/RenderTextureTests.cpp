// Render textures on the recording device: creation with its size, format
// and sample fall-backs, refused settings, activation, release, and the
// temporary pool's reuse and ageing.
#include <string>

#include "Runtime/GfxDevice/Base/GraphicsCaps.h"
#include "Runtime/Player/Loop/PlayerLoopSteps.h"
#include "Runtime/Textures/RenderBufferManager.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/RenderTextureCameraHooks.h"
#include "tests/Runtime/Textures/Objects/TextureObjectTestSupport.h"
#include "tests/support/Log/LogCapture.h"

namespace
{
// Runs each test on a permissive device: render textures of up to 1024, every format and every
// sample count. Tests then take away what they need to see refused, and TearDown restores the
// capabilities.
class RenderTextureTest : public TextureObjectTest
{
protected:
    void SetUp() override
    {
        TextureObjectTest::SetUp();
        GraphicsCaps& caps = GetGraphicsCaps();
        // The copy is taken after the base SetUp, so it includes whatever that set.
        saved = caps;
        caps.hasRenderToTexture = true;
        caps.maxRenderTextureSize = 1024;
        caps.hasMultiSample = true;
        // Without this capability a multisampled texture needs a separate single-sample surface to
        // resolve into, which the sample count test looks for.
        caps.hasMultisampledRenderToTexture = false;
        for (bool& supported : caps.supportsRenderTextureFormat)
            supported = true;
        for (int32_t& mask : caps.sampleCountMasks)
            mask = -1;
    }
    void TearDown() override
    {
        // The pool is emptied and the active texture unset while the device and the test's
        // capabilities are still in place. Only then does the base class tear down, and the
        // capabilities come back last.
        GetRenderBufferManager()->Cleanup();
        RenderTexture::SetActive(nullptr);
        TextureObjectTest::TearDown();
        GetGraphicsCaps() = saved;
        device.failColorSurfaces = device.failDepthSurfaces = false;
    }

    RenderTexture* MakeRenderTexture(int width, int height)
    {
        RenderTexture* texture = dynamic_cast<RenderTexture*>(
            Object::Produce(RenderTexture::kClassID, 0, MemLabel::BaseObject, kCreateObjectDefault));
        made.push_back(texture);
        // The size is set before Awake. Nothing is created on the device here: a test calls Create
        // itself or gets it through SetActive.
        texture->SetWidth(width);
        texture->SetHeight(height);
        texture->AwakeAfterLoad(0);
        return texture;
    }

    GraphicsCaps saved;
};

TEST_F(RenderTextureTest, CreateFailsOrShrinksAsTheDeviceAllows)
{
    struct Case
    {
        const char* what;
        int width, height, dimension;
        bool created;
        int finalWidth;
        const char* message;
    };
    // The device limit is 1024. A size of 3000 x 2000 is not a power of two and is refused with
    // its width unchanged, whereas 4096 x 4096 is brought down to 1024 and made.
    const Case cases[] = {
        {"fits", 256, 128, 2, true, 256, nullptr},
        {"too large npot", 3000, 2000, 2, false, 3000, "requested size is too large."},
        {"too large pot shrinks", 4096, 4096, 2, true, 1024, nullptr},
        {"cube not square", 256, 128, 4, false, 256, "cube maps must be power of two"},
    };
    for (const Case& c : cases)
    {
        LogCapture log(LogCapture::kPlainLinesAsMessages);
        RenderTexture* texture = MakeRenderTexture(c.width, c.height);
        texture->SetDimension(c.dimension);
        // Awake squares a cube; set the height back to see Create refuse.
        texture->SetHeight(c.height);
        EXPECT_EQ(texture->Create(), c.created) << c.what;
        EXPECT_EQ(texture->IsCreated(), c.created) << c.what;
        EXPECT_EQ(texture->GetDataWidth(), c.finalWidth) << c.what;
        if (c.message != nullptr)
        {
            EXPECT_EQ(log.Count(c.message), 1u) << c.what;
        }
    }
}

TEST_F(RenderTextureTest, SampleCountsFallBackToWhatTheFormatSupports)
{
    GraphicsCaps& caps = GetGraphicsCaps();
    // The bit number is the sample count itself, so this mask allows 1, 2 and 4. The request for 8
    // finds bit 8 clear and falls back to 4.
    caps.sampleCountMasks[GetSampleCountMaskIndex(0, false)] = (1 << 1) | (1 << 2) | (1 << 4);
    RenderTexture* texture = MakeRenderTexture(64, 64);
    texture->SetAntiAliasing(8);
    ASSERT_TRUE(texture->Create());
    EXPECT_EQ(texture->GetColorSurfaceHandle().object->samples, 4);
    // Multisampled colour with a single-sample resolve surface under the
    // texture's ID.
    ASSERT_TRUE(texture->GetResolvedColorSurfaceHandle().IsValid());
    EXPECT_EQ(texture->GetResolvedColorSurfaceHandle().object->samples, 1);
    EXPECT_EQ(texture->GetResolvedColorSurfaceHandle().object->textureID, texture->GetTextureID());

    // A cube asks for 4 samples, which the mask allows, but still gets a single-sample surface.
    // With nothing to resolve, it has no resolve surface either.
    RenderTexture* cube = MakeRenderTexture(64, 64);
    cube->SetDimension(kTexDimCube);
    cube->SetAntiAliasing(4);
    ASSERT_TRUE(cube->Create());
    EXPECT_EQ(cube->GetColorSurfaceHandle().object->samples, 1);
    EXPECT_FALSE(cube->GetResolvedColorSurfaceHandle().IsValid());
}

TEST_F(RenderTextureTest, CreatedTexturesRefuseNewSettings)
{
    RenderTexture* texture = MakeRenderTexture(64, 64);
    ASSERT_TRUE(texture->Create());
    LogCapture log(LogCapture::kPlainLinesAsMessages);
    // The value is checked before the created state: 3 gives only the "Invalid" message, so the
    // "already created" one is logged once, by the valid value 4.
    texture->SetAntiAliasing(3);
    texture->SetAntiAliasing(4);
    texture->SetWidth(32);
    texture->SetColorFormat(2);
    EXPECT_EQ(log.Count("Invalid antiAliasing value (must be 1, 2, 4 or 8)"), 1u);
    EXPECT_EQ(log.Count("Setting anti-aliasing of already created render texture is not supported!"), 1u);
    EXPECT_EQ(log.Count("Setting width of already created render texture is not supported!"), 1u);
    EXPECT_EQ(log.Count("Setting color format of already created render texture is not supported!"), 1u);
    // Refused setters leave the old values in place: the width is still 64 and the sample count
    // still 1.
    EXPECT_EQ(texture->GetDataWidth(), 64);
    EXPECT_EQ(texture->GetAntiAliasing(), 1);
}

// The default colour format (7) is resolved to the device's own default
// when it is set, so the texture reports the format it will be made in;
// a format past the last is refused and the earlier one kept.
TEST_F(RenderTextureTest, TheDefaultColourFormatIsStoredAsTheDevicesDefault)
{
    struct Case
    {
        int set, stored;
        bool refused;
    };
    // Each texture starts from format 11, so a refused value is seen to keep 11. Both ends of the
    // range are tried, 22 above and -1 below.
    const Case cases[] = {
        {7, device.GetDefaultRTFormat(), false},
        {2, 2, false},
        {22, 11, true},
        {-1, 11, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.set);
        RenderTexture* texture = MakeRenderTexture(8, 8);
        // The starting format is set before the capture begins, so only the format under test can
        // add to the count.
        texture->SetColorFormat(11);
        LogCapture log(LogCapture::kPlainLinesAsMessages);
        texture->SetColorFormat(c.set);
        EXPECT_EQ(texture->GetColorFormat(), c.stored);
        EXPECT_EQ(log.Count("Invalid RenderTextureFormat!"), c.refused ? 1u : 0u);
    }
}

TEST_F(RenderTextureTest, AFailedSurfaceLeavesNothingCreated)
{
    // Only depth surfaces fail here. Create must still leave the colour handle invalid, so that no
    // half-made texture remains.
    device.failDepthSurfaces = true;
    LogCapture log(LogCapture::kPlainLinesAsMessages);
    RenderTexture* texture = MakeRenderTexture(64, 64);
    EXPECT_FALSE(texture->Create());
    EXPECT_FALSE(texture->IsCreated());
    EXPECT_FALSE(texture->GetColorSurfaceHandle().IsValid());
    EXPECT_EQ(log.Count("RenderTexture.Create failed"), 1u);
    // Looking up an invalid handle must return null and not some texture whose own handle is also
    // invalid.
    EXPECT_EQ(RenderTexture::FindFromSurface(texture->GetColorSurfaceHandle()), nullptr);
}

TEST_F(RenderTextureTest, ActivationAndReleaseOfTheActiveTexture)
{
    RenderTexture* texture = MakeRenderTexture(32, 16);
    // Create has not been called, so activation has to make the surfaces itself.
    ASSERT_TRUE(RenderTexture::SetActive(texture));
    EXPECT_TRUE(texture->IsCreated());
    EXPECT_EQ(RenderTexture::GetActive(0), texture);
    EXPECT_EQ(RenderTexture::FindFromSurface(texture->GetColorSurfaceHandle()), texture);
    LogCapture log(LogCapture::kPlainLinesAsMessages);
    // Releasing the active texture is allowed but logged. The active texture must become null, or
    // later drawing would go to surfaces that no longer exist.
    texture->Release();
    EXPECT_EQ(log.Count("Releasing render texture that is set to be RenderTexture.active!"), 1u);
    EXPECT_EQ(RenderTexture::GetActive(0), nullptr);
    EXPECT_FALSE(texture->IsCreated());

    RenderTexture* volume = MakeRenderTexture(8, 8);
    volume->SetDimension(kTexDim3D);
    // 3D support is switched on so that its absence cannot be the reason for the refusal below.
    GetGraphicsCaps().has3DTextures = true;
    RenderTexture* other = MakeRenderTexture(8, 8);
    ASSERT_TRUE(RenderTexture::SetActive(other));
    EXPECT_FALSE(RenderTexture::SetActive(volume));
    // The failed activation must leave the previous texture active, not clear it.
    EXPECT_EQ(RenderTexture::GetActive(0), other);
}

// A volume larger than the device's 3D texture size in any direction is
// refused with a message and nothing made; one at the limit is made.
TEST_F(RenderTextureTest, VolumesPastTheDevicesThreeDimensionalSizeAreRefused)
{
    GetGraphicsCaps().has3DTextures = true;
    GetGraphicsCaps().max3DTextureSize = 16;
    struct Case
    {
        int width, height, slices;
        // After the one case at the limit, each refused case exceeds 16 in a single direction, so
        // all three sizes must be checked. The count of 100000 slices tries a size far beyond the
        // limit.
        bool made;
    } cases[] = {
        {16, 16, 16, true}, {16, 16, 17, false}, {32, 16, 4, false}, {16, 32, 4, false}, {8, 8, 100000, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << "x" << c.slices);
        RenderTexture* volume = MakeRenderTexture(c.width, c.height);
        volume->SetDimension(kTexDim3D);
        volume->SetVolumeDepth(c.slices);
        LogCapture log(LogCapture::kPlainLinesAsMessages);
        EXPECT_EQ(volume->Create(), c.made);
        EXPECT_EQ(volume->IsCreated(), c.made);
        EXPECT_EQ(log.Count("RenderTexture.Create failed: volume texture size is larger than the device supports."),
                  c.made ? 0u : 1u);
    }
}

TEST_F(RenderTextureTest, MemoryEstimate)
{
    RenderTexture* texture = MakeRenderTexture(256, 256);
    texture->SetAntiAliasing(4);
    // The estimate comes from the settings alone, as Create is not called. It amounts to 65536
    // texels * 32 bytes = 2097152.
    EXPECT_EQ(texture->GetRuntimeMemorySize(), 2097152u);
}

// A depth or shadow-map texture the device samples natively needs a depth
// buffer to render into: one asked for without gets a 16-bit one.
TEST_F(RenderTextureTest, NativeDepthTexturesWithoutADepthBufferGetASixteenBitOne)
{
    GraphicsCaps& caps = GetGraphicsCaps();
    // Both flags are needed, one for each format below, so that the device samples depth and
    // shadow maps natively.
    caps.hasDepthTextures = true;
    caps.hasShadowSamplers = true;
    struct Case
    {
        int colorFormat;
        const char* warning;
    };
    const Case cases[] = {
        {kRTFormatDepth, "RenderTexture.Create: Depth RenderTexture requested without a depth buffer. Changing to a "
                         "16 bit depth buffer."},
        {kRTFormatShadowMap, "RenderTexture.Create: ShadowMap RenderTexture requested without a depth buffer. "
                             "Changing to a 16 bit depth buffer."},
    };
    for (const Case& c : cases)
    {
        LogCapture log(LogCapture::kPlainLinesAsMessages);
        RenderTexture* texture = MakeRenderTexture(64, 64);
        texture->SetColorFormat(c.colorFormat);
        // Format 0 asks for no depth buffer. After Create it must read 1, the 16-bit format named
        // in the warning.
        texture->SetDepthFormat(0);
        ASSERT_TRUE(texture->Create()) << c.colorFormat;
        EXPECT_EQ(texture->GetDepthFormat(), 1) << c.colorFormat;
        EXPECT_EQ(log.Count(c.warning), 1u) << c.colorFormat;
    }
    // With a depth buffer already asked for, nothing changes.
    LogCapture log(LogCapture::kPlainLinesAsMessages);
    RenderTexture* kept = MakeRenderTexture(64, 64);
    kept->SetColorFormat(kRTFormatDepth);
    // Format 2 differs from the fall-back value of 1, so a needless change would show.
    kept->SetDepthFormat(2);
    ASSERT_TRUE(kept->Create());
    EXPECT_EQ(kept->GetDepthFormat(), 2);
    EXPECT_EQ(log.Count(cases[0].warning), 0u);
}

using TemporaryPoolTest = RenderTextureTest;

// A request takes a free texture with matching settings or makes a new one. Release marks it free,
// and GarbageCollect destroys those that have stayed free for too long.
TEST_F(TemporaryPoolTest, ReleasedTexturesAreReusedOldestFirstAndAgeOut)
{
    RenderBufferManager& pool = *GetRenderBufferManager();
    RenderTexture* a = pool.GetTempBuffer(64, 64, 2, 0, 0, 1, 1);
    RenderTexture* b = pool.GetTempBuffer(64, 64, 2, 0, 0, 1, 1);
    ASSERT_NE(a, nullptr);
    // The first texture is still in use when the second is requested, so equal settings must not
    // hand it out twice.
    ASSERT_NE(a, b);
    EXPECT_STREQ(a->GetName(), "TempBuffer 1 64x64");
    EXPECT_TRUE(a->IsCreated());
    pool.ReleaseTempBuffer(a);
    pool.ReleaseTempBuffer(b);
    // Both textures are free and match, and the one released first is returned.
    EXPECT_EQ(pool.GetTempBuffer(64, 64, 2, 0, 0, 1, 1), a);
    // A different key does not match.
    RenderTexture* other = pool.GetTempBuffer(64, 64, 0, 0, 0, 1, 1);
    // The free texture was made with 2 as the third argument and this request has 0, so it must
    // not be reused.
    EXPECT_NE(other, b);
    pool.ReleaseTempBuffer(a);

    // The ID is kept because the pointer dangles once the pool destroys the texture. Looking up
    // the ID then gives null.
    const int32_t bID = b->GetInstanceID();
    // A texture survives while its age is no greater than the limit. After 15 calls it has reached
    // 15 and is still there; the next call takes it past the limit and destroys it.
    for (int frame = 0; frame < 15; ++frame)
        pool.GarbageCollect(15);
    EXPECT_NE(InstanceIDToObject(bID), nullptr);
    pool.GarbageCollect(15);
    EXPECT_EQ(InstanceIDToObject(bID), nullptr);
    // A limit of 0 clears out whatever is still free. A texture in use is not counted by
    // GetFreeCount.
    pool.GarbageCollect(0);
    EXPECT_EQ(pool.GetFreeCount(), 0u);
}

TEST_F(TemporaryPoolTest, ThePlayerLoopsFrameStartAgesThePool)
{
    RenderBufferManager& pool = *GetRenderBufferManager();
    RenderTexture* texture = pool.GetTempBuffer(32, 32, 0, 0, 0, 1, 1);
    ASSERT_NE(texture, nullptr);
    const int32_t id = texture->GetInstanceID();
    pool.ReleaseTempBuffer(texture);
    // The pool must have put its collector into the player loop's steps, so the pointer is checked
    // before the call through it.
    ASSERT_NE(GetPlayerLoopSteps().collectRenderTextures, nullptr);
    // With 0, a single call is enough to destroy the texture that was just released.
    GetPlayerLoopSteps().collectRenderTextures(0);
    EXPECT_EQ(InstanceIDToObject(id), nullptr);
    EXPECT_EQ(pool.GetFreeCount(), 0u);
}

TEST_F(TemporaryPoolTest, RefusedRequestsAndForeignReleases)
{
    RenderBufferManager& pool = *GetRenderBufferManager();
    // This request differs from accepted ones in its last argument, 3 where they pass 1. The next
    // two ask for a cube, once with unequal sides and once without a size.
    EXPECT_EQ(pool.GetTempBuffer(64, 64, 2, 0, 0, 1, 3), nullptr);
    EXPECT_EQ(pool.GetTempBuffer(64, 32, 2, 0, kTempBufferCube, 1, 1), nullptr);
    EXPECT_EQ(pool.GetTempBuffer(0, 0, 2, 0, kTempBufferCube, 1, 1), nullptr);
    RenderTexture* lazy = pool.GetTempBuffer(32, 32, 0, 0, kTempBufferFromScript, 1, 1);
    ASSERT_NE(lazy, nullptr);
    // The script flag puts off creation: the caller gets a texture object with no surfaces yet,
    // unlike the buffers above, which come back created.
    EXPECT_FALSE(lazy->IsCreated());
    pool.ReleaseTempBuffer(lazy);
    LogCapture log(LogCapture::kPlainLinesAsMessages);
    // The first release already gave the texture back. The second no longer finds it among those
    // in use, so it is logged and must not put it on the free list twice.
    pool.ReleaseTempBuffer(lazy);
    EXPECT_EQ(log.Count("Attempting to release RenderTexture that were not gotten as a temp buffer"), 1u);
}
}

namespace
{
// Stands in for the current camera. Returning true tells the pool that the size written to the two
// references is valid.
bool CameraOf1280x720(int& width, int& height)
{
    width = 1280;
    height = 720;
    return true;
}
}

TEST_F(TemporaryPoolTest, ASizeBelowOneTakesBothSizesFromTheCurrentCamera)
{
    RenderBufferManager& pool = *GetRenderBufferManager();
    RenderTextureCameraHooks& hooks = GetRenderTextureCameraHooks();
    // The hooks are global, so they are copied here and put back at the end.
    const RenderTextureCameraHooks kept = hooks;
    // With no hook there is no size to take, so the request must return null and not make a
    // texture of size zero.
    hooks.currentCameraPixelSize = nullptr;
    EXPECT_EQ(pool.GetTempBuffer(0, 0, 0, 0, 0, 1, 1), nullptr) << "no current camera";
    hooks.currentCameraPixelSize = &CameraOf1280x720;
    const struct
    {
        // A negative size divides the camera's size and 0 takes it whole: -2 gives 1280 / 2 = 640,
        // and -3 gives 1280 / 3 = 426, rounded down. One size below 1 replaces both, so 512 x 0
        // becomes 1280 x 720 and the 256 of the last case becomes 720.
        int width, height, expectedWidth, expectedHeight;
    } cases[] = {{-2, -2, 640, 360}, {0, 0, 1280, 720}, {512, 0, 1280, 720}, {-3, 256, 426, 720}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        RenderTexture* texture = pool.GetTempBuffer(c.width, c.height, 0, 0, 0, 1, 1);
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(texture->GetDataWidth(), c.expectedWidth);
        EXPECT_EQ(texture->GetDataHeight(), c.expectedHeight);
        pool.ReleaseTempBuffer(texture);
    }
    hooks = kept;
}
