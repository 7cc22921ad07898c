// ScrollRect: moves a content rect inside a view rect in answer to drags
// and the scroll wheel. At the edges the content moves freely
// (Unrestricted), springs back (Elastic) or stops (Clamped); after a drag
// it glides on with decaying speed; two optional scrollbars show and set
// the normalised position and may hide, and make room for themselves,
// when their axis has nothing to scroll. It only ever changes the
// content's position, never its size. Its per-frame work is LateUpdate,
// which the frame's driver calls; changes are reported from there, once.
#pragma once

#include <cstdint>
#include <memory>

#include "scripts/ui/CanvasUpdateRegistry.h"
#include "scripts/ui/EventHandlers.h"
#include "scripts/ui/LayoutInterfaces.h"
#include "scripts/ui/RectNode.h"
#include "scripts/ui/UIEvent.h"
#include "scripts/ui/UIGameObject.h"

namespace KovexEngine::UI
{
class Scrollbar;

// An axis-aligned box in the view rect's local space.
struct ScrollBounds
{
    Vector2 min{0, 0}, max{0, 0};
    Vector2 center() const { return {(min.x + max.x) * 0.5f, (min.y + max.y) * 0.5f}; }
    Vector2 size() const { return {max.x - min.x, max.y - min.y}; }
};

class ScrollRect : public SceneComponent,
                   public IInitializePotentialDragHandler,
                   public IBeginDragHandler,
                   public IDragHandler,
                   public IEndDragHandler,
                   public IScrollHandler,
                   public ICanvasElement
{
public:
    enum class MovementType : int32_t
    {
        Unrestricted = 0,
        Elastic = 1,
        Clamped = 2,
    };
    enum class ScrollbarVisibility : int32_t
    {
        Permanent = 0,
        AutoHide = 1,
        AutoHideAndExpandViewport = 2,
    };
    using ScrollPositionEvent = UIEvent<Vector2>;

    explicit ScrollRect(UIGameObject& gameObject);
    ~ScrollRect() override;

    // The scroll view's own rect; it also takes part in the layout there.
    RectNode* rectTransform() const { return m_RectTransform; }
    void set_rectTransform(RectNode* value);

    RectNode* content = nullptr;
    bool horizontal = true;
    bool vertical = true;
    MovementType movementType = MovementType::Elastic;
    float elasticity = 0.1f;
    bool inertia = true;
    float decelerationRate = 0.135f;
    float scrollSensitivity = 1.0f;

    RectNode* viewport() const { return m_Viewport; }
    void set_viewport(RectNode* value);
    Scrollbar* horizontalScrollbar() const { return m_HorizontalScrollbar; }
    void set_horizontalScrollbar(Scrollbar* value);
    Scrollbar* verticalScrollbar() const { return m_VerticalScrollbar; }
    void set_verticalScrollbar(Scrollbar* value);
    ScrollbarVisibility horizontalScrollbarVisibility() const { return m_HorizontalScrollbarVisibility; }
    void set_horizontalScrollbarVisibility(ScrollbarVisibility value);
    ScrollbarVisibility verticalScrollbarVisibility() const { return m_VerticalScrollbarVisibility; }
    void set_verticalScrollbarVisibility(ScrollbarVisibility value);
    float horizontalScrollbarSpacing() const { return m_HorizontalScrollbarSpacing; }
    void set_horizontalScrollbarSpacing(float value);
    float verticalScrollbarSpacing() const { return m_VerticalScrollbarSpacing; }
    void set_verticalScrollbarSpacing(float value);
    ScrollPositionEvent& onValueChanged() { return m_OnValueChanged; }

    RectNode* viewRect();
    Vector2 velocity() const { return m_Velocity; }
    void set_velocity(Vector2 value) { m_Velocity = value; }
    Vector2 normalizedPosition();
    void set_normalizedPosition(Vector2 value);
    float horizontalNormalizedPosition();
    void set_horizontalNormalizedPosition(float value) { SetNormalizedPosition(value, 0); }
    float verticalNormalizedPosition();
    void set_verticalNormalizedPosition(float value) { SetNormalizedPosition(value, 1); }
    // The scrollbars' value listeners: the normalised position of their axis.
    virtual void OnHorizontalBarChanged(float value) { SetNormalizedPosition(value, 0); }
    virtual void OnVerticalBarChanged(float value) { SetNormalizedPosition(value, 1); }
    void StopMovement() { m_Velocity = {0, 0}; }
    bool IsActiveAndHasContent() const;
    const ScrollBounds& contentBounds() const { return m_ContentBounds; }
    const ScrollBounds& viewBounds() const { return m_ViewBounds; }

    static float RubberBand(float overStretch, float viewSize);

    void OnInitializePotentialDrag(PointerEventData& eventData) override;
    void OnBeginDrag(PointerEventData& eventData) override;
    void OnDrag(PointerEventData& eventData) override;
    void OnEndDrag(PointerEventData& eventData) override;
    void OnScroll(PointerEventData& eventData) override;
    void LateUpdate();

    // The layout group driver's steps.
    virtual void SetHorizontalLayout();
    virtual void SetVerticalLayout();

    void OnEnable() override;
    void OnDisable() override;
    void OnRectTransformDimensionsChange() { RequestLayout(); }

    // ICanvasElement: the pre-layout and post-layout stages.
    void Rebuild(CanvasUpdate stage) override;
    int TransformDepth() const override { return m_RectTransform != nullptr ? m_RectTransform->Depth() : 0; }
    void LayoutComplete() override {}
    void GraphicUpdateComplete() override {}
    bool IsDestroyed() const override { return SceneComponent::IsDestroyed(); }
    bool IsAliveEngineObject() const override { return !SceneComponent::IsDestroyed(); }
    std::string Describe() const override { return gameObject().name; }

protected:
    void RequestLayoutAndRecache();
    virtual void MoveContentTo(Vector2 position);
    // Every move of the content ends here, with a live content.
    virtual void SetContentAnchoredPosition(Vector2 position) { content->anchoredPosition = position; }
    // The bar's rect as the view's layout sees it; none without one.
    virtual RectNode* ScrollbarRect(int axis);
    // Shows or hides the bar that its axis's need to scroll decided on.
    virtual void SetScrollbarActive(Scrollbar& bar, int axis, bool active);

private:
    class LayoutPart;

    void RequestLayout();
    void EnsureLayoutBuilt();
    void CacheLayoutData();
    void UpdateBounds();
    ScrollBounds ContentBoundsInView();
    Vector2 ComputeOverflow(Vector2 delta) const;
    void RememberState();
    void SyncScrollbars(Vector2 offset);
    void SetNormalizedPosition(float value, int axis);
    bool needsHorizontalScroll() const;
    bool needsVerticalScroll() const;
    void ApplyScrollbarVisibility();
    void LayoutScrollbars();
    void AttachBar(Scrollbar* bar, int axis);
    void DetachBar(Scrollbar* bar, int axis);

    RectNode* m_RectTransform = nullptr;
    std::unique_ptr<LayoutPart> m_LayoutPart;
    RectNode* m_Viewport = nullptr;
    Scrollbar* m_HorizontalScrollbar = nullptr;
    Scrollbar* m_VerticalScrollbar = nullptr;
    ScrollbarVisibility m_HorizontalScrollbarVisibility = ScrollbarVisibility::Permanent;
    ScrollbarVisibility m_VerticalScrollbarVisibility = ScrollbarVisibility::Permanent;
    float m_HorizontalScrollbarSpacing = 0;
    float m_VerticalScrollbarSpacing = 0;
    ScrollPositionEvent m_OnValueChanged;

    Vector2 m_DragStartCursor{0, 0};
    Vector2 m_DragStartContentPos{0, 0};
    RectNode* m_ViewRect = nullptr;
    ScrollBounds m_ContentBounds, m_ViewBounds;
    Vector2 m_Velocity{0, 0};
    bool m_Dragging = false;
    Vector2 m_PrevPosition{0, 0};
    ScrollBounds m_PrevContentBounds, m_PrevViewBounds;
    bool m_LayoutBuilt = false;
    bool m_HBarExpands = false, m_VBarExpands = false;
    float m_HBarHeight = 0, m_VBarWidth = 0;
    RectNode* m_HBarRect = nullptr;
    RectNode* m_VBarRect = nullptr;
    uint64_t m_BarListener[2] = {0, 0};
};
}
