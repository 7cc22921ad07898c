// The albedo and emission of a realtime-GI system in its lightmap UV space:
// every renderer of the system is drawn with its material's Meta pass (a
// pass that places vertices at their lightmap UVs and writes albedo or
// emission) into a small temporary target, read back and cleaned up (empty
// texels filled from their neighbours, optional 2 x 2 box halving) into the
// caller's RGBA8 buffer. The realtime GI runtime asks for it per system and
// hands the result to the solver.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/Core/Math/Vector4.h"

namespace Kovex
{
class Material;
}

// One renderer of the request: its place in the system's UV space, and a
// second scale and offset carried for terrain chunks (not read here).
struct GIAlbedoRequest
{
    int32_t rendererID = 0;
    Vector4f lightmapST = Vector4f(1, 1, 0, 0);
    Vector4f terrainST = Vector4f(1, 1, 0, 0);
};
static_assert(sizeof(GIAlbedoRequest) == 36, "an albedo request entry is 36 bytes");

// Request flags.
enum : uint32_t
{
    kGIRenderAlbedo = 1,
    kGIRenderRealtimeEmission = 2,
    kGIRenderBakedEmission = 4,
    // Vertices placed by their baked lightmap UVs (UV1), else by UV2.
    kGIRenderUseBakedUVs = 8,
};

enum GIRenderMode : int
{
    kGIRenderModeAlbedo = 0,
    kGIRenderModeEmission = 1,
};

// Bits of a material's GI flags; black emission cancels the other two.
enum : uint32_t
{
    kMaterialRealtimeEmissive = 1,
    kMaterialBakedEmissive = 2,
    kMaterialEmissiveIsBlack = 4,
};

bool IsRealtimeEmissive(uint32_t materialFlags);
bool IsBakedEmissive(uint32_t materialFlags);

// The index of the Meta pass of the material's shader in its active
// sub-shader (searched from the last pass), or -1.
int FindMetaPass(const Kovex::Material* material);

// Draws the entries with their Meta passes into the current target.
void RenderAlbedoAndEmission(uint32_t flags, const GIAlbedoRequest* entries, size_t count, GIRenderMode mode);

// Render, read back and (with postProcess) dilate and halve one system's
// albedo or emission into out, which holds width x height x 4 bytes.
// systemIDs, when given, holds one ID per texel of the full size and keeps
// dilation inside each system. False without a device (albedo), without a
// temporary target or when the read-back fails.
bool RenderGIAlbedo(int width, int height, const GIAlbedoRequest* entries, size_t count, uint8_t* out,
                    int downsampleCount, int dilationPasses, uint32_t flags, bool postProcess,
                    const int32_t* systemIDs);
bool RenderGIEmission(int width, int height, const GIAlbedoRequest* entries, size_t count, uint8_t* out,
                      int downsampleCount, int dilationPasses, uint32_t flags, bool postProcess,
                      const int32_t* systemIDs);

// The clean-up of a read-back RGBA8 image of width x height: dilationPasses
// fills of empty (alpha 0) texels from their neighbours, then
// downsampleCount halvings; out receives the final size's bytes.
void DilateAndDownsample(const uint8_t* image, int width, int height, int downsampleCount, int dilationPasses,
                         uint8_t* out, const int32_t* systemIDs);
