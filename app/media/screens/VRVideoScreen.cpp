/*
 * Holds what the VR players share: the picture, the time label, the seek slider and the buffering
 * indicator, which a derived screen creates through the add methods. Progress reports from the VR
 * view move the slider and the label until a touch sets isSeeking_; then the finger leads, and its
 * release seeks and hands control back. The label takes its total from the slider's maximum, so
 * both controls must exist before progress arrives.
 */
#include "app/media/screens/VRVideoScreen.h"

#include "platform/foundation/NSURL.h"
#include "platform/foundation/StringFormat.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIColor.h"
#include "platform/uikit/UIFont.h"
#include "platform/uikit/UIGestureRecognizerKinds.h"
#include "platform/uikit/UIImage.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"

#include <algorithm>

// Takes position and total in whole seconds: 75 and 600 give "1:15 | 10:00".
std::string playerTimeText(long s, long t) {
    return NSString::stringWithFormat("%d:%02d | %d:%02d", static_cast<int>((s / 60) % 60), static_cast<int>(s % 60),
                                      static_cast<int>((t / 60) % 60), static_cast<int>(t % 60));
}

std::shared_ptr<UIButton> playerPictureButton(CGRect frame, const char* normal, const char* selected) {
    auto button = UIButton::buttonWithType(UIButtonTypeCustom);
    button->setFrame(frame);
    button->setImageForState(UIImage::imageNamed(normal), UIControlStateNormal);
    // With a null name no selected picture is set, and UIKit then shows the normal one in that
    // state too.
    if (selected) button->setImageForState(UIImage::imageNamed(selected), UIControlStateSelected);
    return button;
}

// An address with "://" in it is taken as a complete URL, any other as a path in the file system.
std::shared_ptr<NSURL> playerURL(const std::string& address) {
    return address.find("://") != std::string::npos ? NSURL::URLWithString(address) : NSURL::fileURLWithPath(address);
}

void VRVideoScreen::addVRView(CGRect bounds) {
    vrView_ = std::make_shared<VRVideoView>(bounds);
    vrView_->setDelegate(sharedAs<VRVideoScreen>());
    vrView_->setOverrideSilentSwitch(true);
    view()->addSubview(vrView_);
}

void VRVideoScreen::addTimeLabel(UIView& bar, CGRect frame) {
    timeLeftLabel_ = std::make_shared<UILabel>(frame);
    timeLeftLabel_->setText("0:00 | 0:00");
    timeLeftLabel_->setTextColor(UIColor::whiteColor());
    timeLeftLabel_->setTextAlignment(NSTextAlignmentCenter);
    bar.addSubview(timeLeftLabel_);
}

void VRVideoScreen::addTimeSlider(UIView& bar, CGRect frame) {
    auto self = sharedAs<VRVideoScreen>();
    timeSlider_ = std::make_shared<PlayerSlider>(frame);
    timeSlider_->setBackgroundColor(UIColor::clearColor());
    timeSlider_->addTargetActionForControlEvents(self, &VRVideoScreen::timeSliderDragEnter, UIControlEventTouchDown);
    timeSlider_->addTargetActionForControlEvents(self, &VRVideoScreen::timeSliderDragExit,
                                                 UIControlEventTouchUpInside | UIControlEventTouchUpOutside);
    timeSlider_->addTargetActionForControlEvents(self, &VRVideoScreen::timeSliderValueChanged,
                                                 UIControlEventValueChanged);
    // The slider keeps this recognizer, and the recognizer its handler; strong pointers here would
    // form a cycle that keeps both screen and slider alive.
    std::weak_ptr<VRVideoScreen> weak = self;
    std::weak_ptr<PlayerSlider> slider = timeSlider_;
    timeSlider_->addGestureRecognizer(
        std::make_shared<UITapGestureRecognizer>([weak, slider](const std::shared_ptr<UIGestureRecognizer>& tap) {
            auto s = weak.lock();
            auto sl = slider.lock();
            if (s && sl) s->sliderTapped(tap->locationInView(sl).x);
        }));
    bar.addSubview(timeSlider_);
}

void VRVideoScreen::addBufferIndicator(CGPoint center) {
    bufferIndicator_ = std::make_shared<BufferIndicator>(CGRectMake(0, 0, 37, 37));
    bufferIndicator_->setCenter(center);
    bufferIndicator_->setBackgroundColor(UIColor::whiteColor());
    bufferIndicator_->setAlpha(0.6);
    bufferIndicator_->startAnimating();
    view()->addSubview(bufferIndicator_);
}

void VRVideoScreen::videoViewProgress(double current, double, double total) {
    // The total is compared as float because the slider stores floats; against the double, a total
    // such as 10.1 would look changed at each report. It is updated before the seeking check, so
    // the scale stays right during a drag.
    if (timeSlider_->maximumValue() != static_cast<float>(total))
        timeSlider_->setMaximumValue(static_cast<float>(total));
    if (isSeeking_) return;
    timeSlider_->setValue(static_cast<float>(current));
    updateTimeLabel(static_cast<long>(current));
}

void VRVideoScreen::videoViewBufferingChanged(bool buffering) {
    if (buffering && !bufferIndicator_->isAnimating()) bufferIndicator_->startAnimating();
    if (!buffering && bufferIndicator_->isAnimating()) bufferIndicator_->stopAnimating();
}

void VRVideoScreen::timeSliderDragEnter() { isSeeking_ = true; }

// During a drag the label previews the target time; the video itself moves only on release.
void VRVideoScreen::timeSliderValueChanged() { updateTimeLabel(static_cast<long>(timeSlider_->value())); }

void VRVideoScreen::timeSliderDragExit() {
    vrView_->seekToTime(timeSlider_->value());
    isSeeking_ = false;
}

// Maps the touch linearly onto the slider's range: x = 100 on a width of 400 with a range of 0 to
// 200 gives 50 seconds. A slider without width is ignored, as the division would have no meaning.
void VRVideoScreen::sliderTapped(CGFloat x) {
    const CGFloat width = timeSlider_->frame().size.width;
    if (width <= 0) return;
    const float min = timeSlider_->minimumValue(), max = timeSlider_->maximumValue();
    const float value = min + static_cast<float>(x / width) * (max - min);
    timeSlider_->setValueAnimated(value, true);
    vrView_->seekToTime(value);
    // The touch that became this tap may have set isSeeking_, and a recognized tap can cancel it
    // before timeSliderDragExit() runs; left true, the flag would freeze the progress display.
    isSeeking_ = false;
    updateTimeLabel(static_cast<long>(value));
}

void VRVideoScreen::updateTimeLabel(long seconds) {
    timeLeftLabel_->setFont(UIFont::systemFontOfSize(16));
    timeLeftLabel_->setText(playerTimeText(seconds, static_cast<long>(timeSlider_->maximumValue())));
}
