// UICollectionViewFlowLayout: lines of equal items, spread as the device did.
#include "platform/uikit/UICollectionViewFlowLayout.h"

#include "platform/uikit/UICollectionView.h"

#include <algorithm>
#include <cmath>

// Like the other setters here, this stores the value as given and invalidates even if nothing
// changed; negative sizes and spacings are raised to 0 only in prepareLayout.
void UICollectionViewFlowLayout::setItemSize(CGSize size) {
    itemSize_ = size;
    invalidateLayout();
}

void UICollectionViewFlowLayout::setMinimumLineSpacing(CGFloat spacing) {
    minimumLineSpacing_ = spacing;
    invalidateLayout();
}

void UICollectionViewFlowLayout::setMinimumInteritemSpacing(CGFloat spacing) {
    minimumInteritemSpacing_ = spacing;
    invalidateLayout();
}

void UICollectionViewFlowLayout::setSectionInset(UIEdgeInsets inset) {
    sectionInset_ = inset;
    invalidateLayout();
}

void UICollectionViewFlowLayout::setScrollDirection(UICollectionViewScrollDirection direction) {
    direction_ = direction;
    invalidateLayout();
}

// Rebuilds all frames from the collection view's size and counts. Without a collection view the
// result is empty: no frames and a zero content size.
void UICollectionViewFlowLayout::prepareLayout() {
    frames_.clear();
    contentSize_ = CGSizeZero;
    UICollectionView* cv = collectionView();
    if (!cv) return;
    CGSize size = cv->bounds().size;
    // Remembered so that shouldInvalidateLayoutForBoundsChange can tell a resize from a scroll.
    preparedForSize_ = size;
    const bool vertical = direction_ == UICollectionViewScrollDirectionVertical;
    const UIEdgeInsets& in = sectionInset_;
    // "Along" runs inside a line, "across" from line to line.
    const CGFloat extent = vertical ? size.width : size.height;
    const CGFloat along = std::max<CGFloat>(0, vertical ? itemSize_.width : itemSize_.height);
    const CGFloat across = std::max<CGFloat>(0, vertical ? itemSize_.height : itemSize_.width);
    const CGFloat gap = std::max<CGFloat>(0, minimumInteritemSpacing_);
    const CGFloat lineGap = std::max<CGFloat>(0, minimumLineSpacing_);

    // Runs on through all sections without a reset, so each section begins where the previous one
    // ended. An empty section still adds its two insets.
    CGFloat pos = 0;
    long sections = cv->numberOfSections();
    frames_.resize(static_cast<std::size_t>(std::max(0L, sections)));
    for (long s = 0; s < sections; ++s) {
        long n = cv->numberOfItemsInSection(s);
        auto& frames = frames_[static_cast<std::size_t>(s)];
        frames.reserve(static_cast<std::size_t>(n));
        pos += vertical ? in.top : in.left;
        CGFloat lineStart = vertical ? in.left : in.top;
        CGFloat available = extent - (vertical ? in.left + in.right : in.top + in.bottom);
        // Stays 1 when item and gap are both zero, which would otherwise divide by zero below.
        long perLine = 1;
        // Each item needs its size plus a gap, except the last, hence the extra gap added to the
        // available length. With 320 available, items of 50 and a gap of 10, 330 / 60 = 5.5 gives
        // 5 per line.
        if (along + gap > 0) {
            // A hair of tolerance, so items that fit exactly are not pushed down.
            perLine = static_cast<long>(std::floor((available + gap) / (along + gap) + 1e-9));
        }
        // An item too long for the line still gets a line to itself; a step of 0 would keep the
        // loop below from advancing.
        perLine = std::max(1L, perLine);
        for (long first = 0; first < n; first += perLine) {
            long count = std::min(perLine, n - first);
            bool lastLine = first + count >= n;
            CGFloat start = lineStart;
            CGFloat spacing = gap;
            // Also covers a last line with one item left over: 50 in 320 starts 135 after the
            // inset. An item longer than the line starts at the inset instead of before it.
            if (count == 1) {
                // A full line is spread even when it is the section's last. Five items of 50 in
                // 320 get (320 - 250) / 4 = 17.5 between them and start at 0, 67.5, 135, 202.5 and
                // 270; a shorter last line of two keeps the gap of 10 and starts at 0 and 60.
                start = lineStart + std::max<CGFloat>(0, (available - along) / 2);
            } else if (!lastLine || count == perLine) {
                spacing = (available - count * along) / static_cast<CGFloat>(count - 1);
            }
            for (long i = 0; i < count; ++i) {
                CGFloat a = start + i * (along + spacing);
                frames.push_back(vertical ? CGRectMake(a, pos, along, across) : CGRectMake(pos, a, across, along));
            }
            pos += across;
            // Line spacing goes only between lines; after the last one the section's closing inset
            // follows directly.
            if (!lastLine) pos += lineGap;
        }
        pos += vertical ? in.bottom : in.right;
    }
    contentSize_ = vertical ? CGSizeMake(size.width, pos) : CGSizeMake(pos, size.height);
}

// Scans every stored frame, section by section, so the cost grows with the total number of items
// and not with the size of the rectangle. Items without area are left out.
std::vector<UICollectionViewLayoutAttributes>
UICollectionViewFlowLayout::layoutAttributesForElementsInRect(CGRect rect) const {
    std::vector<UICollectionViewLayoutAttributes> found;
    for (std::size_t s = 0; s < frames_.size(); ++s) {
        for (std::size_t i = 0; i < frames_[s].size(); ++i) {
            const CGRect& f = frames_[s][i];
            // Overlapping by some area: an item that only touches the edge does not show.
            if (f.origin.x >= CGRectGetMaxX(rect) || rect.origin.x >= CGRectGetMaxX(f) ||
                f.origin.y >= CGRectGetMaxY(rect) || rect.origin.y >= CGRectGetMaxY(f) || f.size.width <= 0 ||
                f.size.height <= 0) {
                continue;
            }
            found.push_back({NSIndexPath::indexPathForItemInSection(static_cast<long>(i), static_cast<long>(s)), f});
        }
    }
    return found;
}

std::optional<UICollectionViewLayoutAttributes>
UICollectionViewFlowLayout::layoutAttributesForItemAtIndexPath(const NSIndexPath& indexPath) const {
    // Negative indexes are refused before the casts to an unsigned type. An index path beyond the
    // last prepared counts gives nullopt.
    if (indexPath.section() < 0 || indexPath.item() < 0) return std::nullopt;
    auto s = static_cast<std::size_t>(indexPath.section());
    auto i = static_cast<std::size_t>(indexPath.item());
    if (s >= frames_.size() || i >= frames_[s].size()) return std::nullopt;
    return UICollectionViewLayoutAttributes{indexPath, frames_[s][i]};
}

// Scrolling moves only the origin of the bounds, so it does not cause a new layout.
bool UICollectionViewFlowLayout::shouldInvalidateLayoutForBoundsChange(CGRect newBounds) const {
    return newBounds.size != preparedForSize_;
}
