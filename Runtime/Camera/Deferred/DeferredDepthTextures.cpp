/*
 * Fills depth and depth-normals textures in three ways: by resolving the bound depth buffer, by
 * drawing objects, and by running a combine shader. RenderForwardObjectsDepth draws into the
 * surfaces it is handed, so it has to run before ResolveDeferredDepth if the copy is to hold those
 * objects too. The other functions take a temporary from the render buffer pool, publish it in a
 * built-in slot of the render loop and hand it to the caller, who must see to its release. The
 * combine material is the only state kept between calls.
 */
#include "Runtime/Camera/Deferred/DeferredDepthTextures.h"

#include "Runtime/Camera/Base/BaseRenderer.h"
#include "Runtime/Camera/Culling/CullResults.h"
#include "Runtime/Camera/Effects/Blit.h"
#include "Runtime/Camera/RenderLoops/DrawBatcher.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Camera/RenderLoops/ReplacementPasses.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/GfxDevice/Base/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/Base/GraphicsCaps.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Shaders/Runtime/RuntimeShader.h"
#include "Runtime/Shaders/Runtime/ScriptMapper.h"
#include "Runtime/Shaders/Runtime/Shader.h"
#include "Runtime/Textures/GraphicsHelper.h"
#include "Runtime/Textures/RenderBufferManager.h"
#include "Runtime/Textures/RenderTexture.h"

namespace
{
const char* const kCombineDepthNormalsShaderName = "Hidden/Internal-CombineDepthNormals";
// Light modes of the light-mode table.
const int kDepthTexturesLightModePrePassBase = 6;
// Path indices of a shader's per-path sub-shaders.
const int kDepthTexturesForwardPath = 2;
const int kDepthTexturesPrePassPath = 3;
const int kDepthTexturesColorFormatARGB32 = 0;
const int kDepthTexturesColorFormatDepth = 1;
const int kDepthTexturesDepthFormat24 = 2;
const int kDepthTexturesLinear = 1;

// Set by the first successful combine and reused afterwards; null means the shader still has to be
// looked up.
Kovex::Material* g_CombineDepthNormalsMaterial = nullptr;

// A temporary of the camera's pixel size, point filtered and named.
RenderTexture* TakeDepthTexturesTemporary(const char* name, int depthFormat, int colorFormat, uint32_t flags)
{
    RenderBufferManager* pool = GetRenderBufferManager();
    RenderTexture* texture = pool != nullptr
                                 ? pool->GetTempBuffer(-1, -1, depthFormat, colorFormat, flags, kDepthTexturesLinear, 1)
                                 : nullptr;
    // Null stands for a missing pool as well as a failed allocation; callers give up on it before
    // they bind or publish anything.
    if (texture == nullptr)
        return nullptr;
    texture->SetFilterMode(0);
    texture->SetName(name);
    return texture;
}

// Index of the sub-shader that serves a path, or -1 when the shader or its runtime part is
// missing. The path is not range-checked, so pass only the path constants above.
int PathSubShader(const Shader* shader, int path)
{
    const Prismel::RuntimeShader* runtime = shader != nullptr ? shader->GetRuntimeShader() : nullptr;
    return runtime != nullptr ? runtime->pathSubShaders[path] : -1;
}
} // namespace

// The three outputs change together, after the copy is made. On another renderer or after a failed
// allocation they keep what the caller put there, so they must be initialised before the call.
void ResolveDeferredDepth(GfxDevice& device, RenderLoop& builtinOwner, int depthFormat, RenderTexture*& depthTexture,
                          TextureID& depthTextureID, bool& ownBuffer)
{
    // The other renderers sample the camera target's depth buffer through
    // the path's own texture.
    const int renderer = device.GetRenderer();
    if (renderer != kGfxRendererOpenGLES3x && renderer != kGfxRendererOpenGLCore)
        return;
    RenderTexture* copy = TakeDepthTexturesTemporary("Deferred Depth", depthFormat, kDepthTexturesColorFormatDepth,
                                                     kTempBufferDepthSurfaceFlag);
    if (copy == nullptr)
        return;
    // The temporary has to go back to the pool here: no output refers to it yet, so the caller
    // could not release it.
    if (!copy->Create())
    {
        GetRenderBufferManager()->ReleaseTempBuffer(copy);
        return;
    }
    SetBuiltinTexture(builtinOwner, kBuiltinSlotDeferredDepth, copy);
    device.ResolveDepthIntoTexture(copy->GetColorSurfaceHandle(), copy->GetDepthSurfaceHandle());
    depthTexture = copy;
    depthTextureID = copy->GetTextureID();
    ownBuffer = true;
}

// The surfaces given are what gets bound; the loop, target and size are
// not needed to bind them on the devices here.
void RenderForwardObjectsDepth(RenderLoop&, RenderTexture*, const dynamic_array<RenderObject>* leftovers,
                               RenderSurfaceHandle colorSurface, RenderSurfaceHandle depthSurface, int, int,
                               bool depthTextureRequested)
{
    if (leftovers == nullptr || leftovers->empty())
        return;
    // Points at the caller's list unless filtering is needed, which spares a copy. The filtered
    // array is declared outside the block below so that this pointer is still valid at the draw.
    const dynamic_array<RenderObject>* drawn = leftovers;
    dynamic_array<RenderObject> receivers(MemLabel::DynamicArray);
    if (!depthTextureRequested)
    {
        // Only the main light's screen-space shadows read this depth: what
        // does not receive shadows or has no forward pass adds nothing.
        receivers.reserve(leftovers->size() / 4);
        for (const RenderObject& object : *leftovers)
        {
            const BaseRenderer* renderer = object.node != nullptr ? object.node->renderer : nullptr;
            if (renderer != nullptr && renderer->GetReceiveShadows() &&
                PathSubShader(object.shader, kDepthTexturesForwardPath) != -1)
                receivers.push_back(object);
        }
        // Leaving before the surfaces are bound keeps the active render target as the caller had
        // it.
        if (receivers.empty())
            return;
        drawn = &receivers;
    }
    RenderSurfaceHandle colors[1] = {colorSurface};
    RenderTexture::SetActiveSurfaces(1, colors, depthSurface, nullptr, 0, -1, 0);
    GfxDevice& device = GetGfxDevice();
    // The bias is global device state, so it is put back to zero after the draw, or later passes
    // would inherit it. The reset is unconditional because zero is also right where no bias was
    // set.
    if (GetGraphicsCaps().needsForwardDepthBias)
        device.SetGlobalDepthBias(1.0f, 0.0f);
    ReplacementSettings settings;
    RenderDepthFromObjects(*drawn, settings, 1, GetDefaultPassContext());
    device.SetGlobalDepthBias(0.0f, 0.0f);
}

// Objects are submitted one at a time in the given order, without the batching of the normal
// loops. The returned texture is left active as the render target, and its release falls to the
// caller.
RenderTexture* RenderPrePassBaseDepth(RenderLoop& loop, const dynamic_array<RenderObject>& objects,
                                      const dynamic_array<int>& sortedIndices, ShaderPassContext& context)
{
    RenderTexture* texture = TakeDepthTexturesTemporary("Deferred BasePassDepth", kDepthTexturesDepthFormat24,
                                                        kDepthTexturesColorFormatDepth, 0);
    if (texture == nullptr)
        return nullptr;
    texture->Create();
    RenderTexture::SetActive(texture, 0, -1, 0);
    SetBuiltinTexture(loop, kBuiltinSlotBasePassDepth, texture);
    const float clearColor[4] = {0, 0, 0, 0};
    GraphicsHelper::Clear(7, clearColor, 1.0f, 0, &context.properties);
    GfxDevice& device = GetGfxDevice();
    // The view is the same for the whole pass and is set once; the world matrix follows per
    // object, just before its draw.
    device.SetViewMatrix(loop.worldToCamera);
    for (int index : sortedIndices)
    {
        // Stale or out-of-range indices are skipped, so the index list may be longer than the
        // object list.
        if (index < 0 || size_t(index) >= objects.size())
            continue;
        const RenderObject& object = objects[index];
        const int subShader = PathSubShader(object.shader, kDepthTexturesPrePassPath);
        // Past this test the shader's runtime part is known to exist, because PathSubShader
        // answers -1 without it. The unchecked GetRuntimeShader call below relies on that.
        if (subShader == -1 || object.node == nullptr || object.node->renderer == nullptr || object.material == nullptr)
            continue;
        const VisibleNode& node = *object.node;
        ApplyLODFade(device, context, node.lodFade);
        SetWorldTransformSign(device, (node.transformType & 4) != 0);
        const Prismel::SubShader& sub = object.shader->GetRuntimeShader()->GetSubShader(subShader);
        for (int p = 0; p < sub.GetPassCount(); ++p)
        {
            Prismel::Pass* pass = sub.GetPass(p);
            if (pass->lightMode != kDepthTexturesLightModePrePassBase)
                continue;
            // The result tells the renderer which vertex channels to feed. A null result drops
            // this pass only; the object's remaining passes are still tried.
            const ChannelAssigns* channels = object.material->ApplyPass(*pass, context, *object.shader, p);
            if (channels == nullptr)
                continue;
            device.SetWorldMatrixAndType(node.worldMatrix, node.transformType);
            node.renderer->Render(object.subsetIndex, *channels);
        }
    }
    return texture;
}

RenderTexture* RenderDepthNormalsCombine(RenderLoop& loop)
{
    // A failed lookup leaves the pointer null, so the next call tries again instead of remembering
    // the failure.
    if (g_CombineDepthNormalsMaterial == nullptr)
    {
        const ScriptMapper* mapper = GetScriptMapper();
        Shader* shader = mapper != nullptr ? mapper->FindShader(kCombineDepthNormalsShaderName) : nullptr;
        if (shader == nullptr)
            return nullptr;
        g_CombineDepthNormalsMaterial = Kovex::Material::CreateMaterial(*shader, 61);
        if (g_CombineDepthNormalsMaterial == nullptr)
            return nullptr;
    }
    RenderTexture* texture = TakeDepthTexturesTemporary("Camera DepthNormals", 0, kDepthTexturesColorFormatARGB32, 0);
    if (texture == nullptr)
        return nullptr;
    ShaderPassContext& context = GetDefaultPassContext();
    RenderTexture::SetActive(texture, 0, -1, 0);
    const float flatNormal[4] = {0.5f, 0.5f, 1.0f, 1.0f};
    GraphicsHelper::Clear(1, flatNormal, 1.0f, 0, &context.properties);
    BlitWithMaterial(nullptr, texture, g_CombineDepthNormalsMaterial, 0, false, -1, Vector2f(1, 1), Vector2f(0, 0));
    SetBuiltinTexture(loop, kBuiltinSlotDepthNormals, texture);
    static const FastPropertyName current(FastPropertyName::GetID("_CameraDepthNormalsTexture"));
    static const FastPropertyName last(FastPropertyName::GetID("_LastCameraDepthNormalsTexture"));
    // Both names get the same texture, so a shader reading either one sees the result of this
    // combine.
    context.properties.SetTexture(current, texture);
    context.properties.SetTexture(last, texture);
    return texture;
}

// Drops the pointer only; the next RenderDepthNormalsCombine looks the shader up and creates a
// material again.
void CleanupDepthNormalsCombineMaterial()
{
    g_CombineDepthNormalsMaterial = nullptr;
}
