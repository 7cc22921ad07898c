// The contracts through which components take part in layout. Axis 0 is
// horizontal (widths), axis 1 vertical (heights). A size below zero means
// "no value" and is skipped by the layout queries.
#pragma once

namespace KovexEngine::UI
{
// Reports sizes computed in its calculate steps.
class ILayoutSizeSource
{
public:
    virtual ~ILayoutSizeSource() = default;
    virtual void CalculateHorizontalInput() = 0;
    virtual void CalculateVerticalInput() = 0;
    virtual float minWidth() const = 0;
    virtual float preferredWidth() const = 0;
    virtual float flexibleWidth() const = 0;
    virtual float minHeight() const = 0;
    virtual float preferredHeight() const = 0;
    virtual float flexibleHeight() const = 0;
    virtual int layoutPriority() const = 0;
};

// Sets sizes and positions, horizontal before vertical.
class ILayoutDriver
{
public:
    virtual ~ILayoutDriver() = default;
    virtual void SetHorizontalLayout() = 0;
    virtual void SetVerticalLayout() = 0;
};

// A driver that places its children.
class ILayoutGroupDriver : public virtual ILayoutDriver
{
};

// A driver that sizes its own rect; it runs before the group drivers of
// the same rect.
class ILayoutSelfDriver : public virtual ILayoutDriver
{
};

// A component that can take its rect out of the parent's layout.
class ILayoutExclusion
{
public:
    virtual ~ILayoutExclusion() = default;
    virtual bool excludeFromLayout() const = 0;
};
}
