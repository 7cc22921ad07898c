#include "app/media/screens/DWContentPlayerConsoleV.h"

#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIColor.h"
#include "platform/uikit/UIImage.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UIScreen.h"

#include <algorithm>

ConsoleSlider::ConsoleSlider(CGRect frame) : UIControl(frame) {
    track_ = std::make_shared<UIView>(CGRectZero);
    track_->setBackgroundColor(UIColor::colorWithWhiteAlpha(1, 0.35));
    track_->setUserInteractionEnabled(false);
    addSubview(track_);
    filled_ = std::make_shared<UIView>(CGRectZero);
    filled_->setUserInteractionEnabled(false);
    addSubview(filled_);
    thumbView_ = std::make_shared<UIImageView>(CGRectZero);
    addSubview(thumbView_);
    place();
}

void ConsoleSlider::setValue(float value) {
    value_ = std::clamp(value, min_, std::max(min_, max_));
    place();
}

void ConsoleSlider::setMinimumValue(float v) {
    min_ = v;
    setValue(value_);
}

void ConsoleSlider::setMaximumValue(float v) {
    max_ = v;
    setValue(value_);
}

void ConsoleSlider::setThumbImageForState(std::shared_ptr<UIImage> image, unsigned long) {
    thumb_ = std::move(image);
    thumbView_->setImage(thumb_);
    place();
}

void ConsoleSlider::setMinimumTrackTintColor(std::shared_ptr<UIColor> color) {
    minimumTint_ = std::move(color);
    filled_->setBackgroundColor(minimumTint_);
}

void ConsoleSlider::setFrame(CGRect frame) {
    UIControl::setFrame(frame);
    place();
}

void ConsoleSlider::slideTo(CGFloat x) {
    const CGFloat width = bounds().size.width;
    const double fraction = width > 0 ? std::clamp(x / width, 0.0, 1.0) : 0.0;
    setValue(static_cast<float>(min_ + fraction * (max_ - min_)));
    sendActionsForControlEvents(UIControlEventValueChanged);
}

void ConsoleSlider::place() {
    const CGSize size = bounds().size;
    const CGSize thumb = thumb_ ? thumb_->size() : CGSizeMake(0, 0);
    const double span = max_ > min_ ? max_ - min_ : 0;
    const double fraction = span > 0 ? (value_ - min_) / span : 0;
    const CGFloat usable = std::max<CGFloat>(0, size.width - thumb.width);
    const CGFloat thumbX = usable * fraction;
    track_->setFrame(CGRectMake(0, size.height / 2 - 1, size.width, 2));
    filled_->setFrame(CGRectMake(0, size.height / 2 - 1, thumbX + thumb.width / 2, 2));
    thumbView_->setFrame(CGRectMake(thumbX, (size.height - thumb.height) / 2, thumb.width, thumb.height));
}

DWContentPlayerConsoleV::DWContentPlayerConsoleV() : UIView(CGRectZero) { addAllViews(); }

void DWContentPlayerConsoleV::addAllViews() {
    setBackgroundColor(UIColor::colorWithWhiteAlpha(0, 0.5));
    btnPlay = UIButton::buttonWithType(UIButtonTypeSystem);
    btnPlay->setBackgroundImageForState(UIImage::imageNamed("play"), UIControlStateNormal);
    addSubview(btnPlay);
    btnFullImgV = std::make_shared<UIImageView>(UIImage::imageNamed("全屏icon"));
    addSubview(btnFullImgV);
    btnVR = UIButton::buttonWithType(UIButtonTypeCustom);
    btnVR->setBackgroundImageForState(UIImage::imageNamed("img_VRicon"), UIControlStateNormal);
    addSubview(btnVR);
    btnFullScreen = UIButton::buttonWithType(UIButtonTypeSystem);
    addSubview(btnFullScreen);
    sldV = std::make_shared<ConsoleSlider>();
    sldV->setThumbImageForState(UIImage::imageNamed("progress_thumb"), UIControlStateNormal);
    sldV->setMinimumTrackTintColor(UIColor::colorWithRedGreenBlueAlpha(0.13, 0.76, 0.99, 1));
    addSubview(sldV);
    layoutBar();
}

void DWContentPlayerConsoleV::setFrame(CGRect frame) {
    UIView::setFrame(frame);
    layoutBar();
}

void DWContentPlayerConsoleV::layoutBar() {
    if (!sldV) return;  // still being built
    const CGSize bar = bounds().size;
    const CGFloat m = UIScreen::mainScreen()->isPad() ? 10 : 5;
    const CGFloat side = std::max<CGFloat>(0, bar.height - 2 * m);
    btnPlay->setFrame(CGRectMake(10, m, side, side));
    const CGRect full = CGRectMake(bar.width - 10 - side, m, side, side);
    btnFullScreen->setFrame(full);
    const CGFloat icon = std::max<CGFloat>(0, side - 4);
    btnFullImgV->setFrame(CGRectMake(bar.width - 10 - icon, m + 2, icon, icon));
    const CGRect vr = CGRectMake(full.origin.x - 10 - side, m, side, side);
    btnVR->setFrame(vr);
    const CGFloat left = 10 + side + 10;
    sldV->setFrame(CGRectMake(left, 5, std::max<CGFloat>(0, vr.origin.x - 10 - left), std::max<CGFloat>(0, bar.height - 10)));
}
