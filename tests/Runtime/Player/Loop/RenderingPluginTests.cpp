// Native rendering plugins: registration calls, render events in
// registration order through the device's markers, audio definitions.
#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/PluginInterface.h"
#include "Runtime/Player/Loop/RenderingPlugins.h"
#include "tests/support/GfxDevice/RecordingGfxDevice.h"

namespace
{
std::vector<std::string> g_PluginCalls;

class OwnershipDevice : public RecordingGfxDevice
{
public:
    using RecordingGfxDevice::RecordingGfxDevice;
    void InvalidateState() override { Record("InvalidateState"); }
    void AcquireThreadOwnership() override { Record("AcquireThreadOwnership"); }
    void ReleaseThreadOwnership() override { Record("ReleaseThreadOwnership"); }
    void* GetNativeGfxDevice() override { return this; }
};

// Also written into the device's log, to show where the call falls.
template <char Name>
void RenderEvent(int32_t eventID)
{
    g_PluginCalls.push_back(std::string(1, Name) + " event " + std::to_string(eventID));
    if (IsGfxDevice())
        static_cast<RecordingGfxDevice&>(GetGfxDevice()).Record("%c event %d", Name, eventID);
}

void* g_NativeDevice = nullptr;
void SetDevice(void* device, int32_t renderer, int32_t event)
{
    g_NativeDevice = device;
    g_PluginCalls.push_back("set device " + std::to_string(renderer) + " " + std::to_string(event));
}

int32_t g_Definitions[2] = {1, 2};
int32_t AudioDefinitions(void** definitions)
{
    *definitions = g_Definitions;
    return 2;
}

class RenderingPluginTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CreatePluginInterfaceRegistry();
        g_PluginCalls.clear();
    }
    void TearDown() override
    {
        ClearRenderingPlugins();
        SetGfxDevice(nullptr);
        SetRealGfxDevice(nullptr);
        DestroyPluginInterfaceRegistry();
    }
};
}

TEST_F(RenderingPluginTest, PluginsLoadLearnTheDeviceAndGetEveryRenderEventInOrder)
{
    // Before graphics: loaded, but told of no device.
    static PluginInterfaceRegistryTable* s_Registry = nullptr;
    RenderingPluginCallbacks early;
    early.load = [](PluginInterfaceRegistryTable* registry) { s_Registry = registry; };
    early.setDevice = &SetDevice;
    early.renderEvent = &RenderEvent<'A'>;
    RegisterRenderingPlugin(nullptr, early);
    EXPECT_EQ(s_Registry, GetPluginInterfaceRegistryTable());
    EXPECT_TRUE(g_PluginCalls.empty());

    // The real device belongs to another thread: registering on this one
    // takes it for the calls and gives it back; an OpenGL device has its
    // cached state dropped after a load.
    OwnershipDevice device(kGfxRendererOpenGLES3x);
    SetGfxDevice(&device);
    std::thread([&] { SetRealGfxDevice(&device); }).join();
    RenderingPluginCallbacks later;
    later.load = [](PluginInterfaceRegistryTable*) { g_PluginCalls.push_back("load"); };
    later.setDevice = &SetDevice;
    later.renderEvent = &RenderEvent<'B'>;
    later.getAudioEffectDefinitions = &AudioDefinitions;
    RegisterRenderingPlugin(&device, later);
    EXPECT_EQ(g_PluginCalls, (std::vector<std::string>{"load", "set device 11 0"}));
    EXPECT_EQ(g_NativeDevice, &device);
    EXPECT_EQ(device.Calls(),
              (std::vector<std::string>{"AcquireThreadOwnership", "InvalidateState", "ReleaseThreadOwnership",
                                        "AcquireThreadOwnership", "ReleaseThreadOwnership"}));
    RegisterRenderingPlugin(nullptr, RenderingPluginCallbacks());
    EXPECT_EQ(GetRenderingPluginCount(), 3);

    // Any event id reaches every plugin with a render-event callback, A then
    // B, each between the device's plugin-event calls.
    g_PluginCalls.clear();
    device.ClearCalls();
    for (int eventID : {0, 7, -3})
        device.InsertCustomMarker(eventID);
    EXPECT_EQ(g_PluginCalls, (std::vector<std::string>{"A event 0", "B event 0", "A event 7", "B event 7", "A event -3",
                                                       "B event -3"}));
    std::vector<std::string> first = device.Calls();
    first.erase(std::remove(first.begin(), first.end(), "InvalidateState"), first.end());
    first.resize(6);
    EXPECT_EQ(first, (std::vector<std::string>{"BeforePluginEvent", "A event 0", "AfterPluginEvent",
                                               "BeforePluginEvent", "B event 0", "AfterPluginEvent"}));

    // Without a device the events go nowhere.
    SetGfxDevice(nullptr);
    SetRealGfxDevice(nullptr);
    g_PluginCalls.clear();
    InvokeRenderingPluginEvents(1);
    EXPECT_TRUE(g_PluginCalls.empty());

    void* definitions = nullptr;
    EXPECT_EQ(GetPluginAudioEffectDefinitions(1, &definitions), 2);
    EXPECT_EQ(definitions, g_Definitions);
    for (int index : {0, 2, 3, -1})
        EXPECT_EQ(GetPluginAudioEffectDefinitions(index, &definitions), 0) << index;
}

// A render-event callback may register further plugins (the list grows, and
// its storage moves, under the loop): the event in progress goes on over the
// plugins it started with, and the new ones take the next events.
TEST_F(RenderingPluginTest, PluginsRegisteredByARenderEventTakeTheNextEvent)
{
    RecordingGfxDevice device(kGfxRendererOpenGLES3x);
    SetGfxDevice(&device);
    SetRealGfxDevice(&device);
    constexpr int kRegisteredByTheEvent = 64;
    RenderingPluginCallbacks growing;
    growing.renderEvent = [](int32_t eventID)
    {
        RenderEvent<'A'>(eventID);
        RenderingPluginCallbacks added;
        added.renderEvent = &RenderEvent<'C'>;
        if (eventID == 1)
            for (int i = 0; i < kRegisteredByTheEvent; ++i)
                RegisterRenderingPlugin(nullptr, added);
    };
    RegisterRenderingPlugin(nullptr, growing);
    RenderingPluginCallbacks second;
    second.renderEvent = &RenderEvent<'B'>;
    RegisterRenderingPlugin(nullptr, second);

    InvokeRenderingPluginEvents(1);
    EXPECT_EQ(g_PluginCalls, (std::vector<std::string>{"A event 1", "B event 1"}));
    EXPECT_EQ(GetRenderingPluginCount(), 2 + kRegisteredByTheEvent);

    g_PluginCalls.clear();
    InvokeRenderingPluginEvents(2);
    std::vector<std::string> expected{"A event 2", "B event 2"};
    expected.insert(expected.end(), kRegisteredByTheEvent, "C event 2");
    EXPECT_EQ(g_PluginCalls, expected);
}

// A callback that empties the list ends the event without touching the
// records it removed.
TEST_F(RenderingPluginTest, ARenderEventThatClearsTheListEndsTheEvent)
{
    RecordingGfxDevice device(kGfxRendererOpenGLES3x);
    SetGfxDevice(&device);
    SetRealGfxDevice(&device);
    RenderingPluginCallbacks clearing;
    clearing.renderEvent = [](int32_t eventID)
    {
        RenderEvent<'A'>(eventID);
        ClearRenderingPlugins();
    };
    RegisterRenderingPlugin(nullptr, clearing);
    RenderingPluginCallbacks second;
    second.renderEvent = &RenderEvent<'B'>;
    RegisterRenderingPlugin(nullptr, second);

    InvokeRenderingPluginEvents(5);
    EXPECT_EQ(g_PluginCalls, (std::vector<std::string>{"A event 5"}));
    EXPECT_EQ(GetRenderingPluginCount(), 0);
}
