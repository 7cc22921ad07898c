/*
 * Runs a ScrollRect over rects that live in the engine. BoundScrollRect copies the stored settings
 * in Fill and the engine's rects in ReadScene, lets the inherited scroll code work on those
 * copies, and writes moved rects back. The copies go stale between calls, so drags, position calls
 * and the horizontal layout pass start with a fresh read. Component and logic object are tied by
 * m_Peer: BindScrollRect makes the logic on first use, while setting changes and frame callbacks
 * only use one that exists. The ScrollRect_ functions are the managed side's entry points;
 * settings are answered from the ScrollRectObject, positions and velocity from the logic.
 */
#include "scripts/ui/ScrollRectComponents.h"

#include "platform/zarvik/ClassDef.h"
#include "platform/zarvik/Layout.h"
#include "platform/zarvik/Zarvik.h"
#include "scripts/engine/EngineClasses.h"
#include "scripts/engine/Math/Vector2.h"
#include "scripts/engine/Transform.h"
#include "scripts/ui/EngineRectNodes.h"
#include "scripts/ui/EngineScene.h"
#include "scripts/ui/LayoutRebuilder.h"
#include "scripts/ui/ScriptPointerData.h"
#include "scripts/ui/ScrollbarComponents.h"
#include "scripts/ui/StoredEnum.h"
#include "scripts/ui/UIObjects.h"
#include "scripts/ui/ValueEvents.h"

namespace KovexEngine::UI
{
namespace
{
// Declared ahead because ResolvedViewRect falls back on it.
RectTransform* OwnRectOf(Component* component);

// The view rect: the one resolved before while it is alive, else the
// viewport when set, else the scroll view's own rect, kept.
RectTransform* ResolvedViewRect(ScrollRectObject* self)
{
    // The liveness test, rather than a null test, lets a destroyed view rect be resolved again
    // from whatever the viewport is by then.
    if (!Alive(self->m_ViewRect))
        self->m_ViewRect = Alive(self->m_Viewport) ? self->m_Viewport : OwnRectOf(self);
    return self->m_ViewRect;
}

// Compares the engine pointers, not the managed addresses, so two managed objects standing for one
// engine object count as the same. Two objects whose engine pointer is null would also match, so
// callers that may hold a dead object test Alive first, as ParentIs does.
bool SameEngineObject(const Object* a, const Object* b)
{
    return a->m_CachedPtr == b->m_CachedPtr;
}

// Whether the engine rect's parent is that rect.
bool ParentIs(RectTransform* child, RectTransform* parent)
{
    // Only the direct parent counts: a rect two levels below the given parent gives false, and so
    // does a root, whose parent is not alive.
    Transform* at = Transform_get_parent(child, nullptr);
    return Alive(at) && Alive(parent) && SameEngineObject(at, parent);
}

RectTransform* OwnRectOf(Component* component)
{
    return RectTransformOf(Component_get_transform(component, nullptr));
}

// The scroll view over the engine's rects: before it acts it reads them
// into a tree of its own in screen units (the view under the view's
// parent, the content under the view, and each linked bar beside the view
// when it is the scroll view's child too, so that the view can make room
// for it), and it writes back what it moved: the content's anchored
// position, and the view's and the bars' rects where its layout set them.
class BoundScrollRect : public ScrollRect
{
public:
    // Keeps a pointer to the component without reading it yet. Settings arrive with Fill and rects
    // with ReadScene, so a new object holds neither until one of these runs.
    BoundScrollRect(UIGameObject& mirror, ScrollRectObject& stored) : ScrollRect(mirror), m_Stored(&stored) {}
    // The layout part leaves the node before the node goes.
    ~BoundScrollRect() override { set_rectTransform(nullptr); }

    // Copies the whole set of stored settings, not just a changed one, so it can be run again
    // after any change. Plain fields are assigned directly; visibilities and spacings go through
    // setters, and only when they differ, so a refill with equal values does not set off the
    // setters' work.
    void Fill()
    {
        const std::string& name = gameObject().name;
        horizontal = m_Stored->m_Horizontal;
        vertical = m_Stored->m_Vertical;
        // Stored enums are plain integers, so they pass through StoredEnum with the first and last
        // enumerators. The third one, Elastic here and Permanent for the bars, is the same value
        // the constructor stores.
        movementType = StoredEnum(m_Stored->m_MovementType, MovementType::Unrestricted, MovementType::Clamped,
                                  MovementType::Elastic, "m_MovementType", name);
        elasticity = m_Stored->m_Elasticity;
        inertia = m_Stored->m_Inertia;
        decelerationRate = m_Stored->m_DecelerationRate;
        scrollSensitivity = m_Stored->m_ScrollSensitivity;
        // Read before the visibility and spacing setters, so that they run on a logic object that
        // already has its current view, content and linked bars.
        ReadScene();
        const auto visibility = [&name](int32_t stored, const char* field)
        {
            return StoredEnum(stored, ScrollbarVisibility::Permanent, ScrollbarVisibility::AutoHideAndExpandViewport,
                              ScrollbarVisibility::Permanent, field, name);
        };
        const ScrollbarVisibility hVisibility =
            visibility(m_Stored->m_HorizontalScrollbarVisibility, "m_HorizontalScrollbarVisibility");
        const ScrollbarVisibility vVisibility =
            visibility(m_Stored->m_VerticalScrollbarVisibility, "m_VerticalScrollbarVisibility");
        if (horizontalScrollbarVisibility() != hVisibility)
            set_horizontalScrollbarVisibility(hVisibility);
        if (verticalScrollbarVisibility() != vVisibility)
            set_verticalScrollbarVisibility(vVisibility);
        if (horizontalScrollbarSpacing() != m_Stored->m_HorizontalScrollbarSpacing)
            set_horizontalScrollbarSpacing(m_Stored->m_HorizontalScrollbarSpacing);
        if (verticalScrollbarSpacing() != m_Stored->m_VerticalScrollbarSpacing)
            set_verticalScrollbarSpacing(m_Stored->m_VerticalScrollbarSpacing);
    }

    // Enabled, the rects are laid out: the bars' graphics ask for it as
    // they are enabled, but over the engine their asks do not reach this
    // tree.
    void OnEnable() override
    {
        // The base class is enabled first, as IsActiveAndHasContent below asks about the enabled
        // state. The content it looks for was bound by the ReadScene inside Fill, which
        // ScrollRect_OnEnable runs beforehand.
        ScrollRect::OnEnable();
        if (IsActiveAndHasContent())
            LayoutRootRebuilder::RequestLayoutRebuild(rectTransform());
    }

    void OnBeginDrag(PointerEventData& eventData) override
    {
        // The engine may have moved or resized rects since the last call and nothing tells this
        // tree, so the drag's starting positions must come from a new read. The overrides below
        // read first for the same reason.
        ReadScene();
        ScrollRect::OnBeginDrag(eventData);
    }
    void OnDrag(PointerEventData& eventData) override
    {
        ReadScene();
        ScrollRect::OnDrag(eventData);
    }
    void OnScroll(PointerEventData& eventData) override
    {
        ReadScene();
        ScrollRect::OnScroll(eventData);
    }
    void OnHorizontalBarChanged(float value) override
    {
        // A bar's value is turned into a content position using the sizes of content and view, so
        // both have to be current. The read also relinks a bar that was swapped or destroyed
        // meanwhile.
        ReadScene();
        ScrollRect::OnHorizontalBarChanged(value);
    }
    void OnVerticalBarChanged(float value) override
    {
        ReadScene();
        ScrollRect::OnVerticalBarChanged(value);
    }
    void Rebuild(CanvasUpdate stage) override
    {
        ReadScene();
        ScrollRect::Rebuild(stage);
    }
    void SetHorizontalLayout() override
    {
        // This pass reads the scene and the vertical one does not: the two form one layout, and
        // the second goes on from the nodes the first has changed.
        ReadScene();
        ScrollRect::SetHorizontalLayout();
        // The view node has a parent only when ReadRect could place it. Without one there is no
        // laid-out rect to give back, and the engine's view stays as it is.
        if (m_View.node.parent() != nullptr)
            WriteRectLayout(m_View.node, ViewRect(), m_View.scale);
    }
    void SetVerticalLayout() override
    {
        // Works on the tree as the last read left it, so it belongs after SetHorizontalLayout. The
        // bars are written in this pass, once both axes of the view are settled.
        ScrollRect::SetVerticalLayout();
        // A bar node has a parent only when the bar sits beside the view. Such a bar was read with
        // m_View.scale and must be written with the same scale; a bar elsewhere has a parentless
        // node and is skipped.
        for (int axis = 0; axis < 2; ++axis)
            if (Bar(axis).parent() != nullptr)
                WriteRectLayout(Bar(axis), BarRect(axis), m_View.scale);
    }
    void RunLateUpdate()
    {
        // Movement such as gliding is worked out from the content's present place, so a position
        // that a script or an animation set during the frame is taken up here instead of being
        // overwritten from an old copy.
        ReadScene();
        LateUpdate();
    }
    void RunDimensionsChange()
    {
        // The callback means that a rect has just changed size, so the sizes in the tree are out
        // of date by definition.
        ReadScene();
        OnRectTransformDimensionsChange();
    }
    // A viewport set through its property: the view is read again and laid
    // out.
    void ViewportChanged()
    {
        // Fill comes first because it ends up in ReadScene; the layout is then requested for the
        // nodes that this read has bound.
        Fill();
        RequestLayoutAndRecache();
    }
    Vector2 ReadNormalizedPosition()
    {
        // The normalized position depends on the sizes and places of content and view, none of
        // which the logic can know without a read.
        ReadScene();
        return normalizedPosition();
    }
    float ReadNormalizedPosition(int axis)
    {
        ReadScene();
        return axis == 0 ? horizontalNormalizedPosition() : verticalNormalizedPosition();
    }
    void BarChanged(float value, int axis)
    {
        // No read here: both calls are virtual and land in the overrides above, which read the
        // scene themselves.
        if (axis == 0)
            OnHorizontalBarChanged(value);
        else
            OnVerticalBarChanged(value);
    }
    void WriteNormalizedPosition(float value, int axis)
    {
        // Reading first also protects the other axis: the content's position on it comes from the
        // engine, not from an older copy.
        ReadScene();
        if (axis == 0)
            set_horizontalNormalizedPosition(value);
        else
            set_verticalNormalizedPosition(value);
    }

protected:
    void SetContentAnchoredPosition(Vector2 position) override
    {
        // The node is changed first, since WriteAnchoredPosition takes the new position from it.
        // The scale is the one the content was read with, so the value returns to the units it
        // came from. Only the anchored position is written; the content's size and anchors stay
        // the engine's.
        ScrollRect::SetContentAnchoredPosition(position);
        WriteAnchoredPosition(m_Content, ContentRect(), m_ContentScale);
    }

    // Null when the last read found no live bar with a logic object, so that the base class does
    // not use a node whose numbers belong to no present bar.
    RectNode* ScrollbarRect(int axis) override { return m_BarRead[axis] ? &Bar(axis) : nullptr; }

    // The bar's engine object is shown or hidden; its graphics would ask
    // for the view's layout, which makes room for it or takes the room
    // back, and the scroll view asks in their place.
    void SetScrollbarActive(Scrollbar&, int axis, bool active) override
    {
        // The bar is looked up again in the component instead of trusting the last read, because
        // it may have been destroyed since; then nothing is shown, hidden or laid out.
        ScrollbarObject* stored = StoredBar(axis);
        if (!Alive(stored))
            return;
        GameObject* barObject = Component_get_gameObject(stored, nullptr);
        GameObject_SetActive(barObject, active, nullptr);
        SyncActiveFlags(barObject);
        // The node's flag is set by hand because the engine's flag is copied only in ReadBar.
        // Without this the layout requested next would still see the bar in its former state.
        Bar(axis).activeSelf = active;
        LayoutRootRebuilder::RequestLayoutRebuild(&Bar(axis));
    }

private:
    // A destroyed content is turned into null, so that ReadScene can do with a plain null test.
    RectTransform* ContentRect() const { return Alive(m_Stored->m_Content) ? m_Stored->m_Content : nullptr; }
    // Resolved once and kept while it is alive: a viewport set later does
    // not replace it.
    RectTransform* ViewRect() const { return ResolvedViewRect(m_Stored); }
    // Axis 0 is horizontal and 1 is vertical, here and in each method that takes an axis.
    RectNode& Bar(int axis) { return axis == 0 ? m_HorizontalBar : m_VerticalBar; }
    ScrollbarObject* StoredBar(int axis) const
    {
        return axis == 0 ? m_Stored->m_HorizontalScrollbar : m_Stored->m_VerticalScrollbar;
    }
    RectTransform* BarRect(int axis) const
    {
        ScrollbarObject* stored = StoredBar(axis);
        return Alive(stored) ? OwnRectOf(stored) : nullptr;
    }

    // The tree as the engine has it now. The content counts only as the
    // view's child: the view's rect is read as the content's area.
    void ReadScene()
    {
        // All engine rects are looked up anew on each read. Order matters below: the view is
        // placed first, then the content inside it, then the scroll view's own node, and last the
        // bars, which depend on that node.
        RectTransform* own = OwnRectOf(m_Stored);
        RectTransform* view = ViewRect();
        RectTransform* contentRect = ContentRect();
        bool viewPlaced = false;
        if (view != nullptr)
        {
            // ReadRect fills the view's node and the area node standing for its parent. A node
            // left without a parent means the view could not be placed, and then neither content
            // nor own rect is bound.
            ReadRect(m_View, view);
            viewPlaced = m_View.node.parent() != nullptr;
        }
        RectNode* bound = nullptr;
        // The tests run left to right, so m_ContentScale is only asked for when the content is a
        // direct child of a placed view. Content one level deeper, for example under a wrapper
        // inside the viewport, stays unbound.
        if (viewPlaced && contentRect != nullptr && ParentIs(contentRect, view) && ScreenScaleOf(view, m_ContentScale))
        {
            ReadRectLayout(m_Content, contentRect, m_ContentScale);
            bound = &m_Content;
        }
        // Assigned on each read, null included, so content that was destroyed or moved to another
        // parent is let go instead of being scrolled on.
        content = bound;
        // The view first: the view rect is resolved once, from the
        // viewport when there is one.
        if (viewport() != &m_View.node)
            set_viewport(&m_View.node);
        RectNode* ownNode = nullptr;
        // Three cases. Without a viewport the view is the scroll view's own rect, so the view's
        // node stands for both. With the viewport as a direct child, the scroll view is the view's
        // parent, which is the area node. With a viewport nested deeper no node matches, and the
        // scroll view has no rect in this tree.
        if (viewPlaced && own != nullptr)
            ownNode = SameEngineObject(own, view) ? &m_View.node : ParentIs(view, own) ? &m_View.area : nullptr;
        // Set only on a change, as attaching and detaching the layout part on each read would be
        // needless work in calls that run every frame.
        if (rectTransform() != ownNode)
            set_rectTransform(ownNode);
        ReadBar(0, own, ownNode);
        ReadBar(1, own, ownNode);
    }

    // A bar beside the view in the scroll view is a child of the view's
    // parent's node; one elsewhere has a node of its own.
    void ReadBar(int axis, RectTransform* own, RectNode* ownNode)
    {
        ScrollbarObject* stored = StoredBar(axis);
        // A bar counts only with a live component that also yields a logic object. Otherwise logic
        // is null, which marks the bar as unread and unlinks it at the end.
        Scrollbar* logic = Alive(stored) ? ScrollbarOf(stored) : nullptr;
        RectTransform* rect = logic != nullptr ? OwnRectOf(stored) : nullptr;
        m_BarRead[axis] = rect != nullptr;
        if (rect != nullptr)
        {
            RectNode& node = Bar(axis);
            // Both halves are needed: the view must be a direct child of the scroll view, and so
            // must the bar. Only then do view and bar share a parent, and only then can moving the
            // view's edge make room for the bar.
            const bool besideView = ownNode == &m_View.area && ParentIs(rect, own);
            // The parent is changed only when the bar came to sit beside the view or stopped doing
            // so; an unchanged bar keeps its place in the tree.
            if ((node.parent() != nullptr) != besideView)
                node.SetParent(besideView ? &m_View.area : nullptr);
            // Beside the view the bar needs the view's scale, so that its size can be set against
            // the view's. A bar elsewhere is read unscaled, at 1 by 1, as it is not laid out with
            // the view.
            ReadRectLayout(node, rect, besideView ? m_View.scale : Vector2{1, 1});
            // Taken from the engine because a script can switch the bar's object on or off without
            // passing through SetScrollbarActive.
            node.activeSelf = GameObject_get_activeSelf(Component_get_gameObject(stored, nullptr), nullptr);
        }
        // The setter moves the value listener from one bar to the other, so it is called only when
        // the link differs. A destroyed bar arrives here as null and is unlinked in the same way.
        Scrollbar* linked = axis == 0 ? horizontalScrollbar() : verticalScrollbar();
        if (linked == logic)
            return;
        if (axis == 0)
            set_horizontalScrollbar(logic);
        else
            set_verticalScrollbar(logic);
    }

    // Not owned. The component points back at this logic through m_Peer.
    ScrollRectObject* m_Stored;
    // Must stay declared before m_Content, whose initializer takes the address of this member's
    // node. Destruction runs in reverse, so the content node goes before its parent.
    EngineRectNode m_View;
    RectNode m_Content{"Content", &m_View.node};
    // Written by ScreenScaleOf during a read and used again for writing the content back; it means
    // something only while content is bound.
    Vector2 m_ContentScale{1, 1};
    RectNode m_HorizontalBar{"Horizontal Bar"}, m_VerticalBar{"Vertical Bar"};
    // Whether the last read found a usable bar, by axis. The nodes themselves always exist, so
    // they cannot tell.
    bool m_BarRead[2] = {false, false};
};

// The position changes go out through the stored event.
std::unique_ptr<SceneComponent> MakeScrollRect(UIGameObject& mirror, ScrollRectObject& stored)
{
    // Made as the derived type and returned as a SceneComponent. The casts to BoundScrollRect
    // elsewhere rest on this being the function that BindScrollRect gives for making the logic.
    auto scrollRect = std::make_unique<BoundScrollRect>(mirror, stored);
    ScrollRectObject* object = &stored;
    scrollRect->onValueChanged().AddListener(
        [object](Vector2 position)
        {
            // The event is looked up at each change, not captured, so an event object put in its
            // place later is the one that gets called. With none stored, the change goes
            // unreported.
            if (object->m_OnValueChanged == nullptr)
                return;
            // The event takes its arguments as an array of objects, so the Vector2 struct has to
            // be boxed, with the class that ScrollPositionEventObject names as its argument.
            ZarvikObject* boxed = zarvik_value_box(Vector2::zarvik_class, &position);
            GenericScriptEvent_Invoke(object->m_OnValueChanged, &boxed, 1);
        });
    return scrollRect;
}

// Passes m_Peer to BindComponent together with a maker for the case that there is no logic yet. A
// dead component returns before that, so none is made for it.
ScrollRect* BindScrollRect(ScrollRectObject* component)
{
    if (!Alive(component))
        return nullptr;
    return PeerLogic<ScrollRect>(BindComponent(component, component->m_Peer,
                                               [component](UIGameObject& mirror)
                                               { return MakeScrollRect(mirror, *component); }));
}

void ScrollRect_OnEnable(ScrollRectObject* self, const ZarvikMethod*)
{
    if (ScrollRect* logic = BindScrollRect(self))
    {
        // Before EnableBound, so that enabling starts from the present settings, rects and bars.
        // This also picks up stored fields changed while the component was disabled.
        static_cast<BoundScrollRect*>(logic)->Fill();
        EnableBound(self, self->m_Peer);
    }
}

void ScrollRect_OnDisable(ScrollRectObject* self, const ZarvikMethod*)
{
    // Works from m_Peer and does not go through BindScrollRect, so disabling never creates a logic
    // object; destroying below does the same.
    DisableBound(self, self->m_Peer);
}

void ScrollRect_OnDestroy(ScrollRectObject* self, const ZarvikMethod*)
{
    DestroyBound(self->m_Peer);
}

void ScrollRect_LateUpdate(ScrollRectObject* self, const ZarvikMethod*)
{
    // A component without a logic object has nothing to move, so the callback leaves it alone
    // rather than binding one. The dimensions callback follows the same rule.
    if (self->m_Peer != nullptr)
        static_cast<BoundScrollRect*>(PeerLogic<ScrollRect>(self->m_Peer))->RunLateUpdate();
}

void ScrollRect_OnRectTransformDimensionsChange(ScrollRectObject* self, const ZarvikMethod*)
{
    if (self->m_Peer != nullptr)
        static_cast<BoundScrollRect*>(PeerLogic<ScrollRect>(self->m_Peer))->RunDimensionsChange();
}
}

ScrollRect* ScrollRectOf(ScrollRectObject* component)
{
    return BindScrollRect(component);
}

namespace
{
// The logic object, made on first use; null when the component is gone.
BoundScrollRect* BoundOf(ScrollRectObject* self)
{
    // The cast holds because MakeScrollRect makes a BoundScrollRect. Callers have to test the
    // result, since a destroyed component still passes as a reference but has no logic.
    return static_cast<BoundScrollRect*>(BindScrollRect(zarvik::NullCheck(self)));
}

// A setting changed through its property: stored, and read into the logic
// object when there is one.
template <class Value>
void StoreSetting(ScrollRectObject* self, Value ScrollRectObject::*field, Value value)
{
    // The field is written first because Fill reads from the component. Without a logic object the
    // value simply waits there until ScrollRect_OnEnable fills one.
    zarvik::NullCheck(self)->*field = value;
    if (self->m_Peer != nullptr)
        static_cast<BoundScrollRect*>(PeerLogic<ScrollRect>(self->m_Peer))->Fill();
}
}

bool ScrollRect_get_horizontal(ScrollRectObject* self, const ZarvikMethod*)
{
    return zarvik::NullCheck(self)->m_Horizontal;
}
void ScrollRect_set_horizontal(ScrollRectObject* self, bool value, const ZarvikMethod*)
{
    StoreSetting(self, &ScrollRectObject::m_Horizontal, value);
}
bool ScrollRect_get_vertical(ScrollRectObject* self, const ZarvikMethod*)
{
    return zarvik::NullCheck(self)->m_Vertical;
}
void ScrollRect_set_vertical(ScrollRectObject* self, bool value, const ZarvikMethod*)
{
    StoreSetting(self, &ScrollRectObject::m_Vertical, value);
}
int32_t ScrollRect_get_movementType(ScrollRectObject* self, const ZarvikMethod*)
{
    // Returns the integer as stored. StoredEnum is applied only to the logic's copy, so the two
    // can differ for a number outside the enum.
    return zarvik::NullCheck(self)->m_MovementType;
}
void ScrollRect_set_movementType(ScrollRectObject* self, int32_t value, const ZarvikMethod*)
{
    StoreSetting(self, &ScrollRectObject::m_MovementType, value);
}
float ScrollRect_get_elasticity(ScrollRectObject* self, const ZarvikMethod*)
{
    return zarvik::NullCheck(self)->m_Elasticity;
}
void ScrollRect_set_elasticity(ScrollRectObject* self, float value, const ZarvikMethod*)
{
    StoreSetting(self, &ScrollRectObject::m_Elasticity, value);
}
bool ScrollRect_get_inertia(ScrollRectObject* self, const ZarvikMethod*)
{
    return zarvik::NullCheck(self)->m_Inertia;
}
void ScrollRect_set_inertia(ScrollRectObject* self, bool value, const ZarvikMethod*)
{
    StoreSetting(self, &ScrollRectObject::m_Inertia, value);
}
float ScrollRect_get_decelerationRate(ScrollRectObject* self, const ZarvikMethod*)
{
    return zarvik::NullCheck(self)->m_DecelerationRate;
}
void ScrollRect_set_decelerationRate(ScrollRectObject* self, float value, const ZarvikMethod*)
{
    StoreSetting(self, &ScrollRectObject::m_DecelerationRate, value);
}
float ScrollRect_get_scrollSensitivity(ScrollRectObject* self, const ZarvikMethod*)
{
    return zarvik::NullCheck(self)->m_ScrollSensitivity;
}
void ScrollRect_set_scrollSensitivity(ScrollRectObject* self, float value, const ZarvikMethod*)
{
    StoreSetting(self, &ScrollRectObject::m_ScrollSensitivity, value);
}
void ScrollRect_set_viewport(ScrollRectObject* self, RectTransform* value, const ZarvikMethod*)
{
    // Not done with StoreSetting, because a new viewport also asks for a layout and recache, which
    // ViewportChanged adds to the refill.
    zarvik::NullCheck(self)->m_Viewport = value;
    if (self->m_Peer != nullptr)
        static_cast<BoundScrollRect*>(PeerLogic<ScrollRect>(self->m_Peer))->ViewportChanged();
}
// The logic object moves its listener from the old bar to the new one.
void ScrollRect_set_horizontalScrollbar(ScrollRectObject* self, ScrollbarObject* value, const ZarvikMethod*)
{
    // The path is Fill, ReadScene, ReadBar: the last one notices that the linked logic is not the
    // stored bar's and calls the setter.
    StoreSetting(self, &ScrollRectObject::m_HorizontalScrollbar, value);
}
void ScrollRect_set_verticalScrollbar(ScrollRectObject* self, ScrollbarObject* value, const ZarvikMethod*)
{
    StoreSetting(self, &ScrollRectObject::m_VerticalScrollbar, value);
}
int32_t ScrollRect_get_horizontalScrollbarVisibility(ScrollRectObject* self, const ZarvikMethod*)
{
    return zarvik::NullCheck(self)->m_HorizontalScrollbarVisibility;
}
void ScrollRect_set_horizontalScrollbarVisibility(ScrollRectObject* self, int32_t value, const ZarvikMethod*)
{
    StoreSetting(self, &ScrollRectObject::m_HorizontalScrollbarVisibility, value);
}
int32_t ScrollRect_get_verticalScrollbarVisibility(ScrollRectObject* self, const ZarvikMethod*)
{
    return zarvik::NullCheck(self)->m_VerticalScrollbarVisibility;
}
void ScrollRect_set_verticalScrollbarVisibility(ScrollRectObject* self, int32_t value, const ZarvikMethod*)
{
    StoreSetting(self, &ScrollRectObject::m_VerticalScrollbarVisibility, value);
}
float ScrollRect_get_horizontalScrollbarSpacing(ScrollRectObject* self, const ZarvikMethod*)
{
    return zarvik::NullCheck(self)->m_HorizontalScrollbarSpacing;
}
void ScrollRect_set_horizontalScrollbarSpacing(ScrollRectObject* self, float value, const ZarvikMethod*)
{
    StoreSetting(self, &ScrollRectObject::m_HorizontalScrollbarSpacing, value);
}
float ScrollRect_get_verticalScrollbarSpacing(ScrollRectObject* self, const ZarvikMethod*)
{
    return zarvik::NullCheck(self)->m_VerticalScrollbarSpacing;
}
void ScrollRect_set_verticalScrollbarSpacing(ScrollRectObject* self, float value, const ZarvikMethod*)
{
    StoreSetting(self, &ScrollRectObject::m_VerticalScrollbarSpacing, value);
}

Vector2 ScrollRect_get_velocity(ScrollRectObject* self, const ZarvikMethod*)
{
    // Velocity is the logic's own state and depends on no rect, so neither this nor the setter
    // reads the scene. A destroyed component reports zero.
    BoundScrollRect* logic = BoundOf(self);
    return logic != nullptr ? logic->velocity() : Vector2{0, 0};
}
void ScrollRect_set_velocity(ScrollRectObject* self, Vector2 value, const ZarvikMethod*)
{
    if (BoundScrollRect* logic = BoundOf(self))
        logic->set_velocity(value);
}
Vector2 ScrollRect_get_normalizedPosition(ScrollRectObject* self, const ZarvikMethod*)
{
    BoundScrollRect* logic = BoundOf(self);
    return logic != nullptr ? logic->ReadNormalizedPosition() : Vector2{0, 0};
}
// Horizontal, then vertical.
void ScrollRect_set_normalizedPosition(ScrollRectObject* self, Vector2 value, const ZarvikMethod*)
{
    if (BoundScrollRect* logic = BoundOf(self))
    {
        // Two separate writes, each with its own scene read, so the vertical one starts from
        // wherever the horizontal one left the content.
        logic->WriteNormalizedPosition(value.x, 0);
        logic->WriteNormalizedPosition(value.y, 1);
    }
}
float ScrollRect_get_horizontalNormalizedPosition(ScrollRectObject* self, const ZarvikMethod*)
{
    BoundScrollRect* logic = BoundOf(self);
    return logic != nullptr ? logic->ReadNormalizedPosition(0) : 0.0f;
}
void ScrollRect_set_horizontalNormalizedPosition(ScrollRectObject* self, float value, const ZarvikMethod*)
{
    if (BoundScrollRect* logic = BoundOf(self))
        logic->WriteNormalizedPosition(value, 0);
}
float ScrollRect_get_verticalNormalizedPosition(ScrollRectObject* self, const ZarvikMethod*)
{
    BoundScrollRect* logic = BoundOf(self);
    return logic != nullptr ? logic->ReadNormalizedPosition(1) : 0.0f;
}
void ScrollRect_set_verticalNormalizedPosition(ScrollRectObject* self, float value, const ZarvikMethod*)
{
    if (BoundScrollRect* logic = BoundOf(self))
        logic->WriteNormalizedPosition(value, 1);
}
void ScrollRect_StopMovement(ScrollRectObject* self, const ZarvikMethod*)
{
    if (BoundScrollRect* logic = BoundOf(self))
        logic->StopMovement();
}
// A script's handler call: the logic over the script's pointer data, for
// the length of the call.
#define VELORA_SCROLL_RECT_HANDLER(Name)                                                                               \
    void ScrollRect_##Name(ScrollRectObject* self, PointerEventDataObject* eventData, const ZarvikMethod*)             \
    {                                                                                                                  \
        RunScriptHandler<&ScrollRect::Name>(static_cast<ScrollRect*>(BoundOf(zarvik::NullCheck(self))), eventData);    \
    }
// The handlers are named as members of ScrollRect but are virtual, so OnBeginDrag, OnDrag and
// OnScroll reach the overrides above and read the scene first. OnInitializePotentialDrag and
// OnEndDrag have no override here and run without a read.
VELORA_SCROLL_RECT_HANDLER(OnInitializePotentialDrag)
VELORA_SCROLL_RECT_HANDLER(OnBeginDrag)
VELORA_SCROLL_RECT_HANDLER(OnDrag)
VELORA_SCROLL_RECT_HANDLER(OnEndDrag)
VELORA_SCROLL_RECT_HANDLER(OnScroll)
#undef VELORA_SCROLL_RECT_HANDLER

RectTransform* ScrollRect_get_viewRect(ScrollRectObject* self, const ZarvikMethod*)
{
    // Asking for the view can also settle it: the answer is stored in m_ViewRect. If it is asked
    // while no viewport is set, the scroll view's own rect is kept from then on, as long as it is
    // alive.
    return ResolvedViewRect(zarvik::NullCheck(self));
}
// Lets managed code report a bar's value directly; it takes the same path as the logic's own
// listener, scene read included.
void ScrollRect_OnHorizontalBarChanged(ScrollRectObject* self, float value, const ZarvikMethod*)
{
    if (BoundScrollRect* logic = BoundOf(self))
        logic->BarChanged(value, 0);
}
void ScrollRect_OnVerticalBarChanged(ScrollRectObject* self, float value, const ZarvikMethod*)
{
    if (BoundScrollRect* logic = BoundOf(self))
        logic->BarChanged(value, 1);
}
// The scroll view passes none of its content's size on to a surrounding layout: however large the
// content is, each of these answers -1. The null check stays, so that a null reference is still
// noticed.
#define VELORA_SCROLL_RECT_NO_SIZE(Name)                                                                               \
    float ScrollRect_get_##Name(ScrollRectObject* self, const ZarvikMethod*)                                           \
    {                                                                                                                  \
        zarvik::NullCheck(self);                                                                                       \
        return -1;                                                                                                     \
    }
VELORA_SCROLL_RECT_NO_SIZE(minWidth)
VELORA_SCROLL_RECT_NO_SIZE(preferredWidth)
VELORA_SCROLL_RECT_NO_SIZE(flexibleWidth)
VELORA_SCROLL_RECT_NO_SIZE(minHeight)
VELORA_SCROLL_RECT_NO_SIZE(preferredHeight)
VELORA_SCROLL_RECT_NO_SIZE(flexibleHeight)
#undef VELORA_SCROLL_RECT_NO_SIZE
int32_t ScrollRect_get_layoutPriority(ScrollRectObject* self, const ZarvikMethod*)
{
    zarvik::NullCheck(self);
    return -1;
}
void ScrollRect_SetHorizontalLayout(ScrollRectObject* self, const ZarvikMethod*)
{
    if (BoundScrollRect* logic = BoundOf(self))
        logic->SetHorizontalLayout();
}
void ScrollRect_SetVerticalLayout(ScrollRectObject* self, const ZarvikMethod*)
{
    if (BoundScrollRect* logic = BoundOf(self))
        logic->SetVerticalLayout();
}
void ScrollRect_Rebuild(ScrollRectObject* self, int32_t executing, const ZarvikMethod*)
{
    if (BoundScrollRect* logic = BoundOf(self))
        logic->Rebuild(static_cast<CanvasUpdate>(executing));
}
// Active only with a live content.
bool ScrollRect_IsActive(ScrollRectObject* self, const ZarvikMethod*)
{
    // The null check sits in the left operand, which is evaluated first, so self has been checked
    // when m_Content is read.
    return UIBehaviour_IsActive(zarvik::NullCheck(self), nullptr) && Alive(self->m_Content);
}

// Sets the defaults before the base constructor runs, the order in which C# field initializers
// work. The event is created here, so listeners can be added before a logic object exists;
// m_ViewRect and m_Peer start null and are filled on first use.
void ScrollRectObject_ctor(ScrollRectObject* self, const ZarvikMethod*)
{
    self->m_Content = nullptr;
    self->m_Horizontal = true;
    self->m_Vertical = true;
    self->m_MovementType = static_cast<int32_t>(ScrollRect::MovementType::Elastic);
    self->m_Elasticity = 0.1f;
    self->m_Inertia = true;
    self->m_DecelerationRate = 0.135f;
    self->m_ScrollSensitivity = 1.0f;
    self->m_Viewport = nullptr;
    self->m_HorizontalScrollbar = nullptr;
    self->m_VerticalScrollbar = nullptr;
    self->m_HorizontalScrollbarVisibility = static_cast<int32_t>(ScrollRect::ScrollbarVisibility::Permanent);
    self->m_VerticalScrollbarVisibility = static_cast<int32_t>(ScrollRect::ScrollbarVisibility::Permanent);
    self->m_HorizontalScrollbarSpacing = 0;
    self->m_VerticalScrollbarSpacing = 0;
    self->m_OnValueChanged = NewValueEvent<ScrollPositionEventObject>();
    self->m_ViewRect = nullptr;
    self->m_Peer = nullptr;
    MonoBehaviour_ctor(self, nullptr);
}

#include "scripts/ui/ScrollPositionEvent.bindings.inc"
#include "scripts/ui/ScrollRect.bindings.inc"

void RegisterScrollRectClass(ZarvikImage* image)
{
    // The event class is declared before the scroll view's class, which has a field of that type,
    // and the methods are registered after both.
    DeclareScrollPositionEventClass(image);
    DeclareScrollRectClass(image);
    RegisterScrollRectMethods();
}
}
