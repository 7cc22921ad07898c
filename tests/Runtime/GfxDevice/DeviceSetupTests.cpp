// Device globals, real-device creation and graphics initialisation.
#include <gtest/gtest.h>

#include <thread>

#include "Runtime/Core/Memory/MemoryMacros.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/PluginInterface.h"
#include "tests/support/GfxDevice/RecordingGfxDevice.h"

namespace
{
// Kept at namespace scope because the environment hooks are free functions and lambdas without
// captures, which have no other way to exchange data with a test.
int g_SetupAPI = 0;
int g_SetupLevelAsked = 0;
std::vector<std::string> g_SetupOrder;

// Notes the level it was asked for but reports the ES 3 renderer whatever that level is. The
// device comes from KOVEX_NEW, so whoever ends up owning it must release it with KOVEX_DELETE
// under the same label.
GfxDevice* MakeRecordingGLES(int level, bool)
{
    g_SetupLevelAsked = level;
    return KOVEX_NEW(RecordingGfxDevice, MemLabel::GfxDevice)(kGfxRendererOpenGLES3x);
}

GfxDevice* MakeRecordingMetal(bool)
{
    return KOVEX_NEW(RecordingGfxDevice, MemLabel::GfxDevice)(kGfxRendererMetal);
}

// Gives each test a default environment with recording hooks and removes the device, ID map and
// callbacks afterwards. A test that makes a device current leaves its deletion to the teardown,
// unless it clears the current device first.
class GfxDeviceSetupTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        GfxDeviceEnvironment& environment = GetGfxDeviceEnvironment();
        environment = GfxDeviceEnvironment();
        environment.getRenderingAPI = [] { return g_SetupAPI; };
        environment.createGLESDevice = MakeRecordingGLES;
        environment.createMetalDevice = MakeRecordingMetal;
        environment.activateBackBuffer = [] { g_SetupOrder.push_back("back buffer"); };
        g_SetupOrder.clear();
        ClearGraphicsStartupCallbacks();
    }
    void TearDown() override
    {
        // The pointer is fetched before the global is cleared, and the device is deleted last, so
        // nothing can look up a device that is being destroyed.
        GfxDevice* device = GetUncheckedGfxDevice();
        SetGfxDevice(nullptr);
        KOVEX_DELETE(device, MemLabel::GfxDevice);
        DestroyTextureIdMap();
        ClearGraphicsStartupCallbacks();
        GetGfxDeviceEnvironment() = GfxDeviceEnvironment();
    }
};
}

TEST_F(GfxDeviceSetupTest, TheShellsRenderingAPIPicksTheDevice)
{
    const struct
    {
        // API 2 reports the ES 3 renderer here only because the GLES factory above always does.
        // The plain mapping, checked after the loop, gives ES 2.0 for it.
        int api;
        int renderer;
    } cases[] = {{2, kGfxRendererOpenGLES3x}, {3, kGfxRendererOpenGLES3x}, {4, kGfxRendererMetal}};
    for (const auto& c : cases)
    {
        g_SetupAPI = c.api;
        GfxDevice* device = InitializeGfxDevice(0);
        ASSERT_NE(device, nullptr) << c.api;
        EXPECT_EQ(device->GetRenderer(), c.renderer);
        EXPECT_EQ(&GetGfxDevice(), device);
        EXPECT_EQ(&GetBuiltinShaderParamValues(), &device->GetBuiltinParamValues());
        // Cleared before the deletion so that the next round starts without a device and the
        // teardown does not delete this one again.
        SetGfxDevice(nullptr);
        KOVEX_DELETE(device, MemLabel::GfxDevice);
    }
    // The value dates from API 3, the last case to use the GLES factory; the Metal factory does
    // not touch it.
    EXPECT_EQ(g_SetupLevelAsked, 4);
    EXPECT_EQ(RendererForRenderingAPI(2), kGfxRendererOpenGLES20);
    EXPECT_EQ(RendererForRenderingAPI(3), kGfxRendererOpenGLES3x);
    EXPECT_EQ(RendererForRenderingAPI(5), kGfxRendererNull);

    // An API without a matching renderer yields null and leaves no device current, so callers have
    // to check the result.
    g_SetupAPI = 7;
    EXPECT_EQ(InitializeGfxDevice(0), nullptr);
    EXPECT_FALSE(IsGfxDevice());
    EXPECT_EQ(CreateRealGfxDevice(kGfxRendererNull, false), nullptr);
}

TEST_F(GfxDeviceSetupTest, InitialisationRunsTheStartupCallbacksFirstAndCanLeaveTheDeviceNotCurrent)
{
    RegisterGraphicsStartupCallback([] { g_SetupOrder.push_back("first"); });
    RegisterGraphicsStartupCallback([] { g_SetupOrder.push_back("second"); });
    g_SetupAPI = 3;
    GfxDevice* device = InitializeGfxDevice(kGfxCreateDoNotMakeCurrent);
    ASSERT_NE(device, nullptr);
    // The device exists but was not made current, so the teardown cannot find it and the test
    // deletes it itself. The ID map is created all the same.
    EXPECT_FALSE(IsGfxDevice());
    EXPECT_EQ(g_SetupOrder, (std::vector<std::string>{"first", "second", "back buffer"}));
    EXPECT_TRUE(TextureIdMapExists());
    KOVEX_DELETE(device, MemLabel::GfxDevice);
}

TEST_F(GfxDeviceSetupTest, RealDeviceFallsBackToTheCurrentOneAndOwnsItsThread)
{
    // This device lives on the stack. It must be unset at the end of the test, or the teardown
    // would try to delete it.
    RecordingGfxDevice current;
    SetGfxDevice(&current);
    EXPECT_EQ(GetRealGfxDevice(), &current);
    bool ownerElsewhere = false;
    std::thread([&] { ownerElsewhere = IsRealGfxDeviceThreadOwner(); }).join();
    // While no real device is set, another thread is told that it is the owner too.
    EXPECT_TRUE(ownerElsewhere);

    // Setting a real device ties it to the calling thread, so the other thread is now refused. The
    // device is handed over here, and DestroyRealGfxDevice releases it, after which the lookup
    // falls back to the current one.
    SetRealGfxDevice(KOVEX_NEW(RecordingGfxDevice, MemLabel::GfxDevice)(kGfxRendererMetal));
    EXPECT_EQ(GetRealGfxDevice()->GetRenderer(), kGfxRendererMetal);
    EXPECT_TRUE(IsRealGfxDeviceThreadOwner());
    std::thread([&] { ownerElsewhere = IsRealGfxDeviceThreadOwner(); }).join();
    EXPECT_FALSE(ownerElsewhere);
    EXPECT_EQ(GetPluginRenderer(), kGfxRendererMetal);
    DestroyRealGfxDevice();
    EXPECT_EQ(GetRealGfxDevice(), &current);
    SetGfxDevice(nullptr);
}

TEST_F(GfxDeviceSetupTest, TextureIdMapReplacesAndRemoves)
{
    CreateTextureIdMap();
    TextureIdMapRegister(5, 50);
    TextureIdMapRegister(5, 51);
    // The second registration overwrites the value and adds no entry.
    EXPECT_EQ(TextureIdMapFind(5), 51);
    EXPECT_EQ(TextureIdMapSize(), 1u);
    EXPECT_TRUE(TextureIdMapUnregister(5));
    // Removing a key that is already gone reports false and does no harm.
    EXPECT_FALSE(TextureIdMapUnregister(5));
    // The reserved keys are refused rather than corrupting the map.
    TextureIdMapRegister(-1, 1);
    TextureIdMapRegister(-2, 1);
    EXPECT_EQ(TextureIdMapSize(), 0u);
    EXPECT_FALSE(TextureIdMapUnregister(-1));
}
