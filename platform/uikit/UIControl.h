// UIControl: a view that sends actions to targets on control events.
//
// Touches: a touch that begins in the control highlights it and sends
// touch-down; moving it sends drag-inside or drag-outside (and enter/exit
// at the edge, with the highlight following); ending it inside sends
// touch-up-inside, outside touch-up-outside; a cancelled touch sends
// touch-cancel. "Inside" is the bounds grown by 70 points once the touch
// has begun, as the device allowed for a finger. A disabled control takes
// no touches (hit-testing passes it by).
#pragma once

#include "platform/uikit/UIResponderTargetAction.h"
#include "platform/uikit/UIView.h"

#include <vector>

enum UIControlEvents : unsigned long {
    UIControlEventTouchDown = 1 << 0,
    UIControlEventTouchDownRepeat = 1 << 1,
    UIControlEventTouchDragInside = 1 << 2,
    UIControlEventTouchDragOutside = 1 << 3,
    UIControlEventTouchDragEnter = 1 << 4,
    UIControlEventTouchDragExit = 1 << 5,
    UIControlEventTouchUpInside = 1 << 6,
    UIControlEventTouchUpOutside = 1 << 7,
    UIControlEventTouchCancel = 1 << 8,
    UIControlEventValueChanged = 1 << 12,
    UIControlEventEditingDidBegin = 1 << 16,
    UIControlEventEditingChanged = 1 << 17,
    UIControlEventEditingDidEnd = 1 << 18,
    UIControlEventEditingDidEndOnExit = 1 << 19,
    UIControlEventAllTouchEvents = 0x00000FFF,
    UIControlEventAllEditingEvents = 0x000F0000,
    UIControlEventAllEvents = 0xFFFFFFFF,
};

enum UIControlState : unsigned long {
    UIControlStateNormal = 0,
    UIControlStateHighlighted = 1 << 0,
    UIControlStateDisabled = 1 << 1,
    UIControlStateSelected = 1 << 2,
};

enum UIControlContentHorizontalAlignment : long {
    UIControlContentHorizontalAlignmentCenter = 0,
    UIControlContentHorizontalAlignmentLeft = 1,
    UIControlContentHorizontalAlignmentRight = 2,
    UIControlContentHorizontalAlignmentFill = 3,
};

enum UIControlContentVerticalAlignment : long {
    UIControlContentVerticalAlignmentCenter = 0,
    UIControlContentVerticalAlignmentTop = 1,
    UIControlContentVerticalAlignmentBottom = 2,
    UIControlContentVerticalAlignmentFill = 3,
};

class UIControl : public UIView {
public:
    using Action = UITargetAction<UIControl>;

    using UIView::UIView;

    template <typename T, typename Method>
    void addTargetActionForControlEvents(const std::shared_ptr<T>& target, Method method, unsigned long events) {
        addActionForControlEvents(Action::make(target, method), events);
    }
    // The block form; key and selector (may be empty) are what removal matches.
    void addActionForControlEvents(Action action, unsigned long events);
    template <typename T, typename Method>
    void removeTargetActionForControlEvents(const std::shared_ptr<T>& target, Method method, unsigned long events) {
        removeActionsForControlEvents(target.get(), Action::selectorKey(method), events);
    }
    // A null target matches every target, an empty selector every action.
    void removeActionsForControlEvents(const void* target, const std::string& selector, unsigned long events);
    // The events of the registered actions, or'ed.
    unsigned long allControlEvents() const;
    std::size_t numberOfActionsForControlEvents(unsigned long events) const;

    // Runs the actions of every event in events, in the order they were added.
    void sendActionsForControlEvents(unsigned long events);

    bool isEnabled() const { return enabled_; }
    virtual void setEnabled(bool enabled);
    bool isSelected() const { return selected_; }
    virtual void setSelected(bool selected);
    bool isHighlighted() const { return highlighted_; }
    virtual void setHighlighted(bool highlighted);
    // Normal, or the or'ed highlighted, disabled and selected bits.
    unsigned long state() const;
    bool isTracking() const { return tracking_; }
    bool isTouchInside() const { return touchInside_; }

    UIControlContentHorizontalAlignment contentHorizontalAlignment() const { return hAlign_; }
    void setContentHorizontalAlignment(UIControlContentHorizontalAlignment a) {
        hAlign_ = a;
        setNeedsLayout();
    }
    UIControlContentVerticalAlignment contentVerticalAlignment() const { return vAlign_; }
    void setContentVerticalAlignment(UIControlContentVerticalAlignment a) {
        vAlign_ = a;
        setNeedsLayout();
    }

    std::shared_ptr<UIView> hitTestWithEvent(CGPoint point, UIEvent* event) override;
    bool gestureRecognizerShouldBegin(UIGestureRecognizer& recognizer) override;
    void touchesBegan(const UITouchSet& touches, UIEvent* event) override;
    void touchesMoved(const UITouchSet& touches, UIEvent* event) override;
    void touchesEnded(const UITouchSet& touches, UIEvent* event) override;
    void touchesCancelled(const UITouchSet& touches, UIEvent* event) override;

protected:
    // Redraw hook for subclasses when enabled/selected/highlighted change.
    virtual void controlStateChanged() {}

private:
    bool inside(const UITouch& touch) const;

    struct Entry {
        Action action;
        unsigned long events;
    };
    std::vector<Entry> actions_;
    bool enabled_ = true;
    bool selected_ = false;
    bool highlighted_ = false;
    bool tracking_ = false;
    bool touchInside_ = false;
    UIControlContentHorizontalAlignment hAlign_ = UIControlContentHorizontalAlignmentCenter;
    UIControlContentVerticalAlignment vAlign_ = UIControlContentVerticalAlignmentCenter;
};
