/*
 * Brings the engine up in stages and takes it down again. PlayerInitRuntime prepares memory and
 * files; PlayerInitEngineNoGraphics fixes the data folder, starts the object model and preloads
 * the global managers; PlayerInitApplicationGraphics makes the device and loads the managers in
 * full; the first-level functions then ask the scene manager for level0. The later stages rely on
 * the data folder and the objects set up by the earlier ones. PlayerCleanup undoes the engine part
 * and can be refused, while PlayerFinalCleanup undoes the runtime part. File-level flags record
 * the stages reached, so tear-down can skip what never started.
 */
#include "Runtime/Core/Jobs/BackgroundJobQueue.h"
#include "Runtime/Core/Memory/MemoryMacros.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Player/Startup/PlayerStartup.h"

#include <climits>
#include <cstdio>
#include <vector>

#include <unistd.h>

#include "Runtime/Animation/AnimationRegistration.h"
#include "Runtime/Core/Jobs/JobSystem.h"
#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Modules/EngineModuleInterfaces.h"
#include "Runtime/Core/Modules/IAudio.h"
#include "Runtime/Core/Startup/InitCleanup.h"
#include "Runtime/Core/Startup/ModuleLifecycle.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Files/AsyncRead/AsyncReadManager.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/Files/Utilities/FileUtilities.h"
#include "Runtime/GfxDevice/Base/GraphicsCaps.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"
#include "Runtime/Loading/Managed/AssetBundleBindings.h"
#include "Runtime/Loading/Managed/AsyncOperationBindings.h"
#include "Runtime/Loading/Managed/SceneObjectBindings.h"
#include "Runtime/Loading/Managed/ResourcesBindings.h"
#include "Runtime/Loading/LoadSceneOperation.h"
#include "Runtime/Loading/PreloadManager.h"
#include "Runtime/Loading/RuntimeSceneManager.h"
#include "Runtime/Loading/Objects/GlobalManagerLoading.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Networking/WebRequest/Managed/WWWBindings.h"
#include "Runtime/Renderers/Managed/RenderingBindings.h"
#include "Runtime/Renderers/RendererClasses.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Textures/BuiltinTextures.h"
#include "Runtime/Textures/RenderBufferManager.h"
#include "Runtime/Meshes/VertexFormat.h"
#include "Runtime/Objects/GameManager.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/Lifecycle/BatchDelete.h"
#include "Runtime/Objects/Lifecycle/DestroyRules.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Objects/MessageIdentifiers.h"
#include "Runtime/Objects/ObjectModelStartup.h"
#include "Runtime/Audio/AudioRegistration.h"
#include "Runtime/GI/Enlighten/EnlightenRuntimeManager.h"
#include "Runtime/IMGUI/Module/IMGUIModuleImpl.h"
#include "Runtime/Input/InputRegistration.h"
#include "Runtime/Input/TouchInput.h"
#include "Runtime/Physics/Dynamics/PhysicsRegistration.h"
#include "Runtime/Physics/Physics2D/CameraRaycast2DBindings.h"
#include "Runtime/Physics/Physics2D/Physics2DRegistration.h"
#include "Runtime/Text/TextRegistration.h"
#include "Runtime/UI/UIRegistration.h"
#include "Runtime/Player/BuildSettings.h"
#include "Runtime/Player/BuiltinResourceManager.h"
#include "Runtime/Player/PlayerSettings.h"
#include "Runtime/Player/BuiltinTimeParams.h"
#include "Runtime/Networking/Legacy/NetworkingClasses.h"
#include "Runtime/Player/Loop/PlayerLoopSteps.h"
#include "Runtime/Player/Loop/ScreenCapture.h"
#include "Runtime/Player/ScreenManager.h"
#include "Runtime/Camera/Effects/CameraEffectsRegistration.h"
#include "Runtime/Camera/CameraRegistration.h"
#include "Runtime/Camera/Deferred/DeferredPathRegistration.h"
#include "Runtime/Camera/RenderLoops/GraphicsSettings.h"
#include "Runtime/Camera/RenderLoops/RenderLoopRegistration.h"
#include "Runtime/Animation/LightBinding/LightPropertyBinding.h"
#include "Runtime/Lighting/LightingRegistration.h"
#include "Runtime/Lighting/ReflectionProbes/ForwardReflections.h"
#include "Runtime/Lighting/Shadows/ShadowsRegistration.h"
#include "Runtime/Camera/Callbacks/GlobalCallbacks.h"
#include "Runtime/Player/Startup/RegisteredClasses.h"
#include "Runtime/Player/TimeManager.h"
#include "Runtime/Scripting/ScriptingStartup.h"
#include "Runtime/Serialize/Persistent/PersistentManager.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Shaders/Runtime/Shader.h"
#include "Runtime/Shaders/ShaderPropertyLookup.h"

#ifndef KOVEX_BUILD_CHANGESET
// Must be a string literal, because GetEngineVersionBanner joins it to its neighbours at compile
// time; with this default the banner reads 5.3.1f1 (velora).
#define KOVEX_BUILD_CHANGESET "velora"
#endif

namespace
{
// Set by PlayerInitRuntime and cleared by PlayerFinalCleanup, so a repeated call to either does
// nothing.
bool g_RuntimeStarted = false;
// Makes InitializeEngineGraphics a one-time step and tells PlayerCleanup whether the shader class
// and the built-in resources need cleaning up.
bool g_GraphicsInitialized = false;
// True from the end of InitializeEngineNoGraphics until PlayerCleanup has taken the engine part
// down.
bool g_EngineStarted = false;
// Doubles as the quit vote: PlayerCleanup raises it, and code that runs on the quit message can
// lower it.
bool g_QuitRequested = false;
// InDataFolder builds its paths from this, so PlayerInitEngineNoGraphics sets it before anything
// else.
std::string g_DataFolder;
// The device start-up made, released with the engine.
GfxDevice* g_StartupDevice = nullptr;

// This platform renders through OpenGL ES 3 on the headless EGL layer.
int StartupRenderingAPI()
{
    return 3;
}

void ClearIntermediateRenderersOnExitPlayMode()
{
    // The step is looked up at call time, so one installed after the registration still runs and
    // an unset one is skipped.
    if (void (*clear)() = GetPlayerLoopSteps().clearIntermediateRenderers)
        clear();
}

// The device goes after every object that held device resources, the
// batch deletes included.
void ReleaseStartupDevice()
{
    if (g_StartupDevice == nullptr)
        return;
    // Each global is cleared only if it still points at this device, so a device installed by
    // other code stays. This happens before the delete, so that the globals never hold a dead
    // pointer.
    if (GetUncheckedGfxDevice() == g_StartupDevice)
        SetGfxDevice(nullptr);
    if (GetRealGfxDevice() == g_StartupDevice)
        SetRealGfxDevice(nullptr);
    DestroyTextureIdMap();
    GetMeshVertexFormatManager().ForgetDeviceDeclarations();
    // A client device takes the real device below it along.
    KOVEX_DELETE(g_StartupDevice, MemLabel::GfxDevice);
    g_StartupDevice = nullptr;
}

std::string InDataFolder(const char* name)
{
    return g_DataFolder + "/" + name;
}

// The data folder becomes the current directory and files are named through
// it, so a relative one would be joined to itself: it is made absolute
// against the process's working directory once, up front.
std::string AbsoluteDataFolder(const std::string& folder)
{
    // An empty or rooted path comes back unchanged, and so does a relative one when the working
    // directory cannot be read. Otherwise Game under /tmp/run becomes /tmp/run/Game.
    if (folder.empty() || folder[0] == '/')
        return folder;
    char working[PATH_MAX];
    if (::getcwd(working, sizeof(working)) == nullptr)
        return folder;
    return std::string(working) + "/" + folder;
}

// The scene's root game objects, whole hierarchies, as a scene unload
// destroys them: their behaviours hear OnDestroy and let go of what they
// hold, which the plain destruction below would not tell them.
void DestroySceneGameObjects()
{
    dynamic_array<Object*> gameObjects(MemLabel::TempAlloc);
    Object::FindObjectsOfType(kClassGameObject, gameObjects);
    // IDs rather than pointers: destroying one root can run code that destroys another, whose ID
    // then finds nothing and is skipped.
    std::vector<int32_t> roots;
    for (Object* object : gameObjects)
    {
        auto* gameObject = dynamic_cast<Kovex::GameObject*>(object);
        auto* transform = gameObject != nullptr ? dynamic_cast<Transform*>(gameObject->GetTransform()) : nullptr;
        // Children are left out because their root takes them along. Persistent objects and those
        // with the value 4 in their hide flags are left for DestroyAllObjects.
        if (gameObject != nullptr && !object->IsPersistent() && (object->GetHideFlags() & 4) == 0 &&
            (transform == nullptr || transform->GetParent() == nullptr))
            roots.push_back(object->GetInstanceID());
    }
    for (int32_t id : roots)
        if (Object* root = FindInstanceIDInMap(id))
            DestroyObjectImmediateChecked(root, true);
}

// Every object not persistent and not marked first, then what is left
// but the managers, then the managers from the last slot down, then the
// rest.
void DestroyAllObjects()
{
    // The keep predicate answers true for the objects a pass must spare. The IDs are a snapshot
    // taken before anything is destroyed, so each is looked up again: an earlier destruction may
    // have taken the object along.
    auto destroyWhere = [](auto keep)
    {
        dynamic_array<int32_t> ids(MemLabel::TempAlloc);
        Object::FindAllDerivedObjects(kClassObject, ids);
        // Components before GameObjects: a component's clean-up still talks
        // to its GameObject (a visible renderer says it became invisible).
        for (const bool gameObjects : {false, true})
            for (int32_t id : ids)
            {
                Object* object = FindInstanceIDInMap(id);
                if (object != nullptr && !keep(*object) &&
                    (dynamic_cast<Kovex::GameObject*>(object) != nullptr) == gameObjects)
                    DestroySingleObject(object);
            }
    };
    auto isManager = [](const Object& object) { return dynamic_cast<const GameManager*>(&object) != nullptr; };
    // A marked object has the value 4 in its hide flags. The four passes take, in turn, the
    // unmarked objects that are not persistent, the marked ones that are not persistent, the
    // unmarked persistent objects other than managers, and last the marked non-managers.
    destroyWhere([](const Object& object) { return object.IsPersistent() || (object.GetHideFlags() & 4) != 0; });
    destroyWhere([](const Object& object) { return object.IsPersistent(); });
    destroyWhere([&](const Object& object) { return isManager(object) || (object.GetHideFlags() & 4) != 0; });
    destroyWhere(isManager);
    for (int slot = kManagerCount - 1; slot >= 0; --slot)
        if (GameManager* manager = GetGlobalManager(slot))
        {
            // The slot is emptied first, so code that runs during the destruction gets null from
            // GetGlobalManager and not a half-destroyed manager.
            SetGlobalManager(slot, nullptr);
            DestroySingleObject(manager);
        }
    // Keeps nothing, so managers that held no slot go here.
    destroyWhere([](const Object&) { return false; });
}

// The classes whose subsystems sit above the object model bring their
// factories and start-up callbacks here.
void RegisterClassesAboveObjectModel()
{
    // Reached through the hooks that InitializeEngineNoGraphics hands to the object model, not by
    // a direct call.
    RegisterShaderRuntimeClasses();
    RegisterTextureClasses();
    RegisterMeshClasses();
    RegisterRendererClasses();
    RegisterPhysicsClasses();
    RegisterPhysics2DClasses();
    RegisterAnimationClasses();
    RegisterAssetBundleInternalCalls();
    RegisterAsyncOperationInternalCalls();
    RegisterSceneObjectInternalCalls();
    RegisterRenderingInternalCalls();
    RegisterResourcesInternalCalls();
    RegisterCameraRaycast2DInternalCalls();
    RegisterWWWBindings();
    RegisterAudioClasses();
    RegisterCameraClasses();
    RegisterRenderLoopClasses();
    RegisterCameraEffectClasses();
    RegisterLightingClasses();
    RegisterShadows();
    RegisterDeferredPaths();
    RegisterReflectionProbes();
    RegisterLightAnimationBinding();
    RegisterTextClasses();
    RegisterUIClasses();
    RegisterInputClasses();
    RegisterIMGUIModule();
    RegisterEnlightenModule();
    // Passed as a function, so the networking classes can read the current flag and not a copy
    // taken at registration.
    RegisterNetworkingClasses(&IsQuitRequested);
}
}

PlayerState& GetPlayerState()
{
    // Created on the first call; the pause code and PlayerCleanup work on this one instance.
    static PlayerState state;
    return state;
}

const char* GetEngineVersionBanner()
{
    return "5.3.1f1 (" KOVEX_BUILD_CHANGESET ")";
}

void SetQuitRequested(bool requested)
{
    // Passing false while the quit message is being sent refuses an unforced quit in
    // PlayerCleanup.
    g_QuitRequested = requested;
}
bool IsQuitRequested()
{
    return g_QuitRequested;
}

void PlayerInitRuntime(int, char**)
{
    if (g_RuntimeStarted)
        return;
    Thread::SetMainThreadID();
    g_RuntimeStarted = true;
    GetMemoryManager().ThreadInitialize();
    CreateFileSystem();
    // Run last, so the callbacks find the memory manager and the file system ready.
    RunInitCallbacks();
}

void RegisterBuiltinResourceFiles(const std::string& applicationFolder)
{
    PersistentManager& manager = GetPersistentManager();
    // The first name maps into the application's own Data folder. The second maps to a relative
    // path, which counts on the current directory already being the data folder.
    manager.SetPathRemap("library/kovex default resources",
                         (applicationFolder + "/Data/kovex default resources").c_str());
    manager.SetPathRemap("resources/kovex_builtin_extra", "Resources/kovex_builtin_extra");
}

namespace
{
void RegisterPhysicsAndPhysics2DMessages()
{
    // Covers more than physics: the object model takes a single message hook, so camera, audio and
    // lighting messages are registered here too.
    RegisterPhysicsMessages();
    RegisterPhysics2DMessages();
    RegisterCameraMessages();
    RegisterAudioMessages();
    RegisterLightingMessages();
}
} // namespace

bool InitializeEngineNoGraphics()
{
    Thread::SetMainThreadID();
    // The hooks let the object model call registrations that live above it, so they must be filled
    // in before InitializeObjectModel runs.
    ObjectModelStartupHooks hooks;
    hooks.registerClassList = &RegisterAllClasses;
    hooks.registerClasses = &RegisterClassesAboveObjectModel;
    hooks.registerMessages = &RegisterPhysicsAndPhysics2DMessages;
    InitializeObjectModel(hooks);
    StartBatchDeleteThread();
    AsyncReadManager::Initialize();
    InitializeModuleLifecycle(GetModuleLifecycleCallbacks());
    // The callback lists are initialized before create is invoked; PlayerCleanup later invokes the
    // matching cleanup list.
    GetModuleLifecycleCallbacks().create.Invoke();
    InitScreenManager();
    g_EngineStarted = true;
    return true;
}

bool PlayerInitEngineNoGraphics(const std::string& dataFolder, const std::string& applicationFolder)
{
    // Paths below it are joined with exactly one '/'.
    g_DataFolder = AbsoluteDataFolder(dataFolder);
    // /game/data// becomes /game/data, while the size test keeps a lone / from being emptied.
    while (g_DataFolder.size() > 1 && g_DataFolder.back() == '/')
        g_DataFolder.pop_back();
    GetFileSystem()->SetCurrentDirectory(g_DataFolder.c_str());
    InitPersistentManager();
    RegisterBuiltinResourceFiles(applicationFolder);
    if (!InitializeEngineNoGraphics())
    {
        ConsolePrint("PlayerInitEngineNoGraphics: InitializeEngine failed\n");
        return false;
    }
    // The archive is optional and start-up goes on without it. When present, it is mounted before
    // the first look for globalgamemanagers.
    const std::string archive = InDataFolder("data.kovex3d");
    if (IsFileCreated(archive.c_str()))
        GetFileSystem()->MountPlayerDataArchive(g_DataFolder.c_str(), archive.c_str());
    if (!IsFileCreated(InDataFolder("globalgamemanagers").c_str()))
    {
        ConsolePrint("No GlobalGameManagers file was found, quitting player!\n");
        return false;
    }
    // Only a preload: the full load waits for PlayerInitEngineGraphics. In both, an empty string
    // means success.
    const std::string error = PreloadGlobalManagers(InDataFolder("globalgamemanagers"));
    if (!error.empty())
    {
        ConsolePrint("PlayerInitEngineNoGraphics settings: %s\n", error.c_str());
        return false;
    }
    GetGlobalCallbacks().globalManagersLoaded.Invoke();
    return true;
}

bool InitializeEngineGraphics()
{
    // A repeated call succeeds without creating a second job queue or registering the callback
    // twice.
    if (g_GraphicsInitialized)
        return true;
    ConsolePrint("Initialize engine version: %s\n", GetEngineVersionBanner());
    CreateJobQueue("Kovex Job System", "Worker Thread");
    GetBuiltinResourceManager().InitializeResources();
    // Null while the built-in file holds no error shader.
    Shader::GetErrorShader();
    // The shaders a build always includes are in memory once graphics
    // start, not loaded at first use. Reading the settings reads what they
    // reference already; asking here keeps that true for settings that
    // came some other way.
    if (GraphicsSettings* settings = GetGraphicsSettingsPtr())
        for (const PPtr<Shader>& shader : settings->m_AlwaysIncludedShaders)
            (void)static_cast<Shader*>(shader);
    // The built-in textures upload, so they need a device.
    if (GetUncheckedGfxDevice() != nullptr)
        InitBuiltinTextures();
    // PlayerCleanup unregisters this under the g_GraphicsInitialized flag, so a later restart does
    // not leave it in the list twice.
    GetGlobalCallbacks().exitPlayMode.Register(&ClearIntermediateRenderersOnExitPlayMode);
    // Set before the callbacks run, so one that calls InitializeEngineGraphics again returns at
    // once.
    g_GraphicsInitialized = true;
    GetGlobalCallbacks().graphicsInitialized.Invoke();
    return true;
}

bool PlayerInitEngineGraphics()
{
    if (!InitializeEngineGraphics())
    {
        ConsolePrint("PlayerInitEngineGraphics: InitializeEngineGraphics failed\n");
        return false;
    }
    // Without a graphics device there is no GPU to refuse.
    if (GfxDevice* device = GetUncheckedGfxDevice())
    {
        // An empty string means the GPU is accepted; otherwise the text is the reason that gets
        // logged.
        const std::string unsupported = GetGraphicsCaps().CheckGPUSupported(device->GetRenderer());
        if (!unsupported.empty())
        {
            ConsolePrint("PlayerInitEngineGraphics: GPU not supported; %s\n", unsupported.c_str());
            return false;
        }
    }
    const std::string error =
        LoadGlobalManagers(InDataFolder("globalgamemanagers"), InDataFolder("globalgamemanagers.assets"), ~0u);
    if (!error.empty())
    {
        ConsolePrint("PlayerInitEngineGraphics: %s\n", error.c_str());
        return false;
    }
    // Comes after the full load, because the values are taken from the time manager.
    SetBuiltinTimeParamsFromTimeManager();
    return true;
}

bool PlayerInitGfxDevice()
{
    GfxDeviceEnvironment& environment = GetGfxDeviceEnvironment();
    // Entries are filled only where they are null, so a layer that installed its own earlier keeps
    // it.
    if (environment.getRenderingAPI == nullptr)
        environment.getRenderingAPI = &StartupRenderingAPI;
    // The wrapper fits CreateGfxDeviceGLES, called with the level alone, to an entry that has two
    // parameters; the flag is dropped.
    if (environment.createGLESDevice == nullptr)
        environment.createGLESDevice = [](int level, bool) { return CreateGfxDeviceGLES(level); };
    if (environment.createClientDevice == nullptr)
        environment.createClientDevice = &CreateClientGfxDevice;
    // The player settings are read when this entry is called, not when it is installed. Without
    // them the answer is no client device.
    if (environment.wantsClientDevice == nullptr)
        environment.wantsClientDevice = []
        {
            const PlayerSettings* settings = GetPlayerSettingsPtr();
            return settings != nullptr && settings->m_MobileMTRendering;
        };
    // The device is made once and kept until PlayerCleanup, so a repeated call reports success
    // with the existing one.
    if (g_StartupDevice != nullptr)
        return true;
    g_StartupDevice = InitializeGfxDevice(0);
    if (g_StartupDevice == nullptr)
        return false;
    // A client device registered the real device below it itself.
    if (GetGfxThreadingMode() == kGfxThreadingModeNone)
        SetRealGfxDevice(g_StartupDevice);
    return true;
}

bool PlayerInitApplicationGraphics()
{
    // The device comes first: PlayerInitEngineGraphics creates the built-in textures and checks
    // the GPU only if one exists.
    if (!PlayerInitGfxDevice())
    {
        ConsolePrint("   %s\n", "gfx device intialization failed");
        return false;
    }
    if (!PlayerInitEngineGraphics())
    {
        ConsolePrint("   %s\n", "gfx intialization failed");
        return false;
    }
    return true;
}

void PlayerLoadFirstLevelOrVR()
{
    GetRuntimeSceneManager().CreateEmptyScene();
    PlayerLoadFirstLevel();
}

void PlayerLoadFirstLevel()
{
    RuntimeSceneManager& scenes = GetRuntimeSceneManager();
    scenes.ClearKeptObjects();
    if (TimeManager* time = GetTimeManager())
        time->ResetTime();
    BuildSettings* settings = dynamic_cast<BuildSettings*>(GetGlobalManager(kBuildSettings));
    // Without build settings, or with an empty scene list, the path is empty. The files do not
    // depend on it: level0 and sharedassets0.assets are named in either case.
    const std::string path = settings != nullptr && !settings->scenes.empty() ? settings->scenes[0].c_str() : "";
    scenes.LoadScene(path, InDataFolder("level0"), InDataFolder("sharedassets0.assets"), 0,
                     LoadSceneOperation::kLoadFirstLevel);
}

// Returns false only for a refused quit, with the pause lifted again and nothing torn down.
bool PlayerCleanup(bool forced)
{
    PlayerState& state = GetPlayerState();
    // Written directly and not through SetPlayerPause, so the pause callbacks are not invoked.
    state.pause = 2;
    if (GetGlobalManager(kPlayerSettings) != nullptr)
    {
        // Raised before the message, so that a handler can refuse by calling
        // SetQuitRequested(false). With forced false the function then returns false and play goes
        // on; with forced true the refusal is ignored.
        g_QuitRequested = true;
        MessageData data;
        SendMessageToEveryActiveGameObject(kOnApplicationQuit, data);
        if (!forced && !g_QuitRequested)
        {
            state.pause = 0;
            return false;
        }
        // The audio module's shut-down: the video textures, which play in
        // step with audio, stop before the network and the loading go.
        if (IAudio* audio = GetIAudio())
            audio->StopVideoTextures();
        // The network gives up its connections before the engine goes.
        for (int slot : {kNetworkManager, kMasterServerInterface})
            if (GameManager* manager = GetGlobalManager(slot))
                manager->ShutdownHook();
        if (ScreenManager* screen = GetScreenManagerPtr())
        {
            screen->SetCursorInsideScreen(false);
            screen->SetCursorLock(false);
        }
        // Loading is stopped before the playerQuit callbacks and the destruction of objects; the
        // manager itself is deleted after those callbacks.
        if (HasPreloadManager())
            GetPreloadManager().Stop();
    }
    GetGlobalCallbacks().playerQuit.Invoke();
    DeletePreloadManager();
    // Skipped when start-up failed before the engine was up; the steps after this block, such as
    // releasing the device, still run.
    if (g_EngineStarted)
    {
        // Rendering is finished before the objects whose resources it may still be using are
        // destroyed.
        if (GfxDevice* device = GetUncheckedGfxDevice())
            device->FinishRendering();
        // Scene objects go while the scene manager, the global managers and the modules still
        // exist, since OnDestroy code may call on them.
        DestroySceneGameObjects();
        DeleteRuntimeSceneManager();
        GetGlobalCallbacks().beforeObjectsDestroyed.Invoke();
        // The temporary render textures, taken or free, go before the rest:
        // the pool would otherwise keep the IDs of textures no longer there.
        GetRenderBufferManager()->Cleanup();
        DestroyAllObjects();
        // A capture taken just before is still being written.
        WaitForScreenCaptureSave();
        GetModuleLifecycleCallbacks().cleanup.Invoke();
        if (g_GraphicsInitialized)
        {
            Shader::CleanupClass();
            GetBuiltinResourceManager().DestroyAllResources();
            GetGlobalCallbacks().exitPlayMode.Unregister(&ClearIntermediateRenderersOnExitPlayMode);
        }
        g_GraphicsInitialized = false;
        // Stopped once the objects are gone, and before ReleaseStartupDevice, because pending
        // deletes may still need the device.
        StopBatchDeleteThread();
        if (BackgroundJobQueue* background = GetBackgroundJobQueue())
            background->Destroy();
        DestroyJobQueue();
        CleanupObjectModel();
        ScreenManager* screen = GetScreenManagerPtr();
        // Cleared before the delete, so GetScreenManagerPtr gives null and not a dying object
        // while the destructor runs.
        SetScreenManager(nullptr);
        delete screen;
        g_EngineStarted = false;
        // The managed runtime goes down after the engine it served.
        CleanupZarvik();
    }
    ShutdownTouchInput();
    ReleaseStartupDevice();
    // Lowered so that a later start does not begin with a quit already requested.
    g_QuitRequested = false;
    if (HasPersistentManager())
        CleanupPersistentManager();
    AsyncReadManager::Cleanup();
    return true;
}

void PlayerFinalCleanup()
{
    if (!g_RuntimeStarted)
        return;
    g_RuntimeStarted = false;
    // Takes things down in the reverse of PlayerInitRuntime: the callbacks while files and memory
    // are still there, then the file system, and this thread's memory state last.
    RunCleanupCallbacks();
    DestroyFileSystem();
    // No current directory to reset: it was the file system's, gone now.
    GetMemoryManager().FrameMaintenance(true);
    GetMemoryManager().ThreadCleanup();
}
