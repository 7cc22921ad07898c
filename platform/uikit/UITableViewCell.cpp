// UITableViewCell: the standard cell's views, states and layout.
#include "platform/uikit/UITableViewCell.h"

#include "platform/uikit/CALayer.h"
#include "platform/uikit/DrawingContext.h"
#include "platform/uikit/NSAttributedString.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIColor.h"
#include "platform/uikit/UIFont.h"
#include "platform/uikit/UIImage.h"
#include "platform/uikit/UIImageContext.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UIScreen.h"

#include <algorithm>

namespace {

// The same 15 points separate the content's left edge, the image, the texts and the right end. The
// default separator inset is a number of its own, so it does not follow a change made here.
constexpr CGFloat kMargin = 15;
constexpr CGFloat kEditingControlWidth = 38;
constexpr CGFloat kDeleteButtonWidth = 82;

// The chevron or check mark of the built-in accessory types.
class StandardAccessoryView : public UIView {
public:
    // The view is not opaque, so the cell's background shows around the stroke, and it takes no
    // touches itself, so a touch on the mark can go to the cell as a touch on the row.
    StandardAccessoryView(UITableViewCellAccessoryType type, CGRect frame) : UIView(frame), type_(type) {
        setOpaque(false);
        setUserInteractionEnabled(false);
    }
    void drawRect(CGRect) override {
        CGContextRef c = UIGraphicsGetCurrentContext();
        // The end points stay 1 point inside the bounds because the 2-point stroke reaches 1 point
        // to each side of its path. In the 8 by 13 chevron the line runs (1, 1), (7, 6.5), (1,
        // 12).
        CGSize s = bounds().size;
        CGContextBeginPath(c);
        if (type_ == UITableViewCellAccessoryCheckmark) {
            CGContextSetStrokeColorWithColor(c, UIColor::colorWithRedGreenBlueAlpha(0, 0.48, 1, 1));
            CGContextMoveToPoint(c, 1, s.height * 0.55);
            CGContextAddLineToPoint(c, s.width * 0.38, s.height - 1);
            CGContextAddLineToPoint(c, s.width - 1, 1);
        } else {
            CGContextSetStrokeColorWithColor(c, UIColor::colorWithWhiteAlpha(0.78, 1));
            CGContextMoveToPoint(c, 1, 1);
            CGContextAddLineToPoint(c, s.width - 1, s.height / 2);
            CGContextAddLineToPoint(c, 1, s.height - 1);
        }
        CGContextSetLineWidth(c, 2);
        CGContextStrokePath(c);
    }

private:
    UITableViewCellAccessoryType type_;
};

// Every type but the check mark and none gets the chevron's size, which matches the two branches
// of drawRect: the detail button types are drawn as a chevron too.
CGSize standardAccessorySize(UITableViewCellAccessoryType type) {
    switch (type) {
    case UITableViewCellAccessoryCheckmark: return {14, 11};
    case UITableViewCellAccessoryNone: return {0, 0};
    default: return {8, 13};
    }
}

// The label is clear and not opaque, so the cell's background views stay visible behind the text.
std::shared_ptr<UILabel> makeLabel(CGFloat size, std::shared_ptr<UIColor> color) {
    auto label = std::make_shared<UILabel>();
    label->setFont(UIFont::systemFontOfSize(size));
    label->setTextColor(std::move(color));
    label->setBackgroundColor(UIColor::clearColor());
    label->setOpaque(false);
    return label;
}

}  // namespace

UITableViewCell::UITableViewCell() : UIView(CGRectMake(0, 0, 320, 44)) { build(); }

UITableViewCell::UITableViewCell(UITableViewCellStyle style, std::string reuseIdentifier)
    : UIView(CGRectMake(0, 0, 320, 44)), style_(style), reuseIdentifier_(std::move(reuseIdentifier)) {
    build();
}

UITableViewCell::~UITableViewCell() = default;

// Both constructors end here, after style_ is set, since the style decides which labels exist.
// Later code uses textLabel_, imageView_, contentView_ and separator_ without a null check and
// relies on their being made here.
void UITableViewCell::build() {
    setBackgroundColor(UIColor::whiteColor());
    contentView_ = std::make_shared<UIView>(bounds());
    contentView_->setBackgroundColor(UIColor::clearColor());
    contentView_->setOpaque(false);
    addSubview(contentView_);

    imageView_ = std::make_shared<UIImageView>();
    contentView_->addSubview(imageView_);
    switch (style_) {
    case UITableViewCellStyleSubtitle:
        textLabel_ = makeLabel(17, UIColor::blackColor());
        detailTextLabel_ = makeLabel(12, UIColor::blackColor());
        break;
    case UITableViewCellStyleValue1:
        textLabel_ = makeLabel(17, UIColor::blackColor());
        detailTextLabel_ = makeLabel(17, UIColor::colorWithRedGreenBlueAlpha(0.56, 0.56, 0.58, 1));
        detailTextLabel_->setTextAlignment(NSTextAlignmentRight);
        break;
    case UITableViewCellStyleValue2:
        textLabel_ = makeLabel(12, UIColor::colorWithRedGreenBlueAlpha(0, 0.48, 1, 1));
        textLabel_->setTextAlignment(NSTextAlignmentRight);
        detailTextLabel_ = makeLabel(12, UIColor::blackColor());
        break;
    // The default style leaves detailTextLabel_ null. The three styles above must create it,
    // because their branches in layoutSubviews use it unchecked.
    default: textLabel_ = makeLabel(17, UIColor::blackColor()); break;
    }
    contentView_->addSubview(textLabel_);
    if (detailTextLabel_) contentView_->addSubview(detailTextLabel_);

    // Added to the cell and not to the content view, so it keeps its place when the content slides
    // for the delete button. It stays hidden until setSeparatorStyle gives it a style other than
    // none.
    separator_ = std::make_shared<UIView>();
    separator_->setUserInteractionEnabled(false);
    separator_->setHidden(true);
    addSubview(separator_);
}

// The old mark is always thrown away and a new one made, since the drawn type is fixed when the
// view is created. Its origin of zero is provisional; layoutSubviews places it at the right end.
void UITableViewCell::setAccessoryType(UITableViewCellAccessoryType type) {
    accessoryType_ = type;
    if (standardAccessory_) standardAccessory_->removeFromSuperview();
    standardAccessory_.reset();
    if (type != UITableViewCellAccessoryNone) {
        CGSize s = standardAccessorySize(type);
        standardAccessory_ = std::make_shared<StandardAccessoryView>(type, CGRectMake(0, 0, s.width, s.height));
        addSubview(standardAccessory_);
    }
    setNeedsLayout();
}

// A built-in accessory is kept while a custom view is set, merely hidden by layoutSubviews, so
// passing null here brings it back at the next layout.
void UITableViewCell::setAccessoryView(std::shared_ptr<UIView> view) {
    if (accessoryView_ == view) return;
    if (accessoryView_) accessoryView_->removeFromSuperview();
    accessoryView_ = std::move(view);
    if (accessoryView_) addSubview(accessoryView_);
    setNeedsLayout();
}

// The change takes effect at once whether or not animation is asked for. The tick has to be
// refreshed as well, because it follows selected_ even when the selection style is none.
void UITableViewCell::setSelectedAnimated(bool selected, bool /*animated*/) {
    selected_ = selected;
    refreshStateViews();
    refreshSelectionMark();
}

void UITableViewCell::setHighlightedAnimated(bool highlighted, bool /*animated*/) {
    highlighted_ = highlighted;
    refreshStateViews();
}

void UITableViewCell::setEditingAnimated(bool editing, bool /*animated*/) {
    editing_ = editing;
    // Leaving the editing state also takes away a delete button that is still showing; entering it
    // leaves the button alone.
    if (!editing) hideDeleteConfirmation();
    refreshSelectionMark();
    setNeedsLayout();
}

void UITableViewCell::refreshStateViews() {
    // Selected and highlighted look the same, so ending a highlight on a selected row changes
    // nothing on screen. With selection style none the cell never lights up, though both flags are
    // still stored.
    bool lit = (selected_ || highlighted_) && selectionStyle_ != UITableViewCellSelectionStyleNone;
    if (selectedBackgroundView_) selectedBackgroundView_->setHidden(!lit);
    // The ordinary background gives way only if there is a selected one to replace it; otherwise a
    // lit cell would lose its background.
    if (backgroundView_) backgroundView_->setHidden(lit && selectedBackgroundView_ != nullptr);
    textLabel_->setHighlighted(lit);
    if (detailTextLabel_) detailTextLabel_->setHighlighted(lit);
    imageView_->setHighlighted(lit);
}

void UITableViewCell::setBackgroundView(std::shared_ptr<UIView> view) {
    if (backgroundView_) backgroundView_->removeFromSuperview();
    backgroundView_ = std::move(view);
    // Index 0 puts it behind everything, including a selected background set earlier, which keeps
    // the order right whichever of the two is set first.
    if (backgroundView_) insertSubviewAtIndex(backgroundView_, 0);
    refreshStateViews();
    setNeedsLayout();
}

void UITableViewCell::setSelectedBackgroundView(std::shared_ptr<UIView> view) {
    if (selectedBackgroundView_) selectedBackgroundView_->removeFromSuperview();
    selectedBackgroundView_ = std::move(view);
    if (selectedBackgroundView_) {
        // Just above the ordinary background when there is one, but still below the content view.
        insertSubviewAtIndex(selectedBackgroundView_, backgroundView_ ? 1 : 0);
    }
    refreshStateViews();
    setNeedsLayout();
}

void UITableViewCell::setSeparatorInset(UIEdgeInsets inset) {
    separatorInset_ = inset;
    setNeedsLayout();
}

void UITableViewCell::setSeparatorStyle(UITableViewCellSeparatorStyle style, const std::shared_ptr<UIColor>& color) {
    separator_->setHidden(style == UITableViewCellSeparatorStyleNone);
    separator_->setBackgroundColor(color);
    setNeedsLayout();
}

void UITableViewCell::setShowsEditingControl(bool shows) {
    if (showsEditingControl_ == shows) return;
    showsEditingControl_ = shows;
    setNeedsLayout();
}

void UITableViewCell::setShowsSelectionMark(bool shows) {
    if (showsSelectionMark_ == shows) return;
    showsSelectionMark_ = shows;
    // The mark is built on first use and then kept; later calls just hide or show it through
    // refreshSelectionMark.
    if (shows && !selectionMark_) {
        constexpr CGFloat kMark = 22;
        selectionMark_ = std::make_shared<UIView>(CGRectMake(0, 0, kMark, kMark));
        selectionMark_->setUserInteractionEnabled(false);
        selectionMark_->layer()->setCornerRadius(kMark / 2);
        selectionMark_->layer()->setBorderWidth(1);
        selectionMark_->layer()->setBorderColor(UIColor::colorWithWhiteAlpha(0.78, 1));
        auto tick = std::make_shared<UILabel>(CGRectMake(0, 0, kMark, kMark));
        tick->setText("\u2713");
        tick->setTextColor(UIColor::whiteColor());
        tick->setFont(UIFont::boldSystemFontOfSize(14));
        tick->setTextAlignment(NSTextAlignmentCenter);
        // The tick label covers the whole 22-point circle with blue. The radius of 11 makes it
        // round, and clipping holds its background to that shape.
        tick->setBackgroundColor(UIColor::colorWithRedGreenBlueAlpha(0, 122 / 255.0, 1, 1));
        tick->layer()->setCornerRadius(kMark / 2);
        tick->setClipsToBounds(true);
        selectionTick_ = tick;
        selectionMark_->addSubview(selectionTick_);
        addSubview(selectionMark_);
    }
    refreshSelectionMark();
    setNeedsLayout();
}

void UITableViewCell::refreshSelectionMark() {
    if (!selectionMark_) return;
    // Both conditions are needed: the table may allow the mark before the cell's editing_ flag has
    // changed, so setEditingAnimated refreshes it again.
    selectionMark_->setHidden(!(editing_ && showsSelectionMark_));
    selectionTick_->setHidden(!selected_);
}

void UITableViewCell::showDeleteConfirmation(const std::string& title, std::function<void()> confirm) {
    // Removes an earlier button first, so the cell never holds two and the new title and action
    // replace the old ones.
    hideDeleteConfirmation();
    deleteButton_ = std::make_shared<UIButton>();
    deleteButton_->setTitleForState(title, UIControlStateNormal);
    deleteButton_->setTitleColorForState(UIColor::whiteColor(), UIControlStateNormal);
    deleteButton_->setBackgroundColor(UIColor::colorWithRedGreenBlueAlpha(1, 0.23, 0.19, 1));
    deleteButton_->addActionForControlEvents(
        UIControl::Action::block([confirm = std::move(confirm)](const std::shared_ptr<UIControl>&) {
            if (confirm) confirm();
        }),
        UIControlEventTouchUpInside);
    addSubview(deleteButton_);
    setNeedsLayout();
    // Laying out now gives the button its frame and slides the content before this returns,
    // instead of at the next layout pass.
    layoutIfNeeded();
}

void UITableViewCell::hideDeleteConfirmation() {
    if (!deleteButton_) return;
    // Kept alive to the end of this call: it may be the sender running now.
    auto button = std::move(deleteButton_);
    button->removeFromSuperview();
    setNeedsLayout();
}

// The width taken from the right of the content view. A custom view 20 points wide gives 20 + 15 +
// 5 = 40: in a 320-point cell the content ends at 280 and the view starts at 285, a gap of 5.
CGFloat UITableViewCell::accessoryWidth() const {
    if (editing_) return 0;  // the accessory hides while editing
    if (accessoryView_) return accessoryView_->frame().size.width + kMargin + 5;
    // Covers either built-in size: the chevron, 8 + 15 points, leaves a gap of 10 to the content,
    // the check mark, 14 + 15, a gap of 4.
    if (standardAccessory_) return 33;
    return 0;
}

void UITableViewCell::layoutSubviews() {
    CGRect b = bounds();
    // The editing flag alone does not indent the content; the table must also have asked for a
    // control or a mark on this row.
    CGFloat left = editing_ && (showsEditingControl_ || showsSelectionMark_) ? kEditingControlWidth : 0;
    if (selectionMark_) {
        const CGSize s = selectionMark_->frame().size;
        // Centred in the 38-point strip: the 22-point mark sits at x = 8, and at y = 11 in a
        // 44-point row.
        selectionMark_->setFrame(
            CGRectMake((kEditingControlWidth - s.width) / 2, (b.size.height - s.height) / 2, s.width, s.height));
        bringSubviewToFront(selectionMark_);
    }
    CGFloat right = accessoryWidth();
    if (deleteButton_) {
        deleteButton_->setFrame(CGRectMake(b.size.width - kDeleteButtonWidth, 0, kDeleteButtonWidth, b.size.height));
        deleteButton_->layoutIfNeeded();
    }
    // The delete button moves the content without narrowing it, so the texts do not reflow. In a
    // 320-point cell without an accessory the content runs from -82 to 238, where the button
    // begins.
    CGFloat shift = deleteButton_ ? -kDeleteButtonWidth : 0;
    contentView_->setFrame(
        CGRectMake(left + shift, 0, std::max<CGFloat>(0, b.size.width - left - right), b.size.height));

    for (auto* accessory : {accessoryView_.get(), standardAccessory_.get()}) {
        if (!accessory) continue;
        CGSize s = accessory->frame().size;
        // At most one of the two shows: the custom view wins over the built-in one, and editing
        // hides both, in step with accessoryWidth returning 0.
        accessory->setHidden(editing_ || (accessory == standardAccessory_.get() && accessoryView_));
        accessory->setFrame(
            CGRectMake(b.size.width - kMargin - s.width + shift, (b.size.height - s.height) / 2, s.width, s.height));
    }
    if (backgroundView_) backgroundView_->setFrame(b);
    if (selectedBackgroundView_) selectedBackgroundView_->setFrame(b);

    CGFloat scale = UIScreen::mainScreen()->scale();
    // One device pixel: at scale 2 the line is 0.5 points high and sits at y = 43.5 in a 44-point
    // row. The check avoids dividing by a scale of zero.
    CGFloat line = scale > 0 ? 1 / scale : 1;
    separator_->setFrame(CGRectMake(separatorInset_.left, b.size.height - line,
                                    std::max<CGFloat>(0, b.size.width - separatorInset_.left - separatorInset_.right),
                                    line));

    // The standard views, inside the content view.
    CGRect c = contentView_->bounds();
    CGFloat x = kMargin;
    if (auto image = imageView_->image()) {
        CGSize s = image->size();
        imageView_->setFrame(CGRectMake(kMargin, (c.size.height - s.height) / 2, s.width, s.height));
        // The image keeps its own size and is never scaled to the row. One 29 points wide puts the
        // texts at 15 + 29 + 15 = 59, leaving 246 points in a 320-point content view.
        x = kMargin + s.width + kMargin;
    } else {
        imageView_->setFrame(CGRectZero);
    }
    CGFloat width = std::max<CGFloat>(0, c.size.width - x - kMargin);
    switch (style_) {
    case UITableViewCellStyleSubtitle: {
        CGFloat h1 = textLabel_->font()->lineHeight();
        // An empty detail takes no height, so the text alone is centred. With line heights of 20
        // and 14 in a 44-point row, the text starts at 5 and the detail at 25.
        CGFloat h2 = detailTextLabel_->text().empty() ? 0 : detailTextLabel_->font()->lineHeight();
        CGFloat top = (c.size.height - h1 - h2) / 2;
        textLabel_->setFrame(CGRectMake(x, top, width, h1));
        detailTextLabel_->setFrame(CGRectMake(x, top + h1, width, h2));
        break;
    }
    case UITableViewCellStyleValue1: {
        CGSize detail = detailTextLabel_->sizeThatFits(CGSizeMake(width, c.size.height));
        // The detail is served first, up to the full width; the text gets what is left after a gap
        // of 5, possibly nothing.
        detail.width = std::min(detail.width, width);
        detailTextLabel_->setFrame(CGRectMake(x + width - detail.width, 0, detail.width, c.size.height));
        textLabel_->setFrame(CGRectMake(x, 0, std::max<CGFloat>(0, width - detail.width - 5), c.size.height));
        break;
    }
    case UITableViewCellStyleValue2: {
        // With 290 points available from x = 15, the text takes 67 and the detail starts at 88
        // with 217 points. In a narrower space the first column shrinks and the detail's width
        // stops at zero.
        CGFloat first = std::min<CGFloat>(67, width);
        textLabel_->setFrame(CGRectMake(x, 0, first, c.size.height));
        detailTextLabel_->setFrame(
            CGRectMake(x + first + 6, 0, std::max<CGFloat>(0, width - first - 6), c.size.height));
        break;
    }
    default: textLabel_->setFrame(CGRectMake(x, 0, width, c.size.height)); break;
    }
}

std::string UITableViewCell::description() const {
    return "<UITableViewCell: frame = " + NSStringFromCGRect(frame()) + "; text = '" + textLabel_->text() +
           "'; reuseIdentifier = '" + reuseIdentifier_ + "'>";
}
