/*
 * Carries out a convolution plan: for each planned draw it picks the cubes to read and write,
 * selects the blur or copy material, and draws the faces in the mask. Draw order matters, because
 * later draws read levels that earlier ones wrote. The cubes' filter modes change along the way,
 * and the plan's result decides how the source is left.
 */
#include "Runtime/Lighting/ReflectionProbes/CubemapConvolution.h"

#include "Runtime/Camera/PixelSpaceMatrices.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Lighting/ReflectionProbes/CubeFaceDrawing.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Textures/RenderTexture.h"

namespace
{
// Each face drawn lies this much lower in depth than the one before, counted through the whole
// plan. The first is at 1 - 1/65536; a face left out by the mask takes no step.
constexpr float kDepthStep = 1.0f / 65536.0f;

// The names the convolution sets, interned once.
struct ConvolutionNames
{
    FastPropertyName mainTex{FastPropertyName::GetID("_MainTex")}, level{FastPropertyName::GetID("_Level")},
        texel{FastPropertyName::GetID("_Texel")}, scale{FastPropertyName::GetID("_Scale")},
        radius{FastPropertyName::GetID("_Radius")};
};

const ConvolutionNames& Names()
{
    static const ConvolutionNames names;
    return names;
}
} // namespace

int ConvolveCubemap(RenderTexture* source, RenderTexture* scratch, bool copyFlag, int faceMask, int startLevel,
                    int endLevel, bool finish)
{
    if (source == nullptr || scratch == nullptr)
        return -1;
    Kovex::Material* blur = GetCubeMaterial(CubeShader::kBlur);
    Kovex::Material* copy = GetCubeMaterial(CubeShader::kCopy);
    if (blur == nullptr || copy == nullptr)
        return -1;
    const CubeConvolutionPlan plan = PlanCubemapConvolution(source->GetDataWidth(), source == scratch, copyFlag,
                                                            faceMask, startLevel, endLevel, finish);
    source->SetFilterMode(0);
    scratch->SetFilterMode(0);
    GfxDevice& device = GetGfxDevice();
    // Only a call that opened the frame closes it, so the convolution can also run inside a frame
    // already begun.
    const bool beginFrame = !device.IsInsideFrame();
    if (beginFrame)
        device.BeginFrame();
    {
        // The block ends before EndFrame, so the saved matrices' lifetime ends while the frame is
        // still open.
        SavedDeviceMatrices saved(device);
        CubePassContext context;
        float depth = 0.99998474f;
        bool readsTrilinear = false;
        for (const CubeConvolutionDraw& draw : plan.draws)
        {
            // The final draws sample at fractional levels, which need a mix of two neighbouring
            // levels. The switch happens once and isn't undone, which works because the plan puts
            // these draws last.
            if (draw.trilinear && !readsTrilinear)
            {
                scratch->SetFilterMode(2);
                readsTrilinear = true;
            }
            RenderTexture* read = draw.readsScratch ? scratch : source;
            RenderTexture* write = draw.writesScratch ? scratch : source;
            context.UseMaterial(draw.kind == CubeConvolutionDraw::kBlur ? *blur : *copy);
            for (int face = 0; face < 6; ++face)
            {
                if ((draw.faceMask & (1 << face)) == 0)
                    continue;
                // All values are set anew for every face, as drawing a face empties the sheet.
                context.properties.SetTexture(Names().mainTex, read);
                context.properties.SetFloat(Names().level, draw.readLevel, false);
                if (draw.kind == CubeConvolutionDraw::kBlur)
                {
                    context.properties.SetFloat(Names().texel, draw.texel, false);
                    context.properties.SetFloat(Names().scale, 1.0f, false);
                    context.properties.SetFloat(Names().radius, 3.0f, false);
                }
                DrawCubeFace(device, context, write, draw.writeLevel, face, depth);
                depth -= kDepthStep;
            }
        }
        RenderTexture::SetActive(nullptr, 0, -1, 0);
    }
    if (beginFrame)
        device.EndFrame();
    // With any other result the source keeps filter mode 0 from above.
    if (plan.result == 1)
        source->SetFilterMode(2);
    return plan.result;
}
