#include "Runtime/Camera/RenderLoops/RenderLoopRegistration.h"

#include "Runtime/Camera/Callbacks/GlobalCallbacks.h"
#include "Runtime/Camera/RenderLoops/CameraRendering.h"
#include "Runtime/Camera/RenderLoops/GrabPassTextures.h"
#include "Runtime/Camera/RenderLoops/GraphicsSettings.h"
#include "Runtime/Core/Memory/MemoryMacros.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/ProvidedClassFactories.h"

namespace
{
Object* ProduceGraphicsSettings(MemLabel label, ObjectCreationMode)
{
    return KOVEX_NEW(GraphicsSettings, label)(label);
}

Object* ProduceShaderVariantCollection(MemLabel label, ObjectCreationMode)
{
    return KOVEX_NEW(ShaderVariantCollection, label)(label);
}

// The render manager is the engine's process-wide static, made in the init
// pass before any class starts; the class's start-up hands it the camera
// rendering sequence.
void (*g_InitializeAbove)() = nullptr;
void (*g_CleanupAbove)() = nullptr;

// Once the graphics start, the settings' preloaded collections warm up.
void WarmUpPreloadedShadersAtGraphicsStart()
{
    if (GraphicsSettings* settings = GetGraphicsSettingsPtr(); settings != nullptr && IsGfxDevice())
        settings->WarmUpPreloadedShaders();
}

void InitializeGraphicsSettingsClass()
{
    InstallCameraRendering();
    // The grab textures die with the graphics resources (a reset) or with
    // every object (clean-up): what they were is forgotten, not released.
    GetGlobalCallbacks().beforeGraphicsResourcesRecreated.Register(&ForgetGrabTextures);
    GetGlobalCallbacks().beforeObjectsDestroyed.Register(&ForgetGrabTextures);
    GetGlobalCallbacks().graphicsInitialized.Register(&WarmUpPreloadedShadersAtGraphicsStart);
    if (g_InitializeAbove != nullptr)
        g_InitializeAbove();
}

void CleanupGraphicsSettingsClass()
{
    GetGlobalCallbacks().graphicsInitialized.Unregister(&WarmUpPreloadedShadersAtGraphicsStart);
    GetGlobalCallbacks().beforeObjectsDestroyed.Unregister(&ForgetGrabTextures);
    GetGlobalCallbacks().beforeGraphicsResourcesRecreated.Unregister(&ForgetGrabTextures);
    if (g_CleanupAbove != nullptr)
        g_CleanupAbove();
}
} // namespace

void RegisterRenderLoopClasses()
{
    ProvideClassFactory(GraphicsSettings::kClassID, &ProduceGraphicsSettings,
                        static_cast<int>(sizeof(GraphicsSettings)));
    ProvideClassFactory(ShaderVariantCollection::kClassID, &ProduceShaderVariantCollection,
                        static_cast<int>(sizeof(ShaderVariantCollection)));
    SetClassLifecycleCallbacks(GraphicsSettings::kClassID, &InitializeGraphicsSettingsClass,
                               &CleanupGraphicsSettingsClass);
}

void SetGraphicsSettingsClassSteps(void (*initialize)(), void (*cleanup)())
{
    g_InitializeAbove = initialize;
    g_CleanupAbove = cleanup;
}
