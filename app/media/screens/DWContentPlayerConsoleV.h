// The control bar over the bottom of the content screen's video: play on
// the left, the position slider, the VR button and the full-screen button
// (transparent over its icon) on the right. A plain view: the owner
// attaches the actions, swaps the images and sizes the bar; the buttons
// are squares as high as the bar less its margins.
#pragma once

#include "platform/uikit/UIControl.h"
#include "platform/uikit/UIView.h"

#include <memory>

class UIButton;
class UIColor;
class UIImage;
class UIImageView;

// A position slider: a value between a minimum and a maximum, drawn as a
// track with the part up to the value in the tint colour and a thumb.
class ConsoleSlider : public UIControl {
public:
    explicit ConsoleSlider(CGRect frame = CGRectZero);
    float value() const { return value_; }
    void setValue(float value);
    float minimumValue() const { return min_; }
    void setMinimumValue(float v);
    float maximumValue() const { return max_; }
    void setMaximumValue(float v);
    void setThumbImageForState(std::shared_ptr<UIImage> image, unsigned long state);
    const std::shared_ptr<UIImage>& thumbImage() const { return thumb_; }
    void setMinimumTrackTintColor(std::shared_ptr<UIColor> color);
    const std::shared_ptr<UIColor>& minimumTrackTintColor() const { return minimumTint_; }
    void setFrame(CGRect frame) override;
    // The user moves the thumb to x (the slider's own points): the value
    // follows and value-changed actions run.
    void slideTo(CGFloat x);

private:
    void place();

    float value_ = 0, min_ = 0, max_ = 1;
    std::shared_ptr<UIImage> thumb_;
    std::shared_ptr<UIColor> minimumTint_;
    std::shared_ptr<UIView> track_, filled_;
    std::shared_ptr<UIImageView> thumbView_;
};

class DWContentPlayerConsoleV : public UIView {
public:
    DWContentPlayerConsoleV();
    void setFrame(CGRect frame) override;

    std::shared_ptr<UIButton> btnVR;
    std::shared_ptr<UIButton> btnPlay;
    std::shared_ptr<UIButton> btnFullScreen;
    std::shared_ptr<ConsoleSlider> sldV;
    std::shared_ptr<UIImageView> btnFullImgV;

private:
    void addAllViews();
    void layoutBar();
};
