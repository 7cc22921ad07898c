/*
 * Keeps a scrollbar's value, size and steps and shows them by setting the handle's anchors inside
 * its parent, the slide area. Input arrives as a drag, which maps the pointer to a value, or as a
 * press beside the handle, which pages towards the pointer frame by frame. Value changes from both
 * end in ApplyValue, which clamps, moves the handle and notifies. CacheRects must run before the
 * handle can be placed or dragged.
 */
#include "scripts/ui/Scrollbar.h"

#include <algorithm>

#include "scripts/ui/FrameTasks.h"
#include "scripts/ui/LivePointer.h"
#include "scripts/ui/PropertyUpdate.h"
#include "scripts/ui/RectPointer.h"

namespace KovexEngine::UI
{
Scrollbar::~Scrollbar()
{
    // The paging task captures this, so it must not outlive the scrollbar.
    FrameTasks::StopAll(this);
}

void Scrollbar::set_handleRect(RectNode* value)
{
    if (m_HandleRect == value)
        return;
    m_HandleRect = value;
    // Before UpdateHandle, which does nothing without the slide area found here.
    CacheRects();
    UpdateHandle();
}

void Scrollbar::set_direction(SlideDirection value)
{
    if (m_Direction == value)
        return;
    m_Direction = value;
    UpdateHandle();
}

float Scrollbar::SteppedValue(float raw, int numberOfSteps)
{
    // With 5 steps there are 4 intervals: 0.3 becomes 1.2, rounds to 1 and gives 0.25. Exact
    // halves go to the even step, so with 3 steps 0.25 gives 0. Counts of 1 or less leave the
    // value smooth and avoid dividing by zero.
    if (numberOfSteps > 1)
    {
        const float steps = static_cast<float>(numberOfSteps - 1);
        return RoundHalfToEven(raw * steps) / steps;
    }
    return raw;
}

void Scrollbar::set_size(float value)
{
    value = std::clamp(value, 0.0f, 1.0f);
    if (!SetValue(m_Size, value))
        return;
    UpdateHandle();
}

void Scrollbar::set_numberOfSteps(int value)
{
    if (m_NumberOfSteps == value)
        return;
    m_NumberOfSteps = value;
    // Applying the same raw value again makes listeners hear of a new stepped value: 0.3 becomes
    // 0.25 when 5 steps are set. The handle is updated afterwards in case ApplyValue returned
    // early.
    ApplyValue(m_Value, true);
    UpdateHandle();
}

void Scrollbar::ApplyValue(float input, bool notify)
{
    const float previous = m_Value;
    m_Value = std::clamp(input, 0.0f, 1.0f);
    // The raw value is kept even when the stepped value stays the same.
    if (previous == value())
        return;
    UpdateHandle();
    if (notify)
        m_OnValueChanged.Invoke(value());
}

void Scrollbar::UpdateHandle()
{
    if (m_SlideArea == nullptr || !Alive(m_HandleRect))
        return;
    Vector2 anchorMin{0, 0}, anchorMax{1, 1};
    // The handle travels over what its size leaves free. Value 0.25 and size 0.2 give a movement
    // of 0.2 and anchors from 0.2 to 0.4, or 0.6 to 0.8 when reversed. The other axis stays
    // stretched from 0 to 1.
    const float movement = value() * (1.0f - m_Size);
    if (isReversed())
    {
        OnAxis(anchorMin, axis()) = 1.0f - movement - m_Size;
        OnAxis(anchorMax, axis()) = 1.0f - movement;
    }
    else
    {
        OnAxis(anchorMin, axis()) = movement;
        OnAxis(anchorMax, axis()) = movement + m_Size;
    }
    m_HandleRect->anchorMin = anchorMin;
    m_HandleRect->anchorMax = anchorMax;
}

void Scrollbar::CacheRects()
{
    m_SlideArea = Alive(m_HandleRect) && m_HandleRect->parent() != nullptr ? m_HandleRect->parent() : nullptr;
}

bool Scrollbar::AcceptsDrag(const PointerEventData& eventData) const
{
    return IsActive() && IsInteractable() && eventData.button == InputButton::Left;
}

void Scrollbar::OnInitializePotentialDrag(PointerEventData& eventData)
{
    eventData.useDragThreshold = false;
}

void Scrollbar::OnBeginDrag(PointerEventData& eventData)
{
    // Cleared ahead of the checks, so a drag ends the paging even when it is not accepted.
    m_PressRepeating = false;
    if (!AcceptsDrag(eventData) || m_SlideArea == nullptr || !Alive(m_HandleRect))
        return;
    // Where the handle was grabbed, measured from its centre, so it does not jump under the
    // pointer. Grabbed outside, the offset stays zero and the handle centres on the pointer.
    m_DragOffset = {0, 0};
    Vector2 local;
    if (RectangleContainsScreenPoint(*m_HandleRect, eventData.position) &&
        ScreenPointToLocalPointInRectangle(*m_HandleRect, eventData.position, local))
    {
        const Rect r = m_HandleRect->rect();
        m_DragOffset = {local.x - (r.x + r.width * 0.5f), local.y - (r.y + r.height * 0.5f)};
    }
}

void Scrollbar::OnDrag(PointerEventData& eventData)
{
    if (AcceptsDrag(eventData) && m_SlideArea != nullptr)
        DragTo(eventData);
}

void Scrollbar::DragTo(const PointerEventData& eventData)
{
    if (eventData.button != InputButton::Left || m_SlideArea == nullptr || !Alive(m_HandleRect))
        return;
    Vector2 local;
    if (!ScreenPointToLocalPointInRectangle(*m_SlideArea, eventData.position, local))
        return;
    const Rect area = m_SlideArea->rect();
    const Rect handle = m_HandleRect->rect();
    // The handle's anchored corner, measured from the area's corner. With an area from -50 to 50,
    // size 0.2, no sizeDelta and the pointer at 0, it is 0 + 50 - 10 = 40; the free length is 80,
    // so the value is 0.5.
    const Vector2 corner{local.x - m_DragOffset.x - area.x - (handle.width - m_HandleRect->sizeDelta.x) * 0.5f,
                         local.y - m_DragOffset.y - area.y - (handle.height - m_HandleRect->sizeDelta.y) * 0.5f};
    const float length = (axis() == SlideAxis::Horizontal ? area.width : area.height) * (1.0f - m_Size);
    // A size of 1 leaves no room to travel and would divide by zero.
    if (length <= 0)
        return;
    switch (m_Direction)
    {
    case SlideDirection::LeftToRight:
        ApplyValue(corner.x / length, true);
        break;
    case SlideDirection::RightToLeft:
        ApplyValue(1.0f - corner.x / length, true);
        break;
    case SlideDirection::BottomToTop:
        ApplyValue(corner.y / length, true);
        break;
    case SlideDirection::TopToBottom:
        ApplyValue(1.0f - corner.y / length, true);
        break;
    }
}

void Scrollbar::OnPointerDown(PointerEventData& eventData)
{
    if (!AcceptsDrag(eventData))
        return;
    Selectable::OnPointerDown(eventData);
    // Set before StartPaging, since PageTowards does nothing without it.
    m_PressRepeating = true;
    StartPaging(eventData);
}

void Scrollbar::StartPaging(PointerEventData& eventData)
{
    // A new press replaces the old task, so two never page at once.
    FrameTasks::StopAll(this);
    PageTowards(eventData);
    // Each later step finds the pointer's data in the input module again
    // instead of keeping it: the module frees a pointer's data when its
    // touch ends or when the module is deactivated (its event system
    // disabled), and a release this scrollbar never saw, while it was
    // disabled, also ends the press. The event system is only compared.
    const int pointerId = eventData.pointerId;
    const EventSystem* system = eventData.eventSystem();
    bool first = true;
    FrameTasks::Start(this,
                      [this, pointerId, system, first]() mutable
                      {
                          if (first)
                          {
                              first = false; // the first page went at the press
                              // Ends the task at once if the press is already over.
                              return m_PressRepeating;
                          }
                          const PointerEventData* pointer =
                              m_PressRepeating ? PressingPointer(pointerId, system) : nullptr;
                          if (pointer == nullptr)
                          {
                              m_PressRepeating = false;
                              return false;
                          }
                          PageTowards(*pointer);
                          return true;
                      });
}

const PointerEventData* Scrollbar::PressingPointer(int pointerId, const EventSystem* system)
{
    const PointerEventData* pointer = FindLivePointer(pointerId, system);
    // The pointer may live on but press another object by now, which ends this press too.
    return pointer != nullptr && SameObject(pointer->pointerPress(), &gameObject()) ? pointer : nullptr;
}

void Scrollbar::PageTowards(const PointerEventData& pointer)
{
    if (!m_PressRepeating)
        return;
    Vector2 local;
    // Paging pauses once the handle lies under the pointer, yet the task runs on and resumes if
    // the pointer leaves it.
    if (Alive(m_HandleRect) && !RectangleContainsScreenPoint(*m_HandleRect, pointer.position) &&
        ScreenPointToLocalPointInRectangle(*m_HandleRect, pointer.position, local))
    {
        const float coordinate = OnAxis(local, axis());
        // One page is the handle's size: from 0.5 with size 0.2 to 0.3 or 0.7.
        set_value(coordinate < 0 ? value() - m_Size : value() + m_Size);
    }
}

void Scrollbar::OnPointerUp(PointerEventData& eventData)
{
    Selectable::OnPointerUp(eventData);
    // The task sees the flag at its next step and ends itself.
    m_PressRepeating = false;
}

void Scrollbar::OnEnable()
{
    Selectable::OnEnable();
    CacheRects();
    // Without notifying, as enabling is no change by the user. UpdateHandle follows because
    // ApplyValue returns early for an unchanged value.
    ApplyValue(m_Value, false);
    UpdateHandle();
}

// Paging ends with the scrollbar's object deactivated (or the scrollbar
// destroyed), as every coroutine of a behaviour does; disabling the
// scrollbar alone leaves it, and its press then ends at the release.
void Scrollbar::StopCoroutines()
{
    FrameTasks::StopAll(this);
    m_PressRepeating = false;
}

void Scrollbar::OnRectTransformDimensionsChange()
{
    if (IsActive())
        UpdateHandle();
}
}
