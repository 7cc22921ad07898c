// UITableView: reloads, and updates checked against the data source's counts.
#include "platform/uikit/UITableView.h"

#include "platform/foundation/DebugLog.h"

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {
// Collects row and section changes into one batch and applies it only if it agrees with the counts
// the data source now reports. An insert, delete or reload call adds to pending_ inside its own
// beginUpdates/endUpdates pair, and the outermost endUpdates hands the batch to applyUpdates.
// There the counts last loaded are compared with fresh ones. If they add up, cells, selection,
// measured heights and section views are rekeyed before the table loads and tiles; if not, the
// problem is logged and everything reloads. Deletes and reloads name positions before the update,
// inserts positions after it.
std::string updateCountText(long value) { return std::to_string(value); }
}  // namespace

// ---- Reloads and updates ----

void UITableView::reloadData() {
    if (tiling_ || loading_) {
        // Asked from a data source or delegate call of the tiling: after it.
        reloadRequested_ = true;
        return;
    }
    // Holds the table alive through the data source and delegate calls below, which may drop the
    // last outside reference to it.
    auto keep = weak_from_this().lock();
    endSwipeToDelete();
    dropVisibleViews();
    // A full reload has no mapping from old rows to new ones, so the selection is dropped here;
    // remapAfterUpdates carries it over where it can.
    selected_.clear();
    loadData();
    tile();
    dataDidReload();
}

// Pairs nest: after two beginUpdates the first endUpdates takes the depth from 2 to 1 and applies
// nothing, the second takes it to 0 and applies the whole batch.
void UITableView::beginUpdates() { ++updateDepth_; }

void UITableView::endUpdates() {
    if (updateDepth_ == 0) {
        DLog("endUpdates without beginUpdates");
        return;
    }
    if (--updateDepth_ > 0) return;
    // pending_ is emptied before the batch is applied, so changes asked for by a callback during
    // applyUpdates start a new batch instead of joining this one.
    applyUpdates(std::exchange(pending_, PendingUpdates{}));
}

void UITableView::insertRowsAtIndexPathsWithRowAnimation(const std::vector<NSIndexPath>& indexPaths,
                                                         UITableViewRowAnimation) {
    // Called alone, this pair takes the depth from 0 to 1 and back, so the change is applied
    // before the method returns, and the data source must already give the new counts. Inside an
    // outer pair the call only collects.
    beginUpdates();
    pending_.insertedRows.insert(pending_.insertedRows.end(), indexPaths.begin(), indexPaths.end());
    endUpdates();
}

void UITableView::deleteRowsAtIndexPathsWithRowAnimation(const std::vector<NSIndexPath>& indexPaths,
                                                         UITableViewRowAnimation) {
    beginUpdates();
    pending_.deletedRows.insert(pending_.deletedRows.end(), indexPaths.begin(), indexPaths.end());
    endUpdates();
}

void UITableView::reloadRowsAtIndexPathsWithRowAnimation(const std::vector<NSIndexPath>& indexPaths,
                                                         UITableViewRowAnimation) {
    beginUpdates();
    pending_.reloadedRows.insert(pending_.reloadedRows.end(), indexPaths.begin(), indexPaths.end());
    endUpdates();
}

void UITableView::insertSectionsWithRowAnimation(const std::vector<long>& sections, UITableViewRowAnimation) {
    beginUpdates();
    // Sections are kept in a set, so naming one twice counts once. Row paths are collected in a
    // vector and lose their duplicates later, when they are sorted into sets per section.
    pending_.insertedSections.insert(sections.begin(), sections.end());
    endUpdates();
}

void UITableView::deleteSectionsWithRowAnimation(const std::vector<long>& sections, UITableViewRowAnimation) {
    beginUpdates();
    pending_.deletedSections.insert(sections.begin(), sections.end());
    endUpdates();
}

void UITableView::reloadSectionsWithRowAnimation(const std::vector<long>& sections, UITableViewRowAnimation) {
    beginUpdates();
    pending_.reloadedSections.insert(sections.begin(), sections.end());
    endUpdates();
}

namespace {

// Where the surviving old positions land: old index -> new index (-1: gone).
// Removed positions are counted before the update, added ones after it.
std::vector<long> survivorMap(long oldCount, long newCount, const std::set<long>& removed,
                              const std::set<long>& added) {
    // Survivors keep their order, so the first one left over takes the first new position that was
    // not added, and so on. With 4 old and 4 new positions, old 1 removed and new 0 added, old 0
    // goes to 1, old 2 to 2 and old 3 to 3: {1, -1, 2, 3}.
    std::vector<long> map(static_cast<std::size_t>(std::max(0L, oldCount)), -1);
    long next = 0;
    for (long n = 0; n < newCount; ++n) {
        if (added.count(n)) continue;
        while (next < oldCount && removed.count(next)) ++next;
        if (next >= oldCount) break;
        map[static_cast<std::size_t>(next++)] = n;
    }
    return map;
}

}  // namespace

// Checks ranges first, then the section total, then the rows of the surviving sections; the later
// steps index the count vectors and rely on the earlier ones having passed. It stops at the first
// mismatch, writes the text to problem and returns false. On success problem is left untouched.
bool UITableView::updatesAddUp(const PendingUpdates& u, const std::vector<long>& oldCounts,
                               const std::vector<long>& newCounts, std::string* problem) const {
    long oldSections = static_cast<long>(oldCounts.size());
    long newSections = static_cast<long>(newCounts.size());
    for (long s : u.deletedSections) {
        if (s < 0 || s >= oldSections) {
            *problem = "attempt to delete section " + updateCountText(s) + ", but there are only " +
                       updateCountText(oldSections) + " sections before the update";
            return false;
        }
    }
    for (long s : u.reloadedSections) {
        if (s < 0 || s >= oldSections) {
            *problem = "attempt to reload section " + updateCountText(s) + ", but there are only " +
                       updateCountText(oldSections) + " sections before the update";
            return false;
        }
    }
    // Inserted sections are numbered as they stand after the update: with 2 sections before and 3
    // after, inserting section 2 is valid while deleting section 2 is not.
    for (long s : u.insertedSections) {
        if (s < 0 || s >= newSections) {
            *problem = "attempt to insert section " + updateCountText(s) + ", but there are only " +
                       updateCountText(newSections) + " sections after the update";
            return false;
        }
    }
    long expectedSections =
        oldSections + static_cast<long>(u.insertedSections.size()) - static_cast<long>(u.deletedSections.size());
    if (newSections != expectedSections) {
        *problem = "invalid number of sections.  The number of sections contained in the table "
                   "view after the update (" +
                   updateCountText(newSections) +
                   ") must be equal to the number of sections contained in the table view before "
                   "the update (" +
                   updateCountText(oldSections) + "), plus or minus the number of sections inserted or deleted (" +
                   updateCountText(static_cast<long>(u.insertedSections.size())) + " inserted, " +
                   updateCountText(static_cast<long>(u.deletedSections.size())) + " deleted).";
        return false;
    }
    for (const auto& p : u.deletedRows) {
        long s = p.section();
        if (s < 0 || s >= oldSections || p.row() < 0 || p.row() >= oldCounts[static_cast<std::size_t>(s)]) {
            // The test above also fails on a bad section number, so the number is checked again
            // before its count is read; a section that does not exist reports 0 rows.
            long rows = s >= 0 && s < oldSections ? oldCounts[static_cast<std::size_t>(s)] : 0;
            *problem = "attempt to delete row " + updateCountText(p.row()) + " from section " + updateCountText(s) +
                       " which only contains " + updateCountText(rows) + " rows before the update";
            return false;
        }
    }
    for (const auto& p : u.reloadedRows) {
        long s = p.section();
        if (s < 0 || s >= oldSections || p.row() < 0 || p.row() >= oldCounts[static_cast<std::size_t>(s)]) {
            *problem = "attempt to reload row " + updateCountText(p.row()) + " from section " + updateCountText(s) +
                       ", which does not exist before the update";
            return false;
        }
    }
    for (const auto& p : u.insertedRows) {
        long s = p.section();
        if (s < 0 || s >= newSections || p.row() < 0 || p.row() >= newCounts[static_cast<std::size_t>(s)]) {
            long rows = s >= 0 && s < newSections ? newCounts[static_cast<std::size_t>(s)] : 0;
            *problem = "attempt to insert row " + updateCountText(p.row()) + " into section " + updateCountText(s) +
                       ", but there are only " + updateCountText(rows) + " rows in section " + updateCountText(s) +
                       " after the update";
            return false;
        }
    }
    // The section total agrees by now, so an old section that was not deleted has a new number
    // here, and -1 means deleted.
    auto sectionMap = survivorMap(oldSections, newSections, u.deletedSections, u.insertedSections);
    for (long s = 0; s < oldSections; ++s) {
        long n = sectionMap[static_cast<std::size_t>(s)];
        // Rows of a deleted section need no balance. Inserted sections are not visited, as the
        // loop runs over old ones, so their row counts are taken as reported.
        if (n < 0) continue;
        // Deleted rows are matched by the old section number s, inserted rows by the new number n.
        // With a section inserted at 0, old section 0 has its deletes under 0 and its inserts
        // under 1.
        std::set<long> deleted, inserted;
        for (const auto& p : u.deletedRows) {
            if (p.section() == s) deleted.insert(p.row());
        }
        for (const auto& p : u.insertedRows) {
            if (p.section() == n) inserted.insert(p.row());
        }
        long before = oldCounts[static_cast<std::size_t>(s)];
        long after = newCounts[static_cast<std::size_t>(n)];
        if (u.reloadedSections.count(s)) continue;  // a reloaded section may change its count
        // Three rows with one deleted and two inserted must give 3 + 2 - 1 = 4. Reloaded rows do
        // not enter the sum, since they change no count.
        if (after != before + static_cast<long>(inserted.size()) - static_cast<long>(deleted.size())) {
            *problem = "invalid number of rows in section " + updateCountText(n) +
                       ".  The number of rows contained in an existing section after the update (" +
                       updateCountText(after) +
                       ") must be equal to the number of rows contained in that section before the "
                       "update (" +
                       updateCountText(before) +
                       "), plus or minus the number of rows inserted or deleted from that section (" +
                       updateCountText(static_cast<long>(inserted.size())) + " inserted, " +
                       updateCountText(static_cast<long>(deleted.size())) + " deleted).";
            return false;
        }
    }
    return true;
}

void UITableView::applyUpdates(PendingUpdates updates) {
    auto keep = weak_from_this().lock();
    if (!loaded_) {
        // Nothing was shown yet: the data source's answers are the truth.
        reloadData();
        return;
    }
    std::vector<long> oldCounts;
    // The old counts come from the loaded sections and not from the data source, which is expected
    // to be in its new state already.
    for (const auto& section : sections_) oldCounts.push_back(static_cast<long>(section.rowHeights.size()));
    std::vector<long> newCounts;
    // Without a data source newCounts stays empty, which means no sections. Negative answers count
    // as 0.
    if (auto dataSource = this->dataSource()) {
        long count = std::max(0L, dataSource->numberOfSectionsInTableView(*this));
        for (long s = 0; s < count; ++s) {
            newCounts.push_back(std::max(0L, dataSource->tableViewNumberOfRowsInSection(*this, s)));
        }
    }
    std::string problem;
    if (!updatesAddUp(updates, oldCounts, newCounts, &problem)) {
        DLog("Invalid update: " + problem);
        reloadData();
        return;
    }
    endSwipeToDelete();
    // Remapping comes before loadData because it works from the old keys; loadData is then told to
    // keep the measured heights that have just been moved to their new ones.
    remapAfterUpdates(updates, oldCounts, newCounts);
    loadData(/*keepMeasured=*/true);
    tile();
}

void UITableView::remapAfterUpdates(const PendingUpdates& u, const std::vector<long>& oldCounts,
                                    const std::vector<long>& newCounts) {
    long oldSections = static_cast<long>(oldCounts.size());
    long newSections = static_cast<long>(newCounts.size());
    auto sectionMap = survivorMap(oldSections, newSections, u.deletedSections, u.insertedSections);
    // A deleted or reloaded section keeps an empty row map, so the bounds check in map below finds
    // no row there, and its cells, selection and heights are dropped.
    std::vector<std::vector<long>> rowMaps(static_cast<std::size_t>(oldSections));
    for (long s = 0; s < oldSections; ++s) {
        long n = sectionMap[static_cast<std::size_t>(s)];
        if (n < 0 || u.reloadedSections.count(s)) continue;  // everything in it is asked again
        std::set<long> deleted, inserted;
        for (const auto& p : u.deletedRows) {
            if (p.section() == s) deleted.insert(p.row());
        }
        for (const auto& p : u.insertedRows) {
            if (p.section() == n) inserted.insert(p.row());
        }
        rowMaps[static_cast<std::size_t>(s)] = survivorMap(oldCounts[static_cast<std::size_t>(s)],
                                                           newCounts[static_cast<std::size_t>(n)], deleted, inserted);
    }
    std::set<NSIndexPath> reloaded(u.reloadedRows.begin(), u.reloadedRows.end());
    // Turns an old path into its new one, or into nothing if the row was deleted, reloaded or
    // outside the old table. Delete row 0 of a three-row section 0 and insert a section at 0:
    // rowMaps[0] is {-1, 0, 1} and sectionMap[0] is 1, so row 2 of section 0 becomes row 1 of
    // section 1.
    auto map = [&](const NSIndexPath& p) -> std::optional<NSIndexPath> {
        if (reloaded.count(p) || p.section() < 0 || p.section() >= oldSections) return std::nullopt;
        const auto& rows = rowMaps[static_cast<std::size_t>(p.section())];
        if (p.row() < 0 || static_cast<std::size_t>(p.row()) >= rows.size()) return std::nullopt;
        long row = rows[static_cast<std::size_t>(p.row())];
        if (row < 0) return std::nullopt;
        return NSIndexPath::indexPathForRowInSection(row, sectionMap[static_cast<std::size_t>(p.section())]);
    };

    auto delegate = this->delegate();
    // The old map is moved aside and a new one filled, because old and new keys overlap: with a
    // row inserted at 0, the cell of row 0 takes key 1, which the next cell would still hold if
    // this were done in place.
    auto cells = std::move(visibleCells_);
    visibleCells_.clear();
    for (auto& [indexPath, cell] : cells) {
        if (auto moved = map(indexPath)) {
            visibleCells_[*moved] = cell;
        } else {
            // The cell is given up for reuse first, then the delegate hears the path the row had
            // before the update.
            enqueueCell(cell);
            if (delegate) delegate->tableViewDidEndDisplayingCellForRowAtIndexPath(*this, cell, indexPath);
        }
    }
    std::set<NSIndexPath> selected;
    for (const auto& p : selected_) {
        // A reloaded row loses its selection just as a deleted one does.
        if (auto moved = map(p)) selected.insert(*moved);
    }
    selected_ = std::move(selected);
    std::map<NSIndexPath, CGFloat> measured;
    for (const auto& [p, h] : measuredHeights_) {
        if (auto moved = map(p)) measured[*moved] = h;
    }
    measuredHeights_ = std::move(measured);
    // Headers and footers of the sections that stay move with them, as cells
    // do; those of deleted or reloaded sections go and are asked again.
    auto remapSectionViews = [&](std::map<long, std::shared_ptr<UIView>>& views) {
        // Rebuilt aside for the same reason as the cells, but keyed by section. With section 0
        // deleted, the view of section 1 moves to key 0 and that of section 0 leaves its
        // superview.
        auto old = std::move(views);
        views.clear();
        for (auto& [section, view] : old) {
            const long moved = section < oldSections ? sectionMap[static_cast<std::size_t>(section)] : -1;
            if (moved >= 0 && !u.reloadedSections.count(section)) views[moved] = view;
            else view->removeFromSuperview();
        }
    };
    remapSectionViews(visibleHeaders_);
    remapSectionViews(visibleFooters_);
}
