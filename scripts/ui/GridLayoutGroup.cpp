/*
 * Sizes and places children in a grid of equal cells. The two input methods work out how much room
 * the grid wants on each axis from the child count and the constraint; PlaceCells then sizes the
 * children in the horizontal pass and positions them on both axes in the vertical one. In flexible
 * mode the row count depends on the current width, so the horizontal pass has to be finished
 * before the vertical input is calculated.
 */
#include "scripts/ui/GridLayoutGroup.h"

#include <climits>
#include <cmath>

#include "scripts/ui/PropertyUpdate.h"

namespace KovexEngine::UI
{
namespace
{
int ClampInt(int v, int lo, int hi)
{
    return v < lo ? lo : (v > hi ? hi : v);
}
// The 0.001 keeps float rounding from adding a row or column when the
// division is exact in theory.
int CeilCount(int n, int per)
{
    // 7 children at 3 per line give 2.333 - 0.001, rounded up to 3; 6 give 1.999, rounded up to 2.
    return static_cast<int>(std::ceil(static_cast<float>(n) / static_cast<float>(per) - 0.001f));
}
int CountThatFits(float room, float padding, float spacing, float cell)
{
    // Cells that take up no room fit without limit; this also avoids dividing by zero or a
    // negative pitch.
    if (cell + spacing <= 0)
        return INT_MAX;
    // One spacing is added to the room because n cells have only n - 1 gaps: 320 of room, cell 100
    // and spacing 10 give 330 / 110 = 3. At least 1 is returned, even when nothing fits.
    return std::max(1, static_cast<int>(std::floor((room - padding + spacing + 0.001f) / (cell + spacing))));
}
}

void GridLayoutGroup::set_cellSize(Vector2 value)
{
    SetPropertyAndMarkDirty(m_CellSize, value);
}

void GridLayoutGroup::set_spacing(Vector2 value)
{
    SetPropertyAndMarkDirty(m_Spacing, value);
}

void GridLayoutGroup::CalculateHorizontalInput()
{
    // The base runs before m_RectChildren is counted; CalculateVerticalInput counts the same list
    // without such a call.
    LayoutGroup::CalculateHorizontalInput();
    const int n = static_cast<int>(m_RectChildren.size());
    int minColumns, preferredColumns;
    if (m_Constraint == GridConstraint::FixedColumnCount)
        minColumns = preferredColumns = m_ConstraintCount;
    else if (m_Constraint == GridConstraint::FixedRowCount)
        minColumns = preferredColumns = CeilCount(n, m_ConstraintCount);
    else
    {
        minColumns = 1;
        // Aims at a roughly square grid: 10 children prefer 4 columns, while the minimum is a
        // single one.
        preferredColumns = static_cast<int>(std::ceil(std::sqrt(static_cast<float>(n))));
    }
    const float pad = static_cast<float>(m_Padding.horizontal());
    // The last column has no gap after it, hence the one spacing taken off: 4 columns of 100 with
    // spacing 10 need 430 plus padding.
    StoreAxisTotals(pad + (m_CellSize.x + m_Spacing.x) * static_cast<float>(minColumns) - m_Spacing.x,
                    pad + (m_CellSize.x + m_Spacing.x) * static_cast<float>(preferredColumns) - m_Spacing.x, -1, 0);
}

void GridLayoutGroup::CalculateVerticalInput()
{
    const int n = static_cast<int>(m_RectChildren.size());
    int rows;
    if (m_Constraint == GridConstraint::FixedColumnCount)
        rows = CeilCount(n, m_ConstraintCount);
    else if (m_Constraint == GridConstraint::FixedRowCount)
        rows = m_ConstraintCount;
    else
    {
        // With no positive cell pitch every child fits in one row.
        const int columns =
            CountThatFits(OwnSize(0), static_cast<float>(m_Padding.horizontal()), m_Spacing.x, m_CellSize.x);
        rows = columns == INT_MAX ? std::min(n, 1) : static_cast<int>(std::ceil(static_cast<float>(n) / columns));
    }
    const float total = static_cast<float>(m_Padding.vertical()) +
                        (m_CellSize.y + m_Spacing.y) * static_cast<float>(rows) - m_Spacing.y;
    StoreAxisTotals(total, total, -1, 1);
}

void GridLayoutGroup::PlaceCells(int axis)
{
    if (axis == 0)
    {
        for (RectNode* child : m_RectChildren)
        {
            // With both anchors on one point, sizeDelta is the child's size itself. Positions wait
            // for the vertical pass, since they need the height as well.
            child->anchorMin = child->anchorMax = {0, 1};
            child->sizeDelta = m_CellSize;
            child->NotifyDimensionsChanged();
        }
        return;
    }
    const int n = static_cast<int>(m_RectChildren.size());
    // With no children CeilCount gives 0, which could become the divisor perMain below.
    if (n == 0)
        return;
    const float width = OwnSize(0), height = OwnSize(1);
    int countX, countY;
    if (m_Constraint == GridConstraint::FixedColumnCount)
    {
        countX = m_ConstraintCount;
        countY = CeilCount(n, countX);
    }
    else if (m_Constraint == GridConstraint::FixedRowCount)
    {
        countY = m_ConstraintCount;
        countX = CeilCount(n, countY);
    }
    else
    {
        countX = CountThatFits(width, static_cast<float>(m_Padding.horizontal()), m_Spacing.x, m_CellSize.x);
        countY = CountThatFits(height, static_cast<float>(m_Padding.vertical()), m_Spacing.y, m_CellSize.y);
    }
    const int corner = static_cast<int>(m_StartCorner);
    // The corner's number holds two flags: LowerRight, 3, gives cornerX 1 (right) and cornerY 1
    // (lower).
    const int cornerX = corner % 2, cornerY = corner / 2;
    int perMain, actualX, actualY;
    if (m_StartAxis == GridStartAxis::Horizontal)
    {
        // perMain is the cells per line; actualX and actualY are the cells really used. 7 children
        // with room for 3 by 5 use 3 by 3, so the alignment below is based on the filled block and
        // not on the free room.
        perMain = countX;
        actualX = ClampInt(countX, 1, n);
        actualY = ClampInt(countY, 1, static_cast<int>(std::ceil(static_cast<float>(n) / perMain)));
    }
    else
    {
        perMain = countY;
        actualY = ClampInt(countY, 1, n);
        actualX = ClampInt(countX, 1, static_cast<int>(std::ceil(static_cast<float>(n) / perMain)));
    }
    const Vector2 required{actualX * m_CellSize.x + (actualX - 1) * m_Spacing.x,
                           actualY * m_CellSize.y + (actualY - 1) * m_Spacing.y};
    const Vector2 start{StartOffsetFor(0, required.x), StartOffsetFor(1, required.y)};
    for (int i = 0; i < n; ++i)
    {
        int px, py;
        if (m_StartAxis == GridStartAxis::Horizontal)
        {
            px = i % perMain;
            py = i / perMain;
        }
        else
        {
            px = i / perMain;
            py = i % perMain;
        }
        // Mirrors the index within the used block: child 5 at 3 per row is in column 2, or column
        // 0 when starting from the right.
        if (cornerX == 1)
            px = actualX - 1 - px;
        if (cornerY == 1)
            py = actualY - 1 - py;
        RectNode* child = m_RectChildren[static_cast<size_t>(i)];
        PlaceChildOnAxis(child, 0, start.x + (m_CellSize.x + m_Spacing.x) * px, m_CellSize.x);
        PlaceChildOnAxis(child, 1, start.y + (m_CellSize.y + m_Spacing.y) * py, m_CellSize.y);
    }
}
}
