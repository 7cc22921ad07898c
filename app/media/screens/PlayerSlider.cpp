/*
 * Draws a slider from three subviews, all placed by layoutSubviews from the value, the range and
 * the thumb image's size. The setters that affect geometry end in that layout, and the range
 * setters pass through setValue to clamp the value again.
 */
#include "app/media/screens/PlayerSlider.h"

#include "platform/uikit/UIColor.h"
#include "platform/uikit/UIImage.h"
#include "platform/uikit/UIImageView.h"

#include <algorithm>

PlayerSlider::PlayerSlider(CGRect frame) : UIControl(frame) {
    track_ = std::make_shared<UIView>(CGRectZero);
    track_->setBackgroundColor(UIColor::colorWithWhiteAlpha(1, 0.35));
    fill_ = std::make_shared<UIView>(CGRectZero);
    fill_->setBackgroundColor(UIColor::colorWithRedGreenBlueAlpha(0, 122 / 255.0, 1, 1));
    thumb_ = std::make_shared<UIImageView>(CGRectZero);
    // The order is the stacking order, with the thumb on top. Touches are disabled on the parts so
    // that they land on the control itself.
    for (const auto& part : {track_, fill_, std::static_pointer_cast<UIView>(thumb_)}) {
        part->setUserInteractionEnabled(false);
        addSubview(part);
    }
    layoutSubviews();
}

void PlayerSlider::setValue(float value) {
    // The inner max keeps the upper bound from falling below the lower, which std::clamp does not
    // allow. Set the range first: with the initial 0 to 0 range, a value of 5 becomes 0 and stays
    // 0 when the maximum is raised.
    value_ = std::clamp(value, min_, std::max(min_, max_));
    layoutSubviews();
}

void PlayerSlider::setMinimumValue(float v) {
    min_ = v;
    setValue(value_);
}

void PlayerSlider::setMaximumValue(float v) {
    max_ = v;
    setValue(value_);
}

void PlayerSlider::setThumbImageForState(std::shared_ptr<UIImage> image, unsigned long state) {
    if (state == UIControlStateNormal) thumb_->setImage(std::move(image));
    layoutSubviews();
}

void PlayerSlider::setMinimumTrackTintColor(std::shared_ptr<UIColor> color) {
    fill_->setBackgroundColor(std::move(color));
}

void PlayerSlider::setFrame(CGRect frame) {
    UIControl::setFrame(frame);
    layoutSubviews();
}

void PlayerSlider::layoutSubviews() {
    UIControl::layoutSubviews();
    const CGSize size = bounds().size;
    const CGSize thumb = thumb_->image() ? thumb_->image()->size() : CGSizeMake(0, 0);
    // An empty range gives 0 instead of dividing by zero. For width 200, a thumb 20 wide and value
    // 25 of 0 to 100, the fraction is 0.25, thumbX is 180 * 0.25 = 45, and the fill ends under the
    // thumb's centre at 55.
    const double fraction = max_ > min_ ? (value_ - min_) / (max_ - min_) : 0;
    const CGFloat thumbX = std::max<CGFloat>(0, size.width - thumb.width) * fraction;
    const CGFloat middle = size.height / 2;
    track_->setFrame(CGRectMake(0, middle - 1, size.width, 2));
    fill_->setFrame(CGRectMake(0, middle - 1, thumbX + thumb.width / 2, 2));
    thumb_->setFrame(CGRectMake(thumbX, middle - thumb.height / 2, thumb.width, thumb.height));
}
