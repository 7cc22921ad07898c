// The full-screen landscape player of 360-degree videos: one address from
// the shared Video holder, or a play list that repeats from its first entry.
// A bottom bar (play/pause, progress, time, VR mode, gyroscope), a back
// button and a buffering indicator; the bar hides itself after a while
// unless the video is paused.
#pragma once

#include "app/media/screens/VRVideoView.h"
#include "platform/uikit/UIControl.h"
#include "platform/uikit/UIViewController.h"

#include <memory>
#include <string>
#include <vector>

class UIButton;
class UILabel;

// The progress slider: a value between a minimum and a maximum.
class PlayerSlider : public UIControl {
public:
    using UIControl::UIControl;
    float value() const { return value_; }
    void setValue(float value);
    void setValueAnimated(float value, bool) { setValue(value); }
    float minimumValue() const { return min_; }
    void setMinimumValue(float v) { min_ = v; }
    float maximumValue() const { return max_; }
    void setMaximumValue(float v) { max_ = v; }

private:
    float value_ = 0, min_ = 0, max_ = 0;
};

// The spinning buffering indicator.
class BufferIndicator : public UIView {
public:
    using UIView::UIView;
    bool isAnimating() const { return animating_; }
    void startAnimating() { animating_ = true; setHidden(false); }
    void stopAnimating() { animating_ = false; setHidden(true); }

private:
    bool animating_ = false;
};

// "m:ss | m:ss" of the whole seconds shown and the total; hours are not shown.
std::string playerTimeText(long seconds, long total);

class VRPlayerViewController : public UIViewController, public VRVideoViewDelegate {
public:
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    bool shouldAutorotate() const override { return true; }

    void setUrlStr_Arr(std::vector<std::string> list) { urlStr_Arr_ = std::move(list); }
    const std::vector<std::string>& urlStr_Arr() const { return urlStr_Arr_; }
    long videoNumber() const { return videoNumber_; }
    bool isShowing() const { return isShowing_; }
    bool isSeeking() const { return isSeeking_; }
    const std::shared_ptr<VRVideoView>& vrView() const { return vrView_; }
    const std::shared_ptr<PlayerSlider>& timeSlider() const { return timeSlider_; }
    const std::shared_ptr<UIButton>& playPauseButton() const { return playPauseButton_; }
    const std::shared_ptr<UIButton>& muteButton() const { return muteButton_; }
    const std::shared_ptr<UIButton>& vrButton() const { return vrButton_; }
    const std::shared_ptr<UILabel>& timeLeftLabel() const { return timeLeftLabel_; }
    const std::shared_ptr<UIView>& bottomBar() const { return bottomBar_; }
    const std::shared_ptr<BufferIndicator>& bufferIndicator() const { return bufferIndicator_; }
    const std::shared_ptr<UIButton>& backBtn() const { return backBtn_; }

    void playPause();
    void mute();
    void controlMode();
    void timeSliderDragEnter();
    void timeSliderValueChanged();
    void timeSliderDragExit();
    // x in the slider's own points.
    void sliderTapped(CGFloat x);
    void tapDetected();
    void back();

    void videoViewReadyToPlay() override;
    void videoViewProgress(double current, double available, double total) override;
    void videoViewBufferingChanged(bool buffering) override;
    void videoViewReachedEnd() override;

private:
    void prepareView();
    void openEntry(const std::string& address);
    void updateTimeLabel(long seconds);
    void hideBar();
    void showBar();
    void delayHideBar();
    void scheduleHide(double seconds);

    bool isSeeking_ = false;
    std::shared_ptr<NSURL> videoUrl_;
    long videoNumber_ = 0;
    bool isShowing_ = true;
    bool isDelayHide_ = false;
    std::vector<std::string> urlStr_Arr_;
    std::shared_ptr<VRVideoView> vrView_;
    std::shared_ptr<PlayerSlider> timeSlider_;
    std::shared_ptr<UIButton> playPauseButton_, muteButton_, vrButton_;
    std::shared_ptr<UILabel> timeLeftLabel_;
    std::shared_ptr<UIView> bottomBar_;
    std::shared_ptr<BufferIndicator> bufferIndicator_;
    std::shared_ptr<UIButton> backBtn_;
};

// Makes a play address: "://" addresses as they are, anything else a file path.
std::shared_ptr<NSURL> playerURL(const std::string& address);
