// UICollectionViewCell: content view, backgrounds and states.
#include "platform/uikit/UICollectionViewCell.h"

#include "platform/uikit/UIColor.h"

// Without a frame the cell starts as a 50 by 50 square at the origin.
UICollectionViewCell::UICollectionViewCell() : UIView(CGRectMake(0, 0, 50, 50)) { build(); }

UICollectionViewCell::UICollectionViewCell(CGRect frame) : UIView(frame) { build(); }

UICollectionViewCell::~UICollectionViewCell() = default;

// Run by both constructors, so contentView_ exists for the cell's whole life; layoutSubviews and
// setSelectedBackgroundView use it without a null check.
void UICollectionViewCell::build() {
    setBackgroundColor(UIColor::clearColor());
    setOpaque(false);
    contentView_ = std::make_shared<UIView>(bounds());
    contentView_->setBackgroundColor(UIColor::clearColor());
    contentView_->setOpaque(false);
    contentView_->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    addSubview(contentView_);
}

// The old view must leave the hierarchy before the pointer is overwritten, because afterwards the
// cell has no handle to remove it by. Null just clears the background.
void UICollectionViewCell::setBackgroundView(std::shared_ptr<UIView> view) {
    if (backgroundView_) backgroundView_->removeFromSuperview();
    backgroundView_ = std::move(view);
    if (backgroundView_) {
        backgroundView_->setFrame(bounds());
        // Index 0 puts it beneath the other subviews, even when the selected background was set
        // first.
        insertSubviewAtIndex(backgroundView_, 0);
    }
    refreshBackgrounds();
}

void UICollectionViewCell::setSelectedBackgroundView(std::shared_ptr<UIView> view) {
    if (selectedBackgroundView_) selectedBackgroundView_->removeFromSuperview();
    selectedBackgroundView_ = std::move(view);
    if (selectedBackgroundView_) {
        selectedBackgroundView_->setFrame(bounds());
        // Anchoring to the content view keeps this one above the plain background and below the
        // item's own views.
        insertSubviewBelowSubview(selectedBackgroundView_, contentView_);
    }
    // A view installed while the cell is already selected or highlighted must show at once, and
    // otherwise start hidden.
    refreshBackgrounds();
}

void UICollectionViewCell::setSelected(bool selected) {
    selected_ = selected;
    refreshBackgrounds();
}

void UICollectionViewCell::setHighlighted(bool highlighted) {
    highlighted_ = highlighted;
    refreshBackgrounds();
}

void UICollectionViewCell::refreshBackgrounds() {
    // Either state is enough: when a highlight ends on a selected cell, the view stays visible.
    if (selectedBackgroundView_) selectedBackgroundView_->setHidden(!(selected_ || highlighted_));
}

void UICollectionViewCell::layoutSubviews() {
    CGRect b = bounds();
    contentView_->setFrame(b);
    if (backgroundView_) backgroundView_->setFrame(b);
    if (selectedBackgroundView_) selectedBackgroundView_->setFrame(b);
}

std::string UICollectionViewCell::description() const {
    return "<UICollectionViewCell: frame = " + NSStringFromCGRect(frame()) + "; reuseIdentifier = '" +
           reuseIdentifier_ + "'>";
}
