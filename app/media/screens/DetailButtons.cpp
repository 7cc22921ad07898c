/*
 * Turns the record a detail screen was opened with into a flat set of fields and builds the action
 * buttons from them. Each button is its own tap target: a tap checks sign-in where needed, then
 * posts to the service, rewrites the watch-later archive or opens the share panel. The selected
 * state doubles as the record of what was done, so like and favourite read it to decide what a tap
 * means and change it only once the service has answered. Watch later instead derives it from the
 * archive, which its buttons share. Buttons come either from a factory or from a nib, and a nib
 * button has to be given its data afterwards.
 */
#include "app/media/screens/DetailButtons.h"

#include "app/frame/AppDelegate.h"
#include "app/frame/CustomTabBarController.h"
#include "app/frame/AccountScreens.h"
#include "app/media/screens/Video.h"
#include "app/service/GLT.h"
#include "app/service/VideoCode.h"
#include "app/service/MRUserInfo.h"
#include "app/service/NetWorkUtil.h"
#include "app/service/ServiceActions.h"
#include "app/service/Utils.h"
#include "app/social/ShareView.h"
#include "platform/foundation/KeyedArchive.h"
#include "platform/foundation/NSDate.h"
#include "platform/foundation/StringFormat.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIImage.h"

// The function-local static is built on the first call, once even when threads race for it, and
// lives until the program ends. The const reference keeps callers from replacing the shared
// object.
const std::shared_ptr<Video>& Video::getInstance() {
    static const auto shared = std::make_shared<Video>();
    return shared;
}

// Copies the record into one common shape. An empty variant, or one holding a null pointer,
// matches no branch and yields empty strings with known false, which callers test before trusting
// the fields.
DetailItemFields detailItemFields(const DetailItem& item) {
    DetailItemFields f;
    // Two tests in one: r is null when the variant holds another type, and *r is null when it
    // holds this type without an object.
    if (const auto* r = std::get_if<std::shared_ptr<RecommendModel>>(&item); r && *r) {
        const RecommendModel& m = **r;
        // The values are assigned by position, so their order must match the members of
        // DetailItemFields. Most of them are strings, and two swapped ones would still compile.
        f = {m.videoname, m.videoimg,     m.coverimg,   m.videocode, m.videourl4k,
             m.videourl,  m.sharecontent, m.isfavorite, true};
    } else if (const auto* c = std::get_if<std::shared_ptr<ColumnModel>>(&item); c && *c) {
        const ColumnModel& m = **c;
        // A column item has no video code here: its colid takes that place, so favourites and
        // watch later identify it by colid.
        f = {m.columnname, m.videoimg,     m.coverimg,   m.colid, m.videourl4k,
             m.videourl,   m.sharecontent, m.isfavorite, true};
    } else if (const auto* v = std::get_if<std::shared_ptr<VideoModel>>(&item); v && *v) {
        const VideoModel& m = **v;
        f = {m.videoname, m.videoimg,     m.coverimg,   m.videocode, m.video4k,
             m.video2k,   m.sharecontent, m.isfavorite, true};
    }
    return f;
}

namespace {

// Gives the controller that sign-in and share appear on, or null when the application's delegate
// is not an AppDelegate or has no tab bar controller. Callers then do nothing.
std::shared_ptr<UIViewController> tabbarController() {
    auto app = std::dynamic_pointer_cast<AppDelegate>(UIApplication::sharedApplication()->delegate());
    return app ? std::static_pointer_cast<UIViewController>(app->tabbarVC()) : nullptr;
}

// Sizes a button to an image of the bundle.
void sizeToImage(UIButton& button, const std::string& name) {
    // Without the image the frame stays as it was, which for a button made with CGRectZero means
    // no size at all.
    if (auto image = UIImage::imageNamed(name)) {
        CGRect frame = button.frame();
        frame.size = image->size();
        button.setFrame(frame);
    }
}

// A null selected name means the button has one look; it is then sized by the normal image.
// Otherwise the selected image sets the size, so both states share one frame.
template <typename Button>
std::shared_ptr<Button> imageButton(const char* normal, const char* selected) {
    auto button = std::make_shared<Button>(CGRectZero);
    button->setImageForState(UIImage::imageNamed(normal), UIControlStateNormal);
    if (selected) button->setImageForState(UIImage::imageNamed(selected), UIControlStateSelected);
    sizeToImage(*button, selected ? selected : normal);
    return button;
}

// The failure callback is empty, so a failed request leaves the button's state alone and the user
// can tap again. Only success runs the caller's code.
void postMembersAction(const ServiceAction& action, const std::string& videocode, NetWorkUtil::Success success) {
    Value parameters = Value::dict({{ServiceParameter::videocode, videocode}});
    NetWorkUtil::postJSONWithUrlParametersSuccessFailShowHud(
        serviceActionAddress(action), parameters, std::move(success), [] {}, false);
}

// The record keeps the 4K address for every kind of item, as the list
// cells' buttons do: the watch-later list finds a downloaded file by the
// last path component of that address, and downloads are named after the
// 4K file, so a record holding the SD address would never play offline.
std::shared_ptr<DownloadModel> downloadModelOf(const DetailItemFields& f, bool coverImage) {
    // A new model for each call, so changing one button's model does not affect another's. The
    // share button asks for the cover picture, watch later for the plain one.
    auto model = std::make_shared<DownloadModel>();
    model->setVideoName(f.name);
    model->setVideoimg(coverImage ? f.cover : f.image);
    model->setVideocode(f.code);
    model->setVideoUrl(f.url4k);
    return model;
}

}  // namespace

void SignInButton::alertViewClickedButtonAtIndex(UIAlertView&, long buttonIndex) {
    // Index 0 is the cancel button; 1 is the single other title, the one that leads to sign-in.
    if (buttonIndex != 1) return;
    if (auto host = tabbarController())
        host->presentViewControllerAnimatedCompletion(AccountScreens::makeSignIn(0), true);
}

// Does not wait for the answer. After false the caller must give up its action; signing in does
// not resume it, and the user has to tap again.
bool SignInButton::signedInOrPrompt() {
    if (MRUserInfo::sharedMRUserInfo()->isAreadyLoggin()) return true;
    auto alert = std::make_shared<UIAlertView>("提示", "请先登录才能操作哦", sharedAs<SignInButton>(), "取消",
                                               std::vector<std::string>{"登录"});
    alert->show();
    return false;
}

// Watch later.

std::string holdLookKey(double secondsSince1970, const Value& archive) {
    // "%.f" rounds to the nearest whole number instead of cutting off: 100.6 gives "101". If "101"
    // is taken, the loop tries "101.1", then "101.2", until a key is free.
    const std::string whole = NSString::stringWithFormat("%.f", secondsSince1970);
    std::string key = whole;
    for (int n = 1; archive.containsKey(key); ++n) key = whole + "." + std::to_string(n);
    return key;
}

// Compares the stored models' codes, because the archive's keys are times and say nothing about
// the video. It loads and decodes the whole archive on each call.
bool WaitButton::isQueued(const std::string& videocode) {
    for (const auto& [key, model] :
         NSKeyedUnarchiver::decodeDictionaryOfClass<DownloadModel>(Utils::loadDataFrom(kHoldLookArchive)))
        if (model && sameVideocode(model->videocode(), videocode)) return true;
    return false;
}

std::shared_ptr<WaitButton> WaitButton::buttonWithFile(const DetailItem& item) {
    auto button = imageButton<WaitButton>("img_comment_later", "img_comment_later_sclected");
    button->addTargetActionForControlEvents(button, &WaitButton::waitEvent, UIControlEventTouchUpInside);
    button->setDownloadModel(downloadModelOf(detailItemFields(item), false));
    return button;
}

// Adds only the tap target and the selected image; the normal image is left to the nib. With no
// model yet the button starts unselected, and setDownloadModel corrects that later.
void WaitButton::awakeFromNib() {
    addTargetActionForControlEvents(sharedAs<WaitButton>(), &WaitButton::waitEvent, UIControlEventTouchUpInside);
    setImageForState(UIImage::imageNamed("img_comment_later_sclected"), UIControlStateSelected);
    setSelected(downloadModel_ && isQueued(downloadModel_->videocode()));
}

void WaitButton::setDownloadModel(std::shared_ptr<DownloadModel> model) {
    downloadModel_ = std::move(model);
    // Looked up again for each new model, so a reused button does not keep the previous video's
    // state.
    setSelected(downloadModel_ && isQueued(downloadModel_->videocode()));
}

void WaitButton::waitEvent() {
    if (!signedInOrPrompt() || !downloadModel_) return;
    // A video already in the list gets only a message, so a second tap neither adds an entry nor
    // moves the old one to a new time.
    if (isQueued(downloadModel_->videocode())) {
        GLT::showErrorMessage("已添加");
        return;
    }
    // The raw archive is kept beside the decoded entries because holdLookKey needs it to find a
    // key that is still free.
    const Value archive = Utils::loadDataFrom(kHoldLookArchive);
    auto entries = NSKeyedUnarchiver::decodeDictionaryOfClass<DownloadModel>(archive);
    entries.emplace_back(holdLookKey(NSDate::date().timeIntervalSince1970(), archive), downloadModel_);
    // The archive is replaced as a whole, so entries must already hold the earlier videos as well
    // as the new one.
    Utils::deleteDataFile(kHoldLookArchive);
    Utils::saveDataTo(NSKeyedArchiver::encodeDictionary(entries), kHoldLookArchive);
    GLT::showErrorMessage("稍后观看");
    setSelected(true);
}

// Favourite.

std::shared_ptr<FavoriteButton> FavoriteButton::buttonWithFile(const DetailItem& item) {
    auto button = imageButton<FavoriteButton>("img_comment_collection", "img_comment_collection_selected");
    button->addTargetActionForControlEvents(button, &FavoriteButton::favoriteEvent, UIControlEventTouchUpInside);
    const DetailItemFields f = detailItemFields(item);
    if (f.known) {
        button->videocode = f.code;
        button->setSelected(f.favourite);
    }
    return button;
}

void FavoriteButton::awakeFromNib() {
    addTargetActionForControlEvents(sharedAs<FavoriteButton>(), &FavoriteButton::favoriteEvent,
                                    UIControlEventTouchUpInside);
    setImageForState(UIImage::imageNamed("img_comment_collection_selected"), UIControlStateSelected);
}

void FavoriteButton::favoriteEvent() {
    // The reply may come after the screen has closed. The weak pointer keeps the request from
    // holding the button alive; the message is shown even when the button is gone.
    std::weak_ptr<FavoriteButton> weak = sharedAs<FavoriteButton>();
    // Taking a favourite back is posted at once: the service answers for
    // the user it knows, and its refusal leaves the button as it was.
    const bool cancel = isSelected();
    if (!cancel && !signedInOrPrompt()) return;
    postMembersAction(cancel ? ServiceActions::CancelCollection : ServiceActions::Collection, videocode,
                      [weak, cancel](const Value&) {
                          // Uses the state at the time of the tap: a selected button gives cancel
                          // true, posts CancelCollection and ends up unselected.
                          if (auto self = weak.lock()) self->setSelected(!cancel);
                          GLT::showErrorMessage(cancel ? "取消收藏" : "已收藏");
                      });
}

// Like.

ZanButton::ZanButton(CGRect frame) : SignInButton(frame) {}

void ZanButton::awakeFromNib() {
    addTargetActionForControlEvents(sharedAs<ZanButton>(), &ZanButton::zanEvent, UIControlEventTouchUpInside);
}

// Works one way: once selected, a tap does nothing, and there is no way here to take a like back.
// Selection waits for success, so a failed like can be tried again.
void ZanButton::zanEvent() {
    if (isSelected() || !signedInOrPrompt()) return;
    std::weak_ptr<ZanButton> weak = sharedAs<ZanButton>();
    postMembersAction(ServiceActions::Likes, videocode, [weak](const Value& reply) {
        auto self = weak.lock();
        if (!self) return;
        self->setSelected(true);
        // Calling an empty std::function throws, hence the test; the callback is optional.
        if (self->zanComplete) self->zanComplete(reply["likestotal"]);
    });
}

// Share.

std::shared_ptr<ShareButton> ShareButton::buttonWithFile(const DetailItem& item) {
    auto button = imageButton<ShareButton>("img_comment_share", nullptr);
    button->addTargetActionForControlEvents(button, &ShareButton::shareEvent, UIControlEventTouchUpInside);
    const DetailItemFields f = detailItemFields(item);
    button->downloadModel = downloadModelOf(f, true);
    button->sharecontent = f.share;
    return button;
}

void ShareButton::awakeFromNib() {
    addTargetActionForControlEvents(sharedAs<ShareButton>(), &ShareButton::shareEvent, UIControlEventTouchUpInside);
    CGRect f = frame();
    // Grows a nib button by half in both directions, for example from 20 by 20 to 30 by 30. The
    // origin stays, so it extends to the right and down. Factory buttons keep their image's size.
    f.size = CGSizeMake(f.size.width * 1.5, f.size.height * 1.5);
    setFrame(f);
}

// Needs no sign-in. Without a model the panel still opens, with an empty name and picture address.
void ShareButton::shareEvent() {
    auto host = tabbarController();
    if (!host) return;
    auto share = std::make_shared<ShareView>(CGRectZero, downloadModel ? downloadModel->videoName() : "",
                                             downloadModel ? downloadModel->videoimg() : "", sharecontent);
    share->initMyView();
    host->view()->addSubview(share);
}

// Comes without a tap target, unlike the other factories here; whoever places it has to add one.
std::shared_ptr<PlayButton> PlayButton::button() {
    return imageButton<PlayButton>("icon_videodetail_playbutton", nullptr);
}
