// MaskableGraphic: a graphic that takes part in stencil masking and rect
// clipping. It counts the stencil masks above it and draws with a
// stencil-testing copy of its material from the stencil material cache,
// and it registers with the nearest rect mask above it, which sets its clip
// rectangle and culls it. Images, raw images and text derive from it.
#pragma once

#include <functional>
#include <vector>

#include "scripts/ui/Graphic.h"
#include "scripts/ui/MaskHierarchy.h"

namespace KovexEngine::UI
{
class MaskableGraphic : public Graphic,
                        public UIComponent,
                        public IMaterialModifier,
                        public IClipTarget,
                        public IStencilMaskable
{
public:
    MaskableGraphic();
    explicit MaskableGraphic(MaskableGraphicObject& object);
    ~MaskableGraphic() override;

    // Bound to an engine object: its rect, activity and layout come from
    // the host as for any bound graphic; the node, its object's in the
    // engine's mask tree, only places it among the masks.
    void PlaceInMaskTree(RectNode& node);

    bool maskable() const { return m_Maskable; }
    void set_maskable(bool value);
    // Raised with the new cull flag when culling changes.
    std::vector<std::function<void(bool)>> onCullChanged;

    // Active on an active game object; without a node, as the host says.
    bool IsActive() const override;
    // The material after every material modifier on the game object, in
    // component order (this graphic's stencil test among them).
    Object* materialForRendering() const override;
    Object* GetModifiedMaterial(Object* baseMaterial) override;

    // IClipTarget.
    void RecalculateClipping() override { UpdateClipParent(); }
    RectNode* clipRectTransform() const override { return node(); }
    void Cull(Rect clipRect, bool validRect) override;
    void SetClipRect(Rect clipRect, bool validRect) override;
    // IStencilMaskable.
    void RecalculateMasking() override;

    // The graphic's rectangle in its canvas's space.
    Rect CanvasSpaceRect() const;
    int stencilDepth() const { return m_StencilDepth; }
    Object* maskedMaterial() const { return m_MaskedMaterial; }
    RectClipMask* clipParent() const { return m_ClipParent; }

    void Rebuild(CanvasUpdate stage) override;
    int TransformDepth() const override { return NodeDriven() ? node()->Depth() : Graphic::TransformDepth(); }
    void OnEnable() override;
    void OnDisable() override;
    void OnTransformParentChanged() override;
    void OnCanvasHierarchyChanged() override;
    void OnRectTransformDimensionsChange() override { Graphic::OnRectTransformDimensionsChange(); }
    void OnBeforeTransformParentChanged() override { Graphic::OnBeforeTransformParentChanged(); }
    void OnDidApplyAnimationProperties() override { Graphic::OnDidApplyAnimationProperties(); }

protected:
    explicit MaskableGraphic(std::shared_ptr<MaskableGraphicObject> owned);

private:
    void UpdateClipParent();
    bool HasActiveMaskOnObject() const;
    // Whether the node, not the host, says where the graphic is and
    // whether it is active.
    bool NodeDriven() const { return node() != nullptr && !m_HostDriven; }

    bool& m_Maskable; // stored in the component
    bool m_HostDriven = false;
    bool m_StencilDirty = true;
    int m_StencilDepth = 0;
    Object* m_MaskedMaterial = nullptr;
    RectClipMask* m_ClipParent = nullptr;
};
}
