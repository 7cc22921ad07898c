// The shared bodies of the device interface, run on the recording device.
#include <gtest/gtest.h>

#include "Runtime/GfxDevice/AsyncUploadManager.h"
#include "Runtime/GfxDevice/Base/GraphicsCaps.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/VertexDeclarationCache.h"
#include "tests/support/GfxDevice/RecordingGfxDevice.h"
#include "tests/support/Log/LogCapture.h"

namespace
{
// The sixteen entries are distinct and non-zero, so a moved element or a missing sign change shows
// up. They are also small integers, which floats hold exactly even after halving, so the tests can
// compare without a tolerance.
Matrix4x4f NumberedMatrix()
{
    Matrix4x4f m;
    for (int i = 0; i < 16; ++i)
        m[i] = static_cast<float>(i + 1);
    return m;
}

// Compares bytes rather than values, so 0.0 and -0.0 count as different. A matrix that was flipped
// and flipped back has to match bit for bit.
bool SameMatrix(const Matrix4x4f& a, const Matrix4x4f& b)
{
    return memcmp(a.GetPtr(), b.GetPtr(), sizeof(float) * 16) == 0;
}
}

TEST(GfxDeviceBase, FlipProjectionNegatesRowOneOnlyOnAChange)
{
    RecordingGfxDevice device;
    BuiltinShaderParamValues& block = device.GetBuiltinParamValues();
    const Matrix4x4f original = NumberedMatrix();
    block.matrices[kBuiltinMatrixProjection] = original;

    // The flag starts clear, so this call returns without writing anything. That is why the x
    // component is still the block's initial 0 here, and becomes 1 only after a real change back
    // to unflipped.
    device.SetFlipProjection(false); // already clear: nothing changes
    EXPECT_TRUE(SameMatrix(block.matrices[kBuiltinMatrixProjection], original));
    EXPECT_EQ(block.vectors[kBuiltinVectorProjectionParams].x, 0.0f);

    device.SetFlipProjection(true);
    // A reference into the block, not a copy, so the checks after the later calls read the matrix
    // as it is then.
    const Matrix4x4f& flipped = block.matrices[kBuiltinMatrixProjection];
    EXPECT_EQ(block.vectors[kBuiltinVectorProjectionParams].x, -1.0f);
    EXPECT_EQ(flipped.Get(1, 1), -original.Get(1, 1));
    EXPECT_EQ(flipped.Get(1, 3), -original.Get(1, 3));
    // Element (1, 0) lies in the same row as the two negated ones but keeps its sign.
    EXPECT_EQ(flipped.Get(1, 0), original.Get(1, 0));
    EXPECT_EQ(flipped.Get(0, 1), original.Get(0, 1));
    // Repeating the same value must do nothing. A second negation would silently restore the
    // unflipped matrix while the flag still said flipped.
    device.SetFlipProjection(true);
    EXPECT_EQ(flipped.Get(1, 1), -original.Get(1, 1));

    device.SetFlipProjection(false);
    EXPECT_EQ(block.vectors[kBuiltinVectorProjectionParams].x, 1.0f);
    EXPECT_TRUE(SameMatrix(block.matrices[kBuiltinMatrixProjection], original));
}

TEST(GfxDeviceBase, LODFadeQuantisesToSixteenthsBelowOne)
{
    // The y component is the fade rounded down to a sixteenth and capped at 15/16. For 0.97, 0.97
    // * 16 = 15.52 becomes 15, giving 0.9375; 0.0624 * 16 is just under 1 and becomes 0; 1.0 and
    // 2.0 both hit the cap. The x component keeps the fade as passed, even above 1.
    const struct
    {
        float fade;
        float quantised;
    } cases[] = {{0.97f, 0.9375f}, {1.0f, 0.9375f}, {0.5f, 0.5f}, {0.0f, 0.0f}, {0.0624f, 0.0f}, {2.0f, 0.9375f}};
    RecordingGfxDevice device;
    for (const auto& c : cases)
    {
        device.SetLODFade(c.fade);
        const Vector4f& v = device.GetBuiltinParamValues().vectors[kBuiltinVectorLODFade];
        EXPECT_EQ(v.x, c.fade);
        EXPECT_EQ(v.y, c.quantised) << c.fade;
        EXPECT_EQ(v.z, 0.0f);
        EXPECT_EQ(v.w, 0.0f);
    }
}

TEST(GfxDeviceBase, DeviceProjectionRemapsDepthUnlessGLStyle)
{
    RecordingGfxDevice device;
    const Matrix4x4f original = NumberedMatrix();
    Matrix4x4f m = original;
    // With the second argument true the matrix is left alone, although the third is true as well.
    device.CalculateDeviceProjectionMatrix(m, true, true);
    EXPECT_TRUE(SameMatrix(m, original));

    device.CalculateDeviceProjectionMatrix(m, false, true);
    for (int column = 0; column < 4; ++column)
    {
        EXPECT_EQ(m.Get(0, column), original.Get(0, column));
        EXPECT_EQ(m.Get(1, column), -original.Get(1, column));
        // Row 2 becomes the average of rows 2 and 3, which moves clip depth from the range -w..w
        // to 0..w: z = -w gives 0 and z = w gives w.
        EXPECT_EQ(m.Get(2, column), 0.5f * original.Get(2, column) + 0.5f * original.Get(3, column));
        EXPECT_EQ(m.Get(3, column), original.Get(3, column));
    }
}

TEST(GfxDeviceBase, SurfacesAreMarkedWhenTheirPlatformPartFailsAndBackBuffersStay)
{
    RecordingGfxDevice device;
    RenderSurfaceHandle color = device.CreateRenderColorSurface(7, 64, 32, 2, 1, 2, 0, 0x3);
    ASSERT_TRUE(color.IsValid());
    EXPECT_EQ(color.object->textureID, 7);
    EXPECT_EQ(color.object->width, 64);
    EXPECT_EQ(color.object->height, 32);
    EXPECT_EQ(color.object->samples, 2);
    EXPECT_TRUE(color.object->colorSurface);
    EXPECT_EQ(color.object->flags, 0x3u);

    // From here the platform half of depth surface creation fails. The caller still gets a valid
    // handle with its fields filled in, so failure has to be read from the flags and not from the
    // handle.
    device.failDepthSurfaces = true;
    RenderSurfaceHandle depth = device.CreateRenderDepthSurface(8, 64, 32, 1, 2, 24, 0);
    ASSERT_TRUE(depth.IsValid());
    EXPECT_FALSE(depth.object->colorSurface);
    EXPECT_EQ(depth.object->depth, 1);
    EXPECT_EQ(depth.object->flags & kSurfaceCreateFailed, kSurfaceCreateFailed);

    // The back buffer surface takes its size from the colour surface but is an object of its own:
    // the colour surface can still be destroyed below, which a back buffer refuses.
    device.SetBackBufferColorDepthSurface(color.object, depth.object);
    RenderSurfaceHandle back = device.GetBackBufferColorSurface();
    ASSERT_TRUE(back.IsValid());
    EXPECT_TRUE(back.object->backBuffer);
    EXPECT_EQ(back.object->width, 64);
    // Destroying a back buffer is ignored: the handle stays valid, the device keeps the same
    // object, and the platform is not called.
    device.DestroyRenderSurface(back);
    EXPECT_TRUE(back.IsValid());
    EXPECT_EQ(device.GetBackBufferColorSurface().object, back.object);
    EXPECT_TRUE(device.CallsNamed("DestroyRenderSurfacePlatform").empty());

    device.DestroyRenderSurface(color);
    device.DestroyRenderSurface(depth);
    EXPECT_FALSE(color.IsValid());
    EXPECT_FALSE(depth.IsValid());
    // Both surfaces reach the platform, including the depth surface whose platform creation
    // failed, so platform code must cope with destroying such a surface.
    EXPECT_EQ(device.CallsNamed("DestroyRenderSurfacePlatform").size(), 2u);
}

TEST(GfxDeviceBase, TextureAndComputeIDsCountSeparatelyAndSkipTheReservedKeysWhenTheyWrap)
{
    RecordingGfxDevice device;
    // The counters outlive a single device, so they are put in a known state before exact IDs are
    // expected.
    SetLastTextureID(0);
    SetLastComputeBufferID(0);
    EXPECT_EQ(device.CreateTextureID(), 1);
    EXPECT_EQ(device.CreateTextureID(), 2);
    EXPECT_EQ(device.CreateComputeBufferID(), 1);
    EXPECT_EQ(device.CreateTextureID(), 3);

    // After 2^32 - 3 IDs the counter reaches -3; the next ones would be -2,
    // -1 and 0.
    SetLastTextureID(-4);
    EXPECT_EQ(device.CreateTextureID(), -3);
    // After -3 the counter jumps straight to 1, passing over -2 and -1, which the texture ID map
    // reserves, and 0.
    EXPECT_EQ(device.CreateTextureID(), 1);
    SetLastComputeBufferID(-3);
    EXPECT_EQ(device.CreateComputeBufferID(), 1);

    // The map has to exist before textures are registered. The three IDs drawn below are 2, 3 and
    // 4, all different, hence three entries.
    CreateTextureIdMap();
    for (int i = 0; i < 3; ++i)
        device.RegisterNativeTexture(device.CreateTextureID(), 100 + i, 2);
    EXPECT_EQ(TextureIdMapSize(), 3u);
    DestroyTextureIdMap();
    // Puts the shared counter back so that later tests do not depend on this one.
    SetLastTextureID(0);
}

TEST(GfxDeviceBase, ScreenParametersGiveTheScreenMemory)
{
    GfxDeviceStats stats;
    EXPECT_EQ(stats.screenMemory, 64 * 64 * (4 + 1 * 8));
    stats.SetScreenParams(100, 50, 4, 2, 3, 4);
    // The front buffer is counted once per pixel, the back and depth buffers once per sample: 5000
    // * (2 + 4 * (4 + 3)) = 150000.
    EXPECT_EQ(stats.screenMemory, 100 * 50 * (2 + 4 * (4 + 3)));
    // Negative values keep what was stored.
    stats.SetScreenParams(10, 10, -1, -1, -1, -1);
    EXPECT_EQ(stats.backBufferBpp, 4);
    EXPECT_EQ(stats.frontBufferBpp, 2);
    EXPECT_EQ(stats.depthBpp, 3);
    EXPECT_EQ(stats.antiAliasing, 4);
    // The size changed while the stored depths and sample count did not, so the total is
    // recomputed: 100 * 30 = 3000.
    EXPECT_EQ(stats.screenMemory, 10 * 10 * (2 + 4 * 7));
}

TEST(GfxDeviceBase, StatisticsAreCountedResetSavedAndRestored)
{
    RecordingGfxDevice device;
    device.AddDrawCallStats(10, 30, 2);
    device.AddStaticBatchStats(4, 12, 3);
    device.RecordSetPassCall();
    // This reference stays tied to the device's own statistics, so the checks after the reset and
    // the restore see the live counters.
    GfxFrameCounters& counters = device.GetFrameStats().counters;
    // One call that draws two batched objects counts as a single call. Static batches go to a
    // separate group, so their 4 primitives and 12 vertices do not show up in the draw call
    // totals.
    EXPECT_EQ(counters.drawCalls.calls, 1u);
    EXPECT_EQ(counters.drawCalls.batchedObjects, 2u);
    EXPECT_EQ(counters.drawCalls.primitives, 10u);
    EXPECT_EQ(counters.drawCalls.vertices, 30u);
    EXPECT_EQ(counters.staticBatches.batchedObjects, 3u);
    EXPECT_EQ(counters.setPassCalls, 1u);

    device.SaveStats();
    device.GetFrameStats().SetScreenParams(20, 20, 4, 4, 4, 0);
    device.ResetFrameStats();
    EXPECT_EQ(counters.drawCalls.calls, 0u);
    // The reset clears the counters but leaves the screen description, which was changed after the
    // save.
    EXPECT_EQ(device.GetFrameStats().screenWidth, 20);
    device.RestoreStats();
    EXPECT_EQ(counters.drawCalls.vertices, 30u);
    EXPECT_EQ(counters.setPassCalls, 1u);
}

TEST(GfxDeviceBase, StateFlagsAndTheirReset)
{
    RecordingGfxDevice device;
    device.SetStencilRef(3);
    device.SetGlobalDepthBias(1.5f, 2.0f);
    device.SetDeviceSetting(7);
    device.SetUserBackfaceMode(true);
    device.SetForceCullMode(2);
    EXPECT_EQ(device.GetStencilRef(), 3);
    EXPECT_EQ(device.GetGlobalDepthBiasFactor(), 1.5f);
    EXPECT_EQ(device.GetGlobalDepthBiasUnits(), 2.0f);
    EXPECT_EQ(device.GetDeviceSetting(), 7);
    device.InvalidateState();
    EXPECT_FALSE(device.GetUserBackfaceMode());
    // -1 means that no cull mode is forced.
    EXPECT_EQ(device.GetForceCullMode(), -1);
    // Set again so that the -1 seen next can only come from the plugin event, which drops the
    // forced mode just as invalidating the state does.
    device.SetForceCullMode(1);
    device.BeforePluginEvent();
    EXPECT_EQ(device.GetForceCullMode(), -1);
}

TEST(GfxDeviceBase, WorldMatrixWithTypeFlipsFacesForOddNegativeScale)
{
    RecordingGfxDevice device;
    device.SetWorldMatrixAndType(Matrix4x4f::identity, kTransformOddNegativeScale);
    device.SetWorldMatrixAndType(Matrix4x4f::identity, 1);
    // The flip is also sent as 0 for the ordinary transform. Without that second call, an object
    // drawn after a mirrored one would keep the reversed facing.
    EXPECT_EQ(device.CallsNamed("SetNegativeScaleFaceFlip"),
              (std::vector<std::string>{"SetNegativeScaleFaceFlip 1", "SetNegativeScaleFaceFlip 0"}));
}

TEST(GfxDeviceBase, RectsFlipVerticallyWithinTheTarget)
{
    const struct
    {
        RectInt in;
        int height;
        RectInt out;
    } cases[] = {
        {{0, 0, 100, 50}, 600, {0, 550, 100, 50}},
        {{5, 580, 10, 40}, 600, {5, 0, 10, 20}},
        {{0, 700, 10, 10}, 600, {0, 0, 0, 0}},
    };
    for (const auto& c : cases)
    {
        RectInt r = c.in;
        GfxDevice::FlipRectVertically(r, c.height);
        EXPECT_EQ(r.y, c.out.y) << c.in.y;
        EXPECT_EQ(r.height, c.out.height) << c.in.y;
        EXPECT_EQ(r.x, c.in.x);
    }
}

TEST(GfxDeviceBase, BuffersJoinTheListOfTheirKind)
{
    RecordingGfxDevice device;
    VertexBuffer* vb = device.CreateVertexBuffer();
    IndexBuffer* ib = device.CreateIndexBuffer();
    // The list head points at the node embedded in the buffer itself, so deleting a buffer has to
    // unlink it or the list would keep a pointer to freed memory.
    EXPECT_EQ(device.GetBufferList(kGfxBufferVertex).next, &vb->listNode);
    EXPECT_EQ(device.GetBufferList(kGfxBufferIndex).next, &ib->listNode);
    device.DeleteBuffer(vb);
    // A head that is in no list means that the list is empty. Only the vertex list is affected by
    // the deletion.
    EXPECT_FALSE(device.GetBufferList(kGfxBufferVertex).IsInList());
    EXPECT_TRUE(device.GetBufferList(kGfxBufferIndex).IsInList());
    device.DeleteBuffer(ib);
}

TEST(GfxDeviceBase, RenderTextureSizesAreCheckedAgainstTheCapabilities)
{
    RecordingGfxDevice device;
    const int limit = GetGraphicsCaps().maxRenderTextureSize;
    EXPECT_TRUE(device.IsValidRenderTextureSize(limit, limit));
    // The limit itself is allowed, and each dimension is checked on its own: a width one over
    // fails even with a height of 1.
    EXPECT_FALSE(device.IsValidRenderTextureSize(limit + 1, 1));
    EXPECT_FALSE(device.IsValidRenderTextureSize(1, limit + 1));
    // No storage can be made of no size.
    EXPECT_TRUE(device.IsValidRenderTextureSize(1, 1));
    EXPECT_FALSE(device.IsValidRenderTextureSize(0, 0));
    EXPECT_FALSE(device.IsValidRenderTextureSize(-4, 8));
    EXPECT_FALSE(device.IsValidRenderTextureSize(8, 0));
}

TEST(GfxDeviceBase, WaitForAsyncUploadReturnsAtOnceForACompletedRequest)
{
    RecordingGfxDevice device;
    AsyncUploadRequest* request = GetAsyncUploadManager().AcquireRequest();
    request->completedCount = 3;
    device.WaitForAsyncUpload(0, request, 2, 4);
    // The recording stays empty, so the wait ended on the request's own count without a recorded
    // device call.
    EXPECT_TRUE(device.Calls().empty());
}

TEST(GfxDeviceBase, SyncJobThenCallAnswersTheFunction)
{
    RecordingGfxDevice device;
    JobFence fence;
    int value = 41;
    // A lambda without captures converts to a plain function pointer, so the value travels through
    // the void pointer. The function's result is handed back to the caller: 41 + 1 = 42.
    EXPECT_EQ(device.SyncJobThenCall([](void* data) { return *static_cast<int*>(data) + 1; }, &value, fence), 42);
}

namespace
{
// Counts what the cache asks its subclass to create and destroy, so that a test can tell a cached
// declaration from a new one.
class CountingDeclarationCache : public VertexDeclarationCache
{
public:
    // Clearing must happen here. By the time the base destructor runs, the derived part is gone
    // and virtual calls no longer reach the override below, so the declarations could not be
    // released through it.
    ~CountingDeclarationCache() override { Clear(); }
    int created = 0;
    int destroyed = 0;

protected:
    VertexDeclaration* CreateVertexDeclaration(const VertexChannelsLayout& layout) override
    {
        ++created;
        VertexDeclaration* declaration = new VertexDeclaration();
        declaration->layout = layout;
        return declaration;
    }
    void DestroyVertexDeclaration(VertexDeclaration* declaration) override
    {
        ++destroyed;
        delete declaration;
    }
};
}

TEST(VertexDeclarationCache, OneDeclarationPerLayoutUntilCleared)
{
    CountingDeclarationCache cache;
    VertexChannelsLayout a;
    a.channels[0] = ChannelInfo{0, 0, kChannelFormatFloat, 3};
    // Differs from the first layout in channel 1 alone, which is enough to need a second
    // declaration.
    VertexChannelsLayout b = a;
    b.channels[1] = ChannelInfo{0, 12, kChannelFormatFloat, 3};
    VertexDeclaration* first = cache.GetVertexDeclaration(a);
    EXPECT_EQ(cache.GetVertexDeclaration(a), first);
    EXPECT_NE(cache.GetVertexDeclaration(b), first);
    // Three lookups led to two creations, as the repeated layout was answered from the cache.
    EXPECT_EQ(cache.created, 2);
    // Clearing destroys the declarations, so pointers handed out earlier, such as the first one
    // here, must not be used afterwards.
    cache.Clear();
    EXPECT_EQ(cache.destroyed, 2);
    EXPECT_EQ(cache.GetCount(), 0u);
}
