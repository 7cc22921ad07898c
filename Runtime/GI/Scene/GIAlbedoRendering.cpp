/*
 * Renders Meta passes on the graphics device, reads the pixels back and finishes them on the CPU.
 * The albedo and emission entry points share one path and differ in the mode they pass:
 * RenderGIToImage prepares the target and device state, RenderAlbedoAndEmission draws into it
 * twice, and DilateAndDownsample then works on plain memory. Alpha links the two halves: the
 * target is cleared to alpha 0, and a texel still at 0 after drawing counts as empty and may be
 * filled from its neighbours. The drawing relies on the global device and the default pass
 * context, so the Meta values have to be set there before a pass is bound.
 */
#include "Runtime/GI/Scene/GIAlbedoRendering.h"

#include <cstring>
#include <utility>
#include <vector>

#include "Runtime/Camera/RenderLoops/DrawBatcher.h"
#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Memory/MemoryMacros.h"
#include "Runtime/Core/Modules/EngineModuleInterfaces.h"
#include "Runtime/GfxDevice/Base/FastPropertyName.h"
#include "Runtime/GfxDevice/Base/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GI/Scene/GIInputHashes.h"
#include "Runtime/Lighting/LightmapSettings.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Meshes/MeshDrawing.h"
#include "Runtime/Objects/BaseObject.h"
#include "Runtime/Renderers/MeshRenderer.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Shaders/Runtime/RuntimeShader.h"
#include "Runtime/Shaders/Runtime/Shader.h"
#include "Runtime/Textures/RenderBufferManager.h"
#include "Runtime/Textures/RenderTexture.h"

namespace
{
// The light mode of a Meta pass (the "META" entry of the light-mode table).
constexpr int32_t kLightModeMeta = 11;
constexpr uint32_t kClearColorDepthStencil = 7;
constexpr int kTextureFormatARGB32 = 5;
// Work buffers up to this size stay on the stack.
constexpr size_t kStackWorkBytes = 1999;

Kovex::Material* ResolveMaterial(int32_t instanceID)
{
    // An ID of 0 is an empty material slot, and the cast also gives null for an object of another
    // type. The drawing loop treats both like a material without a Meta pass and falls back to the
    // default material.
    if (instanceID == 0)
        return nullptr;
    return dynamic_cast<Kovex::Material*>(InstanceIDToObject(instanceID));
}

void SetGILightmapSTVectors(GfxDevice& device, const Vector4f& st)
{
    // Both names receive the same scale and offset, so the rectangle does not depend on which of
    // the two a pass reads.
    SetBuiltinVectorByName(device, "kovex_LightmapST", st);
    SetBuiltinVectorByName(device, "kovex_DynamicLightmapST", st);
}

void SetMetaPassValues(uint32_t flags, GIRenderMode mode, ShaderPassContext& context)
{
    // Function-local statics, so the name lookups run only on the first call.
    static const FastPropertyName vertexControl(FastPropertyName::GetID("kovex_MetaVertexControl"));
    static const FastPropertyName fragmentControl(FastPropertyName::GetID("kovex_MetaFragmentControl"));
    static const FastPropertyName oneOverBoost(FastPropertyName::GetID("kovex_OneOverOutputBoost"));
    static const FastPropertyName maxOutput(FastPropertyName::GetID("kovex_MaxOutputValue"));
    static const FastPropertyName linearSpace(FastPropertyName::GetID("kovex_UseLinearSpace"));
    ShaderPropertySheet& global = context.properties;
    // Exactly one of x and y is 1: x selects the baked UVs, y the other set.
    global.SetVector(vertexControl, (flags & kGIRenderUseBakedUVs) != 0 ? Vector4f(1, 0, 0, 0) : Vector4f(0, 1, 0, 0),
                     false);
    // Albedo mode switches the albedo output on even without its flag, while the emission output
    // follows the flags alone. For example, flags 12 (baked emission and baked UVs) in emission
    // mode give a vertex control of (1, 0) and a fragment control of (0, 1).
    const float albedo = ((flags & kGIRenderAlbedo) != 0 || mode == kGIRenderModeAlbedo) ? 1.0f : 0.0f;
    const float emission = (flags & (kGIRenderRealtimeEmission | kGIRenderBakedEmission)) != 0 ? 1.0f : 0.0f;
    global.SetVector(fragmentControl, Vector4f(albedo, emission, 0, 0), false);
    const LightmapSettings* settings = GetLightmapSettings();
    // Without lightmap settings the boost counts as 1 and the shader's factor is neutral; a boost
    // of 2 gives 0.5.
    const float boost = settings != nullptr ? settings->GetGISettings().m_AlbedoBoost : 1.0f;
    global.SetFloat(oneOverBoost, 1.0f / boost, false);
    global.SetFloat(maxOutput, 0.97f, false);
    global.SetFloat(linearSpace, GetActiveColorSpace() == 1 ? 1.0f : 0.0f, false);
}

bool DrawsInMode(const Kovex::Material& material, uint32_t flags, GIRenderMode mode)
{
    // The material filter applies to emission only. With flags 2, material bits 1 are drawn, bits
    // 2 are skipped as baked only, and bits 5 are skipped because the black bit cancels the
    // realtime one. A skipped material writes nothing, so texels that only it covers stay at alpha
    // 0.
    if (mode != kGIRenderModeEmission)
        return true;
    const uint32_t materialFlags = material.GetLightmapFlags();
    return ((flags & kGIRenderRealtimeEmission) != 0 && IsRealtimeEmissive(materialFlags)) ||
           ((flags & kGIRenderBakedEmission) != 0 && IsBakedEmissive(materialFlags));
}

// Two equal buffers of width x height texels, on the stack when small.
class DilationBuffers
{
public:
    explicit DilationBuffers(size_t bytes)
    {
        // The limit applies to one buffer, not to the pair: 22 x 22 texels need 1936 bytes and
        // stay on the stack, 23 x 23 need 2116 and go to the heap. There one block holds both
        // halves, so a single free is enough.
        if (bytes > kStackWorkBytes)
        {
            m_Heap = static_cast<uint8_t*>(KOVEX_MALLOC_ALIGNED(MemLabel::TempAlloc, bytes * 2, 16));
            a = m_Heap;
            b = m_Heap + bytes;
        }
        else
        {
            a = m_StackA;
            b = m_StackB;
        }
    }
    ~DilationBuffers()
    {
        // Only m_Heap decides what is freed; it stays null when the stack arrays are in use.
        if (m_Heap != nullptr)
            KOVEX_FREE(MemLabel::TempAlloc, m_Heap);
    }
    // A copy would free the same heap block twice, or point into the stack arrays of another
    // object.
    DilationBuffers(const DilationBuffers&) = delete;
    DilationBuffers& operator=(const DilationBuffers&) = delete;

    uint8_t* a = nullptr;
    uint8_t* b = nullptr;

private:
    uint8_t* m_Heap = nullptr;
    alignas(16) uint8_t m_StackA[kStackWorkBytes + 1];
    alignas(16) uint8_t m_StackB[kStackWorkBytes + 1];
};

// Reads only from one buffer and writes only to the other, which therefore must not overlap.
// Texels filled in this pass are not seen as neighbours until the next one, so filled areas grow
// by one texel per pass in every direction, whatever the scan order.
void DilatePass(const uint8_t* from, uint8_t* to, int width, int height, const int32_t* systemIDs)
{
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            const size_t index = size_t(y) * size_t(width) + size_t(x);
            const uint8_t* texel = from + index * 4;
            uint8_t* target = to + index * 4;
            // Covered texels are copied unchanged, so dilation never alters what was rendered.
            if (texel[3] != 0)
            {
                std::memcpy(target, texel, 4);
                continue;
            }
            float sumAlpha = 0.0f;
            float sum[3] = {0, 0, 0};
            int filled = 0;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                {
                    const int nx = x + dx, ny = y + dy;
                    // Leaves out the texel itself and positions outside the image; there is no
                    // wrap-around at the borders.
                    if ((dx == 0 && dy == 0) || nx < 0 || ny < 0 || nx >= width || ny >= height)
                        continue;
                    const size_t neighbour = size_t(ny) * size_t(width) + size_t(nx);
                    // Keeps colours from bleeding across the border between two systems packed
                    // next to each other. The IDs are indexed with this image's width, so dilation
                    // has to run before any halving.
                    if (systemIDs != nullptr && systemIDs[neighbour] != systemIDs[index])
                        continue;
                    const uint8_t* n = from + neighbour * 4;
                    if (n[3] == 0)
                        continue;
                    const float a = float(n[3]) / 255.0f;
                    for (int c = 0; c < 3; ++c)
                        sum[c] += a * float(n[c]) / 255.0f;
                    sumAlpha += a;
                    ++filled;
                }
            if (filled == 0)
            {
                // The target holds uninitialised bytes or an older pass, so an unfilled texel has
                // to be zeroed explicitly to stay empty. A later pass may still reach it.
                std::memset(target, 0, 4);
                continue;
            }
            // The colour is an average weighted by alpha. Neighbours with red 200 at alpha 255 and
            // red 100 at alpha 51 give (200 + 20) / 1.2, stored as 183. The divisor cannot be
            // zero, since each counted neighbour has a non-zero alpha.
            for (int c = 0; c < 3; ++c)
                target[c] = uint8_t(sum[c] / sumAlpha * 255.0f);
            // Alpha is averaged over the filled neighbours, not over all eight, so a single opaque
            // neighbour makes this texel fully opaque.
            target[3] = uint8_t(sumAlpha / float(filled) * 255.0f);
        }
}

// Halves width and height in place with a 2 x 2 box filter.
void HalveImage(uint8_t* image, int& width, int& height)
{
    // An odd last column or row is dropped (5 becomes 2), and a side of 1 becomes 0. Working in
    // place is possible because the packed target position never runs ahead of the source texels
    // still to be read.
    const int halfWidth = width / 2, halfHeight = height / 2;
    for (int y = 0; y < halfHeight; ++y)
        for (int x = 0; x < halfWidth; ++x)
        {
            const uint8_t* row0 = image + (size_t(2 * y) * size_t(width) + size_t(2 * x)) * 4;
            const uint8_t* row1 = row0 + size_t(width) * 4;
            uint8_t* target = image + (size_t(y) * size_t(halfWidth) + size_t(x)) * 4;
            // Each channel is a plain average rounded down, alpha included: 255, 255, 255 and 0
            // give 191. Empty texels pull the colour towards black, an effect that dilating
            // beforehand reduces.
            for (int c = 0; c < 4; ++c)
                target[c] = uint8_t((unsigned(row0[c]) + row0[4 + c] + row1[c] + row1[4 + c]) / 4);
        }
    // Written back only now, because the loops need the old width as the source stride.
    width = halfWidth;
    height = halfHeight;
}

bool RenderGIToImage(GIRenderMode mode, int width, int height, const GIAlbedoRequest* entries, size_t count,
                     uint32_t flags, std::vector<uint8_t>& image)
{
    if (width <= 0 || height <= 0)
        return false;
    image.assign(size_t(width) * size_t(height) * 4, 0);
    GfxDevice& device = GetGfxDevice();
    // A frame is opened only when none is running, and the same flag decides on both later exits
    // whether to end it, so a caller's own frame stays open.
    const bool beginFrame = !device.IsInsideFrame();
    if (beginFrame)
        device.BeginFrame();
    RenderBufferManager* pool = GetRenderBufferManager();
    RenderTexture* target = pool != nullptr ? pool->GetTempBuffer(width, height, 0, kRTFormatDefault, 0,
                                                                  mode == kGIRenderModeEmission ? 1 : 0, 1)
                                            : nullptr;
    // A buffer that cannot be created goes back to the pool first; clearing the pointer then leads
    // into the same failure exit as having no buffer at all.
    if (target != nullptr && !target->IsCreated() && !target->Create())
    {
        pool->ReleaseTempBuffer(target);
        target = nullptr;
    }
    if (target == nullptr)
    {
        if (beginFrame)
            device.EndFrame();
        return false;
    }
    RenderTexture::SetActive(target);
    const float clearColor[4] = {0, 0, 0, 0};
    device.Clear(kClearColorDepthStencil, clearColor, 1.0f, 0);
    // The three matrices are shared device state, saved here and put back after the read-back.
    const Matrix4x4f view = device.GetViewMatrix();
    const Matrix4x4f world = device.GetWorldMatrix();
    const Matrix4x4f projection = device.GetProjectionMatrix();
    Matrix4x4f ortho;
    // Maps the 0 to 1 UV square onto the whole target. With identity view and world matrices, a
    // vertex placed at its lightmap UV lands on the matching texel.
    ortho.SetOrtho(0, 1, 0, 1, -1, 1);
    device.SetProjectionMatrix(ortho);
    device.SetViewMatrix(Matrix4x4f::identity);
    device.SetWorldMatrix(Matrix4x4f::identity);
    RenderAlbedoAndEmission(flags, entries, count, mode);
    // Once more as lines so thin triangles still reach the texels they touch.
    const bool wireframe = device.GetWireframe();
    device.SetWireframe(true);
    RenderAlbedoAndEmission(flags, entries, count, mode);
    device.SetWireframe(wireframe);
    const GfxReadbackImage readback{width, height, width * 4, kTextureFormatARGB32, image.data()};
    // The read-back has to come before the buffer is released, since the pool may hand it out
    // again.
    const bool read = device.ReadbackImage(readback, 0, 0, width, height, 0, 0);
    device.SetViewMatrix(view);
    device.SetWorldMatrix(world);
    device.SetProjectionMatrix(projection);
    pool->ReleaseTempBuffer(target);
    if (beginFrame)
        device.EndFrame();
    // Turns the A, R, G, B byte order of the read-back into R, G, B, A: 255, 10, 20, 30 becomes
    // 10, 20, 30, 255. Dilation depends on this, as it looks for alpha in the fourth byte.
    for (size_t i = 0; i < image.size(); i += 4)
    {
        const uint8_t alpha = image[i];
        image[i] = image[i + 1];
        image[i + 1] = image[i + 2];
        image[i + 2] = image[i + 3];
        image[i + 3] = alpha;
    }
    // Leaves no target active instead of the one from before the call, so a caller that was
    // rendering to its own target has to activate it again.
    RenderTexture::SetActive(nullptr);
    return read;
}

bool RenderAndPostProcess(GIRenderMode mode, int width, int height, const GIAlbedoRequest* entries, size_t count,
                          uint8_t* out, int downsampleCount, int dilationPasses, uint32_t flags, bool postProcess,
                          const int32_t* systemIDs)
{
    std::vector<uint8_t> image;
    // On failure out is left untouched.
    if (!RenderGIToImage(mode, width, height, entries, count, flags, image))
        return false;
    if (postProcess)
        DilateAndDownsample(image.data(), width, height, downsampleCount, dilationPasses, out, systemIDs);
    else
        std::memcpy(out, image.data(), image.size());
    return true;
}
} // namespace

bool IsRealtimeEmissive(uint32_t materialFlags)
{
    return (materialFlags & kMaterialRealtimeEmissive) != 0 && (materialFlags & kMaterialEmissiveIsBlack) == 0;
}

bool IsBakedEmissive(uint32_t materialFlags)
{
    return (materialFlags & kMaterialBakedEmissive) != 0 && (materialFlags & kMaterialEmissiveIsBlack) == 0;
}

int FindMetaPass(const Kovex::Material* material)
{
    const Shader* shader = material != nullptr ? material->GetShader() : nullptr;
    const Prismel::RuntimeShader* runtime = shader != nullptr ? shader->GetRuntimeShader() : nullptr;
    // Null materials, missing shaders and an active index out of range all end in -1, so callers
    // can pass an unresolved slot without checking it first.
    if (runtime == nullptr || runtime->activeSubShader < 0 || runtime->activeSubShader >= runtime->GetSubShaderCount())
        return -1;
    const Prismel::SubShader& subShader = runtime->GetActiveSubShader();
    // With several Meta passes the last one wins: at indices 1 and 3, the result is 3.
    for (int i = subShader.GetPassCount() - 1; i >= 0; --i)
        if (subShader.GetPass(i)->lightMode == kLightModeMeta)
            return i;
    return -1;
}

void RenderAlbedoAndEmission(uint32_t flags, const GIAlbedoRequest* entries, size_t count, GIRenderMode mode)
{
    Kovex::Material* defaultMaterial = Kovex::Material::GetDefaultMaterial();
    // Looked up once for all entries; it is -1 when the default material has no Meta pass either.
    const int defaultPass = FindMetaPass(defaultMaterial);
    ShaderPassContext& context = GetDefaultPassContext();
    // Flags and mode hold for the whole call, so the values are set once, before the first SetPass
    // receives the context.
    SetMetaPassValues(flags, mode, context);
    GfxDevice& device = GetGfxDevice();
    std::vector<std::pair<Kovex::Material*, int>> slots;
    for (size_t e = 0; e < count; ++e)
    {
        const GIAlbedoRequest& entry = entries[e];
        MeshRenderer* renderer = FindLiveMeshRenderer(entry.rendererID);
        if (renderer == nullptr)
            continue;
        // The vector is shared by all entries to reuse its storage, so it has to be emptied for
        // each renderer. Every slot pairs a material with the subset of the mesh it draws.
        slots.clear();
        for (int i = 0; i < renderer->GetMaterialCount(); ++i)
            slots.emplace_back(ResolveMaterial(renderer->GetMaterialID(i)), renderer->GetSubsetIndex(i));
        Mesh* mesh = renderer->GetCachedMesh();
        if (mesh == nullptr || slots.empty())
            continue;
        Mesh* additional = renderer->GetAdditionalVertexStreams();
        // The rectangle belongs to the renderer, so all of its slots draw with the same scale and
        // offset.
        SetGILightmapSTVectors(device, entry.lightmapST);
        for (const auto& [slotMaterial, subMesh] : slots)
        {
            Kovex::Material* material = slotMaterial;
            int pass = FindMetaPass(material);
            if (pass < 0)
            {
                // Material and pass change together, because a pass index means something only for
                // the shader it was found in.
                material = defaultMaterial;
                pass = defaultPass;
            }
            if (material == nullptr || pass < 0)
            {
                ConsolePrint("GI: material does not have Meta pass, and could not find default material. Object "
                             "will not be affecting GI.\n");
                continue;
            }
            // Tested after the fallback, so for a replaced slot the flags of the default material
            // decide.
            if (!DrawsInMode(*material, flags, mode))
                continue;
            // Not null here: FindMetaPass returns an index only for a material that has a shader.
            const Shader* shader = material->GetShader();
            const ChannelAssigns* channels = material->SetPass(pass, context, shader->GetActiveSubShaderIndex());
            // Without channel assignments there is nothing to feed the mesh with, so only this
            // slot's draw is skipped.
            if (channels != nullptr)
                DrawMeshRaw(*channels, *mesh, subMesh, additional);
        }
    }
}

bool RenderGIAlbedo(int width, int height, const GIAlbedoRequest* entries, size_t count, uint8_t* out,
                    int downsampleCount, int dilationPasses, uint32_t flags, bool postProcess, const int32_t* systemIDs)
{
    // The order matters: the device is queried for its renderer only once it is known to exist.
    // The null renderer is refused as well.
    if (!IsGfxDevice() || GetGfxDevice().GetRenderer() == kGfxRendererNull)
    {
        ErrorString("Error: Global Illumination requires a graphics device to render albedo.");
        return false;
    }
    return RenderAndPostProcess(kGIRenderModeAlbedo, width, height, entries, count, out, downsampleCount,
                                dilationPasses, flags, postProcess, systemIDs);
}

bool RenderGIEmission(int width, int height, const GIAlbedoRequest* entries, size_t count, uint8_t* out,
                      int downsampleCount, int dilationPasses, uint32_t flags, bool postProcess,
                      const int32_t* systemIDs)
{
    // Goes straight on to the device without the albedo path's test, so a device must exist before
    // this is called.
    return RenderAndPostProcess(kGIRenderModeEmission, width, height, entries, count, out, downsampleCount,
                                dilationPasses, flags, postProcess, systemIDs);
}

void DilateAndDownsample(const uint8_t* image, int width, int height, int downsampleCount, int dilationPasses,
                         uint8_t* out, const int32_t* systemIDs)
{
    if (width <= 0 || height <= 0)
        return;
    // Widened before multiplying, so the byte count is not computed in int.
    const size_t bytes = size_t(width) * size_t(height) * 4;
    DilationBuffers buffers(bytes);
    if (buffers.a == nullptr)
        return;
    // Local copies are swapped below, while the members keep their values for the destructor.
    uint8_t* a = buffers.a;
    uint8_t* b = buffers.b;
    // The input is const and halving works in place, so everything happens on a copy.
    std::memcpy(a, image, bytes);
    for (int pass = 0; pass < dilationPasses; ++pass)
    {
        DilatePass(a, b, width, height, systemIDs);
        // After each swap a holds the newest result, for odd and even pass counts alike; with no
        // passes it is still the plain copy.
        std::swap(a, b);
    }
    // The local size shrinks along with the image: 64 x 32 halved twice is 16 x 8, and out
    // receives 512 bytes. The loop stops once a side reaches 0, in which case nothing is written
    // to out.
    for (int i = 0; i < downsampleCount && width > 0 && height > 0; ++i)
        HalveImage(a, width, height);
    std::memcpy(out, a, size_t(width) * size_t(height) * 4);
}
