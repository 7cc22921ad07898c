// Layout groups place the children of their rect: a row, a column or a
// grid of equal cells. Each is also a size source for its own parent
// (priority 0) and a group driver for its children, so groups nest.
#pragma once

#include <functional>
#include <vector>

#include "scripts/engine/Math/Vector2.h"
#include "scripts/ui/LayoutInterfaces.h"
#include "scripts/ui/PropertyUpdate.h"
#include "scripts/ui/RectNode.h"

namespace KovexEngine::UI
{
// Inner margins in whole units.
struct RectOffset
{
    int left = 0, right = 0, top = 0, bottom = 0;
    int horizontal() const { return left + right; }
    int vertical() const { return top + bottom; }
    bool operator==(const RectOffset&) const = default;
};

// Where children sit inside spare space: 0 upper left ... 8 lower right.
enum class TextAnchor : int
{
    UpperLeft = 0,
    UpperCenter = 1,
    UpperRight = 2,
    MiddleLeft = 3,
    MiddleCenter = 4,
    MiddleRight = 5,
    LowerLeft = 6,
    LowerCenter = 7,
    LowerRight = 8,
};

class LayoutGroup : public UIComponent, public ILayoutSizeSource, public ILayoutGroupDriver
{
public:
    const RectOffset& padding() const { return m_Padding; }
    void set_padding(RectOffset value);
    TextAnchor childAlignment() const { return m_ChildAlignment; }
    void set_childAlignment(TextAnchor value);
    const std::vector<RectNode*>& rectChildren() const { return m_RectChildren; }
    // Told after every gathering of the children, with those taking part
    // in order (the engine's component keeps its managed list in step).
    std::function<void(const std::vector<RectNode*>&)> childrenGathered;

    // ILayoutSizeSource: the totals of the last calculate steps.
    void CalculateHorizontalInput() override;
    float minWidth() const override { return m_TotalMinSize.x; }
    float preferredWidth() const override { return m_TotalPreferredSize.x; }
    float flexibleWidth() const override { return m_TotalFlexibleSize.x; }
    float minHeight() const override { return m_TotalMinSize.y; }
    float preferredHeight() const override { return m_TotalPreferredSize.y; }
    float flexibleHeight() const override { return m_TotalFlexibleSize.y; }
    int layoutPriority() const override { return 0; }

    // True without a parent, or when no component of the parent (enabled or
    // not) is a group driver.
    bool isOutermostGroup() const;

    void OnEnable() override;
    void OnDisable() override;
    void OnDidApplyAnimationProperties() override { MarkDirty(); }
    void OnRectTransformDimensionsChange() override;
    void OnTransformChildrenChanged() override { MarkDirty(); }

    // Asks for the layout of the group's root when the group is active.
    void MarkDirty();

protected:
    float TotalMinSize(int axis) const { return axis == 0 ? m_TotalMinSize.x : m_TotalMinSize.y; }
    float TotalPreferredSize(int axis) const { return axis == 0 ? m_TotalPreferredSize.x : m_TotalPreferredSize.y; }
    float TotalFlexibleSize(int axis) const { return axis == 0 ? m_TotalFlexibleSize.x : m_TotalFlexibleSize.y; }
    void StoreAxisTotals(float min, float preferred, float flexible, int axis);
    float StartOffsetFor(int axis, float requiredWithoutPadding) const;
    void PlaceChildOnAxis(RectNode* child, int axis, float position, float size);
    float OwnSize(int axis) const;
    // Stores a changed value and asks for layout; numbers compare as their
    // value types do (NaN equals NaN, -0 equals 0), the padding by value.
    template <class T>
    void SetPropertyAndMarkDirty(T& field, T value)
    {
        if constexpr (requires { ValueEquals(field, value); })
        {
            if (!SetValue(field, value))
                return;
        }
        else
        {
            if (field == value)
                return;
            field = value;
        }
        MarkDirty();
    }

    RectOffset m_Padding;
    TextAnchor m_ChildAlignment = TextAnchor::UpperLeft;
    Vector2 m_TotalMinSize{0, 0};
    Vector2 m_TotalPreferredSize{0, 0};
    Vector2 m_TotalFlexibleSize{0, 0};
    std::vector<RectNode*> m_RectChildren;
};

// The row and column groups: children one after another on the main axis,
// each sized between its minimum and preferred size by how much room there
// is, with what is left shared by flexibility.
class LinearLayoutGroup : public LayoutGroup
{
public:
    float spacing() const { return m_Spacing; }
    void set_spacing(float value) { SetPropertyAndMarkDirty(m_Spacing, value); }
    bool childForceExpandWidth() const { return m_ChildForceExpandWidth; }
    void set_childForceExpandWidth(bool value) { SetPropertyAndMarkDirty(m_ChildForceExpandWidth, value); }
    bool childForceExpandHeight() const { return m_ChildForceExpandHeight; }
    void set_childForceExpandHeight(bool value) { SetPropertyAndMarkDirty(m_ChildForceExpandHeight, value); }

protected:
    void ComputeAxisTotals(int axis, bool vertical);
    void PlaceChildren(int axis, bool vertical);

    float m_Spacing = 0;
    bool m_ChildForceExpandWidth = true;
    bool m_ChildForceExpandHeight = true;

private:
    void ChildSizes(RectNode* child, int axis, float& min, float& preferred, float& flexible) const;
};

class HorizontalLayoutGroup : public LinearLayoutGroup
{
public:
    void CalculateHorizontalInput() override;
    void CalculateVerticalInput() override { ComputeAxisTotals(1, false); }
    void SetHorizontalLayout() override { PlaceChildren(0, false); }
    void SetVerticalLayout() override { PlaceChildren(1, false); }
};

class VerticalLayoutGroup : public LinearLayoutGroup
{
public:
    void CalculateHorizontalInput() override;
    void CalculateVerticalInput() override { ComputeAxisTotals(1, true); }
    void SetHorizontalLayout() override { PlaceChildren(0, true); }
    void SetVerticalLayout() override { PlaceChildren(1, true); }
};
}
