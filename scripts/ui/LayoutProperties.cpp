// The setters of the managed properties of the layout groups, the layout
// element and the fitters, and the scaler's reference resolution (the
// getters, which read the stored fields, and the scaler's plain stores are
// made from the tables), and the groups' size getters, which read what the
// group's logic object computed. A setter of a bound layout component goes through its logic object, which stores
// a changed value and asks for the layout it changes; the stored field
// then takes what the logic kept, so the field read before the next pass
// finds nothing changed. A component not bound yet only stores the value.
#include <algorithm>

#include "platform/zarvik/ClassDef.h"
#include "scripts/ui/GridLayoutGroup.h"
#include "scripts/ui/LayoutComponents.h"

namespace KovexEngine::UI
{
namespace
{
template <class Logic, class Value>
using Setter = void (Logic::*)(Value);
template <class Logic, class Value>
using Getter = Value (Logic::*)() const;

// Stores through the logic object when there is one, converting between
// the field's stored form and the logic's value.
template <class Logic, class Field, class Value>
void SetThroughLogic(Logic* logic, Field& field, Field value, Setter<Logic, Value> set, Getter<Logic, Value> get)
{
    if (logic == nullptr)
    {
        field = value;
        return;
    }
    (logic->*set)(static_cast<Value>(value));
    field = static_cast<Field>((logic->*get)());
}

LinearLayoutGroup* LinearOf(LinearLayoutGroupObject* self)
{
    return static_cast<LinearLayoutGroup*>(BoundLayoutGroupOf(zarvik::NullCheck(self)));
}

GridLayoutGroup* GridOf(GridLayoutGroupObject* self)
{
    return static_cast<GridLayoutGroup*>(BoundLayoutGroupOf(zarvik::NullCheck(self)));
}

LayoutElement* ElementOf(LayoutElementObject* self)
{
    return BoundLayoutElementOf(zarvik::NullCheck(self));
}

ContentSizeFitter* ContentFitterOf(ContentSizeFitterObject* self)
{
    return BoundContentSizeFitterOf(zarvik::NullCheck(self));
}

// The totals of the group's last calculate steps, kept by its logic
// object; a group not bound yet reports its stored totals (zero).
float GroupSize(LayoutGroupObject* self, float (LayoutGroup::*size)() const, float stored)
{
    const LayoutGroup* group = BoundLayoutGroupOf(zarvik::NullCheck(self));
    return group != nullptr ? (group->*size)() : stored;
}

RectOffset OffsetValues(KovexEngine::RectOffset* offset)
{
    if (offset == nullptr)
        return {};
    return {RectOffset_get_left(offset), RectOffset_get_right(offset), RectOffset_get_top(offset),
            RectOffset_get_bottom(offset)};
}

template <class Field, class Value>
void SetAspect(AspectRatioFitterObject* self, Field& field, Field value, Setter<AspectRatioFitter, Value> set,
               Getter<AspectRatioFitter, Value> get)
{
    zarvik::NullCheck(self);
    field = value;
    ChangeAspectRatioFitter(self, [&](AspectRatioFitter& fitter) { SetThroughLogic(&fitter, field, value, set, get); });
}
}

// The padding is a reference: another offset is a change even with the
// same four values; the values themselves reach the logic object.
void LayoutGroup_set_padding(LayoutGroupObject* self, KovexEngine::RectOffset* value, const ZarvikMethod*)
{
    if (zarvik::NullCheck(self)->m_Padding == value)
        return;
    self->m_Padding = value;
    if (LayoutGroup* group = BoundLayoutGroupOf(self))
    {
        const RectOffset values = OffsetValues(value);
        if (group->padding() == values)
            group->MarkDirty();
        else
            group->set_padding(values);
    }
}
void LayoutGroup_set_childAlignment(LayoutGroupObject* self, int32_t value, const ZarvikMethod*)
{
    SetThroughLogic(BoundLayoutGroupOf(zarvik::NullCheck(self)), self->m_ChildAlignment, value,
                    &LayoutGroup::set_childAlignment, &LayoutGroup::childAlignment);
}

float LayoutGroup_get_minWidth(LayoutGroupObject* self, const ZarvikMethod*)
{
    return GroupSize(self, &LayoutGroup::minWidth, self->m_TotalMinSize.x);
}
float LayoutGroup_get_preferredWidth(LayoutGroupObject* self, const ZarvikMethod*)
{
    return GroupSize(self, &LayoutGroup::preferredWidth, self->m_TotalPreferredSize.x);
}
float LayoutGroup_get_flexibleWidth(LayoutGroupObject* self, const ZarvikMethod*)
{
    return GroupSize(self, &LayoutGroup::flexibleWidth, self->m_TotalFlexibleSize.x);
}
float LayoutGroup_get_minHeight(LayoutGroupObject* self, const ZarvikMethod*)
{
    return GroupSize(self, &LayoutGroup::minHeight, self->m_TotalMinSize.y);
}
float LayoutGroup_get_preferredHeight(LayoutGroupObject* self, const ZarvikMethod*)
{
    return GroupSize(self, &LayoutGroup::preferredHeight, self->m_TotalPreferredSize.y);
}
float LayoutGroup_get_flexibleHeight(LayoutGroupObject* self, const ZarvikMethod*)
{
    return GroupSize(self, &LayoutGroup::flexibleHeight, self->m_TotalFlexibleSize.y);
}
int32_t LayoutGroup_get_layoutPriority(LayoutGroupObject* self, const ZarvikMethod*)
{
    zarvik::NullCheck(self);
    return 0;
}

void LinearLayoutGroup_set_spacing(LinearLayoutGroupObject* self, float value, const ZarvikMethod*)
{
    SetThroughLogic(LinearOf(self), self->m_Spacing, value, &LinearLayoutGroup::set_spacing,
                    &LinearLayoutGroup::spacing);
}
void LinearLayoutGroup_set_childForceExpandWidth(LinearLayoutGroupObject* self, bool value, const ZarvikMethod*)
{
    SetThroughLogic(LinearOf(self), self->m_ChildForceExpandWidth, value, &LinearLayoutGroup::set_childForceExpandWidth,
                    &LinearLayoutGroup::childForceExpandWidth);
}
void LinearLayoutGroup_set_childForceExpandHeight(LinearLayoutGroupObject* self, bool value, const ZarvikMethod*)
{
    SetThroughLogic(LinearOf(self), self->m_ChildForceExpandHeight, value,
                    &LinearLayoutGroup::set_childForceExpandHeight, &LinearLayoutGroup::childForceExpandHeight);
}

void GridLayoutGroup_set_startCorner(GridLayoutGroupObject* self, int32_t value, const ZarvikMethod*)
{
    SetThroughLogic(GridOf(self), self->m_StartCorner, value, &GridLayoutGroup::set_startCorner,
                    &GridLayoutGroup::startCorner);
}
void GridLayoutGroup_set_startAxis(GridLayoutGroupObject* self, int32_t value, const ZarvikMethod*)
{
    SetThroughLogic(GridOf(self), self->m_StartAxis, value, &GridLayoutGroup::set_startAxis,
                    &GridLayoutGroup::startAxis);
}
void GridLayoutGroup_set_cellSize(GridLayoutGroupObject* self, Vector2 value, const ZarvikMethod*)
{
    SetThroughLogic(GridOf(self), self->m_CellSize, value, &GridLayoutGroup::set_cellSize, &GridLayoutGroup::cellSize);
}
void GridLayoutGroup_set_spacing(GridLayoutGroupObject* self, Vector2 value, const ZarvikMethod*)
{
    SetThroughLogic(GridOf(self), self->m_Spacing, value, &GridLayoutGroup::set_spacing, &GridLayoutGroup::spacing);
}
void GridLayoutGroup_set_constraint(GridLayoutGroupObject* self, int32_t value, const ZarvikMethod*)
{
    SetThroughLogic(GridOf(self), self->m_Constraint, value, &GridLayoutGroup::set_constraint,
                    &GridLayoutGroup::constraint);
}
// At least one column or row, bound or not.
void GridLayoutGroup_set_constraintCount(GridLayoutGroupObject* self, int32_t value, const ZarvikMethod*)
{
    SetThroughLogic(GridOf(self), self->m_ConstraintCount, std::max(1, value), &GridLayoutGroup::set_constraintCount,
                    &GridLayoutGroup::constraintCount);
}

void LayoutElement_set_excludeFromLayout(LayoutElementObject* self, bool value, const ZarvikMethod*)
{
    SetThroughLogic(ElementOf(self), self->m_ExcludeFromLayout, value, &LayoutElement::set_excludeFromLayout,
                    &LayoutElement::excludeFromLayout);
}
#define VELORA_ELEMENT_SIZE(Name, Member)                                                                              \
    void LayoutElement_set_##Name(LayoutElementObject* self, float value, const ZarvikMethod*)                         \
    {                                                                                                                  \
        SetThroughLogic(ElementOf(self), self->Member, value, &LayoutElement::set_##Name, &LayoutElement::Name);       \
    }
VELORA_ELEMENT_SIZE(minWidth, m_MinWidth)
VELORA_ELEMENT_SIZE(minHeight, m_MinHeight)
VELORA_ELEMENT_SIZE(preferredWidth, m_PreferredWidth)
VELORA_ELEMENT_SIZE(preferredHeight, m_PreferredHeight)
VELORA_ELEMENT_SIZE(flexibleWidth, m_FlexibleWidth)
VELORA_ELEMENT_SIZE(flexibleHeight, m_FlexibleHeight)
#undef VELORA_ELEMENT_SIZE

void ContentSizeFitter_set_horizontalFit(ContentSizeFitterObject* self, int32_t value, const ZarvikMethod*)
{
    SetThroughLogic(ContentFitterOf(self), self->m_HorizontalFit, value, &ContentSizeFitter::set_horizontalFit,
                    &ContentSizeFitter::horizontalFit);
}
void ContentSizeFitter_set_verticalFit(ContentSizeFitterObject* self, int32_t value, const ZarvikMethod*)
{
    SetThroughLogic(ContentFitterOf(self), self->m_VerticalFit, value, &ContentSizeFitter::set_verticalFit,
                    &ContentSizeFitter::verticalFit);
}

void AspectRatioFitter_set_aspectMode(AspectRatioFitterObject* self, int32_t value, const ZarvikMethod*)
{
    SetAspect(self, self->m_AspectMode, value, &AspectRatioFitter::set_aspectMode, &AspectRatioFitter::aspectMode);
}
void AspectRatioFitter_set_aspectRatio(AspectRatioFitterObject* self, float value, const ZarvikMethod*)
{
    SetAspect(self, self->m_AspectRatio, value, &AspectRatioFitter::set_aspectRatio, &AspectRatioFitter::aspectRatio);
}

// Kept away from zero, so the scaling never divides by zero.
void CanvasScaler_set_referenceResolution(CanvasScalerObject* self, Vector2 value, const ZarvikMethod*)
{
    zarvik::NullCheck(self)->m_ReferenceResolution = CanvasScaler::KeptAwayFromZero(value);
}
}
