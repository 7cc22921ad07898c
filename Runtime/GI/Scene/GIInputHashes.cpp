/*
 * Turns the inputs of GI (sky material, sun, ambient settings, lights) into 128-bit hashes, and
 * finds the lights and live objects concerned. The hashes are chains: each step feeds the previous
 * result in as seeds, so the order, size and number of steps are all part of the result. The
 * environment hash builds on the skybox hash, which builds on the sun hash and the material hash.
 * Ambient colours come from the render settings, multiplied by the ambient intensity.
 */
#include "Runtime/GI/Scene/GIInputHashes.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "Runtime/Core/Hash/SpookyHash.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Modules/EngineModuleInterfaces.h"
#include "Runtime/Lighting/ActiveLights.h"
#include "Runtime/Lighting/Light.h"
#include "Runtime/Lighting/LightManager.h"
#include "Runtime/Lighting/RenderSettings.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Renderers/MeshRenderer.h"
#include "Runtime/Shaders/ColorSpaceConversion.h"
#include "Runtime/Shaders/Materials/Material.h"

namespace
{
const uint32_t kEnvironmentHashConstant = 0x0C02C18Au;
const int kClassTerrain = 218;

// One step of a chain: the bytes hashed with the state as seeds.
void Chain(Hash128& state, const void* bytes, size_t length)
{
    // SpookyHash reads the two halves as seeds and writes the result back into them, so the same
    // bytes give different results at different places in a chain.
    SpookyHash::Hash128(bytes, length, &state.hashData.u64[0], &state.hashData.u64[1]);
}

// Hashes the value's raw memory, so T must be a plain type without padding, and changing a field's
// type changes the hash even when its value stays equal.
template <class T>
void ChainValue(Hash128& state, const T& value)
{
    Chain(state, &value, sizeof(T));
}

// Floats to the thousandth, truncated toward zero, hashed from (0, 0).
Hash128 RoundedFloatHash(const float* values, size_t count)
{
    std::vector<int32_t> rounded(count);
    // The half is added for either sign before the cast drops the fraction: 0.2504 becomes 250.9,
    // then 250, while -1 becomes -999.5, then -999. Small jitter therefore usually leaves the hash
    // alone.
    for (size_t i = 0; i < count; ++i)
        rounded[i] = int32_t(values[i] * 1000.0f + 0.5f);
    Hash128 hash;
    Chain(hash, rounded.data(), rounded.size() * sizeof(int32_t));
    return hash;
}

ColorRGBAf Scaled(const ColorRGBAf& c, float intensity)
{
    return ColorRGBAf(c.r * intensity, c.g * intensity, c.b * intensity, c.a * intensity);
}

ColorRGBAf Linear(const ColorRGBAf& scaled)
{
    // Alpha keeps its scaled value. The conversion is not linear, so applying the intensity before
    // it, as AmbientOf does, gives another colour than applying it afterwards.
    return ColorRGBAf(GammaToLinearSpace(scaled.r), GammaToLinearSpace(scaled.g), GammaToLinearSpace(scaled.b),
                      scaled.a);
}

// The member pointer lets the six public getters share this code. Without render settings they all
// give zero in all four channels, alpha included.
ColorRGBAf AmbientOf(ColorRGBAf RenderSettings::*colour, bool linear)
{
    const RenderSettings* settings = GetRenderSettingsPtr();
    if (settings == nullptr)
        return ColorRGBAf(0, 0, 0, 0);
    const ColorRGBAf scaled = Scaled(settings->*colour, settings->m_AmbientIntensity);
    return linear ? Linear(scaled) : scaled;
}

uint32_t LinearSpaceFlag()
{
    return GetActiveColorSpace() == 1 ? 1u : 0u;
}

// A light's mode for GI: area lights always count as mixed (2).
int GILightMode(const Light& light)
{
    return light.GetType() == kLightArea ? 2 : light.GetLightmapping();
}

Hash128 NameHash(const FastPropertyName& name)
{
    const char* text = name.GetName();
    Hash128 hash;
    Chain(hash, text, text != nullptr ? std::strlen(text) : 0);
    return hash;
}

template <class T>
T* FindLiveOfExactClass(int32_t instanceID, int classID)
{
    Object* object = FindLiveObject(instanceID);
    // An exact match on the class ID, so objects of derived classes give null as well. The match
    // is what justifies the static_cast.
    return object != nullptr && object->GetClassID() == classID ? static_cast<T*>(object) : nullptr;
}
} // namespace

ColorRGBAf GetAmbientSkyColor()
{
    return AmbientOf(&RenderSettings::m_AmbientSkyColor, false);
}
ColorRGBAf GetAmbientEquatorColor()
{
    return AmbientOf(&RenderSettings::m_AmbientEquatorColor, false);
}
ColorRGBAf GetAmbientGroundColor()
{
    return AmbientOf(&RenderSettings::m_AmbientGroundColor, false);
}
ColorRGBAf GetAmbientSkyColorLinear()
{
    return AmbientOf(&RenderSettings::m_AmbientSkyColor, true);
}
ColorRGBAf GetAmbientEquatorColorLinear()
{
    return AmbientOf(&RenderSettings::m_AmbientEquatorColor, true);
}
ColorRGBAf GetAmbientGroundColorLinear()
{
    return AmbientOf(&RenderSettings::m_AmbientGroundColor, true);
}

Hash128 ComputeMaterialPropertyHash(const Kovex::Material* material)
{
    if (material == nullptr)
        return Hash128();
    const KovexPropertySheet& saved = material->GetSavedProperties();
    std::vector<Hash128> entries;
    entries.reserve(saved.m_TexEnvs.size() + saved.m_Floats.size() + saved.m_Colors.size());
    for (const auto& [name, texEnv] : saved.m_TexEnvs)
    {
        Hash128 entry = NameHash(name);
        // Only the slot's scale and offset enter the hash, not the texture, so assigning another
        // texture under the same name leaves the result unchanged.
        const float tiling[4] = {texEnv.m_Scale.x, texEnv.m_Scale.y, texEnv.m_Offset.x, texEnv.m_Offset.y};
        Chain(entry, tiling, sizeof(tiling));
        entries.push_back(entry);
    }
    for (const auto& [name, value] : saved.m_Floats)
    {
        Hash128 entry = NameHash(name);
        ChainValue(entry, value);
        entries.push_back(entry);
    }
    for (const auto& [name, colour] : saved.m_Colors)
    {
        Hash128 entry = NameHash(name);
        const float rgba[4] = {colour.r, colour.g, colour.b, colour.a};
        Chain(entry, rgba, sizeof(rgba));
        entries.push_back(entry);
    }
    // Hash128's order is by the first half, then the second.
    std::sort(entries.begin(), entries.end());
    Hash128 state;
    for (const Hash128& entry : entries)
        Chain(state, entry.hashData.bytes, sizeof(entry.hashData.bytes));
    ChainValue(state, material->GetLightmapFlags());
    const EngineString& keywords = material->GetShaderKeywords();
    Chain(state, keywords.c_str(), keywords.size());
    return state;
}

Hash128 ComputeSkyMaterialAndSunHash(const Kovex::Material* skybox)
{
    // Kept when there is no sun, so a missing sun hashes like one without rotation; the rounded
    // components are then 0, 0 and -999.
    Vector3f direction(0, 0, -1);
    const RenderSettings* settings = GetRenderSettingsPtr();
    // The brightest directional light is a fallback for missing settings only. Settings that name
    // no sun leave the default direction in place.
    if (const Light* sun = settings != nullptr ? settings->GetSunLight() : FindBrightestDirectionalLight())
        if (const auto* transform = dynamic_cast<const Transform*>(sun->GetGameObject().GetTransform()))
            direction = RotateVectorByQuat(transform->GetRotation(), direction);
    Hash128 state = ComputeMaterialPropertyHash(skybox);
    // Passes the vector's three floats as an array, which relies on x, y and z lying next to each
    // other.
    const Hash128 sun = RoundedFloatHash(&direction.x, 3);
    Chain(state, sun.hashData.bytes, sizeof(sun.hashData.bytes));
    return state;
}

Hash128 ComputeSkyboxHash(const Kovex::Material* skybox)
{
    Hash128 state = ComputeSkyMaterialAndSunHash(skybox);
    const RenderSettings* settings = GetRenderSettingsPtr();
    ChainValue(state, LinearSpaceFlag());
    ChainValue(state, settings != nullptr ? settings->m_AmbientIntensity : 0.0f);
    return state;
}

Hash128 ComputeGIEnvironmentHash()
{
    const RenderSettings* settings = GetRenderSettingsPtr();
    // Without ambient light the hash is all zero, whatever the sky material or colours are, so
    // editing them then changes nothing.
    if (settings == nullptr || settings->m_AmbientIntensity <= 0.0f)
        return Hash128();
    Hash128 state;
    const Kovex::Material* skybox = settings->GetSkyboxMaterial();
    // Skybox mode without a skybox material falls through to the colour branch and is hashed by
    // its sky colour.
    if (settings->m_AmbientMode == kAmbientSkybox && skybox != nullptr)
        state = ComputeSkyboxHash(skybox);
    else
    {
        const uint32_t linear = LinearSpaceFlag();
        const ColorRGBAf sky = GetAmbientSkyColorLinear();
        if (settings->m_AmbientMode == kAmbientTrilight)
        {
            for (const ColorRGBAf& colour : {sky, GetAmbientEquatorColorLinear(), GetAmbientGroundColorLinear()})
                ChainValue(state, colour);
            ChainValue(state, linear);
        }
        else if (sky.r != 0.0f || sky.g != 0.0f || sky.b != 0.0f)
        {
            ChainValue(state, sky);
            ChainValue(state, linear);
        }
        ChainValue(state, settings->m_AmbientIntensity);
    }
    ChainValue(state, kEnvironmentHashConstant);
    return state;
}

// Appends to the list without clearing it and returns how many lights this call added, not the
// list's size. The pointers refer to the manager's own lights.
int CollectGILights(dynamic_array<Light*>& out, int modeMask, bool all)
{
    const LightManager* manager = GetLightManagerPtr();
    if (manager == nullptr)
        return 0;
    int count = 0;
    for (Light& light : *manager)
    {
        if (light.IsPersistent() || !light.GetEnabled() || !light.GetGameObject().IsActive())
            continue;
        const int mode = GILightMode(light);
        // Every bit of the light's mode must be in the mask: mode 2 passes mask 6 but not mask 4.
        // The all flag bypasses only this test; persistent, disabled and inactive lights stay out
        // regardless.
        if (all || (modeMask & mode) == mode)
        {
            out.push_back(&light);
            ++count;
        }
    }
    return count;
}

Hash128 ComputeLightHash(const Light& light)
{
    Hash128 state;
    const int32_t type = light.GetType();
    ChainValue(state, type);
    Matrix4x4f world;
    if (const auto* transform = dynamic_cast<const Transform*>(light.GetGameObject().GetTransform()))
        transform->GetLocalToWorldMatrix(world);
    else
        world = Matrix4x4f::identity;
    // A directional light's position has no effect on its lighting, so the translation is cleared
    // and moving such a light does not change its hash. Rotation and scale still count.
    if (type == kLightDirectional)
    {
        world.Get(0, 3) = 0.0f;
        world.Get(1, 3) = 0.0f;
        world.Get(2, 3) = 0.0f;
        world.Get(3, 3) = 1.0f;
    }
    const Hash128 matrix = RoundedFloatHash(world.m_Data, 16);
    Chain(state, matrix.hashData.bytes, sizeof(matrix.hashData.bytes));
    // Unlike the matrix, the values from here on are hashed by their exact bits, so even the
    // smallest change in range, angle, colour or intensity shows.
    ChainValue(state, light.GetRange());
    ChainValue(state, light.GetSpotAngle());
    const ColorRGBAf& colour = light.GetColor();
    const float rgba[4] = {colour.r, colour.g, colour.b, colour.a};
    Chain(state, rgba, sizeof(rgba));
    ChainValue(state, light.GetIntensity());
    ChainValue(state, light.GetBounceIntensity());
    const int32_t shadows = light.GetShadows().m_Type;
    ChainValue(state, shadows);
    const uint8_t zeros[8] = {};
    // Three separate steps, not one of 16 bytes: each step reseeds the next, so merging or
    // dropping them would change every light's hash.
    Chain(state, zeros, 4);
    Chain(state, zeros, 4);
    Chain(state, zeros, 8);
    return state;
}

Object* FindLiveObject(int32_t instanceID)
{
    // ID 0 means no object and is answered without a lookup.
    return instanceID != 0 ? FindInstanceIDInMap(instanceID) : nullptr;
}

MeshRenderer* FindLiveMeshRenderer(int32_t instanceID)
{
    return FindLiveOfExactClass<MeshRenderer>(instanceID, kClassMeshRenderer);
}

Light* FindLiveLight(int32_t instanceID)
{
    return FindLiveOfExactClass<Light>(instanceID, kClassLight);
}

Object* FindLiveTerrain(int32_t instanceID)
{
    // Returned as a plain Object, since only the class ID identifies it as terrain here.
    return FindLiveOfExactClass<Object>(instanceID, kClassTerrain);
}
