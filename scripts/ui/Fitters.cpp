/*
 * Carries out the sizing rules of both fitters. A ContentSizeFitter change only requests a layout
 * rebuild, and the size is set later, when the layout pass calls FitAlongAxis for an axis. An
 * AspectRatioFitter change goes straight to ApplyAspect, which writes the rect at once.
 */
#include "scripts/ui/Fitters.h"

#include "scripts/ui/LayoutQueries.h"
#include "scripts/ui/LayoutRebuilder.h"
#include "scripts/ui/PropertyUpdate.h"

namespace KovexEngine::UI
{
void ContentSizeFitter::set_horizontalFit(FitMode value)
{
    if (SetValue(m_HorizontalFit, value))
        MarkDirty();
}

void ContentSizeFitter::set_verticalFit(FitMode value)
{
    if (SetValue(m_VerticalFit, value))
        MarkDirty();
}

void ContentSizeFitter::MarkDirty()
{
    if (IsActive())
        LayoutRootRebuilder::RequestLayoutRebuild(node());
}

void ContentSizeFitter::OnDisable()
{
    // Requested directly, because MarkDirty does nothing once the component is inactive.
    LayoutRootRebuilder::RequestLayoutRebuild(node());
}

// Axis 0 is horizontal, anything else vertical. With FitMode::None the rect keeps its size on that
// axis.
void ContentSizeFitter::FitAlongAxis(int axis)
{
    const FitMode mode = axis == 0 ? m_HorizontalFit : m_VerticalFit;
    if (mode == FitMode::None || node() == nullptr)
        return;
    const float size = mode == FitMode::Minimum ? LayoutQueries::MinSizeOf(node(), axis)
                                                : LayoutQueries::PreferredSizeOf(node(), axis);
    node()->SetSizeWithCurrentAnchors(axis, size);
}

void AspectRatioFitter::set_aspectMode(AspectMode value)
{
    if (SetValue(m_AspectMode, value))
        MarkDirty();
}

void AspectRatioFitter::set_aspectRatio(float value)
{
    if (SetValue(m_AspectRatio, value))
        MarkDirty();
}

void AspectRatioFitter::MarkDirty()
{
    if (IsActive())
        ApplyAspect();
}

void AspectRatioFitter::OnDisable()
{
    LayoutRootRebuilder::RequestLayoutRebuild(node());
}

void AspectRatioFitter::ApplyAspect()
{
    if (!IsActive())
        return;
    RectNode& rect = *node();
    switch (m_AspectMode)
    {
    case AspectMode::WidthDrivesHeight:
        // The ratio is width over height: a width of 200 at ratio 2 gives a height of 100.
        rect.SetSizeWithCurrentAnchors(1, rect.size().x / m_AspectRatio);
        break;
    case AspectMode::HeightDrivesWidth:
        rect.SetSizeWithCurrentAnchors(0, rect.size().y * m_AspectRatio);
        break;
    case AspectMode::FitInsideParent:
    case AspectMode::CoverParent:
    {
        // With the anchors stretched over the parent, sizeDelta is the difference from the
        // parent's size, so a side left at 0 matches the parent exactly.
        rect.anchorMin = {0, 0};
        rect.anchorMax = {1, 1};
        rect.anchoredPosition = {0, 0};
        const Vector2 parent = rect.ParentSize();
        Vector2 sizeDelta{0, 0};
        // Fitting inside, the side that is too long for the ratio follows
        // the other; covering, the side that is too short does.
        if ((parent.y * m_AspectRatio < parent.x) != (m_AspectMode == AspectMode::FitInsideParent))
            sizeDelta.y = parent.x / m_AspectRatio - parent.y * (rect.anchorMax.y - rect.anchorMin.y);
        else
            sizeDelta.x = parent.y * m_AspectRatio - parent.x * (rect.anchorMax.x - rect.anchorMin.x);
        rect.sizeDelta = sizeDelta;
        // The fields were written directly in this case, so the size change has to be announced
        // explicitly.
        rect.NotifyDimensionsChanged();
        break;
    }
    default:
        break;
    }
}
}
