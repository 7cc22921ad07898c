/*
 * Plays one panorama asset on a panorama view that playButton() creates and stop() lets go of, so
 * a null panoramaAsset_ means that nothing is loaded. The controls send their events to the
 * screen's methods, which act on the asset or the view; the results come back through
 * panoramaAssetStatusChanged(), where the buttons, the slider and the seek indicator are brought
 * in line with the status. A repeating timer moves the slider between those reports, except while
 * touchslider_ says that a finger holds it. viewDidLoad() has to build the interface before it
 * starts playback, because the status handler uses the controls without null checks.
 */
#include "app/media/screens/SimplePlayerViewController.h"

#include "app/frame/OrientationsManeger.h"
#include "app/media/screens/VRVideoScreen.h"
#include "app/media/screens/Video.h"
#include "platform/dispatch/DelayedPerform.h"
#include "platform/dispatch/NSTimer.h"
#include "platform/social/UMeng.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIColor.h"
#include "platform/uikit/UIGestureRecognizerKinds.h"
#include "platform/uikit/UIImage.h"

#include <algorithm>

namespace {

// The inset of 6 on each side shrinks the picture but not the touch area: a 40 by 40 button draws
// its picture in 28 by 28.
std::shared_ptr<UIButton> controlButton(CGRect frame, const char* normal, const char* selected) {
    auto button = playerPictureButton(frame, normal, selected);
    button->setContentEdgeInsets(UIEdgeInsetsMake(6, 6, 6, 6));
    return button;
}

}  // namespace

// The repeating timer and the rotation observer are registered outside this object and would
// outlive it, so both are ended here. The null checks cover a screen whose viewDidLoad() never
// ran. The last call names no selector and so drops whatever delayed call is still pending for
// this target.
SimplePlayerViewController::~SimplePlayerViewController() {
    if (slidertimer_) slidertimer_->invalidate();
    if (rotation_) NSNotificationCenter::defaultCenter()->removeObserver(rotation_);
    cancelPreviousPerformRequestsWithTarget(this);
}

unsigned long SimplePlayerViewController::supportedInterfaceOrientations() const {
    return UIInterfaceOrientationMaskLandscape;
}

// The interface file: the back button at the top left; at the bottom the
// controls' container with play/pause, stop, the progress slider, and the
// navigation and view mode buttons; the seek indicator in the middle.
void SimplePlayerViewController::buildInterface() {
    auto self = sharedAs<SimplePlayerViewController>();
    // Laid out for the landscape the screen turns to as it comes.
    const CGRect b = view()->bounds();
    // The longer side is taken as the width whichever way the device is held now: bounds of 375 by
    // 812 give W = 812 and H = 375, which puts the control container at y = 325.
    const CGFloat W = std::max(b.size.width, b.size.height), H = std::min(b.size.width, b.size.height);
    view()->setBackgroundColor(UIColor::blackColor());

    handle_view_ = std::make_shared<UIView>(CGRectMake(0, H - 50, W, 50));
    handle_view_->setBackgroundColor(UIColor::colorWithWhiteAlpha(0, 0.4));
    playbutton_ = controlButton(CGRectMake(10, 5, 40, 40), "playControl_play", "playControl_suspend");
    playbutton_->addTargetActionForControlEvents(self, &SimplePlayerViewController::playButton,
                                                 UIControlEventTouchUpInside);
    stopbutton_ = controlButton(CGRectMake(55, 5, 40, 40), "playControl_stop", nullptr);
    stopbutton_->addTargetActionForControlEvents(self, &SimplePlayerViewController::stopButton,
                                                 UIControlEventTouchUpInside);
    // The two right-hand buttons are placed from the right edge, so they follow the screen width,
    // while play and stop keep fixed places on the left.
    navbutton_ = controlButton(CGRectMake(W - 100, 5, 40, 40), "play_gyroscope_close", "play_gyroscope_open");
    navbutton_->setSelected(true);  // navigation mode 0
    navbutton_->addTargetActionForControlEvents(self, &SimplePlayerViewController::toggleNavigation,
                                                UIControlEventTouchUpInside);
    viewbutton_ = controlButton(CGRectMake(W - 50, 5, 40, 40), "playmode_sidebyside", "playmode_sphere");
    viewbutton_->setSelected(true);  // view mode 3
    viewbutton_->addTargetActionForControlEvents(self, &SimplePlayerViewController::toggleView,
                                                 UIControlEventTouchUpInside);
    // The width fills the gap between the stop button and the navigation button: with W = 812 the
    // slider runs from 105 to 702, and the navigation button starts at 712.
    slider_ = std::make_shared<PlayerSlider>(CGRectMake(105, 5, W - 215, 40));
    // Touch down and release come as a pair: the first stops the timer from moving the thumb, the
    // second seeks and lets the timer go on. A release outside the slider counts too, otherwise
    // touchslider_ would stay true and the slider would stand still.
    slider_->addTargetActionForControlEvents(self, &SimplePlayerViewController::sliderTouchDown,
                                             UIControlEventTouchDown);
    slider_->addTargetActionForControlEvents(self, &SimplePlayerViewController::sliderReleased,
                                             UIControlEventTouchUpInside | UIControlEventTouchUpOutside);
    for (const auto& button : {playbutton_, stopbutton_}) handle_view_->addSubview(button);
    handle_view_->addSubview(slider_);
    for (const auto& button : {navbutton_, viewbutton_}) handle_view_->addSubview(button);
    view()->addSubview(handle_view_);

    seekindicator_ = std::make_shared<BufferIndicator>(CGRectMake(0, 0, 37, 37));
    seekindicator_->setCenter(CGPointMake(W / 2, H / 2));
    seekindicator_->setBackgroundColor(UIColor::whiteColor());
    seekindicator_->setAlpha(0.6);
    view()->addSubview(seekindicator_);

    backBtn_ = controlButton(CGRectMake(15, 5, 44, 38), "nav_back", nullptr);
    backBtn_->addTargetActionForControlEvents(self, &SimplePlayerViewController::goBack, UIControlEventTouchUpInside);
    view()->addSubview(backBtn_);
}

void SimplePlayerViewController::viewDidLoad() {
    UIViewController::viewDidLoad();
    buildInterface();
    slider_->setValue(0);
    // Nothing can be sought before an asset plays; the Playing status enables the slider, and
    // Stopped disables it again.
    slider_->setEnabled(false);
    // The timer and the notification centre keep their callbacks, so these hold the screen weakly;
    // a strong pointer would keep it alive and its destructor, which ends both, would not run.
    std::weak_ptr<SimplePlayerViewController> weak = sharedAs<SimplePlayerViewController>();
    slidertimer_ = NSTimer::scheduledTimerWithTimeInterval(
        kSliderInterval,
        [weak] {
            if (auto self = weak.lock()) self->timerFired();
        },
        true);
    seekindicator_->stopAnimating();
    currentmode_ = 0;
    currentview_ = 3;
    resetSlider();
    // Paired with setOrientation(false) in goBack().
    OrientationsManeger::getInstance()->setOrientation(true);
    rotation_ = NSNotificationCenter::defaultCenter()->addObserverForName(
        UIApplicationDidChangeStatusBarOrientationNotification, nullptr, [weak](const NSNotification&) {
            if (auto self = weak.lock()) self->setViewParameters();
        });
    // With no asset yet, this call takes the creating path of playButton(), so playback starts
    // without a press. It comes after the slider and mode setup because createView() reads
    // currentmode_ and status reports change the controls.
    playButton();
    backBtn_->setHidden(true);
}

void SimplePlayerViewController::viewDidAppear(bool animated) {
    UIViewController::viewDidAppear(animated);
    UIApplication::sharedApplication()->setIdleTimerDisabled(true);
}

void SimplePlayerViewController::resetSlider() {
    slider_->setBackgroundColor(UIColor::clearColor());
    slider_->setThumbImageForState(UIImage::imageNamed("sliderThumb.png"), UIControlStateNormal);
    slider_->setThumbImageForState(UIImage::imageNamed("sliderThumb.png"), UIControlStateHighlighted);
    // The range 0 to 1 is a placeholder until the Playing status sets the maximum to the asset's
    // duration; from then on the slider's value is in seconds.
    slider_->setMinimumValue(0);
    slider_->setMaximumValue(1);
    slider_->setContinuous(true);
    slider_->setValue(0);
}

void SimplePlayerViewController::timerFired() {
    // The slider is left alone while the user drags it, and also during a seek, when the playback
    // time may still be the old one and would make the thumb jump back.
    if (!panoramaAsset_ || touchslider_ || panoramaAsset_->status() == PanoramaAssetStatusSeeking) return;
    slider_->setValue(static_cast<float>(panoramaAsset_->playbackTime()));
}

// One button serves two cases. With an asset it only toggles pause; without one, at the start or
// after stop(), it builds the view and the asset again from the shared Video address.
void SimplePlayerViewController::playButton() {
    if (panoramaAsset_) {
        panoramaAsset_->togglePause();
        return;
    }
    createView();
    panoramaAsset_ =
        PanoramaAsset::assetWithURL(playerURL(Video::getInstance()->url()), sharedAs<SimplePlayerViewController>());
    panoramaView_->displayAsset(panoramaAsset_);
    // An asset that has already failed is let go at once, so panoramaAsset_ is null again and the
    // next press makes a new attempt instead of toggling a dead asset.
    if (panoramaAsset_->status() == PanoramaAssetStatusFailed) stop();
    else panoramaAsset_->play();
    OrientationsManeger::getInstance()->setOrientation(true);
}

void SimplePlayerViewController::createView() {
    panoramaView_ = std::make_shared<PanoramaView>(view()->bounds());
    panoramaView_->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    panoramaView_->setUserInteractionEnabled(true);
    // currentmode_ outlives the view, so a navigation mode chosen before stop() is applied to the
    // new view as well.
    panoramaView_->setNavigationMode(currentmode_);
    // Index 0 puts the picture beneath the control container, the seek indicator and the back
    // button, which were added earlier and would otherwise be covered.
    view()->insertSubviewAtIndex(panoramaView_, 0);
    panoramaView_->setViewModeAspect(3, 1.7777778f);
    setViewParameters();
    panoramaView_->run();
    for (const auto& button : {playbutton_, stopbutton_, navbutton_})
        if (auto parent = button->superview()) parent->bringSubviewToFront(button);
}

// Runs for each new view and again whenever the status bar orientation changes; between stop() and
// the next play there is no view and nothing to do.
void SimplePlayerViewController::setViewParameters() {
    if (!panoramaView_) return;
    const UIInterfaceOrientation orientation = UIApplication::sharedApplication()->statusBarOrientation();
    // The default is set first on each call, so turning back from portrait undoes the 90 set
    // below.
    panoramaView_->setFieldOfView(PanoramaView::kDefaultFieldOfView);
    panoramaView_->setInterfaceOrientation(orientation);
    if (orientation == UIInterfaceOrientationPortrait || orientation == UIInterfaceOrientationPortraitUpsideDown)
        panoramaView_->setFieldOfView(90);
}

void SimplePlayerViewController::panoramaAssetStatusChanged(PanoramaAsset&, PanoramaAssetStatus status) {
    switch (status) {
    case PanoramaAssetStatusPlaying: {
        std::weak_ptr<SimplePlayerViewController> weak = sharedAs<SimplePlayerViewController>();
        if (panoramaView_)
            panoramaView_->addGestureRecognizer(
                std::make_shared<UITapGestureRecognizer>([weak](const std::shared_ptr<UIGestureRecognizer>&) {
                    if (auto self = weak.lock()) self->showControls();
                }));
        // Each report of Playing hides the controls at once; a tap on the picture brings them back
        // through showControls().
        hideControls();
        MobClick::event("vrplay");
        seekindicator_->stopAnimating();
        slider_->setMinimumValue(0);
        // The duration is read here, once playback runs, and gives the slider its scale: for a 90
        // second video the value 45 is the middle.
        slider_->setMaximumValue(panoramaAsset_ ? static_cast<float>(panoramaAsset_->duration()) : 0);
        playbutton_->setSelected(true);
        slider_->setEnabled(true);
        break;
    }
    case PanoramaAssetStatusPaused: playbutton_->setSelected(false); break;
    case PanoramaAssetStatusStopped:
        // Also reached from inside stop(), when stopping the asset reports Stopped; the nested
        // call finds panoramaAsset_ already empty and so does not stop it twice.
        stop();
        slider_->setValue(0);
        slider_->setEnabled(false);
        break;
    case PanoramaAssetStatusComplete:
        seekTo(0);  // the video loops
        break;
    case PanoramaAssetStatusSeeking: seekindicator_->startAnimating(); break;
    default: break;
    }
}

// Seconds become a time with a scale of 1000, so positions are kept to the millisecond: 12.5 is
// 12500/1000. The range is open-ended, so playback goes on from there to the end.
void SimplePlayerViewController::seekTo(double seconds) {
    if (panoramaAsset_)
        panoramaAsset_->seekToTimeRange(CMTimeRangeMake(CMTimeMakeWithSeconds(seconds, 1000), kCMTimePositiveInfinity),
                                        false);
}

// Can be called at any stage: with neither view nor asset it only resets the play button. The
// members are emptied before the objects are shut down, which is what makes a nested call
// harmless.
void SimplePlayerViewController::stop() {
    if (panoramaView_) panoramaView_->halt();
    // Taken first: stopping the asset tells this screen again.
    if (auto asset = std::move(panoramaAsset_)) {
        if (panoramaView_) panoramaView_->detachAsset();
        asset->stop();
    }
    // If the asset's stop has led to a nested stop(), that call has taken the view already and
    // this block is skipped.
    if (auto view = std::move(panoramaView_)) {
        view->halt();
        view->removeFromSuperview();
    }
    playbutton_->setSelected(false);
}

void SimplePlayerViewController::sliderTouchDown() { touchslider_ = true; }

// The seek is requested before touchslider_ is cleared, so the timer does not take over until the
// new position has been asked for.
void SimplePlayerViewController::sliderReleased() {
    seekTo(slider_->value());
    touchslider_ = false;
}

void SimplePlayerViewController::toggleNavigation() {
    if (!panoramaView_) return;
    if (currentmode_ == 0) {
        currentmode_ = 1;
        navbutton_->setSelected(false);
    } else {
        currentmode_ = 0;
        navbutton_->setSelected(true);
    }
    panoramaView_->setNavigationMode(currentmode_);
}

void SimplePlayerViewController::toggleView() {
    // Without a view the press is ignored, so the button's picture and currentview_ do not change
    // while playback is stopped.
    if (!panoramaView_) return;
    if (currentview_ == 3) {
        currentview_ = 0;
        viewbutton_->setSelected(false);
    } else {
        currentview_ = 3;
        viewbutton_->setSelected(true);
    }
    panoramaView_->setViewModeAspect(currentview_, 2);
}

void SimplePlayerViewController::showControls() {
    handle_view_->setHidden(false);
    backBtn_->setHidden(false);
    // Each tap restarts the countdown: taps at 0 and 3 seconds hide the controls at 8, not at 5.
    // The name must match the one given to the delayed call below, or the older call would stay
    // pending.
    cancelPreviousPerformRequestsWithTarget(this, "hideControls");
    std::weak_ptr<SimplePlayerViewController> weak = sharedAs<SimplePlayerViewController>();
    performSelectorAfterDelay(
        this, "hideControls",
        [weak] {
            if (auto self = weak.lock()) self->hideControls();
        },
        kControlsShownFor);
}

void SimplePlayerViewController::hideControls() {
    handle_view_->setHidden(true);
    backBtn_->setHidden(true);
}

bool SimplePlayerViewController::accessibilityPerformEscape() {
    // False means that the key was not used here: before the interface exists, or once goBack()
    // has disabled the button.
    if (!backBtn_ || !backBtn_->isEnabled()) return false;
    goBack();
    return true;
}

void SimplePlayerViewController::goBack() {
    UIApplication::sharedApplication()->setIdleTimerDisabled(false);
    // Disabled first, so a second press or the back key cannot start another dismissal while the
    // first is still animating.
    backBtn_->setEnabled(false);
    OrientationsManeger::getInstance()->setOrientation(false);
    stop();
    dismissViewControllerAnimatedCompletion(true);
}
