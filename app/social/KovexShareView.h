// The captured-image share panel over the engine's view, and the album
// save the scripts start through kovexImage.
#pragma once

#include "platform/uikit/UIImageView.h"

class UIButton;
class UIImage;

class KovexShareView : public UIView {
public:
    KovexShareView(CGRect frame, std::string titleStr, std::string imgStr, std::string descriptionStr,
                   std::shared_ptr<UIImage> image);
    // Builds the panel; call once the view is held.
    void initMyView();
    void shareEvent(const std::shared_ptr<UIButton>& button);
    void tapAction();
    static std::shared_ptr<UIImage> cutImage(const std::shared_ptr<UIImage>& image);

    std::string titleStr, imgStr, descriptionStr;
    std::shared_ptr<UIImageView> KovexImgView;
    std::shared_ptr<UIImage> kovexImage;
    const std::shared_ptr<UIImageView>& card() const { return card_; }

private:
    void shareToWeChat(int scene);
    void shareToWeibo();
    std::shared_ptr<UIImageView> card_;
};

class kovexImage : public std::enable_shared_from_this<kovexImage> {
public:
    // Opens the panel over the key window's root view and saves the image
    // to the photo album; with no image it does nothing.
    void saveImage(const std::shared_ptr<UIImage>& image);
};
