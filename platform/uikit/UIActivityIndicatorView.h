// The spinning activity indicator: a fixed-size view by style, shown only
// while animating.
#pragma once

#include "platform/uikit/UIView.h"

enum UIActivityIndicatorViewStyle : long {
    UIActivityIndicatorViewStyleWhiteLarge = 0,
    UIActivityIndicatorViewStyleWhite = 1,
    UIActivityIndicatorViewStyleGray = 2,
};

class UIActivityIndicatorView : public UIView {
public:
    explicit UIActivityIndicatorView(long style);

    long activityIndicatorViewStyle() const { return style_; }
    void startAnimating();
    void stopAnimating();
    bool isAnimating() const { return animating_; }

private:
    long style_;
    bool animating_ = false;
};
