/*
 * Turns a graphic's stored colour and material and its host's rect into the mesh, material and
 * texture its canvas renderer draws. Setters and lifecycle hooks only raise dirty flags and queue
 * the graphic with CanvasUpdateRegistry; Rebuild, at the PreRender stage, consumes the flags
 * through UpdateGeometry and UpdateMaterial. Geometry passes through one static vertex helper and
 * one static mesh, so generation must not nest or run on two threads. The host has to be filled
 * before OnEnable, which registers under host.canvas and marks everything dirty.
 */
#include "scripts/ui/Graphic.h"

#include "scripts/ui/FrameTasks.h"
#include "scripts/ui/PropertyUpdate.h"

namespace KovexEngine::UI
{
void GraphicObject_ctor(GraphicObject* self, const ZarvikMethod*)
{
    self->m_Color = {1.0f, 1.0f, 1.0f, 1.0f};
    self->m_RaycastTarget = true;
}

// The m_ members are references into bound, so writes land directly in the component's fields;
// bound must outlive the graphic.
Graphic::Graphic(GraphicObject& bound)
    : object(bound), m_Material(bound.m_Material), m_Color(bound.m_Color), m_RaycastTarget(bound.m_RaycastTarget)
{
}

Graphic::Graphic(std::shared_ptr<GraphicObject> owned) : Graphic(*owned)
{
    // The delegated constructor has already bound references into this struct; holding it here
    // keeps them valid for the graphic's life.
    m_Owned = std::move(owned);
}

Graphic::Graphic() : Graphic(MakeUIObject<GraphicObject>(&GraphicObject_ctor)) {}

Graphic::~Graphic()
{
    // A graphic that goes away leaves no pointer behind in the queues.
    CanvasUpdateRegistry::instance();
    if (!CanvasUpdateRegistry::IsRebuildingLayout() && !CanvasUpdateRegistry::IsRebuildingGraphics())
    {
        host.alive = false;
        CanvasUpdateRegistry::UnRegisterCanvasElementForRebuild(this);
    }
    GraphicRegistry::UnregisterGraphicForCanvas(host.canvas, this);
    FrameTasks::StopAll(this); // a running colour fade
}

// Returned by reference so that callers can assign the texture; it is null until one does.
Object*& Graphic::whiteTexture()
{
    static Object* texture = nullptr;
    return texture;
}

VertexHelper& Graphic::sharedVertexHelper()
{
    // Never deleted, so graphics destroyed during static teardown can still reach it.
    static VertexHelper* helper = new VertexHelper();
    return *helper;
}

MeshStreams& Graphic::workerMesh()
{
    static MeshStreams* mesh = new MeshStreams();
    return *mesh;
}

void Graphic::set_color(Color value)
{
    // The colour is baked into the vertices by OnPopulateMesh, so a change needs new geometry, not
    // a new material.
    if (SetColor(m_Color, value))
        SetVerticesDirty();
}

Object* Graphic::mainTexture() const
{
    return whiteTexture();
}

Object* Graphic::MaterialTexture() const
{
    if (!Alive(m_Material) || !host.materialMainTexture)
        return nullptr;
    Object* texture = host.materialMainTexture(m_Material);
    return Alive(texture) ? texture : nullptr;
}

void Graphic::SetAllDirty()
{
    SetLayoutDirty();
    SetVerticesDirty();
    SetMaterialDirty();
}

void Graphic::SetLayoutDirty()
{
    if (!IsActive())
        return;
    if (host.markLayoutForRebuild)
        host.markLayoutForRebuild();
    m_OnDirtyLayout.Invoke();
}

void Graphic::SetVerticesDirty()
{
    // A request made while inactive is dropped, not remembered; OnEnable makes up for it by
    // marking everything.
    if (!IsActive())
        return;
    m_VertsDirty = true;
    CanvasUpdateRegistry::RegisterCanvasElementForGraphicRebuild(this);
    m_OnDirtyVertices.Invoke();
}

void Graphic::SetMaterialDirty()
{
    if (!IsActive())
        return;
    m_MaterialDirty = true;
    CanvasUpdateRegistry::RegisterCanvasElementForGraphicRebuild(this);
    m_OnDirtyMaterial.Invoke();
}

Rect Graphic::GetPixelAdjustedRect() const
{
    if (host.canvas.canvas != nullptr && host.canvas.alive && host.pixelPerfect && host.pixelAdjustRect)
        return host.pixelAdjustRect(host.rect);
    return host.rect;
}

Vector2 Graphic::PixelAdjustPoint(Vector2 point) const
{
    if (host.canvas.canvas != nullptr && host.canvas.alive && host.pixelPerfect && host.pixelAdjustPoint)
        return host.pixelAdjustPoint(point);
    return point;
}

void Graphic::Rebuild(CanvasUpdate stage)
{
    // Returning here leaves both flags set, so a culled graphic still owes the work at a later
    // rebuild.
    if (host.renderer == nullptr || host.renderer->cull() || stage != CanvasUpdate::PreRender)
        return;
    if (m_VertsDirty)
    {
        UpdateGeometry();
        m_VertsDirty = false;
    }
    if (m_MaterialDirty)
    {
        UpdateMaterial();
        m_MaterialDirty = false;
    }
}

void Graphic::UpdateMaterial()
{
    if (!IsActive() || host.renderer == nullptr)
        return;
    host.renderer->SetMaterial(materialForRendering(), 0);
    host.renderer->SetTexture(mainTexture());
}

void Graphic::UpdateGeometry()
{
    VertexHelper& vh = sharedVertexHelper();
    MeshStreams& mesh = workerMesh();
    PooledList<MeshEffect*> modifiers;
    if (host.getMeshModifiers)
        host.getMeshModifiers(*modifiers);
    // The two forms differ in when the mesh is filled: before the modifiers here, after them in
    // the other branch.
    if (m_UseLegacyMeshGeneration)
    {
        // The mesh form: populate through the helper into the mesh, then the
        // modifiers' mesh forms.
        if (host.rect.width >= 0 && host.rect.height >= 0)
        {
            OnPopulateMesh(vh);
            vh.FillMesh(mesh);
        }
        else
        {
            // The shared mesh still holds the last graphic's geometry, so a negative size must
            // empty it. A zero size passes the test and yields a flat quad.
            mesh.Clear();
        }
        for (MeshEffect* modifier : *modifiers)
            modifier->ModifyMesh(mesh);
    }
    else
    {
        if (host.rect.width >= 0 && host.rect.height >= 0)
            OnPopulateMesh(vh);
        else
            vh.Clear();
        for (MeshEffect* modifier : *modifiers)
            modifier->ModifyMesh(vh);
        vh.FillMesh(mesh);
    }
    if (host.renderer != nullptr)
        host.renderer->SetMesh(mesh);
}

void Graphic::OnPopulateMesh(VertexHelper& vh)
{
    const Rect r = GetPixelAdjustedRect();
    // A rect at (-50, -20) sized 100 by 40 gives left -50, bottom -20, right 50, top 20.
    const float left = r.x, bottom = r.y, right = r.x + r.width, top = r.y + r.height;
    const Color32 c = ToColor32(m_Color);
    vh.Clear();
    vh.AddVertex({left, bottom, 0}, c, {0, 0});
    vh.AddVertex({left, top, 0}, c, {0, 1});
    vh.AddVertex({right, top, 0}, c, {1, 1});
    vh.AddVertex({right, bottom, 0}, c, {1, 0});
    // Vertices run bottom left, top left, top right, bottom right; the two triangles share the
    // diagonal between 0 and 2.
    vh.AddTriangle(0, 1, 2);
    vh.AddTriangle(2, 3, 0);
}

void Graphic::OnEnable()
{
    GraphicRegistry::RegisterGraphicForCanvas(host.canvas, this);
    SetAllDirty();
}

void Graphic::OnDisable()
{
    GraphicRegistry::UnregisterGraphicForCanvas(host.canvas, this);
    CanvasUpdateRegistry::UnRegisterCanvasElementForRebuild(this);
    if (host.renderer != nullptr)
        host.renderer->Clear();
    // Called directly because SetLayoutDirty returns early once the host is marked inactive, and
    // the layout must still close the gap.
    if (host.markLayoutForRebuild)
        host.markLayoutForRebuild();
}

void Graphic::OnRectTransformDimensionsChange()
{
    if (!host.activeAndEnabled)
        return;
    if (CanvasUpdateRegistry::IsRebuildingLayout())
    {
        // The running layout pass is what resized the rect, so only the geometry is marked, not
        // the layout again.
        SetVerticesDirty();
        return;
    }
    SetVerticesDirty();
    SetLayoutDirty();
}

bool Graphic::Raycast(Vector2 screenPoint, const EventCamera* eventCamera) const
{
    if (!IsActive())
        return false;
    bool ignoreParentGroups = false;
    for (const std::vector<RaycastFilter>& level : host.raycastFilters)
        for (const RaycastFilter& filter : level)
        {
            if (filter.isCanvasGroup)
            {
                if (ignoreParentGroups)
                    continue;
                // Set before this group is asked, so the group itself still has its say. If a
                // button's group ignores its parents, a refusing group on the panel above is
                // skipped, while filters there that are not groups still count.
                ignoreParentGroups = filter.ignoreParentGroups;
            }
            if (filter.isRaycastLocationValid && !filter.isRaycastLocationValid(screenPoint, eventCamera))
                return false;
        }
    return true;
}

void Graphic::OnBeforeTransformParentChanged()
{
    GraphicRegistry::UnregisterGraphicForCanvas(host.canvas, this);
    if (host.markLayoutForRebuild)
        host.markLayoutForRebuild();
}

void Graphic::OnTransformParentChanged(CanvasKey canvas)
{
    // While inactive, even the new canvas key is not stored.
    if (!IsActive())
        return;
    host.canvas = canvas;
    GraphicRegistry::RegisterGraphicForCanvas(host.canvas, this);
    SetAllDirty();
}

void Graphic::OnCanvasHierarchyChanged(CanvasKey canvas)
{
    const CanvasKey previous = host.canvas;
    host.canvas = canvas;
    // An unchanged key keeps the existing registration; both the canvas and its alive state are
    // compared, so a canvas that dies or revives under the same pointer registers again.
    if (previous.canvas == canvas.canvas && previous.alive == canvas.alive)
        return;
    GraphicRegistry::UnregisterGraphicForCanvas(previous, this);
    GraphicRegistry::RegisterGraphicForCanvas(canvas, this);
}
}
