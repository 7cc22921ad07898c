/*
 * Fixes the indicator's size from its style when it is built, then keeps the hidden flag opposite
 * to the animating flag: starting shows the view, stopping hides it.
 */
#include "platform/uikit/UIActivityIndicatorView.h"

namespace {
// The large style is 37 points across, the others 20.
CGFloat sideForStyle(long style) { return style == UIActivityIndicatorViewStyleWhiteLarge ? 37 : 20; }
}  // namespace

UIActivityIndicatorView::UIActivityIndicatorView(long style)
    : UIView(CGRect{{0, 0}, {sideForStyle(style), sideForStyle(style)}}), style_(style) {
    setUserInteractionEnabled(false);
    setHidden(true);
}

void UIActivityIndicatorView::startAnimating() {
    animating_ = true;
    setHidden(false);
}

void UIActivityIndicatorView::stopAnimating() {
    animating_ = false;
    setHidden(true);
}
