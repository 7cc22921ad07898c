// The stereo player of 360-degree videos: the address of the shared Video
// holder on the VR view, in two-eye mode from the start, with a top bar
// (back), a bottom bar (play/pause, progress, time) and picture buttons for
// the VR mode and the gyroscope. A tap on the screen hides both bars, the
// next shows them; the video starts again at its end.
#pragma once

#include "app/media/screens/VRVideoScreen.h"

#include <memory>

class UIButton;

class PlayerViewController : public VRVideoScreen {
public:
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;

    bool controlsHidden() const { return controlsHidden_; }
    const std::shared_ptr<UIButton>& playPauseButton() const { return playPauseButton_; }
    const std::shared_ptr<UIButton>& muteButton() const { return muteButton_; }
    const std::shared_ptr<UIButton>& vrButton() const { return vrButton_; }
    const std::shared_ptr<UIView>& bottomBar() const { return bottomBar_; }
    const std::shared_ptr<UIView>& topBar() const { return topBar_; }
    const std::shared_ptr<UIButton>& backButton() const { return backButton_; }

    void playPause();
    void controlMode();
    void mute();
    void tapDetected();
    // Does nothing when the bars already are so.
    void showHideControlBars(bool hidden);
    void backEvent();
    // The back key: the back button's action, its bar shown or not.
    bool accessibilityPerformEscape() override;

    void videoViewReadyToPlay() override;
    void videoViewReachedEnd() override;

private:
    void prepareView();

    bool controlsHidden_ = false;
    std::shared_ptr<UIButton> playPauseButton_, muteButton_, vrButton_, backButton_;
    std::shared_ptr<UIView> bottomBar_, topBar_;
};
