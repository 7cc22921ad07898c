// The plugin interface registry, the graphics table and render events.
#include <gtest/gtest.h>

#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/PluginInterface.h"
#include "tests/support/GfxDevice/RecordingGfxDevice.h"
#include "tests/support/Log/LogCapture.h"

namespace
{
// The callbacks are plain functions that receive only an event number, so they report through this
// global; SetUp empties it for each test.
std::vector<int> g_PluginEvents;
void PluginCallbackA(int type)
{
    g_PluginEvents.push_back(type);
}
// Adding 100 keeps the two callbacks apart in one list: event 7 is logged as 107 here and as 7 by
// the other.
void PluginCallbackB(int type)
{
    g_PluginEvents.push_back(100 + type);
}

// Gives each test a new registry with the graphics interface in it, and leaves no handler or
// device callback behind for the next test.
class PluginTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The registry has to exist before the graphics interface can register in it, and the
        // lookup below works only after both.
        CreatePluginInterfaceRegistry();
        RegisterGraphicsPluginInterface();
        // The callback list is global and is emptied apart from the registry; entries left from
        // another test would use up slots and add events.
        GetDeviceEventCallbacks().count = 0;
        g_PluginEvents.clear();
        graphics = static_cast<PluginGraphicsInterface*>(
            GetPluginInterfaceRegistryTable()->GetInterface(kPluginGraphicsInterfaceGUID));
    }
    void TearDown() override
    {
        DestroyPluginInterfaceRegistry();
        SetRenderingPluginEventHandler(nullptr);
        GetDeviceEventCallbacks().count = 0;
    }
    PluginGraphicsInterface* graphics = nullptr;
};
}

TEST_F(PluginTest, InterfacesAreFoundByGUIDAndTheFirstRegistrationStays)
{
    ASSERT_NE(graphics, nullptr);
    PluginInterfaceRegistryTable* registry = GetPluginInterfaceRegistryTable();
    EXPECT_EQ(registry->GetInterface(PluginInterfaceGUID{1, 2}), nullptr);
    int first = 0, second = 0;
    registry->RegisterInterface(PluginInterfaceGUID{1, 2}, &first);
    registry->RegisterInterface(PluginInterfaceGUID{1, 2}, &second);
    EXPECT_EQ(registry->GetInterface(PluginInterfaceGUID{1, 2}), &first);
    // Both numbers of the GUID must match: {1, 3} shares its first with the registered {1, 2} and
    // is still not found.
    EXPECT_EQ(registry->GetInterface(PluginInterfaceGUID{1, 3}), nullptr);
}

TEST_F(PluginTest, GetRendererAnswersTheRealDevicesRenderer)
{
    EXPECT_EQ(graphics->GetRenderer(), kGfxRendererNull);
    RecordingGfxDevice device(kGfxRendererOpenGLES3x);
    SetGfxDevice(&device);
    EXPECT_EQ(graphics->GetRenderer(), kGfxRendererOpenGLES3x);
    // The device is a local, so the global pointer is cleared before it goes out of scope.
    SetGfxDevice(nullptr);
}

TEST_F(PluginTest, DeviceEventCallbacksAreLimitedAndRemovedOneAtATime)
{
    LogCapture log(LogCapture::kPlainLinesAsMessages);
    graphics->RegisterDeviceEventCallback(PluginCallbackA);
    graphics->RegisterDeviceEventCallback(PluginCallbackB);
    graphics->RegisterDeviceEventCallback(PluginCallbackA);
    // One of the two A entries goes and the null below removes nothing, so event 1 gives 101 from
    // B and then 1 from the remaining A.
    graphics->UnregisterDeviceEventCallback(PluginCallbackA);
    graphics->UnregisterDeviceEventCallback(nullptr);
    SendDeviceEvent(1);
    EXPECT_EQ(g_PluginEvents, (std::vector<int>{101, 1}));

    // Two callbacks are left at this point, so the loop fills just the free slots. Repeated
    // entries of one function each take a slot, and the next registration is refused with the
    // count unchanged.
    for (int i = GetDeviceEventCallbacks().count; i < kMaxDeviceEventCallbacks; ++i)
        graphics->RegisterDeviceEventCallback(PluginCallbackA);
    EXPECT_EQ(log.Count("Callback registration failed"), 0u);
    graphics->RegisterDeviceEventCallback(PluginCallbackB);
    EXPECT_EQ(log.Count("Callback registration failed. Increase kMaxCallback."), 1u);
    EXPECT_EQ(GetDeviceEventCallbacks().count, kMaxDeviceEventCallbacks);
}

TEST_F(PluginTest, CustomMarkersGoToThePluginHandlerAndCallbacksRunBetweenPluginEvents)
{
    RecordingGfxDevice device;
    SetGfxDevice(&device);
    device.InsertCustomMarker(5);
    EXPECT_TRUE(g_PluginEvents.empty()) << "no handler: the marker does nothing";
    SetRenderingPluginEventHandler(PluginCallbackA);
    device.InsertCustomMarker(5);
    EXPECT_EQ(g_PluginEvents, (std::vector<int>{5}));
    // Clears what the earlier markers recorded, so that the comparison below sees this one call
    // alone.
    device.ClearCalls();
    device.InsertCustomMarkerCallback(PluginCallbackB, 7);
    // The callback passed with the marker runs, not the installed handler: B gives 107, where A
    // would have given 7.
    EXPECT_EQ(g_PluginEvents.back(), 107);
    EXPECT_EQ(device.Calls(), (std::vector<std::string>{"BeforePluginEvent", "AfterPluginEvent"}));
    SetGfxDevice(nullptr);
}
