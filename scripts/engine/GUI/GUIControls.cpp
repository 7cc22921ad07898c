// GUI: the controls that take a rectangle (labels, boxes, buttons, repeat
// buttons, toggles, groups and windows), the GUI-wide state they share,
// and the managed sliders, scrollbars and scroll views.
#include <string_view>

#include "platform/zarvik/ClassDef.h"
#include "platform/zarvik/StringText.h"
#include "platform/zarvik/DateTime.h"
#include "scripts/engine/GUI/GUITypes.h"
#include "scripts/engine/ICall.h"
#include "scripts/engine/Immediate.h"
#include "scripts/engine/Logging.h"
#include "scripts/engine/Math/Mathf.h"

namespace KovexEngine
{
namespace
{
// The literal names the control-ID hints are made from.
constexpr std::string_view kHintNames[] = {"gui box",    "gui repeat button", "gui toggle",     "gui hidden text",
                                           "gui slider", "gui group",         "gui scroll view"};

// Static storage of the GUI class: Statics() and GUI_cctor overlay this struct on the class's raw
// static block, so field order and types have to match what is declared for the class.
struct GUIStatics
{
    // Distance one press of a scrollbar end button moves the value, in value units and not pixels;
    // GUI_cctor sets it to 10.
    float s_ScrollStepSize;
    // Id of the scrollbar whose end button was last held, or 0 after its release.
    // ScrollerRepeatButton compares against it to tell a fresh press from a continued one.
    int32_t s_ScrollControlId;
    // Filled in the order of kHintNames, so an index into one is an index into the other.
    int32_t s_Hints[7];
    GUISkin* s_Skin;
    GUIObjectStack* s_ScrollViewStates;
    // Earliest moment of the next automatic step. Slider trough paging and scrollbar end buttons
    // share it.
    zarvik::DateTime nextScrollStepTime;
    // Side of the thumb where a trough press began: 1 past its leading edge, -1 before it, 0 when
    // the press did not start paging.
    int32_t scrollTroughSide;
};

struct GUIClass : ZarvikObject
{
    // Has to be set before Statics() or GUI_cctor runs, since both reach the static block through
    // it.
    static inline ZarvikClass* zarvik_class;
};
GUIStatics* Statics()
{
    return zarvik::Statics<GUIStatics>(GUIClass::zarvik_class);
}

// Multiply-by-33 hash seeded with 5381, so "a" gives 5381 * 33 + 97 = 177670. The arithmetic is
// unsigned so that overflow wraps, and the byte cast keeps a signed char from being sign-extended.
// The same name gives the same hint on every run.
int32_t HintCode(std::string_view name)
{
    uint32_t hash = 5381;
    for (char c : name)
        hash = hash * 33u + uint8_t(c);
    return int32_t(hash);
}

} // namespace

#include "scripts/engine/GUI/WindowFunction.bindings.inc"
#include "scripts/engine/GUI/GUI.bindings.inc"
#include "scripts/engine/GUI/ScrollViewInfo.bindings.inc"
#include "scripts/engine/GUI/SliderState.bindings.inc"

void GUI_cctor(ZarvikObject*, const ZarvikMethod*)
{
    auto* statics = static_cast<GUIStatics*>(GUIClass::zarvik_class->static_fields);
    statics->s_ScrollStepSize = 10;
    for (int i = 0; i < 7; ++i)
        statics->s_Hints[i] = HintCode(kHintNames[i]);
    statics->s_ScrollViewStates = NewObjectStack();
    statics->nextScrollStepTime = zarvik::date_time_now();
}

namespace
{
int64_t NowTicks()
{
    return zarvik::date_time_ticks(zarvik::date_time_now());
}

int64_t SliderNowTicks()
{
    return zarvik::date_time_ticks(SystemClock_get_now(nullptr, nullptr));
}

// Ticks in a millisecond, which lets the repeat delays be written as plain 250 and 30.
constexpr int64_t kMillisecond = zarvik::kTicksPerSecond / 1000;

// Takes the caller's clock reading instead of making its own, so the new deadline counts from the
// same instant the caller compared with the old one.
void SetNextStep(int64_t now, int64_t milliseconds)
{
    Statics()->nextScrollStepTime =
        zarvik::date_time_make(now + milliseconds * kMillisecond, zarvik::DateTimeKind::Local);
}

int64_t NextStepTicks()
{
    return zarvik::date_time_ticks(Statics()->nextScrollStepTime);
}

// The rectangle is taken by value, which gives Rect_Contains an address to work on even when the
// caller passes a temporary such as ThumbRect().
bool Contains(Rect rect, Vector2 point)
{
    return Rect_Contains(&rect, point, nullptr);
}

Vector2 MousePosition()
{
    return Event_get_mousePosition(CurrentEvent());
}

} // namespace

Matrix4x4 GUI_get_matrix(ZarvikObject*, const ZarvikMethod*)
{
    return GUIClip_GetMatrix();
}
void GUI_set_matrix(ZarvikObject*, Matrix4x4 value, const ZarvikMethod*)
{
    GUIClip_SetMatrix(nullptr, value);
}
// Script-facing setter: it insists on being inside a GUI pass, then leaves the fallback and the
// activation of the skin to GUI_DoSetSkin.
void GUI_set_skin(ZarvikObject*, GUISkin* value, const ZarvikMethod*)
{
    GUIUtility_CheckInsideGUI();
    GUI_DoSetSkin(nullptr, value);
}

zarvik::DateTime GUI_get_nextScrollStepTime(ZarvikObject*, const ZarvikMethod*)
{
    return Statics()->nextScrollStepTime;
}
void GUI_set_nextScrollStepTime(ZarvikObject*, zarvik::DateTime value, const ZarvikMethod*)
{
    Statics()->nextScrollStepTime = value;
}
int32_t GUI_get_scrollTroughSide(ZarvikObject*, const ZarvikMethod*)
{
    return Statics()->scrollTroughSide;
}
void GUI_set_scrollTroughSide(ZarvikObject*, int32_t value, const ZarvikMethod*)
{
    Statics()->scrollTroughSide = value;
}

// ---- windows ----
void GUI_CallWindowDelegate(ZarvikObject*, WindowFunction* function, int32_t id, GUISkin* skin, int32_t forceRect,
                            float width, float height, GUIStyle* style, const ZarvikMethod*)
{
    // The window's own layout cache is selected first, because the layout calls below and those
    // inside the window function work on the current cache.
    GUILayoutUtility_SelectCache(nullptr, id, true);
    // Kept so that the caller's skin can be put back once the window function has run under the
    // window's skin.
    GUISkin* kept = GUI_get_skin();
    if (CurrentType() == kEventLayout)
    {
        ZarvikArray* params = nullptr;
        // A forced rectangle becomes fixed width and height options; otherwise params stays null
        // and the layout gets no size constraint from here.
        if (forceRect != 0)
        {
            float w = width, h = height;
            params = LayoutParams({NewLayoutParam(kParamFixedWidth, zarvik_value_box(zarvik::corlib().single, &w)),
                                   NewLayoutParam(kParamFixedHeight, zarvik_value_box(zarvik::corlib().single, &h))});
        }
        GUILayoutUtility_BeginWindow(nullptr, id, style, params);
    }
    GUI_set_skin(nullptr, skin, nullptr);
    WindowFunction_Invoke(zarvik::NullCheck(function), id, nullptr);
    // The type is read afresh after the window function has run. Layout can be computed only now,
    // when the function has added its entries.
    if (CurrentType() == kEventLayout)
        GUILayoutUtility_Layout();
    GUI_set_skin(nullptr, kept, nullptr);
}

namespace
{
// ---- sliders ----
struct SliderControl
{
    Rect m_Position;
    float m_CurrentValue;
    // Span the thumb stands for, in value units: the visible part for a scrollbar, 0 for a plain
    // slider. Zero also turns page movement off.
    float m_Size;
    // May be greater than m_End; the control then runs backwards and PixelsPerValue() is negative.
    float m_Start;
    float m_End;
    GUIStyle* m_SliderStyle;
    GUIStyle* m_ThumbStyle;
    bool m_Horizontal;
    int32_t m_Id;

    // Mouse distance from the control's left or top edge along its axis. Padding is not
    // subtracted.
    float Along() const
    {
        const Vector2 mouse = MousePosition();
        return m_Horizontal ? mouse.x - m_Position.x : mouse.y - m_Position.y;
    }
    // The value marks the near end of the span, so the upper limit is reduced by m_Size. With ends
    // 0 and 100 and size 20 the range is 0 to 80, and swapping the ends gives the same range.
    float Clamp(float value) const
    {
        return Mathf_Clamp(nullptr, value, std::min(m_Start, m_End), std::max(m_Start, m_End) - m_Size, nullptr);
    }
    float ClampedValue() const { return Clamp(m_CurrentValue); }
    // A fixed thumb size wins; a style with 0 there falls back to the sum of its padding along the
    // axis. This is the thumb's length before m_Size adds to it.
    float ThumbSize() const
    {
        if (m_Horizontal)
        {
            const float fixed = GUIStyle_get_fixedWidth(m_ThumbStyle);
            return fixed != 0 ? fixed : float(RectOffset_get_horizontal(GUIStyle_get_padding(m_ThumbStyle)));
        }
        const float fixed = GUIStyle_get_fixedHeight(m_ThumbStyle);
        return fixed != 0 ? fixed : float(RectOffset_get_vertical(GUIStyle_get_padding(m_ThumbStyle)));
    }
    // Track length inside the padding, less the bare thumb, spread over the value range: 210
    // pixels with a 10 pixel thumb over 0 to 100 gives 2. Equal ends would divide by zero, so the
    // mouse-down and redraw handlers test for that before they get here.
    float PixelsPerValue() const
    {
        RectOffset* padding = GUIStyle_get_padding(m_SliderStyle);
        const float extent = m_Horizontal ? m_Position.width - float(RectOffset_get_horizontal(padding))
                                          : m_Position.height - float(RectOffset_get_vertical(padding));
        return (extent - ThumbSize()) / (m_End - m_Start);
    }
    // Places the thumb from the clamped value, so a value out of range still draws inside the
    // track. The result is in the same coordinates as m_Position.
    Rect ThumbRect() const
    {
        RectOffset* padding = GUIStyle_get_padding(m_SliderStyle);
        const float perValue = PixelsPerValue();
        const float value = ClampedValue();
        const float thumb = ThumbSize();
        float along, extent;
        const float origin = m_Horizontal ? m_Position.x + float(RectOffset_get_left(padding))
                                          : m_Position.y + float(RectOffset_get_top(padding));
        // Take 2 pixels per unit, a 10 pixel thumb, size 20 and value 30. From 0 to 100 the thumb
        // starts at 60 and is 20 * 2 + 10 = 50 long. From 100 to 0 the scale is -2, so it starts
        // at (30 + 20 - 100) * -2 = 100, and subtracting the negative product again gives 50.
        if (m_Start < m_End)
        {
            along = (value - m_Start) * perValue + origin;
            extent = m_Size * perValue + thumb;
        }
        else
        {
            along = (value + m_Size - m_Start) * perValue + origin;
            extent = thumb - m_Size * perValue;
        }
        if (m_Horizontal)
            return {along, m_Position.y + float(RectOffset_get_top(padding)), extent,
                    m_Position.height - float(RectOffset_get_vertical(padding))};
        return {m_Position.x + float(RectOffset_get_left(padding)), along,
                m_Position.width - float(RectOffset_get_horizontal(padding)), extent};
    }
    // Hit area for grabbing the thumb, widened evenly on both sides to at least 12 pixels each
    // way: a thumb 6 wide at x 50 is grabbed from 47 to 59. Drawing uses ThumbRect() instead.
    Rect ThumbSelectionRect() const
    {
        Rect rect = ThumbRect();
        if (rect.width < 12)
        {
            rect.x -= (12 - rect.width) / 2;
            rect.width = 12;
        }
        if (rect.height < 12)
        {
            rect.y -= (12 - rect.height) / 2;
            rect.height = 12;
        }
        return rect;
    }
    // Measured from the control's edge like Along(), so the two can be compared directly.
    float ThumbFarEdge() const
    {
        const Rect rect = ThumbRect();
        return m_Horizontal ? rect.x + rect.width - m_Position.x : rect.y + rect.height - m_Position.y;
    }
    // For size 0 this puts the thumb's centre under the mouse: at 2 pixels per unit with a 10
    // pixel thumb, a press at 105 gives (105 - 5) / 2 = 50. The result is not clamped; OnMouseDown
    // does that for the value it returns.
    float ValueAtMouse() const
    {
        const Rect rect = ThumbRect();
        const float extent = m_Horizontal ? rect.width : rect.height;
        return m_Start + (Along() - extent * 0.5f) / PixelsPerValue() - m_Size * 0.5f;
    }
    // Compares with the thumb's leading edge alone, which is enough to name the side when the
    // mouse is off the thumb.
    int32_t TroughSide() const
    {
        const Vector2 mouse = MousePosition();
        const Rect rect = ThumbRect();
        return (m_Horizontal ? mouse.x > rect.x : mouse.y > rect.y) ? 1 : -1;
    }
    bool PageMovementAllowed() const { return m_Size != 0 && GUI_get_usePageScrollbars(); }
    // A page is nine tenths of the visible span, so some of the old content stays in view: size 20
    // moves by 18, from 30 to 48 or to 12.
    float PageMovementValue() const
    {
        // On a reversed control values fall along the axis, so the step for a press beyond the
        // thumb starts out negative.
        float step = (m_Start > m_End ? -1.0f : 1.0f) * m_Size * 0.9f;
        // A press that is not past the thumb's far edge is taken as one before it, and the step is
        // turned round.
        if (Along() <= ThumbFarEdge())
            step = -step;
        return Clamp(m_CurrentValue + step);
    }
    // Drag state has to outlive this object, which GUI_Slider builds anew on each call, so it is
    // kept under the control id. A state object of another type fails the cast.
    SliderState* State() const
    {
        return reinterpret_cast<SliderState*>(ZarvikCastClassOrThrow(
            GUIUtility_GetControlStateObject(nullptr, SliderState::zarvik_class, m_Id), SliderState::zarvik_class));
    }
    // Records where the grab happened and the value at that moment. OnDrag works from this pair
    // and not from the previous event, so rounding does not build up during a long drag.
    void StartDragging(float value) const
    {
        SliderState* state = State();
        state->m_DragStartPos = Along();
        state->m_DragStartValue = value;
        state->m_IsDragging = true;
    }

    float Handle() const;
    float OnMouseDown() const;
    float OnDrag() const;
    float OnMouseUp() const;
    float OnRedraw() const;
};

// Runs one event through the control and returns the value the caller should keep. Events without
// a handler give the value back untouched.
float SliderControl::Handle() const
{
    // Both styles supply the geometry, so without either one the control is inert for every event.
    if (m_SliderStyle == nullptr || m_ThumbStyle == nullptr)
        return m_CurrentValue;
    switch (Event_GetTypeForControl(CurrentEvent(), m_Id))
    {
    case kEventMouseDown:
        return OnMouseDown();
    case kEventMouseUp:
        return OnMouseUp();
    case kEventMouseDrag:
        return OnDrag();
    case kEventRedraw:
        return OnRedraw();
    default:
        return m_CurrentValue;
    }
}

float SliderControl::OnMouseDown() const
{
    // Equal ends leave nothing to move, and going on would divide by zero in PixelsPerValue().
    if (!Contains(m_Position, MousePosition()) || m_Start == m_End)
        return m_CurrentValue;
    // Cleared first so that a thumb grab or a direct jump is not taken for paging when OnRedraw
    // looks at it.
    Statics()->scrollTroughSide = 0;
    GUIUtility_set_hotControl(nullptr, m_Id);
    Event_Use(CurrentEvent());
    // Grabbing the thumb does not move it: the value goes back as it came and is not flagged as
    // changed, while the drag starts from the clamped value, where the thumb is drawn.
    if (Contains(ThumbSelectionRect(), MousePosition()))
    {
        StartDragging(ClampedValue());
        return m_CurrentValue;
    }
    GUI_set_changed(nullptr, true);
    if (PageMovementAllowed())
    {
        // Clears any drag left in the state, so that OnDrag ignores mouse movement while the
        // button is held on the trough.
        State()->m_IsDragging = false;
        // The first page happens at once through the return below; repeats wait a quarter of a
        // second and then continue from OnRedraw.
        SetNextStep(SliderNowTicks(), 250);
        Statics()->scrollTroughSide = TroughSide();
        return PageMovementValue();
    }
    // Without paging the value jumps to the mouse and a drag begins from there, so the user can
    // keep sliding without a second press.
    const float value = ValueAtMouse();
    StartDragging(value);
    return Clamp(value);
}

float SliderControl::OnDrag() const
{
    if (GUIUtility_get_hotControl() != m_Id)
        return m_CurrentValue;
    SliderState* state = State();
    // The control can be hot without dragging, namely while the trough is being paged.
    if (!state->m_IsDragging)
        return m_CurrentValue;
    GUI_set_changed(nullptr, true);
    Event_Use(CurrentEvent());
    // Total movement since the grab, converted to value units: at 2 pixels per unit, 30 pixels add
    // 15 to the starting value. On a reversed control the negative scale turns the direction
    // round.
    return Clamp(state->m_DragStartValue + (Along() - state->m_DragStartPos) / PixelsPerValue());
}

// Releasing gives up the hot control if this slider holds it; the value was already settled by the
// press and drag events.
float SliderControl::OnMouseUp() const
{
    if (GUIUtility_get_hotControl() == m_Id)
    {
        Event_Use(CurrentEvent());
        GUIUtility_set_hotControl(nullptr, 0);
    }
    return m_CurrentValue;
}

// Draws the control and then drives paging. A mouse held still on the trough sends no further
// mouse events, so the repeats have to come from the redraw pass.
float SliderControl::OnRedraw() const
{
    GUIStyle_DrawForControl(m_SliderStyle, m_Position, GUIContent_get_none(), m_Id, false);
    if (m_Start != m_End)
        GUIStyle_DrawForControl(m_ThumbStyle, ThumbRect(), GUIContent_get_none(), m_Id, false);
    if (GUIUtility_get_hotControl() != m_Id || !Contains(m_Position, MousePosition()) || m_Start == m_End)
        return m_CurrentValue;
    // Paging has brought the thumb under the mouse, so the hot control is released and paging
    // stops there. During a drag the side is 0 and the control stays hot.
    if (Contains(ThumbRect(), MousePosition()))
    {
        if (Statics()->scrollTroughSide != 0)
            GUIUtility_set_hotControl(nullptr, 0);
        return m_CurrentValue;
    }
    // Requested before the time check, so passes that are still waiting for the deadline ask for
    // another repaint too.
    GUI_InternalRepaintEditorWindow();
    const int64_t now = SliderNowTicks();
    // No step before the deadline, nor when the mouse is now on the other side of the thumb from
    // where the press began; without the side test the thumb could page back and forth around the
    // mouse.
    if (now < NextStepTicks() || TroughSide() != Statics()->scrollTroughSide)
        return m_CurrentValue;
    // Later repeats come at least 30 milliseconds apart, counted from this step and not from the
    // missed deadline.
    SetNextStep(now, 30);
    if (PageMovementAllowed())
    {
        State()->m_IsDragging = false;
        GUI_set_changed(nullptr, true);
        return PageMovementValue();
    }
    return ClampedValue();
}
} // namespace

namespace
{
// ---- scrollbars ----
bool ScrollerRepeatButton(int32_t scrollerID, Rect rect, GUIStyle* style)
{
    // True while the button is held under the mouse on a redraw, and also on a release inside it.
    if (!GUI_DoRepeatButton(nullptr, rect, GUIContent_get_none(), style, kFocusPassive))
        return false;
    GUIStatics* statics = Statics();
    // Both end buttons pass the same scrollbar id, so what counts as a first click is the first
    // for the whole scrollbar since its last release.
    const bool firstClick = statics->s_ScrollControlId != scrollerID;
    statics->s_ScrollControlId = scrollerID;
    bool result = false;
    const int64_t now = NowTicks();
    // The first click steps immediately and sets the long delay; after that a step is allowed each
    // time the 30 millisecond deadline has passed.
    if (firstClick)
    {
        SetNextStep(now, 250);
        result = true;
    }
    else if (now >= NextStepTicks())
    {
        SetNextStep(now, 30);
        result = true;
    }
    if (CurrentType() == kEventRedraw)
        GUI_InternalRepaintEditorWindow();
    return result;
}

} // namespace

// Lays out a slider between two end buttons and merges their results into one value. Control ids
// are taken in a fixed order, slider, first button, second button, which ReserveScrollbarIDs
// repeats for a bar that is not drawn.
float GUI_Scroller(ZarvikObject*, Rect position, float value, float size, float leftValue, float rightValue,
                   GUIStyle* slider, GUIStyle* thumb, GUIStyle* leftButton, GUIStyle* rightButton, bool horizontal,
                   const ZarvikMethod*)
{
    GUIUtility_CheckInsideGUI();
    const int32_t id = GUIUtility_GetControlIDRect(nullptr, GUIHint(kHintSlider), kFocusPassive, position);
    Rect sliderRect, leftRect, rightRect;
    // The buttons take their fixed size from the ends and the slider gets the rest: a bar 200 wide
    // with 15 pixel buttons has a 170 pixel slider starting at x + 15 and the right button at x +
    // 185.
    if (horizontal)
    {
        const float left = GUIStyle_get_fixedWidth(leftButton), right = GUIStyle_get_fixedWidth(rightButton);
        sliderRect = {position.x + left, position.y, position.width - left - right, position.height};
        leftRect = {position.x, position.y, left, position.height};
        rightRect = {position.x + position.width - right, position.y, right, position.height};
    }
    else
    {
        const float up = GUIStyle_get_fixedHeight(leftButton), down = GUIStyle_get_fixedHeight(rightButton);
        sliderRect = {position.x, position.y + up, position.width, position.height - up - down};
        leftRect = {position.x, position.y, position.width, up};
        rightRect = {position.x, position.y + position.height - down, position.width, down};
    }
    // The slider goes first, so a button step is added to the value it has already updated.
    value = GUI_Slider(nullptr, sliderRect, value, size, leftValue, rightValue, slider, thumb, horizontal, id);
    // Remembered before the buttons run, because a button that handles the release marks the event
    // as used and its type changes.
    const bool wasRelease = CurrentType() == kEventMouseUp;
    // Steps follow the direction of the range, so the first button moves towards leftValue even
    // when the range is reversed.
    const float step = Statics()->s_ScrollStepSize * (leftValue < rightValue ? 1.0f : -1.0f);
    if (ScrollerRepeatButton(id, leftRect, leftButton))
        value -= step;
    if (ScrollerRepeatButton(id, rightRect, rightButton))
        value += step;
    // A release that turned into a used event was taken by one of the buttons. Forgetting the id
    // makes the next press count as a first click again.
    if (wasRelease && CurrentType() == kEventUsed)
        Statics()->s_ScrollControlId = 0;
    // A button step can overshoot the end, so the result is clamped once more, leaving room for
    // size: 0 to 100 with size 20 stops at 80.
    if (leftValue < rightValue)
        return Mathf_Clamp(nullptr, value, leftValue, rightValue - size, nullptr);
    return Mathf_Clamp(nullptr, value, rightValue, leftValue - size, nullptr);
}

namespace
{
// Finds a related style by joining the names with no separator, so a style named "bar" with suffix
// "knob" looks up "barknob" in the current skin.
GUIStyle* Companion(GUIStyle* style, const char* suffix)
{
    ZarvikString* full = zarvik_string_new((zarvik::Utf8Of(GUIStyle_get_name(style)) + suffix).c_str());
    return GUISkin_GetStyle(GUI_get_skin(), full);
}
} // namespace

float GUI_HorizontalScrollbar(ZarvikObject*, Rect position, float value, float size, float leftValue, float rightValue,
                              GUIStyle* style, const ZarvikMethod*)
{
    return GUI_Scroller(nullptr, position, value, size, leftValue, rightValue, style, Companion(style, "knob"),
                        Companion(style, "left"), Companion(style, "right"), true, nullptr);
}

float GUI_VerticalScrollbar(ZarvikObject*, Rect position, float value, float size, float topValue, float bottomValue,
                            GUIStyle* style, const ZarvikMethod*)
{
    return GUI_Scroller(nullptr, position, value, size, topValue, bottomValue, style, Companion(style, "knob"),
                        Companion(style, "up"), Companion(style, "down"), false, nullptr);
}

namespace
{
// Takes the ids one scrollbar would have used, with the same hints in the same order as
// GUI_Scroller. Without this the ids of later controls would shift whenever a bar appears or
// disappears, and they would lose their hot control and state.
void ReserveScrollbarIDs()
{
    GUIUtility_GetControlID(nullptr, GUIHint(kHintSlider), kFocusPassive);
    GUIUtility_GetControlID(nullptr, GUIHint(kHintRepeatButton), kFocusPassive);
    GUIUtility_GetControlID(nullptr, GUIHint(kHintRepeatButton), kFocusPassive);
}
// GUI.DrawTexture's scale modes.
enum ScaleMode
{
    kStretchToFill = 0,
    kScaleAndCrop = 1,
    kScaleToFit = 2,
};

// The screen and source rectangles of an image of the aspect drawn into
// `position` in the mode; false for a mode that draws nothing.
bool PlaceImage(Rect position, float imageAspect, int32_t scaleMode, Rect& screen, Rect& source)
{
    const float screenAspect = position.width / position.height;
    // Defaults for stretching: the whole image over the whole rectangle. Each other mode changes
    // just one of the two, source for cropping and screen for fitting.
    screen = position;
    source = Rect{0, 0, 1, 1};
    switch (scaleMode)
    {
    case kStretchToFill:
        return true;
    case kScaleAndCrop:
        if (imageAspect < screenAspect)
        {
            // The image is too tall for the rectangle, so its full width and the middle of its
            // height are used: aspects 1 and 2 give r = 0.5 and a source from 0.25 to 0.75
            // vertically.
            const float r = imageAspect / screenAspect;
            source = Rect{0, (1 - r) * 0.5f, 1, r};
        }
        else
        {
            // The image is too wide, so the sides are cut evenly: aspects 2 and 1 give s = 0.5 and
            // a source from 0.25 to 0.75 horizontally.
            const float s = screenAspect / imageAspect;
            source = Rect{0.5f - s * 0.5f, 0, s, 1};
        }
        return true;
    case kScaleToFit:
        if (imageAspect < screenAspect)
        {
            // Bars are left at the sides: a square image in a 200 by 100 rectangle is drawn 100
            // wide, starting 50 in.
            const float r = imageAspect / screenAspect;
            screen =
                Rect{position.x + (1 - r) * position.width * 0.5f, position.y, r * position.width, position.height};
        }
        else
        {
            // Bars are left above and below: an image of aspect 2 in a 100 by 100 rectangle is
            // drawn 50 high, starting 25 down.
            const float s = screenAspect / imageAspect;
            screen =
                Rect{position.x, position.y + (1 - s) * position.height * 0.5f, position.width, s * position.height};
        }
        return true;
    default:
        return false;
    }
}
} // namespace

void GUI_LabelText(ZarvikObject*, Rect position, ZarvikString* text, const ZarvikMethod*)
{
    GUI_Label(nullptr, position, GUIContent_Temp(nullptr, text), GUISkin_Slot(GUI_get_skin(), kSlotLabel));
}
void GUI_LabelTextStyle(ZarvikObject*, Rect position, ZarvikString* text, GUIStyle* style, const ZarvikMethod*)
{
    GUI_Label(nullptr, position, GUIContent_Temp(nullptr, text), style);
}
void GUI_BoxText(ZarvikObject*, Rect position, ZarvikString* text, GUIStyle* style, const ZarvikMethod*)
{
    GUI_Box(nullptr, position, GUIContent_Temp(nullptr, text), style);
}

// Shared end of the button entry points. A null style fails the check here, before its native
// pointer is read.
bool DoButtonWith(Rect position, GUIContent* content, GUIStyle* style)
{
    return GUI_DoButton(position, content, zarvik::NullCheck(style)->m_Ptr);
}
bool GUI_Button(ZarvikObject*, Rect position, ZarvikString* text, const ZarvikMethod*)
{
    GUIUtility_CheckInsideGUI();
    return DoButtonWith(position, GUIContent_Temp(nullptr, text), GUISkin_Slot(GUI_get_skin(), kSlotButton));
}
bool GUI_ButtonStyle(ZarvikObject*, Rect position, ZarvikString* text, GUIStyle* style, const ZarvikMethod*)
{
    GUIUtility_CheckInsideGUI();
    return DoButtonWith(position, GUIContent_Temp(nullptr, text), style);
}
bool GUI_ButtonImage(ZarvikObject*, Rect position, ZarvikObject* image, GUIStyle* style, const ZarvikMethod*)
{
    GUIUtility_CheckInsideGUI();
    return DoButtonWith(position, GUIContent_TempImage(nullptr, image), style);
}

bool GUI_Toggle(ZarvikObject*, Rect position, bool value, GUIContent* content, GUIStyle* style, const ZarvikMethod*)
{
    GUIUtility_CheckInsideGUI();
    const int32_t id = GUIUtility_GetControlIDRect(nullptr, GUIHint(kHintToggle), kFocusNative, position);
    return GUI_DoToggle(position, id, value, content, zarvik::NullCheck(style)->m_Ptr);
}
bool GUI_ToggleText(ZarvikObject*, Rect position, bool value, ZarvikString* text, GUIStyle* style, const ZarvikMethod*)
{
    return GUI_Toggle(nullptr, position, value, GUIContent_Temp(nullptr, text), style, nullptr);
}

// The skin is read once, so the window's style and the skin passed along with it come from the
// same object.
Rect GUI_Window(ZarvikObject*, int32_t id, Rect clientRect, WindowFunction* function, ZarvikString* text,
                const ZarvikMethod*)
{
    GUIUtility_CheckInsideGUI();
    GUISkin* skin = GUI_get_skin();
    return GUI_DoWindow(id, clientRect, function, GUIContent_Temp(nullptr, text), GUISkin_Slot(skin, kSlotWindow), skin,
                        true);
}

// The index is not range-checked; it has to be one of the hint constants, whose values follow the
// order of kHintNames.
int32_t GUIHint(int index)
{
    return Statics()->s_Hints[index];
}

GUISkin* GUI_get_skin(ZarvikObject*, const ZarvikMethod*)
{
    GUIUtility_CheckInsideGUI();
    return Statics()->s_Skin;
}
// A skin that tests false as an engine object is replaced by the default one, so assigning none
// resets the GUI. Unlike GUI_set_skin this makes no check for being inside a GUI pass.
void GUI_DoSetSkin(ZarvikObject*, GUISkin* skin, const ZarvikMethod*)
{
    if (!Object_op_Implicit(nullptr, skin, nullptr))
        skin = GUIUtility_GetDefaultSkin();
    Statics()->s_Skin = skin;
    GUISkin_MakeCurrent(skin);
}
void GUI_Label(ZarvikObject*, Rect position, GUIContent* content, GUIStyle* style, const ZarvikMethod*)
{
    GUIUtility_CheckInsideGUI();
    GUI_DoLabel(position, content, zarvik::NullCheck(style)->m_Ptr);
}
// An image drawn into the rectangle on the redraw pass, stretched, cropped
// or fitted to the rectangle's aspect, in the GUI's colour.
void GUI_DrawTextureFull(ZarvikObject*, Rect position, Texture* image, int32_t scaleMode, bool alphaBlend,
                         float imageAspect, const ZarvikMethod*)
{
    GUIUtility_CheckInsideGUI();
    // Checked before the texture, so a missing image is reported on redraws and not on every event
    // of the frame.
    if (CurrentType() != kEventRedraw)
        return;
    if (!Object_op_Implicit(nullptr, image, nullptr))
    {
        Debug_LogWarning(nullptr,
                         reinterpret_cast<ZarvikObject*>(zarvik_string_new("null texture passed to GUI.DrawTexture")),
                         nullptr);
        return;
    }
    // Zero asks for the texture's own aspect. Both sizes are converted first, since integer
    // division would turn 300 by 200 into 1 instead of 1.5.
    if (imageAspect == 0)
        imageAspect = float(Texture_get_width(image, nullptr)) / float(Texture_get_height(image, nullptr));
    auto* material = reinterpret_cast<Material*>(alphaBlend ? GUI_get_blendMaterial(nullptr, nullptr)
                                                            : GUI_get_blitMaterial(nullptr, nullptr));
    InternalDrawTextureArguments arguments{};
    // Fills both rectangles straight into the arguments; an unknown scale mode ends here with
    // nothing drawn.
    if (!PlaceImage(position, imageAspect, scaleMode, arguments.screenRect, arguments.sourceRect))
        return;
    arguments.texture = image;
    arguments.color = Color32_op_ImplicitFromColor(nullptr, GUI_get_color(nullptr, nullptr), nullptr);
    arguments.mat = material;
    Graphics_DrawTextureArguments(&arguments);
}
void GUI_DrawTexture(ZarvikObject*, Rect position, Texture* image, const ZarvikMethod*)
{
    GUI_DrawTextureFull(nullptr, position, image, kStretchToFill, true, 0, nullptr);
}
void GUI_DrawTextureMode(ZarvikObject*, Rect position, Texture* image, int32_t scaleMode, const ZarvikMethod*)
{
    GUI_DrawTextureFull(nullptr, position, image, scaleMode, true, 0, nullptr);
}
void GUI_DrawTextureBlend(ZarvikObject*, Rect position, Texture* image, int32_t scaleMode, bool alphaBlend,
                          const ZarvikMethod*)
{
    GUI_DrawTextureFull(nullptr, position, image, scaleMode, alphaBlend, 0, nullptr);
}
void GUI_Box(ZarvikObject*, Rect position, GUIContent* content, GUIStyle* style, const ZarvikMethod*)
{
    GUIUtility_CheckInsideGUI();
    // The id is taken on every event although drawing needs it on redraw alone, so that the ids of
    // the following controls stay the same from pass to pass.
    const int32_t id = GUIUtility_GetControlID(nullptr, GUIHint(kHintBox), kFocusPassive);
    if (CurrentType() == kEventRedraw)
        GUIStyle_DrawForControl(style, position, content, id, false);
}
// Reports true on each redraw while it is held under the mouse, so how often a caller acts depends
// on the redraw rate; ScrollerRepeatButton adds the timing on top.
bool GUI_DoRepeatButton(ZarvikObject*, Rect position, GUIContent* content, GUIStyle* style, int32_t focus,
                        const ZarvikMethod*)
{
    GUIUtility_CheckInsideGUI();
    const int32_t id = GUIUtility_GetControlIDRect(nullptr, GUIHint(kHintRepeatButton), focus, position);
    Event* event = CurrentEvent();
    switch (Event_GetTypeForControl(event, id))
    {
    case kEventMouseDown:
        if (Contains(position, MousePosition()))
        {
            GUIUtility_set_hotControl(nullptr, id);
            Event_Use(event);
        }
        // Pressing just makes the button hot; the first true comes with the next redraw.
        return false;
    case kEventMouseUp:
        if (GUIUtility_get_hotControl() != id)
            return false;
        // The button is released even when the mouse has left it, but true is returned just for a
        // release inside.
        GUIUtility_set_hotControl(nullptr, 0);
        Event_Use(event);
        return Contains(position, MousePosition());
    case kEventRedraw:
        GUIStyle_DrawForControl(style, position, content, id, false);
        return GUIUtility_get_hotControl() == id && Contains(position, MousePosition());
    default:
        return false;
    }
}
// Pushes a clip that stays in force until GUI_EndGroup pops it, so the two calls must be paired.
void GUI_BeginGroup(ZarvikObject*, Rect position, GUIContent* content, GUIStyle* style, const ZarvikMethod*)
{
    GUIUtility_CheckInsideGUI();
    const int32_t id = GUIUtility_GetControlID(nullptr, GUIHint(kHintGroup), kFocusPassive);
    // A group with neither content nor style is pure clipping: it draws nothing and does not claim
    // the mouse.
    if (content != GUIContent_get_none() || style != GUIStyle_get_none())
    {
        if (CurrentType() == kEventRedraw)
            GUIStyle_DrawForControl(style, position, content, id, false);
        else if (Contains(position, MousePosition()))
            GUIUtility_set_mouseUsed(nullptr, true);
    }
    GUIClip_Push(nullptr, position, Vector2{0, 0}, Vector2{0, 0}, false);
}
void GUI_EndGroup(ZarvikObject*, const ZarvikMethod*)
{
    GUIUtility_CheckInsideGUI();
    GUIClip_Pop();
}

// The id comes from the caller, as GUI_Scroller needs the same one for its buttons. The control
// object lives for this call alone.
float GUI_Slider(ZarvikObject*, Rect position, float value, float size, float start, float end, GUIStyle* slider,
                 GUIStyle* thumb, bool horizontal, int32_t id, const ZarvikMethod*)
{
    GUIUtility_CheckInsideGUI();
    const SliderControl control{position, value, size, start, end, slider, thumb, horizontal, id};
    return control.Handle();
}

Vector2 GUI_BeginScrollView(ZarvikObject*, Rect position, Vector2 scrollPosition, Rect viewRect,
                            bool alwaysShowHorizontal, bool alwaysShowVertical, GUIStyle* horizontalScrollbar,
                            GUIStyle* verticalScrollbar, GUIStyle* background, const ZarvikMethod*)
{
    GUIUtility_CheckInsideGUI();
    const int32_t id = GUIUtility_GetControlID(nullptr, GUIHint(kHintScrollView), kFocusPassive);
    auto* state = reinterpret_cast<ScrollViewInfo*>(ZarvikIsInstClass(
        GUIUtility_GetControlStateObject(nullptr, ScrollViewInfo::zarvik_class, id), ScrollViewInfo::zarvik_class));
    zarvik::NullCheck(state);
    // A wheel movement handled by GUI_EndScrollView overrides the caller's position once. The flag
    // is then cleared, so later calls follow the caller again.
    if (state->m_Apply)
    {
        scrollPosition = state->m_ScrollPosition;
        state->m_Apply = false;
    }
    state->m_Position = position;
    state->m_ScrollPosition = scrollPosition;
    state->m_ViewRect = viewRect;
    state->m_VisibleRect = {0, 0, position.width, position.height};
    // Pushed so that nested views work; GUI_EndScrollView takes the innermost entry, which makes
    // pairing of the two calls essential.
    ObjectStack_Push(Statics()->s_ScrollViewStates, state);
    Rect screenRect = position;
    const int32_t type = CurrentType();
    // Layout needs no bar geometry, but the ids of both bars are still taken so that they agree
    // with the other passes.
    if (type == kEventLayout)
    {
        ReserveScrollbarIDs();
        ReserveScrollbarIDs();
    }
    else if (type != kEventUsed)
    {
        GUIStyle* none = GUIStyle_get_none();
        bool needsHorizontal = alwaysShowHorizontal || viewRect.width > screenRect.width;
        // Takes the horizontal bar's height from the view. It runs at most once, either before the
        // vertical test or after the vertical bar has narrowed the view.
        auto applyHorizontal = [&]
        {
            const float barHeight = GUIStyle_get_fixedHeight(horizontalScrollbar);
            const float marginTop = float(RectOffset_get_top(GUIStyle_get_margin(horizontalScrollbar)));
            state->m_VisibleRect.height = position.height - barHeight + marginTop;
            screenRect.height -= barHeight + marginTop;
        };
        if (needsHorizontal)
            applyHorizontal();
        // Tested against the height left by the horizontal bar: content 90 high fits in 100, but
        // not in the 81 left after a bar of 15 with a margin of 4.
        const bool needsVertical = alwaysShowVertical || viewRect.height > screenRect.height;
        if (needsVertical)
        {
            const float barWidth = GUIStyle_get_fixedWidth(verticalScrollbar);
            const float marginLeft = float(RectOffset_get_left(GUIStyle_get_margin(verticalScrollbar)));
            state->m_VisibleRect.width = position.width - barWidth + marginLeft;
            screenRect.width -= barWidth + marginLeft;
            // The vertical bar has taken width, so content that fitted before may not now. No
            // further vertical test is needed, because that bar is already shown.
            if (!needsHorizontal && viewRect.width > screenRect.width)
            {
                needsHorizontal = true;
                applyHorizontal();
            }
        }
        if (type == kEventRedraw && background != none)
            GUIStyle_Draw(background, position, GUIContent_get_none(), Contains(position, MousePosition()), false,
                          needsHorizontal && needsVertical, false);
        if (needsHorizontal && horizontalScrollbar != none)
        {
            const float barHeight = GUIStyle_get_fixedHeight(horizontalScrollbar);
            // The visible width is the thumb's span and the content width the range, so 500 of
            // content in 200 scrolls from 0 to 300. Taking the smaller of the two keeps the span
            // within the range when the bar is forced on.
            scrollPosition.x = GUI_HorizontalScrollbar(
                nullptr, Rect{position.x, position.y + position.height - barHeight, screenRect.width, barHeight},
                scrollPosition.x, std::min(screenRect.width, viewRect.width), 0, viewRect.width, horizontalScrollbar,
                nullptr);
        }
        else
        {
            ReserveScrollbarIDs();
            // An empty bar style hides the bar but leaves the view scrollable, so the position is
            // clamped and kept. Otherwise the bar is absent because the content fits, and the
            // position returns to 0.
            scrollPosition.x = horizontalScrollbar == none
                                   ? Mathf_Clamp(nullptr, scrollPosition.x, 0,
                                                 std::max(viewRect.width - position.width, 0.0f), nullptr)
                                   : 0;
        }
        if (needsVertical && verticalScrollbar != none)
        {
            const float barWidth = GUIStyle_get_fixedWidth(verticalScrollbar);
            const float marginLeft = float(RectOffset_get_left(GUIStyle_get_margin(verticalScrollbar)));
            scrollPosition.y = GUI_VerticalScrollbar(
                nullptr, Rect{screenRect.x + screenRect.width + marginLeft, screenRect.y, barWidth, screenRect.height},
                scrollPosition.y, std::min(screenRect.height, viewRect.height), 0, viewRect.height, verticalScrollbar,
                nullptr);
        }
        else
        {
            ReserveScrollbarIDs();
            // Same rule as for the horizontal position: clamp under the empty style, otherwise
            // reset.
            scrollPosition.y = verticalScrollbar == none
                                   ? Mathf_Clamp(nullptr, scrollPosition.y, 0,
                                                 std::max(viewRect.height - position.height, 0.0f), nullptr)
                                   : 0;
        }
    }
    // Content is shifted back by the scroll position and the view's own origin. Rounding to whole
    // units keeps it off fractional positions: a scroll of 30.4 with origin 0 shifts by -30.
    GUIClip_Push(nullptr, screenRect,
                 Vector2{Mathf_Round(nullptr, -scrollPosition.x - viewRect.x, nullptr),
                         Mathf_Round(nullptr, -scrollPosition.y - viewRect.y, nullptr)},
                 Vector2{0, 0}, false);
    return scrollPosition;
}

// Closes the innermost view and, if asked, turns the wheel into a new scroll position. It has no
// way to return that position, so it leaves it in the view's state.
void GUI_EndScrollView(ZarvikObject*, bool handleScrollWheel, const ZarvikMethod*)
{
    GUIUtility_CheckInsideGUI();
    GUIObjectStack* states = Statics()->s_ScrollViewStates;
    auto* state =
        reinterpret_cast<ScrollViewInfo*>(ZarvikIsInstClass(ObjectStack_Peek(states), ScrollViewInfo::zarvik_class));
    // Popped before the mouse test, because m_Position was given in the coordinates outside the
    // view's clip.
    GUIClip_Pop();
    ObjectStack_Pop(states);
    Event* event = CurrentEvent();
    if (handleScrollWheel && Event_get_type(event) == kEventScrollWheel &&
        Contains(zarvik::NullCheck(state)->m_Position, MousePosition()))
    {
        const Vector2 delta = Event_get_delta(event);
        // One unit of wheel movement scrolls by 20, so a delta of 3 moves 60. The upper limit is
        // the content size less the visible part, such as 500 - 200 = 300.
        state->m_ScrollPosition.x = Mathf_Clamp(nullptr, state->m_ScrollPosition.x + delta.x * 20, 0,
                                                state->m_ViewRect.width - state->m_VisibleRect.width, nullptr);
        state->m_ScrollPosition.y = Mathf_Clamp(nullptr, state->m_ScrollPosition.y + delta.y * 20, 0,
                                                state->m_ViewRect.height - state->m_VisibleRect.height, nullptr);
        // Tells the next GUI_BeginScrollView with this id to take the stored position in place of
        // its argument.
        state->m_Apply = true;
        Event_Use(event);
    }
}

// Each class is declared before its methods are registered.
void RegisterGUIControls(ZarvikImage* image)
{
    DeclareGUIClass(image);
    RegisterGUIMethods();
    DeclareSliderStateClass(image);
    RegisterSliderStateMethods();
    DeclareScrollViewInfoClass(image);
    RegisterScrollViewInfoMethods();
}

// Drops the skin and any scroll view entries still on the stack, then lets the other GUI parts
// release theirs. The stack object itself stays, so it can be pushed to again.
void ReleaseGUIState()
{
    GUIStatics* statics = Statics();
    statics->s_Skin = nullptr;
    ObjectStack_Clear(statics->s_ScrollViewStates);
    ReleaseLayoutState();
    ReleaseUtilityState();
    ReleaseSkinState();
    ReleaseStyleState();
    ReleaseEventState();
}

// Registers the whole immediate-mode GUI in one call, with the controls in this namespace last,
// after the event, style, skin, layout and utility classes they work with.
void RegisterIMGUIClasses(ZarvikImage* image)
{
    RegisterGUIEventAndContent(image);
    RegisterGUIStyles(image);
    RegisterGUISkin(image);
    RegisterGUILayoutRecords(image);
    RegisterGUILayout(image);
    RegisterGUIUtility(image);
    RegisterGUIControls(image);
}
}
