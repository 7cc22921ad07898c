// LayoutElement: overrides the sizes its rect reports (priority 1, so it
// wins over the graphics and groups beside it) or takes the rect out of
// its parent's layout. −1 means "not set".
#pragma once

#include "scripts/ui/LayoutInterfaces.h"
#include "scripts/ui/RectNode.h"

namespace KovexEngine::UI
{
// Holds size overrides and an exclusion flag as plain fields, which the getters hand to the layout
// unchanged. Setters go through Set, which calls MarkDirty only when the stored value really
// changed; MarkDirty then asks for a layout rebuild of the node only while the component is
// active. OnDisable asks without that check.
class LayoutElement : public UIComponent, public ILayoutSizeSource, public ILayoutExclusion
{
public:
    bool excludeFromLayout() const override { return m_ExcludeFromLayout; }
    void set_excludeFromLayout(bool value) { Set(m_ExcludeFromLayout, value); }
    float minWidth() const override { return m_MinWidth; }
    void set_minWidth(float value) { Set(m_MinWidth, value); }
    float minHeight() const override { return m_MinHeight; }
    void set_minHeight(float value) { Set(m_MinHeight, value); }
    float preferredWidth() const override { return m_PreferredWidth; }
    void set_preferredWidth(float value) { Set(m_PreferredWidth, value); }
    float preferredHeight() const override { return m_PreferredHeight; }
    void set_preferredHeight(float value) { Set(m_PreferredHeight, value); }
    float flexibleWidth() const override { return m_FlexibleWidth; }
    void set_flexibleWidth(float value) { Set(m_FlexibleWidth, value); }
    float flexibleHeight() const override { return m_FlexibleHeight; }
    void set_flexibleHeight(float value) { Set(m_FlexibleHeight, value); }
    int layoutPriority() const override { return 1; }
    // Nothing to compute in either pass: the stored fields can be read at any time.
    void CalculateHorizontalInput() override {}
    void CalculateVerticalInput() override {}

    void OnEnable() override { MarkDirty(); }
    void OnDisable() override;
    void OnTransformParentChanged() override { MarkDirty(); }
    // Runs while the node still hangs under its old parent, so that parent's layout is asked to
    // rebuild; OnTransformParentChanged does the same for the new one.
    void OnBeforeTransformParentChanged() override { MarkDirty(); }
    void OnDidApplyAnimationProperties() override { MarkDirty(); }

private:
    void MarkDirty();
    // Defined in the .cpp and instantiated there for bool and float only, so a field of another
    // type needs its own instantiation there or linking fails.
    template <class T>
    void Set(T& field, T value);

    bool m_ExcludeFromLayout = false;
    float m_MinWidth = -1, m_MinHeight = -1;
    float m_PreferredWidth = -1, m_PreferredHeight = -1;
    float m_FlexibleWidth = -1, m_FlexibleHeight = -1;
};
}
