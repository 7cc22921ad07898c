// Small layout trees for the layout tests: a size source with fixed values
// (what a text or image reports), and a child's place measured from its
// parent's top-left corner through the world corners, so the placement is
// checked independently of the anchors the group wrote.
#pragma once

#include "scripts/ui/LayoutInterfaces.h"
#include "scripts/ui/RectNode.h"

namespace KovexEngine::UI
{
class FixedSizeSource : public UIComponent, public ILayoutSizeSource
{
public:
    FixedSizeSource(float minW, float prefW, float flexW, float minH, float prefH, float flexH, int priority = 0)
        : m_Min{minW, minH}, m_Pref{prefW, prefH}, m_Flex{flexW, flexH}, m_Priority(priority)
    {
    }
    void CalculateHorizontalInput() override { ++horizontalCalculations; }
    void CalculateVerticalInput() override { ++verticalCalculations; }
    float minWidth() const override { return m_Min.x; }
    float preferredWidth() const override { return m_Pref.x; }
    float flexibleWidth() const override { return m_Flex.x; }
    float minHeight() const override { return m_Min.y; }
    float preferredHeight() const override { return m_Pref.y; }
    float flexibleHeight() const override { return m_Flex.y; }
    int layoutPriority() const override { return m_Priority; }
    int horizontalCalculations = 0, verticalCalculations = 0;

private:
    Vector2 m_Min, m_Pref, m_Flex;
    int m_Priority;
};

// x and y measured right and down from the parent's top-left corner.
struct PlacedRect
{
    float x, y, width, height;
};

inline PlacedRect PlaceInParent(const RectNode& child)
{
    Vector2 c[4], p[4];
    child.GetWorldCorners(c);
    child.parent()->GetWorldCorners(p);
    return {c[1].x - p[1].x, p[1].y - c[1].y, c[2].x - c[1].x, c[1].y - c[0].y};
}
}
