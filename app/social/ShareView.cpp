#include "app/social/ShareView.h"

#include "app/service/AppSettings.h"
#include "app/service/ServiceActions.h"
#include "app/service/SpringAnimation.h"
#include "app/service/Utils.h"
#include "app/social/SdkShareLoginManager.h"
#include "app/social/SharePanelParts.h"
#include "platform/foundation/DebugLog.h"
#include "platform/net/ImageLoader.h"
#include "platform/net/uikit/UIImageViewImageLoading.h"
#include "platform/social/UMeng.h"
#include "platform/social/WXApi.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIColor.h"
#include "platform/uikit/UIGestureRecognizerKinds.h"
#include "platform/uikit/UIImage.h"
#include "platform/uikit/UIImageContext.h"
#include "platform/uikit/UIScreen.h"

namespace {

constexpr const char* kMediaTag = "WECHAT_TAG_JUMP_SHOWRANK";

Value::Bytes pngBytes(const std::shared_ptr<UIImage>& image) {
    return image ? UIImagePNGRepresentation(image).value_or(Value::Bytes()) : Value::Bytes();
}

}  // namespace

ShareView::CardMetrics ShareView::cardMetricsForScreenHeight(CGFloat height) {
    if (height == 736) return {105.66666666666667, 51, 27.333333333333336};
    if (height == 667) return {95.15625, 34, 30.09375};
    return {72.54347826086956, 34, 23.77173913043478};
}

ShareView::ShareView(CGRect frame, std::string title, std::string img, std::string description)
    : UIView(frame), titleStr(std::move(title)), imgStr(std::move(img)), descriptionStr(std::move(description)) {
    DLog(descriptionStr);
}

void ShareView::initMyView() {
    const CGSize screen = UIScreen::mainScreen()->bounds().size;
    setFrame(CGRectMake(0, 0, screen.width, screen.height));
    setBackgroundColor(UIColor::clearColor());
    auto tap = std::make_shared<UITapGestureRecognizer>(sharedAs<ShareView>(), &ShareView::tapAction);
    tap->setNumberOfTapsRequired(1);
    tap->setNumberOfTouchesRequired(1);
    addGestureRecognizer(tap);

    const CardMetrics metrics = cardMetricsForScreenHeight(screen.height);
    card_ = std::make_shared<UIView>(CGRectMake(20, 64, screen.width - 40, metrics.height));
    card_->layer()->setCornerRadius(5);
    card_->setClipsToBounds(true);
    card_->setBackgroundColor(UIColor::colorWithPatternImage(UIImage::imageNamed("background_shareview")));
    addSubview(card_);

    const CGFloat cardWidth = card_->frame().size.width;
    const CGFloat centres[] = {cardWidth / 4, cardWidth / 2, cardWidth * 3 / 4};
    for (int i = 0; i < 3; ++i) {
        auto button = share_panel::makeTargetButton(i);
        button->setFrame(CGRectMake(0, metrics.buttonY, metrics.buttonSide, metrics.buttonSide));
        button->addTargetActionForControlEvents(sharedAs<ShareView>(), &ShareView::shareEvent,
                                                UIControlEventTouchUpInside);
        button->setCenter(CGPointMake(centres[i], button->center().y));
        card_->addSubview(button);
        Utils::playPoppingScaleAnimation(button);
    }

    // The card springs to the middle of the screen and settles from a
    // stretched scale; the headless layer takes the end values at once.
    springCardIn(*card_, center().y);
}

void ShareView::shareEvent(const std::shared_ptr<UIButton>& button) {
    const long tag = button ? button->tag() : 0;
    if (tag == 4003) button3Action();
    else if (tag == 4002) button2Action();
    else if (tag == 4001) button1Action();
    MobClick::event("vrshare");
}

void ShareView::tapAction() { removeFromSuperview(); }

void ShareView::button1Action() { shareToWeChat(WXSceneSession); }
void ShareView::button2Action() { shareToWeChat(WXSceneTimeline); }
void ShareView::button3Action() {
    WBSendMessageToWeiboRequest request;
    request.message = messageToShare();
    share_panel::sendWeiboRequest(request);
}

std::shared_ptr<UIImage> ShareView::cutImage(const std::shared_ptr<UIImage>& image) {
    if (!image || image->size().width <= 0) return nullptr;
    const CGSize size = CGSizeMake(240, 240 * image->size().height / image->size().width);
    UIGraphicsBeginImageContextWithOptions(size, false, 1);
    image->drawInRect(CGRectMake(0, 0, size.width, size.height));
    auto result = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    return result;
}

WBMessageObject ShareView::messageToShare() const {
    WBMessageObject message;
    if (imgStr.empty()) {
        message.imageData = share_panel::shareIconBytes();
    } else if (auto bytes = SdkShareLoginManager::fetchNow(imgStr)) {
        message.imageData.assign(bytes->begin(), bytes->end());
    }
    message.text = descriptionStr + "  " + share_panel::sharePage();
    return message;
}

void ShareView::shareToWeChat(int scene) {
    SendMessageToWXReq request;
    request.bText = false;
    request.scene = scene;
    // Moments show one line: the description serves as the title there.
    request.message.title = scene == WXSceneSession ? titleStr : descriptionStr;
    request.message.description = descriptionStr;
    request.message.webpageUrl = share_panel::sharePage();
    if (scene == WXSceneSession) request.message.mediaTagName = kMediaTag;
    if (imgStr.empty()) {
        request.message.thumbData = pngBytes(UIImage::imageNamed("share_icon"));
        WXApi::sendReq(request);
        return;
    }
    // The message belongs to this press: it is sent when the picture
    // comes, with or without a thumbnail, even if the panel has closed.
    installUIImageDecoder();
    ImageLoader::sharedLoader()->loadImageWithURL(
        imgStr, 0, [](std::int64_t, std::int64_t) {},
        [request](std::shared_ptr<const CachedImage> image, const std::optional<HTTPError>&, ImageCacheType,
                  bool finished, const std::string&) mutable {
            if (!finished) return;
            request.message.thumbData = pngBytes(cutImage(UIImageFromCachedImage(image)));
            WXApi::sendReq(request);
        });
}
