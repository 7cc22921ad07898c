// UICollectionViewFlowLayout: items of one size in lines. Vertically
// scrolling, lines run left to right and follow each other downwards;
// horizontally, they run top to bottom and follow each other rightwards.
// Each section starts a new line inside its insets. As on the device, the
// items of a full line are spread to fill it (the spacing grows from the
// minimum); the last line of a section keeps the minimum spacing, and a
// line holding one item centres it.
#pragma once

#include "platform/uikit/UICollectionViewLayout.h"

#include <vector>

enum UICollectionViewScrollDirection : long {
    UICollectionViewScrollDirectionVertical = 0,
    UICollectionViewScrollDirectionHorizontal = 1,
};

class UICollectionViewFlowLayout : public UICollectionViewLayout {
public:
    CGSize itemSize() const { return itemSize_; }
    void setItemSize(CGSize size);
    // Between lines, and between the items of a line.
    CGFloat minimumLineSpacing() const { return minimumLineSpacing_; }
    void setMinimumLineSpacing(CGFloat spacing);
    CGFloat minimumInteritemSpacing() const { return minimumInteritemSpacing_; }
    void setMinimumInteritemSpacing(CGFloat spacing);
    UIEdgeInsets sectionInset() const { return sectionInset_; }
    void setSectionInset(UIEdgeInsets inset);
    UICollectionViewScrollDirection scrollDirection() const { return direction_; }
    void setScrollDirection(UICollectionViewScrollDirection direction);

    void prepareLayout() override;
    CGSize collectionViewContentSize() const override { return contentSize_; }
    std::vector<UICollectionViewLayoutAttributes> layoutAttributesForElementsInRect(CGRect rect) const override;
    std::optional<UICollectionViewLayoutAttributes>
    layoutAttributesForItemAtIndexPath(const NSIndexPath& indexPath) const override;
    bool shouldInvalidateLayoutForBoundsChange(CGRect newBounds) const override;

private:
    CGSize itemSize_{50, 50};
    CGFloat minimumLineSpacing_ = 10;
    CGFloat minimumInteritemSpacing_ = 10;
    UIEdgeInsets sectionInset_{};
    UICollectionViewScrollDirection direction_ = UICollectionViewScrollDirectionVertical;

    CGSize contentSize_{};
    CGSize preparedForSize_{};
    std::vector<std::vector<CGRect>> frames_;  // per section, per item
};
