/*
 * The view itself is the light track, and its one subview is the fill, resized from the bounds and
 * the stored progress at every layout.
 */
#include "platform/uikit/UIProgressView.h"

#include "platform/uikit/UIColor.h"

#include <algorithm>
#include <cmath>

UIProgressView::UIProgressView(CGRect frame) : UIView(frame) {
    setBackgroundColor(UIColor::colorWithWhiteAlpha(0.85, 1));
    fill_ = std::make_shared<UIView>(CGRectZero);
    fill_->setBackgroundColor(UIColor::colorWithRedGreenBlueAlpha(0, 122 / 255.0, 1, 1));
    addSubview(fill_);
    layoutSubviews();
}

void UIProgressView::setProgress(float progress) {
    // The NaN test comes first because clamp would hand a NaN straight back, and it would end up
    // in the fill's width.
    progress_ = std::isnan(progress) ? 0.f : std::clamp(progress, 0.f, 1.f);
    layoutSubviews();
}

void UIProgressView::setProgressTintColor(std::shared_ptr<UIColor> color) {
    fill_->setBackgroundColor(std::move(color));
}

void UIProgressView::setTrackTintColor(std::shared_ptr<UIColor> color) { setBackgroundColor(std::move(color)); }

void UIProgressView::layoutSubviews() {
    UIView::layoutSubviews();
    const CGRect b = bounds();
    fill_->setFrame(CGRectMake(0, 0, b.size.width * progress_, b.size.height));
}
