/*
 * Turns a clamped number into anchors or a fill amount, and pointer positions back into that
 * number. Setters, drags and moves along the axis go through ApplyValue, which clamps, redraws and
 * then tells the listeners. CacheRects has to run before UpdateVisuals or DragTo can do anything,
 * since both work on the parent areas it stores. Animation takes another way: it writes the fields
 * directly, and its hook clamps, redraws and tells afterwards.
 */
#include "scripts/ui/Slider.h"

#include <algorithm>

#include "scripts/ui/Approximately.h"
#include "scripts/ui/Image.h"
#include "scripts/ui/PropertyUpdate.h"
#include "scripts/ui/RectPointer.h"

namespace KovexEngine::UI
{
void Slider::set_fillRect(RectNode* value)
{
    // Setting the rect already held caches nothing, so a caller whose rect got a new parent has to
    // set null first.
    if (m_FillRect == value)
        return;
    m_FillRect = value;
    CacheRects();
    UpdateVisuals();
}

void Slider::set_handleRect(RectNode* value)
{
    if (m_HandleRect == value)
        return;
    m_HandleRect = value;
    CacheRects();
    UpdateVisuals();
}

void Slider::set_direction(SlideDirection value)
{
    if (m_Direction == value)
        return;
    m_Direction = value;
    UpdateVisuals();
}

void Slider::set_minValue(float value)
{
    if (!SetValue(m_MinValue, value))
        return;
    // The event is raised only if the new bound moves the value: in a range up to 10, value 3
    // becomes 5 under a minimum of 5 but stays 3 under a minimum of 2.
    ApplyValue(m_Value, true);
    // ApplyValue returns early on an unchanged value, yet the new range alters the share shown: 5
    // is 0.5 of 0 to 10, but about 0.17 of 4 to 10.
    UpdateVisuals();
}

void Slider::set_maxValue(float value)
{
    if (!SetValue(m_MaxValue, value))
        return;
    ApplyValue(m_Value, true);
    UpdateVisuals();
}

void Slider::set_wholeNumbers(bool value)
{
    if (m_WholeNumbers == value)
        return;
    m_WholeNumbers = value;
    ApplyValue(m_Value, true);
    UpdateVisuals();
}

float Slider::value() const
{
    return m_WholeNumbers ? RoundHalfToEven(m_Value) : m_Value;
}

float Slider::normalizedValue() const
{
    // An empty range would divide by zero below, so it counts as 0.
    if (Approximately(m_MinValue, m_MaxValue))
        return 0;
    return std::clamp((value() - m_MinValue) / (m_MaxValue - m_MinValue), 0.0f, 1.0f);
}

void Slider::set_normalizedValue(float value)
{
    // In a range of 10 to 20, 0.26 gives 12.6, which whole numbers then round to 13.
    set_value(m_MinValue + (m_MaxValue - m_MinValue) * std::clamp(value, 0.0f, 1.0f));
}

float Slider::ClampValue(float input) const
{
    float clamped = input < m_MinValue ? m_MinValue : (input > m_MaxValue ? m_MaxValue : input);
    if (m_WholeNumbers)
        clamped = RoundHalfToEven(clamped);
    return clamped;
}

void Slider::ApplyValue(float input, bool notify)
{
    const float clamped = ClampValue(input);
    if (m_Value == clamped)
        return;
    // Stored and shown before the event, so a listener already reads the new value.
    m_Value = clamped;
    UpdateVisuals();
    if (notify)
        m_OnValueChanged.Invoke(clamped);
}

Image* Slider::FillImageOn(RectNode& fill) const
{
    return fill.GetComponent<Image>();
}

void Slider::CacheRects()
{
    if (Alive(m_FillRect))
    {
        m_FillImage = FillImageOn(*m_FillRect);
        m_FillArea = m_FillRect->parent();
    }
    else
    {
        m_FillArea = nullptr;
        m_FillImage = nullptr;
    }
    m_HandleArea = Alive(m_HandleRect) ? m_HandleRect->parent() : nullptr;
}

bool Slider::FillShowsAmount() const
{
    return m_FillImage != nullptr && m_FillImage->type() == ImageType::Filled;
}

void Slider::UpdateVisuals()
{
    const float n = normalizedValue();
    if (m_FillArea != nullptr && Alive(m_FillRect))
    {
        // Full stretch is the default. A filled image keeps it and cuts itself by its amount;
        // otherwise one anchor moves along the axis: for 0.3 the maximum goes to 0.3, or,
        // reversed, the minimum to 0.7.
        Vector2 anchorMin{0, 0}, anchorMax{1, 1};
        if (FillShowsAmount())
            m_FillImage->set_fillAmount(n);
        else if (isReversed())
            OnAxis(anchorMin, axis()) = 1.0f - n;
        else
            OnAxis(anchorMax, axis()) = n;
        m_FillRect->anchorMin = anchorMin;
        m_FillRect->anchorMax = anchorMax;
    }
    if (m_HandleArea != nullptr && Alive(m_HandleRect))
    {
        Vector2 anchorMin{0, 0}, anchorMax{1, 1};
        // Both anchors meet at one point along the axis, so the handle keeps its own size there
        // and stretches only across it.
        OnAxis(anchorMin, axis()) = OnAxis(anchorMax, axis()) = isReversed() ? 1.0f - n : n;
        m_HandleRect->anchorMin = anchorMin;
        m_HandleRect->anchorMax = anchorMax;
    }
}

void Slider::DragTo(const PointerEventData& eventData)
{
    RectNode* area = m_HandleArea != nullptr ? m_HandleArea : m_FillArea;
    if (!Alive(area))
        return;
    const Rect r = area->rect();
    const float length = axis() == SlideAxis::Horizontal ? r.width : r.height;
    if (length <= 0)
        return;
    Vector2 local;
    if (!ScreenPointToLocalPointInRectangle(*area, eventData.position, local))
        return;
    // Measured from the area's corner instead of its pivot, so that the share starts at 0.
    local = {local.x - r.x, local.y - r.y};
    // The grab offset comes off first: 110 along an area 200 long, with the handle held 10 from
    // its origin, gives 0.5.
    const float t = std::clamp((OnAxis(local, axis()) - OnAxis(m_DragOffset, axis())) / length, 0.0f, 1.0f);
    set_normalizedValue(isReversed() ? 1.0f - t : t);
}

bool Slider::AcceptsDrag(const PointerEventData& eventData) const
{
    return IsActive() && IsInteractable() && eventData.button == InputButton::Left;
}

void Slider::OnInitializePotentialDrag(PointerEventData& eventData)
{
    eventData.useDragThreshold = false;
}

void Slider::OnPointerDown(PointerEventData& eventData)
{
    if (!AcceptsDrag(eventData))
        return;
    Selectable::OnPointerDown(eventData);
    m_DragOffset = {0, 0};
    // A press on the handle only notes where it was grabbed, so the value does not jump; a press
    // elsewhere moves the value there with no offset.
    if (m_HandleArea != nullptr && Alive(m_HandleRect) &&
        RectangleContainsScreenPoint(*m_HandleRect, eventData.position))
    {
        Vector2 local;
        if (ScreenPointToLocalPointInRectangle(*m_HandleRect, eventData.position, local))
            m_DragOffset = local;
    }
    else
    {
        DragTo(eventData);
    }
}

void Slider::OnDrag(PointerEventData& eventData)
{
    if (AcceptsDrag(eventData))
        DragTo(eventData);
}

void Slider::OnEnable()
{
    Selectable::OnEnable();
    CacheRects();
    ApplyValue(m_Value, false);
    UpdateVisuals();
}

void Slider::OnDisable()
{
    Selectable::OnDisable();
}

void Slider::OnRectTransformDimensionsChange()
{
    if (IsActive())
        UpdateVisuals();
}

void Slider::OnDidApplyAnimationProperties()
{
    m_Value = ClampValue(m_Value);
    // The animation has already overwritten the value, so the former one is recovered from what
    // the fill, or else the handle, still shows. With neither in place it equals the new one and
    // no event follows.
    float old = normalizedValue();
    if (m_FillArea != nullptr && Alive(m_FillRect))
    {
        if (FillShowsAmount())
            old = m_FillImage->fillAmount();
        else
            old = isReversed() ? 1.0f - OnAxis(m_FillRect->anchorMin, axis()) : OnAxis(m_FillRect->anchorMax, axis());
    }
    else if (m_HandleArea != nullptr && Alive(m_HandleRect))
    {
        old = isReversed() ? 1.0f - OnAxis(m_HandleRect->anchorMin, axis()) : OnAxis(m_HandleRect->anchorMin, axis());
    }
    UpdateVisuals();
    if (old != normalizedValue())
        m_OnValueChanged.Invoke(m_Value);
}
}
