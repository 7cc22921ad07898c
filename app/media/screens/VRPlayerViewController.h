// The full-screen landscape player of 360-degree videos: one address from
// the shared Video holder, or a play list that repeats from its first entry.
// A bottom bar (play/pause, progress, time, VR mode, gyroscope), a back
// button and a buffering indicator; the bar hides itself after a while
// unless the video is paused.
#pragma once

#include "app/media/screens/VRVideoScreen.h"

#include <memory>
#include <string>
#include <vector>

class UIButton;
class UILabel;

class VRPlayerViewController : public VRVideoScreen {
public:
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    bool shouldAutorotate() const override { return true; }
    UIInterfaceOrientation preferredInterfaceOrientationForPresentation() const override {
        return UIInterfaceOrientationLandscapeRight;
    }

    void setUrlStr_Arr(std::vector<std::string> list) { urlStr_Arr_ = std::move(list); }
    const std::vector<std::string>& urlStr_Arr() const { return urlStr_Arr_; }
    long videoNumber() const { return videoNumber_; }
    bool isShowing() const { return isShowing_; }
    const std::shared_ptr<UIButton>& playPauseButton() const { return playPauseButton_; }
    const std::shared_ptr<UIButton>& muteButton() const { return muteButton_; }
    const std::shared_ptr<UIButton>& vrButton() const { return vrButton_; }
    const std::shared_ptr<UIView>& bottomBar() const { return bottomBar_; }
    const std::shared_ptr<UIButton>& backBtn() const { return backBtn_; }

    void playPause();
    void mute();
    void controlMode();
    void tapDetected();
    void back();
    // The back key: the back button's action, its bar shown or not.
    bool accessibilityPerformEscape() override;

    void videoViewReadyToPlay() override;
    void videoViewReachedEnd() override;

private:
    void prepareView();
    void openEntry(const std::string& address);
    void hideBar();
    void showBar();
    void delayHideBar();
    void scheduleHide(double seconds);

    std::shared_ptr<NSURL> videoUrl_;
    long videoNumber_ = 0;
    bool isShowing_ = true;
    bool isDelayHide_ = false;
    std::vector<std::string> urlStr_Arr_;
    std::shared_ptr<UIButton> playPauseButton_, muteButton_, vrButton_;
    std::shared_ptr<UIView> bottomBar_;
    std::shared_ptr<UIButton> backBtn_;
};
