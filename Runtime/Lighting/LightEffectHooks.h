// The halo and flare managers live in the camera effects library above
// lighting; it installs these so a light can keep its entries there. With
// none installed lights show neither halos nor flares.
#pragma once

#include <cstdint>

#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Vector3.h"

struct LightEffectHooks
{
    // A new halo's handle, 0 when none can be made.
    int (*addHalo)() = nullptr;
    void (*updateHalo)(int handle, const Vector3f& position, ColorRGBA32 color, uint32_t layerMask,
                       float size) = nullptr;
    void (*removeHalo)(int handle) = nullptr;
    // Whether the flare a light names (by instance ID) resolves to flare data.
    bool (*flareResolves)(int flareInstanceID) = nullptr;
    // A new flare entry's handle, -1 when none can be made.
    int (*addFlare)() = nullptr;
    void (*updateFlare)(int handle, int flareInstanceID, const Vector3f& position, bool directional,
                        const ColorRGBAf& color, uint32_t layerMask, uint32_t ignoreLayers, float strength,
                        float fadeSpeed) = nullptr;
    void (*removeFlare)(int handle) = nullptr;
};

void SetLightEffectHooks(const LightEffectHooks& hooks);
const LightEffectHooks& GetLightEffectHooks();
