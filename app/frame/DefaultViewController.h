// The launch screen of every start after the first: an animated splash
// sprite and, when one is cached, the start advertisement with a round
// count-down; after four seconds the window goes to the side-menu
// container. Meanwhile the current advertisement is fetched and cached
// for the next start.
#pragma once

#include "platform/uikit/UIViewController.h"

class NSTimer;
class UIImage;
class UIImageView;
class UILabel;

class ADView : public UIView {
public:
    static std::shared_ptr<ADView> instanceTextView();
    std::shared_ptr<UILabel> time_label;
    std::shared_ptr<UIImageView> ad_imgview;
};

class DefaultViewController : public UIViewController {
public:
    ~DefaultViewController() override;
    void viewDidLoad() override;
    void getAdvertisement();
    static void saveADImage(const std::shared_ptr<UIImage>& image);
    void countDownEvent();
    void dismiss();

    int countDown() const { return countDown_; }
    const std::shared_ptr<ADView>& adview() const { return adview_; }

private:
    int countDown_ = 3;
    std::shared_ptr<ADView> adview_;
    std::shared_ptr<NSTimer> timer_;
};
