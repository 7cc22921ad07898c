// UICollectionView: items placed by a layout (the flow layout of the
// screens) in a scroll view.
//
// As with tables, the data source answers the counts when the data is
// loaded (the first layout, or reloadData) and makes cells only for the
// items that come into view; a cell that leaves is queued under its reuse
// identifier and handed back by dequeueReusableCellWithReuseIdentifier
// after its prepareForReuse. Cells come from the classes registered by
// identifier. Paging is the scroll view's: with pagingEnabled a drag ends
// on a whole page of the view's size.
#pragma once

#include "platform/uikit/UICollectionViewCell.h"
#include "platform/uikit/UICollectionViewLayout.h"
#include "platform/uikit/CellReuseQueue.h"
#include "platform/uikit/UIScrollView.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

class UICollectionView;

enum UICollectionViewScrollPosition : unsigned long {
    UICollectionViewScrollPositionNone = 0,
    UICollectionViewScrollPositionTop = 1 << 0,
    UICollectionViewScrollPositionCenteredVertically = 1 << 1,
    UICollectionViewScrollPositionBottom = 1 << 2,
    UICollectionViewScrollPositionLeft = 1 << 3,
    UICollectionViewScrollPositionCenteredHorizontally = 1 << 4,
    UICollectionViewScrollPositionRight = 1 << 5,
};

class UICollectionViewDataSource {
public:
    virtual ~UICollectionViewDataSource() = default;
    virtual long numberOfSectionsInCollectionView(UICollectionView& /*collectionView*/) { return 1; }
    virtual long collectionViewNumberOfItemsInSection(UICollectionView& collectionView, long section) = 0;
    virtual std::shared_ptr<UICollectionViewCell>
    collectionViewCellForItemAtIndexPath(UICollectionView& collectionView, const NSIndexPath& indexPath) = 0;
};

class UICollectionViewDelegate : public virtual UIScrollViewDelegate {
public:
    virtual bool collectionViewShouldHighlightItemAtIndexPath(UICollectionView& /*collectionView*/,
                                                              const NSIndexPath& /*indexPath*/) {
        return true;
    }
    virtual bool collectionViewShouldSelectItemAtIndexPath(UICollectionView& /*collectionView*/,
                                                           const NSIndexPath& /*indexPath*/) {
        return true;
    }
    virtual void collectionViewDidSelectItemAtIndexPath(UICollectionView& /*collectionView*/,
                                                        const NSIndexPath& /*indexPath*/) {}
    virtual bool collectionViewShouldDeselectItemAtIndexPath(UICollectionView& /*collectionView*/,
                                                             const NSIndexPath& /*indexPath*/) {
        return true;
    }
    virtual void collectionViewDidDeselectItemAtIndexPath(UICollectionView& /*collectionView*/,
                                                          const NSIndexPath& /*indexPath*/) {}
    virtual void collectionViewWillDisplayCellForItemAtIndexPath(UICollectionView& /*collectionView*/,
                                                                 const std::shared_ptr<UICollectionViewCell>& /*cell*/,
                                                                 const NSIndexPath& /*indexPath*/) {}
    virtual void
    collectionViewDidEndDisplayingCellForItemAtIndexPath(UICollectionView& /*collectionView*/,
                                                         const std::shared_ptr<UICollectionViewCell>& /*cell*/,
                                                         const NSIndexPath& /*indexPath*/) {}
};

class UICollectionView : public UIScrollView {
public:
    // frame: the cell's frame from the layout.
    using CellFactory = std::function<std::shared_ptr<UICollectionViewCell>(CGRect frame)>;

    UICollectionView(CGRect frame, std::shared_ptr<UICollectionViewLayout> layout);
    ~UICollectionView() override;

    const std::shared_ptr<UICollectionViewLayout>& collectionViewLayout() const { return layout_; }
    void setCollectionViewLayout(std::shared_ptr<UICollectionViewLayout> layout);

    std::shared_ptr<UICollectionViewDataSource> dataSource() const { return dataSource_.lock(); }
    void setDataSource(const std::shared_ptr<UICollectionViewDataSource>& dataSource);
    std::shared_ptr<UICollectionViewDelegate> delegate() const { return collectionDelegate_.lock(); }
    // Also the scroll view's delegate.
    void setDelegate(const std::shared_ptr<UICollectionViewDelegate>& delegate);

    const std::shared_ptr<UIView>& backgroundView() const { return backgroundView_; }
    void setBackgroundView(std::shared_ptr<UIView> view);

    void registerClassForCellWithReuseIdentifier(CellFactory factory, const std::string& identifier);
    template <typename Cell>
    void registerClassForCellWithReuseIdentifier(const std::string& identifier) {
        registerClassForCellWithReuseIdentifier([](CGRect frame) { return std::make_shared<Cell>(frame); }, identifier);
    }
    // A queued cell (after its prepareForReuse) or a new one of the
    // registered class. Never null: an identifier that is not registered is
    // logged and answered with a plain cell.
    std::shared_ptr<UICollectionViewCell>
    dequeueReusableCellWithReuseIdentifierForIndexPath(const std::string& identifier, const NSIndexPath& indexPath);

    void reloadData();
    long numberOfSections();
    long numberOfItemsInSection(long section);

    std::vector<std::shared_ptr<UICollectionViewCell>> visibleCells();
    std::vector<NSIndexPath> indexPathsForVisibleItems();
    // The visible cell of the item; null when it is not visible.
    std::shared_ptr<UICollectionViewCell> cellForItemAtIndexPath(const NSIndexPath& indexPath);
    std::optional<NSIndexPath> indexPathForCell(const std::shared_ptr<UICollectionViewCell>& cell);
    std::optional<NSIndexPath> indexPathForItemAtPoint(CGPoint point);
    std::optional<UICollectionViewLayoutAttributes> layoutAttributesForItemAtIndexPath(const NSIndexPath& indexPath);
    void scrollToItemAtIndexPathAtScrollPositionAnimated(const NSIndexPath& indexPath, unsigned long position,
                                                         bool animated);

    bool allowsSelection() const { return allowsSelection_; }
    void setAllowsSelection(bool allows) { allowsSelection_ = allows; }
    bool allowsMultipleSelection() const { return allowsMultipleSelection_; }
    void setAllowsMultipleSelection(bool allows) { allowsMultipleSelection_ = allows; }
    std::vector<NSIndexPath> indexPathsForSelectedItems() const;
    // Programmatic: the delegate is not told.
    void selectItemAtIndexPathAnimatedScrollPosition(const NSIndexPath& indexPath, bool animated,
                                                     unsigned long position);
    void deselectItemAtIndexPathAnimated(const NSIndexPath& indexPath, bool animated);
    // What a user's tap on the item does: should-select, the selection (or
    // the toggle with multiple selection), did-select.
    void tapItemAtIndexPath(const NSIndexPath& indexPath);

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
    friend class UICollectionViewLayout;
    void layoutWasInvalidated();
    void requestReload();
    void ensureLoaded();
    void loadData();
    void prepareLayout();
    void tile();
    void dropVisibleCells();
    void enqueueCell(const std::shared_ptr<UICollectionViewCell>& cell);
    std::shared_ptr<UICollectionViewCell> makeCell(const NSIndexPath& indexPath);
    bool validIndexPath(const NSIndexPath& indexPath) const;
    void setItemSelected(const NSIndexPath& indexPath, bool selected);

    std::shared_ptr<UICollectionViewLayout> layout_;
    std::weak_ptr<UICollectionViewDataSource> dataSource_;
    std::weak_ptr<UICollectionViewDelegate> collectionDelegate_;
    std::shared_ptr<UIView> backgroundView_;
    std::unordered_map<std::string, CellFactory> registered_;
    CellReuseQueue<UICollectionViewCell> reuseQueue_;

    bool loaded_ = false;
    bool loading_ = false;
    bool tiling_ = false;
    bool reloadRequested_ = false;
    std::vector<long> counts_;
    std::map<NSIndexPath, std::shared_ptr<UICollectionViewCell>> visibleCells_;
    std::set<NSIndexPath> selected_;
    bool allowsSelection_ = true;
    bool allowsMultipleSelection_ = false;
    std::optional<NSIndexPath> touchedItem_;
};
