/*
 * Offers a video for download in one or two qualities and hands the choice to the download
 * manager. A tap on the button opens a full-screen panel over the tab bar controller; choosing a
 * quality there goes through the sign-in check and, off Wi-Fi, a mobile-data warning before the
 * download starts. Button and panel share one DownloadModel, which the panel fills with the chosen
 * address and start time. The alerts carry the pending choice in their tag, so one handler serves
 * both. A video that is already listed leaves the button selected and dead to taps.
 */
#include "app/media/screens/DownButton.h"

#include "app/download/DownloadManager.h"
#include "app/frame/AppDelegate.h"
#include "app/frame/CustomTabBarController.h"
#include "app/frame/AccountScreens.h"
#include "app/service/KeyWindowToast.h"
#include "app/service/MRUserInfo.h"
#include "app/service/SpringAnimation.h"
#include "app/service/Utils.h"
#include "app/service/VideoCode.h"
#include "platform/foundation/NSDate.h"
#include "platform/foundation/NSFileManager.h"
#include "platform/foundation/StringFormat.h"
#include "platform/uikit/CALayer.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIColor.h"
#include "platform/uikit/UIGestureRecognizerKinds.h"
#include "platform/uikit/UIImage.h"
#include "platform/uikit/UIScreen.h"

namespace {

std::shared_ptr<UIViewController> tabbarHostOfApp() {
    auto app = std::dynamic_pointer_cast<AppDelegate>(UIApplication::sharedApplication()->delegate());
    return app ? std::static_pointer_cast<UIViewController>(app->tabbarVC()) : nullptr;
}

}  // namespace

// In both archives the keys are the video codes, so unlike the watch-later list nothing has to be
// decoded. A finished or a still pending download counts alike.
bool DownButton::isListed(const std::string& videocode) {
    for (const char* archive : {"downloadFinish", "download"})
        for (const auto& key : Utils::loadDataFrom(archive).allKeys())
            if (sameVideocode(key, videocode)) return true;
    return false;
}

std::shared_ptr<DownButton> DownButton::buttonWithFile(const DetailItem& item) {
    auto button = std::make_shared<DownButton>(CGRectZero);
    button->setImageForState(UIImage::imageNamed("img_comment_download"), UIControlStateNormal);
    auto selected = UIImage::imageNamed("img_comment_download_selected");
    button->setImageForState(selected, UIControlStateSelected);
    if (selected) button->setFrame(CGRectMake(0, 0, selected->size().width, selected->size().height));
    button->addTargetActionForControlEvents(button, &DownButton::downloadVideo, UIControlEventTouchUpInside);
    const DetailItemFields f = detailItemFields(item);
    // For an unknown item the button is left without a model, and downloadVideo then ignores the
    // tap.
    if (f.known) {
        auto model = std::make_shared<DownloadModel>();
        model->setVideoName(f.name);
        model->setVideoimg(f.image);
        model->setVideocode(f.code);
        model->setVideoUrl(f.url4k);
        // Kept on the button because the model has room for one address only, and that starts as
        // the 4K one.
        button->video2kUrl = f.url2k;
        button->setDownloadModel(model);
    }
    return button;
}

void DownButton::awakeFromNib() {
    addTargetActionForControlEvents(sharedAs<DownButton>(), &DownButton::downloadVideo, UIControlEventTouchUpInside);
    setImageForState(UIImage::imageNamed("img_comment_download_selected"), UIControlStateSelected);
    checkState();
}

void DownButton::setDownloadModel(std::shared_ptr<DownloadModel> model) {
    downloadModel_ = std::move(model);
    checkState();
}

// Sets both properties each time, so a button that was disabled for a listed video works again
// when it is given an unlisted one. Without a model it is unselected and enabled.
void DownButton::checkState() {
    const bool listed = downloadModel_ && isListed(downloadModel_->videocode());
    setSelected(listed);
    setUserInteractionEnabled(!listed);
}

void DownButton::downloadVideo() {
    auto host = tabbarHostOfApp();
    if (!host || !downloadModel_) return;
    auto panel = std::make_shared<DownLoadView>(CGRectZero, video2kUrl, downloadModel_->videoUrl());
    panel->downloadModel = downloadModel_;
    // The panel must have its model and button before it is shown, since a quality tap uses both.
    panel->downButton = sharedAs<DownButton>();
    panel->build();
    host->view()->addSubview(panel);
}

// The frame passed in is ignored: the panel always takes the screen's bounds, so that a tap beside
// the card reaches it and closes it.
DownLoadView::DownLoadView(CGRect, std::string video2k, std::string video4k)
    : UIView(UIScreen::mainScreen()->bounds()), video2k_(std::move(video2k)), video4k_(std::move(video4k)) {}

// Kept apart from the constructor because it hands out shared pointers to the panel, which exist
// only once a shared_ptr owns it. Call it once, before adding the panel to a view.
void DownLoadView::build() {
    const CGSize size = frame().size;
    setBackgroundColor(UIColor::clearColor());
    // The panel owns the recogniser and the recogniser owns this closure; a strong pointer here
    // would close the circle and the panel would never be freed.
    std::weak_ptr<DownLoadView> weak = sharedAs<DownLoadView>();
    auto tap = std::make_shared<UITapGestureRecognizer>([weak](const std::shared_ptr<UIGestureRecognizer>&) {
        if (auto self = weak.lock()) self->tapAction();
    });
    addGestureRecognizer(tap);

    // On a screen 375 wide the card is 335 wide, with a margin of 20 on each side. Its y of 0 is
    // provisional: springCardIn below is given the panel's vertical centre.
    card_ = std::make_shared<UIView>(CGRectMake(20, 0, size.width - 40, 80));
    card_->layer()->setCornerRadius(5);
    card_->setClipsToBounds(true);
    card_->setBackgroundColor(UIColor::colorWithPatternImage(UIImage::imageNamed("background_shareview")));
    addSubview(card_);
    const CGSize c = card_->frame().size;
    const bool has2k = !video2k_.empty();
    const struct {
        long tag;
        const char* image;
        CGFloat x;
        bool hidden;
    } buttons[] = {
        {kQuality2kTag, "video_2k", c.width * 0.25, !has2k},
        {kQuality4kTag, "video_4k", has2k ? c.width * 0.75 : c.width * 0.25, false},
    };
    for (const auto& b : buttons) {
        auto button = UIButton::buttonWithType(UIButtonTypeCustom);
        button->setFrame(CGRectMake(0, 0, 45, 15));
        button->setBackgroundImageForState(UIImage::imageNamed(b.image), UIControlStateNormal);
        button->setTag(b.tag);
        // Has to follow setFrame, which would otherwise put the button back at the origin.
        button->setCenter(CGPointMake(b.x, c.height * 0.5));
        button->setHidden(b.hidden);
        button->addTargetActionForControlEvents(sharedAs<DownLoadView>(), &DownLoadView::shareEvent,
                                                UIControlEventTouchUpInside);
        card_->addSubview(button);
        Utils::playPoppingScaleAnimation(button);
    }
    springCardIn(*card_, center().y);
}

// Needs build() to have run, since it searches the card's subviews. It finds the 2K button even
// when that is hidden, and gives null for an unknown tag.
std::shared_ptr<UIButton> DownLoadView::qualityButton(long tag) const {
    for (const auto& view : card_->subviews())
        if (view->tag() == tag) return std::dynamic_pointer_cast<UIButton>(view);
    return nullptr;
}

void DownLoadView::shareEvent(const std::shared_ptr<UIButton>& button) {
    // A call without a button counts as choosing 4K.
    const long tag = button ? button->tag() : kQuality4kTag;
    if (!MRUserInfo::sharedMRUserInfo()->isAreadyLoggin()) {
        auto alert = std::make_shared<UIAlertView>("提示", "请先登录才能操作哦", sharedAs<DownLoadView>(), "取消",
                                                   std::vector<std::string>{"登录"});
        // Tag 0 marks the sign-in alert. The other alert carries the quality tag, so neither
        // quality tag may be 0. The panel stays open behind the alert, and after signing in the
        // user picks a quality again.
        alert->setTag(0);
        alert->show();
        return;
    }
    // Any result other than Wi-Fi, not just mobile data, goes on to the checks below.
    if (Utils::isConnectionAvailable() == kNetworkKindWiFi) return start(tag);
    const std::string path = DownloadManager::sharedDownloadManager()->downloadedFilePath(downloadModel);
    // A file already on disk ends the tap here, with no warning and no new download.
    if (NSFileManager::defaultManager()->fileExistsAtPath(path)) return;
    auto alert =
        std::make_shared<UIAlertView>("提示", "您现在使用的是移动网络，继续下载可能产生超额流量费用。",
                                      sharedAs<DownLoadView>(), "取消下载", std::vector<std::string>{"继续下载"});
    alert->setTag(tag);
    alert->show();
}

void DownLoadView::alertViewClickedButtonAtIndex(UIAlertView& alertView, long buttonIndex) {
    if (buttonIndex != 1) return;
    if (alertView.tag() == 0) {
        if (auto host = tabbarHostOfApp())
            host->presentViewControllerAnimatedCompletion(AccountScreens::makeSignIn(0), true);
        return;
    }
    // Records the user's consent on the model before start passes it to the download manager;
    // downloads begun on Wi-Fi do not come this way.
    downloadModel->setWwanDown("yes");
    start(alertView.tag());
}

void DownLoadView::start(long tag) {
    // Puts the button in the state checkState gives a listed video, without reading the archives
    // again. The pointer is weak because the button's screen may be gone by now.
    if (auto button = downButton.lock()) {
        button->setSelected(true);
        button->setUserInteractionEnabled(false);
    }
    showKeyWindowToast("开始下载,请在我的下载查看", 1);
    downloadModel->setStartTime(NSString::stringWithFormat("%.f", NSDate::date().timeIntervalSince1970()));
    // Start time and address must be set before the manager gets the model. Any tag other than the
    // 2K one selects the 4K address.
    downloadModel->setVideoUrl(tag == kQuality2kTag ? video2k_ : video4k_);
    DownloadManager::sharedDownloadManager()->downLoadNewVideo(downloadModel);
    // Kept last: the superview may hold the last strong reference to the panel, so no member
    // should be used after this.
    removeFromSuperview();
}

// The recogniser sits on the whole panel, so a tap on an empty part of the card closes it too,
// with nothing downloaded.
void DownLoadView::tapAction() { removeFromSuperview(); }
