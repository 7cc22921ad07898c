// CanvasScaler: on a root canvas, sets the canvas's scale factor and
// reference pixels per unit every frame from one of three rules (a fixed
// factor, a blend of the screen's size against a reference resolution, or
// the screen's physical dots per inch), writing only values that changed.
#pragma once

#include <functional>

#include "scripts/engine/Math/Vector2.h"
#include "scripts/ui/RectNode.h"

namespace KovexEngine::UI
{
// The canvas on the scaler's object and the screen it shows on.
struct CanvasScalerHost
{
    bool hasCanvas = true;
    bool isRootCanvas = true;
    bool worldSpace = false;
    int targetDisplay = 0;
    std::function<void(float)> setScaleFactor;
    std::function<void(float)> setReferencePixelsPerUnit;

    Vector2 screenSize{800, 600};
    float screenDpi = 0; // 0 when the screen does not know
    bool fullScreen = false;
    std::vector<Vector2> displayRenderingSizes;
};

class CanvasScaler : public UIComponent
{
public:
    enum class CanvasScaleMode : int
    {
        ConstantPixelSize = 0,
        ScaleWithScreenSize = 1,
        ConstantPhysicalSize = 2,
    };
    enum class ScreenMatchMode : int
    {
        MatchWidthOrHeight = 0,
        Expand = 1,
        Shrink = 2,
    };
    enum class PhysicalUnit : int
    {
        Centimeters = 0,
        Millimeters = 1,
        Inches = 2,
        Points = 3,
        Picas = 4,
    };

    CanvasScalerHost host;

    CanvasScaleMode scaleMode = CanvasScaleMode::ConstantPixelSize;
    float referencePixelsPerUnit = 100;
    float scaleFactor = 1;
    ScreenMatchMode screenMatchMode = ScreenMatchMode::MatchWidthOrHeight;
    float matchWidthOrHeight = 0;
    PhysicalUnit physicalUnit = PhysicalUnit::Points;
    float fallbackScreenDpi = 96;
    float defaultSpriteDpi = 96;
    float dynamicPixelsPerUnit = 1;

    Vector2 referenceResolution() const { return m_ReferenceResolution; }
    // Components strictly between ±0.00001 become ±0.00001 (0 counts as
    // positive), so the divisions by them never divide by zero.
    void set_referenceResolution(Vector2 value) { m_ReferenceResolution = KeptAwayFromZero(value); }
    static Vector2 KeptAwayFromZero(Vector2 value);

    void OnEnable() override { Handle(); }
    void OnDisable() override;
    void Update() { Handle(); }

    virtual void Handle();
    virtual void HandleWorldCanvas();
    virtual void HandleConstantPixelSize();
    virtual void HandleScaleWithScreenSize();
    virtual void HandleConstantPhysicalSize();
    void SetScaleFactor(float value);
    void SetReferencePixelsPerUnit(float value);

    static float DotsPerUnit(PhysicalUnit unit);

private:
    Vector2 m_ReferenceResolution{800, 600};
    float m_PrevScaleFactor = 1;
    float m_PrevReferencePixelsPerUnit = 100;
};
}
