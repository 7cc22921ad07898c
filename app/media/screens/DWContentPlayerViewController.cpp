/*
 * Runs a detail page with an inline video on top of a table of text and pictures. Each appearance
 * builds the views anew and then requests the detail; the reply fills the labels and rows and, on
 * Wi-Fi, starts the player. mgr_ is non-null while a player is in use, and the taps, the play
 * button and the slider branch on it. The player's callbacks drive the spinner, slider and cover,
 * and tearDownPlayer returns to the state before the first tap. The layout comes from
 * layoutVideoArea, which reads fullLayout_, videoHeight_, fullPlayerSize_ and consoleOffset_, so
 * these must be set before it is called.
 */
#include "app/media/screens/DWContentPlayerViewController.h"

#include "app/frame/OrientationsManeger.h"
#include "app/media/screens/ContentDetailCells.h"
#include "app/media/screens/DWContentAndPicViewController.h"
#include "app/media/screens/VideoViewController.h"
#include "app/models/ColumnModel.h"
#include "app/models/RecommendModel.h"
#include "app/service/KeyWindowToast.h"
#include "app/service/NetWorkUtil.h"
#include "app/service/ServiceActions.h"
#include "app/service/Utils.h"
#include "platform/media/AVAudioSession.h"
#include "platform/media/AVPlayer.h"
#include "platform/media/AVPlayerItem.h"
#include "platform/media/uikit/AVPlayerLayer.h"
#include "platform/net/ImageLoader.h"
#include "platform/net/uikit/UIImageViewImageLoading.h"
#include "platform/uikit/ProgressHUD.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIColor.h"
#include "platform/uikit/UIDevice.h"
#include "platform/uikit/UIFont.h"
#include "platform/uikit/UIGestureRecognizerKinds.h"
#include "platform/uikit/UIImage.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UIScreen.h"

#include <algorithm>

namespace {

bool onPad() { return UIScreen::mainScreen()->isPad(); }

CGFloat contentScreenWidth() { return UIScreen::mainScreen()->bounds().size.width; }

// A 16:9 picture across the screen less its margins, in single precision
// as the layout has always been computed.
CGFloat sixteenByNine(CGFloat width) {
    // For a width of 320 this gives 300 * 9 / 16 = 168.75.
    return static_cast<CGFloat>((static_cast<float>(width) - 20.0f) * 9.0f / 16.0f);
}

std::shared_ptr<UIFont> headerFont(CGFloat phone, CGFloat pad) {
    return onPad() ? UIFont::fontWithNameSize("FZLanTingHeiS-R-GB", pad) : UIFont::systemFontOfSize(phone);
}

CGFloat consoleHeight() { return onPad() ? 50 : 30; }

// A value that is missing or not text reads as an empty string, which the cell code takes as no
// picture or no caption.
std::string rowText(const Value& row, const char* key) { return row[key].isText() ? row[key].stringValue() : ""; }

}  // namespace

void DWContentPlayerViewController::viewDidLoad() {
    BaseViewController::viewDidLoad();
    setTitle("");
    setCloseBtn("nav_back");
    setNavigationBar();
}

// recommendModel wins when both models are set. Whichever is used, its identifier ends up in
// videocode_, which requestDetail later sends as the infoid.
void DWContentPlayerViewController::setNavigationBar() {
    if (recommendModel) {
        coverimg_ = recommendModel->videoimg;
        videocode_ = recommendModel->videocode;
    } else if (columnModel) {
        coverimg_ = columnModel->videoimg;
        videocode_ = columnModel->colid;
    }
    bar_ = makeContentBarButtons(videocode_, &recommendModel, &columnModel, &delegate, weak_from_this());
    navigationItem().setRightBarButtonItems(bar_.items);
}

// Also runs on the way back from a pushed screen, so the page is then rebuilt and requested again.
// The network kind must be known and the views must exist before the request, since takeReply uses
// both. The orientation flags, the audio session and the idle timer set here are undone in
// viewWillDisappear.
void DWContentPlayerViewController::viewWillAppear(bool animated) {
    BaseViewController::viewWillAppear(animated);
    NSNotificationCenter::defaultCenter()->postNotificationName(kHideTabbarNotification, this);
    auto orientations = OrientationsManeger::getInstance();
    orientations->setIsWebView(true);
    orientations->setOrientation(true);
    AVAudioSession::sharedInstance().setCategoryError(AVAudioSessionCategoryPlayback);
    AVAudioSession::sharedInstance().setActiveError(true);
    UIApplication::sharedApplication()->setIdleTimerDisabled(true);
    isWlan_ = Utils::isConnectionAvailable() == kNetworkKindWiFi;
    setViews();
    requestDetail();
}

void DWContentPlayerViewController::viewWillDisappear(bool animated) {
    BaseViewController::viewWillDisappear(animated);
    // The player stops before the audio session is deactivated below, because deactivation fails
    // while audio is still running.
    tearDownPlayer();
    if (consoleV_)
        consoleV_->btnPlay->setBackgroundImageForState(UIImage::imageNamed("playControl_play"), UIControlStateNormal);
    auto orientations = OrientationsManeger::getInstance();
    orientations->setOrientation(false);
    orientations->setIsWebView(false);
    // The option tells other apps that the session is free, so that they can resume their own
    // sound.
    AVAudioSession::sharedInstance().setActiveWithOptionsError(false,
                                                               AVAudioSessionSetActiveOptionNotifyOthersOnDeactivation);
    UIApplication::sharedApplication()->setIdleTimerDisabled(false);
}

void DWContentPlayerViewController::setViews() {
    // A fresh screen on every appearance: what the last one built goes.
    if (tabV_) tabV_->removeFromSuperview();
    // The old spinner belonged to the old picture view. If the pointer were kept, showThePlayHud
    // would take it for a spinner in sight and show none on the new view.
    playerHud_.reset();
    const CGFloat W = contentScreenWidth();
    const CGSize view = this->view()->bounds().size;
    videoHeight_ = sixteenByNine(W);
    // A new bar stands in sight at the bottom of the cover, whatever the
    // last appearance left; hideConsole keeps its value until a tap or the
    // next load moves the bar.
    consoleOffset_ = 0;

    // On a phone the title takes 10 to 30 and the time 30 to 50, and the video starts at 60, so
    // the extra 60 points make the header end where the video ends.
    tabVHeaderV_ = std::make_shared<UIView>(CGRectMake(0, 0, W, videoHeight_ + 60));
    tabV_ = std::make_shared<UITableView>(CGRectMake(0, 0, view.width, view.height), UITableViewStylePlain);
    tabV_->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    tabV_->setRowHeight(UITableViewAutomaticDimension);
    tabV_->setEstimatedRowHeight(2);
    tabV_->setSeparatorStyle(UITableViewCellSeparatorStyleNone);
    tabV_->registerClassForCellReuseIdentifier<DWContentPlayerCellTableViewCell>("cell");
    tabV_->setDataSource(sharedAs<DWContentPlayerViewController>());
    tabV_->setDelegate(sharedAs<DWContentPlayerViewController>());
    this->view()->addSubview(tabV_);

    lbTitle_ = std::make_shared<UILabel>(CGRectZero);
    lbTitle_->setFont(headerFont(16, 22));
    lbTime_ = std::make_shared<UILabel>(CGRectZero);
    lbTime_->setTextColor(UIColor::lightGrayColor());
    lbTime_->setFont(headerFont(13, 15));
    lbAuthor_ = std::make_shared<UILabel>(CGRectZero);
    lbAuthor_->setText("Velora娱乐");
    lbAuthor_->setTextColor(UIColor::lightGrayColor());
    lbAuthor_->setFont(headerFont(13, 15));
    for (const auto& label : {lbTitle_, lbTime_, lbAuthor_}) tabVHeaderV_->addSubview(label);
    tabV_->setTableHeaderView(tabVHeaderV_);

    blackV_ = std::make_shared<UIView>(CGRectZero);
    blackV_->setBackgroundColor(UIColor::blackColor());
    blackV_->setClipsToBounds(true);
    std::weak_ptr<DWContentPlayerViewController> weak = sharedAs<DWContentPlayerViewController>();
    blackV_->addGestureRecognizer(
        std::make_shared<UITapGestureRecognizer>([weak](const std::shared_ptr<UIGestureRecognizer>&) {
            if (auto self = weak.lock()) self->tapAction();
        }));
    // The video area is a child of the table, not of its header: it scrolls with the rows in
    // portrait and can be stretched over the whole visible table in full screen.
    tabV_->addSubview(blackV_);

    imgVplayer_ = std::make_shared<UIImageView>(CGRectZero);
    imgVplayer_->setBackgroundColor(UIColor::blackColor());
    imgVplayer_->setUserInteractionEnabled(true);
    imgVplayer_->setClipsToBounds(true);
    blackV_->addSubview(imgVplayer_);
    setImageWithURLPlaceholderImage(imgVplayer_, coverimg_, UIImage::imageNamed("placeholderImage"));

    consoleV_ = std::make_shared<DWContentPlayerConsoleV>();
    blackV_->addSubview(consoleV_);
    auto self = sharedAs<DWContentPlayerViewController>();
    consoleV_->btnPlay->addTargetActionForControlEvents(self, &DWContentPlayerViewController::btnPlayAction,
                                                        UIControlEventTouchUpInside);
    consoleV_->sldV->addTargetActionForControlEvents(self, &DWContentPlayerViewController::sldVAction,
                                                     UIControlEventValueChanged);
    consoleV_->btnVR->addTargetActionForControlEvents(self, &DWContentPlayerViewController::btnVRAction,
                                                      UIControlEventTouchUpInside);
    consoleV_->btnFullScreen->addTargetActionForControlEvents(self, &DWContentPlayerViewController::btnFullSCRAction,
                                                              UIControlEventTouchUpInside);
    layoutVideoArea();
}

// The result is in the table's content coordinates, which match the header's because the header
// sits at the table's origin. lbTime_ must have been placed first.
CGRect DWContentPlayerViewController::portraitVideoFrame() {
    const CGFloat top = CGRectGetMaxY(lbTime_->frame()) + 10;
    return CGRectMake(10, top, std::max<CGFloat>(0, view()->bounds().size.width - 20), videoHeight_);
}

// Places the header labels, the video area and the control bar from the current fields. It can be
// called at any time: it returns early when there is no table, and after the labels when the video
// area has been taken off the table.
void DWContentPlayerViewController::layoutVideoArea() {
    if (!tabV_) return;
    const CGFloat viewWidth = view()->bounds().size.width;
    const CGFloat titleHeight = onPad() ? 30 : 20;
    lbTitle_->setFrame(CGRectMake(10, 10, std::max<CGFloat>(0, viewWidth - 20), titleHeight));
    // Rounded up so that a fraction of a point does not cut off the text; an empty time takes no
    // width.
    const CGFloat timeWidth = lbTime_->text().empty() ? 0 : std::ceil(lbTime_->sizeThatFits(CGSizeMake(0, 20)).width);
    lbTime_->setFrame(CGRectMake(10, 10 + titleHeight, timeWidth, 20));
    lbAuthor_->setFrame(CGRectMake(CGRectGetMaxX(lbTime_->frame()) + 10, 10 + titleHeight, 100, 20));
    if (!blackV_ || !blackV_->superview()) return;

    if (fullLayout_) {
        const CGRect screenArea = view()->bounds();
        // A child of a scroll view moves with its content, so the frame starts at the current
        // offset to cover what is on screen: scrolled down by 200, it starts at y 200.
        blackV_->setFrame(CGRectMake(tabV_->contentOffset().x, tabV_->contentOffset().y, screenArea.size.width,
                                     screenArea.size.height));
        const CGSize area = blackV_->bounds().size;
        imgVplayer_->setFrame(CGRectMake((area.width - fullPlayerSize_.width) / 2,
                                         (area.height - fullPlayerSize_.height) / 2, fullPlayerSize_.width,
                                         fullPlayerSize_.height));
    } else {
        blackV_->setFrame(portraitVideoFrame());
        imgVplayer_->setFrame(blackV_->bounds());
    }
    const CGSize area = blackV_->bounds().size;
    // A positive consoleOffset_ pushes the bar down past the lower edge, where blackV_ clips it.
    // At offset 0 a 30-point bar in an area 168.75 high starts at 138.75.
    consoleV_->setFrame(CGRectMake(0, area.height - consoleHeight() + consoleOffset_, area.width, consoleHeight()));
}

void DWContentPlayerViewController::viewDidLayoutSubviews() {
    BaseViewController::viewDidLayoutSubviews();
    layoutVideoArea();
}

// A reply for a screen that is gone is dropped. A failed request changes nothing, so the page
// keeps the cover and the rows it had.
void DWContentPlayerViewController::requestDetail() {
    Value parameters = Value::dict({{ServiceParameter::infoid, videocode_}});
    std::weak_ptr<DWContentPlayerViewController> weak = sharedAs<DWContentPlayerViewController>();
    NetWorkUtil::postJSONWithUrlParametersSuccessFailShowHud(
        serviceActionAddress(ServiceActions::VideoDetail), parameters,
        [weak](const Value& reply) {
            if (auto self = weak.lock()) self->takeReply(reply);
        },
        [] {}, true);
}

void DWContentPlayerViewController::takeReply(const Value& reply) {
    model_ = DWContentPicModel::objectWithKeyValues(reply);
    url_ = model_->videourl;
    // A reply comes for each appearance, so the rows of the last one are cleared first.
    arrImgList_.clear();
    for (std::size_t i = 0; i < model_->imglist.count(); ++i) arrImgList_.push_back(model_->imglist[i]);
    lbTitle_->setText(model_->infotitle);
    lbTime_->setText(model_->addtime);
    consoleV_->btnVR->setHidden(model_->vrcode.empty());
    if (url_.empty()) {
        // Without a video the whole area leaves the table, and layoutVideoArea then places just
        // the labels.
        blackV_->removeFromSuperview();
        CGRect header = tabVHeaderV_->frame();
        header.size.height = onPad() ? 40 : 50;
        tabVHeaderV_->setFrame(header);
        // The table takes over a changed header height when the header is assigned again, not when
        // its frame changes.
        tabV_->setTableHeaderView(tabVHeaderV_);
    } else if (isWlan_) {
        initThePlayer();
    }
    // The article's text becomes row 0 with an empty picture address, so the pictures begin at row
    // 1.
    arrImgList_.insert(arrImgList_.begin(),
                       Value::dict({{"imgpath", std::string()}, {"imgdesc", model_->textcontent}}));
    layoutVideoArea();
    tabV_->reloadData();
}

long DWContentPlayerViewController::tableViewNumberOfRowsInSection(UITableView&, long) {
    return static_cast<long>(arrImgList_.size());
}

std::shared_ptr<UITableViewCell>
DWContentPlayerViewController::tableViewCellForRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) {
    auto cell = std::static_pointer_cast<DWContentPlayerCellTableViewCell>(
        tableView.dequeueReusableCellWithIdentifierForIndexPath("cell", indexPath));
    cell->setSelectionStyle(UITableViewCellSelectionStyleNone);
    const long row = indexPath.row();
    const Value& entry = arrImgList_[static_cast<std::size_t>(row)];
    cell->lable->setText(rowText(entry, "imgdesc"));
    const std::string picture = rowText(entry, "imgpath");
    if (picture.empty()) {
        cell->setPictureHeight(onPad() ? 20 : 0);
        // A reused cell may still hold the picture of another row.
        cell->imgV->setImage(nullptr);
    } else {
        cell->setPictureHeight(sixteenByNine(contentScreenWidth()));
        setImageWithURLPlaceholderImage(cell->imgV, picture, UIImage::imageNamed("placeholderImage"),
                                        ImageLoadLowPriority);
    }
    // A reused cell keeps no tap of the row it showed before.
    for (auto recognizers = cell->imgV->gestureRecognizers(); const auto& r : recognizers)
        cell->imgV->removeGestureRecognizer(r);
    // The first picture stands for the whole picture set: it alone carries the badge and opens the
    // set, provided the reply names one. Both settings are written for each row because cells are
    // reused.
    const bool atlasRow = row == 1 && model_ && !model_->atlas.empty();
    cell->imgV->setUserInteractionEnabled(atlasRow);
    cell->badgeImgeView->setHidden(!atlasRow);
    if (atlasRow) {
        std::weak_ptr<DWContentPlayerViewController> weak = sharedAs<DWContentPlayerViewController>();
        cell->imgV->addGestureRecognizer(
            std::make_shared<UITapGestureRecognizer>([weak](const std::shared_ptr<UIGestureRecognizer>&) {
                if (auto self = weak.lock()) self->gotoPictures();
            }));
    }
    return cell;
}

// ---- The inline player.

void DWContentPlayerViewController::showThePlayHud() {
    // One spinner at a time: repeated calls while it shows do nothing, and hideThePlayHud clears
    // the pointer so that a later call can make a new one.
    if (playerHud_ || !imgVplayer_) return;
    playerHud_ = ProgressHUD::showHUDAddedToAnimated(imgVplayer_, true);
    playerHud_->setMode(ProgressHUDModeIndeterminate);
    playerHud_->setRemoveFromSuperViewOnHide(true);
}

void DWContentPlayerViewController::hideThePlayHud() {
    if (playerHud_) playerHud_->hide(true);
    playerHud_.reset();
}

// Setting mgr_ marks the player as in use, so later taps toggle the bar instead of loading again.
// The delegate is set before playback starts, so that an early callback is not lost. The spinner
// stays until one of the callbacks hides it.
void DWContentPlayerViewController::initThePlayer() {
    showThePlayHud();
    mgr_ = MusicPlayerManager::shareMusicPlayer();
    mgr_->delegate = sharedAs<DWContentPlayerViewController>();
    mgr_->playWithURL(url_);
    // A layer left from an earlier load is taken out first, so that two never lie on top of each
    // other.
    if (layer_) layer_->removeFromSuperlayer();
    layer_ = AVPlayerLayer::playerLayerWithPlayer(mgr_->player());
    layer_->setFrame(imgVplayer_->bounds());
    // Index 0 keeps the video beneath the spinner, which is added to the same view.
    imgVplayer_->layer()->insertSublayerAtIndex(layer_, 0);
}

void DWContentPlayerViewController::showMobileWarning() {
    auto alert = std::make_shared<UIAlertView>("提示", "您现在使用的是移动网络，继续观看可能产生超额流量费用。",
                                               sharedAs<DWContentPlayerViewController>(), "取消观看",
                                               std::vector<std::string>{"继续观看"});
    alert->setTag(kAlertMobile);
    alert->show();
}

// With a player the tap shows or hides the control bar; without one it starts the video, or asks
// first when not on Wi-Fi.
void DWContentPlayerViewController::tapAction() {
    if (mgr_) {
        if (hideConsole_) ConsoleShow();
        else ConsoleHide();
        return;
    }
    auto orientations = OrientationsManeger::getInstance();
    orientations->setIsWebView(true);
    orientations->setOrientation(true);
    if (isWlan_) initThePlayer();
    else showMobileWarning();
}

void DWContentPlayerViewController::btnPlayAction() {
    if (!mgr_) {
        if (isWlan_) initThePlayer();
        else showMobileWarning();
        return;
    }
    mgr_->playOrPause();
    // Read after the toggle, so the image shows what the next press will do: the pause image while
    // playing, the play image while paused.
    consoleV_->btnPlay->setBackgroundImageForState(
        UIImage::imageNamed(mgr_->isPlaying() ? "playControl_suspend" : "playControl_play"), UIControlStateNormal);
}

void DWContentPlayerViewController::alertViewClickedButtonAtIndex(UIAlertView& alertView, long buttonIndex) {
    // The tag singles out the mobile-data alert; others go to the base class. Button 0 is the
    // cancel button and 1 is the one that continues.
    if (alertView.tag() == kAlertMobile) {
        if (buttonIndex == 1) initThePlayer();
        return;
    }
    BaseViewController::alertViewClickedButtonAtIndex(alertView, buttonIndex);
}

void DWContentPlayerViewController::sldVAction() {
    // loadFinish sets the slider's maximum to the duration in seconds, so its value is already the
    // time to seek to.
    if (mgr_) mgr_->seekWithTime(consoleV_->sldV->value());
}

// The offset is kept in a field, not applied to the bar's frame directly, so that a later layout
// pass does not bring the bar back.
void DWContentPlayerViewController::setConsoleOffset(CGFloat offset) {
    consoleOffset_ = offset;
    UIView::animateWithDurationAnimations(kConsoleSeconds, [this] { layoutVideoArea(); });
}

void DWContentPlayerViewController::ConsoleHide() {
    setConsoleOffset(kConsoleHiddenOffset);
    hideConsole_ = true;
}

void DWContentPlayerViewController::ConsoleShow() {
    setConsoleOffset(0);
    hideConsole_ = false;
}

void DWContentPlayerViewController::btnFullSCRAction() {
    // Full_ still holds the old state here, so it must be flipped after this line. The layout for
    // the new orientation is made in willRotateToInterfaceOrientationDuration.
    UIDevice::currentDevice()->setOrientation(Full_ ? UIDeviceOrientationPortrait : UIDeviceOrientationLandscapeLeft);
    ConsoleHide();
    Full_ = !Full_;
}

void DWContentPlayerViewController::loadFinish() {
    ConsoleHide();
    hideThePlayHud();
    duration_ = 0;
    if (mgr_)
        if (auto item = mgr_->player()->currentItem()) {
            const CMTime d = item->duration();
            // The division is between integers, so the length is cut to whole seconds: 76500 / 600
            // gives 127, not 127.5. A timescale of 0 marks a time without a usable number and
            // would divide by zero; the duration then stays 0.
            if (d.timescale != 0) duration_ = static_cast<float>(static_cast<std::int64_t>(d.value) / d.timescale);
        }
    consoleV_->sldV->setMaximumValue(duration_);
    // The cover has to go so that it does not show around the video.
    imgVplayer_->setImage(nullptr);
    consoleV_->btnPlay->setBackgroundImageForState(UIImage::imageNamed("playControl_suspend"), UIControlStateNormal);
}

// The time is remembered as well as shown, because playBackChangeSeekTime returns to it after an
// interruption.
void DWContentPlayerViewController::playWithTime(float seconds) {
    currentTime_ = seconds;
    consoleV_->sldV->setValue(seconds);
}

// While playback is not ready the spinner shows. Once it is, the spinner goes and, if asked, the
// player seeks to the last reported time.
void DWContentPlayerViewController::playBackChangeSeekTime(bool ready, bool seek) {
    if (!ready) {
        showThePlayHud();
        return;
    }
    hideThePlayHud();
    if (seek && mgr_) mgr_->seekWithTime(currentTime_);
}

// Stops the shared player, then drops both pointers. It may run twice, as when a video ends and
// the screen is then left; the second call finds them null and does nothing.
void DWContentPlayerViewController::tearDownPlayer() {
    if (mgr_) {
        mgr_->stop();
        mgr_->playWithURL("");
    }
    mgr_.reset();
    if (layer_) layer_->removeFromSuperlayer();
    layer_.reset();
}

// With mgr_ gone, the next tap on the restored cover loads the video from the start.
void DWContentPlayerViewController::playFinish() {
    tearDownPlayer();
    setImageWithURLPlaceholderImage(imgVplayer_, coverimg_, UIImage::imageNamed("placeholderImage"));
    ConsoleShow();
    consoleV_->sldV->setValue(0);
}

void DWContentPlayerViewController::loadFail() {
    // The video never became ready: stop waiting, say so, and let the next
    // tap try again from the cover.
    hideThePlayHud();
    playFinish();
    consoleV_->btnPlay->setBackgroundImageForState(UIImage::imageNamed("playControl_play"), UIControlStateNormal);
    showKeyWindowToast(kLoadFailText, 2);
}

// ---- Full screen.

void DWContentPlayerViewController::willRotateToInterfaceOrientationDuration(UIInterfaceOrientation to,
                                                                             double duration) {
    BaseViewController::willRotateToInterfaceOrientationDuration(to, duration);
    if (!blackV_) return;
    // This runs before the rotation, so the interface orientation and the screen bounds are still
    // the old ones. The old height is therefore the width to come: leaving a 568 by 320 landscape
    // screen, H is 320 and the inline video becomes 168.75 high.
    const UIInterfaceOrientation now = interfaceOrientation();
    const CGFloat H = UIScreen::mainScreen()->bounds().size.height;
    auto navigation = navigationController();
    if (UIInterfaceOrientationIsLandscape(now) &&
        UIDevice::currentDevice()->orientation() == UIDeviceOrientationPortrait) {
        if (navigation) navigation->setNavigationBarHiddenAnimated(false, false);
        consoleV_->btnVR->setHidden(!model_ || model_->vrcode.empty());
        fullLayout_ = false;
        videoHeight_ = sixteenByNine(H);
        if (layer_) layer_->setFrame(AVLFrame_);
        consoleV_->btnFullImgV->setHidden(false);
        consoleV_->btnFullImgV->setImage(UIImage::imageNamed("全屏icon"));
        consoleV_->btnFullScreen->setBackgroundImageForState(nullptr, UIControlStateNormal);
        imgVplayer_->layer()->setMasksToBounds(true);
        consoleOffset_ = 0;
    } else if (UIInterfaceOrientationIsPortrait(now)) {
        if (navigation) navigation->setNavigationBarHiddenAnimated(true, false);
        consoleV_->btnVR->setHidden(true);
        fullLayout_ = true;
        // Coming from portrait at 320 by 568, H is 568, so the player is 568 by 319.5. No side
        // margins are taken off, unlike in sixteenByNine.
        fullPlayerSize_ = CGSizeMake(H, static_cast<CGFloat>(static_cast<float>(H) * 9.0f / 16.0f));
        consoleV_->btnFullImgV->setHidden(true);
        consoleV_->btnFullScreen->setBackgroundImageForState(UIImage::imageNamed("缩小icon"), UIControlStateNormal);
        if (layer_) {
            // The inline frame is saved before it is overwritten, since the way back to portrait
            // restores it from here.
            AVLFrame_ = layer_->frame();
            layer_->setFrame(CGRectMake(0, 0, fullPlayerSize_.width, fullPlayerSize_.height));
        }
        imgVplayer_->layer()->setMasksToBounds(false);
        consoleOffset_ = 0;
    } else {
        // Other changes, such as from one landscape side to the other, keep the layout as it is.
        return;
    }
    layoutVideoArea();
}

// ---- The other screens.

void DWContentPlayerViewController::btnVRAction() {
    if (!model_) return;  // nothing to open before the reply
    auto detail = std::make_shared<VideoViewController>();
    detail->picModel = model_;
    if (auto navigation = navigationController()) navigation->pushViewControllerAnimated(detail, true);
}

void DWContentPlayerViewController::gotoPictures() {
    // Pictures do not open from full screen or before a reply. The new screen gets just the set's
    // identifier and no model, so it shows no bar buttons.
    if (Full_ || !model_) return;
    auto pictures = std::make_shared<DWContentAndPicViewController>();
    pictures->infoId = model_->atlas;
    if (auto navigation = navigationController()) navigation->pushViewControllerAnimated(pictures, true);
}
