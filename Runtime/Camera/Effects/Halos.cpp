/*
 * Keeps a list of halos and draws the visible ones as a single triangle strip. CreateHaloManager
 * registers the manager with the render manager as a custom renderable; AddAsRenderNode then puts
 * a node for it into a queue, and Render does the drawing. Render moves the centres into view
 * space, fades and converts the colours, writes the vertices there and draws them with identity
 * matrices, which it undoes afterwards.
 */
#include "Runtime/Camera/Effects/Halos.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Camera/Base/RenderNode.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Culling/CullResults.h"
#include "Runtime/Core/Memory/MemoryMacros.h"
#include "Runtime/GfxDevice/Base/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Shaders/Runtime/RuntimeShader.h"
#include "Runtime/Shaders/Runtime/ScriptMapper.h"
#include "Runtime/Shaders/Runtime/Shader.h"

namespace
{
HaloManager* g_HaloManager = nullptr;

Kovex::Material* MakeHaloMaterial()
{
    const ScriptMapper* mapper = GetScriptMapper();
    Shader* shader = mapper != nullptr ? mapper->FindShader("Hidden/Internal-Halo") : nullptr;
    return shader != nullptr ? Kovex::Material::CreateMaterial(*shader, 61) : nullptr;
}
} // namespace

int HaloManager::AddHalo()
{
    Halo halo;
    // New halos go at the end, so handles ascend through the list and 0 is not given out. After
    // removing 3 from 1, 2, 3 the next halo is 3 again, so a handle must be forgotten once its
    // halo is removed.
    halo.handle = m_Halos.empty() ? 1 : m_Halos.back().handle + 1;
    m_Halos.push_back(halo);
    return halo.handle;
}

void HaloManager::UpdateHalo(int handle, const Vector3f& position, ColorRGBA32 color, uint32_t layerMask, float size)
{
    // A handle that is not in the list changes nothing.
    for (Halo& halo : m_Halos)
        if (halo.handle == handle)
        {
            halo.position = position;
            halo.color = color;
            halo.size = size;
            halo.layerMask = layerMask;
            return;
        }
}

void HaloManager::RemoveHalo(int handle)
{
    auto found = std::find_if(m_Halos.begin(), m_Halos.end(), [&](const Halo& h) { return h.handle == handle; });
    if (found != m_Halos.end())
        m_Halos.erase(found);
}

ColorRGBA32 HaloCloseFade(ColorRGBA32 color, float z, float size)
{
    // At twice the size or farther the colour is untouched. A size of 0 also leaves here for any z
    // that is not positive, before the division below.
    if (z <= -2.0f * size)
        return color;
    // Maps the depth from one size to two sizes away onto 0 to 255. With size 1, z = -1.5 gives
    // 128, and a channel of 200 becomes 129 * 200 / 256 = 100; at z = -1 the factor is 0 and 200
    // fades to 0.
    const int c = int(std::floor(z * -255.0f / size - 255.0f + 0.5f));
    auto scale = [c](uint8_t channel) { return uint8_t(std::clamp((c + 1) * int(channel) / 256, 0, 255)); };
    return ColorRGBA32(scale(color.r), scale(color.g), scale(color.b), scale(color.a));
}

void WriteHaloVertices(const Vector3f& view, float size, ColorRGBA32 color, EffectVertex out[kHaloVertexCount])
{
    const float x = view.x, y = view.y, z = view.z, a = size;
    // The camera looks down negative z, so adding a third of the size pulls the centre towards it
    // and makes the disc a shallow cone.
    const EffectVertex m{Vector3f(x, y, z + 0.333f * a), color, Vector2f(0.5f, 0.5f)};
    const EffectVertex ring[8] = {
        {Vector3f(x - a, y, z), color, Vector2f(0, 0.5f)}, {Vector3f(x - a, y - a, z), color, Vector2f(0, 0)},
        {Vector3f(x, y - a, z), color, Vector2f(0.5f, 0)}, {Vector3f(x + a, y - a, z), color, Vector2f(1, 0)},
        {Vector3f(x + a, y, z), color, Vector2f(1, 0.5f)}, {Vector3f(x + a, y + a, z), color, Vector2f(1, 1)},
        {Vector3f(x, y + a, z), color, Vector2f(0.5f, 1)}, {Vector3f(x - a, y + a, z), color, Vector2f(0, 1)},
    };
    // M M L M BL M B ... M TL M L M M: a fan around M; the doubled centre
    // at both ends joins consecutive halos with degenerate triangles.
    int n = 0;
    // The count must match kHaloVertexCount: 1 here, 2 for each of the 8 ring points, and 4 to
    // close, 21 in all.
    out[n++] = m;
    for (int i = 0; i < 8; ++i)
    {
        out[n++] = m;
        out[n++] = ring[i];
    }
    out[n++] = m;
    // Returning to the first ring point closes the gap between the last one and the start.
    out[n++] = ring[0];
    out[n++] = m;
    out[n++] = m;
}

void HaloManager::AddAsRenderNode(RenderNodeQueue& queue, int value)
{
    RenderNode node{};
    // The node says nothing about where the halos are; Render works from the manager's own list.
    std::fill(node.worldMatrix.m_Data, node.worldMatrix.m_Data + 16, 0.0f);
    node.worldAABB = AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
    // Offset 0 is the start of another node's data: this node has none.
    node.materialsOffset = RenderNodeQueue::kNoBytes;
    node.subsetsOffset = RenderNodeQueue::kNoBytes;
    node.rendererDataOffset = -1;
    node.listIndex = value;
    node.customRenderable = 1;
    // A bare pointer: the manager has to outlive any queue that still holds this node.
    node.renderable = this;
    queue.nodes.emplace_back(node);
}

void HaloManager::Render(const CullResults& results, ShaderPassContext& context)
{
    // Halos are left out of renders made with a replacement shader.
    if (m_Halos.empty() || results.replacementShader != nullptr)
        return;
    // A failed lookup leaves the pointer null, so the next render looks again.
    if (m_Material == nullptr)
        m_Material = MakeHaloMaterial();
    if (m_Material == nullptr)
        return;
    Camera* camera = GetRenderManager().GetCurrentCamera();
    if (camera == nullptr)
        return;

    const uint32_t cullingMask = camera->GetCullingMask();
    const Matrix4x4f& worldToCamera = camera->GetWorldToCameraMatrix();
    std::vector<const Halo*> drawn;
    for (Halo& halo : m_Halos)
    {
        halo.viewPosition = worldToCamera.MultiplyPoint3(halo.position);
        // In front of the camera z is negative, and a halo counts only when its centre is at least
        // its own size away: size 2 is drawn at z = -2 but not at -1.5. This bound also keeps the
        // fade factor from going below 0.
        if (halo.viewPosition.z <= -halo.size && (halo.layerMask & cullingMask) != 0)
            drawn.push_back(&halo);
    }
    if (drawn.empty())
        return;

    const uint32_t vertexCount = uint32_t(drawn.size()) * kHaloVertexCount;
    EffectChunk chunk;
    if (!chunk.Begin(vertexCount, 0, kPrimitiveTriangleStrip))
        return;
    EffectVertex* out = chunk.Vertices();
    for (const Halo* halo : drawn)
    {
        // The fade works on the stored bytes and comes before the conversion to linear, which is
        // not proportional; swapping the two would change the result.
        const ColorRGBA32 colour =
            EffectColorForColorSpace(HaloCloseFade(halo->color, halo->viewPosition.z, halo->size));
        WriteHaloVertices(halo->viewPosition, halo->size, colour, out);
        out += kHaloVertexCount;
    }
    chunk.End(vertexCount, 0);

    GfxDevice& device = GetGfxDevice();
    // Copies are taken because both matrices are replaced below. The vertices are already in view
    // space, so the device's own view and world would transform them a second time.
    const Matrix4x4f world = device.GetWorldMatrix(), view = device.GetViewMatrix();
    device.SetViewMatrix(Matrix4x4f::identity);
    device.SetWorldMatrix(Matrix4x4f::identity);
    const int subShader = m_Material->GetShader() != nullptr ? m_Material->GetShader()->GetActiveSubShaderIndex() : 0;
    if (const ChannelAssigns* channels = m_Material->SetPass(0, context, subShader))
        chunk.Draw(*channels);
    device.SetViewMatrix(view);
    device.SetWorldMatrix(world);
}

HaloManager* GetHaloManager()
{
    return g_HaloManager;
}

void CreateHaloManager()
{
    if (g_HaloManager != nullptr)
        return;
    g_HaloManager = KOVEX_NEW(HaloManager, MemLabel::Default)();
    GetRenderManager().AddCustomRenderable(kHaloRenderQueue, g_HaloManager);
}

void DestroyHaloManager()
{
    if (g_HaloManager == nullptr)
        return;
    // Unregistering comes before deletion, or the render manager would be left with a dangling
    // pointer.
    GetRenderManager().RemoveCustomRenderable(g_HaloManager);
    KOVEX_DELETE(g_HaloManager, MemLabel::Default);
    g_HaloManager = nullptr;
}
