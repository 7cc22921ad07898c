/*
 * Shows a full-screen panel with a picture card and three share buttons, and sends the picture to
 * WeChat or Weibo. The constructor only stores the texts and image; initMyView builds the views
 * and must follow once the panel is held by a shared pointer. A button tap reaches shareEvent,
 * whose tag check picks the request to build, while a tap elsewhere removes the panel. The saving
 * code at the end opens the same panel with empty texts and writes the picture to the photo album
 * in the background.
 */
#include "app/social/KovexShareView.h"

#include "app/social/SharePanelParts.h"
#include "app/service/AppSettings.h"
#include "app/service/ServiceActions.h"
#include "app/service/SpringAnimation.h"
#include "app/service/Utils.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/DebugLog.h"
#include "platform/social/UMeng.h"
#include "platform/social/WXApi.h"
#include "platform/social/WeiboSDK.h"
#include "platform/uikit/DeviceServicesPhotoAlbum.h"
#include "platform/uikit/ProgressHUD.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIColor.h"
#include "platform/uikit/UIGestureRecognizerKinds.h"
#include "platform/uikit/UIImage.h"
#include "platform/uikit/UIImageContext.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UIViewController.h"
#include "platform/uikit/UIWindow.h"

KovexShareView::KovexShareView(CGRect frame, std::string title, std::string img, std::string description,
                               std::shared_ptr<UIImage> image)
    : UIView(frame), titleStr(std::move(title)), imgStr(std::move(img)), descriptionStr(std::move(description)),
      kovexImage(std::move(image)) {
    DLog(descriptionStr);
}

// Call once per panel: a second call would add another card and another tap recognizer.
void KovexShareView::initMyView() {
    const CGSize screen = UIScreen::mainScreen()->bounds().size;
    setFrame(CGRectMake(0, 0, screen.width, screen.height));
    setBackgroundColor(UIColor::clearColor());
    addGestureRecognizer(
        std::make_shared<UITapGestureRecognizer>(sharedAs<KovexShareView>(), &KovexShareView::tapAction));

    // The height of 400 is provisional. The card's width is needed to scale the picture, and the
    // final height is set once the picture's height is known.
    card_ = std::make_shared<UIImageView>(CGRectMake(50, 0, screen.width - 100, 400));
    card_->setImage(UIImage::imageNamed("background_shareview"));
    card_->setContentMode(UIViewContentModeScaleToFill);
    card_->layer()->setCornerRadius(5);
    card_->setClipsToBounds(true);
    // Image views ignore touches by default, and the share buttons inside the card would then be
    // dead.
    card_->setUserInteractionEnabled(true);
    addSubview(card_);

    const CGFloat CW = card_->frame().size.width;
    // Without an image the size 1 by 0 makes the picture height 0. Otherwise the aspect ratio is
    // kept: on a screen 375 wide the card is 275 and the picture 235, so an image of 470 by 940
    // becomes 470 high.
    const CGSize size = kovexImage ? kovexImage->size() : CGSizeMake(1, 0);
    const CGFloat IH = size.width > 0 ? size.height * (CW - 40) / size.width : 0;
    KovexImgView = std::make_shared<UIImageView>(CGRectMake(20, 15, CW - 40, IH));
    KovexImgView->setImage(kovexImage);
    card_->addSubview(KovexImgView);

    // The 85 is 15 above the picture, 15 below it, 40 for the buttons and 15 under them. Hence
    // cardHeight - 55 equals IH + 30, and the three buttons share one row; change these numbers
    // together.
    card_->setFrame(CGRectMake(50, 0, screen.width - 100, IH + 85));
    const CGFloat cardHeight = card_->frame().size.height;
    const CGRect frames[] = {CGRectMake(20, IH + 30, 40, 40), CGRectMake(CW / 2 - 20, cardHeight - 55, 40, 40),
                             CGRectMake(CW - 60, cardHeight - 55, 40, 40)};
    for (int i = 0; i < 3; ++i) {
        auto button = share_panel::makeTargetButton(i);
        button->setFrame(frames[i]);
        button->addTargetActionForControlEvents(sharedAs<KovexShareView>(), &KovexShareView::shareEvent,
                                                UIControlEventTouchUpInside);
        card_->addSubview(button);
        Utils::playPoppingScaleAnimation(button);
    }
    springCardIn(*card_, center().y);
}

// The tags must agree with those given by makeTargetButton. A null button or unknown tag sends
// nothing, but the event is still recorded, so it counts taps rather than completed shares.
void KovexShareView::shareEvent(const std::shared_ptr<UIButton>& button) {
    const long tag = button ? button->tag() : 0;
    if (tag == 4003) shareToWeibo();
    else if (tag == 4002) shareToWeChat(WXSceneTimeline);
    else if (tag == 4001) shareToWeChat(WXSceneSession);
    MobClick::event("vrshare");
}

void KovexShareView::tapAction() { removeFromSuperview(); }

// Scales to 240 pixels wide, as the context has scale 1: 1200 by 800 becomes 240 by 160. Narrower
// images are enlarged. The result must be fetched before the context is ended.
std::shared_ptr<UIImage> KovexShareView::cutImage(const std::shared_ptr<UIImage>& image) {
    if (!image || image->size().width <= 0) return nullptr;
    const CGSize size = CGSizeMake(240, 240 * image->size().height / image->size().width);
    UIGraphicsBeginImageContextWithOptions(size, false, 1);
    image->drawInRect(CGRectMake(0, 0, size.width, size.height));
    auto result = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    return result;
}

void KovexShareView::shareToWeChat(int scene) {
    if (!kovexImage) return;
    SendMessageToWXReq request;
    request.bText = false;
    request.scene = scene;
    // Scenes other than the chat session get the description as title too.
    request.message.title = scene == WXSceneSession ? titleStr : descriptionStr;
    request.message.description = descriptionStr;
    // A failed encoding yields empty bytes and the request is still sent; a missing thumbnail just
    // leaves its field unset.
    request.message.imageData = UIImagePNGRepresentation(kovexImage).value_or(Value::Bytes());
    if (auto thumb = cutImage(kovexImage))
        request.message.thumbData = UIImagePNGRepresentation(thumb).value_or(Value::Bytes());
    WXApi::sendReq(request);
}

// Unlike the WeChat path, a missing image does not stop the share: the icon bytes take its place.
void KovexShareView::shareToWeibo() {
    WBSendMessageToWeiboRequest request;
    request.message.imageData = kovexImage ? UIImageJPEGRepresentation(kovexImage, 1.0).value_or(Value::Bytes())
                                           : share_panel::shareIconBytes();
    request.message.text = descriptionStr + "  " + share_panel::sharePage();
    share_panel::sendWeiboRequest(request);
}

// Here kovexImage is a class, while inside KovexShareView the same name is the picture member. The
// object must be owned by a shared pointer, or shared_from_this fails.
void kovexImage::saveImage(const std::shared_ptr<UIImage>& image) {
    // The panel's layout divides by the image's width: without an image
    // there is nothing to show or save.
    if (!image || image->size().width <= 0) return;
    auto panel = std::make_shared<KovexShareView>(CGRectZero, "", "", "", image);
    panel->initMyView();
    // Without a key window or root controller the panel is not shown, but the save below still
    // goes ahead.
    if (auto window = UIApplication::sharedApplication()->keyWindow())
        if (auto root = window->rootViewController()) root->view()->addSubview(panel);
    auto self = shared_from_this();  // alive until the album answers
    dispatch_async(dispatch_get_global_queue(0, 0), [self, image] {
        UIImageWriteToSavedPhotosAlbum(
            image, [self](const std::shared_ptr<UIImage>&, const std::optional<std::string>& error) {
                auto window = UIApplication::sharedApplication()->keyWindow();
                if (!window) return;
                auto hud = ProgressHUD::showHUDAddedToAnimated(window, true);
                hud->setMode(ProgressHUDModeText);
                // A present error means the save failed; the message stays for half a second, then
                // the HUD removes itself so that repeated saves do not pile up views.
                hud->setLabelText(error ? "保存图片失败" : "已保存到相册");
                hud->setMargin(10);
                hud->setYOffset(150);
                hud->setRemoveFromSuperViewOnHide(true);
                hud->hideAnimatedAfterDelay(true, 0.5);
            });
    });
}
