/*
 * Connects the camera effects to the engine by handing over function pointers: class factories,
 * class start and stop steps, and the hooks the camera's rendering sequence calls. Registration
 * itself creates no manager; the GUI element registry and the halo manager come into being later,
 * when the lifecycle callbacks run, and are destroyed by the matching clean-up steps.
 */
#include "Runtime/Camera/Effects/CameraEffectsRegistration.h"

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Effects/Blit.h"
#include "Runtime/Camera/Effects/CameraEffectsBindings.h"
#include "Runtime/Camera/Effects/CameraStandaloneRenders.h"
#include "Runtime/Camera/Effects/GUILayer.h"
#include "Runtime/Camera/Effects/GUITexture.h"
#include "Runtime/Camera/Effects/Halos.h"
#include "Runtime/Camera/Effects/ImageFilters.h"
#include "Runtime/Camera/Effects/LensFlares.h"
#include "Runtime/Camera/Effects/LightEffects.h"
#include "Runtime/Camera/Effects/ScriptImageFilters.h"
#include "Runtime/Camera/RenderLoops/CameraEffectHooks.h"
#include "Runtime/Camera/RenderLoops/RenderLoopRegistration.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Core/Memory/MemoryMacros.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/ProvidedClassFactories.h"

namespace
{
Object* ProduceGUILayer(MemLabel label, ObjectCreationMode)
{
    return KOVEX_NEW(GUILayer, label)(label);
}

Object* ProduceFlareLayer(MemLabel label, ObjectCreationMode)
{
    return KOVEX_NEW(FlareLayer, label)(label);
}

// Flares are drawn for a camera whose game object carries an enabled flare layer. The lookup goes
// by exact class, and a camera without a game object counts as having no layer.
void RenderCameraLensFlares(Camera& camera)
{
    Kovex::GameObject* gameObject = camera.GetGameObjectPtr();
    const Behaviour* layer =
        gameObject != nullptr ? dynamic_cast<Behaviour*>(gameObject->QueryComponentExactClassID(FlareLayer::kClassID))
                              : nullptr;
    if (layer != nullptr && layer->GetEnabled())
        GetFlareManager().RenderFlares();
}

// Without a material the call becomes a plain copy, so a null source with a destination grabs the
// current target instead of drawing.
void CommandBufferBlit(Texture* source, RenderTexture* destination, Kovex::Material* material, int pass)
{
    if (material != nullptr)
        BlitWithMaterial(source, destination, material, pass, true, -1, Vector2f(1, 1), Vector2f(0, 0));
    else
        BlitCopy(source, destination);
}

void InitializeGUILayerClass()
{
    CreateGUIElementRegistry();
}

void CleanupGUILayerClass()
{
    DestroyGUIElementRegistry();
    SetGUITextureMaterial(nullptr);
}

void CleanupFlareLayerClass()
{
    DestroyFlareManager();
    ClearFlareData();
}

void StartWithGraphicsSettings()
{
    CreateHaloManager();
    // The table is read, changed and written back, so the functions set by others survive; writing
    // a fresh table would lose them.
    CameraRenderFunctions functions = GetRenderManager().GetCameraRenderFunctions();
    functions.renderStereo = &CameraRenderStereo;
    functions.isStereoEnabled = &CameraIsStereoEnabled;
    GetRenderManager().SetCameraRenderFunctions(functions);
}

void StopWithGraphicsSettings()
{
    DestroyHaloManager();
    CleanupBlitCopyMaterial();
}
} // namespace

void RegisterCameraEffectClasses()
{
    ProvideClassFactory(GUILayer::kClassID, &ProduceGUILayer, static_cast<int>(sizeof(GUILayer)));
    SetClassLifecycleCallbacks(GUILayer::kClassID, &InitializeGUILayerClass, &CleanupGUILayerClass);
    ProvideClassFactory(FlareLayer::kClassID, &ProduceFlareLayer, static_cast<int>(sizeof(FlareLayer)));
    // There is no start step: the clean-up alone deals with the flare manager and the flare data.
    SetClassLifecycleCallbacks(FlareLayer::kClassID, nullptr, &CleanupFlareLayerClass);
    SetGraphicsSettingsClassSteps(&StartWithGraphicsSettings, &StopWithGraphicsSettings);
    EnterCameraEffectInternalCalls();
    // The hooks are gathered in a local table and handed over in a single call, after the classes
    // they rely on have been provided.
    CameraEffectHooks hooks;
    hooks.setupImageFilters = &SetupCameraImageFilters;
    hooks.renderImageFilters = &RenderImageFilters;
    hooks.renderLensFlares = &RenderCameraLensFlares;
    hooks.renderGUILayer = &RenderCameraGUILayer;
    hooks.releaseLoopEffects = &ReleaseImageFilterTargets;
    hooks.destroyLoopEffects = &DestroyImageFilters;
    hooks.blit = &CommandBufferBlit;
    SetCameraEffectHooks(hooks);
    InstallLightEffectHooks();
    InstallScriptImageFilters();
}
