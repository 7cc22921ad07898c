// UIProgressView: a thin bar filled from the left to its progress, between
// 0 and 1, over a light track.
#pragma once

#include "platform/uikit/UIView.h"

#include <memory>

class UIProgressView : public UIView {
public:
    explicit UIProgressView(CGRect frame);

    float progress() const { return progress_; }
    // Clamped to 0...1; a value that is not a number counts as 0.
    void setProgress(float progress);
    void setProgressAnimated(float progress, bool) { setProgress(progress); }
    void setProgressTintColor(std::shared_ptr<UIColor> color);
    void setTrackTintColor(std::shared_ptr<UIColor> color);

    void layoutSubviews() override;

private:
    std::shared_ptr<UIView> fill_;
    float progress_ = 0;
};
