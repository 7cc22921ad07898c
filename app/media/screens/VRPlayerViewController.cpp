/*
 * Opens an address on the VR view the first time the screen appears, then lets the view's
 * callbacks drive playback: ready starts it from 0, and the end opens the next list entry or
 * replays the video. The bar is shown and hidden by moving it across the lower edge, with
 * isShowing_ recording the state that taps and the delayed hide check before they act. Picture,
 * bar and gestures are created in viewDidAppear(), not in viewDidLoad(), so the playback methods
 * rely on the screen having appeared.
 */
#include "app/media/screens/VRPlayerViewController.h"

#include "app/frame/OrientationsManeger.h"
#include "app/media/screens/Video.h"
#include "platform/dispatch/DelayedPerform.h"
#include "platform/foundation/NSURL.h"
#include "platform/foundation/StringFormat.h"
#include "platform/media/AVAudioSession.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIColor.h"
#include "platform/uikit/UIFont.h"
#include "platform/uikit/UIGestureRecognizerKinds.h"
#include "platform/uikit/UIImage.h"
#include "platform/uikit/UILabel.h"

#include <algorithm>
#include <cmath>

namespace {

// The screen is landscape only: its bounds as they are once it has turned.
CGRect landscapeBounds(CGRect bounds) {
    // Bounds of 375 by 812 become 812 by 375 at the origin; bounds that are already landscape keep
    // their size.
    return CGRectMake(0, 0, std::max(bounds.size.width, bounds.size.height),
                      std::min(bounds.size.width, bounds.size.height));
}

}  // namespace

void VRPlayerViewController::viewDidLoad() {
    UIViewController::viewDidLoad();
    isShowing_ = true;
    view()->setBackgroundColor(UIColor::clearColor());
    videoNumber_ = 0;
}

void VRPlayerViewController::viewDidAppear(bool animated) {
    UIViewController::viewDidAppear(animated);
    // The audio session and the idle timer are set on each appearance, before the early return,
    // because viewWillDisappear() undoes both.
    AVAudioSession::sharedInstance().setCategoryError("AVAudioSessionCategoryPlayback");
    AVAudioSession::sharedInstance().setActiveError(true);
    UIApplication::sharedApplication()->setIdleTimerDisabled(true);
    // Going on would add a second picture, a second set of controls and another tap recognizer,
    // and would open the video from the beginning.
    if (vrView_) return;  // appearing again after a presented screen
    // The screen turns to landscape as it is presented: the picture and the bar follow.
    addVRView(landscapeBounds(view()->bounds()));
    // A list takes precedence over the address already in the Video holder; with an empty list
    // that address is played. The modulo keeps the index inside the list.
    if (!urlStr_Arr_.empty())
        Video::getInstance()->setUrl(urlStr_Arr_[static_cast<std::size_t>(videoNumber_) % urlStr_Arr_.size()]);
    videoUrl_ = playerURL(Video::getInstance()->url());
    vrView_->openVideo(videoUrl_);
    vrView_->setVrMode(false);
    vrView_->setTouchGesturesDisabled(false);
    prepareView();
}

void VRPlayerViewController::viewWillDisappear(bool animated) {
    UIViewController::viewWillDisappear(animated);
    // Giving up the session with this option lets other apps' audio, interrupted by the player,
    // resume.
    AVAudioSession::sharedInstance().setActiveWithOptionsError(false,
                                                               AVAudioSessionSetActiveOptionNotifyOthersOnDeactivation);
    UIApplication::sharedApplication()->setIdleTimerDisabled(false);
}

void VRPlayerViewController::prepareView() {
    auto self = sharedAs<VRPlayerViewController>();
    const CGRect bounds = landscapeBounds(view()->bounds());

    backBtn_ = UIButton::buttonWithType(UIButtonTypeCustom);
    backBtn_->setFrame(CGRectMake(20, 10, 60, 40));
    backBtn_->setImageForState(UIImage::imageNamed("nav_back"), UIControlStateNormal);
    backBtn_->setImageEdgeInsets(UIEdgeInsetsMake(0, 0, 0, 40));
    backBtn_->addTargetActionForControlEvents(self, &VRPlayerViewController::back, UIControlEventTouchUpInside);
    // Hidden until the video is ready, when videoViewReadyToPlay() shows it.
    backBtn_->setHidden(true);
    view()->addSubview(backBtn_);

    bottomBar_ = std::make_shared<UIView>(CGRectMake(0, bounds.size.height - 68, bounds.size.width, 68));
    bottomBar_->setBackgroundColor(UIColor::clearColor());
    const CGFloat w = bottomBar_->frame().size.width;

    playPauseButton_ = UIButton::buttonWithType(UIButtonTypeCustom);
    playPauseButton_->setFrame(CGRectMake(0, 10, 48, 48));
    playPauseButton_->setImageForState(UIImage::imageNamed("playControl_suspend"), UIControlStateNormal);
    playPauseButton_->setContentEdgeInsets(UIEdgeInsetsMake(10, 10, 10, 10));
    playPauseButton_->addTargetActionForControlEvents(self, &VRPlayerViewController::playPause,
                                                      UIControlEventTouchUpInside);
    bottomBar_->addSubview(playPauseButton_);

    // The label has to exist before the slider, whose width is measured up to it. With w = 812 the
    // label starts at 576 and the slider runs from 48, the right edge of the play button, over 528
    // points.
    addTimeLabel(*bottomBar_, CGRectMake(w - 236, 10, 96, 48));
    const CGFloat x = std::trunc(CGRectGetMaxX(playPauseButton_->frame()));
    addTimeSlider(*bottomBar_, CGRectMake(x, 10, std::trunc(CGRectGetMinX(timeLeftLabel_->frame()) - x), 48));
    timeSlider_->setThumbImageForState(UIImage::imageNamed("progress_thumb"), UIControlStateNormal);
    timeSlider_->setMinimumTrackTintColor(UIColor::colorWithRedGreenBlueAlpha(0.13, 0.76, 0.99, 1));

    vrButton_ = UIButton::buttonWithType(UIButtonTypeCustom);
    vrButton_->setFrame(CGRectMake(w - 135, 10, 60, 48));
    // The title names what a press will do, not the current state: VR mode is off at this point,
    // so the button offers it. controlMode() and mute() keep to the same rule.
    vrButton_->setTitleForState("VR模式", UIControlStateNormal);
    vrButton_->titleLabel()->setFont(UIFont::systemFontOfSize(15));
    vrButton_->addTargetActionForControlEvents(self, &VRPlayerViewController::controlMode, UIControlEventTouchUpInside);
    bottomBar_->addSubview(vrButton_);

    muteButton_ = UIButton::buttonWithType(UIButtonTypeCustom);
    muteButton_->setFrame(CGRectMake(w - 70, 10, 60, 48));
    muteButton_->setTitleForState("关陀螺仪", UIControlStateNormal);
    muteButton_->titleLabel()->setFont(UIFont::systemFontOfSize(15));
    muteButton_->addTargetActionForControlEvents(self, &VRPlayerViewController::mute, UIControlEventTouchUpInside);
    bottomBar_->addSubview(muteButton_);
    view()->addSubview(bottomBar_);

    std::weak_ptr<VRPlayerViewController> weak = self;
    auto tap = std::make_shared<UITapGestureRecognizer>([weak](const std::shared_ptr<UIGestureRecognizer>&) {
        if (auto s = weak.lock()) s->tapDetected();
    });
    view()->addGestureRecognizer(tap);

    addBufferIndicator(CGPointMake(bounds.size.width / 2, bounds.size.height / 2));
    // The first showing lasts 8 seconds; later ones are given 5.
    scheduleHide(8);
}

void VRPlayerViewController::scheduleHide(double seconds) {
    std::weak_ptr<VRPlayerViewController> weak = sharedAs<VRPlayerViewController>();
    performSelectorAfterDelay(
        this, "delayHideBar",
        [weak] {
            if (auto s = weak.lock()) s->delayHideBar();
        },
        seconds);
}

// The shared Video holder is updated along with the player, so it names the entry that is playing.
void VRPlayerViewController::openEntry(const std::string& address) {
    Video::getInstance()->setUrl(address);
    videoUrl_ = playerURL(address);
    vrView_->openVideo(videoUrl_);
}

// Runs for each opened entry, so each starts at 0 and sets the slider to its own duration.
void VRPlayerViewController::videoViewReadyToPlay() {
    backBtn_->setHidden(false);
    vrView_->playFromTime(0);
    timeSlider_->setMaximumValue(static_cast<float>(vrView_->totalDuration()));
}

// With three entries the index goes 0, 1, 2 and then reaches 3, which equals the count and returns
// it to 0. A single entry is opened again each time. Without a list the same video is played from
// 0 and not reopened.
void VRPlayerViewController::videoViewReachedEnd() {
    ++videoNumber_;
    const long count = static_cast<long>(urlStr_Arr_.size());
    if (count > 0 && videoNumber_ < count) {
        openEntry(urlStr_Arr_[static_cast<std::size_t>(videoNumber_)]);
    } else if (count > 0 && videoNumber_ == count) {
        videoNumber_ = 0;
        openEntry(urlStr_Arr_.front());
    } else {
        vrView_->playFromTime(0);
    }
}

void VRPlayerViewController::playPause() {
    if (vrView_->paused()) {
        vrView_->play();
        playPauseButton_->setImageForState(UIImage::imageNamed("playControl_suspend"), UIControlStateNormal);
        // No hide is scheduled on pausing, and one that falls due during a pause does nothing, so
        // the bar needs a new countdown when playback resumes.
        scheduleHide(5);
    } else {
        vrView_->pause();
        playPauseButton_->setImageForState(UIImage::imageNamed("playControl_play"), UIControlStateNormal);
    }
}

void VRPlayerViewController::mute() {
    vrView_->setSensorsDisabled(!vrView_->sensorsDisabled());
    muteButton_->setTitleForState(vrView_->sensorsDisabled() ? "开陀螺仪" : "关陀螺仪", UIControlStateNormal);
}

void VRPlayerViewController::controlMode() {
    vrView_->setVrMode(!vrView_->vrMode());
    vrButton_->setTitleForState(vrView_->vrMode() ? "单屏模式" : "VR模式", UIControlStateNormal);
}

// Both the flag and the bar's position have to agree. On a screen 375 high the bar's top is at 307
// when shown and at 375 when hidden. While the bar slides in, isShowing_ is still false though its
// top has left 375, so a tap then does nothing. The exact comparison holds because hideBar()
// assigns that very height.
void VRPlayerViewController::tapDetected() {
    const CGFloat height = view()->frame().size.height;
    const CGFloat top = bottomBar_->frame().origin.y;
    if (isShowing_ && top < height) {
        hideBar();
    } else if (top == height && !isShowing_) {
        showBar();
    }
}

void VRPlayerViewController::hideBar() {
    backBtn_->setHidden(true);
    UIView::animateWithDurationAnimations(0.3, [this] {
        CGRect f = bottomBar_->frame();
        f.origin.y = view()->frame().size.height;
        bottomBar_->setFrame(f);
    });
    isShowing_ = false;
}

void VRPlayerViewController::showBar() {
    backBtn_->setHidden(false);
    // The completion runs after the animation, when the screen may be gone, so it holds the screen
    // weakly.
    std::weak_ptr<VRPlayerViewController> weak = sharedAs<VRPlayerViewController>();
    UIView::animateWithDurationAnimationsCompletion(
        0.3,
        [this] {
            CGRect f = bottomBar_->frame();
            f.origin.y = view()->frame().size.height - f.size.height;
            bottomBar_->setFrame(f);
        },
        [weak](bool) {
            auto s = weak.lock();
            if (!s) return;
            // Set only when the animation has ended, so neither a tap nor a delayed hide acts on a
            // bar that is still moving in.
            s->isShowing_ = true;
            if (!s->isDelayHide_) {
                s->scheduleHide(5);
                s->isDelayHide_ = true;
            }
        });
}

void VRPlayerViewController::delayHideBar() {
    // A hide that comes due when the bar is already down, or while the video is paused, is
    // dropped.
    if (!isShowing_ || vrView_->paused()) return;
    hideBar();
    isDelayHide_ = false;
}

bool VRPlayerViewController::accessibilityPerformEscape() {
    // The button is created after the VR view, so its presence also tells that vrView_, which
    // back() uses, exists.
    if (!backBtn_ || !backBtn_->isEnabled()) return false;
    back();
    return true;
}

void VRPlayerViewController::back() {
    // Disabling the button first keeps a repeated press or the back key from dismissing twice.
    backBtn_->setEnabled(false);
    OrientationsManeger::getInstance()->setOrientation(false);
    vrView_->pause();
    dismissViewControllerAnimatedCompletion(true);
}
