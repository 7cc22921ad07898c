// UITableView: a vertical list of sections and rows in a scroll view.
//
// The data source answers the counts and makes the cells; the delegate
// answers heights, header and footer views, selection and editing. Both are
// held weakly, as on the device. Counts and heights of every row are asked
// when the data is loaded (the first layout, or reloadData); cells, header
// and footer views only for what is visible, when it comes into view. A cell
// that leaves the visible area is taken out of the table and queued under
// its reuse identifier; dequeueReusableCellWithIdentifier hands it back
// after its prepareForReuse. The visible cells are tiled at once whenever
// the offset, the size or the data changes, so visibleCells is always
// current.
//
// Updates (insert, delete, reload of rows and sections) are checked against
// the data source's new counts; an answer that does not add up is logged
// ("Invalid update: ...") and the table reloads everything from the data
// source instead of crashing as the device did.
//
// A user's tap on a row goes through tapRowAtIndexPath: the delegate's
// will-select, the selection (or, with multiple selection, the toggle) and
// did-select, as the device's touch handling does. Swiping a row to delete
// shows its delete button; tapping that button commits the delete through
// the data source.
#pragma once

#include "platform/uikit/CellReuseQueue.h"
#include "platform/uikit/UIScrollView.h"
#include "platform/uikit/UITableViewCell.h"
#include "platform/uikit/UITableViewIndexPath.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

class UITableView;

enum UITableViewStyle : long {
    UITableViewStylePlain = 0,
    UITableViewStyleGrouped = 1,
};

enum UITableViewScrollPosition : long {
    UITableViewScrollPositionNone = 0,
    UITableViewScrollPositionTop = 1,
    UITableViewScrollPositionMiddle = 2,
    UITableViewScrollPositionBottom = 3,
};

enum UITableViewRowAnimation : long {
    UITableViewRowAnimationFade = 0,
    UITableViewRowAnimationRight = 1,
    UITableViewRowAnimationLeft = 2,
    UITableViewRowAnimationTop = 3,
    UITableViewRowAnimationBottom = 4,
    UITableViewRowAnimationNone = 5,
    UITableViewRowAnimationMiddle = 6,
    UITableViewRowAnimationAutomatic = 100,
};

// A height answer that means "use the table's own value".
inline constexpr CGFloat UITableViewAutomaticDimension = -1;

class UITableViewDataSource {
public:
    virtual ~UITableViewDataSource() = default;
    virtual long numberOfSectionsInTableView(UITableView& /*tableView*/) { return 1; }
    virtual long tableViewNumberOfRowsInSection(UITableView& tableView, long section) = 0;
    virtual std::shared_ptr<UITableViewCell> tableViewCellForRowAtIndexPath(UITableView& tableView,
                                                                            const NSIndexPath& indexPath) = 0;
    // Empty: no title.
    virtual std::string tableViewTitleForHeaderInSection(UITableView& /*tableView*/, long /*section*/) { return {}; }
    virtual std::string tableViewTitleForFooterInSection(UITableView& /*tableView*/, long /*section*/) { return {}; }
    virtual bool tableViewCanEditRowAtIndexPath(UITableView& /*tableView*/, const NSIndexPath& /*indexPath*/) {
        return true;
    }
    virtual void tableViewCommitEditingStyleForRowAtIndexPath(UITableView& /*tableView*/,
                                                              UITableViewCellEditingStyle /*style*/,
                                                              const NSIndexPath& /*indexPath*/) {}
};

class UITableViewDelegate : public virtual UIScrollViewDelegate {
public:
    // UITableViewAutomaticDimension: the table's rowHeight (or its section
    // header / footer height when there is a view or a title, else 0).
    virtual CGFloat tableViewHeightForRowAtIndexPath(UITableView& /*tableView*/, const NSIndexPath& /*indexPath*/) {
        return UITableViewAutomaticDimension;
    }
    virtual CGFloat tableViewHeightForHeaderInSection(UITableView& /*tableView*/, long /*section*/) {
        return UITableViewAutomaticDimension;
    }
    virtual CGFloat tableViewHeightForFooterInSection(UITableView& /*tableView*/, long /*section*/) {
        return UITableViewAutomaticDimension;
    }
    virtual std::shared_ptr<UIView> tableViewViewForHeaderInSection(UITableView& /*tableView*/, long /*section*/) {
        return nullptr;
    }
    virtual std::shared_ptr<UIView> tableViewViewForFooterInSection(UITableView& /*tableView*/, long /*section*/) {
        return nullptr;
    }
    virtual void tableViewWillDisplayCellForRowAtIndexPath(UITableView& /*tableView*/,
                                                           const std::shared_ptr<UITableViewCell>& /*cell*/,
                                                           const NSIndexPath& /*indexPath*/) {}
    virtual void tableViewDidEndDisplayingCellForRowAtIndexPath(UITableView& /*tableView*/,
                                                                const std::shared_ptr<UITableViewCell>& /*cell*/,
                                                                const NSIndexPath& /*indexPath*/) {}
    virtual bool tableViewShouldHighlightRowAtIndexPath(UITableView& /*tableView*/, const NSIndexPath& /*indexPath*/) {
        return true;
    }
    // Another index path selects that row instead; nullopt selects nothing.
    virtual std::optional<NSIndexPath> tableViewWillSelectRowAtIndexPath(UITableView& /*tableView*/,
                                                                         const NSIndexPath& indexPath) {
        return indexPath;
    }
    virtual void tableViewDidSelectRowAtIndexPath(UITableView& /*tableView*/, const NSIndexPath& /*indexPath*/) {}
    virtual std::optional<NSIndexPath> tableViewWillDeselectRowAtIndexPath(UITableView& /*tableView*/,
                                                                           const NSIndexPath& indexPath) {
        return indexPath;
    }
    virtual void tableViewDidDeselectRowAtIndexPath(UITableView& /*tableView*/, const NSIndexPath& /*indexPath*/) {}
    virtual UITableViewCellEditingStyle tableViewEditingStyleForRowAtIndexPath(UITableView& /*tableView*/,
                                                                               const NSIndexPath& /*indexPath*/) {
        return UITableViewCellEditingStyleDelete;
    }
    virtual std::string tableViewTitleForDeleteConfirmationButtonForRowAtIndexPath(UITableView& /*tableView*/,
                                                                                   const NSIndexPath& /*indexPath*/) {
        return "Delete";
    }
    virtual void tableViewWillBeginEditingRowAtIndexPath(UITableView& /*tableView*/, const NSIndexPath& /*indexPath*/) {
    }
    virtual void tableViewDidEndEditingRowAtIndexPath(UITableView& /*tableView*/, const NSIndexPath& /*indexPath*/) {}
};

class UITableView : public UIScrollView {
public:
    using CellFactory = std::function<std::shared_ptr<UITableViewCell>(const std::string& reuseIdentifier)>;

    explicit UITableView(CGRect frame = CGRectZero, UITableViewStyle style = UITableViewStylePlain);
    ~UITableView() override;

    UITableViewStyle style() const { return style_; }

    std::shared_ptr<UITableViewDataSource> dataSource() const { return dataSource_.lock(); }
    void setDataSource(const std::shared_ptr<UITableViewDataSource>& dataSource);
    std::shared_ptr<UITableViewDelegate> delegate() const { return tableDelegate_.lock(); }
    // Also the scroll view's delegate.
    void setDelegate(const std::shared_ptr<UITableViewDelegate>& delegate);

    // Heights used when the delegate answers UITableViewAutomaticDimension.
    CGFloat rowHeight() const { return rowHeight_; }
    void setRowHeight(CGFloat height);
    CGFloat sectionHeaderHeight() const { return sectionHeaderHeight_; }
    void setSectionHeaderHeight(CGFloat height);
    CGFloat sectionFooterHeight() const { return sectionFooterHeight_; }
    void setSectionFooterHeight(CGFloat height);
    // With rowHeight UITableViewAutomaticDimension a row first takes this
    // height (44 when 0), then the height its cell answers to sizeThatFits
    // once the cell has been made.
    CGFloat estimatedRowHeight() const { return estimatedRowHeight_; }
    void setEstimatedRowHeight(CGFloat height) { estimatedRowHeight_ = height; }

    // Above the first section and below the last; their heights are their
    // frames' heights when set.
    const std::shared_ptr<UIView>& tableHeaderView() const { return tableHeaderView_; }
    void setTableHeaderView(std::shared_ptr<UIView> view);
    const std::shared_ptr<UIView>& tableFooterView() const { return tableFooterView_; }
    void setTableFooterView(std::shared_ptr<UIView> view);
    // Behind the rows, the size of the table, not scrolling.
    const std::shared_ptr<UIView>& backgroundView() const { return backgroundView_; }
    void setBackgroundView(std::shared_ptr<UIView> view);

    UITableViewCellSeparatorStyle separatorStyle() const { return separatorStyle_; }
    void setSeparatorStyle(UITableViewCellSeparatorStyle style);
    const std::shared_ptr<UIColor>& separatorColor() const { return separatorColor_; }
    void setSeparatorColor(std::shared_ptr<UIColor> color);
    // Given to each cell as it is shown; nullopt leaves the cells' own.
    std::optional<UIEdgeInsets> separatorInset() const { return separatorInset_; }
    void setSeparatorInset(UIEdgeInsets inset);

    // Cells.
    void registerClassForCellReuseIdentifier(CellFactory factory, const std::string& identifier);
    template <typename Cell>
    void registerClassForCellReuseIdentifier(const std::string& identifier) {
        registerClassForCellReuseIdentifier(
            [](const std::string& id) { return std::make_shared<Cell>(UITableViewCellStyleDefault, id); }, identifier);
    }
    // A queued cell (after its prepareForReuse), else a new one of the
    // registered class, else null.
    std::shared_ptr<UITableViewCell> dequeueReusableCellWithIdentifier(const std::string& identifier);
    // Never null: an identifier that is neither queued nor registered is
    // logged and answered with a default cell.
    std::shared_ptr<UITableViewCell> dequeueReusableCellWithIdentifierForIndexPath(const std::string& identifier,
                                                                                   const NSIndexPath& indexPath);

    // Data.
    void reloadData();
    long numberOfSections();
    long numberOfRowsInSection(long section);
    void beginUpdates();
    void endUpdates();
    void insertRowsAtIndexPathsWithRowAnimation(const std::vector<NSIndexPath>& indexPaths,
                                                UITableViewRowAnimation animation);
    void deleteRowsAtIndexPathsWithRowAnimation(const std::vector<NSIndexPath>& indexPaths,
                                                UITableViewRowAnimation animation);
    void reloadRowsAtIndexPathsWithRowAnimation(const std::vector<NSIndexPath>& indexPaths,
                                                UITableViewRowAnimation animation);
    void insertSectionsWithRowAnimation(const std::vector<long>& sections, UITableViewRowAnimation animation);
    void deleteSectionsWithRowAnimation(const std::vector<long>& sections, UITableViewRowAnimation animation);
    void reloadSectionsWithRowAnimation(const std::vector<long>& sections, UITableViewRowAnimation animation);

    // What shows.
    std::vector<std::shared_ptr<UITableViewCell>> visibleCells();
    std::vector<NSIndexPath> indexPathsForVisibleRows();
    // The visible cell of the row; null when the row is not visible.
    std::shared_ptr<UITableViewCell> cellForRowAtIndexPath(const NSIndexPath& indexPath);
    std::optional<NSIndexPath> indexPathForCell(const std::shared_ptr<UITableViewCell>& cell);
    std::optional<NSIndexPath> indexPathForRowAtPoint(CGPoint point);
    // The visible header / footer view of the section, or null.
    std::shared_ptr<UIView> headerViewForSection(long section);
    std::shared_ptr<UIView> footerViewForSection(long section);

    // Geometry, in the table's content coordinates; CGRectZero for a row
    // or section that does not exist.
    CGRect rectForRowAtIndexPath(const NSIndexPath& indexPath);
    CGRect rectForSection(long section);
    CGRect rectForHeaderInSection(long section);
    CGRect rectForFooterInSection(long section);
    void scrollToRowAtIndexPathAtScrollPositionAnimated(const NSIndexPath& indexPath,
                                                        UITableViewScrollPosition position, bool animated);

    // Selection.
    bool allowsSelection() const { return allowsSelection_; }
    void setAllowsSelection(bool allows) { allowsSelection_ = allows; }
    bool allowsMultipleSelection() const { return allowsMultipleSelection_; }
    void setAllowsMultipleSelection(bool allows) { allowsMultipleSelection_ = allows; }
    bool allowsSelectionDuringEditing() const { return allowsSelectionDuringEditing_; }
    void setAllowsSelectionDuringEditing(bool allows) { allowsSelectionDuringEditing_ = allows; }
    bool allowsMultipleSelectionDuringEditing() const { return allowsMultipleSelectionDuringEditing_; }
    void setAllowsMultipleSelectionDuringEditing(bool allows) { allowsMultipleSelectionDuringEditing_ = allows; }
    // The first selected row (in index order).
    std::optional<NSIndexPath> indexPathForSelectedRow() const;
    std::vector<NSIndexPath> indexPathsForSelectedRows() const;
    // Programmatic: the delegate is not told, as on the device.
    void selectRowAtIndexPathAnimatedScrollPosition(const NSIndexPath& indexPath, bool animated,
                                                    UITableViewScrollPosition position);
    void deselectRowAtIndexPathAnimated(const NSIndexPath& indexPath, bool animated);
    // What a user's tap on the row does: highlight, will-select, select or
    // toggle, did-select (did-deselect for a row a tap unselects).
    void tapRowAtIndexPath(const NSIndexPath& indexPath);

    // Editing.
    bool isEditing() const { return editing_; }
    void setEditing(bool editing) { setEditingAnimated(editing, false); }
    // Passes the state to the visible cells and clears the selection.
    virtual void setEditingAnimated(bool editing, bool animated);
    // What a user's swipe on the row does: the row's delete button shows
    // with the delegate's confirmation title. False (nothing shown) when
    // the row cannot be edited or its style is not delete.
    bool swipeToDeleteRowAtIndexPath(const NSIndexPath& indexPath);
    // The row showing its delete button, if any.
    std::optional<NSIndexPath> indexPathForRowShowingDeleteConfirmation() const;

    void layoutSubviews() override;
    void touchesBegan(const UITouchSet& touches, UIEvent* event) override;
    void touchesMoved(const UITouchSet& touches, UIEvent* event) override;
    void touchesEnded(const UITouchSet& touches, UIEvent* event) override;
    void touchesCancelled(const UITouchSet& touches, UIEvent* event) override;
    std::string description() const override;

protected:
    void contentOffsetDidChange() override;
    void boundsSizeDidChange() override;

private:
    struct SectionGeometry {
        CGFloat top = 0;
        CGFloat headerHeight = 0;
        CGFloat footerHeight = 0;
        std::vector<CGFloat> rowTops;
        std::vector<CGFloat> rowHeights;
        CGFloat bottom = 0;
    };
    struct PendingUpdates {
        std::vector<NSIndexPath> insertedRows, deletedRows, reloadedRows;
        std::set<long> insertedSections, deletedSections, reloadedSections;
    };

    void ensureLoaded();
    void loadData(bool keepMeasured = false);
    void rebuildGeometry();
    CGFloat resolvedRowHeight(const NSIndexPath& indexPath);
    CGFloat resolvedHeaderHeight(long section);
    CGFloat resolvedFooterHeight(long section);
    void tile();
    void dropVisibleViews();
    void enqueueCell(const std::shared_ptr<UITableViewCell>& cell);
    std::shared_ptr<UITableViewCell> makeCell(const NSIndexPath& indexPath);
    void configureCell(const std::shared_ptr<UITableViewCell>& cell, const NSIndexPath& indexPath);
    CGRect floatingHeaderRect(long section) const;
    bool validIndexPath(const NSIndexPath& indexPath) const;
    bool rowIsSelected(const NSIndexPath& indexPath) const;
    void setRowSelected(const NSIndexPath& indexPath, bool selected, bool animated);
    void userSelect(const NSIndexPath& indexPath);
    void userDeselect(const NSIndexPath& indexPath);
    bool multipleSelectionActive() const;
    void endSwipeToDelete();
    void commitSwipeDelete(const NSIndexPath& indexPath);
    void applyUpdates(PendingUpdates updates);
    bool updatesAddUp(const PendingUpdates& updates, const std::vector<long>& oldCounts,
                      const std::vector<long>& newCounts, std::string* problem) const;
    void remapAfterUpdates(const PendingUpdates& updates, const std::vector<long>& oldCounts,
                           const std::vector<long>& newCounts);
    void requestReload();

    UITableViewStyle style_;
    std::weak_ptr<UITableViewDataSource> dataSource_;
    std::weak_ptr<UITableViewDelegate> tableDelegate_;
    CGFloat rowHeight_ = 44;
    CGFloat sectionHeaderHeight_ = 22;
    CGFloat sectionFooterHeight_ = 22;
    CGFloat estimatedRowHeight_ = 0;
    std::shared_ptr<UIView> tableHeaderView_;
    std::shared_ptr<UIView> tableFooterView_;
    std::shared_ptr<UIView> backgroundView_;
    UITableViewCellSeparatorStyle separatorStyle_ = UITableViewCellSeparatorStyleSingleLine;
    std::shared_ptr<UIColor> separatorColor_;
    std::optional<UIEdgeInsets> separatorInset_;

    std::unordered_map<std::string, CellFactory> registered_;
    CellReuseQueue<UITableViewCell> reuseQueue_;

    bool loaded_ = false;
    bool tiling_ = false;
    bool loading_ = false;
    bool reloadRequested_ = false;
    std::vector<SectionGeometry> sections_;
    CGFloat contentHeight_ = 0;
    std::map<NSIndexPath, CGFloat> measuredHeights_;  // automatic rows
    std::map<NSIndexPath, std::shared_ptr<UITableViewCell>> visibleCells_;
    std::map<long, std::shared_ptr<UIView>> visibleHeaders_;
    std::map<long, std::shared_ptr<UIView>> visibleFooters_;

    std::set<NSIndexPath> selected_;
    bool allowsSelection_ = true;
    bool allowsMultipleSelection_ = false;
    bool allowsSelectionDuringEditing_ = false;
    bool allowsMultipleSelectionDuringEditing_ = false;
    bool editing_ = false;
    std::optional<NSIndexPath> swipedRow_;

    int updateDepth_ = 0;
    PendingUpdates pending_;

    std::optional<NSIndexPath> touchedRow_;
};
