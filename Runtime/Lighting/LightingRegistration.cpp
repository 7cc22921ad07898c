/*
 * Connects the lighting classes to the engine's class registry and installs the lighting hooks.
 * RegisterLightingClasses gives the registry a factory and an object size for Light,
 * RenderSettings, LightmapSettings and LightProbes, and adds set-up and clean-up callbacks for the
 * two settings classes. Message registration is a separate entry point.
 */
#include "Runtime/Lighting/LightingRegistration.h"

#include "Runtime/Core/Memory/MemoryMacros.h"
#include "Runtime/Lighting/CullLights.h"
#include "Runtime/Lighting/ForwardLoopLighting.h"
#include "Runtime/Lighting/Light.h"
#include "Runtime/Lighting/LightProbes.h"
#include "Runtime/Lighting/LightmapSettings.h"
#include "Runtime/Lighting/RenderSettings.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/ProvidedClassFactories.h"

namespace
{
// The label is used twice: for the object's own allocation and, through the constructor, for what
// the object allocates itself. The creation mode is ignored.
Object* ProduceLight(MemLabel label, ObjectCreationMode)
{
    return KOVEX_NEW(Light, label)(label);
}

Object* ProduceRenderSettings(MemLabel label, ObjectCreationMode)
{
    return KOVEX_NEW(RenderSettings, label)(label);
}

void InitializeRenderSettings()
{
    InitializeRenderSettingsClass();
}

Object* ProduceLightmapSettings(MemLabel label, ObjectCreationMode)
{
    return KOVEX_NEW(LightmapSettings, label)(label);
}

// Gives the set-up a void signature for the lifecycle callback; InitializeLightmapSettingsClass
// itself returns a bool.
void InitializeLightmapSettings()
{
    InitializeLightmapSettingsClass();
}

Object* ProduceLightProbes(MemLabel label, ObjectCreationMode)
{
    return KOVEX_NEW(LightProbes, label)(label);
}
}

void RegisterLightingClasses()
{
    // The size passed must be that of the class the factory creates, so each pair has to change
    // together.
    ProvideClassFactory(Light::kClassID, &ProduceLight, static_cast<int>(sizeof(Light)));
    ProvideClassFactory(RenderSettings::kClassID, &ProduceRenderSettings, static_cast<int>(sizeof(RenderSettings)));
    SetClassLifecycleCallbacks(kClassRenderSettings, &InitializeRenderSettings, &CleanupRenderSettingsClass);
    ProvideClassFactory(LightmapSettings::kClassID, &ProduceLightmapSettings,
                        static_cast<int>(sizeof(LightmapSettings)));
    SetClassLifecycleCallbacks(kClassLightmapSettings, &InitializeLightmapSettings, &CleanupLightmapSettingsClass);
    ProvideClassFactory(LightProbes::kClassID, &ProduceLightProbes, static_cast<int>(sizeof(LightProbes)));
    InstallLightCullingHooks();
    InstallForwardLoopLighting();
    EnterLightInternalCalls();
}

void RegisterLightingMessages()
{
    Light::RegisterMessages();
}
