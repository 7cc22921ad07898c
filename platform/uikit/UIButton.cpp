/*
 * Shows a title and an image that depend on the control state, side by side as one group inside
 * the content rectangle. Setters fill per-state maps and call refreshContent, which looks up the
 * values for the current state, hands them to the label and image view, and lays both out. Control
 * state changes take the same path. Layout measures the title through the label, so the label must
 * be filled first. The background image is painted separately in drawRect.
 */
#include "platform/uikit/UIButton.h"

#include "platform/uikit/DrawingInternal.h"
#include "platform/uikit/UIColor.h"
#include "platform/uikit/UIFont.h"
#include "platform/uikit/UIImage.h"
#include "platform/uikit/UIImageContext.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"

#include <cmath>

namespace {

// The value for state: its own, else selected for a highlighted selected
// button, else the normal state's.
template <typename Map>
const typename Map::mapped_type* lookup(const Map& map, unsigned long state) {
    // The result points into the map, so callers copy the value before the map can change. With
    // only normal and selected entries, selected plus highlighted gives the selected value, but
    // selected plus disabled gives the normal one.
    if (auto it = map.find(state); it != map.end()) return &it->second;
    if ((state & UIControlStateSelected) && (state & UIControlStateHighlighted))
        if (auto it = map.find(UIControlStateSelected); it != map.end()) return &it->second;
    if (auto it = map.find(UIControlStateNormal); it != map.end()) return &it->second;
    return nullptr;
}

}  // namespace

UIButton::UIButton() : UIButton(CGRectZero) {}

UIButton::UIButton(CGRect frame) : UIControl(frame) { build(); }

// type_ is set before build runs, because build refreshes the content and the default title colour
// depends on the type.
UIButton::UIButton(UIButtonType type) : UIControl(CGRectZero), type_(type) { build(); }

std::shared_ptr<UIButton> UIButton::buttonWithType(UIButtonType type) {
    return std::shared_ptr<UIButton>(new UIButton(type));
}

void UIButton::build() {
    setOpaque(false);
    titleLabel_ = std::make_shared<UILabel>();
    titleLabel_->setFont(UIFont::systemFontOfSize(15));
    titleLabel_->setTextAlignment(NSTextAlignmentCenter);
    titleLabel_->setHidden(true);
    imageView_ = std::make_shared<UIImageView>();
    imageView_->setHidden(true);
    addSubview(imageView_);
    addSubview(titleLabel_);
    refreshContent();
}

void UIButton::setTitleForState(const std::string& title, unsigned long state) {
    titles_[state] = title;
    refreshContent();
}

void UIButton::setTitleColorForState(std::shared_ptr<UIColor> color, unsigned long state) {
    // Null removes the entry so that the state falls back again; a stored null would be found by
    // lookup and end the search.
    if (color) titleColors_[state] = std::move(color);
    else titleColors_.erase(state);
    refreshContent();
}

void UIButton::setAttributedTitleForState(const NSAttributedString& title, unsigned long state) {
    attributedTitles_[state] = title;
    refreshContent();
}

void UIButton::setImageForState(std::shared_ptr<UIImage> image, unsigned long state) {
    if (image) images_[state] = std::move(image);
    else images_.erase(state);
    refreshContent();
}

void UIButton::setBackgroundImageForState(std::shared_ptr<UIImage> image, unsigned long state) {
    if (image) backgroundImages_[state] = std::move(image);
    else backgroundImages_.erase(state);
    refreshContent();
}

std::string UIButton::titleForState(unsigned long state) const {
    auto* v = lookup(titles_, state);
    return v ? *v : std::string();
}

std::shared_ptr<UIColor> UIButton::titleColorForState(unsigned long state) const {
    if (auto* v = lookup(titleColors_, state)) return *v;
    // The defaults: white for custom buttons, the tint for the others.
    if (type_ == UIButtonTypeCustom) return UIColor::whiteColor();
    // Reached only when lookup finds nothing, so a colour set for normal is also used while
    // disabled.
    if (state & UIControlStateDisabled) return UIColor::colorWithWhiteAlpha(0.56, 1);
    return tintColor();
}

std::optional<NSAttributedString> UIButton::attributedTitleForState(unsigned long state) const {
    if (auto* v = lookup(attributedTitles_, state)) return *v;
    return std::nullopt;
}

std::shared_ptr<UIImage> UIButton::imageForState(unsigned long state) const {
    auto* v = lookup(images_, state);
    return v ? *v : nullptr;
}

std::shared_ptr<UIImage> UIButton::backgroundImageForState(unsigned long state) const {
    auto* v = lookup(backgroundImages_, state);
    return v ? *v : nullptr;
}

void UIButton::setContentEdgeInsets(UIEdgeInsets insets) {
    contentInsets_ = insets;
    setNeedsLayout();
}

void UIButton::setTitleEdgeInsets(UIEdgeInsets insets) {
    titleInsets_ = insets;
    setNeedsLayout();
}

void UIButton::setImageEdgeInsets(UIEdgeInsets insets) {
    imageInsets_ = insets;
    setNeedsLayout();
}

void UIButton::controlStateChanged() { refreshContent(); }

void UIButton::refreshContent() {
    unsigned long s = state();
    // An attributed title set only for normal still wins over a plain title set for this very
    // state, since its own fallback runs first.
    if (auto attributed = attributedTitleForState(s)) {
        titleLabel_->setAttributedText(*attributed);
    } else {
        titleLabel_->setText(titleForState(s));
        titleLabel_->setTextColor(titleColorForState(s));
    }
    titleLabel_->setHidden(titleLabel_->text().empty());
    imageView_->setImage(imageForState(s));
    imageView_->setHidden(imageView_->image() == nullptr);
    setNeedsLayout();
    // Keep the image and title in place even before a layout pass.
    layoutSubviews();
}

CGSize UIButton::titleSize() const {
    if (titleLabel_->text().empty()) return {0, 0};
    return titleLabel_->sizeThatFits({0, 0});
}

CGSize UIButton::imageSize() const {
    auto image = currentImage();
    return image ? image->size() : CGSize{0, 0};
}

CGRect UIButton::contentRectForBounds(CGRect b) const { return UIEdgeInsetsInsetRect(b, contentInsets_); }

// Gives the horizontal span that image and title share; both callers take only x and width from it
// and place themselves vertically. With an image 20 wide, a title 60 wide and content from 0 to
// 200, the centred group starts at 60 and is 80 wide. In content 50 wide it shrinks to 50. The
// inner max keeps this width from going negative when insets exceed the bounds.
CGRect UIButton::groupRect(CGRect content) const {
    CGSize image = imageSize(), title = titleSize();
    double w = std::min(image.width + title.width, std::max(content.size.width, 0.0));
    double h = std::max(image.height, title.height);
    double x = content.origin.x;
    switch (contentHorizontalAlignment()) {
    case UIControlContentHorizontalAlignmentLeft: break;
    case UIControlContentHorizontalAlignmentRight: x += content.size.width - w; break;
    case UIControlContentHorizontalAlignmentFill: w = content.size.width; break;
    default: x += (content.size.width - w) / 2; break;
    }
    return {{x, content.origin.y}, {w, h}};
}

namespace {
// For content 44 high starting at 0 and h of 20, centre gives 12 and bottom 24. Fill takes the
// default branch too, where h equals the content height and the offset is 0.
double placeVertically(UIControlContentVerticalAlignment a, CGRect content, double h) {
    switch (a) {
    case UIControlContentVerticalAlignmentTop: return content.origin.y;
    case UIControlContentVerticalAlignmentBottom: return CGRectGetMaxY(content) - h;
    default: return content.origin.y + (content.size.height - h) / 2;
    }
}
}  // namespace

CGRect UIButton::imageRectForContentRect(CGRect content) const {
    CGSize image = imageSize();
    if (image.width <= 0) return {{CGRectGetMidX(content), CGRectGetMidY(content)}, {0, 0}};
    CGRect group = groupRect(content);
    double h = contentVerticalAlignment() == UIControlContentVerticalAlignmentFill ? content.size.height : image.height;
    CGRect r{{group.origin.x, placeVertically(contentVerticalAlignment(), content, h)},
             {std::min(image.width, group.size.width), h}};
    // Applied last, so these insets affect the image alone; the title is placed from the image's
    // width without them.
    return UIEdgeInsetsInsetRect(r, imageInsets_);
}

CGRect UIButton::titleRectForContentRect(CGRect content) const {
    CGSize title = titleSize();
    if (title.width <= 0) return {{CGRectGetMidX(content), CGRectGetMidY(content)}, {0, 0}};
    CGRect group = groupRect(content);
    // The image takes its width first and the title gets the rest: in content 50 wide, an image 20
    // wide leaves 30 for a title that wants 60.
    double imageW = std::min(imageSize().width, group.size.width);
    double h = contentVerticalAlignment() == UIControlContentVerticalAlignmentFill ? content.size.height : title.height;
    CGRect r{{group.origin.x + imageW, placeVertically(contentVerticalAlignment(), content, h)},
             {std::max(0.0, group.size.width - imageW), h}};
    return UIEdgeInsetsInsetRect(r, titleInsets_);
}

CGSize UIButton::sizeThatFits(CGSize) const {
    CGSize image = imageSize(), title = titleSize();
    // Only the content insets count here, not those of title or image. An image 20 by 20 beside a
    // title 60 by 18, with insets of 10 all round, needs 100 by 40.
    return {image.width + title.width + contentInsets_.left + contentInsets_.right,
            std::max(image.height, title.height) + contentInsets_.top + contentInsets_.bottom};
}

void UIButton::layoutSubviews() {
    // Both views are null until build creates them, so an earlier layout pass has nothing to
    // place.
    if (!titleLabel_ || !imageView_) return;
    CGRect content = contentRectForBounds(bounds());
    imageView_->setFrame(imageRectForContentRect(content));
    titleLabel_->setFrame(titleRectForContentRect(content));
}

void UIButton::drawRect(CGRect) {
    auto background = currentBackgroundImage();
    CGContextRef context = UIGraphicsGetCurrentContext();
    if (!background || !context) return;
    drawing_internal::paintImageInRect(context->cairo(), *background, backgroundRectForBounds(bounds()), 1.0);
}

std::string UIButton::description() const {
    std::string d = UIView::description();
    // Cuts the first 8 characters and the last one from the base text and wraps the middle anew,
    // so it depends on the length of the prefix that UIView::description writes.
    return "<UIButton:" + d.substr(8, d.size() - 9) + "; title = '" + currentTitle() + "'>";
}
