/*
 * Makes a graphic obey both kinds of mask. For stencil masks it swaps in a material that tests the
 * bits of the levels above; for rect masks it registers with the nearest one as a clip target and
 * takes its cull flag and clip rectangle. Changes to the hierarchy only mark the stencil depth
 * dirty, to be counted when the material is next asked for, while the rect mask is looked up at
 * once. The masked material is given back on disable and on destruction.
 */
#include "scripts/ui/MaskableGraphic.h"

#include "scripts/ui/LayoutRebuilder.h"
#include "scripts/ui/Mask.h"
#include "scripts/ui/RectClipMask.h"
#include "scripts/ui/StencilMaterialCache.h"

namespace KovexEngine::UI
{
namespace
{
// Rectangles overlap when they share more than an edge; negative sizes are
// turned round first.
bool Overlaps(Rect a, Rect b)
{
    auto normalise = [](Rect r)
    {
        // A rect at x 10 with width -4 becomes one at x 6 with width 4, so the comparisons below
        // can take x and y as the lower edges.
        if (r.width < 0)
        {
            r.x += r.width;
            r.width = -r.width;
        }
        if (r.height < 0)
        {
            r.y += r.height;
            r.height = -r.height;
        }
        return r;
    };
    a = normalise(a);
    b = normalise(b);
    return b.x + b.width > a.x && b.x < a.x + a.width && b.y + b.height > a.y && b.y < a.y + a.height;
}
}

void MaskableGraphicObject_ctor(MaskableGraphicObject* self, const ZarvikMethod*)
{
    self->m_Maskable = true;
    GraphicObject_ctor(self, nullptr);
}

MaskableGraphic::MaskableGraphic(MaskableGraphicObject& bound) : Graphic(bound), m_Maskable(bound.m_Maskable) {}

MaskableGraphic::MaskableGraphic(std::shared_ptr<MaskableGraphicObject> owned)
    : Graphic(std::shared_ptr<GraphicObject>(owned)), m_Maskable(owned->m_Maskable)
{
}

MaskableGraphic::MaskableGraphic() : MaskableGraphic(MakeUIObject<MaskableGraphicObject>(&MaskableGraphicObject_ctor))
{
}

MaskableGraphic::~MaskableGraphic()
{
    // The clip parent was handed this pointer as a target, so it has to drop it before the object
    // goes. One already marked not alive is left alone.
    if (m_ClipParent != nullptr && m_ClipParent->alive)
        m_ClipParent->RemoveClipTarget(this);
    StencilMaterialCache::Remove(m_MaskedMaterial);
}

bool MaskableGraphic::IsActive() const
{
    return NodeDriven() ? UIComponent::IsActive() : Graphic::IsActive();
}

void MaskableGraphic::PlaceInMaskTree(RectNode& maskNode)
{
    m_HostDriven = true;
    maskNode.AddComponent(*this);
}

void MaskableGraphic::set_maskable(bool value)
{
    if (m_Maskable == value)
        return;
    m_Maskable = value;
    m_StencilDirty = true;
    SetMaterialDirty();
}

Object* MaskableGraphic::materialForRendering() const
{
    Object* current = material();
    // Without a node there are no other modifiers to ask, so only the graphic's own step applies.
    if (node() == nullptr)
        return const_cast<MaskableGraphic*>(this)->GetModifiedMaterial(current);
    PooledList<IMaterialModifier*> modifiers;
    node()->GetComponents(*modifiers);
    // Each modifier receives the previous one's result, so the order of the components on the node
    // decides how the changes build up.
    for (IMaterialModifier* modifier : *modifiers)
        current = modifier->GetModifiedMaterial(current);
    return current;
}

Object* MaskableGraphic::GetModifiedMaterial(Object* baseMaterial)
{
    // The depth is counted only after a change, but the masked material is looked up at every call
    // because the base material may differ. A graphic that is not maskable counts as depth 0.
    if (m_StencilDirty)
    {
        RectNode* root = MaskHierarchy::FindStencilRoot(node());
        m_StencilDepth = m_Maskable ? MaskHierarchy::StencilDepth(node(), root) : 0;
        m_StencilDirty = false;
    }
    // An active mask on the same object makes the material itself.
    if (m_StencilDepth > 0 && !HasActiveMaskOnObject())
    {
        // At depth 2 the level is 3, so a pixel passes only where bits 1 and 2 are both set. Keep
        // with write mask 0 leaves the stencil as the masks drew it.
        const int level = (1 << m_StencilDepth) - 1;
        Object* masked =
            StencilMaterialCache::Add(baseMaterial, level, kStencilKeep, kCompareEqual, kColorWriteAll, level, 0);
        // Given back only after the new one is taken, so when both are the same cache entry it is
        // not dropped in between.
        StencilMaterialCache::Remove(m_MaskedMaterial);
        m_MaskedMaterial = masked;
        return m_MaskedMaterial;
    }
    return baseMaterial;
}

// Such a mask's write material already tests the lower levels' bits, so the graphic must not add
// its own test to it.
bool MaskableGraphic::HasActiveMaskOnObject() const
{
    if (node() == nullptr)
        return false;
    PooledList<Mask*> masks;
    node()->GetComponents(*masks);
    for (Mask* mask : *masks)
        if (mask->IsActive())
            return true;
    return false;
}

void MaskableGraphic::RecalculateMasking()
{
    m_StencilDirty = true;
    SetMaterialDirty();
}

Rect MaskableGraphic::CanvasSpaceRect() const
{
    if (node() == nullptr)
        return host.rect;
    CanvasRectConverter converter;
    return converter.GetCanvasRect(*node(), MaskHierarchy::FindCanvas(node()));
}

// Does nothing while the renderer reports no move. An invalid clip rectangle means that no area is
// left, so the graphic is culled; so is one that only touches the edge, such as a graphic starting
// at x 100 against a clip from 0 to 100.
void MaskableGraphic::Cull(Rect clipRect, bool validRect)
{
    if (host.renderer == nullptr || !host.renderer->hasMoved())
        return;
    const bool cull = !validRect || !Overlaps(clipRect, CanvasSpaceRect());
    const bool changed = host.renderer->cull() != cull;
    host.renderer->set_cull(cull);
    // Listeners and the vertex rebuild follow only a real change of the flag, not each clipping
    // pass.
    if (!changed)
        return;
    for (const auto& listener : onCullChanged)
        listener(cull);
    SetVerticesDirty();
}

void MaskableGraphic::SetClipRect(Rect clipRect, bool validRect)
{
    if (host.renderer == nullptr)
        return;
    if (validRect)
        host.renderer->EnableRectClipping(clipRect);
    else
        host.renderer->DisableRectClipping();
}

// Leaves the old mask before joining the new one, so the graphic is not a target of both. An
// inactive or unmaskable graphic gets no parent and simply leaves. With an unchanged parent it is
// still added again.
void MaskableGraphic::UpdateClipParent()
{
    RectClipMask* newParent = m_Maskable && IsActive() ? MaskHierarchy::FindClipParent(*this) : nullptr;
    if (newParent != m_ClipParent && m_ClipParent != nullptr && m_ClipParent->alive)
        m_ClipParent->RemoveClipTarget(this);
    if (newParent != nullptr && newParent->alive)
        newParent->AddClipTarget(this);
    m_ClipParent = newParent;
}

void MaskableGraphic::Rebuild(CanvasUpdate stage)
{
    // The node's rect is copied before the base class rebuilds, so the rebuild works with the
    // present size.
    if (NodeDriven())
        host.rect = node()->rect();
    Graphic::Rebuild(stage);
}

void MaskableGraphic::OnEnable()
{
    if (NodeDriven())
    {
        // Taken before the base class enables, which may already use the rect. The layout hook
        // below is filled only when empty, so one set by the host stays.
        host.rect = node()->rect();
        // On a rect of the layout, a graphic's size change asks for the
        // layout's rebuild.
        if (!host.markLayoutForRebuild)
            host.markLayoutForRebuild = [this] { LayoutRootRebuilder::RequestLayoutRebuild(node()); };
    }
    Graphic::OnEnable();
    m_StencilDirty = true;
    UpdateClipParent();
    SetMaterialDirty();
}

void MaskableGraphic::OnDisable()
{
    // The base class is disabled first. The dirty mark left here makes the next material request
    // count the depth anew, since masks above may have changed in the meantime.
    Graphic::OnDisable();
    m_StencilDirty = true;
    SetMaterialDirty();
    UpdateClipParent();
    StencilMaterialCache::Remove(m_MaskedMaterial);
    m_MaskedMaterial = nullptr;
}

// A new parent can change both the number of stencil masks above and the nearest rect mask, so
// both are worked out again.
void MaskableGraphic::OnTransformParentChanged()
{
    Graphic::OnTransformParentChanged(host.canvas);
    m_StencilDirty = true;
    UpdateClipParent();
    SetMaterialDirty();
}

// The canvas decides where the stencil count and the rect mask search stop, so a change there
// matters even when the parents stay the same.
void MaskableGraphic::OnCanvasHierarchyChanged()
{
    Graphic::OnCanvasHierarchyChanged(host.canvas);
    m_StencilDirty = true;
    UpdateClipParent();
    SetMaterialDirty();
}
}
