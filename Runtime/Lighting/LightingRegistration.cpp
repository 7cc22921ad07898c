#include "Runtime/Lighting/LightingRegistration.h"

#include "Runtime/Core/Memory/MemoryMacros.h"
#include "Runtime/Lighting/CullLights.h"
#include "Runtime/Lighting/ForwardLoopLighting.h"
#include "Runtime/Lighting/Light.h"
#include "Runtime/Lighting/RenderSettings.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/ProvidedClassFactories.h"

namespace
{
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
}

void RegisterLightingClasses()
{
    ProvideClassFactory(Light::kClassID, &ProduceLight, static_cast<int>(sizeof(Light)));
    ProvideClassFactory(RenderSettings::kClassID, &ProduceRenderSettings, static_cast<int>(sizeof(RenderSettings)));
    SetClassLifecycleCallbacks(kClassRenderSettings, &InitializeRenderSettings, &CleanupRenderSettingsClass);
    InstallLightCullingHooks();
    InstallForwardLoopLighting();
    EnterLightInternalCalls();
}

void RegisterLightingMessages()
{
    Light::RegisterMessages();
}
