/*
 * Builds two stencil materials for the mask's graphic: one sets this level's bit as the graphic
 * draws, the other is the renderer's pop material. GetModifiedMaterial works both out from the
 * present depth whenever it is called, while a change of the draw flag, an enable or a disable
 * marks the graphic's material dirty so that it is asked for again. Both materials are held
 * through StencilMaterialCache, and each is given back when a new one replaces it or on disable.
 */
#include "scripts/ui/Mask.h"

#include "scripts/ui/StencilMaterialCache.h"

namespace KovexEngine::UI
{
namespace
{
constexpr int kStencilBits = 8;
}

Graphic* Mask::graphic() const
{
    return node() != nullptr ? node()->GetComponent<Graphic>() : nullptr;
}

CanvasRendererTarget* Mask::GraphicRenderer() const
{
    Graphic* g = graphic();
    return g != nullptr ? g->host.renderer : nullptr;
}

// The flag only changes the colour mask of the write material. A hidden mask graphic still writes
// the stencil, so its descendants stay masked as before.
void Mask::set_drawMaskGraphic(bool value)
{
    if (m_DrawMaskGraphic == value)
        return;
    m_DrawMaskGraphic = value;
    if (Graphic* g = graphic())
        g->SetMaterialDirty();
}

bool Mask::IsRaycastLocationValid(Vector2 screenPoint, const EventCamera* eventCamera) const
{
    if (!IsActive())
        return true;
    return containsScreenPoint ? containsScreenPoint(screenPoint, eventCamera) : true;
}

Object* Mask::GetModifiedMaterial(Object* baseMaterial)
{
    if (graphic() == nullptr || !IsActive())
        return baseMaterial;
    RectNode* root = MaskHierarchy::FindStencilRoot(node());
    const int depth = MaskHierarchy::StencilDepth(node(), root);
    // Depths 0 to 7 have a bit each. At depth 8 the bit would be 256, outside an 8-bit stencil, so
    // the graphic keeps its base material.
    if (depth >= kStencilBits)
    {
        const std::string message = "Attempting to use a stencil mask with depth > 8 (on " + node()->name + ")";
        if (UILog().logErrorFor)
            UILog().logErrorFor(message, gameObjectForLog ? gameObjectForLog() : nullptr);
        else if (UILog().logError)
            UILog().logError(message);
        return baseMaterial;
    }
    const int colorMask = m_DrawMaskGraphic ? kColorWriteAll : kColorWriteNone;
    Object* write;
    Object* clear;
    CanvasRendererTarget* renderer = GraphicRenderer();
    if (depth == 0)
    {
        // The outermost level has no lower bits to test, so both materials pass everywhere the
        // graphic draws: one stores 1, the other zeroes it.
        write = StencilMaterialCache::Add(baseMaterial, 1, kStencilReplace, kCompareAlways, colorMask);
        clear = StencilMaterialCache::Add(baseMaterial, 1, kStencilZero, kCompareAlways, kColorWriteNone);
    }
    else
    {
        // This level's bit, drawn only where every lower level's bit is set.
        const int bit = 1 << depth;
        // At depth 2 the bit is 4: the reference is 7, the read mask 3 and the write mask 7, so a
        // pixel holding 3 passes and becomes 7.
        write = StencilMaterialCache::Add(baseMaterial, bit | (bit - 1), kStencilReplace, kCompareEqual, colorMask,
                                          bit - 1, bit | (bit - 1));
        // At depth 2 this writes 3 through mask 7 where bits 1 and 2 are set, turning 7 back into
        // 3 and leaving the lower levels' bits for their own masks.
        clear = StencilMaterialCache::Add(baseMaterial, bit - 1, kStencilReplace, kCompareEqual, kColorWriteNone,
                                          bit - 1, bit | (bit - 1));
        if (renderer != nullptr)
            renderer->set_hasPopInstruction(true);
    }
    // The new materials are held before the old ones are given back, so an
    // unchanged combination stays alive.
    StencilMaterialCache::Remove(m_MaskWriteMaterial);
    m_MaskWriteMaterial = write;
    StencilMaterialCache::Remove(m_MaskClearMaterial);
    m_MaskClearMaterial = clear;
    if (renderer != nullptr)
    {
        renderer->set_popMaterialCount(1);
        renderer->SetPopMaterial(m_MaskClearMaterial, 0);
    }
    return m_MaskWriteMaterial;
}

void Mask::OnEnable()
{
    if (Graphic* g = graphic())
    {
        if (g->host.renderer != nullptr)
            g->host.renderer->set_hasPopInstruction(true);
        g->SetMaterialDirty();
    }
    MaskHierarchy::NotifyStencilMaskChanged(*this);
}

void Mask::OnDisable()
{
    if (Graphic* g = graphic())
    {
        g->SetMaterialDirty();
        if (g->host.renderer != nullptr)
        {
            g->host.renderer->set_hasPopInstruction(false);
            g->host.renderer->set_popMaterialCount(0);
        }
        StencilMaterialCache::Remove(m_MaskWriteMaterial);
        m_MaskWriteMaterial = nullptr;
        StencilMaterialCache::Remove(m_MaskClearMaterial);
        m_MaskClearMaterial = nullptr;
    }
    MaskHierarchy::NotifyStencilMaskChanged(*this);
}
}
