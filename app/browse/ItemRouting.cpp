/*
 * Turns a tapped list record into a detail screen and pushes it. The two public functions reduce
 * their different record types to one set of fields plus a callback that stores the full record,
 * and openItem does the rest for both. Every refusal returns null before anything is pushed or
 * posted, so a non-null result means that the push and the notification were both carried out.
 */
#include "app/browse/ItemRouting.h"

#include "app/browse/WebViewers.h"
#include "app/media/screens/DWContentAndPicViewController.h"
#include "app/media/screens/DWContentPlayerViewController.h"
#include "app/media/screens/VideoViewController.h"
#include "app/models/ColumnModel.h"
#include "app/models/ItemKind.h"
#include "app/models/RecommendModel.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/uikit/UINavigationController.h"

namespace {

// Hands the list record to the screen's record fields.
using RecordGiver =
    std::function<void(std::shared_ptr<RecommendModel>& recommend, std::shared_ptr<ColumnModel>& column)>;

// The fields of either record the screens read.
struct RoutedItem {
    ItemKind kind;
    // The strings are references into the caller's record, so a RoutedItem must not be kept beyond
    // the openItem call it is made for.
    const std::string& title;
    const std::string& code;
    const std::string& url;
};

std::shared_ptr<UIViewController> openItem(const std::shared_ptr<UIViewController>& listScreen,
                                           const std::shared_ptr<VideoViewDelegate>& delegate, const RoutedItem& item,
                                           const RecordGiver& giveRecord) {
    // Tested before a screen is made, since without a navigation controller there is nowhere to
    // push it.
    auto navigation = listScreen ? listScreen->navigationController() : nullptr;
    if (!navigation) return nullptr;
    std::shared_ptr<UIViewController> screen;
    // A record without its page address or its code opens nothing: the
    // screen would have nothing to load and would only ask the service for
    // an empty code.
    if (item.kind == ItemKind::WebPage) {
        if (item.url.empty()) return nullptr;
        auto viewer = std::make_shared<interViewController>();
        viewer->setTitle(item.title);
        viewer->setURLStr(item.url);
        screen = viewer;
    } else if (item.code.empty()) {
        // Web pages are routed by address alone and never get here; for every other kind the code
        // is known to be non-empty in the branches below.
        return nullptr;
    } else if (const std::string name = detailScreenNameForKind(item.kind); name == "VideoViewController") {
        auto detail = std::make_shared<VideoViewController>();
        detail->delegate = delegate;
        // Sets just one of the two fields: the recommend giver leaves columnModel as the screen
        // made it, and the column giver leaves recommendModel.
        giveRecord(detail->recommendModel, detail->columnModel);
        screen = detail;
    } else if (item.kind == ItemKind::PictureText) {
        auto pictures = std::make_shared<DWContentAndPicViewController>();
        pictures->delegate = delegate;
        pictures->infoId = item.code;
        giveRecord(pictures->recommendModel, pictures->columnModel);
        screen = pictures;
    } else {
        // Takes each kind that no branch above has claimed, so a newly added kind lands here
        // unless it is given a screen of its own.
        auto content = std::make_shared<DWContentPlayerViewController>();
        content->delegate = delegate;
        giveRecord(content->recommendModel, content->columnModel);
        screen = content;
    }
    navigation->pushViewControllerAnimated(screen, true);
    NSNotificationCenter::defaultCenter()->postNotificationName(kHideTabbarNotification, listScreen);
    return screen;
}

}  // namespace

std::shared_ptr<UIViewController> openRecommendItem(const std::shared_ptr<UIViewController>& listScreen,
                                                    const std::shared_ptr<VideoViewDelegate>& delegate,
                                                    const std::shared_ptr<RecommendModel>& model) {
    if (!model) return nullptr;
    return openItem(listScreen, delegate,
                    {itemKindOf(model->infotype), model->videoname, model->videocode, model->videourl},
                    [&](auto& recommend, auto&) { recommend = model; });
}

std::shared_ptr<UIViewController> openColumnItem(const std::shared_ptr<UIViewController>& listScreen,
                                                 const std::shared_ptr<VideoViewDelegate>& delegate,
                                                 const std::shared_ptr<ColumnModel>& model) {
    if (!model) return nullptr;
    // A column's columnname and colid stand where a recommend record has videoname and videocode.
    return openItem(listScreen, delegate,
                    {itemKindOf(model->infotype), model->columnname, model->colid, model->videourl},
                    [&](auto&, auto& column) { column = model; });
}
