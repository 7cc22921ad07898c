/*
 * Shows a star's page: a header with the star's picture and follow button over a list of the
 * star's videos, with play-all and download-all; the star row used in lists is here too.
 * SuperStarVC::refreshData fetches the videos and the star's follow state, and the header, cells,
 * playback and downloads work from what it stored. Actions that need a decision raise an alert
 * whose tag tells alertViewClickedButtonAtIndex how to go on. Follow requests from header and row
 * share postFollow, and their controls change when the reply has come, not at the tap.
 */
#include "app/browse/SuperStar.h"

#include "app/browse/BrowseLayout.h"
#include "app/media/screens/VRPlayerViewController.h"
#include "app/media/screens/VideoViewController.h"
#include "app/browse/ItemRouting.h"
#include "app/browse/ListCells.h"
#include "app/download/DownloadManager.h"
#include "app/frame/AppDelegate.h"
#include "app/frame/CustomTabBarController.h"
#include "app/frame/OrientationsManeger.h"
#include "app/frame/AccountScreens.h"
#include "app/models/ColumnModel.h"
#include "app/models/ItemKind.h"
#include "app/service/GLT.h"
#include "app/service/MRUserInfo.h"
#include "app/service/NetWorkUtil.h"
#include "app/service/ServiceActions.h"
#include "app/service/UIKitCategories.h"
#include "app/service/Utils.h"
#include "platform/foundation/KeyedArchive.h"
#include "platform/foundation/NSDate.h"
#include "platform/foundation/NSFileManager.h"
#include "platform/foundation/StringFormat.h"
#include "platform/net/ImageLoader.h"
#include "platform/net/uikit/UIImageViewImageLoading.h"
#include "platform/uikit/RefreshControls.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIColor.h"
#include "platform/uikit/UIDevice.h"
#include "platform/uikit/UIFont.h"
#include "platform/uikit/UIImage.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UIWindow.h"

using namespace browse;

namespace {

// More than a caption: StarView::followEvent compares the button's title with it to learn whether
// the star is followed, so setting and testing must use this one constant.
constexpr const char* kFollowed = "已关注";
// SuperStarVC's alert handler tells its alerts apart by these tags, so they must stay distinct.
// The header and the star row pass 0 and do not look at the tag.
constexpr long kAlertDownload = 1, kAlertSignIn = 100, kAlertViewing = 200, kAlertEmpty = 10;

bool signedIn() { return MRUserInfo::sharedMRUserInfo()->isAreadyLoggin(); }

// A plain view cannot present a screen, so the header and the row borrow the tab bar controller.
// Null when the application delegate is of another class, which presentStarLogin accepts.
std::shared_ptr<UIViewController> tabbarHost() {
    auto app = std::dynamic_pointer_cast<AppDelegate>(UIApplication::sharedApplication()->delegate());
    return app ? std::static_pointer_cast<UIViewController>(app->tabbarVC()) : nullptr;
}

// Where a downloaded video lies, named as the download manager names its
// files (the address without its query, a made name for an odd one, a mark
// for a clash) rather than by the address's raw last component: a file the
// manager wrote must be found here, or play-all would stream a video that
// is on the device. Nothing for no address or no file.
std::string downloadedFile(const std::string& videocode, const std::string& url4k) {
    if (url4k.empty()) return {};
    // A throwaway record carrying just the code and the address, so that the manager can work out
    // the path.
    auto item = std::make_shared<DownloadModel>();
    item->setVideocode(videocode);
    item->setVideoUrl(url4k);
    const std::string path = DownloadManager::sharedDownloadManager()->downloadedFilePath(item);
    bool directory = false;
    // The call fills the directory flag before && reads it; a directory at that path does not
    // count as a video.
    return NSFileManager::defaultManager()->fileExistsAtPathIsDirectory(path, &directory) && !directory ? path
                                                                                                        : std::string();
}

// One follow or unfollow of the star; the reply's "fanscount" on success.
void postFollow(bool follow, const std::string& colid, std::function<void(const std::string& fans)> done,
                std::function<void()> failed, const NetWorkUtil::Caller& caller) {
    Value parameters = Value::dict({{ServiceParameter::artisterid, colid}});
    // Follow and unfollow differ in the action address alone. The caller goes along with the
    // request, and the HUD is off.
    NetWorkUtil::postJSONWithUrlParametersSuccessFailShowHud(
        serviceActionAddress(follow ? ServiceActions::Follow : ServiceActions::CancelFollow), parameters,
        [done](const Value& reply) { done(reply["fanscount"].stringValue()); }, std::move(failed), false, caller);
}

}  // namespace

// The cancel button has index 0 and the login button index 1, which is why the delegates here act
// on index 1.
void showStarSignInPrompt(const std::shared_ptr<UIAlertViewDelegate>& delegate, long tag) {
    auto alert =
        std::make_shared<UIAlertView>("提示", "请先登录才能操作哦", delegate, "取消", std::vector<std::string>{"登录"});
    alert->setTag(tag);
    alert->show();
}

// With no host, or no screen from makeSignIn, nothing is shown and the caller need not check.
void presentStarLogin(const std::shared_ptr<UIViewController>& host) {
    if (!host) return;
    if (auto signIn = AccountScreens::makeSignIn(0)) host->presentViewControllerAnimatedCompletion(signIn, true);
}

// The header.

std::shared_ptr<StarView> StarView::instanceStarView() {
    // build() runs once the view has a shared owner, since it registers the view as target of its
    // buttons.
    auto view = std::make_shared<StarView>(CGRectMake(0, 0, screenWidth(), 189));
    view->build();
    return view;
}

StarView::StarView(CGRect frame) : UIView(frame) {}

// Makes the parts without frames; layoutSubviews places them, because the page resizes the header
// after it is made. allSeeBtn_ gets no action here: the page attaches its own.
void StarView::build() {
    setBackgroundColor(UIColor::whiteColor());
    headView_ = std::make_shared<UIImageView>();
    headView_->setContentMode(UIViewContentModeScaleAspectFill);
    headView_->setClipsToBounds(true);
    addSubview(headView_);
    likeLabel_ = std::make_shared<UILabel>();
    likeLabel_->setFont(UIFont::systemFontOfSize(13));
    likeLabel_->setTextColor(UIColor::whiteColor());
    addSubview(likeLabel_);
    followBtn_ = UIButton::buttonWithType(UIButtonTypeCustom);
    followBtn_->setTitleColorForState(UIColor::whiteColor(), UIControlStateNormal);
    followBtn_->setBackgroundColor(rgb(6, 131, 240));
    followBtn_->titleLabel()->setFont(UIFont::systemFontOfSize(13));
    followBtn_->layer()->setCornerRadius(12);
    followBtn_->addTargetActionForControlEvents(sharedAs<StarView>(), &StarView::followEvent,
                                                UIControlEventTouchUpInside);
    addSubview(followBtn_);
    allSeeBtn_ = UIButton::buttonWithType(UIButtonTypeCustom);
    allSeeBtn_->setTitleForState("播放全部", UIControlStateNormal);
    allSeeBtn_->setTitleColorForState(rgb(6, 131, 240), UIControlStateNormal);
    allSeeBtn_->setBackgroundColor(UIColor::whiteColor());
    allSeeBtn_->titleLabel()->setFont(UIFont::systemFontOfSize(13));
    allSeeBtn_->layer()->setCornerRadius(12);
    addSubview(allSeeBtn_);
    downloadBtn_ = UIButton::buttonWithType(UIButtonTypeCustom);
    downloadBtn_->setImageForState(UIImage::imageNamed("down_all"), UIControlStateNormal);
    downloadBtn_->addTargetActionForControlEvents(sharedAs<StarView>(), &StarView::downloadAll,
                                                  UIControlEventTouchUpInside);
    addSubview(downloadBtn_);
}

// The lower controls hang from the bottom right, so the same code serves a header 189 or 350 high.
// At 320 by 189, play-all spans x 144 to 220 and follow 230 to 306, both from y 153.
void StarView::layoutSubviews() {
    const CGRect b = bounds();
    headView_->setFrame(b);
    likeLabel_->setFrame(CGRectMake(15, b.size.height - 34, 160, 24));
    followBtn_->setFrame(CGRectMake(b.size.width - 90, b.size.height - 36, 76, 26));
    allSeeBtn_->setFrame(CGRectMake(b.size.width - 176, b.size.height - 36, 76, 26));
    downloadBtn_->setFrame(CGRectMake(b.size.width - 34, 10, 24, 24));
}

// Null clears the model but leaves the last star on view. The model is shared, not copied, so a
// count written by followEvent is seen by the page as well.
void StarView::setColumnModel(const std::shared_ptr<ColumnModel>& model) {
    columnModel_ = model;
    if (!model) return;
    setImageWithURLPlaceholderImage(headView_, model->coverimg, UIImage::imageNamed("placeholderImage"));
    likeLabel_->setText(model->likestotal);
    followBtn_->setTitleForState(model->isfollow ? kFollowed : "+ 关注", UIControlStateNormal);
}

void StarView::followEvent(const std::shared_ptr<UIButton>&) {
    if (!columnModel_) return;
    const bool following = followBtn_->titleForState(UIControlStateNormal) == kFollowed;
    // Sign-in is asked for when following; an unfollow is sent without the prompt.
    if (!following && !signedIn()) return showStarSignInPrompt(sharedAs<StarView>(), 0);
    std::weak_ptr<StarView> weak = sharedAs<StarView>();
    postFollow(
        !following, columnModel_->colid,
        [weak, following](const std::string& fans) {
            auto self = weak.lock();
            if (!self) return;
            // The title flips on the reply, so after a failed request it still shows the old state
            // and the next tap tries the same thing again.
            self->followBtn_->setTitleForState(following ? "+ 关注" : kFollowed, UIControlStateNormal);
            self->likeLabel_->setText(fans);
            // Tested again, since setColumnModel may have cleared the model while the request ran.
            if (self->columnModel_) self->columnModel_->likestotal = fans;
        },
        [] {}, sharedAs<StarView>());
}

void StarView::downloadAll(const std::shared_ptr<UIButton>&) {
    // The page holds the header and the header holds the page weakly, so neither keeps the other
    // alive; with the page gone the tap does nothing.
    if (auto delegate = delegate_.lock()) delegate->downloadAllVideo();
}

void StarView::alertViewClickedButtonAtIndex(UIAlertView&, long buttonIndex) {
    if (buttonIndex == 1) presentStarLogin(tabbarHost());
}

// The star row.

std::shared_ptr<SuperStarTableCell> SuperStarTableCell::cellWithWidth(CGFloat width) {
    // Stands in for loading from a nib: awakeFromNib is called by hand, and without it the picture
    // stays square and the follow button has no action.
    auto cell = std::make_shared<SuperStarTableCell>(width);
    cell->awakeFromNib();
    return cell;
}

// Lays the row out once, for the given width and a height of 90. At 320 the name runs from x 90 to
// 220 and the follow button from 235 to 305, leaving a gap of 15 between them.
SuperStarTableCell::SuperStarTableCell(CGFloat width) : UITableViewCell(UITableViewCellStyleDefault, kReuseIdentifier) {
    setFrame(CGRectMake(0, 0, width, 90));
    contentView()->setFrame(CGRectMake(0, 0, width, 90));
    auto grey = rgb(140, 140, 140);
    auto makeLabel = [&](CGRect frame, CGFloat size, const std::shared_ptr<UIColor>& color) {
        auto l = std::make_shared<UILabel>(frame);
        l->setFont(TextFont::fontNameSize("FZLanTingHeiS-R-GB", size));
        l->setTextColor(color);
        contentView()->addSubview(l);
        return l;
    };
    headView_ = std::make_shared<UIImageView>(CGRectMake(15, 15, 60, 60));
    contentView()->addSubview(headView_);
    nameLabel_ = makeLabel(CGRectMake(90, 18, width - 190, 20), 13, UIColor::blackColor());
    engNameLabel_ = makeLabel(CGRectMake(90, 18, 0, 0), 10, grey);
    cityLabel_ = makeLabel(CGRectMake(90, 42, width - 190, 16), 10, grey);
    countryLabel_ = makeLabel(CGRectMake(90, 42, 0, 0), 10, grey);
    liketotalLabel_ = makeLabel(CGRectMake(90, 60, 90, 16), 10, grey);
    eyeImgView_ = std::make_shared<UIImageView>(UIImage::imageNamed("icon_views"));
    eyeImgView_->setFrame(CGRectMake(180, 62, 16, 12));
    contentView()->addSubview(eyeImgView_);
    viewLabel_ = makeLabel(CGRectMake(200, 60, 90, 16), 10, grey);
    followBtn_ = UIButton::buttonWithType(UIButtonTypeCustom);
    followBtn_->setFrame(CGRectMake(width - 85, 30, 70, 28));
    followBtn_->setBackgroundImageForState(UIImage::imageNamed("btn_follow"), UIControlStateNormal);
    followBtn_->setBackgroundImageForState(UIImage::imageNamed("btn_follow_selected"), UIControlStateSelected);
    contentView()->addSubview(followBtn_);
    guanzhuLabel_ = std::make_shared<UILabel>(followBtn_->bounds());
    guanzhuLabel_->setFont(TextFont::fontNameSize("FZLanTingHeiS-R-GB", 11));
    guanzhuLabel_->setTextAlignment(NSTextAlignmentCenter);
    guanzhuLabel_->setTextColor(rgb(6, 131, 240));
    // The label covers the whole button; if it took touches itself, taps would not reach the
    // button beneath.
    guanzhuLabel_->setUserInteractionEnabled(false);
    followBtn_->addSubview(guanzhuLabel_);
}

void SuperStarTableCell::awakeFromNib() {
    // Half the width of 60 gives a radius of 30, a circle; the clipping on the next line is what
    // cuts the picture to it.
    headView_->layer()->setCornerRadius(headView_->bounds().size.width / 2);
    headView_->setClipsToBounds(true);
    followBtn_->addTargetActionForControlEvents(sharedAs<SuperStarTableCell>(), &SuperStarTableCell::followEvent,
                                                UIControlEventTouchUpInside);
}

// The button's selected state set here is what followEvent later reads as the follow state, so the
// button and the caption must be set together.
void SuperStarTableCell::setColumnModel(const std::shared_ptr<ColumnModel>& model) {
    columnModel_ = model;
    if (!model) return;
    setImageWithURLPlaceholderImage(headView_, model->videoimg, UIImage::imageNamed("img_header_photo_unlogin"),
                                    ImageLoadLowPriority);
    nameLabel_->setText(model->columnname);
    cityLabel_->setText(model->columnintro);
    liketotalLabel_->setText(model->likestotal);
    viewLabel_->setText(model->viewstotal);
    followBtn_->setSelected(model->isfollow);
    guanzhuLabel_->setText(model->isfollow ? kFollowed : "关注");
}

void SuperStarTableCell::followEvent(const std::shared_ptr<UIButton>&) {
    if (!columnModel_) return;
    // Locked so that a second tap cannot send a second request before the reply. Each way out from
    // here has to unlock it: the prompt, the success and the failure.
    followBtn_->setUserInteractionEnabled(false);
    const bool following = followBtn_->isSelected();
    if (!following && !signedIn()) {
        showStarSignInPrompt(sharedAs<SuperStarTableCell>(), 0);
        followBtn_->setUserInteractionEnabled(true);
        return;
    }
    std::weak_ptr<SuperStarTableCell> weak = sharedAs<SuperStarTableCell>();
    postFollow(
        !following, columnModel_->colid,
        [weak, following](const std::string& fans) {
            auto self = weak.lock();
            if (!self) return;
            self->followBtn_->setSelected(!following);
            self->guanzhuLabel_->setText(following ? "关注" : kFollowed);
            self->liketotalLabel_->setText(fans);
            // The row's model takes the new state too, so that filling the row from it again does
            // not bring back the old one.
            if (self->columnModel_) {
                self->columnModel_->likestotal = fans;
                self->columnModel_->isfollow = !following;
            }
            self->followBtn_->setUserInteractionEnabled(true);
            // Told last, when the model is up to date. The cell's tag is handed over as the index,
            // so the list has to keep the tag equal to the row.
            if (auto delegate = self->delegate_.lock()) delegate->replaceModelAtIndex(self->tag());
        },
        [weak] {
            // A failure restores nothing but the touch: caption, count and model were not changed
            // yet.
            if (auto self = weak.lock()) self->followBtn_->setUserInteractionEnabled(true);
        },
        sharedAs<SuperStarTableCell>());
}

void SuperStarTableCell::alertViewClickedButtonAtIndex(UIAlertView&, long buttonIndex) {
    if (buttonIndex == 1) presentStarLogin(tabbarHost());
}

// The page.

std::shared_ptr<ColumnModel> SuperStarVC::columnModelForItem(const Value& item) {
    // The list's items are videos, while cells and routing read the column fields. So videoname is
    // put into columnname and videocode into colid: an item with videocode "v1" gives a model with
    // colid "v1".
    auto model = ColumnModel::objectWithKeyValues(item);
    model->columnname = item["videoname"].stringValue();
    model->colid = item["videocode"].stringValue();
    return model;
}

// Made on first use and wired to the page: the download button comes back through the delegate,
// play-all through a target of its own.
std::shared_ptr<StarView> SuperStarVC::starView() {
    if (!starView_) {
        starView_ = StarView::instanceStarView();
        starView_->setDelegate(sharedAs<SuperStarVC>());
        starView_->setFrame(CGRectMake(0, 0, screenWidth(), onPad() ? 350 : 189));
        starView_->allSeeBtn()->addTargetActionForControlEvents(sharedAs<SuperStarVC>(), &SuperStarVC::seeAllVideo,
                                                                UIControlEventTouchUpInside);
    }
    return starView_;
}

void SuperStarVC::viewDidLoad() {
    BaseViewController::viewDidLoad();
    setCloseBtn("nav_back");
    table_view_ = std::make_shared<UITableView>(view()->bounds(), UITableViewStylePlain);
    table_view_->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    table_view_->setDataSource(sharedAs<SuperStarVC>());
    table_view_->setDelegate(sharedAs<SuperStarVC>());
    table_view_->setSeparatorStyle(UITableViewCellSeparatorStyleNone);
    view()->addSubview(table_view_);
    // The page owns the table, the table its refresh header and that the block; a strong reference
    // in the block would close the circle and the page would never be freed.
    std::weak_ptr<SuperStarVC> weak = sharedAs<SuperStarVC>();
    auto header = RefreshHeader::headerWithRefreshingBlock([weak] {
        if (auto self = weak.lock()) self->refreshData();
    });
    header->setAutomaticallyChangeAlpha(true);
    setRefreshHeader(table_view_, header);
    table_view_->setTableHeaderView(starView());
    // The model is expected before the view loads. Title and header show what it already holds
    // until the reply refines it; a columnname "A" gives the title "A专题".
    if (columnModel_) {
        setTitle(NSString::stringWithFormat("%@专题", columnModel_->columnname));
        starView()->setColumnModel(columnModel_);
    }
    // Comes last: the refresh it starts leads to refreshData, which finds the header through
    // table_view_ in order to end it.
    header->beginRefreshing();
}

void SuperStarVC::refreshData() {
    std::weak_ptr<SuperStarVC> weak = sharedAs<SuperStarVC>();
    // Shared by success and failure, so the refresh header stops spinning either way. It does
    // nothing once the page is gone.
    auto endRefreshing = [weak] {
        auto self = weak.lock();
        if (self)
            if (auto header = refreshHeader(self->table_view_)) header->endRefreshing();
    };
    Value parameters = Value::dict({{ServiceParameter::colid, columnModel_ ? columnModel_->colid : std::string()}});
    NetWorkUtil::postJSONWithUrlParametersSuccessFailShowHud(
        serviceActionAddress(ServiceActions::ColumnInfo), parameters,
        [weak, endRefreshing](const Value& reply) {
            auto self = weak.lock();
            if (!self) return;
            // A missing or malformed "videolist" becomes an empty array, so the row count and the
            // lookups by row work on an array in any case.
            self->arrayList_ = reply["videolist"].isArray() ? reply["videolist"] : Value::array();
            self->table_view_->reloadData();
            endRefreshing();
            // The list is useful without a star, the header is not, so this check comes after the
            // reload.
            if (!self->columnModel_) return;
            const Value& info = reply["artistinfo"];
            // The follow state and the picture are taken from the reply; the like count stays as
            // the model had it. Setting the model again is what redraws the header.
            self->columnModel_->isfollow = info["isfollow"].boolValue();
            self->columnModel_->coverimg = info["photo"].stringValue();
            self->starView()->setColumnModel(self->columnModel_);
        },
        endRefreshing, false, sharedAs<SuperStarVC>());
}

void SuperStarVC::seeAllVideo(const std::shared_ptr<UIButton>&) { getVieoDetail(); }

void SuperStarVC::getVieoDetail() {
    // Emptied first: a run broken off by the sign-in prompt leaves part of a list behind, which
    // must not mix into the next one.
    videoUrlArray_.clear();
    for (const Value& item : arrayList_.arrayValue()) {
        auto model = ColumnModel::objectWithKeyValues(item);
        // One item that needs a login stops the whole run at the prompt, before anything is
        // played.
        if (model->isneedlogin && !signedIn()) {
            showStarSignInPrompt(sharedAs<SuperStarVC>(), kAlertSignIn);
            return;
        }
        const std::string file = downloadedFile(item["videocode"].stringValue(), model->videourl4k);
        if (!file.empty()) videoUrlArray_.push_back("file://" + file);
        else if (itemKindOf(model->infotype) != ItemKind::WebPage) videoUrlArray_.push_back(model->videourl);
    }
    switch (Utils::isConnectionAvailable()) {
    case kNetworkKindNone: return;
    case kNetworkKindMobile: {
        auto alert =
            std::make_shared<UIAlertView>("提示", "您现在使用的是移动网络，继续观看可能产生超额流量费用。",
                                          sharedAs<SuperStarVC>(), "取消观看", std::vector<std::string>{"继续观看"});
        // The collected addresses wait in videoUrlArray_ while the alert is up; this tag leads the
        // answer back to play().
        alert->setTag(kAlertViewing);
        alert->show();
        return;
    }
    default: play();
    }
}

// Reached directly or from the mobile-data alert, and relies on getVieoDetail having filled
// videoUrlArray_ just before.
void SuperStarVC::play() {
    if (videoUrlArray_.empty()) {
        // No delegate: the alert informs and its button leads nowhere.
        auto alert = std::make_shared<UIAlertView>("提示", "该专题暂无可观看视频", nullptr, "确定");
        alert->setTag(kAlertEmpty);
        alert->show();
        return;
    }
    OrientationsManeger::getInstance()->setOrientation(true);
    auto player = std::make_shared<VRPlayerViewController>();
    player->setUrlStr_Arr(videoUrlArray_);
    presentViewControllerAnimatedCompletion(player, true);
}

// Serves the header's button, through the delegate, and the one above the list. Sign-in is settled
// before the network, so a signed-out user is not asked about data charges first.
void SuperStarVC::downloadAllVideo() {
    if (!signedIn()) return showStarSignInPrompt(sharedAs<SuperStarVC>(), kAlertSignIn);
    if (Utils::isConnectionAvailable() != kNetworkKindWiFi) {
        auto alert =
            std::make_shared<UIAlertView>("提示", "您现在使用的是移动网络，继续下载可能产生超额流量费用。",
                                          sharedAs<SuperStarVC>(), "取消下载", std::vector<std::string>{"继续下载"});
        alert->setTag(kAlertDownload);
        alert->show();
        return;
    }
    queueAll(false);
}

// The index counts skipped items too, so it remains the item's position in arrayList_. overMobile
// is true when the user has accepted mobile data in the alert.
void SuperStarVC::queueAll(bool overMobile) {
    long index = 0;
    for (const Value& item : arrayList_.arrayValue()) {
        if (infotypeValue(item["infotype"].stringValue()) != 2) downloadVideoAtIndex(item, index, overMobile);
        ++index;
    }
}

// Copies the item into a download record and hands it to the manager unless the video is known
// already. The checks come before any change, so asking for all videos twice does not queue one
// twice.
void SuperStarVC::downloadVideoAtIndex(const Value& item, long index, bool overMobile) {
    auto model = std::make_shared<DownloadModel>();
    model->setVideoName(item["videoname"].stringValue());
    model->setVideoimg(item["videoimg"].stringValue());
    model->setVideocode(item["videocode"].stringValue());
    model->setVideoUrl(item["videourl4k"].stringValue());
    // Skipped when already downloading ("download") or downloaded ("downloadFinish").
    auto manager = DownloadManager::sharedDownloadManager();
    // Compares the key of each record, the video code, and ignores the record itself.
    const auto recorded = [&](const DownloadManager::DownDic& records) {
        for (const auto& [code, record] : records)
            if (code == model->videocode()) return true;
        return false;
    };
    // The running downloads are in memory and tested first; the archive of finished ones is read
    // and decoded only when that finds nothing.
    if (recorded(manager->downDic()) ||
        recorded(NSKeyedUnarchiver::decodeDictionaryOfClass<DownloadModel>(Utils::loadDataFrom("downloadFinish"))))
        return;
    // Catches a file that is on the device although neither record names it.
    if (!downloadedFile(model->videocode(), model->videoUrl()).empty()) return;
    if (index == 0)
        if (auto window = UIApplication::sharedApplication()->keyWindow())
            GLT::showPlainToast(window, "开始下载,请在我的下载查看");
    // Whole seconds as text: "%.f" rounds, so 1700000000.6 becomes "1700000001".
    model->setStartTime(NSString::stringWithFormat("%.f", NSDate::date().timeIntervalSince1970()));
    // Set before the record goes to the manager, which gets the user's consent with it. On WiFi
    // the field is left as created.
    if (overMobile) model->setWwanDown("yes");
    manager->downLoadNewVideo(model);
}

void SuperStarVC::touchEvent(const std::shared_ptr<UIButton>& sender) {
    // The tag is the row written when the cell was filled. No sender gives -1, and a refresh may
    // have shortened the list since, so a tag of 5 with three items left is ignored.
    const long row = sender ? sender->tag() : -1;
    if (row < 0 || row >= static_cast<long>(arrayList_.count())) return;
    openColumnItem(sharedAs<SuperStarVC>(), sharedAs<SuperStarVC>(),
                   columnModelForItem(arrayList_.objectAtIndex(static_cast<std::size_t>(row))));
}

void SuperStarVC::alertViewClickedButtonAtIndex(UIAlertView& alertView, long buttonIndex) {
    // Index 0 is the cancel button in each alert that has this page as its delegate.
    if (buttonIndex != 1) return;
    switch (alertView.tag()) {
    // The consent covers the whole list, so the items are queued without asking about the network
    // again.
    case kAlertDownload: queueAll(true); break;
    case kAlertSignIn: presentStarLogin(sharedAs<SuperStarVC>()); break;
    case kAlertViewing: play(); break;
    default: break;
    }
}

long SuperStarVC::tableViewNumberOfRowsInSection(UITableView&, long) { return static_cast<long>(arrayList_.count()); }

std::shared_ptr<UITableViewCell> SuperStarVC::tableViewCellForRowAtIndexPath(UITableView& tableView,
                                                                             const NSIndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<ColumnTableCell>(tableView.dequeueReusableCellWithIdentifier("ColumnCell"));
    // The size must agree with tableViewHeightForRowAtIndexPath, or the cell's contents would not
    // fit its row.
    if (!cell) cell = ColumnTableCell::cellWithSize(CGSizeMake(tableView.bounds().size.width, onPad() ? 420 : 252));
    const long row = indexPath.row();
    cell->setColumnModel(columnModelForItem(arrayList_.objectAtIndex(static_cast<std::size_t>(row))));
    // A reused cell still carries the row it had before, and touchEvent opens whatever row the tag
    // says.
    cell->cellButton()->setTag(row);
    cell->cellButton()->removeActionsForControlEvents(this, "", UIControlEventTouchUpInside);
    cell->cellButton()->addTargetActionForControlEvents(sharedAs<SuperStarVC>(), &SuperStarVC::touchEvent,
                                                        UIControlEventTouchUpInside);
    return cell;
}

CGFloat SuperStarVC::tableViewHeightForRowAtIndexPath(UITableView&, const NSIndexPath&) { return onPad() ? 420 : 252; }

// The contents of the header view are centred on y = 20, the middle of this height; change the two
// together.
CGFloat SuperStarVC::tableViewHeightForHeaderInSection(UITableView&, long) { return 40; }

// Built anew on each request, so after a reload the count matches the list.
std::shared_ptr<UIView> SuperStarVC::tableViewViewForHeaderInSection(UITableView&, long) {
    const CGFloat W = screenWidth();
    auto header = std::make_shared<UIView>(CGRectMake(0, 0, W, 30));
    header->setBackgroundColor(UIColor::whiteColor());
    auto count = std::make_shared<UILabel>(CGRectMake(15, 0, W, 14));
    count->setFont(UIFont::systemFontOfSize(13));
    count->setTextColor(UIColor::grayColor());
    // %lu reads an unsigned long, hence the cast.
    count->setText(NSString::stringWithFormat("热门视频（%lu）", static_cast<unsigned long>(arrayList_.count())));
    count->setCenter(CGPointMake(count->center().x, 20));
    header->addSubview(count);

    auto button = UIButton::buttonWithType(UIButtonTypeCustom);
    button->setFrame(CGRectMake(W - 80, 0, 100, 30));
    auto icon = std::make_shared<UIImageView>(UIImage::imageNamed("down_all"));
    // 14 high from y 13, so its middle is at 20, level with the two labels.
    icon->setFrame(CGRectMake(0, 13, 14, 14));
    button->addSubview(icon);
    auto text = std::make_shared<UILabel>();
    text->setFont(UIFont::systemFontOfSize(13));
    text->setTextColor(rgb(6, 131, 240));
    text->setText("下载全部");
    // Measures the text first, because the frame below is computed from that size: a height of 16
    // puts the label at y = 12.
    text->sizeToFit();
    text->setFrame(
        CGRectMake(18, 20 - text->frame().size.height / 2, text->frame().size.width, text->frame().size.height));
    button->addSubview(text);
    button->addTargetActionForControlEvents(sharedAs<SuperStarVC>(), &SuperStarVC::downloadAllVideo,
                                            UIControlEventTouchUpInside);
    header->addSubview(button);
    return header;
}

void SuperStarVC::tableViewDidSelectRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) {
    // Done before the checks, so the row does not stay highlighted when nothing opens.
    tableView.deselectRowAtIndexPathAnimated(indexPath, true);
    auto model = columnModelForItem(arrayList_.objectAtIndex(static_cast<std::size_t>(indexPath.row())));
    auto navigation = navigationController();
    // Without a code there is no video to ask for, and without a navigation controller nowhere to
    // push the page.
    if (!navigation || model->colid.empty()) return;
    // Opened as the personal lists open a video: the page is not told of a
    // like there; only screens opened by the cell button are.
    auto detail = std::make_shared<VideoViewController>();
    // Handed over before the push, so the page has its model when its view loads.
    detail->columnModel = model;
    navigation->pushViewControllerAnimated(detail, true);
}
