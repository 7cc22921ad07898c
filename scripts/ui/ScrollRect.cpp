/*
 * Works from two cached boxes in the view's local space, the view's and the content's, and derives
 * overflow, bar sizes and normalised positions from them. Drags, the wheel and the glide in
 * LateUpdate propose a position, correct it by the overflow and pass it to MoveContentTo; bars and
 * callers with a normalised value go through SetNormalizedPosition. The boxes go stale when either
 * rect moves or resizes, so they are measured again before use. A layout pass caches the bars,
 * fits the view and bars, then records the resulting state, against which LateUpdate detects
 * changes.
 */
#include "scripts/ui/ScrollRect.h"

#include <algorithm>
#include <cmath>

#include "scripts/engine/Math/Mathf.h"
#include "scripts/ui/LayoutRebuilder.h"
#include "scripts/ui/PlayState.h"
#include "scripts/ui/RectPointer.h"
#include "scripts/ui/Scrollbar.h"
#include "scripts/ui/UIInput.h"

namespace KovexEngine::UI
{
namespace
{
// Compared with squared distances, so it stands for a length of about 0.00001; smaller differences
// count as no change.
constexpr float kMinSquaredChange = 9.99999944e-11f;

float& At(Vector2& v, int axis)
{
    return axis == 0 ? v.x : v.y;
}
float At(const Vector2& v, int axis)
{
    return axis == 0 ? v.x : v.y;
}
float SquaredDistance(Vector2 a, Vector2 b)
{
    const float dx = a.x - b.x, dy = a.y - b.y;
    return dx * dx + dy * dy;
}
bool Differs(Vector2 a, Vector2 b)
{
    return SquaredDistance(a, b) >= kMinSquaredChange;
}
bool Differs(const ScrollBounds& a, const ScrollBounds& b)
{
    return Differs(a.center(), b.center()) || Differs(a.size(), b.size());
}
bool IsZero(Vector2 v)
{
    return v.x * v.x + v.y * v.y < kMinSquaredChange;
}
// The rect's pivot relative to its parent's pivot.
Vector2 LocalPosition(const RectNode& rect)
{
    const Vector2 world = rect.WorldPosition();
    const Vector2 parent = rect.parent() != nullptr ? rect.parent()->WorldPosition() : Vector2{0, 0};
    return {world.x - parent.x, world.y - parent.y};
}
}

// The scroll view's part in the layout of its rect: a group driver with no
// size of its own.
class ScrollRect::LayoutPart : public UIComponent, public ILayoutGroupDriver, public ILayoutSizeSource
{
public:
    explicit LayoutPart(ScrollRect& owner) : m_Owner(owner) {}
    void SetHorizontalLayout() override { m_Owner.SetHorizontalLayout(); }
    void SetVerticalLayout() override { m_Owner.SetVerticalLayout(); }
    void CalculateHorizontalInput() override {}
    void CalculateVerticalInput() override {}
    float minWidth() const override { return -1; }
    float preferredWidth() const override { return -1; }
    float flexibleWidth() const override { return -1; }
    float minHeight() const override { return -1; }
    float preferredHeight() const override { return -1; }
    float flexibleHeight() const override { return -1; }
    int layoutPriority() const override { return -1; }

private:
    ScrollRect& m_Owner;
};

ScrollRect::ScrollRect(UIGameObject& gameObject)
    : SceneComponent(gameObject), m_LayoutPart(std::make_unique<LayoutPart>(*this))
{
    // The part stays off until OnEnable, so a view that was never enabled does not drive the
    // layout of its rect.
    m_LayoutPart->enabled = false;
}

ScrollRect::~ScrollRect()
{
    // OnEnable and the setters hand this object to the registry, so it has to be withdrawn before
    // the object goes.
    CanvasUpdateRegistry::UnRegisterCanvasElementForRebuild(this);
    // The rect refers to the layout part, which this object owns and is about to destroy. The rect
    // must therefore still exist here, or have been cleared through set_rectTransform first.
    if (m_RectTransform != nullptr)
        m_RectTransform->RemoveComponent(*m_LayoutPart);
}

void ScrollRect::set_rectTransform(RectNode* value)
{
    if (m_RectTransform != nullptr)
        m_RectTransform->RemoveComponent(*m_LayoutPart);
    m_RectTransform = value;
    if (m_RectTransform != nullptr)
        m_RectTransform->AddComponent(*m_LayoutPart);
}

void ScrollRect::set_viewport(RectNode* value)
{
    m_Viewport = value;
    RequestLayoutAndRecache();
}

void ScrollRect::AttachBar(Scrollbar* bar, int axis)
{
    if (!Alive(bar))
        return;
    // Once per bar, however often the bar is set or the view enabled.
    bar->onValueChanged().RemoveListener(m_BarListener[axis]);
    // The listener captures this, so the id is kept per axis for DetachBar to remove it when the
    // bar is replaced or the view disabled.
    m_BarListener[axis] = bar->onValueChanged().AddListener(
        [this, axis](float v)
        {
            if (axis == 0)
                OnHorizontalBarChanged(v);
            else
                OnVerticalBarChanged(v);
        });
}

void ScrollRect::DetachBar(Scrollbar* bar, int axis)
{
    if (Alive(bar))
        bar->onValueChanged().RemoveListener(m_BarListener[axis]);
}

void ScrollRect::set_horizontalScrollbar(Scrollbar* value)
{
    // The old bar is detached before the new one is attached, because attaching overwrites the
    // only id by which the old listener can be removed.
    DetachBar(m_HorizontalScrollbar, 0);
    m_HorizontalScrollbar = value;
    AttachBar(m_HorizontalScrollbar, 0);
    RequestLayoutAndRecache();
}

void ScrollRect::set_verticalScrollbar(Scrollbar* value)
{
    DetachBar(m_VerticalScrollbar, 1);
    m_VerticalScrollbar = value;
    AttachBar(m_VerticalScrollbar, 1);
    RequestLayoutAndRecache();
}

void ScrollRect::set_horizontalScrollbarVisibility(ScrollbarVisibility value)
{
    m_HorizontalScrollbarVisibility = value;
    RequestLayoutAndRecache();
}

void ScrollRect::set_verticalScrollbarVisibility(ScrollbarVisibility value)
{
    m_VerticalScrollbarVisibility = value;
    RequestLayoutAndRecache();
}

void ScrollRect::set_horizontalScrollbarSpacing(float value)
{
    m_HorizontalScrollbarSpacing = value;
    // A plain layout request is enough: the spacing is read directly during the layout steps and
    // is not among the values CacheLayoutData stores.
    RequestLayout();
}

void ScrollRect::set_verticalScrollbarSpacing(float value)
{
    m_VerticalScrollbarSpacing = value;
    RequestLayout();
}

// Falls back to the scroll view's own rect when no viewport is set. The result is null when
// neither exists, which callers have to check.
RectNode* ScrollRect::viewRect()
{
    // Resolved once: a later viewport counts only after this rect is gone.
    if (!Alive(m_ViewRect))
        m_ViewRect = m_Viewport != nullptr ? m_Viewport : m_RectTransform;
    return m_ViewRect;
}

bool ScrollRect::IsActiveAndHasContent() const
{
    return IsActive() && Alive(content);
}

void ScrollRect::RequestLayout()
{
    if (IsActiveAndHasContent())
        LayoutRootRebuilder::RequestLayoutRebuild(m_RectTransform);
}

void ScrollRect::RequestLayoutAndRecache()
{
    if (!IsActiveAndHasContent())
        return;
    // Registering this object brings the Prelayout call to Rebuild, which refreshes the cached bar
    // rects and sizes before the layout steps read them.
    CanvasUpdateRegistry::RegisterCanvasElementForLayoutRebuild(this);
    LayoutRootRebuilder::RequestLayoutRebuild(m_RectTransform);
}

void ScrollRect::Rebuild(CanvasUpdate stage)
{
    if (stage == CanvasUpdate::Prelayout)
        CacheLayoutData();
    if (stage == CanvasUpdate::PostLayout)
    {
        // The bounds come first because the bars are computed from them. Remembering the state
        // last keeps LateUpdate from reporting the outcome of the layout itself as a scroll.
        UpdateBounds();
        SyncScrollbars({0, 0});
        RememberState();
        m_LayoutBuilt = true;
    }
}

RectNode* ScrollRect::ScrollbarRect(int axis)
{
    Scrollbar* bar = axis == 0 ? m_HorizontalScrollbar : m_VerticalScrollbar;
    return Alive(bar) ? bar->rectTransform : nullptr;
}

void ScrollRect::CacheLayoutData()
{
    m_HBarRect = ScrollbarRect(0);
    m_VBarRect = ScrollbarRect(1);
    RectNode* view = viewRect();
    // The layout steps set anchors and sizes relative to the parent, so expanding works only when
    // the view and the bars are direct children of this rect. A missing bar does not stand in the
    // way of the other. When the view is this rect itself the test fails, so the scroll view never
    // resizes its own rect.
    const bool allChildren = view != nullptr && view->parent() == m_RectTransform &&
                             (m_HBarRect == nullptr || m_HBarRect->parent() == m_RectTransform) &&
                             (m_VBarRect == nullptr || m_VBarRect->parent() == m_RectTransform);
    m_HBarExpands = allChildren && m_HBarRect != nullptr &&
                    m_HorizontalScrollbarVisibility == ScrollbarVisibility::AutoHideAndExpandViewport;
    m_VBarExpands = allChildren && m_VBarRect != nullptr &&
                    m_VerticalScrollbarVisibility == ScrollbarVisibility::AutoHideAndExpandViewport;
    // The thickness of each bar, by which the view shrinks along the other axis; zero without a
    // bar.
    m_HBarHeight = m_HBarRect != nullptr ? m_HBarRect->rect().height : 0;
    m_VBarWidth = m_VBarRect != nullptr ? m_VBarRect->rect().width : 0;
}

void ScrollRect::EnsureLayoutBuilt()
{
    // Forces the pending layout when no pass has finished since the view was enabled, so that
    // positions are not computed from unmeasured rects. Inside a running layout pass it does
    // nothing, as that would start an update within an update.
    if (!m_LayoutBuilt && !CanvasUpdateRegistry::IsRebuildingLayout())
        CanvasUpdateRegistry::instance().PerformUpdate();
}

ScrollBounds ScrollRect::ContentBoundsInView()
{
    // Without content or a view the result is an empty box at the origin.
    if (!Alive(content) || viewRect() == nullptr)
        return {};
    Vector2 corners[4];
    content->GetWorldCorners(corners);
    // Starting from the opposite extremes of float lets the first corner replace both limits.
    Vector2 lo{3.4028235e38f, 3.4028235e38f}, hi{-3.4028235e38f, -3.4028235e38f};
    for (const Vector2& corner : corners)
    {
        // Taking all four corners into the view's space gives a box that encloses the content even
        // when it is rotated against the view.
        const Vector2 local = viewRect()->WorldToLocal(corner);
        lo = {std::min(lo.x, local.x), std::min(lo.y, local.y)};
        hi = {std::max(hi.x, local.x), std::max(hi.y, local.y)};
    }
    return {lo, hi};
}

void ScrollRect::UpdateBounds()
{
    if (RectNode* view = viewRect())
    {
        const Rect r = view->rect();
        m_ViewBounds = {{r.x, r.y}, {r.x + r.width, r.y + r.height}};
    }
    m_ContentBounds = ContentBoundsInView();
    if (!Alive(content))
        return;
    // Content smaller than the view is padded to the view's size; its
    // pivot decides on which side the space goes.
    for (int axis = 0; axis < 2; ++axis)
    {
        // Positive when the content is smaller than the view along this axis; otherwise its real
        // bounds stand.
        const float excess = At(m_ViewBounds.size(), axis) - At(m_ContentBounds.size(), axis);
        if (excess <= 0)
            continue;
        // With a view 100 high and content from 20 to 80, the excess is 40. A pivot of 1 gives the
        // centre 50 - 40 * 0.5 = 30 and the box -20 to 80, so the top edge stays and the space
        // goes below. A pivot of 0 gives 20 to 120, with the space above.
        const float centre = At(m_ContentBounds.center(), axis) - excess * (At(content->pivot, axis) - 0.5f);
        const float half = At(m_ViewBounds.size(), axis) * 0.5f;
        At(m_ContentBounds.min, axis) = centre - half;
        At(m_ContentBounds.max, axis) = centre + half;
    }
}

// Returns the correction that, added to a move by delta, brings the content back to covering the
// view. With a view from 0 to 100 and content from 0 to 300, a delta of 20 would leave a gap on
// the left, so the result is -20. It is zero for an unrestricted view and on an axis that does not
// scroll. The cached bounds must be current, with small content already padded by UpdateBounds,
// since only one edge per axis is corrected.
Vector2 ScrollRect::ComputeOverflow(Vector2 delta) const
{
    Vector2 offset{0, 0};
    if (movementType == MovementType::Unrestricted)
        return offset;
    if (horizontal)
    {
        const float minX = m_ContentBounds.min.x + delta.x, maxX = m_ContentBounds.max.x + delta.x;
        if (minX > m_ViewBounds.min.x)
            offset.x = m_ViewBounds.min.x - minX;
        else if (maxX < m_ViewBounds.max.x)
            offset.x = m_ViewBounds.max.x - maxX;
    }
    if (vertical)
    {
        const float maxY = m_ContentBounds.max.y + delta.y, minY = m_ContentBounds.min.y + delta.y;
        if (maxY < m_ViewBounds.max.y)
            offset.y = m_ViewBounds.max.y - maxY;
        else if (minY > m_ViewBounds.min.y)
            offset.y = m_ViewBounds.min.y - minY;
    }
    return offset;
}

float ScrollRect::RubberBand(float overStretch, float viewSize)
{
    const float sign = overStretch >= 0 ? 1.0f : -1.0f;
    // The result grows with the stretch but stays below the view's size, so pulling gets harder
    // the further it goes. For a stretch of 100 in a view of 100 it is (1 - 1 / 1.55) * 100, about
    // 35.5. The sign follows the stretch.
    return (1.0f - 1.0f / (std::fabs(overStretch) * 0.55f / viewSize + 1.0f)) * viewSize * sign;
}

void ScrollRect::MoveContentTo(Vector2 position)
{
    // An axis that may not scroll keeps its present position, whatever the caller asked for.
    if (!horizontal)
        position.x = content->anchoredPosition.x;
    if (!vertical)
        position.y = content->anchoredPosition.y;
    // A negligible move is dropped, which spares the write and the new measurement.
    if (Differs(position, content->anchoredPosition))
    {
        SetContentAnchoredPosition(position);
        UpdateBounds();
    }
}

void ScrollRect::OnInitializePotentialDrag(PointerEventData& eventData)
{
    // Pressing on a gliding view stops it at once, before it is known whether a drag will follow.
    if (eventData.button == InputButton::Left)
        m_Velocity = {0, 0};
}

void ScrollRect::OnBeginDrag(PointerEventData& eventData)
{
    if (eventData.button != InputButton::Left || !IsActiveAndHasContent() || viewRect() == nullptr)
        return;
    UpdateBounds();
    m_DragStartCursor = {0, 0};
    // If the pointer cannot be projected onto the view, the drag is measured from the view's local
    // origin.
    if (!ScreenPointToLocalPointInRectangle(*viewRect(), eventData.position, m_DragStartCursor))
        m_DragStartCursor = {0, 0};
    // OnDrag works from this start and the total pointer travel, so the rubber band's resistance
    // is applied afresh each time and does not build up from one event to the next.
    m_DragStartContentPos = content->anchoredPosition;
    m_Dragging = true;
}

void ScrollRect::OnEndDrag(PointerEventData& eventData)
{
    // The velocity is left as LateUpdate measured it during the drag, which is what the glide then
    // starts from.
    if (eventData.button == InputButton::Left)
        m_Dragging = false;
}

void ScrollRect::OnDrag(PointerEventData& eventData)
{
    if (eventData.button != InputButton::Left || !IsActiveAndHasContent() || viewRect() == nullptr)
        return;
    Vector2 local;
    // Without a usable pointer position the content stays where it is and the drag goes on.
    if (!ScreenPointToLocalPointInRectangle(*viewRect(), eventData.position, local))
        return;
    UpdateBounds();
    Vector2 position{m_DragStartContentPos.x + local.x - m_DragStartCursor.x,
                     m_DragStartContentPos.y + local.y - m_DragStartCursor.y};
    // The bounds describe the content at its present position, so the overflow is asked for the
    // distance from there and not from the start of the drag.
    const Vector2 offset =
        ComputeOverflow({position.x - content->anchoredPosition.x, position.y - content->anchoredPosition.y});
    position = {position.x + offset.x, position.y + offset.y};
    // At this point the position sits exactly on the edge, which is where a clamped view stops. An
    // elastic one gives back part of the stretch: pulled 100 past the left edge of a view 100
    // wide, the offset is -100, the rubber band returns about -35.5, and subtracting that leaves
    // the content 35.5 past the edge.
    if (movementType == MovementType::Elastic)
        for (int axis = 0; axis < 2; ++axis)
            if (At(offset, axis) != 0)
                At(position, axis) -= RubberBand(At(offset, axis), At(m_ViewBounds.size(), axis));
    MoveContentTo(position);
}

void ScrollRect::OnScroll(PointerEventData& eventData)
{
    if (!IsActiveAndHasContent())
        return;
    EnsureLayoutBuilt();
    UpdateBounds();
    // The vertical wheel value is negated because a lower content position reveals what lies
    // further up.
    Vector2 delta{eventData.scrollDelta.x, -eventData.scrollDelta.y};
    // A view that scrolls along one axis takes the stronger of the two wheel directions. Vertical
    // only, a scroll delta of (3, -1) becomes (3, 1) and then (0, 3).
    if (vertical && !horizontal)
    {
        if (std::fabs(delta.x) > std::fabs(delta.y))
            delta.y = delta.x;
        delta.x = 0;
    }
    if (horizontal && !vertical)
    {
        if (std::fabs(delta.y) > std::fabs(delta.x))
            delta.x = delta.y;
        delta.y = 0;
    }
    Vector2 position{content->anchoredPosition.x + delta.x * scrollSensitivity,
                     content->anchoredPosition.y + delta.y * scrollSensitivity};
    // Only a clamped view is stopped here. An elastic one may be carried past the edge, and
    // LateUpdate springs it back.
    if (movementType == MovementType::Clamped)
    {
        const Vector2 offset =
            ComputeOverflow({position.x - content->anchoredPosition.x, position.y - content->anchoredPosition.y});
        position = {position.x + offset.x, position.y + offset.y};
    }
    MoveContentTo(position);
    // MoveContentTo is virtual and measures only when it moves something, so the bounds are
    // brought up to date here in either case.
    UpdateBounds();
}

// The frame's work, in an order that matters: finish the layout, show or hide the bars, measure,
// move the content, take the drag's velocity, then report. Without live content nothing happens.
void ScrollRect::LateUpdate()
{
    if (!Alive(content))
        return;
    EnsureLayoutBuilt();
    // Decided from the bounds of the last measurement, as this frame's are taken just below.
    ApplyScrollbarVisibility();
    UpdateBounds();
    const float dt = UIInput::current().unscaledDeltaTime();
    Vector2 offset = ComputeOverflow({0, 0});
    // While dragging, OnDrag places the content and the glide stays out of its way. Otherwise
    // there is work only when the content is out of place or still moving.
    if (!m_Dragging && (!IsZero(offset) || !IsZero(m_Velocity)))
    {
        Vector2 position = content->anchoredPosition;
        for (int axis = 0; axis < 2; ++axis)
        {
            if (movementType == MovementType::Elastic && At(offset, axis) != 0)
            {
                // The spring aims at the edge, which is the current position plus the overflow,
                // with elasticity as the smoothing time and no practical speed limit. The speed is
                // passed in and out, so a glide that crosses the edge runs smoothly into the
                // spring.
                float speed = At(m_Velocity, axis);
                const float current = At(content->anchoredPosition, axis);
                At(position, axis) = Mathf_SmoothDamp(nullptr, current, current + At(offset, axis), &speed, elasticity,
                                                      3.4028235e38f, dt, nullptr);
                At(m_Velocity, axis) = speed;
            }
            else if (inertia)
            {
                // Raising the rate to the power of the frame time makes the decay independent of
                // the frame rate: at 0.135 a speed of 1000 drops to 135 after one second, in
                // however many steps.
                At(m_Velocity, axis) *= std::pow(decelerationRate, dt);
                // The decay alone would never reach zero, so a speed below 1 ends the glide.
                if (std::fabs(At(m_Velocity, axis)) < 1)
                    At(m_Velocity, axis) = 0;
                At(position, axis) += At(m_Velocity, axis) * dt;
            }
            else
            {
                At(m_Velocity, axis) = 0;
            }
        }
        if (!IsZero(m_Velocity))
        {
            if (movementType == MovementType::Clamped)
            {
                // The overflow is computed for the proposed position, so a clamped glide ends on
                // the edge and never passes it.
                offset = ComputeOverflow(
                    {position.x - content->anchoredPosition.x, position.y - content->anchoredPosition.y});
                position = {position.x + offset.x, position.y + offset.y};
            }
            MoveContentTo(position);
        }
    }
    // A frame of no length measures nothing: dividing by it would leave a
    // velocity of infinity or NaN for the glide after the drag to carry on.
    if (m_Dragging && inertia && dt > 0)
    {
        const Vector2 measured{(content->anchoredPosition.x - m_PrevPosition.x) / dt,
                               (content->anchoredPosition.y - m_PrevPosition.y) / dt};
        // Smooths the speed over several frames, so one jerky frame does not decide the glide. At
        // a frame time of 0.02 the factor is 0.2: from rest, a move of 4 measures 200 and sets the
        // velocity to 40. From 0.1 upwards the measured speed is taken whole.
        const float t = std::clamp(dt * 10, 0.0f, 1.0f);
        m_Velocity = {m_Velocity.x + (measured.x - m_Velocity.x) * t, m_Velocity.y + (measured.y - m_Velocity.y) * t};
    }
    if (Differs(m_ViewBounds, m_PrevViewBounds) || Differs(m_ContentBounds, m_PrevContentBounds) ||
        Differs(content->anchoredPosition, m_PrevPosition))
    {
        // The state is remembered only after the bars and listeners have run, so a listener's own
        // move through set_normalizedPosition is part of it and is not reported again in the next
        // frame.
        SyncScrollbars(offset);
        m_OnValueChanged.Invoke(normalizedPosition());
        RememberState();
    }
}

void ScrollRect::RememberState()
{
    m_PrevPosition = Alive(content) ? content->anchoredPosition : Vector2{0, 0};
    m_PrevViewBounds = m_ViewBounds;
    m_PrevContentBounds = m_ContentBounds;
}

void ScrollRect::SyncScrollbars(Vector2 offset)
{
    Scrollbar* bars[2] = {m_HorizontalScrollbar, m_VerticalScrollbar};
    for (int axis = 0; axis < 2; ++axis)
    {
        Scrollbar* bar = bars[axis];
        if (!Alive(bar))
            continue;
        const float contentSize = At(m_ContentBounds.size(), axis);
        // The handle's share is the visible part of the content, less what has been pulled past
        // the edge. A view of 100 over content of 400 gives 0.25, and with an overflow of 20 the
        // handle shrinks to 0.2. Content without extent fills the bar.
        bar->set_size(
            contentSize > 0
                ? std::clamp((At(m_ViewBounds.size(), axis) - std::fabs(At(offset, axis))) / contentSize, 0.0f, 1.0f)
                : 1.0f);
        bar->set_value(axis == 0 ? horizontalNormalizedPosition() : verticalNormalizedPosition());
    }
}

Vector2 ScrollRect::normalizedPosition()
{
    return {horizontalNormalizedPosition(), verticalNormalizedPosition()};
}

void ScrollRect::set_normalizedPosition(Vector2 value)
{
    // The axes are set one after the other, and each call measures the bounds anew before it moves
    // the content.
    SetNormalizedPosition(value.x, 0);
    SetNormalizedPosition(value.y, 1);
}

float ScrollRect::horizontalNormalizedPosition()
{
    UpdateBounds();
    const float contentSize = m_ContentBounds.size().x, viewSize = m_ViewBounds.size().x;
    // With nothing to scroll the division below would have no valid divisor, so the answer is one
    // end or the other.
    if (contentSize <= viewSize)
        return m_ViewBounds.min.x > m_ContentBounds.min.x ? 1.0f : 0.0f;
    // With a view from 0 to 100 and content from -50 to 250 this is 50 / 200 = 0.25. It is not
    // clamped, so content pulled past an edge gives values below 0 or above 1.
    return (m_ViewBounds.min.x - m_ContentBounds.min.x) / (contentSize - viewSize);
}

float ScrollRect::verticalNormalizedPosition()
{
    UpdateBounds();
    const float contentSize = m_ContentBounds.size().y, viewSize = m_ViewBounds.size().y;
    if (contentSize <= viewSize)
        return m_ViewBounds.min.y > m_ContentBounds.min.y ? 1.0f : 0.0f;
    // Here 0 means that the bottom of the content is at the bottom of the view, and 1 that the
    // tops meet.
    return (m_ViewBounds.min.y - m_ContentBounds.min.y) / (contentSize - viewSize);
}

void ScrollRect::SetNormalizedPosition(float value, int axis)
{
    EnsureLayoutBuilt();
    UpdateBounds();
    if (!Alive(content))
        return;
    const float hidden = At(m_ContentBounds.size(), axis) - At(m_ViewBounds.size(), axis);
    const float local = At(LocalPosition(*content), axis);
    // The inverse of the normalised position: the content's lower edge should lie value * hidden
    // before the view's. With a view from 0 to 100, content from -50 to 250 and a value of 0.5,
    // hidden is 200 and the content moves by -100 + 50 = -50, to -100 to 200.
    const float newLocal = local + (At(m_ViewBounds.min, axis) - value * hidden) - At(m_ContentBounds.min, axis);
    // A value that maps back to where the content already is moves nothing and leaves a running
    // glide alone.
    if (std::fabs(newLocal - local) > 0.01f)
    {
        // Moving the local position moves the anchored position as much.
        Vector2 position = content->anchoredPosition;
        At(position, axis) += newLocal - local;
        SetContentAnchoredPosition(position);
        // A position that was set explicitly should hold, so the glide along this axis ends.
        At(m_Velocity, axis) = 0;
        UpdateBounds();
    }
}

// While editing, every bar counts as needed, so none is hidden or
// shrinks the view.
bool ScrollRect::needsHorizontalScroll() const
{
    // The margin of 0.01 keeps rounding errors from calling up a bar for content that just fits.
    return !ApplicationIsPlaying() || m_ContentBounds.size().x > m_ViewBounds.size().x + 0.01f;
}

bool ScrollRect::needsVerticalScroll() const
{
    return !ApplicationIsPlaying() || m_ContentBounds.size().y > m_ViewBounds.size().y + 0.01f;
}

void ScrollRect::SetScrollbarActive(Scrollbar& bar, int axis, bool active)
{
    // The rect carries an active flag of its own, which is kept in step with the bar's object.
    bar.gameObject().SetActive(active);
    if (RectNode* rect = ScrollbarRect(axis))
        rect->activeSelf = active;
}

void ScrollRect::ApplyScrollbarVisibility()
{
    const auto apply = [this](Scrollbar* bar, int axis, ScrollbarVisibility visibility, bool needed)
    {
        // Both automatic modes hide the bar alike and differ only in the layout. A bar already in
        // the wanted state is left alone, so it is not switched again every frame.
        if (!Alive(bar) || visibility == ScrollbarVisibility::Permanent || bar->gameObject().activeSelf() == needed)
            return;
        SetScrollbarActive(*bar, axis, needed);
    };
    apply(m_VerticalScrollbar, 1, m_VerticalScrollbarVisibility, needsVerticalScroll());
    apply(m_HorizontalScrollbar, 0, m_HorizontalScrollbarVisibility, needsHorizontalScroll());
}

void ScrollRect::SetHorizontalLayout()
{
    RectNode* view = viewRect();
    if (view == nullptr)
        return;
    const auto recompute = [this, view]()
    {
        const Rect r = view->rect();
        m_ViewBounds = {{r.x, r.y}, {r.x + r.width, r.y + r.height}};
        m_ContentBounds = ContentBoundsInView();
    };
    // The view is first stretched over the whole parent and the content laid out in it, so that
    // the need for bars is judged as if there were none.
    if (m_HBarExpands || m_VBarExpands)
    {
        view->anchorMin = {0, 0};
        view->anchorMax = {1, 1};
        view->sizeDelta = {0, 0};
        view->anchoredPosition = {0, 0};
        LayoutRootRebuilder::RebuildLayoutNow(content);
        recompute();
    }
    if (m_VBarExpands && needsVerticalScroll())
    {
        // With stretched anchors sizeDelta is added to the parent's size, so a negative value
        // shrinks the view: a bar 20 wide with a spacing of 2 gives -22. The content is then laid
        // out again, as a narrower view may change its height.
        view->sizeDelta = {-(m_VBarWidth + m_VerticalScrollbarSpacing), view->sizeDelta.y};
        LayoutRootRebuilder::RebuildLayoutNow(content);
        recompute();
    }
    // Room for this bar can create a need for the other. Content of 250 by 90 in a view of 200 by
    // 100 needs only the horizontal bar, but a bar 20 high leaves a height of 80, which 90 no
    // longer fits.
    if (m_HBarExpands && needsHorizontalScroll())
    {
        view->sizeDelta = {view->sizeDelta.x, -(m_HBarHeight + m_HorizontalScrollbarSpacing)};
        recompute();
    }
    // The horizontal bar may have made the vertical one needed after all.
    if (m_VBarExpands && needsVerticalScroll() && view->sizeDelta.x == 0 && view->sizeDelta.y < 0)
        view->sizeDelta = {-(m_VBarWidth + m_VerticalScrollbarSpacing), view->sizeDelta.y};
}

void ScrollRect::SetVerticalLayout()
{
    // The bars are placed by the bounds left from the horizontal step. The measurement that
    // follows takes in the view's final size.
    LayoutScrollbars();
    if (RectNode* view = viewRect())
    {
        const Rect r = view->rect();
        m_ViewBounds = {{r.x, r.y}, {r.x + r.width, r.y + r.height}};
    }
    m_ContentBounds = ContentBoundsInView();
}

void ScrollRect::LayoutScrollbars()
{
    if (m_VBarExpands && m_HBarRect != nullptr)
    {
        m_HBarRect->anchorMin.x = 0;
        m_HBarRect->anchorMax.x = 1;
        m_HBarRect->anchoredPosition.x = 0;
        // The horizontal bar spans the parent's width and stops short of the vertical bar when
        // that one is needed, so the two do not overlap in the corner. Its vertical placement is
        // left as it was.
        m_HBarRect->sizeDelta.x = needsVerticalScroll() ? -(m_VerticalScrollbarSpacing + m_VBarWidth) : 0;
    }
    if (m_HBarExpands && m_VBarRect != nullptr)
    {
        m_VBarRect->anchorMin.y = 0;
        m_VBarRect->anchorMax.y = 1;
        m_VBarRect->anchoredPosition.y = 0;
        m_VBarRect->sizeDelta.y = needsHorizontalScroll() ? -(m_HorizontalScrollbarSpacing + m_HBarHeight) : 0;
    }
}

void ScrollRect::OnEnable()
{
    m_LayoutPart->enabled = true;
    // Attaching again is harmless for a bar that its setter has already attached, as the earlier
    // listener is removed first.
    AttachBar(m_HorizontalScrollbar, 0);
    AttachBar(m_VerticalScrollbar, 1);
    CanvasUpdateRegistry::RegisterCanvasElementForLayoutRebuild(this);
}

void ScrollRect::OnDisable()
{
    CanvasUpdateRegistry::UnRegisterCanvasElementForRebuild(this);
    DetachBar(m_HorizontalScrollbar, 0);
    DetachBar(m_VerticalScrollbar, 1);
    // The next use after enabling must not rely on the old layout, so EnsureLayoutBuilt has to run
    // a pass again.
    m_LayoutBuilt = false;
    m_Velocity = {0, 0};
    // Asked for directly, because RequestLayout does nothing for a view that is inactive or has no
    // content.
    LayoutRootRebuilder::RequestLayoutRebuild(m_RectTransform);
    m_LayoutPart->enabled = false;
}
}
