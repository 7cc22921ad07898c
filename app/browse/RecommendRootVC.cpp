/*
 * Runs a paged list of recommended items in a collection view, with pull-to-refresh, loading of
 * further pages and a copy on disk for failed requests. viewDidLoad sets up the views and starts
 * the first refresh; replies then change arrayList_, and each change is followed by a reload,
 * because item count, cells and taps all go by positions in that list. A tap finds its record
 * through the tag on the cell's button. Network and refresh callbacks hold the controller weakly
 * and do nothing once it has gone.
 */
#include "app/download/ZipLoadManager.h"
#include "app/browse/RecommendRootVC.h"
#include "app/download/ZipLoadManager.h"

#include "app/browse/ItemRouting.h"
#include "app/browse/ListCells.h"
#include "app/browse/SearchEntry.h"
#include "app/browse/SearchRootVC.h"
#include "app/frame/KovexLeadView.h"
#include "app/models/RecommendModel.h"
#include "app/service/NetWorkUtil.h"
#include "app/service/ServiceActions.h"
#include "app/service/Utils.h"
#include "platform/foundation/PropertyList.h"
#include "platform/uikit/CALayer.h"
#include "platform/uikit/CALayerAnimation.h"
#include "platform/uikit/RefreshControls.h"
#include "platform/uikit/UICollectionViewFlowLayout.h"
#include "platform/uikit/UIColor.h"
#include "platform/uikit/UIDevice.h"
#include "platform/uikit/UIImage.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UIScreen.h"

#include <set>

// Pages count from 1. With a page size of 50, 50 items held give page 2, 100 give page 3, and 70
// give 70 / 50 + 1 = 2, the part page again.
long RecommendRootVC::loadMorePage(std::size_t held, std::int32_t pagesize) {
    // A page size of zero or less, which a reply can bring in, gives page 1 instead of a division
    // by zero.
    const long quotient = pagesize > 0 ? static_cast<long>(held / static_cast<std::size_t>(pagesize)) : 0;
    return quotient + 1;
}

RecommendRootVC::~RecommendRootVC() = default;

void RecommendRootVC::viewDidLoad() {
    TabRootViewController::viewDidLoad();
    setTitle("推荐");
    browse::addSearchButton(sharedAs<RecommendRootVC>());
    const CGFloat W = UIScreen::mainScreen()->bounds().size.width;
    auto line = std::make_shared<UIImageView>(UIImage::imageNamed("line_recom"));
    line->setFrame(CGRectMake(0, 0, W, 1));
    view()->addSubview(line);
    // Holds until the first successful refresh, which replaces it with the service's own page
    // size.
    pagesize_ = 50;
    // Written after a successful refresh and read back after a failed one; it must be set before
    // the first refresh starts.
    fileName_ = ZipLoadManager::getInstance()->zipPath() + "/recommend.plist";

    // What the screen's layout file gave: a collection view filling the view.
    collection_layout_ = std::make_shared<UICollectionViewFlowLayout>();
    const bool pad = UIDevice::currentDevice()->userInterfaceIdiom() == UIUserInterfaceIdiomPad;
    // Full-width items make one column. A height of 280 leaves 220 for the cell's picture, and the
    // pad's 450 leaves 390.
    collection_layout_->setItemSize(CGSizeMake(W, pad ? 450 : 280));
    collection_layout_->setMinimumLineSpacing(0);
    collection_layout_->setMinimumInteritemSpacing(1);
    collection_layout_->setSectionInset(UIEdgeInsets{0, 0, 0, 0});
    const CGRect b = view()->bounds();
    collection_view_ =
        std::make_shared<UICollectionView>(CGRectMake(0, 1, b.size.width, b.size.height - 1), collection_layout_);
    collection_view_->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    collection_view_->setDataSource(sharedAs<RecommendRootVC>());
    collection_view_->setDelegate(sharedAs<RecommendRootVC>());
    collection_view_->registerClassForCellWithReuseIdentifier(
        [](CGRect frame) {
            // Runs when a new cell is needed, not when one is reused, so awakeFromNib wires each
            // cell just once.
            auto cell = std::make_shared<ChanelCollectionCell>(frame);
            cell->awakeFromNib();
            return cell;
        },
        ChanelCollectionCell::kReuseIdentifier);
    collection_view_->setBackgroundColor(UIColor::colorWithRedGreenBlueAlpha(220 / 255.0, 220 / 255.0, 220 / 255.0, 1));
    view()->addSubview(collection_view_);

    // The controller holds the collection view, and the header and footer are attached to that
    // view; a strong pointer in their blocks would close a circle and keep all of them alive.
    std::weak_ptr<RecommendRootVC> weak = sharedAs<RecommendRootVC>();
    auto header = RefreshHeader::headerWithRefreshingBlock([weak] {
        if (auto self = weak.lock()) self->refreshData();
    });
    header->setAutomaticallyChangeAlpha(true);
    setRefreshHeader(collection_view_, header);
    auto footer = RefreshFooter::footerWithRefreshingBlock([weak] {
        if (auto self = weak.lock()) self->loadMoreData();
    });
    // Stays hidden until a refresh has shown that at least one full page is held.
    footer->setHidden(true);
    setRefreshFooter(collection_view_, footer);
    // Comes last because it leads to refreshData, whose callbacks use the collection view, its
    // header and footer, and the file name.
    header->beginRefreshing();
}

void RecommendRootVC::viewWillAppear(bool animated) {
    TabRootViewController::viewWillAppear(animated);
    // The counterpart of the hide notification posted when an item is opened: coming back to this
    // list asks for the tab bar again.
    NSNotificationCenter::defaultCenter()->postNotificationName(kShowTabbarNotification, nullptr);
    // The guide comes up at every appearance for as long as nothing is stored under this name.
    if (Utils::loadDataFrom("guide").isNull())
        presentViewControllerAnimatedCompletion(std::make_shared<GuideVC>(), false);
    // An opened screen is given the same record object as the list, so a like or favourite changed
    // there shows up here once the cells are filled again.
    if (collection_view_) collection_view_->reloadData();
}

// Replaces the whole list, for a first page or for the copy on disk; further pages go through
// appendUnseen.
void RecommendRootVC::fillFromList(const Value& items) {
    arrayList_ = RecommendModel::objectArrayWithKeyValuesArray(items);
    collection_view_->reloadData();
}

// The next page's number is the items held divided by the page size,
// rounded down: with a part page held the same page comes again, and its
// items already shown are not listed twice.
void RecommendRootVC::appendUnseen(const Value& items) {
    std::set<std::string> shown;
    for (const auto& model : arrayList_) shown.insert(model->videocode);
    for (const auto& model : RecommendModel::objectArrayWithKeyValuesArray(items)) {
        // Inserting also records the code, so a repeat within the new page is dropped as well.
        // Items without a code cannot be compared and are always added. With 70 held and a page
        // size of 50, page 2 comes again: its first 20 items are skipped and the other 30 bring
        // the list to 100.
        if (!model->videocode.empty() && !shown.insert(model->videocode).second) continue;
        arrayList_.push_back(model);
    }
    collection_view_->reloadData();
}

// Always asks for page 1, so a success drops any further pages loaded before, and the next
// loadMoreData counts from the new list.
void RecommendRootVC::refreshData() {
    Value parameters = Value::dict({{ServiceParameter::page, "1"}});
    std::weak_ptr<RecommendRootVC> weak = sharedAs<RecommendRootVC>();
    NetWorkUtil::postJSONWithUrlParametersSuccessFailShowHud(
        serviceActionAddress(ServiceActions::Recommend), parameters,
        [weak](const Value& reply) {
            auto self = weak.lock();
            if (!self) return;
            // Taken over before the footer is updated, since the footer's test compares the list
            // with this value: 50 items at a page size of 50 show it, 49 hide it.
            self->pagesize_ = reply["pagesize"].intValue();
            const Value& list = reply["videolist"];
            // A list of the wrong kind is no list: the rows shown stay.
            if (list.isArray()) self->fillFromList(list);
            if (auto header = refreshHeader(self->collection_view_)) header->endRefreshing();
            if (auto footer = refreshFooter(self->collection_view_))
                footer->setHidden(static_cast<long>(self->arrayList_.size()) < self->pagesize_);
            // A reply without a list keeps the cache the next offline start reads.
            if (list.isArray()) writeToFileAtomically(Value::dict({{"data", list}}), self->fileName_, true);
        },
        [weak] {
            auto self = weak.lock();
            if (!self) return;
            self->fillFromList(dictionaryWithContentsOfFile(self->fileName_)["data"]);
            // The header has to be ended on failure too, or it would go on showing a refresh in
            // progress.
            if (auto header = refreshHeader(self->collection_view_)) header->endRefreshing();
        },
        false, sharedAs<RecommendRootVC>());
}

// The page number comes from the number of items held, not from a counter, so a failed request
// needs nothing undone: the next try asks for the same page.
void RecommendRootVC::loadMoreData() {
    Value parameters =
        Value::dict({{ServiceParameter::page, std::to_string(loadMorePage(arrayList_.size(), pagesize_))}});
    std::weak_ptr<RecommendRootVC> weak = sharedAs<RecommendRootVC>();
    NetWorkUtil::postJSONWithUrlParametersSuccessFailShowHud(
        serviceActionAddress(ServiceActions::Recommend), parameters,
        [weak](const Value& reply) {
            auto self = weak.lock();
            if (!self) return;
            self->appendUnseen(reply["columnlist"]);
            if (auto footer = refreshFooter(self->collection_view_)) footer->endRefreshing();
        },
        [weak] {
            auto self = weak.lock();
            if (self)
                if (auto footer = refreshFooter(self->collection_view_)) footer->endRefreshing();
        },
        false, sharedAs<RecommendRootVC>());
}

void RecommendRootVC::touchEvent(const std::shared_ptr<UIButton>& sender) {
    const long index = sender ? sender->tag() : -1;
    // A missing sender gives -1 and is refused here. The upper bound matters because a tag is set
    // when a cell is filled, and the list may have become shorter since.
    if (index < 0 || index >= static_cast<long>(arrayList_.size())) return;
    // The controller is passed twice: as the screen whose navigation controller does the pushing,
    // and as the opened screen's delegate.
    openRecommendItem(sharedAs<RecommendRootVC>(), sharedAs<RecommendRootVC>(),
                      arrayList_[static_cast<std::size_t>(index)]);
}

void RecommendRootVC::searchEvent() {
    if (auto navigation = navigationController())
        navigation->pushViewControllerAnimated(std::make_shared<SearchRootVC>(), true);
}

long RecommendRootVC::collectionViewNumberOfItemsInSection(UICollectionView&, long) {
    return static_cast<long>(arrayList_.size());
}

std::shared_ptr<UICollectionViewCell>
RecommendRootVC::collectionViewCellForItemAtIndexPath(UICollectionView& collectionView, const NSIndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<ChanelCollectionCell>(
        collectionView.dequeueReusableCellWithReuseIdentifierForIndexPath(ChanelCollectionCell::kReuseIdentifier,
                                                                          indexPath));
    const long index = indexPath.item();
    // A position outside the list returns the cell as it was dequeued, without a record or a new
    // tag.
    if (!cell || index < 0 || index >= static_cast<long>(arrayList_.size())) return cell;
    cell->setRecommendModel(arrayList_[static_cast<std::size_t>(index)]);
    cell->cellButton()->setTag(index);
    // A reused cell still carries the action from its last use; without removing it first the
    // actions would pile up, and one tap could open the item several times.
    cell->cellButton()->removeActionsForControlEvents(this, "", UIControlEventTouchUpInside);
    cell->cellButton()->addTargetActionForControlEvents(sharedAs<RecommendRootVC>(), &RecommendRootVC::touchEvent,
                                                        UIControlEventTouchUpInside);
    return cell;
}

void RecommendRootVC::collectionViewWillDisplayCellForItemAtIndexPath(UICollectionView&,
                                                                      const std::shared_ptr<UICollectionViewCell>& cell,
                                                                      const NSIndexPath&) {
    // A new one-second fade is made each time a cell is about to be shown, so items scrolled back
    // into view fade in again.
    auto fade = std::make_shared<CATransition>();
    fade->duration = 1;
    fade->type = kCATransitionFade;
    fade->timingFunction = CAMediaTimingFunction::functionWithName(kCAMediaTimingFunctionEaseInEaseOut);
    cell->layer()->addAnimationForKey(fade, "Recommend");
}

void RecommendRootVC::scrollViewDidScroll(UIScrollView&) {
    // Sent at every scroll step to all observing cells; each hides its panel directly, without the
    // slide-out that the more button gives.
    NSNotificationCenter::defaultCenter()->postNotificationName(kHideMoreViewNotification, nullptr);
}
