/*
 * Connects lights to the halo and flare managers by filling the light hook table with small
 * adapter functions, and keeps a process-wide table of flare data keyed by instance ID. A light
 * passes an ID, and the flare adapters look it up again on each test or update, so replacing or
 * clearing an entry takes effect without telling the light.
 */
#include "Runtime/Camera/Effects/LightEffects.h"

#include <map>

#include "Runtime/Camera/Effects/Halos.h"
#include "Runtime/Camera/Effects/LensFlares.h"
#include "Runtime/Lighting/LightEffectHooks.h"

namespace
{
std::map<int, std::shared_ptr<const Flare>>& FlareDataByInstanceID()
{
    // Built on first use, so code that runs during static initialisation can already store flares.
    static std::map<int, std::shared_ptr<const Flare>> table;
    return table;
}

int AddLightHalo()
{
    // Without a halo manager the handle is 0, and the update and remove adapters then skip their
    // work too.
    HaloManager* manager = GetHaloManager();
    return manager != nullptr ? manager->AddHalo() : 0;
}

void UpdateLightHalo(int handle, const Vector3f& position, ColorRGBA32 color, uint32_t layerMask, float size)
{
    if (HaloManager* manager = GetHaloManager())
        manager->UpdateHalo(handle, position, color, layerMask, size);
}

void RemoveLightHalo(int handle)
{
    if (HaloManager* manager = GetHaloManager())
        manager->RemoveHalo(handle);
}

bool LightFlareResolves(int instanceID)
{
    return FindFlareData(instanceID) != nullptr;
}

int AddLightFlare()
{
    return GetFlareManager().AddFlare();
}

void UpdateLightFlare(int handle, int flareInstanceID, const Vector3f& position, bool directional,
                      const ColorRGBAf& color, uint32_t layerMask, uint32_t ignoreLayers, float strength,
                      float fadeSpeed)
{
    GetFlareManager().UpdateFlare(handle, FindFlareData(flareInstanceID), position, directional, color, layerMask,
                                  ignoreLayers, strength, fadeSpeed);
}

void RemoveLightFlare(int handle)
{
    GetFlareManager().RemoveFlare(handle);
}
} // namespace

void SetFlareData(int instanceID, std::shared_ptr<const Flare> flare)
{
    if (flare == nullptr)
        FlareDataByInstanceID().erase(instanceID);
    else
        FlareDataByInstanceID()[instanceID] = std::move(flare);
}

std::shared_ptr<const Flare> FindFlareData(int instanceID)
{
    // Handing out a shared pointer keeps the flare alive for a caller even if its entry is erased
    // or replaced meanwhile.
    const auto found = FlareDataByInstanceID().find(instanceID);
    return found != FlareDataByInstanceID().end() ? found->second : nullptr;
}

void ClearFlareData()
{
    FlareDataByInstanceID().clear();
}

void InstallLightEffectHooks()
{
    LightEffectHooks hooks;
    hooks.addHalo = &AddLightHalo;
    hooks.updateHalo = &UpdateLightHalo;
    hooks.removeHalo = &RemoveLightHalo;
    hooks.flareResolves = &LightFlareResolves;
    hooks.addFlare = &AddLightFlare;
    hooks.updateFlare = &UpdateLightFlare;
    hooks.removeFlare = &RemoveLightFlare;
    SetLightEffectHooks(hooks);
}
