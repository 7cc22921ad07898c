// UICollectionView: loading, layout, tiling of the visible cells and selection.
#include "platform/uikit/UICollectionView.h"

#include "platform/foundation/DebugLog.h"
#include "platform/uikit/UIColor.h"
#include "platform/uikit/UIEvent.h"

#include <algorithm>

// Turns the data source's item counts and the layout's frames into a small set of live cells, and
// turns touches into selection. Data flows from loadData, which caches the counts, through
// prepareLayout, which sets the content size, to tile, which matches visibleCells_ to the current
// bounds. loaded_ says whether the cached counts may be used. loading_ and tiling_ stop these
// steps from re-entering themselves through data source or delegate callbacks, and a reloadData
// that arrives meanwhile waits in reloadRequested_ until a tiling pass ends. Touches end in
// tapItemAtIndexPath, which consults the delegate, while programmatic selection goes straight to
// setItemSelected.
void UICollectionViewLayout::invalidateLayout() {
    // A layout that is not attached to a view has a null back pointer, so invalidating it does
    // nothing.
    if (collectionView_) collectionView_->layoutWasInvalidated();
}

UICollectionView::UICollectionView(CGRect frame, std::shared_ptr<UICollectionViewLayout> layout)
    : UIScrollView(frame), layout_(std::move(layout)) {
    setBackgroundColor(UIColor::blackColor());  // the device's default
    if (layout_) layout_->collectionView_ = this;
}

// The layout is shared and can outlive the view, so its raw back pointer has to be cleared here.
// The comparison leaves it alone when another collection view has since taken the layout over.
UICollectionView::~UICollectionView() {
    if (layout_ && layout_->collectionView_ == this) layout_->collectionView_ = nullptr;
}

void UICollectionView::setCollectionViewLayout(std::shared_ptr<UICollectionViewLayout> layout) {
    // The old layout is detached before it is replaced, otherwise its later invalidations would
    // still reach this view. Setting the same layout again also works, because the pointer is
    // restored two steps below.
    if (layout_ && layout_->collectionView_ == this) layout_->collectionView_ = nullptr;
    layout_ = std::move(layout);
    if (layout_) layout_->collectionView_ = this;
    layoutWasInvalidated();
}

void UICollectionView::setDataSource(const std::shared_ptr<UICollectionViewDataSource>& dataSource) {
    dataSource_ = dataSource;
    requestReload();
}

// The delegate is kept twice: here with its full type for the item callbacks, and in the base
// class for the scroll callbacks. Both have to change together.
void UICollectionView::setDelegate(const std::shared_ptr<UICollectionViewDelegate>& delegate) {
    collectionDelegate_ = delegate;
    UIScrollView::setDelegate(delegate);
}

void UICollectionView::setBackgroundView(std::shared_ptr<UIView> view) {
    if (backgroundView_) backgroundView_->removeFromSuperview();
    backgroundView_ = std::move(view);
    if (backgroundView_) {
        backgroundView_->setFrame(bounds());
        // Index 0 puts the background behind the cells; tile counts on this when it inserts cells
        // from index 1.
        insertSubviewAtIndex(backgroundView_, 0);
    }
}

// Lazy counterpart of reloadData: the cells are dropped now, but the counts are read again at the
// next ensureLoaded. Before the first load there is nothing to do, since that load is still to
// come.
void UICollectionView::requestReload() {
    if (!loaded_) return;
    dropVisibleCells();
    loaded_ = false;
    setNeedsLayout();
}

void UICollectionView::layoutWasInvalidated() {
    // Before the first load there are no counts to lay out, and loadData prepares the layout
    // itself.
    if (!loaded_) return;
    prepareLayout();
    tile();
}

// ---- Cells and reuse ----

void UICollectionView::registerClassForCellWithReuseIdentifier(CellFactory factory, const std::string& identifier) {
    if (factory) {
        registered_[identifier] = std::move(factory);
    } else {
        registered_.erase(identifier);
    }
}

std::shared_ptr<UICollectionViewCell>
UICollectionView::dequeueReusableCellWithReuseIdentifierForIndexPath(const std::string& identifier,
                                                                     const NSIndexPath& indexPath) {
    // A queued cell comes back without a new frame; tile sets the frame after the data source has
    // returned the cell.
    if (auto cell = reuseQueue_.dequeue(identifier)) return cell;
    CGRect frame = CGRectZero;
    if (auto attributes = layoutAttributesForItemAtIndexPath(indexPath)) frame = attributes->frame;
    std::shared_ptr<UICollectionViewCell> cell;
    auto factory = registered_.find(identifier);
    if (factory != registered_.end()) {
        cell = factory->second(frame);
    } else {
        DLog("could not dequeue a cell with identifier " + identifier + " - register a class for the identifier first");
    }
    // Covers both an unregistered identifier and a factory that returned null, which keeps the
    // result non-null.
    if (!cell) cell = std::make_shared<UICollectionViewCell>(frame);
    cell->reuseIdentifier_ = identifier;
    return cell;
}

void UICollectionView::enqueueCell(const std::shared_ptr<UICollectionViewCell>& cell) {
    // Highlight belongs to the touch on the old item, so it is removed before the cell can serve
    // another. The selected state is overwritten in tile instead.
    cell->setHighlighted(false);
    cell->removeFromSuperview();
    reuseQueue_.enqueue(cell);
}

// Asks the data source for a cell and replaces an unusable answer with a blank one, so tile can
// use the result without a null check.
std::shared_ptr<UICollectionViewCell> UICollectionView::makeCell(const NSIndexPath& indexPath) {
    std::shared_ptr<UICollectionViewCell> cell;
    if (auto dataSource = this->dataSource()) {
        cell = dataSource->collectionViewCellForItemAtIndexPath(*this, indexPath);
    }
    if (!cell) {
        DLog("the collection view's data source did not return a cell for " + indexPath.description());
        return std::make_shared<UICollectionViewCell>();
    }
    // One view cannot stand at two index paths: the second setFrame would pull it away from the
    // first item. A cell that is already on show is therefore refused.
    for (auto& [shown, visible] : visibleCells_) {
        if (visible == cell) {
            DLog("the data source returned the cell of " + shown.description() + " again for " +
                 indexPath.description());
            return std::make_shared<UICollectionViewCell>();
        }
    }
    return cell;
}

// ---- Loading and layout ----

void UICollectionView::ensureLoaded() {
    if (!loaded_) loadData();
}

void UICollectionView::loadData() {
    // Holds a strong reference for the length of the call, so a callback that releases the last
    // outside owner does not destroy the view midway.
    auto keep = weak_from_this().lock();
    // Set before the data source is asked, so a callback that calls numberOfSections gets the
    // previous counts instead of starting a second load.
    loaded_ = true;
    loading_ = true;
    std::vector<long> counts;
    if (auto dataSource = this->dataSource()) {
        long sections = std::max(0L, dataSource->numberOfSectionsInCollectionView(*this));
        for (long s = 0; s < sections; ++s) {
            long items = dataSource->collectionViewNumberOfItemsInSection(*this, s);
            if (items < 0) {
                DLog("collectionView:numberOfItemsInSection: answered " + std::to_string(items) + " for section " +
                     std::to_string(s) + "; taken as 0");
                items = 0;
            }
            counts.push_back(items);
        }
    }
    counts_ = std::move(counts);
    // Cleared before the layout is prepared, because tile returns at once while it is set and a
    // new content size may move the offset.
    loading_ = false;
    prepareLayout();
}

void UICollectionView::prepareLayout() {
    if (!layout_) {
        setContentSize(CGSizeZero);
        return;
    }
    // The layout has to compute its frames before its content size is read.
    layout_->prepareLayout();
    setContentSize(layout_->collectionViewContentSize());
}

long UICollectionView::numberOfSections() {
    ensureLoaded();
    return static_cast<long>(counts_.size());
}

long UICollectionView::numberOfItemsInSection(long section) {
    ensureLoaded();
    if (section < 0 || static_cast<std::size_t>(section) >= counts_.size()) return 0;
    return counts_[static_cast<std::size_t>(section)];
}

// The checks run left to right, so counts_ is indexed only with a section known to exist. With
// counts_ {3, 0}, section 0 item 2 is valid, while section 0 item 3 and section 1 item 0 are not.
bool UICollectionView::validIndexPath(const NSIndexPath& indexPath) const {
    return indexPath.section() >= 0 && static_cast<std::size_t>(indexPath.section()) < counts_.size() &&
           indexPath.item() >= 0 && indexPath.item() < counts_[static_cast<std::size_t>(indexPath.section())];
}

std::optional<UICollectionViewLayoutAttributes>
UICollectionView::layoutAttributesForItemAtIndexPath(const NSIndexPath& indexPath) {
    ensureLoaded();
    if (!layout_ || !validIndexPath(indexPath)) return std::nullopt;
    return layout_->layoutAttributesForItemAtIndexPath(indexPath);
}

void UICollectionView::reloadData() {
    // Reloading in the middle of a pass would change counts_ and visibleCells_ under the loops
    // that use them, so the request is only noted.
    if (tiling_ || loading_) {
        reloadRequested_ = true;
        return;
    }
    auto keep = weak_from_this().lock();
    dropVisibleCells();
    // After a reload the same index path may name a different item, so the old selection is not
    // carried over.
    selected_.clear();
    loadData();
    tile();
    dataDidReload();
}

// ---- Tiling ----

void UICollectionView::layoutSubviews() {
    UIScrollView::layoutSubviews();
    tile();
}

void UICollectionView::contentOffsetDidChange() { tile(); }

void UICollectionView::boundsSizeDidChange() {
    if (!loaded_) return;
    // The layout decides whether the new bounds make its frames stale; if not, the existing frames
    // are kept and just the visible set is chosen again.
    if (layout_ && layout_->shouldInvalidateLayoutForBoundsChange(bounds())) prepareLayout();
    tile();
}

void UICollectionView::dropVisibleCells() {
    auto delegate = this->delegate();
    // The cells move to a local map so that delegate callbacks see none as visible and cannot
    // disturb this loop. The clear is needed because a moved-from map has no guaranteed content.
    auto cells = std::move(visibleCells_);
    visibleCells_.clear();
    for (auto& [indexPath, cell] : cells) {
        enqueueCell(cell);
        if (delegate) delegate->collectionViewDidEndDisplayingCellForItemAtIndexPath(*this, cell, indexPath);
    }
}

void UICollectionView::tile() {
    if (tiling_ || loading_) return;
    auto keep = weak_from_this().lock();
    // Must come before validIndexPath below, which reads counts_ without loading.
    ensureLoaded();
    tiling_ = true;
    CGRect visible = bounds();
    if (backgroundView_) backgroundView_->setFrame(visible);
    // Keyed by index path, so an item the layout lists twice gets one cell, with the last frame
    // given.
    std::map<NSIndexPath, CGRect> needed;
    if (layout_ && visible.size.width > 0 && visible.size.height > 0) {
        for (const auto& attributes : layout_->layoutAttributesForElementsInRect(visible)) {
            if (validIndexPath(attributes.indexPath)) needed[attributes.indexPath] = attributes.frame;
        }
    }
    auto delegate = this->delegate();
    // Departing cells are queued first, so the data source can dequeue them for the arriving items
    // in the loop below.
    for (auto it = visibleCells_.begin(); it != visibleCells_.end();) {
        if (needed.count(it->first)) {
            ++it;
            continue;
        }
        // Cell and path are copied because the erase destroys the entry, and the delegate needs
        // both afterwards.
        auto cell = it->second;
        NSIndexPath indexPath = it->first;
        it = visibleCells_.erase(it);
        enqueueCell(cell);
        if (delegate) delegate->collectionViewDidEndDisplayingCellForItemAtIndexPath(*this, cell, indexPath);
    }
    // Cells go directly above the background view and so stay below other subviews.
    std::size_t cellIndex = backgroundView_ ? 1 : 0;
    for (const auto& [indexPath, frame] : needed) {
        auto found = visibleCells_.find(indexPath);
        if (found != visibleCells_.end()) {
            found->second->setFrame(frame);
            continue;
        }
        auto cell = makeCell(indexPath);
        cell->setFrame(frame);
        // Set in both directions, since a reused cell may still show the state of its previous
        // item.
        cell->setSelected(selected_.count(indexPath) > 0);
        cell->layoutIfNeeded();
        if (delegate) delegate->collectionViewWillDisplayCellForItemAtIndexPath(*this, cell, indexPath);
        visibleCells_[indexPath] = cell;
        insertSubviewAtIndex(cell, cellIndex);
    }
    // The guard is lifted before the held reload, which would otherwise just be noted again. The
    // request flag is cleared first too, because reloadData tiles and reaches this point once
    // more.
    tiling_ = false;
    if (reloadRequested_) {
        reloadRequested_ = false;
        reloadData();
    }
}

std::vector<std::shared_ptr<UICollectionViewCell>> UICollectionView::visibleCells() {
    tile();
    std::vector<std::shared_ptr<UICollectionViewCell>> cells;
    for (auto& [indexPath, cell] : visibleCells_) cells.push_back(cell);
    return cells;
}

std::vector<NSIndexPath> UICollectionView::indexPathsForVisibleItems() {
    tile();
    std::vector<NSIndexPath> paths;
    for (auto& [indexPath, cell] : visibleCells_) paths.push_back(indexPath);
    return paths;
}

std::shared_ptr<UICollectionViewCell> UICollectionView::cellForItemAtIndexPath(const NSIndexPath& indexPath) {
    tile();
    auto it = visibleCells_.find(indexPath);
    return it == visibleCells_.end() ? nullptr : it->second;
}

std::optional<NSIndexPath> UICollectionView::indexPathForCell(const std::shared_ptr<UICollectionViewCell>& cell) {
    for (auto& [indexPath, visible] : visibleCells_) {
        if (visible == cell) return indexPath;
    }
    return std::nullopt;
}

std::optional<NSIndexPath> UICollectionView::indexPathForItemAtPoint(CGPoint point) {
    ensureLoaded();
    if (!layout_) return std::nullopt;
    // The probe is a 1 by 1 square, so the layout may also return neighbours. For the point x =
    // 99.5 an item starting at x = 100 meets the square but does not contain the point.
    for (const auto& attributes : layout_->layoutAttributesForElementsInRect(CGRectMake(point.x, point.y, 1, 1))) {
        if (CGRectContainsPoint(attributes.frame, point)) return attributes.indexPath;
    }
    return std::nullopt;
}

void UICollectionView::scrollToItemAtIndexPathAtScrollPositionAnimated(const NSIndexPath& indexPath,
                                                                       unsigned long position, bool animated) {
    auto attributes = layoutAttributesForItemAtIndexPath(indexPath);
    if (!attributes) {
        DLog("scrollToItemAtIndexPath: no item " + indexPath.description());
        return;
    }
    CGRect f = attributes->frame;
    CGSize size = bounds().size;
    CGPoint offset = contentOffset();
    // The flags combine across axes; within one axis the last match wins. For an item at y 900,
    // 100 high, in a view 500 high, top gives 900, centred 950 - 250 = 700 and bottom 1000 - 500 =
    // 500.
    if (position & UICollectionViewScrollPositionTop) offset.y = f.origin.y;
    if (position & UICollectionViewScrollPositionCenteredVertically) offset.y = CGRectGetMidY(f) - size.height / 2;
    if (position & UICollectionViewScrollPositionBottom) offset.y = CGRectGetMaxY(f) - size.height;
    if (position & UICollectionViewScrollPositionLeft) offset.x = f.origin.x;
    if (position & UICollectionViewScrollPositionCenteredHorizontally) offset.x = CGRectGetMidX(f) - size.width / 2;
    if (position & UICollectionViewScrollPositionRight) offset.x = CGRectGetMaxX(f) - size.width;
    if (position == UICollectionViewScrollPositionNone) {
        scrollRectToVisibleAnimated(f, animated);
        return;
    }
    CGPoint low = minimumContentOffset(), high = maximumContentOffset();
    // The lower limit is applied last, so it wins when the content is smaller than the view: with
    // limits 0 and -100, an offset of 40 becomes 0.
    offset.x = std::max(low.x, std::min(offset.x, high.x));
    offset.y = std::max(low.y, std::min(offset.y, high.y));
    setContentOffsetAnimated(offset, animated);
}

// ---- Selection ----

std::vector<NSIndexPath> UICollectionView::indexPathsForSelectedItems() const {
    return {selected_.begin(), selected_.end()};
}

// selected_ is the record and the cell merely shows it. An item out of view has no cell to update;
// tile applies the state when it appears.
void UICollectionView::setItemSelected(const NSIndexPath& indexPath, bool selected) {
    if (selected) {
        selected_.insert(indexPath);
    } else {
        selected_.erase(indexPath);
    }
    auto it = visibleCells_.find(indexPath);
    if (it != visibleCells_.end()) it->second->setSelected(selected);
}

void UICollectionView::selectItemAtIndexPathAnimatedScrollPosition(const NSIndexPath& indexPath, bool animated,
                                                                   unsigned long position) {
    ensureLoaded();
    if (!validIndexPath(indexPath)) return;
    if (!allowsMultipleSelection_) {
        // Iterates over a copy, because setItemSelected erases from selected_.
        for (auto other : std::vector<NSIndexPath>(selected_.begin(), selected_.end())) {
            if (other != indexPath) setItemSelected(other, false);
        }
    }
    setItemSelected(indexPath, true);
    // None means no scrolling here, whereas the scroll method itself would bring the item into
    // view for it.
    if (position != UICollectionViewScrollPositionNone) {
        scrollToItemAtIndexPathAtScrollPositionAnimated(indexPath, position, animated);
    }
}

void UICollectionView::deselectItemAtIndexPathAnimated(const NSIndexPath& indexPath, bool) {
    setItemSelected(indexPath, false);
}

void UICollectionView::tapItemAtIndexPath(const NSIndexPath& indexPath) {
    auto keep = weak_from_this().lock();
    ensureLoaded();
    if (!validIndexPath(indexPath)) {
        DLog("tap on an item that does not exist: " + indexPath.description());
        return;
    }
    if (!allowsSelection_) return;
    auto delegate = this->delegate();
    if (delegate && !delegate->collectionViewShouldHighlightItemAtIndexPath(*this, indexPath)) return;
    // Only multiple selection toggles. With single selection a tap on the selected item keeps it
    // selected and reports did-select again.
    if (allowsMultipleSelection_ && selected_.count(indexPath)) {
        if (delegate && !delegate->collectionViewShouldDeselectItemAtIndexPath(*this, indexPath)) return;
        setItemSelected(indexPath, false);
        if (delegate) delegate->collectionViewDidDeselectItemAtIndexPath(*this, indexPath);
        return;
    }
    if (delegate && !delegate->collectionViewShouldSelectItemAtIndexPath(*this, indexPath)) return;
    if (!allowsMultipleSelection_) {
        for (auto other : std::vector<NSIndexPath>(selected_.begin(), selected_.end())) {
            if (other == indexPath) continue;
            setItemSelected(other, false);
            if (delegate) delegate->collectionViewDidDeselectItemAtIndexPath(*this, other);
        }
    }
    // Runs after the others are deselected and before did-select, so that callback finds the final
    // selection.
    setItemSelected(indexPath, true);
    if (delegate) delegate->collectionViewDidSelectItemAtIndexPath(*this, indexPath);
}

// ---- Touches: a tap that stays on one item selects it ----

void UICollectionView::touchesBegan(const UITouchSet& touches, UIEvent*) {
    auto touch = anyObject(touches);
    touchedItem_.reset();
    if (!touch) return;
    touchedItem_ = indexPathForItemAtPoint(touch->locationInView(sharedAs<UIView>()));
    if (!touchedItem_) return;
    auto delegate = this->delegate();
    if (delegate && !delegate->collectionViewShouldHighlightItemAtIndexPath(*this, *touchedItem_)) return;
    if (auto cell = cellForItemAtIndexPath(*touchedItem_)) cell->setHighlighted(true);
}

void UICollectionView::touchesMoved(const UITouchSet& touches, UIEvent*) {
    auto touch = anyObject(touches);
    if (!touch || !touchedItem_) return;
    auto item = indexPathForItemAtPoint(touch->locationInView(sharedAs<UIView>()));
    // An empty result also differs from the held path, so sliding into a gap ends the tap. Once
    // reset, sliding back does not revive it.
    if (item != touchedItem_) {
        if (auto cell = cellForItemAtIndexPath(*touchedItem_)) cell->setHighlighted(false);
        touchedItem_.reset();
    }
}

void UICollectionView::touchesEnded(const UITouchSet& touches, UIEvent*) {
    auto touch = anyObject(touches);
    // Copied before the reset, so the tap below does not depend on a member that callbacks could
    // change.
    auto item = touchedItem_;
    touchedItem_.reset();
    if (!touch || !item) return;
    if (auto cell = cellForItemAtIndexPath(*item)) cell->setHighlighted(false);
    if (indexPathForItemAtPoint(touch->locationInView(sharedAs<UIView>())) == item) {
        tapItemAtIndexPath(*item);
    }
}

void UICollectionView::touchesCancelled(const UITouchSet&, UIEvent*) {
    if (touchedItem_) {
        if (auto cell = cellForItemAtIndexPath(*touchedItem_)) cell->setHighlighted(false);
    }
    touchedItem_.reset();
}

std::string UICollectionView::description() const {
    return "<UICollectionView: frame = " + NSStringFromCGRect(frame()) +
           "; contentOffset = " + NSStringFromCGPoint(contentOffset()) +
           "; contentSize = " + NSStringFromCGSize(contentSize()) + ">";
}
