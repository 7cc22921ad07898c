// Glowing discs around lights: one halo per light that draws one, all
// drawn in one call as camera-facing fans among the transparent geometry
// at render queue 3000.
#pragma once

#include <cstdint>
#include <vector>

#include "Runtime/Camera/Effects/EffectGeometry.h"
#include "Runtime/Camera/RenderManager.h"

namespace Kovex
{
class Material;
}

struct Halo
{
    Vector3f position = Vector3f(0, 0, 0);
    Vector3f viewPosition = Vector3f(0, 0, 0);
    ColorRGBA32 color = ColorRGBA32(0, 0, 0, 255);
    float size = 1.0f;
    int32_t handle = 0;
    uint32_t layerMask = 1;
};

constexpr int kHaloVertexCount = 21;
constexpr int kHaloRenderQueue = 3000;

class HaloManager : public Renderable
{
public:
    int AddHalo();
    void UpdateHalo(int handle, const Vector3f& position, ColorRGBA32 color, uint32_t layerMask, float size);
    void RemoveHalo(int handle);
    const std::vector<Halo>& GetHalos() const { return m_Halos; }
    void AddAsRenderNode(RenderNodeQueue& queue, int value) override;
    void Render(const CullResults& results, ShaderPassContext& context) override;

private:
    std::vector<Halo> m_Halos;
    Kovex::Material* m_Material = nullptr;
};

// The colour of a halo whose centre is at view depth z: it fades out as
// the camera comes within twice its size.
ColorRGBA32 HaloCloseFade(ColorRGBA32 color, float z, float size);
// The 21 strip vertices of a halo at its view position.
void WriteHaloVertices(const Vector3f& view, float size, ColorRGBA32 color, EffectVertex out[kHaloVertexCount]);

// Made by the graphics settings class's start-up and registered with the
// render manager; null before and after.
HaloManager* GetHaloManager();
void CreateHaloManager();
void DestroyHaloManager();
