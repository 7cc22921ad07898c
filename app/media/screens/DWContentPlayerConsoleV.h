// The control bar over the bottom of the content screen's video: play on
// the left, the position slider, the VR button and the full-screen button
// (transparent over its icon) on the right. A plain view: the owner
// attaches the actions, swaps the images and sizes the bar; the buttons
// are squares as high as the bar less its margins.
#pragma once

#include "app/media/screens/PlayerSlider.h"
#include "platform/uikit/UIView.h"

#include <memory>

class UIButton;
class UIImage;
class UIImageView;

class DWContentPlayerConsoleV : public UIView {
public:
    DWContentPlayerConsoleV();
    void setFrame(CGRect frame) override;

    std::shared_ptr<UIButton> btnVR;
    std::shared_ptr<UIButton> btnPlay;
    std::shared_ptr<UIButton> btnFullScreen;
    std::shared_ptr<PlayerSlider> sldV;
    std::shared_ptr<UIImageView> btnFullImgV;

private:
    void addAllViews();
    void layoutBar();
};
