/*
 * Shows one video with its cover, title, description and comments, and starts the VR player for
 * it. The screen opens from one of three list records, asks the service for the details, and on
 * their arrival asks for the first page of comments; later pages come through the table's footer.
 * The details in videoModel_ decide what plays and whether a sign-in is needed, so the play button
 * does nothing until they, or a substitute made from the list record, are there. The play address
 * reaches the player through the shared Video object.
 */
#include "app/media/screens/VideoViewController.h"

#include "app/download/DownloadManager.h"
#include "app/frame/OrientationsManeger.h"
#include "app/frame/AccountScreens.h"
#include "app/media/screens/ContentBarButtons.h"
#include "app/media/screens/ContentDetailCells.h"
#include "app/media/screens/VRPlayerViewController.h"
#include "app/media/screens/Video.h"
#include "app/service/MRUserInfo.h"
#include "app/service/NetWorkUtil.h"
#include "app/service/ServiceActions.h"
#include "app/service/Utils.h"
#include "platform/foundation/NSFileManager.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/net/uikit/UIImageViewImageLoading.h"
#include "platform/uikit/RefreshControls.h"
#include "platform/uikit/UIColor.h"
#include "platform/uikit/UIGestureRecognizerKinds.h"
#include "platform/uikit/UIImage.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UIScreen.h"

namespace {

constexpr long kCommentsPerPage = 10;
constexpr long kFixedRows = 3;  // title, description, comment input

CGSize screenSize() { return UIScreen::mainScreen()->bounds().size; }

bool userSignedIn() { return MRUserInfo::sharedMRUserInfo()->isAreadyLoggin(); }

}  // namespace

// The sign-in rule comes first, so even a downloaded file does not play for a signed-out user when
// the video needs one. After that a file plays on any network or none; without a file, Wi-Fi
// plays, mobile asks and anything else gives Nothing. Example: no sign-in needed, no file and a
// mobile network give AskMobile, but the same with a file gives Play.
PlayDecision playDecision(bool needsSignIn, bool signedIn, bool fileExists, int networkKind) {
    if (needsSignIn && !signedIn) return PlayDecision::SignIn;
    if (fileExists || networkKind == kNetworkKindWiFi) return PlayDecision::Play;
    if (networkKind == kNetworkKindMobile) return PlayDecision::AskMobile;
    return PlayDecision::Nothing;
}

void VideoViewController::viewDidLoad() {
    BaseViewController::viewDidLoad();
    setTitle("");
    setCloseBtn("nav_back");
    const CGSize screen = screenSize();

    std::string playtime;
    bool praised = false;
    // The first record set wins, in this order. A column's id serves as its video code. A picModel
    // gives neither name, cover nor play time, so the first two wait for loadDetail and the time
    // label stays blank.
    if (recommendModel) {
        coverimg_ = recommendModel->videoimg;
        videocode_ = recommendModel->videocode;
        videoname_ = recommendModel->videoname;
        playtime = recommendModel->playtime;
        praised = recommendModel->ispraises;
    } else if (columnModel) {
        coverimg_ = columnModel->videoimg;
        videocode_ = columnModel->colid;
        videoname_ = columnModel->columnname;
        playtime = columnModel->playtime;
        praised = columnModel->ispraises;
    } else if (picModel) {
        videocode_ = picModel->vrcode;
        praised = picModel->ispraises;
    }

    zanBtn_ = std::make_shared<ZanButton>(CGRectZero);
    zanBtn_->awakeFromNib();
    zanBtn_->videocode = videocode_;
    auto blue = UIImage::imageNamed("icon_videodetail_praise_blue");
    zanBtn_->setImageForState(blue, UIControlStateSelected);
    zanBtn_->setImageForState(UIImage::imageNamed("icon_videodetail_praise_grey"), UIControlStateNormal);
    if (blue) zanBtn_->setFrame(CGRectMake(0, 0, blue->size().width, blue->size().height));
    // The praise button, the footer and the tap recogniser are kept by this screen, so their
    // blocks hold it weakly; a shared pointer in them would form a cycle that never frees it.
    std::weak_ptr<VideoViewController> weak = sharedAs<VideoViewController>();
    zanBtn_->zanComplete = [weak](const Value& total) {
        auto self = weak.lock();
        if (!self) return;
        const std::string likes = total.stringValue();
        if (self->recommendModel) self->recommendModel->ispraises = true, self->recommendModel->likestotal = likes;
        if (self->columnModel) self->columnModel->ispraises = true, self->columnModel->likestotal = likes;
        if (self->picModel) self->picModel->ispraises = true, self->picModel->likestotal = likes;
        if (auto d = self->delegate.lock()) d->hasZanRefresh();
    };
    zanBtn_->setSelected(praised);
    // With a picModel there is nothing to build the buttons from yet; loadDetail makes them from
    // the service's answer and sets the bar again.
    if (recommendModel) buildBarButtons(recommendModel);
    else if (columnModel) buildBarButtons(columnModel);
    setBarItems();

    // The cover is half as high as the screen is wide. On a 320-point screen it is 320 x 160, the
    // table starts at 160, the time label sits at x 230, y 136, and the play button is centred at
    // 160, 80.
    videoImgView_ = std::make_shared<UIImageView>(CGRectMake(0, 0, screen.width, screen.width / 2));
    // Image views ignore touches by default, and the play button is a subview of this one.
    videoImgView_->setUserInteractionEnabled(true);
    view()->addSubview(videoImgView_);
    videoTimeLabel_ = std::make_shared<UILabel>(CGRectMake(screen.width - 90, screen.width / 2 - 24, 80, 20));
    videoTimeLabel_->setTextColor(UIColor::whiteColor());
    videoTimeLabel_->setTextAlignment(NSTextAlignmentRight);
    videoTimeLabel_->setText(playtime);
    view()->addSubview(videoTimeLabel_);

    table_view_ = std::make_shared<UITableView>(
        CGRectMake(0, screen.width / 2, screen.width, view()->frame().size.height - screen.width / 2),
        UITableViewStylePlain);
    table_view_->setDataSource(sharedAs<VideoViewController>());
    table_view_->setDelegate(sharedAs<VideoViewController>());
    table_view_->registerClassForCellReuseIdentifier<TitleTableViewCell>("TitleCell");
    table_view_->registerClassForCellReuseIdentifier<DescriptionTableViewCell>("DescriptionCell");
    table_view_->registerClassForCellReuseIdentifier<ForumTableViewCell>("ForumCell");
    // The input row has the same class under its own identifier, so its text field and visible
    // panel are not reused for a comment.
    table_view_->registerClassForCellReuseIdentifier<ForumTableViewCell>("ASKForumCell");
    table_view_->registerClassForCellReuseIdentifier<RelatedContentTableViewCell>("RelatedCell");
    auto footer = RefreshFooter::footerWithRefreshingBlock([weak] {
        if (auto self = weak.lock()) self->loadMoreData();
    });
    footer->setHidden(true);
    setRefreshFooter(table_view_, footer);
    table_view_->setSeparatorStyle(UITableViewCellSeparatorStyleNone);
    view()->addSubview(table_view_);

    playBtn_ = PlayButton::button();
    playBtn_->setCenter(CGPointMake(screen.width * 0.5, screen.width * 0.25));
    playBtn_->addTargetActionForControlEvents(sharedAs<VideoViewController>(), &VideoViewController::playEvent,
                                              UIControlEventTouchUpInside);
    videoImgView_->addSubview(playBtn_);
    setImageWithURLPlaceholderImage(videoImgView_, coverimg_, UIImage::imageNamed("placeholderImage"));

    loadDetail();

    // Added last, so while a comment is being typed it dims the rest of the view and catches taps,
    // which then end the editing.
    shadowView_ = std::make_shared<UIView>(CGRectMake(0, 0, screen.width, screen.height));
    shadowView_->setBackgroundColor(UIColor::grayColor());
    shadowView_->setAlpha(0.5);
    shadowView_->setHidden(true);
    shadowView_->addGestureRecognizer(
        std::make_shared<UITapGestureRecognizer>([weak](const std::shared_ptr<UIGestureRecognizer>&) {
            if (auto self = weak.lock()) self->endEdite();
        }));
    view()->addSubview(shadowView_);
}

void VideoViewController::buildBarButtons(const DetailItem& item) {
    downBtn_ = DownButton::buttonWithFile(item);
    loveBtn_ = FavoriteButton::buttonWithFile(item);
    historyBtn_ = WaitButton::buttonWithFile(item);
    shareBtn_ = ShareButton::buttonWithFile(item);
}

// Runs again when loadDetail has built the buttons, and replaces the whole set. The four buttons
// are made together, so loveBtn_ answers for all of them; without them the praise button is alone
// in the bar.
void VideoViewController::setBarItems() {
    std::vector<std::shared_ptr<UIBarButtonItem>> items;
    if (loveBtn_) {
        auto spacer = std::make_shared<UIBarButtonItem>(contentSpacerButton());
        items = {std::make_shared<UIBarButtonItem>(downBtn_),    spacer,
                 std::make_shared<UIBarButtonItem>(shareBtn_),   spacer,
                 std::make_shared<UIBarButtonItem>(historyBtn_), spacer,
                 std::make_shared<UIBarButtonItem>(loveBtn_),    spacer};
    }
    items.push_back(std::make_shared<UIBarButtonItem>(zanBtn_));
    navigationItem().setRightBarButtonItems(std::move(items));
}

void VideoViewController::loadDetail() {
    Value parameters = Value::dict({{ServiceParameter::videocode, videocode_}});
    // The request keeps the screen until its answer is in.
    auto self = sharedAs<VideoViewController>();
    NetWorkUtil::postJSONWithUrlParametersSuccessFailShowHud(
        serviceActionAddress(ServiceActions::Detail), parameters,
        [self](const Value& reply) {
            // Set first, because the bar buttons, the name, the cover and the comment request
            // below read it.
            self->videoModel_ = VideoModel::objectWithKeyValues(reply);
            self->des_ = reply["description"].stringValue();
            if (self->picModel) {
                self->buildBarButtons(self->videoModel_);
                self->setBarItems();
            }
            // Fills in just what the list record left empty; a name or cover already on screen is
            // not replaced.
            if (self->videoname_.empty()) self->videoname_ = self->videoModel_->videoname;
            if (self->coverimg_.empty()) {
                self->coverimg_ = self->videoModel_->videoimg;
                setImageWithURLPlaceholderImage(self->videoImgView_, self->coverimg_,
                                                UIImage::imageNamed("placeholderImage"));
            }
            self->table_view_->reloadData();
            self->loadFirstComments();
        },
        [self] {
            // The fallback also makes videoModel_ non-null, so the play button works with the
            // addresses the list gave. The code is copied for the lookup of a downloaded file.
            auto fallback = std::make_shared<VideoModel>();
            // Without the service's answer the list record's sign-in rule
            // still holds, so a video that needs a user never plays without one.
            if (self->recommendModel) {
                fallback->videocode = self->recommendModel->videocode;
                fallback->video4k = self->recommendModel->videourl4k;
                fallback->videosd = self->recommendModel->videourl;
                fallback->isneedlogin = self->recommendModel->isneedlogin;
            } else if (self->columnModel) {
                fallback->videocode = self->columnModel->colid;
                fallback->video4k = self->columnModel->videourl4k;
                fallback->videosd = self->columnModel->videourl;
                fallback->isneedlogin = self->columnModel->isneedlogin;
            }
            self->videoModel_ = fallback;
        },
        false);
}

// Needs videoModel_ to be set. Pages count from 1, and the answer is appended to arrayList_, so a
// second call would show the first page twice.
void VideoViewController::loadFirstComments() {
    Value parameters =
        Value::dict({{ServiceParameter::videocode, videoModel_->videocode}, {ServiceParameter::page, "1"}});
    auto self = sharedAs<VideoViewController>();
    NetWorkUtil::postJSONWithUrlParametersSuccessFailShowHud(
        serviceActionAddress(ServiceActions::GetComments), parameters,
        [self](const Value& reply) {
            const Value& comments = reply["comments"];
            auto footer = refreshFooter(self->table_view_);
            if (comments.count() > 0) {
                for (auto& review : ReviewModel::objectArrayWithKeyValuesArray(comments))
                    self->arrayList_.push_back(review);
                self->table_view_->reloadData();
                // Fewer comments than a page holds means there is no next page: 7 with a page size
                // of 10 hides the footer, 10 leaves it shown.
                if (static_cast<long>(comments.count()) < reply["pagesize"].intValue() && footer)
                    footer->setHidden(true);
                else if (footer) footer->setHidden(false);
            } else {
                if (footer) footer->setHidden(true);
                auto none = std::make_shared<TitleTableViewCell>(UITableViewCellStyleDefault, "jjj");
                none->titleLabel()->setText("暂无评论");
                self->table_view_->setTableFooterView(none);
            }
        },
        [] {}, false);
}

void VideoViewController::loadMoreData() {
    // Whole pages already loaded, plus one: 20 comments give 20 / 10 + 1 = 3. The division drops
    // the remainder, so a comment just sent by the user does not skip a page: 11 gives 2, as 10
    // does.
    const long page = static_cast<long>(arrayList_.size()) / kCommentsPerPage + 1;
    Value parameters = Value::dict({{ServiceParameter::videocode, videoModel_ ? videoModel_->videocode : videocode_},
                                    {ServiceParameter::page, std::to_string(page)}});
    auto self = sharedAs<VideoViewController>();
    NetWorkUtil::postJSONWithUrlParametersSuccessFailShowHud(
        serviceActionAddress(ServiceActions::GetComments), parameters,
        [self](const Value& reply) {
            for (auto& review : ReviewModel::objectArrayWithKeyValuesArray(reply["comments"]))
                self->arrayList_.push_back(review);
            self->table_view_->reloadData();
            if (auto footer = refreshFooter(self->table_view_)) footer->endRefreshing();
        },
        [] {}, true);
}

long VideoViewController::tableViewNumberOfRowsInSection(UITableView&, long) {
    return static_cast<long>(arrayList_.size()) + kFixedRows;
}

std::shared_ptr<UITableViewCell> VideoViewController::tableViewCellForRowAtIndexPath(UITableView& tableView,
                                                                                     const NSIndexPath& indexPath) {
    const long row = indexPath.row();
    if (row == 0) {
        auto cell =
            std::static_pointer_cast<TitleTableViewCell>(tableView.dequeueReusableCellWithIdentifier("TitleCell"));
        cell->titleLabel()->setText(videoname_);
        cell->setSelectionStyle(UITableViewCellSelectionStyleNone);
        return cell;
    }
    if (row == 1) {
        auto cell = std::static_pointer_cast<DescriptionTableViewCell>(
            tableView.dequeueReusableCellWithIdentifier("DescriptionCell"));
        cell->desLabel()->setText(des_);
        // After the text, because set() measures it and the height method reads the resulting
        // frame.
        cell->set();
        cell->setSelectionStyle(UITableViewCellSelectionStyleNone);
        return cell;
    }
    if (row == 2) {
        auto cell =
            std::static_pointer_cast<ForumTableViewCell>(tableView.dequeueReusableCellWithIdentifier("ASKForumCell"));
        auto user = MRUserInfo::sharedMRUserInfo();
        if (userSignedIn())
            setImageWithURLPlaceholderImage(cell->headImgView(), user->photo(),
                                            UIImage::imageNamed("img_header_photo_unlogin"));
        else cell->headImgView()->setImage(UIImage::imageNamed("img_header_photo_unlogin"));
        cell->videocode = videocode_;
        cell->textView()->setHidden(false);
        cell->set();
        cell->delegate = sharedAs<VideoViewController>();
        cell->setSelectionStyle(UITableViewCellSelectionStyleNone);
        return cell;
    }
    auto cell = std::static_pointer_cast<ForumTableViewCell>(tableView.dequeueReusableCellWithIdentifier("ForumCell"));
    // The comments start below the fixed rows, so row 3 shows index 0 and row 7 index 4.
    cell->setReviewModel(arrayList_[static_cast<std::size_t>(row - kFixedRows)]);
    cell->textView()->setHidden(true);
    cell->set();
    cell->setSelectionStyle(UITableViewCellSelectionStyleNone);
    return cell;
}

CGFloat VideoViewController::tableViewHeightForRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) {
    // Builds and fills the cell to learn its height, so filling a row must leave the right frame
    // and must do no harm when it happens more than once for the same row.
    return tableViewCellForRowAtIndexPath(tableView, indexPath)->frame().size.height;
}

void VideoViewController::submitComplete(const std::shared_ptr<ReviewModel>& review) {
    // The array grows before the row is inserted, since the table checks the row count when
    // inserting: 4 comments and 7 rows become 5 and 8. The new comment goes first, to row 3.
    arrayList_.insert(arrayList_.begin(), review);
    table_view_->insertRowsAtIndexPathsWithRowAnimation({NSIndexPath::indexPathForRowInSection(kFixedRows, 0)},
                                                        UITableViewRowAnimationMiddle);
}

void VideoViewController::textFieldBeginEditing() { shadowView_->setHidden(false); }

void VideoViewController::textFieldEndEditing() { shadowView_->setHidden(true); }

// A tap on the dimming view does not pass through the Return key, so the view is hidden here, and
// what was typed is not sent.
void VideoViewController::endEdite() {
    view()->endEditing(true);
    shadowView_->setHidden(true);
}

// Empty unless a downloaded file is there. Downloads are looked up by the video4k address, so a
// video without one counts as having no local file. A directory at the path does not count either.
std::string VideoViewController::localVideoPath() const {
    if (!videoModel_ || videoModel_->video4k.empty()) return {};
    auto item = std::make_shared<DownloadModel>();
    item->setVideocode(videoModel_->videocode);
    item->setVideoUrl(videoModel_->video4k);
    const std::string path = DownloadManager::sharedDownloadManager()->downloadedFilePath(item);
    bool directory = false;
    return NSFileManager::defaultManager()->fileExistsAtPathIsDirectory(path, &directory) && !directory ? path
                                                                                                        : std::string();
}

void VideoViewController::playEvent() {
    if (!videoModel_) return;  // "Detail" has not answered yet
    switch (playDecision(videoModel_->isneedlogin, userSignedIn(), !localVideoPath().empty(),
                         Utils::isConnectionAvailable())) {
    case PlayDecision::SignIn: {
        auto alert = std::make_shared<UIAlertView>("提示", "请先登录才能操作哦", sharedAs<VideoViewController>(),
                                                   "取消", std::vector<std::string>{"登录"});
        // The tag tells the two alerts apart, as both answer to the same method.
        alert->setTag(kAlertSignIn);
        alert->show();
        return;
    }
    case PlayDecision::Play: play(); return;
    case PlayDecision::AskMobile: {
        auto alert = std::make_shared<UIAlertView>("提示", "您现在使用的是移动网络，继续观看可能产生超额流量费用。",
                                                   sharedAs<VideoViewController>(), "取消观看",
                                                   std::vector<std::string>{"继续观看"});
        alert->setTag(kAlertMobile);
        alert->show();
        return;
    }
    case PlayDecision::Nothing: return;
    }
}

void VideoViewController::alertViewClickedButtonAtIndex(UIAlertView& alertView, long buttonIndex) {
    // Index 1 is the confirming button in both alerts; index 0 cancels.
    if (buttonIndex != 1) return;
    if (alertView.tag() == kAlertSignIn) {
        presentViewControllerAnimatedCompletion(AccountScreens::makeSignIn(0), true);
    } else if (alertView.tag() == kAlertMobile) {
        // The user's consent takes the place of the Wi-Fi check, so play() is called directly and
        // playDecision is not asked again.
        play();
    }
}

// Both ways here start in playEvent, which goes on only when videoModel_ is set.
void VideoViewController::play() {
    Value parameters = Value::dict({{ServiceParameter::videocode, videocode_}});
    // The answer is not used: playing neither waits for this request nor depends on its success.
    NetWorkUtil::postJSONWithUrlParametersSuccessFailShowHud(
        serviceActionAddress(ServiceActions::Views), parameters, [](const Value&) {}, [] {}, true);
    const std::string local = localVideoPath();
    Video::getInstance()->setUrl(!local.empty() ? "file://" + local : videoModel_->videosd);
    OrientationsManeger::getInstance()->setOrientation(true);
    presentViewControllerAnimatedCompletion(std::make_shared<VRPlayerViewController>(), true);
}

void VideoViewController::viewWillAppear(bool animated) {
    BaseViewController::viewWillAppear(animated);
    // Posted on each appearance, so also on coming back from a screen that covered this one.
    NSNotificationCenter::defaultCenter()->postNotificationName(kHideTabbarNotification, this);
}

void VideoViewController::viewDidDisappear(bool animated) {
    BaseViewController::viewDidDisappear(animated);
    NetWorkUtil::cancelOperation(this);
}
