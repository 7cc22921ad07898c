// What the realtime GI runtime compares between updates to notice that an
// input changed: 128-bit hashes of the environment (ambient mode, colours,
// intensity, skybox material and sun direction) and of each light, the
// ambient colours it feeds the solver, the lights that take part in GI and
// lookups of live objects by instance ID. Every hash is a chain of
// SpookyHash V2 steps: the state starts at (0, 0) and each step hashes the
// next bytes with the state as its seeds. Hashes are only compared with
// hashes made the same way, never stored.
#pragma once

#include <cstdint>

#include "Runtime/Core/Containers/dynamic_array.h"
#include "Runtime/Core/Hash/Hash128.h"
#include "Runtime/Core/Math/Color.h"

class Light;
class MeshRenderer;
class Object;
namespace Kovex
{
class Material;
}

// The current render settings' ambient colours times the ambient
// intensity; the linear forms take r, g and b to linear space afterwards.
ColorRGBAf GetAmbientSkyColor();
ColorRGBAf GetAmbientEquatorColor();
ColorRGBAf GetAmbientGroundColor();
ColorRGBAf GetAmbientSkyColorLinear();
ColorRGBAf GetAmbientEquatorColorLinear();
ColorRGBAf GetAmbientGroundColorLinear();

// The zero hash without render settings or ambient light.
Hash128 ComputeGIEnvironmentHash();
Hash128 ComputeSkyboxHash(const Kovex::Material* skybox);
// The skybox's saved properties with the sun's direction.
Hash128 ComputeSkyMaterialAndSunHash(const Kovex::Material* skybox);
// Saved texture tilings (not the textures), floats and colours in an order
// of their own, the GI flags and the keywords; zero for no material.
Hash128 ComputeMaterialPropertyHash(const Kovex::Material* material);

// The enabled, active, scene lights whose GI mode m (area lights 2, others
// their lightmapping value) matches (mask AND m) = m, or every one with all.
int CollectGILights(dynamic_array<Light*>& out, int modeMask, bool all);
// Type, world matrix (without translation for a directional light) to the
// thousandth, range, spot angle, colour, intensities and shadow type.
Hash128 ComputeLightHash(const Light& light);

// The object registered under the ID, without loading anything.
Object* FindLiveObject(int32_t instanceID);
// The same, of exactly that class.
MeshRenderer* FindLiveMeshRenderer(int32_t instanceID);
Light* FindLiveLight(int32_t instanceID);
// No class of ID 218 exists in this engine: always null.
Object* FindLiveTerrain(int32_t instanceID);
