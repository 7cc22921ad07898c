// UITableView: selection, the user's touches on rows, editing and swipe to delete.
#include "platform/uikit/UITableView.h"

#include "platform/foundation/DebugLog.h"
#include "platform/uikit/UIEvent.h"

#include <vector>

// ---- Selection ----

bool UITableView::rowIsSelected(const NSIndexPath& indexPath) const { return selected_.count(indexPath) > 0; }

// Every change of selection comes through here, which keeps selected_ and the visible cell in
// step. A row without a visible cell changes in the set alone. No delegate is told; that is left
// to userSelect and userDeselect.
void UITableView::setRowSelected(const NSIndexPath& indexPath, bool selected, bool animated) {
    if (selected) {
        selected_.insert(indexPath);
    } else {
        selected_.erase(indexPath);
    }
    auto it = visibleCells_.find(indexPath);
    if (it != visibleCells_.end()) it->second->setSelectedAnimated(selected, animated);
}

std::optional<NSIndexPath> UITableView::indexPathForSelectedRow() const {
    if (selected_.empty()) return std::nullopt;
    // With several rows selected this is just the first in the set's order, not the latest one
    // chosen.
    return *selected_.begin();
}

std::vector<NSIndexPath> UITableView::indexPathsForSelectedRows() const { return {selected_.begin(), selected_.end()}; }

// Selection by the program: unlike userSelect it does not ask the delegate or report to it, and it
// does not check the allowsSelection_ flags. A row that does not exist is ignored, leaving the
// present selection as it was.
void UITableView::selectRowAtIndexPathAnimatedScrollPosition(const NSIndexPath& indexPath, bool animated,
                                                             UITableViewScrollPosition position) {
    ensureLoaded();
    if (!validIndexPath(indexPath)) return;
    if (!multipleSelectionActive()) {
        // The loop runs over a copy because setRowSelected erases from selected_, which would
        // invalidate an iterator into it.
        for (auto other : std::vector<NSIndexPath>(selected_.begin(), selected_.end())) {
            if (other != indexPath) setRowSelected(other, false, animated);
        }
    }
    setRowSelected(indexPath, true, animated);
    if (position != UITableViewScrollPositionNone) {
        scrollToRowAtIndexPathAtScrollPositionAnimated(indexPath, position, animated);
    }
}

// Needs no check of the row: erasing one that is not selected does nothing to the set.
void UITableView::deselectRowAtIndexPathAnimated(const NSIndexPath& indexPath, bool animated) {
    setRowSelected(indexPath, false, animated);
}

bool UITableView::multipleSelectionActive() const {
    // The two settings are separate, so a table may allow several rows while editing and a single
    // one otherwise, or the reverse.
    return editing_ ? allowsMultipleSelectionDuringEditing_ : allowsMultipleSelection_;
}

void UITableView::tapRowAtIndexPath(const NSIndexPath& indexPath) {
    // Holds the table to the end of the call, since a delegate called below may drop the last
    // other reference to it.
    auto keep = weak_from_this().lock();
    ensureLoaded();
    if (!validIndexPath(indexPath)) {
        DLog("tap on a row that does not exist: " + indexPath.description());
        return;
    }
    if (swipedRow_) {
        // A tap while a delete button shows only closes it.
        endSwipeToDelete();
        return;
    }
    bool allowed =
        editing_ ? (allowsSelectionDuringEditing_ || allowsMultipleSelectionDuringEditing_) : allowsSelection_;
    if (!allowed) return;
    auto delegate = this->delegate();
    // A delegate that refuses the highlight also prevents the selection.
    if (delegate && !delegate->tableViewShouldHighlightRowAtIndexPath(*this, indexPath)) return;
    if (auto cell = cellForRowAtIndexPath(indexPath)) {
        // The highlight goes on and off within the call, so a cell that overrides
        // setHighlightedAnimated sees the change even when no touch came before.
        if (cell->selectionStyle() != UITableViewCellSelectionStyleNone) cell->setHighlighted(true);
        cell->setHighlighted(false);
    }
    // A second tap deselects only where several rows may be selected. With single selection the
    // row stays selected, and the delegate hears of the selection again.
    if (multipleSelectionActive() && rowIsSelected(indexPath)) {
        userDeselect(indexPath);
    } else {
        userSelect(indexPath);
    }
}

void UITableView::userSelect(const NSIndexPath& indexPath) {
    auto delegate = this->delegate();
    std::optional<NSIndexPath> target = indexPath;
    // The delegate can return another row, which is then selected in place of the tapped one, or
    // nothing, which stops the selection before any other row is deselected.
    if (delegate) target = delegate->tableViewWillSelectRowAtIndexPath(*this, indexPath);
    if (!target || !validIndexPath(*target)) return;
    if (!multipleSelectionActive()) {
        // Other rows go first, each reported as deselected, so the delegate hears about them
        // before the new selection. The copy keeps the loop valid while selected_ changes.
        for (auto other : std::vector<NSIndexPath>(selected_.begin(), selected_.end())) {
            if (other == *target) continue;
            setRowSelected(other, false, false);
            if (delegate) delegate->tableViewDidDeselectRowAtIndexPath(*this, other);
        }
    }
    setRowSelected(*target, true, false);
    if (delegate) delegate->tableViewDidSelectRowAtIndexPath(*this, *target);
}

void UITableView::userDeselect(const NSIndexPath& indexPath) {
    auto delegate = this->delegate();
    std::optional<NSIndexPath> target = indexPath;
    if (delegate) target = delegate->tableViewWillDeselectRowAtIndexPath(*this, indexPath);
    // Checked after the delegate's answer, because it may name a different row; one that is not
    // selected is neither changed nor reported.
    if (!target || !rowIsSelected(*target)) return;
    setRowSelected(*target, false, false);
    if (delegate) delegate->tableViewDidDeselectRowAtIndexPath(*this, *target);
}

// ---- Touches: a tap that stays on one row selects it ----

void UITableView::touchesBegan(const UITouchSet& touches, UIEvent*) {
    touchedRow_.reset();
    auto touch = anyObject(touches);
    if (!touch) return;
    // The touch that closes a delete button is used up by that: touchedRow_ stays empty, so
    // lifting the finger selects nothing.
    if (swipedRow_) {
        endSwipeToDelete();
        return;
    }
    CGPoint p = touch->locationInView(sharedAs<UIView>());
    touchedRow_ = indexPathForRowAtPoint(p);
    if (touchedRow_) {
        auto cell = cellForRowAtIndexPath(*touchedRow_);
        auto delegate = this->delegate();
        bool highlights = !delegate || delegate->tableViewShouldHighlightRowAtIndexPath(*this, *touchedRow_);
        // Only the highlight depends on these conditions. The row is remembered in touchedRow_
        // anyway, and tapRowAtIndexPath decides later whether it may be selected.
        if (cell && highlights && cell->selectionStyle() != UITableViewCellSelectionStyleNone) {
            cell->setHighlighted(true);
        }
    }
}

void UITableView::touchesMoved(const UITouchSet& touches, UIEvent*) {
    auto touch = anyObject(touches);
    if (!touch || !touchedRow_) return;
    CGPoint p = touch->locationInView(sharedAs<UIView>());
    if (!CGRectContainsPoint(rectForRowAtIndexPath(*touchedRow_), p)) {
        if (auto cell = cellForRowAtIndexPath(*touchedRow_)) cell->setHighlighted(false);
        // Forgetting the row makes leaving it final: moving back onto it before the finger lifts
        // does not select it.
        touchedRow_.reset();
    }
}

void UITableView::touchesEnded(const UITouchSet& touches, UIEvent*) {
    auto touch = anyObject(touches);
    // Copied and cleared first, so the touch is over by the time the tap reaches the delegate.
    auto row = touchedRow_;
    touchedRow_.reset();
    if (!touch || !row) return;
    if (auto cell = cellForRowAtIndexPath(*row)) cell->setHighlighted(false);
    CGPoint p = touch->locationInView(sharedAs<UIView>());
    // The end point is tested again, as the finger may lift outside the row without a move having
    // been reported there.
    if (CGRectContainsPoint(rectForRowAtIndexPath(*row), p)) tapRowAtIndexPath(*row);
}

void UITableView::touchesCancelled(const UITouchSet&, UIEvent*) {
    // A cancelled touch takes back its highlight and never becomes a tap.
    if (touchedRow_) {
        if (auto cell = cellForRowAtIndexPath(*touchedRow_)) cell->setHighlighted(false);
    }
    touchedRow_.reset();
}

// ---- Editing ----

void UITableView::setEditingAnimated(bool editing, bool animated) {
    auto keep = weak_from_this().lock();
    // Comes before the test for no change, so setting the state the table already has still closes
    // an open delete button.
    endSwipeToDelete();
    if (editing == editing_) return;
    editing_ = editing;
    // Switching in either direction clears the selection, without telling the delegate.
    for (auto other : std::vector<NSIndexPath>(selected_.begin(), selected_.end())) {
        setRowSelected(other, false, false);
    }
    auto delegate = this->delegate();
    for (auto& [indexPath, cell] : visibleCells_) {
        // The editing control and the selection mark share the strip at the left, so a row gets
        // one or the other. Without a delegate every row counts as editable here.
        bool showsControl = editing && !allowsMultipleSelectionDuringEditing_ &&
                            (!delegate || delegate->tableViewEditingStyleForRowAtIndexPath(*this, indexPath) !=
                                              UITableViewCellEditingStyleNone);
        cell->setShowsEditingControl(showsControl);
        cell->setShowsSelectionMark(editing && allowsMultipleSelectionDuringEditing_);
        // Follows the two calls above so that the cell's own refresh and layout work with the new
        // settings.
        cell->setEditingAnimated(editing, animated);
        cell->layoutIfNeeded();
    }
}

// Returns true once the delete button shows. The data source must exist and allow editing, and a
// delegate, if set, must give the row the delete style.
bool UITableView::swipeToDeleteRowAtIndexPath(const NSIndexPath& indexPath) {
    auto keep = weak_from_this().lock();
    ensureLoaded();
    if (!validIndexPath(indexPath)) return false;
    auto dataSource = this->dataSource();
    auto delegate = this->delegate();
    if (!dataSource || !dataSource->tableViewCanEditRowAtIndexPath(*this, indexPath)) return false;
    if (delegate &&
        delegate->tableViewEditingStyleForRowAtIndexPath(*this, indexPath) != UITableViewCellEditingStyleDelete) {
        return false;
    }
    endSwipeToDelete();
    // The row is scrolled to first because the button needs a cell to sit on; if there is still
    // none, the swipe is given up before the delegate is told that editing begins.
    scrollToRowAtIndexPathAtScrollPositionAnimated(indexPath, UITableViewScrollPositionNone, false);
    auto cell = cellForRowAtIndexPath(indexPath);
    if (!cell) return false;
    if (delegate) delegate->tableViewWillBeginEditingRowAtIndexPath(*this, indexPath);
    // Set before the title is asked for, so a delegate that queries the table meanwhile already
    // finds this row as the one being edited.
    swipedRow_ = indexPath;
    std::string title = delegate
                            ? delegate->tableViewTitleForDeleteConfirmationButtonForRowAtIndexPath(*this, indexPath)
                            : std::string("Delete");
    // The closure is stored in a button that belongs to the table's own cell; a strong reference
    // would form a cycle and keep the table alive.
    std::weak_ptr<UITableView> weak = sharedAs<UITableView>();
    cell->showDeleteConfirmation(title, [weak] {
        auto self = weak.lock();
        if (self && self->swipedRow_) self->commitSwipeDelete(*self->swipedRow_);
    });
    return true;
}

std::optional<NSIndexPath> UITableView::indexPathForRowShowingDeleteConfirmation() const { return swipedRow_; }

void UITableView::endSwipeToDelete() {
    if (!swipedRow_) return;
    NSIndexPath indexPath = *swipedRow_;
    // Cleared before the delegate is called, so a call back into this method returns at once and
    // the end of editing is reported a single time. A row whose cell is no longer visible is
    // reported too.
    swipedRow_.reset();
    auto it = visibleCells_.find(indexPath);
    if (it != visibleCells_.end()) it->second->hideDeleteConfirmation();
    if (auto delegate = this->delegate()) delegate->tableViewDidEndEditingRowAtIndexPath(*this, indexPath);
}

void UITableView::commitSwipeDelete(const NSIndexPath& indexPath) {
    auto keep = weak_from_this().lock();
    swipedRow_.reset();
    auto it = visibleCells_.find(indexPath);
    if (it != visibleCells_.end()) it->second->hideDeleteConfirmation();
    if (auto dataSource = this->dataSource()) {
        dataSource->tableViewCommitEditingStyleForRowAtIndexPath(*this, UITableViewCellEditingStyleDelete, indexPath);
    }
    if (auto delegate = this->delegate()) delegate->tableViewDidEndEditingRowAtIndexPath(*this, indexPath);
}
