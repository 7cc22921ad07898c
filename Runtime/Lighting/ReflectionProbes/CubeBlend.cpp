/*
 * Walks the target's mip chain from full width down to one texel and draws six quads per level,
 * all with one material. The two cubes and the weight are set on the material once, while the
 * level travels with each draw.
 */
#include "Runtime/Lighting/ReflectionProbes/CubeBlend.h"

#include <algorithm>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Lighting/ReflectionProbes/CubeFaceDrawing.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Textures/RenderTexture.h"

bool CubeBlend(Texture* a, Texture* b, RenderTexture* target, float weight)
{
    Kovex::Material* material = GetCubeMaterial(CubeShader::kBlend);
    if (material == nullptr || a == nullptr || b == nullptr || target == nullptr)
        return false;
    static const FastPropertyName texA(FastPropertyName::GetID("_TexA")), texB(FastPropertyName::GetID("_TexB")),
        value(FastPropertyName::GetID("_value")), level(FastPropertyName::GetID("_Level"));
    material->SetTexture(texA, a, a->GetInstanceID());
    material->SetTexture(texB, b, b->GetInstanceID());
    material->SetFloat(value, std::clamp(weight, 0.0f, 1.0f));
    GfxDevice& device = GetGfxDevice();
    CubePassContext context;
    // Applies the pass once for all the draws, so the material's values have to be set before it.
    context.UseMaterial(*material);
    int mip = 0;
    // A target 128 wide has 8 levels, 128 down to 1, which makes 48 quads.
    for (int size = target->GetDataWidth(); size > 0; size >>= 1, ++mip)
        for (int face = 0; face < 6; ++face)
        {
            // Set again for each face, since DrawCubeFace empties the sheet after every use.
            context.properties.SetFloat(level, float(mip), false);
            DrawCubeFace(device, context, target, mip, face, 0.99998474f);
        }
    RenderTexture::SetActive(nullptr, 0, -1, 0);
    return true;
}
