/*
 * Carries the shell's calls into the engine: start-up in steps, one frame at a time, pause and
 * focus, then clean-up. Application events do not reach scripts from the shell's callbacks. They
 * raise flags in one shared record, and the player loop empties it through
 * DeliverPendingApplicationEvents, which start-up installs as a loop step. The step without
 * graphics comes before the graphics step, and the first level loads after both. Clean-up undoes
 * the mounted handler, the loop steps and the flags, but keeps the shell's callbacks.
 */
#include "Runtime/Platform/iOS/ShellEngineInterface.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "Runtime/Core/CommandLine/CommandLine.h"
#include "Runtime/Core/Log/Log.h"
#include "Runtime/Files/AssetCatalog/AssetCatalogFileSystemHandler.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Input/TouchInput.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Objects/MessageIdentifiers.h"
#include "Runtime/Platform/iOS/ApplicationBindings.h"
#include "Runtime/Platform/iOS/DisplayRecords.h"
#include "Runtime/Platform/iOS/GameCenter.h"
#include "Runtime/Platform/iOS/HardwareReport.h"
#include "Runtime/Platform/iOS/iPhoneWWW.h"
#include "Runtime/Platform/iOS/PlayerPrefs.h"
#include "Runtime/Platform/iOS/ScreenManagerIPhone.h"
#include "Runtime/Platform/iOS/ShellSettings.h"
#include "Runtime/Player/BuildSettings.h"
#include "Runtime/Player/Loop/PlayerLoop.h"
#include "Runtime/Player/Loop/PlayerLoopSteps.h"
#include "Runtime/Player/Loop/RenderingPlugins.h"
#include "Runtime/Player/PlayerSettings.h"
#include "Runtime/Player/ScreenManager.h"
#include "Runtime/Player/Startup/PlayerStartup.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingStartup.h"
#include "Runtime/Text/FontFaces.h"

namespace
{
// One flag per kind of event, not a queue: the same event raised three times between two
// deliveries reaches scripts once, and the order of arrival is not kept.
struct PendingApplicationEvents
{
    bool displayListChanged = false;
    bool bannerActionFinished = false;
    bool bannerLoaded = false;
    bool bannerFailed = false;
    bool interstitialLoaded = false;
    bool interstitialActionBegins = false;
    bool willPause = false;
    bool willResume = false;
};

PendingApplicationEvents& Pending()
{
    static PendingApplicationEvents pending;
    return pending;
}

// Owned here: made and mounted in KovexInitApplicationNoGraphics, unmounted and deleted in
// KovexCleanupPlayer. Null means there is nothing to unmount.
FileSystemHandler* g_AssetCatalogHandler = nullptr;
// Both callbacks may be null. KovexCleanupPlayer does not clear them, which the quit path relies
// on: it calls the quit handler after the clean-up.
void (*g_GfxInited)() = nullptr;
void (*g_QuitHandler)() = nullptr;

// Does not return, so callers need no error path after it.
[[noreturn]] void FailStartUp(const char* message)
{
    ConsolePrint("   %s\n", message);
    std::exit(1);
}

std::string JoinedPath(const std::string& folder, const char* name)
{
    std::string joined = folder;
    // Trailing slashes are dropped so that exactly one separates the parts: "/app/" and "Data"
    // give "/app/Data". An empty folder gives "/Data".
    while (!joined.empty() && joined.back() == '/')
        joined.pop_back();
    return joined + "/" + name;
}

void InvokeManaged(const char* nameSpace, const char* className, const char* methodName)
{
    ScriptingInvocation invocation("KovexEngine.dll", nameSpace, className, methodName);
    // A method that the lookup does not find is passed over silently, so the event is simply not
    // delivered.
    if (invocation.method.method != nullptr)
        invocation.Invoke();
}

void SendPauseMessage(bool paused)
{
    MessageData data;
    data.SetData(paused);
    SendMessageToEveryActiveGameObject(kOnApplicationPause, data);
}

// The player settings' default orientation 0..4 as a request; 4 is
// auto-rotation.
void RequestDefaultOrientation(ScreenManager& screen, int defaultOrientation)
{
    if (defaultOrientation == 4)
        screen.RequestOrientation(ScreenManager::kAutoRotation);
    else
        screen.RequestDefaultOrientation(defaultOrientation);
}
}

void KovexInitRuntime(int argc, char** argv)
{
    PlayerInitRuntime(argc, argv);
    ParseCommandLine(argc, argv);
}

void KovexInitApplicationNoGraphics(const char* bundlePath)
{
    const std::string bundle = bundlePath != nullptr ? bundlePath : "";
    const std::string data = JoinedPath(bundle, "Data");
    const std::string managed = JoinedPath(data, "Managed");
    const char* arguments[] = {""};
    // The scripting runtime comes up first, with the Managed folder below Data given for both path
    // arguments.
    if (!InitializeZarvik(managed.c_str(), managed.c_str(), 1, arguments))
        FailStartUp("ZARVIK intialization failed");
    g_AssetCatalogHandler = new AssetCatalogFileSystemHandler("res:");
    GetFileSystem()->MountHandler(g_AssetCatalogHandler);
    // The makers, sources and loop steps from here on are registered before
    // PlayerInitEngineNoGraphics, so that they are in place while the engine starts.
    SetScreenManagerMaker(&CreateScreenManagerIPhone);
    SetWWWBackend(&CreateIPhoneWWW);
    SetSystemFallbackFontNamesSource(&GetSystemFallbackFontNames);
    // The scripts' application, device, display and preference calls come
    // with the shell's engine.
    (void)ApplicationInternalCallsEntered();
    (void)DisplayInternalCallsEntered();
    (void)PlayerPrefsInternalCallsEntered();
    GetPlayerLoopSteps().deliverApplicationEvents = &DeliverPendingApplicationEvents;
    GetPlayerLoopSteps().deliverGameCenterCallback = &DeliverPendingGameCenterCallback;
    if (!PlayerInitEngineNoGraphics(data, bundle))
        FailStartUp("engine intialization failed");
    ScreenManager* screen = GetScreenManagerPtr();
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    if (screen != nullptr && settings != nullptr)
    {
        // The allowed orientations are set from the player settings before the default one is
        // requested, so the request is made against the final set.
        screen->EnableOrientationsFromPlayerSettings();
        RequestDefaultOrientation(*screen, settings->defaultScreenOrientation);
    }
}

void KovexInitApplicationGraphics()
{
    if (!PlayerInitGfxDevice())
        FailStartUp("gfx device intialization failed");
    // The shell sets up the main display's rendering on the new device
    // before the engine's graphics half loads anything that draws.
    if (g_GfxInited != nullptr)
        g_GfxInited();
    if (!PlayerInitEngineGraphics())
        FailStartUp("gfx intialization failed");
    // Touch input starts once both graphics steps have succeeded; a failure in either has already
    // ended the process.
    InitTouchInput();
    // The report is the platform's: the player's graphics start-up, below
    // this layer, cannot reach it, so it follows that start-up here.
    HardwareStatsReport();
}

void KovexLoadApplication()
{
    PlayerLoadFirstLevelOrVR();
    if (GfxDevice* device = GetUncheckedGfxDevice())
        device->BeginFrameStats();
}

void KovexCleanupPlayer()
{
    // Preferences are written out while the engine is still whole, before anything is torn down.
    PlayerPrefs::Sync();
    if (g_AssetCatalogHandler != nullptr)
    {
        // The file system has to let go of the handler before it is deleted, or it would keep a
        // dangling pointer. Clearing the pointer afterwards makes a second clean-up skip this
        // block.
        if (FileSystem* files = GetFileSystem())
            files->UnmountHandler(g_AssetCatalogHandler);
        delete g_AssetCatalogHandler;
        g_AssetCatalogHandler = nullptr;
    }
    PlayerCleanup(true);
    ReleaseHardwareStatsRequest();
    PlayerFinalCleanup();
    // A step is removed only if it is still the one installed here; a replacement set by other
    // code stays.
    if (GetPlayerLoopSteps().deliverApplicationEvents == &DeliverPendingApplicationEvents)
        GetPlayerLoopSteps().deliverApplicationEvents = nullptr;
    if (GetPlayerLoopSteps().deliverGameCenterCallback == &DeliverPendingGameCenterCallback)
        GetPlayerLoopSteps().deliverGameCenterCallback = nullptr;
    // Events raised but not delivered are dropped, so they cannot reach the scripts of a player
    // started later in this process.
    Pending() = PendingApplicationEvents();
}

void KovexRegisterLogHandler(int (*hook)(int level, const char* format, va_list args), int)
{
    SetConsoleHook(hook);
}

int KovexRegisterRenderingPlugin(void (*deviceEvent)(void* device, int32_t renderer, int32_t event),
                                 void (*renderEvent)(int32_t eventID))
{
    RenderingPluginCallbacks callbacks;
    callbacks.setDevice = deviceEvent;
    callbacks.renderEvent = renderEvent;
    RegisterRenderingPlugin(nullptr, callbacks);
    return 1;
}

int KovexClassPostInitArgument()
{
    return 1;
}

void KovexSetGfxInitedCallback(void (*callback)())
{
    g_GfxInited = callback;
}

void KovexSetApplicationQuitHandler(void (*handler)())
{
    g_QuitHandler = handler;
}

void KovexPlayerLoop()
{
    KovexPlayerLoopOnce(false);
}

// Runs one frame, then acts on a quit request. The test follows PlayerLoop, so a script that asks
// to quit still gets the rest of its frame.
void KovexPlayerLoopOnce(bool editorStyle)
{
    PlayerLoop(editorStyle, !editorStyle, nullptr);
    if (!IsQuitRequested())
        return;
    // Clean-up comes before the handler, so the handler must not count on a running engine. If it
    // returns, control goes back to the shell and no further frame may be run.
    KovexCleanupPlayer();
    if (g_QuitHandler == nullptr)
        std::exit(0);
    g_QuitHandler();
}

void KovexFinishRendering()
{
    if (GfxDevice* device = GetUncheckedGfxDevice())
        device->FinishRendering();
}

void KovexPause(int pause)
{
    // The application's pause is state 2, the value KovexIsPaused compares with; any other
    // non-zero pause state reads as not paused there.
    SetPlayerPause(pause != 0 ? 2 : 0, true);
    // Preferences reach storage whenever the application goes to the background or comes back.
    PlayerPrefs::Sync();
}

bool KovexIsPaused()
{
    return GetPlayerPause() == 2;
}

void KovexWillPause()
{
    // No script runs here. The message goes out at the next delivery, so scripts hear of the pause
    // only if another frame runs.
    Pending().willPause = true;
}
void KovexWillResume()
{
    Pending().willResume = true;
}

void KovexSetPlayerFocus(int focus)
{
    SetPlayerFocus(focus != 0);
}

void KovexNotifyDisplayListChanged()
{
    Pending().displayListChanged = true;
}
void KovexNotifyBannerActionFinished()
{
    Pending().bannerActionFinished = true;
}
void KovexNotifyBannerLoaded()
{
    Pending().bannerLoaded = true;
}
void KovexNotifyBannerFailed()
{
    Pending().bannerFailed = true;
}
void KovexNotifyInterstitialLoaded()
{
    Pending().interstitialLoaded = true;
}
void KovexNotifyInterstitialActionBegins()
{
    Pending().interstitialActionBegins = true;
}

// Runs the events in the order written, whatever order they were raised in. An event that raises a
// flag tested further down has it served in this same pass.
void DeliverPendingApplicationEvents()
{
    PendingApplicationEvents& pending = Pending();
    // Each flag is lowered before its event runs, so an event that raises
    // it again is delivered at the next frame rather than lost.
    auto take = [](bool& flag)
    {
        const bool raised = flag;
        flag = false;
        return raised;
    };
    if (take(pending.displayListChanged))
        InvokeManaged("KovexEngine", "Display", "FireDisplaysUpdated");
    if (take(pending.bannerActionFinished))
        InvokeManaged("KovexEngine.iOS", "ADBannerView", "FireBannerWasClicked");
    if (take(pending.bannerLoaded))
        InvokeManaged("KovexEngine.iOS", "ADBannerView", "FireBannerWasLoaded");
    if (take(pending.bannerFailed))
        InvokeManaged("KovexEngine.iOS", "ADBannerView", "FireBannerFailedToLoad");
    if (take(pending.interstitialLoaded))
        InvokeManaged("KovexEngine.iOS", "ADInterstitialAd", "FireInterstitialWasLoaded");
    if (take(pending.interstitialActionBegins))
        InvokeManaged("KovexEngine.iOS", "ADInterstitialAd", "FireInterstitialWasViewed");
    // Pause goes before resume: when both were raised since the last delivery, scripts get true
    // and then false, and end up resumed.
    if (take(pending.willPause))
        SendPauseMessage(true);
    if (take(pending.willResume))
        SendPauseMessage(false);
}

// Translates renderer codes to the shell's and closes the gaps left by skipped ones: {16, 7, 11}
// with capacity 3 writes 4, 3 and returns 2. Duplicates are kept.
int KovexSelectRenderingAPIsFrom(const int32_t* renderers, int count, int capacity, int* apis)
{
    int written = 0;
    // Capacity limits the entries looked at, and each writes at most one code, so the loop cannot
    // write past it. Skipped entries use up capacity too.
    const int looked = capacity < count ? capacity : count;
    for (int i = 0; i < looked; ++i)
    {
        const int api = renderers[i] == 16   ? apiMetal
                        : renderers[i] == 11 ? apiOpenGLES3
                        : renderers[i] == 8  ? apiOpenGLES2
                                             : 0;
        if (api != 0)
            apis[written++] = api;
    }
    // An empty or wholly unknown list still yields one API to start with.
    if (written == 0 && apis != nullptr)
    {
        apis[0] = apiOpenGLES2;
        written = 1;
    }
    return written;
}

int KovexSelectRenderingAPIs(int capacity, int* apis)
{
    const BuildSettings* settings = GetBuildSettingsIfLoaded();
    // Before the build settings are loaded, a null list with count 0 skips the loop and leads to
    // the OpenGL ES 2 fallback.
    if (settings == nullptr)
        return KovexSelectRenderingAPIsFrom(nullptr, 0, capacity, apis);
    return KovexSelectRenderingAPIsFrom(settings->m_GraphicsAPIs.data(),
                                        static_cast<int>(settings->m_GraphicsAPIs.size()), capacity, apis);
}

bool KovexDisplayRendersCameras(int display)
{
    return display == 0;
}

const char* KovexLaunchStoryboardName()
{
    return GetLaunchStoryboardName();
}
