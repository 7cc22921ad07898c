// The players' time slider: a track, the part of it up to the value in the
// minimum-track colour, and a thumb image kept inside the slider's bounds.
#pragma once

#include "platform/uikit/UIControl.h"

#include <memory>

class UIColor;
class UIImage;
class UIImageView;
class UIView;

class PlayerSlider : public UIControl {
public:
    explicit PlayerSlider(CGRect frame = CGRectZero);
    float value() const { return value_; }
    void setValue(float value);
    void setValueAnimated(float value, bool) { setValue(value); }
    float minimumValue() const { return min_; }
    void setMinimumValue(float v);
    float maximumValue() const { return max_; }
    void setMaximumValue(float v);
    bool isContinuous() const { return continuous_; }
    void setContinuous(bool continuous) { continuous_ = continuous; }
    void setThumbImageForState(std::shared_ptr<UIImage> image, unsigned long state);
    void setMinimumTrackTintColor(std::shared_ptr<UIColor> color);

    void setFrame(CGRect frame) override;
    void layoutSubviews() override;

private:
    float value_ = 0, min_ = 0, max_ = 0;
    bool continuous_ = true;
    std::shared_ptr<UIView> track_, fill_;
    std::shared_ptr<UIImageView> thumb_;
};
