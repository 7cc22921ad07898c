/*
 * Connects the probe manager to the forward loop. For each renderer the find hook fetches a blend
 * record and reports whether it differs from the last one; the apply hook then writes the stored
 * record into the device's built-in parameters. The two share that record through file-level
 * state, so find has to run before apply. The list hook forgets the last record, and registration
 * installs all of these functions.
 */
#include "Runtime/Lighting/ReflectionProbes/ForwardReflections.h"

#include <cstring>

#include "Runtime/Camera/RenderLoops/ForwardReflectionHooks.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GfxDevice/Base/BuiltinShaderParamNames.h"
#include "Runtime/GfxDevice/Base/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Lighting/ReflectionProbes/ReflectionProbes.h"
#include "Runtime/Lighting/RenderSettings.h"
#include "Runtime/Shaders/Runtime/RuntimeShader.h"
#include "Runtime/Shaders/ShaderTexture.h"
#include "Runtime/Textures/Cubemap.h"

namespace
{
// The values are built-in parameters of the device.
struct SpecCubeParams
{
    int texture, hdr, boxMin, boxMax, position;
};

const SpecCubeParams& SpecCubeParamsOf(int slot)
{
    // The names are looked up once, on the first call, and the indices kept from then on. A
    // negative index makes the setter skip that value.
    static const SpecCubeParams params[2] = {
        {FindBuiltinTextureParam("kovex_SpecCube0"), FindBuiltinVectorParam("kovex_SpecCube0_HDR"),
         FindBuiltinVectorParam("kovex_SpecCube0_BoxMin"), FindBuiltinVectorParam("kovex_SpecCube0_BoxMax"),
         FindBuiltinVectorParam("kovex_SpecCube0_ProbePosition")},
        {FindBuiltinTextureParam("kovex_SpecCube1"), FindBuiltinVectorParam("kovex_SpecCube1_HDR"),
         FindBuiltinVectorParam("kovex_SpecCube1_BoxMin"), FindBuiltinVectorParam("kovex_SpecCube1_BoxMax"),
         FindBuiltinVectorParam("kovex_SpecCube1_ProbePosition")}};
    return params[slot];
}

// The record applied last in the current list; re-applied only on change.
ReflectionProbeBlendData g_LastApplied;
bool g_HasLastApplied = false;

void BeginReflectionList()
{
    // Clearing the flag is enough: the first renderer of a list is then reported as changed, even
    // if its record equals the last one of the list before.
    g_HasLastApplied = false;
}

bool FindRendererReflections(BaseRenderer& renderer)
{
    ReflectionProbeBlendData data;
    GetReflectionProbes().GetRendererBlendData(renderer, data);
    // Compares bytes, not numbers, so 0 and -0 count as different. That costs no more than one
    // extra apply.
    if (g_HasLastApplied && std::memcmp(&data, &g_LastApplied, sizeof(data)) == 0)
        return false;
    g_LastApplied = data;
    g_HasLastApplied = true;
    return true;
}

void ApplyRendererReflections(ShaderPassContext& context)
{
    // Takes no renderer, because the record to apply is the one the last successful find stored.
    SetReflectionProbeShaderValues(g_LastApplied, context);
}

void UpdateReflectionProbes()
{
    GetReflectionProbes().Update();
}

// Without a cubemap the manager falls back to the built-in black cube.
void HandOverDefaultReflection(Cubemap* cubemap, float intensity)
{
    GetReflectionProbes().SetDefaultReflection(cubemap != nullptr ? cubemap->GetTextureID() : 0, intensity);
}
} // namespace

void SetReflectionProbeShaderValues(const ReflectionProbeBlendData& data, ShaderPassContext&)
{
    BuiltinShaderParamValues& builtins = GetGfxDevice().GetBuiltinParamValues();
    for (int i = 0; i < 2; ++i)
    {
        const ProbeSlot& slot = data.slots[i];
        const SpecCubeParams& params = SpecCubeParamsOf(i);
        const Vector3f lo = slot.boxCenter - slot.boxExtents, hi = slot.boxCenter + slot.boxExtents;
        if (params.texture >= 0)
        {
            builtins.textures[params.texture].texture = slot.textureID;
            builtins.textures[params.texture].dimension = kTexDimCube;
        }
        // The fourth components carry extra values: the blend weight goes with slot 0's lower
        // corner, where slot 1 has a fixed 1, and the box projection value goes with the probe
        // position. An infinite box around a finite centre gives corners at minus and plus
        // infinity.
        const Vector4f values[4] = {slot.hdrDecode, Vector4f(lo.x, lo.y, lo.z, i == 0 ? data.blendWeight : 1.0f),
                                    Vector4f(hi.x, hi.y, hi.z, 1.0f),
                                    Vector4f(slot.position.x, slot.position.y, slot.position.z, slot.boxProjection)};
        // In the same order as the values above, since the loop pairs them by position.
        const int indices[4] = {params.hdr, params.boxMin, params.boxMax, params.position};
        for (int k = 0; k < 4; ++k)
            if (indices[k] >= 0)
                builtins.vectors[indices[k]] = values[k];
    }
}

void RegisterReflectionProbes()
{
    ForwardReflectionHooks hooks;
    hooks.findRendererValues = &FindRendererReflections;
    hooks.applyRendererValues = &ApplyRendererReflections;
    hooks.beginList = &BeginReflectionList;
    SetForwardReflectionHooks(hooks);
    SetDefaultReflectionHandler(&HandOverDefaultReflection);
    // The current set is read, one entry changed and the whole set written back, so the other
    // camera functions stay as they were.
    CameraRenderFunctions functions = GetRenderManager().GetCameraRenderFunctions();
    functions.updateReflectionProbes = &UpdateReflectionProbes;
    GetRenderManager().SetCameraRenderFunctions(functions);
}
