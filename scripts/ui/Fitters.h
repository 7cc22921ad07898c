// The two fitters size their own rect from outside rules:
// ContentSizeFitter to the minimum or preferred size the layout queries
// report for it (inside layout rebuilds), AspectRatioFitter to a
// width-to-height ratio (at once, whenever it is marked dirty or its rect
// changes size).
#pragma once

#include "scripts/ui/LayoutInterfaces.h"
#include "scripts/ui/RectNode.h"

namespace KovexEngine::UI
{
class ContentSizeFitter : public UIComponent, public ILayoutSelfDriver
{
public:
    enum class FitMode : int
    {
        None = 0,
        Minimum = 1,
        Preferred = 2,
    };

    FitMode horizontalFit() const { return m_HorizontalFit; }
    void set_horizontalFit(FitMode value);
    FitMode verticalFit() const { return m_VerticalFit; }
    void set_verticalFit(FitMode value);

    void SetHorizontalLayout() override { FitAlongAxis(0); }
    void SetVerticalLayout() override { FitAlongAxis(1); }

    void OnEnable() override { MarkDirty(); }
    void OnDisable() override;
    void OnRectTransformDimensionsChange() override { MarkDirty(); }

private:
    void FitAlongAxis(int axis);
    void MarkDirty();

    FitMode m_HorizontalFit = FitMode::None;
    FitMode m_VerticalFit = FitMode::None;
};

class AspectRatioFitter : public UIComponent, public ILayoutSelfDriver
{
public:
    enum class AspectMode : int
    {
        None = 0,
        WidthDrivesHeight = 1,
        HeightDrivesWidth = 2,
        FitInsideParent = 3,
        CoverParent = 4,
    };

    AspectMode aspectMode() const { return m_AspectMode; }
    void set_aspectMode(AspectMode value);
    float aspectRatio() const { return m_AspectRatio; }
    void set_aspectRatio(float value);

    void SetHorizontalLayout() override {}
    void SetVerticalLayout() override {}

    void OnEnable() override { MarkDirty(); }
    void OnDisable() override;
    void OnRectTransformDimensionsChange() override { ApplyAspect(); }

private:
    void MarkDirty();
    void ApplyAspect();

    AspectMode m_AspectMode = AspectMode::None;
    float m_AspectRatio = 1;
};
}
