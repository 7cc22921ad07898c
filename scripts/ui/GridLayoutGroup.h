// GridLayoutGroup: the children in equal cells, filled row by row or column
// by column from a chosen corner; the number of columns or rows can be
// fixed, or follows from the room there is.
#pragma once

#include "scripts/ui/LayoutGroup.h"

namespace KovexEngine::UI
{
// PlaceCells decodes these numbers by arithmetic: value % 2 is the right side, value / 2 the lower
// side. Renumbering them would move the start corner.
enum class GridStartCorner : int
{
    UpperLeft = 0,
    UpperRight = 1,
    LowerLeft = 2,
    LowerRight = 3,
};
// The direction in which one line is filled before the next begins.
enum class GridStartAxis : int
{
    Horizontal = 0,
    Vertical = 1,
};
// A fixed count sets one dimension and the child count gives the other; Flexible derives both from
// the group's own size.
enum class GridConstraint : int
{
    Flexible = 0,
    FixedColumnCount = 1,
    FixedRowCount = 2,
};

class GridLayoutGroup : public LayoutGroup
{
public:
    GridStartCorner startCorner() const { return m_StartCorner; }
    void set_startCorner(GridStartCorner value) { SetPropertyAndMarkDirty(m_StartCorner, value); }
    GridStartAxis startAxis() const { return m_StartAxis; }
    void set_startAxis(GridStartAxis value) { SetPropertyAndMarkDirty(m_StartAxis, value); }
    Vector2 cellSize() const { return m_CellSize; }
    void set_cellSize(Vector2 value);
    Vector2 spacing() const { return m_Spacing; }
    void set_spacing(Vector2 value);
    GridConstraint constraint() const { return m_Constraint; }
    void set_constraint(GridConstraint value) { SetPropertyAndMarkDirty(m_Constraint, value); }
    int constraintCount() const { return m_ConstraintCount; }
    // Kept at 1 or more because the count is used as a divisor.
    void set_constraintCount(int value) { SetPropertyAndMarkDirty(m_ConstraintCount, value < 1 ? 1 : value); }

    void CalculateHorizontalInput() override;
    void CalculateVerticalInput() override;
    // Sets only the children's anchors and size; SetVerticalLayout does the positioning for both
    // axes.
    void SetHorizontalLayout() override { PlaceCells(0); }
    void SetVerticalLayout() override { PlaceCells(1); }

private:
    void PlaceCells(int axis);

    GridStartCorner m_StartCorner = GridStartCorner::UpperLeft;
    GridStartAxis m_StartAxis = GridStartAxis::Horizontal;
    Vector2 m_CellSize{100, 100};
    Vector2 m_Spacing{0, 0};
    GridConstraint m_Constraint = GridConstraint::Flexible;
    // Read only when one of the fixed constraints is chosen.
    int m_ConstraintCount = 2;
};
}
