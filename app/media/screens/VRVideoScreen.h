// What the VR video screens share: the VR view they play on (made with
// the screen's bounds, the screen its delegate, sound on despite the
// silent switch), the progress slider with its drag, tap and "m:ss | m:ss"
// time label, and the buffering indicator. Progress reports move the
// slider unless the user holds it.
#pragma once

#include "app/media/screens/PlayerSlider.h"
#include "platform/video360/VRVideoView.h"
#include "platform/uikit/UIViewController.h"

#include <memory>
#include <string>

class UIButton;
class UIImage;
class UIImageView;
class UILabel;

// The spinning buffering indicator.
class BufferIndicator : public UIView {
public:
    using UIView::UIView;
    bool isAnimating() const { return animating_; }
    void startAnimating() {
        animating_ = true;
        setHidden(false);
    }
    void stopAnimating() {
        animating_ = false;
        setHidden(true);
    }

private:
    bool animating_ = false;
};

// "m:ss | m:ss" of the whole seconds shown and the total; hours are not shown.
std::string playerTimeText(long seconds, long total);
// A button of the player screens with its picture, and another when selected.
std::shared_ptr<UIButton> playerPictureButton(CGRect frame, const char* normal, const char* selected = nullptr);
// Makes a play address: "://" addresses as they are, anything else a file path.
std::shared_ptr<NSURL> playerURL(const std::string& address);

class VRVideoScreen : public UIViewController, public VRVideoViewDelegate {
public:
    bool isSeeking() const { return isSeeking_; }
    const std::shared_ptr<VRVideoView>& vrView() const { return vrView_; }
    const std::shared_ptr<PlayerSlider>& timeSlider() const { return timeSlider_; }
    const std::shared_ptr<UILabel>& timeLeftLabel() const { return timeLeftLabel_; }
    const std::shared_ptr<BufferIndicator>& bufferIndicator() const { return bufferIndicator_; }

    void timeSliderDragEnter();
    void timeSliderValueChanged();
    void timeSliderDragExit();
    // x in the slider's own points.
    void sliderTapped(CGFloat x);

    void videoViewProgress(double current, double available, double total) override;
    void videoViewBufferingChanged(bool buffering) override;

protected:
    void addVRView(CGRect bounds);
    // The label in the bar: "0:00 | 0:00", white, centred.
    void addTimeLabel(UIView& bar, CGRect frame);
    // The slider in the bar, with its events and tap.
    void addTimeSlider(UIView& bar, CGRect frame);
    // Large and white, centred there, started at once.
    void addBufferIndicator(CGPoint center);
    void updateTimeLabel(long seconds);

    bool isSeeking_ = false;
    std::shared_ptr<VRVideoView> vrView_;
    std::shared_ptr<PlayerSlider> timeSlider_;
    std::shared_ptr<UILabel> timeLeftLabel_;
    std::shared_ptr<BufferIndicator> bufferIndicator_;
};
