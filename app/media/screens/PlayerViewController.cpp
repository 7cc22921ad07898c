/*
 * Shows the video chosen in the shared Video object in a VR view, with a top and a bottom bar that
 * a tap slides in or out. The first appearance creates the view, opens the address and then builds
 * the controls; playback begins when the view reports it is ready, and starts over at the end.
 * Each toggle button's selected state doubles as the record of its mode, so the button and the
 * view have to change together. Leaving goes through backEvent, which undoes the orientation
 * setting made in viewDidLoad.
 */
#include "app/media/screens/PlayerViewController.h"

#include "app/frame/OrientationsManeger.h"
#include "app/media/screens/Video.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIColor.h"
#include "platform/uikit/UIGestureRecognizerKinds.h"
#include "platform/uikit/UIImage.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UIScreen.h"

#include <cmath>

void PlayerViewController::viewDidLoad() {
    UIViewController::viewDidLoad();
    view()->setBackgroundColor(UIColor::clearColor());
    OrientationsManeger::getInstance()->setOrientation(true);
}

void PlayerViewController::viewDidAppear(bool animated) {
    UIViewController::viewDidAppear(animated);
    // Without this check, returning from a presented screen would open the video again and add a
    // second set of bars.
    if (vrView_) return;  // appearing again after a presented screen
    addVRView(view()->bounds());
    vrView_->openVideo(playerURL(Video::getInstance()->url()));
    // Matches the selected state that prepareView gives vrButton_; controlMode relies on the two
    // agreeing from the start.
    vrView_->setVrMode(true);
    prepareView();
    UIApplication::sharedApplication()->setIdleTimerDisabled(true);
}

void PlayerViewController::prepareView() {
    auto self = sharedAs<PlayerViewController>();
    const CGRect bounds = view()->bounds();

    topBar_ = std::make_shared<UIView>(CGRectMake(0, 0, UIScreen::mainScreen()->bounds().size.width, 44));
    topBar_->setBackgroundColor(UIColor::clearColor());
    backButton_ = playerPictureButton(CGRectMake(15, 5, 44, 38), "nav_back");
    backButton_->addTargetActionForControlEvents(self, &PlayerViewController::backEvent, UIControlEventTouchUpInside);
    topBar_->addSubview(backButton_);
    view()->addSubview(topBar_);

    bottomBar_ = std::make_shared<UIView>(CGRectMake(0, bounds.size.height - 70, bounds.size.width, 70));
    bottomBar_->setBackgroundColor(UIColor::clearColor());
    const CGFloat w = bottomBar_->frame().size.width;
    playPauseButton_ = playerPictureButton(CGRectMake(0, 10, 50, 50), "playControl_suspend");
    playPauseButton_->setContentEdgeInsets(UIEdgeInsetsMake(10, 10, 10, 10));
    playPauseButton_->addTargetActionForControlEvents(self, &PlayerViewController::playPause,
                                                      UIControlEventTouchUpInside);
    bottomBar_->addSubview(playPauseButton_);
    // The label has to exist before the slider, whose right edge is taken from it. With a bar 667
    // wide, the label starts at 457 and the slider runs from 50 for 407 points, while the two
    // buttons start at 557 and 607.
    addTimeLabel(*bottomBar_, CGRectMake(w - 210, 10, 100, 50));
    const CGFloat x = std::trunc(CGRectGetMaxX(playPauseButton_->frame()));
    addTimeSlider(*bottomBar_, CGRectMake(x, 10, std::trunc(CGRectGetMinX(timeLeftLabel_->frame())) - x, 50));

    vrButton_ = playerPictureButton(CGRectMake(w - 110, 10, 50, 50), "playmode_sphere", "playmode_sidebyside");
    vrButton_->setContentEdgeInsets(UIEdgeInsetsMake(5, 5, 5, 5));
    vrButton_->addTargetActionForControlEvents(self, &PlayerViewController::controlMode, UIControlEventTouchUpInside);
    vrButton_->setSelected(true);
    bottomBar_->addSubview(vrButton_);
    muteButton_ = playerPictureButton(CGRectMake(w - 60, 15, 35, 35), "play_gyroscope_close", "play_gyroscope_open");
    muteButton_->addTargetActionForControlEvents(self, &PlayerViewController::mute, UIControlEventTouchUpInside);
    muteButton_->setSelected(true);
    bottomBar_->addSubview(muteButton_);
    view()->addSubview(bottomBar_);

    // The view owns the recognizer and the controller owns the view, so a strong capture would
    // form a cycle that keeps the screen alive.
    std::weak_ptr<PlayerViewController> weak = self;
    view()->addGestureRecognizer(
        std::make_shared<UITapGestureRecognizer>([weak](const std::shared_ptr<UIGestureRecognizer>&) {
            if (auto s = weak.lock()) s->tapDetected();
        }));
    addBufferIndicator(CGPointMake(bounds.size.width / 2, bounds.size.height / 2));
}

// The picture shows what a tap will do next, so it is swapped along with the player's state.
void PlayerViewController::playPause() {
    if (vrView_->paused()) {
        vrView_->play();
        playPauseButton_->setImageForState(UIImage::imageNamed("playControl_suspend"), UIControlStateNormal);
    } else {
        vrView_->pause();
        playPauseButton_->setImageForState(UIImage::imageNamed("playControl_play"), UIControlStateNormal);
    }
}

void PlayerViewController::controlMode() {
    // The new mode is the opposite of the current selection, so it is read before the button is
    // flipped.
    vrView_->setVrMode(!vrButton_->isSelected());
    vrButton_->setSelected(!vrButton_->isSelected());
}

void PlayerViewController::mute() {
    // Selected: head tracking is on, and a tap turns it off.
    vrView_->setSensorsDisabled(muteButton_->isSelected());
    muteButton_->setSelected(!muteButton_->isSelected());
}

void PlayerViewController::videoViewReadyToPlay() {
    vrView_->playFromTime(0);
    // The maximum is the duration in the view's own time units, so a slider value can stand
    // directly for a playback time.
    timeSlider_->setMaximumValue(static_cast<float>(vrView_->totalDuration()));
}

void PlayerViewController::videoViewReachedEnd() { vrView_->playFromTime(0); }

void PlayerViewController::tapDetected() { showHideControlBars(!controlsHidden_); }

void PlayerViewController::showHideControlBars(bool hidden) {
    if (hidden == controlsHidden_) return;
    // Recorded before the animation starts, so a tap during the 0.3 s already counts as the
    // reverse request.
    controlsHidden_ = hidden;
    UIView::animateWithDurationAnimations(0.3, [this, hidden] {
        const CGFloat height = view()->frame().size.height;
        CGRect bottom = bottomBar_->frame();
        // Hiding moves the bars just outside the view: at height 375 the 70-point bottom bar goes
        // from 305 to 375. The -44 for the top bar must match the height given in prepareView.
        bottom.origin.y = hidden ? height : height - bottom.size.height;
        bottomBar_->setFrame(bottom);
        CGRect top = topBar_->frame();
        top.origin.y = hidden ? -44 : 0;
        topBar_->setFrame(top);
    });
}

bool PlayerViewController::accessibilityPerformEscape() {
    // There is no button until the first appearance, and it is disabled once leaving has begun; in
    // both cases the gesture is reported as not handled.
    if (!backButton_ || !backButton_->isEnabled()) return false;
    backEvent();
    return true;
}

void PlayerViewController::backEvent() {
    // Blocks a second tap or escape gesture while the dismissal is animating, which would
    // otherwise run this again.
    backButton_->setEnabled(false);
    OrientationsManeger::getInstance()->setOrientation(false);
    dismissViewControllerAnimatedCompletion(true);
}
