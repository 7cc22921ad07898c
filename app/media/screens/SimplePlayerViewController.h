// The simple panorama player of 360-degree videos: the address of the
// shared Video holder as a panorama asset on a panorama view, landscape
// only, with a container of controls (play/pause, stop, navigation mode,
// view mode, progress) that hides itself 5 seconds after it shows; a tap
// on the picture shows it. A video that ends starts again; stop lets go of
// the view and the asset, and play makes them anew.
#pragma once

#include "platform/video360/PanoramaView.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/uikit/UIViewController.h"

#include <memory>

class BufferIndicator;
class NSTimer;
class PlayerSlider;
class UIButton;

class SimplePlayerViewController : public UIViewController, public PanoramaAssetObserver {
public:
    static constexpr double kSliderInterval = 0.1;
    static constexpr double kControlsShownFor = 5;

    ~SimplePlayerViewController() override;
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    bool shouldAutorotate() const override { return true; }
    unsigned long supportedInterfaceOrientations() const override;
    UIInterfaceOrientation preferredInterfaceOrientationForPresentation() const override {
        return UIInterfaceOrientationLandscapeRight;
    }

    const std::shared_ptr<PanoramaView>& panoramaView() const { return panoramaView_; }
    const std::shared_ptr<PanoramaAsset>& panoramaAsset() const { return panoramaAsset_; }
    int currentmode() const { return currentmode_; }
    int currentview() const { return currentview_; }
    bool touchslider() const { return touchslider_; }
    const std::shared_ptr<UIButton>& playbutton() const { return playbutton_; }
    const std::shared_ptr<UIButton>& stopbutton() const { return stopbutton_; }
    const std::shared_ptr<UIButton>& navbutton() const { return navbutton_; }
    const std::shared_ptr<UIButton>& viewbutton() const { return viewbutton_; }
    const std::shared_ptr<PlayerSlider>& slider() const { return slider_; }
    const std::shared_ptr<BufferIndicator>& seekindicator() const { return seekindicator_; }
    const std::shared_ptr<UIView>& handle_view() const { return handle_view_; }
    const std::shared_ptr<UIButton>& backBtn() const { return backBtn_; }

    void playButton();
    void stopButton() { stop(); }
    void stop();
    void toggleNavigation();
    void toggleView();
    void sliderTouchDown();
    void sliderReleased();
    void showControls();
    void hideControls();
    void goBack();
    // The back key: the back button's action, shown or not.
    bool accessibilityPerformEscape() override;

    void panoramaAssetStatusChanged(PanoramaAsset& asset, PanoramaAssetStatus status) override;

private:
    void buildInterface();
    void resetSlider();
    void createView();
    void setViewParameters();
    void timerFired();
    void seekTo(double seconds);

    std::shared_ptr<PanoramaView> panoramaView_;
    std::shared_ptr<PanoramaAsset> panoramaAsset_;
    int currentmode_ = 0;
    bool touchslider_ = false;
    std::shared_ptr<NSTimer> slidertimer_;
    int currentview_ = 3;
    std::shared_ptr<UIButton> playbutton_, stopbutton_, navbutton_, viewbutton_;
    std::shared_ptr<PlayerSlider> slider_;
    std::shared_ptr<BufferIndicator> seekindicator_;
    std::shared_ptr<UIView> handle_view_;
    std::shared_ptr<UIButton> backBtn_;
    NSNotificationCenter::ObserverToken rotation_;
};
