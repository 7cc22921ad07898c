#include "app/frame/DefaultViewController.h"

#include "app/frame/AppDelegate.h"
#include "app/frame/XYSpriteView.h"
#include "app/service/NetWorkUtil.h"
#include "app/service/ServiceActions.h"
#include "platform/dispatch/NSTimer.h"
#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/StringFormat.h"
#include "platform/net/ImageDownloader.h"
#include "platform/net/uikit/UIImageViewImageLoading.h"
#include "platform/uikit/UIColor.h"
#include "platform/uikit/UIFont.h"
#include "platform/uikit/UIImage.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UIWindow.h"

#include <cstdio>

namespace {

std::string adPath(const char* name) { return Sandbox::documentsPath() + "/" + name; }

}  // namespace

std::shared_ptr<ADView> ADView::instanceTextView() {
    const CGRect bounds = UIScreen::mainScreen()->bounds();
    auto view = std::make_shared<ADView>();
    view->setFrame(bounds);
    view->ad_imgview = std::make_shared<UIImageView>(bounds);
    view->ad_imgview->setContentMode(UIViewContentModeScaleAspectFill);
    view->addSubview(view->ad_imgview);
    view->time_label = std::make_shared<UILabel>(CGRectMake(bounds.size.width - 50, 30, 30, 30));
    view->time_label->setTextAlignment(NSTextAlignmentCenter);
    view->time_label->setTextColor(UIColor::whiteColor());
    view->time_label->setBackgroundColor(UIColor::colorWithWhiteAlpha(0, 0.5));
    view->time_label->setFont(UIFont::systemFontOfSize(14));
    view->addSubview(view->time_label);
    return view;
}

DefaultViewController::~DefaultViewController() {
    if (timer_) timer_->invalidate();
}

void DefaultViewController::viewDidLoad() {
    UIViewController::viewDidLoad();
    view()->setBackgroundColor(UIColor::whiteColor());
    adview_ = ADView::instanceTextView();
    adview_->setFrame(view()->bounds());
    view()->addSubview(adview_);
    adview_->setHidden(true);
    adview_->time_label->layer()->setCornerRadius(adview_->time_label->frame().size.width / 2);
    adview_->time_label->layer()->setMasksToBounds(true);

    getAdvertisement();

    const CGSize screen = UIScreen::mainScreen()->bounds().size;
    auto sprite = std::make_shared<XYSpriteView>(CGRectMake(0, 0, 44, 58));
    sprite->formatImgCountRepeatCount("img_splash_%d.png", 76, 0);
    sprite->showImgWithIndex(0);
    sprite->setCenter(CGPointMake(screen.width / 2, screen.height / 2 - 50));
    view()->addSubview(sprite);
    auto manager = XYSpriteManager::sharedInstance();
    manager->setSprite("defau", sprite);
    manager->setInterval(0.035);
    manager->startTimer();
    sprite->start();

    view()->bringSubviewToFront(adview_);
    countDown_ = 3;
    std::weak_ptr<DefaultViewController> weak = sharedAs<DefaultViewController>();
    timer_ = NSTimer::scheduledTimerWithTimeInterval(
        1.0,
        [weak] {
            if (auto self = weak.lock()) self->countDownEvent();
        },
        true);
}

void DefaultViewController::getAdvertisement() {
    auto jpeg = UIImage::imageWithContentsOfFile(adPath("guanggao.jpg"));
    auto png = UIImage::imageWithContentsOfFile(adPath("guanggao.png"));
    if (jpeg || png) {
        adview_->setHidden(false);
        adview_->ad_imgview->setImage(jpeg ? jpeg : png);
    }
    const bool hadJpeg = jpeg != nullptr, hadPng = png != nullptr;
    Value parameters = NetWorkUtil::defaultMD5TokenDictionary();
    // The request is not the screen's: a reply after the four seconds still
    // caches the advert for the next start. Its block holds nothing of the
    // screen, so it cannot touch one that has gone.
    NetWorkUtil::postJSONWithUrlParametersSuccessFailShowHud(
        serviceActionAddress(ServiceActions::GetStartAdvs), parameters,
        [hadJpeg, hadPng](const Value& reply) {
            // Only a list of advert dictionaries speaks for the cache.
            const Value& advs = reply["advs"];
            if (!advs.isArray() || (advs.count() > 0 && !advs.firstObject().isDictionary())) return;
            const Value& first = advs.firstObject();
            if (first.count() == 0) {
                if (hadJpeg) std::remove(adPath("guanggao.jpg").c_str());
                if (hadPng) std::remove(adPath("guanggao.png").c_str());
            }
            const std::string address = first["advimg"].stringValue();
            if (address.empty()) return;
            // Nothing may have loaded a picture yet at launch: without the
            // decoder the download gives no image and nothing is cached.
            installUIImageDecoder();
            ImageDownloader::sharedDownloader()->downloadImageWithURL(
                address, ImageDownloaderProgressiveDownload, nullptr,
                [](std::shared_ptr<const CachedImage> image, const Value::Bytes&, const std::optional<HTTPError>&,
                   bool) { saveADImage(UIImageFromCachedImage(image)); });
        },
        [] {}, false);
}

void DefaultViewController::saveADImage(const std::shared_ptr<UIImage>& image) {
    if (!image) return;
    if (auto png = UIImagePNGRepresentation(image)) {
        writeFileAtomically(adPath("guanggao.png"),
                            std::string_view(reinterpret_cast<const char*>(png->data()), png->size()));
    } else if (auto jpeg = UIImageJPEGRepresentation(image, 1.0)) {
        writeFileAtomically(adPath("guanggao.jpg"),
                            std::string_view(reinterpret_cast<const char*>(jpeg->data()), jpeg->size()));
    }
}

void DefaultViewController::countDownEvent() {
    adview_->time_label->setText(NSString::stringWithFormat("%d", {countDown_}));
    const int shown = countDown_;
    countDown_ -= 1;
    if (shown == 0) dismiss();
}

void DefaultViewController::dismiss() {
    if (timer_) timer_->invalidate();
    timer_.reset();
    auto delegate = std::dynamic_pointer_cast<AppDelegate>(UIApplication::sharedApplication()->delegate());
    if (delegate && delegate->window()) delegate->window()->setRootViewController(delegate->sideViewController());
}
