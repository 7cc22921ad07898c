/*
 * Keeps one material per cube shader and draws single cube faces with it. A caller fetches a
 * material, makes its pass current through the context, fills the context's sheet and then draws a
 * face, which uses up the sheet. The pass and its channels stay in the context from one face to
 * the next.
 */
#include "Runtime/Lighting/ReflectionProbes/CubeFaceDrawing.h"

#include "Runtime/Camera/PixelSpaceMatrices.h"
#include "Runtime/GfxDevice/Base/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Objects/PPtr.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Shaders/ProgramParameterValues.h"
#include "Runtime/Shaders/Runtime/RuntimeShader.h"
#include "Runtime/Shaders/Runtime/ScriptMapper.h"
#include "Runtime/Shaders/Runtime/Shader.h"
#include "Runtime/Textures/RenderTexture.h"

namespace
{
// Corner directions c0..c3 of each face, +x, -x, +y, -y, +z, -z.
const float kCubeFaceCorners[6][4][3] = {
    {{1, 1, 1}, {1, 1, -1}, {1, -1, -1}, {1, -1, 1}}, {{-1, 1, -1}, {-1, 1, 1}, {-1, -1, 1}, {-1, -1, -1}},
    {{-1, 1, -1}, {1, 1, -1}, {1, 1, 1}, {-1, 1, 1}}, {{-1, -1, 1}, {1, -1, 1}, {1, -1, -1}, {-1, -1, -1}},
    {{-1, 1, 1}, {1, 1, 1}, {1, -1, 1}, {-1, -1, 1}}, {{1, 1, -1}, {-1, 1, -1}, {-1, -1, -1}, {1, -1, -1}},
};

const char* CubeShaderName(CubeShader shader)
{
    switch (shader)
    {
    case CubeShader::kBlend:
        return "Hidden/CubeBlend";
    case CubeShader::kCopy:
        return "Hidden/CubeCopy";
    case CubeShader::kBlur:
        return "Hidden/CubeBlur";
    }
    return "";
}
} // namespace

Kovex::Material* GetCubeMaterial(CubeShader which)
{
    // Kept by instance ID: a material or shader destroyed with the scene
    // data is made again from the shader found then.
    static PPtr<Kovex::Material> kept[3];
    // The enum's value is the index here, so the array needs an entry for each enumerator.
    PPtr<Kovex::Material>& slot = kept[int(which)];
    Kovex::Material* material = slot;
    // A material that has outlived its shader counts as gone and is replaced in the slot below.
    if (material != nullptr && material->GetShader() != nullptr)
        return material;
    const ScriptMapper* mapper = GetScriptMapper();
    Shader* shader = mapper != nullptr ? mapper->FindShader(CubeShaderName(which)) : nullptr;
    if (shader == nullptr)
        return nullptr;
    material = Kovex::Material::CreateMaterial(*shader, 61);
    slot = PPtr<Kovex::Material>(material);
    return material;
}

CubePassContext::CubePassContext() : properties(MemLabel::TempAlloc) {}

void CubePassContext::UseMaterial(Kovex::Material& next)
{
    // Only the address is compared, so values changed on the material already in use don't reach
    // the device through this call. Whatever varies from draw to draw goes into the sheet instead.
    if (material == &next)
        return;
    material = &next;
    channels = next.SetPass(0, GetDefaultPassContext(), 0);
}

void DrawCubeFace(GfxDevice& device, CubePassContext& context, RenderTexture* target, int mip, int face, float depth)
{
    RenderTexture::SetActive(target, mip, face, 0);
    // No device here asks for a clear before drawing into a target.
    LoadUnitOrthoMatrix(false, device, -1.0f, 100.0f);
    device.SetWorldMatrix(Matrix4x4f::identity);
    ApplyPropertySheet(device, context.properties);
    // Emptied before the early return below, so a face that isn't drawn leaves no values behind
    // for the next one.
    context.properties.Clear(true);
    if (context.channels == nullptr)
        return;
    const float(&c)[4][3] = kCubeFaceCorners[face];
    const float positions[4][2] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    // Pairs each position with a face corner: (0,0) takes c0, (0,1) c3, (1,1) c2 and (1,0) c1. On
    // face 0 the vertex at (0,1) thus looks along (1,-1,1). Positions and corners have to change
    // together, or the face comes out turned or mirrored.
    const int corners[4] = {0, 3, 2, 1};
    device.ImmediateBegin(kPrimitiveQuads, context.channels);
    for (int v = 0; v < 4; ++v)
    {
        const float* d = c[corners[v]];
        device.ImmediateTexCoord(0, d[0], d[1], d[2]);
        device.ImmediateVertex(positions[v][0], positions[v][1], depth);
    }
    device.ImmediateEnd();
}
