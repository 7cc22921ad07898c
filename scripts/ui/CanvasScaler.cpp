/*
 * Turns the screen's size or density into two numbers for the host canvas. Handle runs on enable
 * and on Update and picks one rule, and that rule ends in SetScaleFactor and
 * SetReferencePixelsPerUnit, which alone call the host. Both remember the last value passed, so an
 * unchanged result costs no host call.
 */
#include "scripts/ui/CanvasScaler.h"

#include <algorithm>
#include <cmath>

namespace KovexEngine::UI
{
namespace
{
// Negative zero also becomes +0.00001, since it is not below 0; -0.000004 becomes -0.00001.
float AwayFromZero(float v)
{
    constexpr float kLeast = 0.00001f;
    if (v > -kLeast && v < kLeast)
        return v < 0 ? -kLeast : kLeast;
    return v;
}
}

Vector2 CanvasScaler::KeptAwayFromZero(Vector2 value)
{
    return {AwayFromZero(value.x), AwayFromZero(value.y)};
}

// 1 and 100 are also what the remembered values start at, so a scaler that never sent anything
// else makes no host call here.
void CanvasScaler::OnDisable()
{
    SetScaleFactor(1);
    SetReferencePixelsPerUnit(100);
}

// The number of units in one inch, so dpi divided by it gives pixels per unit.
float CanvasScaler::DotsPerUnit(PhysicalUnit unit)
{
    switch (unit)
    {
    case PhysicalUnit::Centimeters:
        return 2.54f;
    case PhysicalUnit::Millimeters:
        return 25.4f;
    case PhysicalUnit::Inches:
        return 1;
    case PhysicalUnit::Points:
        return 72;
    case PhysicalUnit::Picas:
        return 6;
    }
    return 1;
}

void CanvasScaler::Handle()
{
    if (!host.hasCanvas || !host.isRootCanvas)
        return;
    // World space wins over scaleMode, which is then not looked at.
    if (host.worldSpace)
    {
        HandleWorldCanvas();
        return;
    }
    switch (scaleMode)
    {
    case CanvasScaleMode::ConstantPixelSize:
        HandleConstantPixelSize();
        break;
    case CanvasScaleMode::ScaleWithScreenSize:
        HandleScaleWithScreenSize();
        break;
    case CanvasScaleMode::ConstantPhysicalSize:
        HandleConstantPhysicalSize();
        break;
    }
}

void CanvasScaler::HandleWorldCanvas()
{
    SetScaleFactor(dynamicPixelsPerUnit);
    SetReferencePixelsPerUnit(referencePixelsPerUnit);
}

void CanvasScaler::HandleConstantPixelSize()
{
    SetScaleFactor(scaleFactor);
    SetReferencePixelsPerUnit(referencePixelsPerUnit);
}

void CanvasScaler::HandleScaleWithScreenSize()
{
    Vector2 screen = host.screenSize;
    if (host.fullScreen && host.targetDisplay >= 0 &&
        static_cast<size_t>(host.targetDisplay) < host.displayRenderingSizes.size())
        screen = host.displayRenderingSizes[static_cast<size_t>(host.targetDisplay)];
    const Vector2 reference = m_ReferenceResolution;
    float scale = 0;
    switch (screenMatchMode)
    {
    case ScreenMatchMode::MatchWidthOrHeight:
    {
        // A logarithmic blend: twice as wide and half as tall at 0.5 gives 1.
        const float a = std::log2(screen.x / reference.x);
        const float b = std::log2(screen.y / reference.y);
        const float t = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
        // With an 800x600 reference, a 1600x600 screen gives a = 1 and b = 0: match 0 scales by 2,
        // match 1 by 1, and 0.5 by 2^0.5, about 1.41.
        scale = std::pow(2.0f, a + (b - a) * t);
        break;
    }
    // On that same screen Expand gives 1, so the whole reference area still fits, and Shrink gives
    // 2.
    case ScreenMatchMode::Expand:
        scale = std::min(screen.x / reference.x, screen.y / reference.y);
        break;
    case ScreenMatchMode::Shrink:
        scale = std::max(screen.x / reference.x, screen.y / reference.y);
        break;
    }
    SetScaleFactor(scale);
    SetReferencePixelsPerUnit(referencePixelsPerUnit);
}

void CanvasScaler::HandleConstantPhysicalSize()
{
    const float dpi = host.screenDpi == 0 ? fallbackScreenDpi : host.screenDpi;
    const float dots = DotsPerUnit(physicalUnit);
    // At 96 dpi in points the scale is 96 / 72 = 1.33 and, with the default fields, the reference
    // becomes 100 * 72 / 96 = 75.
    SetScaleFactor(dpi / dots);
    SetReferencePixelsPerUnit(referencePixelsPerUnit * dots / defaultSpriteDpi);
}

void CanvasScaler::SetScaleFactor(float value)
{
    if (value == m_PrevScaleFactor)
        return;
    if (host.setScaleFactor)
        host.setScaleFactor(value);
    m_PrevScaleFactor = value;
}

void CanvasScaler::SetReferencePixelsPerUnit(float value)
{
    if (value == m_PrevReferencePixelsPerUnit)
        return;
    if (host.setReferencePixelsPerUnit)
        host.setReferencePixelsPerUnit(value);
    m_PrevReferencePixelsPerUnit = value;
}
}
