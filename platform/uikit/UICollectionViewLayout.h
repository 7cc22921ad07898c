// UICollectionViewLayout: what places a collection view's items. A layout
// is given to one collection view; it reads the counts the collection view
// has loaded, computes the frames in prepareLayout and answers them by
// index path or by rectangle. UICollectionViewFlowLayout is the one the
// screens use.
#pragma once

#include "platform/uikit/Geometry.h"
#include "platform/uikit/UITableViewIndexPath.h"

#include <memory>
#include <optional>
#include <vector>

class UICollectionView;

struct UICollectionViewLayoutAttributes {
    NSIndexPath indexPath;
    CGRect frame{};
};

class UICollectionViewLayout {
public:
    virtual ~UICollectionViewLayout() = default;

    // The collection view using this layout; null before it is given to one.
    UICollectionView* collectionView() const { return collectionView_; }

    // Called by the collection view before it asks for frames, after every
    // load and invalidation.
    virtual void prepareLayout() {}
    virtual CGSize collectionViewContentSize() const = 0;
    // Items whose frames meet the rectangle, in index order.
    virtual std::vector<UICollectionViewLayoutAttributes> layoutAttributesForElementsInRect(CGRect rect) const = 0;
    virtual std::optional<UICollectionViewLayoutAttributes>
    layoutAttributesForItemAtIndexPath(const NSIndexPath& indexPath) const = 0;
    // Whether a change of the collection view's bounds to newBounds needs a
    // new layout (a size change does for the flow layout).
    virtual bool shouldInvalidateLayoutForBoundsChange(CGRect /*newBounds*/) const { return false; }

    // The frames are computed again and the visible cells placed anew.
    void invalidateLayout();

private:
    friend class UICollectionView;
    UICollectionView* collectionView_ = nullptr;  // cleared when the collection view goes
};
