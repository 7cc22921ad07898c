/*
 * Forwards a graphic's drawing calls to the engine's canvas renderer and fills a graphic's host
 * from its canvas. Geometry takes a longer path: the streams are written into a single shared
 * mesh, which is then handed to the renderer. UseCanvas copies the canvas settings once and leaves
 * functions for pixel snapping behind, while the group filters ask the engine at each test. The
 * functions stored in hosts and filters capture raw engine pointers and own none of the objects.
 */
#include "scripts/ui/CanvasBinding.h"

#include "platform/zarvik/ClassDef.h"
#include "platform/zarvik/Layout.h"
#include "scripts/engine/Component.h"
#include "scripts/engine/Transform.h"
#include "scripts/ui/ScriptMesh.h"

namespace KovexEngine::UI
{
bool EngineCanvasRenderer::cull() const
{
    return CanvasRenderer_get_cull(m_Renderer, nullptr);
}

// Made again when its native mesh is gone (the engine destroyed it).
Mesh* EngineCanvasRenderer::workerMesh()
{
    // One handle for the whole program, 0 until the first mesh is made. The handle's target can
    // outlive its native mesh, so Alive is asked as well.
    static uint32_t handle = 0;
    auto* mesh = handle != 0 ? reinterpret_cast<Mesh*>(zarvik_gchandle_get_target(handle)) : nullptr;
    if (Alive(mesh))
        return mesh;
    // Released before a new one is stored, or each remade mesh would leak a handle.
    if (handle != 0)
        zarvik_gchandle_free(handle);
    mesh = reinterpret_cast<Mesh*>(zarvik_object_new(Mesh::zarvik_class));
    Mesh_ctor(mesh, nullptr);
    Mesh_MarkDynamic(mesh, nullptr);
    handle = zarvik_gchandle_new(mesh, false);
    return mesh;
}

// The streams go in as the mesh's channels, vertices before the triangles
// that index them; the native renderer takes the mesh's current geometry,
// so the next graphic's streams do not disturb this one's.
void EngineCanvasRenderer::SetMesh(const MeshStreams& streams)
{
    Mesh* mesh = workerMesh();
    WriteScriptMesh(mesh, streams);
    CanvasRenderer_SetMesh(m_Renderer, mesh, nullptr);
}

void EngineCanvasRenderer::SetMaterial(Object* material, int index)
{
    // The count only grows here: with one slot and index 2 it is set to 3, while index 0 leaves it
    // alone. The cast below checks nothing, so the object must really be a Material.
    if (CanvasRenderer_get_materialCount(m_Renderer, nullptr) <= index)
        CanvasRenderer_set_materialCount(m_Renderer, index + 1, nullptr);
    CanvasRenderer_SetMaterialAt(m_Renderer, reinterpret_cast<Material*>(material), index, nullptr);
}

void EngineCanvasRenderer::SetTexture(Object* texture)
{
    CanvasRenderer_SetTexture(m_Renderer, reinterpret_cast<Texture*>(texture), nullptr);
}

void EngineCanvasRenderer::Clear()
{
    CanvasRenderer_Clear(m_Renderer, nullptr);
}

void EngineCanvasRenderer::SetColor(Color color)
{
    CanvasRenderer_SetColor(m_Renderer, color, nullptr);
}

Color EngineCanvasRenderer::GetColor() const
{
    return CanvasRenderer_GetColor(m_Renderer, nullptr);
}

int EngineCanvasRenderer::absoluteDepth() const
{
    return CanvasRenderer_get_absoluteDepth(m_Renderer, nullptr);
}

bool EngineCanvasRenderer::hasMoved() const
{
    return CanvasRenderer_get_hasMoved(m_Renderer, nullptr);
}

void EngineCanvasRenderer::set_cull(bool cull)
{
    CanvasRenderer_set_cull(m_Renderer, cull, nullptr);
}

void EngineCanvasRenderer::EnableRectClipping(Rect rect)
{
    CanvasRenderer_EnableRectClipping(m_Renderer, rect, nullptr);
}

void EngineCanvasRenderer::DisableRectClipping()
{
    CanvasRenderer_DisableRectClipping(m_Renderer, nullptr);
}

void EngineCanvasRenderer::set_hasPopInstruction(bool value)
{
    CanvasRenderer_set_hasPopInstruction(m_Renderer, value, nullptr);
}

void EngineCanvasRenderer::set_popMaterialCount(int count)
{
    CanvasRenderer_set_popMaterialCount(m_Renderer, count, nullptr);
}

void EngineCanvasRenderer::SetPopMaterial(Object* material, int index)
{
    CanvasRenderer_SetPopMaterial(m_Renderer, reinterpret_cast<Material*>(material), index, nullptr);
}

CanvasKey CanvasKeyOf(Canvas* canvas)
{
    // The alive flag is a snapshot taken here; a canvas destroyed later needs a new key to show
    // it.
    return CanvasKey{canvas, Alive(canvas)};
}

void UseCanvas(GraphicHost& host, Canvas* canvas, RectTransform* graphicTransform)
{
    host.canvas = CanvasKeyOf(canvas);
    // Set before the test below, so a host without a live canvas still gets the default material.
    host.defaultMaterial = Canvas_GetDefaultCanvasMaterial(nullptr, nullptr);
    if (!host.canvas.alive)
    {
        host.pixelPerfect = false;
        return;
    }
    host.pixelPerfect = Canvas_get_pixelPerfect(canvas, nullptr);
    host.referencePixelsPerUnit = Canvas_get_referencePixelsPerUnit(canvas, nullptr);
    // The passed rect is ignored: the snapped rect is worked out from the graphic's own transform
    // on each call.
    host.pixelAdjustRect = [canvas, graphicTransform](Rect)
    { return RectTransformUtility_PixelAdjustRect(nullptr, graphicTransform, canvas, nullptr); };
    host.pixelAdjustPoint = [canvas, graphicTransform](Vector2 point)
    { return RectTransformUtility_PixelAdjustPoint(nullptr, point, graphicTransform, canvas, nullptr); };
}

RaycastFilter CanvasGroupFilter(CanvasGroup* group)
{
    RaycastFilter filter;
    filter.isCanvasGroup = true;
    // Read once, when the filter is made, unlike the raycast check, which is asked at each call.
    filter.ignoreParentGroups = CanvasGroup_get_ignoreParentGroups(group, nullptr);
    filter.isRaycastLocationValid = [group](Vector2 point, const EventCamera*)
    { return CanvasGroup_IsRaycastLocationValid(group, point, nullptr, nullptr); };
    return filter;
}

// The groups' flags are read at each raycast, so a group changed, added or
// moved needs no notice; the walk allocates one managed array per level.
RaycastFilter CanvasGroupsAboveFilter(Component* component)
{
    RaycastFilter filter;
    filter.isRaycastLocationValid = [component](Vector2 point, const EventCamera*)
    {
        if (!Alive(component))
            return true;
        for (Transform* at = Component_get_transform(component, nullptr); Alive(at);
             at = Transform_get_parent(at, nullptr))
        {
            ZarvikArray* groups = GameObject_GetComponentsT<CanvasGroup>(Component_get_gameObject(at, nullptr));
            const int32_t count = groups != nullptr ? zarvik_array_length32(groups) : 0;
            for (int32_t i = 0; i < count; ++i)
            {
                CanvasGroup* group = zarvik::ArrayAt<CanvasGroup*>(groups, i);
                if (!Alive(group))
                    continue;
                // Asked before the ignore flag, so a group that cuts off its parents can still
                // refuse the point itself.
                if (!CanvasGroup_IsRaycastLocationValid(group, point, nullptr, nullptr))
                    return false;
                // With a blocking refusal at the root above a panel whose group ignores its
                // parents, the walk ends at the panel and the point is accepted.
                if (CanvasGroup_get_ignoreParentGroups(group, nullptr))
                    return true;
            }
        }
        return true;
    };
    return filter;
}
}
