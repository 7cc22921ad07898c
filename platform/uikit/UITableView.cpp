// UITableView: loading, geometry and the tiling of the visible cells
// (selection and editing: UITableViewSelection.cpp; reloads and updates:
// UITableViewUpdates.cpp).
#include "platform/uikit/UITableView.h"

#include "platform/foundation/DebugLog.h"
#include "platform/uikit/UIColor.h"
#include "platform/uikit/UIEvent.h"
#include "platform/uikit/UIFont.h"
#include "platform/uikit/UILabel.h"

#include <algorithm>

namespace {

// The last resort for a row's height, when nothing else gives one and no positive estimate is set.
constexpr CGFloat kDefaultEstimatedRowHeight = 44;
// Self-sizing rows are measured and the geometry redone at most this
// often per tiling, so cells that change their size on every measure
// cannot keep the table busy.
constexpr int kMaxMeasurePasses = 4;

// The header or footer the table makes for a section title.
std::shared_ptr<UIView> makeTitleView(const std::string& title) {
    // The sizes only set up the margins: 15 on the left and 320 - 15 - 290 = 15 on the right.
    // Tiling later gives the view the table's width, and the label's flexible width keeps both
    // margins.
    auto view = std::make_shared<UIView>(CGRectMake(0, 0, 320, 22));
    view->setBackgroundColor(UIColor::colorWithRedGreenBlueAlpha(247 / 255.0, 247 / 255.0, 247 / 255.0, 1));
    auto label = std::make_shared<UILabel>(CGRectMake(15, 0, 290, 22));
    label->setText(title);
    label->setFont(UIFont::boldSystemFontOfSize(14));
    label->setBackgroundColor(UIColor::clearColor());
    label->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    view->addSubview(label);
    return view;
}

std::string text(long value) { return std::to_string(value); }

// Vertical overlap by some area: a header that only touches the visible
// area's edge does not show.
bool showsIn(CGRect r, CGRect visible) {
    // Both comparisons are strict: a header from 0 to 22 does not show in an area that begins at
    // 22.
    return r.size.height > 0 && r.origin.y < CGRectGetMaxY(visible) && visible.origin.y < CGRectGetMaxY(r);
}

}  // namespace

UITableView::UITableView(CGRect frame, UITableViewStyle style) : UIScrollView(frame), style_(style) {
    setAlwaysBounceVertical(true);
    setBackgroundColor(style == UITableViewStyleGrouped ? UIColor::groupTableViewBackgroundColor()
                                                        : UIColor::whiteColor());
    separatorColor_ = UIColor::colorWithRedGreenBlueAlpha(200 / 255.0, 199 / 255.0, 204 / 255.0, 1);
}

UITableView::~UITableView() = default;

void UITableView::setDataSource(const std::shared_ptr<UITableViewDataSource>& dataSource) {
    dataSource_ = dataSource;
    requestReload();
}

void UITableView::setDelegate(const std::shared_ptr<UITableViewDelegate>& delegate) {
    tableDelegate_ = delegate;
    // The base class gets the same delegate for its own scrolling calls, while tableDelegate_
    // answers the table's questions.
    UIScrollView::setDelegate(delegate);
    requestReload();
}

// A change that invalidates the loaded data: the next layout or query loads again.
void UITableView::requestReload() {
    // Before the first load there is nothing to discard. This also makes a run of setters cheap:
    // the first one drops the data, the others return here, and the data source is asked once
    // afterwards.
    if (!loaded_) return;
    dropVisibleViews();
    loaded_ = false;
    setNeedsLayout();
}

void UITableView::setRowHeight(CGFloat height) {
    rowHeight_ = height;
    requestReload();
}

void UITableView::setSectionHeaderHeight(CGFloat height) {
    sectionHeaderHeight_ = height;
    requestReload();
}

void UITableView::setSectionFooterHeight(CGFloat height) {
    sectionFooterHeight_ = height;
    requestReload();
}

void UITableView::setTableHeaderView(std::shared_ptr<UIView> view) {
    if (tableHeaderView_) tableHeaderView_->removeFromSuperview();
    tableHeaderView_ = std::move(view);
    if (tableHeaderView_) addSubview(tableHeaderView_);
    // Only positions change, so the rows are moved without asking the data source for its counts
    // again. Before the first load this can wait, as loadData rebuilds the geometry anyway.
    if (loaded_) {
        rebuildGeometry();
        tile();
    }
}

void UITableView::setTableFooterView(std::shared_ptr<UIView> view) {
    if (tableFooterView_) tableFooterView_->removeFromSuperview();
    tableFooterView_ = std::move(view);
    if (tableFooterView_) addSubview(tableFooterView_);
    if (loaded_) {
        rebuildGeometry();
        tile();
    }
}

void UITableView::setBackgroundView(std::shared_ptr<UIView> view) {
    if (backgroundView_) backgroundView_->removeFromSuperview();
    backgroundView_ = std::move(view);
    if (backgroundView_) {
        backgroundView_->setFrame(bounds());
        // Goes beneath everything else; tile() counts on it being at index 0 when it inserts
        // cells.
        insertSubviewAtIndex(backgroundView_, 0);
    }
}

void UITableView::setSeparatorStyle(UITableViewCellSeparatorStyle style) {
    separatorStyle_ = style;
    // Cells that are not on show get the current style from configureCell when they come in.
    for (auto& [indexPath, cell] : visibleCells_) cell->setSeparatorStyle(style, separatorColor_);
}

void UITableView::setSeparatorColor(std::shared_ptr<UIColor> color) {
    separatorColor_ = std::move(color);
    for (auto& [indexPath, cell] : visibleCells_) cell->setSeparatorStyle(separatorStyle_, separatorColor_);
}

void UITableView::setSeparatorInset(UIEdgeInsets inset) {
    separatorInset_ = inset;
    for (auto& [indexPath, cell] : visibleCells_) cell->setSeparatorInset(inset);
}

// ---- Cells and reuse ----

void UITableView::registerClassForCellReuseIdentifier(CellFactory factory, const std::string& identifier) {
    // An empty factory takes the registration away.
    if (factory) {
        registered_[identifier] = std::move(factory);
    } else {
        registered_.erase(identifier);
    }
}

std::shared_ptr<UITableViewCell> UITableView::dequeueReusableCellWithIdentifier(const std::string& identifier) {
    // A used cell comes first, then a new one from the registered factory. With neither the answer
    // is null, and the caller has to make the cell.
    if (auto cell = reuseQueue_.dequeue(identifier)) return cell;
    auto factory = registered_.find(identifier);
    if (factory != registered_.end()) return factory->second(identifier);
    return nullptr;
}

std::shared_ptr<UITableViewCell>
UITableView::dequeueReusableCellWithIdentifierForIndexPath(const std::string& identifier,
                                                           const NSIndexPath& indexPath) {
    // Unlike the call without an index path, this one does not return null for an unregistered
    // identifier: it logs and hands out a plain default cell.
    if (auto cell = dequeueReusableCellWithIdentifier(identifier)) return cell;
    DLog("unable to dequeue a cell with identifier " + identifier + " for " + indexPath.description() +
         ": no class is registered for it");
    return std::make_shared<UITableViewCell>(UITableViewCellStyleDefault, identifier);
}

// Clears the delete confirmation and the highlight, which belong to the row and not to the next
// user of the cell. The selected state is left alone here, since configureCell compares it with
// the new row's.
void UITableView::enqueueCell(const std::shared_ptr<UITableViewCell>& cell) {
    cell->hideDeleteConfirmation();
    cell->setHighlighted(false);
    cell->removeFromSuperview();
    reuseQueue_.enqueue(cell);
}

std::shared_ptr<UITableViewCell> UITableView::makeCell(const NSIndexPath& indexPath) {
    auto dataSource = this->dataSource();
    std::shared_ptr<UITableViewCell> cell;
    if (dataSource) cell = dataSource->tableViewCellForRowAtIndexPath(*this, indexPath);
    if (!cell) {
        DLog("UITableView dataSource must return a cell from tableView:cellForRowAtIndexPath: (" +
             indexPath.description() + ")");
        // An empty cell stands in, so tiling has a view for each row it needs.
        return std::make_shared<UITableViewCell>();
    }
    // One cell cannot stand for two rows: it has a single frame, and it would be queued twice when
    // the rows leave. The row that already shows it keeps it, and the new row gets an empty one.
    for (auto& [shown, visible] : visibleCells_) {
        if (visible == cell) {
            DLog("the data source returned the cell of " + shown.description() + " again for " +
                 indexPath.description());
            return std::make_shared<UITableViewCell>();
        }
    }
    return cell;
}

void UITableView::configureCell(const std::shared_ptr<UITableViewCell>& cell, const NSIndexPath& indexPath) {
    // The frame comes from the stored geometry, so a row must have been measured before its cell
    // is configured.
    cell->setFrame(rectForRowAtIndexPath(indexPath));
    cell->setSeparatorStyle(separatorStyle_, separatorColor_);
    if (separatorInset_) cell->setSeparatorInset(*separatorInset_);
    bool showsControl = false;
    // When several rows can be selected during editing, cells carry selection marks in place of
    // the editing control. Otherwise the control shows unless the delegate answers none for the
    // row; without a delegate it shows on each row.
    if (editing_ && !allowsMultipleSelectionDuringEditing_) {
        auto delegate = this->delegate();
        showsControl = !delegate || delegate->tableViewEditingStyleForRowAtIndexPath(*this, indexPath) !=
                                        UITableViewCellEditingStyleNone;
    }
    cell->setShowsEditingControl(showsControl);
    cell->setShowsSelectionMark(editing_ && allowsMultipleSelectionDuringEditing_);
    if (cell->isEditing() != editing_) cell->setEditingAnimated(editing_, false);
    if (cell->isSelected() != rowIsSelected(indexPath)) cell->setSelected(rowIsSelected(indexPath));
    cell->layoutIfNeeded();
}

// ---- Loading and geometry ----

void UITableView::ensureLoaded() {
    if (!loaded_) loadData();
}

// Asks the data source and delegate for all counts and heights, then swaps the result in at once.
// Cells are not requested here; tile() does that for the visible rows.
void UITableView::loadData(bool keepMeasured) {
    // Holds the table through the callbacks below, in case one of them lets go of its last owner.
    auto keep = weak_from_this().lock();
    // Set before anything is asked: a callback that queries the table comes through ensureLoaded
    // and would otherwise start a second load inside this one. loading_ likewise makes tile()
    // return until the new sections are in place.
    loaded_ = true;
    loading_ = true;
    // Measurements are stored by index path, so keeping them is right only while each path still
    // stands for the same row.
    if (!keepMeasured) measuredHeights_.clear();
    // Built aside: a query made from a data source call still sees the
    // geometry of the last load.
    std::vector<SectionGeometry> fresh;
    auto dataSource = this->dataSource();
    if (dataSource) {
        long count = dataSource->numberOfSectionsInTableView(*this);
        // Must be caught before the cast below, where a negative count would turn into a huge
        // size.
        if (count < 0) {
            DLog("numberOfSectionsInTableView answered " + text(count) + "; taken as 0");
            count = 0;
        }
        fresh.resize(static_cast<std::size_t>(count));
        for (long s = 0; s < count; ++s) {
            long rows = dataSource->tableViewNumberOfRowsInSection(*this, s);
            if (rows < 0) {
                DLog("tableView:numberOfRowsInSection: answered " + text(rows) + " for section " + text(s) +
                     "; taken as 0");
                rows = 0;
            }
            auto& section = fresh[static_cast<std::size_t>(s)];
            section.headerHeight = resolvedHeaderHeight(s);
            section.footerHeight = resolvedFooterHeight(s);
            section.rowHeights.resize(static_cast<std::size_t>(rows));
            for (long r = 0; r < rows; ++r) {
                section.rowHeights[static_cast<std::size_t>(r)] =
                    resolvedRowHeight(NSIndexPath::indexPathForRowInSection(r, s));
            }
        }
    }
    sections_ = std::move(fresh);
    loading_ = false;
    rebuildGeometry();
}

// The first to give a height wins: the delegate, then rowHeight_, then an earlier measurement,
// then the estimate. The automatic marker is tested before the clamp so that it is not taken for a
// height. Any other negative height becomes 0, and tile() makes no cell for such a row.
CGFloat UITableView::resolvedRowHeight(const NSIndexPath& indexPath) {
    if (auto delegate = this->delegate()) {
        CGFloat h = delegate->tableViewHeightForRowAtIndexPath(*this, indexPath);
        if (h != UITableViewAutomaticDimension) return std::max<CGFloat>(0, h);
    }
    if (rowHeight_ != UITableViewAutomaticDimension) return std::max<CGFloat>(0, rowHeight_);
    auto measured = measuredHeights_.find(indexPath);
    if (measured != measuredHeights_.end()) return measured->second;
    return estimatedRowHeight_ > 0 ? estimatedRowHeight_ : kDefaultEstimatedRowHeight;
}

CGFloat UITableView::resolvedHeaderHeight(long section) {
    if (auto delegate = this->delegate()) {
        CGFloat h = delegate->tableViewHeightForHeaderInSection(*this, section);
        if (h != UITableViewAutomaticDimension) return std::max<CGFloat>(0, h);
    }
    auto dataSource = this->dataSource();
    // When the height is left automatic, only a title earns the standard height. A section without
    // one gets 0, and tile() then shows no header and does not ask the delegate for a view.
    bool titled = dataSource && !dataSource->tableViewTitleForHeaderInSection(*this, section).empty();
    return titled ? sectionHeaderHeight_ : 0;
}

CGFloat UITableView::resolvedFooterHeight(long section) {
    if (auto delegate = this->delegate()) {
        CGFloat h = delegate->tableViewHeightForFooterInSection(*this, section);
        if (h != UITableViewAutomaticDimension) return std::max<CGFloat>(0, h);
    }
    auto dataSource = this->dataSource();
    // The same rule as for headers.
    bool titled = dataSource && !dataSource->tableViewTitleForFooterInSection(*this, section).empty();
    return titled ? sectionFooterHeight_ : 0;
}

// Positions from the known heights; nothing is asked.
void UITableView::rebuildGeometry() {
    // With a table header of 50, a section header of 22, two rows of 44 and a section footer of
    // 10, the section's top is 50, its rows start at 72 and 116, and its bottom is 170. The next
    // section starts at that 170.
    CGFloat y = tableHeaderView_ ? tableHeaderView_->frame().size.height : 0;
    for (auto& section : sections_) {
        section.top = y;
        y += section.headerHeight;
        section.rowTops.resize(section.rowHeights.size());
        for (std::size_t r = 0; r < section.rowHeights.size(); ++r) {
            section.rowTops[r] = y;
            y += section.rowHeights[r];
        }
        y += section.footerHeight;
        section.bottom = y;
    }
    CGFloat width = bounds().size.width;
    if (tableHeaderView_) {
        CGRect f = tableHeaderView_->frame();
        // The header and footer views keep their own heights and only take on the table's width.
        tableHeaderView_->setFrame(CGRectMake(0, 0, width, f.size.height));
    }
    if (tableFooterView_) {
        CGRect f = tableFooterView_->frame();
        // The table footer follows the last section, and its height counts towards the content.
        tableFooterView_->setFrame(CGRectMake(0, y, width, f.size.height));
        y += f.size.height;
    }
    contentHeight_ = y;
    setContentSize(CGSizeMake(width, y));
}

bool UITableView::validIndexPath(const NSIndexPath& indexPath) const {
    // Negative values are refused before the casts, which would turn them into large indexes.
    if (indexPath.section() < 0 || indexPath.row() < 0) return false;
    auto s = static_cast<std::size_t>(indexPath.section());
    return s < sections_.size() && static_cast<std::size_t>(indexPath.row()) < sections_[s].rowHeights.size();
}

// Like the other queries below, this loads the data on first use, so it can call out to the data
// source.
long UITableView::numberOfSections() {
    ensureLoaded();
    return static_cast<long>(sections_.size());
}

long UITableView::numberOfRowsInSection(long section) {
    ensureLoaded();
    if (section < 0 || static_cast<std::size_t>(section) >= sections_.size()) return 0;
    return static_cast<long>(sections_[static_cast<std::size_t>(section)].rowHeights.size());
}

CGRect UITableView::rectForRowAtIndexPath(const NSIndexPath& indexPath) {
    ensureLoaded();
    // An unknown row gives an empty rectangle rather than an error, so callers that must tell the
    // difference check the path first.
    if (!validIndexPath(indexPath)) return CGRectZero;
    const auto& section = sections_[static_cast<std::size_t>(indexPath.section())];
    auto r = static_cast<std::size_t>(indexPath.row());
    return CGRectMake(0, section.rowTops[r], bounds().size.width, section.rowHeights[r]);
}

CGRect UITableView::rectForSection(long section) {
    ensureLoaded();
    if (section < 0 || static_cast<std::size_t>(section) >= sections_.size()) return CGRectZero;
    const auto& s = sections_[static_cast<std::size_t>(section)];
    return CGRectMake(0, s.top, bounds().size.width, s.bottom - s.top);
}

CGRect UITableView::rectForHeaderInSection(long section) {
    ensureLoaded();
    if (section < 0 || static_cast<std::size_t>(section) >= sections_.size()) return CGRectZero;
    const auto& s = sections_[static_cast<std::size_t>(section)];
    return CGRectMake(0, s.top, bounds().size.width, s.headerHeight);
}

CGRect UITableView::rectForFooterInSection(long section) {
    ensureLoaded();
    if (section < 0 || static_cast<std::size_t>(section) >= sections_.size()) return CGRectZero;
    const auto& s = sections_[static_cast<std::size_t>(section)];
    // Measured back from the bottom, since the footer's own top is not stored.
    return CGRectMake(0, s.bottom - s.footerHeight, bounds().size.width, s.footerHeight);
}

// Plain tables keep a section's header at the top of the view while the
// section scrolls under it, pushed away by the next section.
CGRect UITableView::floatingHeaderRect(long section) const {
    const auto& s = sections_[static_cast<std::size_t>(section)];
    CGFloat y = s.top;
    if (style_ == UITableViewStylePlain) {
        CGFloat pinned = contentOffset().y + contentInset().top;
        // For a section from 100 to 400 with a header of 22 and no footer, a pinned position of
        // 150 puts the header at 150. At 390 it stops at 378, so its lower edge stays on 400 and
        // the next section appears to push it out. At 50 it stays at its natural 100.
        y = std::max(y, std::min(pinned, s.bottom - s.footerHeight - s.headerHeight));
        y = std::max(y, s.top);
    }
    return CGRectMake(0, y, bounds().size.width, s.headerHeight);
}

std::optional<NSIndexPath> UITableView::indexPathForRowAtPoint(CGPoint point) {
    ensureLoaded();
    for (std::size_t s = 0; s < sections_.size(); ++s) {
        const auto& section = sections_[s];
        if (point.y < section.top || point.y >= section.bottom) continue;
        // Finds the first row that starts below the point; the row before it is the candidate.
        // With rows starting at 0, 44 and 88, y = 50 finds the third and so picks the second.
        // Among rows with equal tops the last one is taken, which skips rows of height 0.
        auto it = std::upper_bound(section.rowTops.begin(), section.rowTops.end(), point.y);
        // The point is in the section's header, above its first row.
        if (it == section.rowTops.begin()) return std::nullopt;
        auto r = static_cast<std::size_t>(it - section.rowTops.begin() - 1);
        // Fails for a point in the section's footer, past the end of the last row.
        if (point.y < section.rowTops[r] + section.rowHeights[r]) {
            return NSIndexPath::indexPathForRowInSection(static_cast<long>(r), static_cast<long>(s));
        }
        return std::nullopt;
    }
    return std::nullopt;
}

// ---- Tiling ----

void UITableView::layoutSubviews() {
    UIScrollView::layoutSubviews();
    tile();
}

// Each scroll step tiles at once, without waiting for a layout pass.
void UITableView::contentOffsetDidChange() { tile(); }

void UITableView::boundsSizeDidChange() {
    // Row positions and widths are redone for the new size, while the loaded counts and heights
    // stay as they are.
    if (!loaded_) return;
    rebuildGeometry();
    tile();
}

void UITableView::dropVisibleViews() {
    auto delegate = this->delegate();
    // The cells move to a local map first, so a delegate call that touches the table cannot
    // disturb this loop. A moved-from container has no promised contents, hence the clear() after
    // it.
    auto cells = std::move(visibleCells_);
    visibleCells_.clear();
    for (auto& [indexPath, cell] : cells) {
        enqueueCell(cell);
        if (delegate) delegate->tableViewDidEndDisplayingCellForRowAtIndexPath(*this, cell, indexPath);
    }
    for (auto& [section, view] : visibleHeaders_) view->removeFromSuperview();
    for (auto& [section, view] : visibleFooters_) view->removeFromSuperview();
    visibleHeaders_.clear();
    visibleFooters_.clear();
}

// Brings the views on show in line with the visible area: cells that left are queued, missing ones
// are made, then headers and footers follow. It runs on each scroll step and before many queries,
// so rows that stay keep their cells and only get a new frame.
void UITableView::tile() {
    // Callbacks made from here may query the table, and the queries call tile() again. Such a
    // nested call returns at once, and the query sees the views as they are at that moment.
    if (tiling_ || loading_) return;
    auto keep = weak_from_this().lock();
    ensureLoaded();
    tiling_ = true;
    // The origin of a scroll view's bounds is its content offset, so this rectangle can be
    // compared directly with the row positions.
    CGRect visible = bounds();
    if (backgroundView_) backgroundView_->setFrame(visible);
    CGFloat top = visible.origin.y, bottom = visible.origin.y + visible.size.height;
    auto delegate = this->delegate();

    // A measured height moves all later rows, which can change the set of rows needed. With an
    // estimate of 44 and a visible height of 440, the first pass makes 10 cells; if each measures
    // 88, the second pass keeps 5 and queues the rest.
    for (int pass = 0; pass < kMaxMeasurePasses; ++pass) {
        std::set<NSIndexPath> needed;
        if (visible.size.height > 0) {
            for (std::size_t s = 0; s < sections_.size(); ++s) {
                const auto& section = sections_[s];
                if (section.bottom <= top || section.top >= bottom) continue;
                // Starts at the row under the top edge instead of walking all rows before it. If
                // the edge is above the first row, the search gives begin() and tiling starts at
                // row 0.
                auto first = std::upper_bound(section.rowTops.begin(), section.rowTops.end(), top);
                std::size_t r = first == section.rowTops.begin()
                                    ? 0
                                    : static_cast<std::size_t>(first - section.rowTops.begin() - 1);
                for (; r < section.rowTops.size() && section.rowTops[r] < bottom; ++r) {
                    // Rows without height get no cell, nor does a row that ends exactly at the top
                    // edge.
                    if (section.rowHeights[r] <= 0 || section.rowTops[r] + section.rowHeights[r] <= top) {
                        continue;
                    }
                    needed.insert(NSIndexPath::indexPathForRowInSection(static_cast<long>(r), static_cast<long>(s)));
                }
            }
        }
        // Cells that left: out of the table and into their queues.
        for (auto it = visibleCells_.begin(); it != visibleCells_.end();) {
            if (needed.count(it->first)) {
                ++it;
                continue;
            }
            // The cell and its path are copied because erase() destroys the entry. It is erased
            // before the delegate is told, so a query from that call no longer finds the cell.
            auto cell = it->second;
            NSIndexPath indexPath = it->first;
            it = visibleCells_.erase(it);
            if (swipedRow_ == indexPath) swipedRow_.reset();
            enqueueCell(cell);
            if (delegate) delegate->tableViewDidEndDisplayingCellForRowAtIndexPath(*this, cell, indexPath);
        }
        bool measuredChanged = false;
        // New cells go in just above the background view, and so beneath the section headers,
        // which are added on top and can float over rows.
        std::size_t cellIndex = backgroundView_ ? 1 : 0;
        for (const auto& indexPath : needed) {
            auto found = visibleCells_.find(indexPath);
            if (found != visibleCells_.end()) {
                // Set again even for a cell that stays, since a measurement in the last pass may
                // have moved its row.
                found->second->setFrame(rectForRowAtIndexPath(indexPath));
                continue;
            }
            auto cell = makeCell(indexPath);
            // Each path is measured once and the result kept, so scrolling back to a row does not
            // change its height again.
            if (rowHeight_ == UITableViewAutomaticDimension && !measuredHeights_.count(indexPath)) {
                CGFloat h = cell->sizeThatFits(CGSizeMake(visible.size.width, 0)).height;
                measuredHeights_[indexPath] = h;
                auto& height = sections_[static_cast<std::size_t>(indexPath.section())]
                                   .rowHeights[static_cast<std::size_t>(indexPath.row())];
                if (delegate &&
                    delegate->tableViewHeightForRowAtIndexPath(*this, indexPath) != UITableViewAutomaticDimension) {
                    // the delegate's answer wins
                } else if (height != h) {
                    height = h;
                    // Only the height is stored at this point; the rows after it move when the
                    // geometry is rebuilt at the end of the pass.
                    measuredChanged = true;
                }
            }
            configureCell(cell, indexPath);
            // Called once the cell is fully set up but before it is recorded and inserted, so
            // cellForRowAtIndexPath does not find it yet.
            if (delegate) delegate->tableViewWillDisplayCellForRowAtIndexPath(*this, cell, indexPath);
            visibleCells_[indexPath] = cell;
            insertSubviewAtIndex(cell, cellIndex);
        }
        // Stops as soon as a pass changes no height, which for tables with fixed heights is the
        // first one.
        if (!measuredChanged) break;
        rebuildGeometry();
    }

    // Section headers and footers that show.
    for (std::size_t s = 0; s < sections_.size(); ++s) {
        long section = static_cast<long>(s);
        // Depends on the scroll offset in plain tables, so the frame is set again below even for a
        // header that stays.
        CGRect headerRect = floatingHeaderRect(section);
        bool headerShows = showsIn(headerRect, visible);
        auto header = visibleHeaders_.find(section);
        if (!headerShows && header != visibleHeaders_.end()) {
            header->second->removeFromSuperview();
            visibleHeaders_.erase(header);
        } else if (headerShows && header == visibleHeaders_.end()) {
            // The delegate's view is preferred, then one made from the title. If neither exists
            // nothing is recorded, and the question is asked again at the next tiling while the
            // header's area shows.
            std::shared_ptr<UIView> view;
            if (delegate) view = delegate->tableViewViewForHeaderInSection(*this, section);
            auto dataSource = this->dataSource();
            if (!view && dataSource) {
                std::string title = dataSource->tableViewTitleForHeaderInSection(*this, section);
                if (!title.empty()) view = makeTitleView(title);
            }
            if (view) {
                visibleHeaders_[section] = view;
                addSubview(view);
            }
        }
        if (auto shown = visibleHeaders_.find(section); shown != visibleHeaders_.end()) {
            shown->second->setFrame(headerRect);
        }

        // Footers do not float; they stay at the end of their section in both styles.
        CGRect footerRect = rectForFooterInSection(section);
        bool footerShows = showsIn(footerRect, visible);
        auto footer = visibleFooters_.find(section);
        if (!footerShows && footer != visibleFooters_.end()) {
            footer->second->removeFromSuperview();
            visibleFooters_.erase(footer);
        } else if (footerShows && footer == visibleFooters_.end()) {
            std::shared_ptr<UIView> view;
            if (delegate) view = delegate->tableViewViewForFooterInSection(*this, section);
            auto dataSource = this->dataSource();
            if (!view && dataSource) {
                std::string title = dataSource->tableViewTitleForFooterInSection(*this, section);
                if (!title.empty()) view = makeTitleView(title);
            }
            if (view) {
                visibleFooters_[section] = view;
                addSubview(view);
            }
        }
        if (auto shown = visibleFooters_.find(section); shown != visibleFooters_.end()) {
            shown->second->setFrame(footerRect);
        }
    }
    // Both flags are cleared before the reload: tile() does nothing while tiling_ is set, and a
    // request made during the reload must not be wiped afterwards.
    tiling_ = false;
    if (reloadRequested_) {
        reloadRequested_ = false;
        reloadData();
    }
}

std::vector<std::shared_ptr<UITableViewCell>> UITableView::visibleCells() {
    // Tiles first so that the answer fits the current offset even when no layout has run yet.
    tile();
    std::vector<std::shared_ptr<UITableViewCell>> cells;
    for (auto& [indexPath, cell] : visibleCells_) cells.push_back(cell);
    return cells;
}

std::vector<NSIndexPath> UITableView::indexPathsForVisibleRows() {
    tile();
    std::vector<NSIndexPath> paths;
    for (auto& [indexPath, cell] : visibleCells_) paths.push_back(indexPath);
    return paths;
}

std::shared_ptr<UITableViewCell> UITableView::cellForRowAtIndexPath(const NSIndexPath& indexPath) {
    tile();
    auto it = visibleCells_.find(indexPath);
    // Null for a row that exists but is not on show; no cell is made just to answer.
    return it == visibleCells_.end() ? nullptr : it->second;
}

// Searches the cells on show without tiling first, so asking does not change them. A cell waiting
// for reuse has no path.
std::optional<NSIndexPath> UITableView::indexPathForCell(const std::shared_ptr<UITableViewCell>& cell) {
    for (auto& [indexPath, visible] : visibleCells_) {
        if (visible == cell) return indexPath;
    }
    return std::nullopt;
}

std::shared_ptr<UIView> UITableView::headerViewForSection(long section) {
    tile();
    auto it = visibleHeaders_.find(section);
    return it == visibleHeaders_.end() ? nullptr : it->second;
}

std::shared_ptr<UIView> UITableView::footerViewForSection(long section) {
    tile();
    auto it = visibleFooters_.find(section);
    return it == visibleFooters_.end() ? nullptr : it->second;
}

void UITableView::scrollToRowAtIndexPathAtScrollPositionAnimated(const NSIndexPath& indexPath,
                                                                 UITableViewScrollPosition position, bool animated) {
    ensureLoaded();
    if (!validIndexPath(indexPath)) {
        DLog("scrollToRowAtIndexPath: no row " + indexPath.description());
        return;
    }
    CGRect row = rectForRowAtIndexPath(indexPath);
    CGFloat height = bounds().size.height;
    CGPoint offset = contentOffset();
    // In a table 440 high without insets, a row from 880 to 924 gives an offset of 880 for top,
    // 902 - 220 = 682 for middle and 924 - 440 = 484 for bottom.
    switch (position) {
    case UITableViewScrollPositionTop: offset.y = row.origin.y - contentInset().top; break;
    case UITableViewScrollPositionMiddle: offset.y = CGRectGetMidY(row) - height / 2; break;
    case UITableViewScrollPositionBottom: offset.y = CGRectGetMaxY(row) - height + contentInset().bottom; break;
    // Other positions leave the choice of offset to the scroll view and skip the limits below.
    default: scrollRectToVisibleAnimated(row, animated); return;
    }
    CGPoint low = minimumContentOffset(), high = maximumContentOffset();
    // The last row cannot be brought to the top when that would scroll past the end. The lower
    // limit is applied last, so it wins if the content is too short to scroll.
    offset.y = std::max(low.y, std::min(offset.y, high.y));
    setContentOffsetAnimated(offset, animated);
}

std::string UITableView::description() const {
    return "<UITableView: frame = " + NSStringFromCGRect(frame()) +
           "; contentOffset = " + NSStringFromCGPoint(contentOffset()) +
           "; contentSize = " + NSStringFromCGSize(contentSize()) + ">";
}
