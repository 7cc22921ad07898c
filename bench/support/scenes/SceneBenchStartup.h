// What the benchmarks that draw an engine scene into a GLES scene share:
// the engine start-up (the object model with the classes a benchmark names
// and camera rendering) and reading the scene's target back.
#pragma once

#include <cstdint>
#include <vector>

#include "Runtime/Camera/CameraRegistration.h"
#include "Runtime/Camera/RenderLoops/CameraRendering.h"
#include "Runtime/Core/Startup/ModuleLifecycle.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Lighting/LightingRegistration.h"
#include "Runtime/Objects/ObjectModelStartup.h"
#include "Runtime/Player/Startup/RegisteredClasses.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "tests/support/GLESScene/GLESScene.h"

inline void RegisterSceneBenchMessages()
{
    RegisterCameraMessages();
    RegisterLightingMessages();
}

// Once per process, before the first scene opens.
inline void StartSceneBenchObjectModel(void (*registerClasses)())
{
    Thread::SetMainThreadID();
    InitializeModuleLifecycle(GetModuleLifecycleCallbacks());
    GetModuleLifecycleCallbacks().create.Invoke();
    ShaderKeywordMap::Initialize();
    ObjectModelStartupHooks hooks = EngineClassListHooks();
    hooks.registerClasses = registerClasses;
    hooks.registerMessages = &RegisterSceneBenchMessages;
    InitializeObjectModel(hooks);
    InstallCameraRendering();
}

// The target's pixels; none when they cannot be read.
inline std::vector<uint8_t> ReadScenePixels(GLESScene& scene)
{
    bool read = false;
    std::vector<uint8_t> pixels = scene.ReadTargets(&read);
    if (!read)
        pixels.clear();
    return pixels;
}
