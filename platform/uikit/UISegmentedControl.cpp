/*
 * Keeps the selection as a single index and derives the colours of the segment labels from it anew
 * each time. Construction, a selection change and a layout pass all end in that same restyling
 * step. A finished touch is turned into an index by the equal-width division that layout also
 * uses, so the two must change together.
 */
#include "platform/uikit/UISegmentedControl.h"

#include "platform/uikit/CALayer.h"
#include "platform/uikit/UIColor.h"
#include "platform/uikit/UIEvent.h"
#include "platform/uikit/UIFont.h"
#include "platform/uikit/UILabel.h"

#include <cmath>

UISegmentedControl::UISegmentedControl(std::vector<std::string> items) : UIControl(CGRectZero) {
    for (auto& title : items) {
        auto label = std::make_shared<UILabel>(CGRectZero);
        label->setText(std::move(title));
        label->setTextAlignment(NSTextAlignmentCenter);
        label->setFont(UIFont::systemFontOfSize(13));
        // With interaction off, a touch on a title goes to the control itself, which works out the
        // segment from the position.
        label->setUserInteractionEnabled(false);
        addSubview(label);
        segments_.push_back(std::move(label));
    }
    layer()->setCornerRadius(4);
    layer()->setBorderWidth(1);
    setClipsToBounds(true);
    restyle();
}

std::string UISegmentedControl::titleForSegmentAtIndex(long index) const {
    return index >= 0 && index < numberOfSegments() ? segments_[static_cast<std::size_t>(index)]->text()
                                                    : std::string();
}

void UISegmentedControl::setSelectedSegmentIndex(long index) {
    selected_ = index >= 0 && index < numberOfSegments() ? index : UISegmentedControlNoSegment;
    restyle();
}

long UISegmentedControl::segmentAtPoint(CGPoint point) const {
    const CGRect b = bounds();
    if (segments_.empty() || point.x < 0 || point.y < 0 || point.x >= b.size.width || point.y >= b.size.height)
        return -1;
    // With a width of 300 and 3 segments, x = 99 gives 0 and x = 100 gives 1. The checks above
    // keep x = 300 from giving 3 and an empty control from dividing by zero.
    return static_cast<long>(std::floor(point.x / (b.size.width / static_cast<CGFloat>(segments_.size()))));
}

void UISegmentedControl::layoutSubviews() {
    UIControl::layoutSubviews();
    const CGRect b = bounds();
    const CGFloat width = segments_.empty() ? 0 : b.size.width / static_cast<CGFloat>(segments_.size());
    for (std::size_t i = 0; i < segments_.size(); ++i)
        segments_[i]->setFrame(CGRectMake(width * static_cast<CGFloat>(i), 0, width, b.size.height));
    // Restyling here also picks up a tint colour that has changed since the last pass.
    restyle();
}

void UISegmentedControl::restyle() {
    const auto tint = tintColor();
    layer()->setBorderColor(tint);
    for (std::size_t i = 0; i < segments_.size(); ++i) {
        const bool chosen = static_cast<long>(i) == selected_;
        segments_[i]->setBackgroundColor(chosen ? tint : UIColor::clearColor());
        segments_[i]->setTextColor(chosen ? UIColor::whiteColor() : tint);
    }
}

void UISegmentedControl::touchesEnded(const UITouchSet& touches, UIEvent* event) {
    const auto touch = anyObject(touches);
    const long index = touch ? segmentAtPoint(touch->locationInView(sharedAs<UIView>())) : -1;
    // The base class gets the touch even when the test below then ignores it.
    UIControl::touchesEnded(touches, event);
    if (index < 0 || index == selected_ || !isEnabled()) return;
    setSelectedSegmentIndex(index);
    sendActionsForControlEvents(UIControlEventValueChanged);
}
