// Clears by the device or by quad, the textured quad's corners, and surface
// binding that hands pending load and store actions over once.
#include <string>
#include <vector>

#include "Runtime/GfxDevice/Base/GraphicsCaps.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Textures/GraphicsHelper.h"
#include "tests/support/GfxDevice/RecordingGfxDevice.h"

namespace
{
// Logs immediate-mode input and keeps the last target setup.
class HelperDevice : public RecordingGfxDevice
{
public:
    // The target size is fixed at 1024 x 768, so that a viewport in the tests can cover it wholly
    // or in part.
    int GetCurrentTargetWidth() const override { return 1024; }
    int GetCurrentTargetHeight() const override { return 768; }
    // The %g format prints 1.0f as "1" and 0.5f as "0.5", which the expected strings in the quad
    // test rely on.
    void ImmediateTexCoordAll(float x, float y, float z) override { Record("uv %g,%g,%g", x, y, z); }
    void ImmediateVertex(float x, float y, float z) override { Record("vertex %g,%g,%g", x, y, z); }
    void ImmediateBegin(int primitive, const ChannelAssigns*) override { Record("begin %d", primitive); }
    void ImmediateEnd() override { Record("end"); }
    void SetRenderTargets(const RenderSurfaceSetup& setup) override
    {
        // The setup is copied, so a test can look at it after the caller's object is gone. The
        // call then goes on to the base class.
        last = setup;
        RecordingGfxDevice::SetRenderTargets(setup);
    }
    RenderSurfaceSetup last;
};

class GraphicsHelperTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The whole capability block is copied so that tests may change any flag, and TearDown
        // writes it back.
        saved = GetGraphicsCaps();
        SetGfxDevice(&device);
    }
    void TearDown() override
    {
        // The global device pointer is cleared before the fixture, and the device inside it, is
        // destroyed.
        SetGfxDevice(nullptr);
        GetGraphicsCaps() = saved;
    }
    HelperDevice device;
    GraphicsCaps saved;
};

TEST_F(GraphicsHelperTest, ClearUsesTheDeviceForWholeTargetsOrWhereItClearsAnyViewport)
{
    struct Case
    {
        bool anyViewport;
        RectInt viewport;
        bool deviceClear;
    };
    // The third viewport has the full size but starts at x = 1, so comparing sizes alone would
    // wrongly take it for the whole target. The last case is as narrow as the second, yet uses the
    // device because the capability allows any viewport.
    const Case cases[] = {
        {false, {0, 0, 1024, 768}, true},
        {false, {0, 0, 512, 768}, false},
        {false, {1, 0, 1024, 768}, false},
        {true, {0, 0, 512, 768}, true},
    };
    const float color[4] = {0.25f, 0.5f, 0.75f, 1.0f};
    for (const Case& c : cases)
    {
        GetGraphicsCaps().hasClearForAnyViewport = c.anyViewport;
        device.SetViewport(c.viewport);
        device.ClearCalls();
        GraphicsHelper::Clear(7, color, 1.0f, 3, nullptr);
        // Without the clear shader the quad path draws nothing.
        EXPECT_EQ(device.CallsNamed("Clear").size(), c.deviceClear ? 1u : 0u) << c.viewport.width;
        // The quad path would start with a "begin" call, so an empty list shows that no geometry
        // was sent.
        EXPECT_TRUE(device.CallsNamed("begin").empty());
    }
}

TEST_F(GraphicsHelperTest, DrawQuadPutsTheTextureCornersOnTheUnitSquare)
{
    for (bool flip : {false, true})
    {
        device.ClearCalls();
        GraphicsHelper::DrawQuad(device, nullptr, flip, 1.0f, 0.5f);
        // The last argument, 0.5, is the v reached at the far edge. Unflipped, v runs from 0 at y
        // = 0 to 0.5 at y = 1; flipped, it runs from 0.5 down to 0, while u is unaffected.
        const std::string v0 = flip ? "0.5" : "0", v1 = flip ? "0" : "0.5";
        // The corners go up the left side and down the right one. Each coordinate must come before
        // its vertex, since in immediate mode it applies to the vertices that follow.
        const std::vector<std::string> expected = {
            "begin 2",           "uv 0," + v0 + ",0", "vertex 0,0,0.1",    "uv 0," + v1 + ",0", "vertex 0,1,0.1",
            "uv 1," + v1 + ",0", "vertex 1,1,0.1",    "uv 1," + v0 + ",0", "vertex 1,0,0.1",    "end",
        };
        // The full call list is compared, so an extra, missing or reordered call fails as well.
        EXPECT_EQ(device.Calls(), expected) << flip;
    }
}

TEST_F(GraphicsHelperTest, PendingActionsReachTheDeviceOnlyAtTheFirstBinding)
{
    // Empty braces zero the structs, so an action that is not set below starts as 0.
    RenderSurfaceBase color0 = {}, color1 = {}, depth = {};
    color0.loadAction = 1;
    color0.storeAction = 2;
    color1.loadAction = 2;
    depth.loadAction = 1;
    depth.storeAction = 1;
    // The handles point at these local structs, so changes that the binding makes to the pending
    // actions are seen by the second binding.
    RenderSurfaceHandle colors[2] = {RenderSurfaceHandle(&color0), RenderSurfaceHandle(&color1)};

    SetRenderTargetsFromSurfaces(device, 2, colors, RenderSurfaceHandle(&depth), 3, 4, 16);
    EXPECT_EQ(device.last.colorCount, 2);
    EXPECT_EQ(device.last.color[1].object, &color1);
    EXPECT_EQ(device.last.depth.object, &depth);
    EXPECT_EQ(device.last.mipLevel, 3);
    EXPECT_EQ(device.last.cubeFace, 4);
    EXPECT_EQ(device.last.flags, 16u);
    EXPECT_EQ(device.last.colorLoadAction[0], 1);
    EXPECT_EQ(device.last.colorStoreAction[0], 2);
    EXPECT_EQ(device.last.colorLoadAction[1], 2);
    EXPECT_EQ(device.last.depthLoadAction, 1);
    EXPECT_EQ(device.last.depthStoreAction, 1);

    // The same surfaces are bound again with nothing newly requested. The first binding consumed
    // the pending actions, and the bitwise OR is zero only if each of the five values is.
    SetRenderTargetsFromSurfaces(device, 2, colors, RenderSurfaceHandle(&depth), 0, 0, 0);
    EXPECT_EQ(device.last.colorLoadAction[0] | device.last.colorStoreAction[0] | device.last.colorLoadAction[1] |
                  device.last.depthLoadAction | device.last.depthStoreAction,
              0);
}
}
