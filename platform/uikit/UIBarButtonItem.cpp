/*
 * Turns bar button items into views, and keeps a navigation item's contents while reporting
 * changes through one callback. barView picks what a bar shows: the custom view first, nothing for
 * a space, else a button built on the first call and kept. A tap on that button runs
 * performAction, which hands the item to its action. The enabled flag lives in the item and is
 * passed on to the controls that show it.
 */
#include "platform/uikit/UIBarButtonItem.h"

#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIImage.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UIFont.h"

#include <algorithm>

namespace {
const char* systemTitle(UIBarButtonSystemItem item) {
    switch (item) {
    case UIBarButtonSystemItemDone: return "Done";
    case UIBarButtonSystemItemCancel: return "Cancel";
    case UIBarButtonSystemItemEdit: return "Edit";
    case UIBarButtonSystemItemSave: return "Save";
    case UIBarButtonSystemItemAdd: return "+";
    default: return "";
    }
}
}  // namespace

UIBarButtonItem::UIBarButtonItem(std::shared_ptr<UIView> customView) : customView_(std::move(customView)) {}

UIBarButtonItem::UIBarButtonItem(std::string title, UIBarButtonItemStyle style, Action action)
    : title_(std::move(title)), style_(style), action_(std::move(action)) {}

UIBarButtonItem::UIBarButtonItem(std::shared_ptr<UIImage> image, UIBarButtonItemStyle style, Action action)
    : image_(std::move(image)), style_(style), action_(std::move(action)) {}

UIBarButtonItem::UIBarButtonItem(UIBarButtonSystemItem systemItem, Action action)
    : title_(systemTitle(systemItem)), isSystem_(true), systemItem_(systemItem), action_(std::move(action)) {}

std::shared_ptr<UIBarButtonItem> UIBarButtonItem::fixedSpace(CGFloat width) {
    auto item = std::make_shared<UIBarButtonItem>(UIBarButtonSystemItemFixedSpace);
    item->setWidth(width);
    return item;
}

std::shared_ptr<UIBarButtonItem> UIBarButtonItem::flexibleSpace() {
    return std::make_shared<UIBarButtonItem>(UIBarButtonSystemItemFlexibleSpace);
}

void UIBarButtonItem::setCustomView(std::shared_ptr<UIView> view) {
    customView_ = std::move(view);
    // The item's flag replaces whatever the new control had, so a control given to a disabled item
    // gets setEnabled(false). For null or a view that is no control the cast yields null.
    if (auto control = std::dynamic_pointer_cast<UIControl>(customView_)) control->setEnabled(enabled_);
}

void UIBarButtonItem::setEnabled(bool enabled) {
    enabled_ = enabled;
    if (auto control = std::dynamic_pointer_cast<UIControl>(customView_)) control->setEnabled(enabled);
    // Until barView has built the button the flag waits in enabled_, and barView applies it then.
    if (button_) button_->setEnabled(enabled);
}

void UIBarButtonItem::performAction() {
    if (!action_.invoke) return;
    // Holding a shared pointer keeps the item, and action_ with it, alive even if the action drops
    // the item from its bar.
    auto self = weak_from_this().lock();
    action_.invoke(self);
}

std::shared_ptr<UIView> UIBarButtonItem::barView() {
    if (customView_) return customView_;
    if (isFixedSpace() || isFlexibleSpace()) return nullptr;
    if (!button_) {
        button_ = UIButton::buttonWithType(UIButtonTypeSystem);
        if (image_) button_->setImageForState(image_, UIControlStateNormal);
        else button_->setTitleForState(title_, UIControlStateNormal);
        button_->titleLabel()->setFont(style_ == UIBarButtonItemStyleDone ? UIFont::boldSystemFontOfSize(17)
                                                                          : UIFont::systemFontOfSize(17));
        button_->setEnabled(enabled_);
        // The item owns the button and the button keeps this block, so capturing a shared pointer
        // would form a cycle and neither would be freed.
        std::weak_ptr<UIBarButtonItem> weak = weak_from_this();
        button_->addActionForControlEvents(UIControl::Action::block([weak](const auto&) {
                                               if (auto item = weak.lock()) item->performAction();
                                           }),
                                           UIControlEventTouchUpInside);
        button_->sizeToFit();
        CGRect f = button_->frame();
        // The fitted size comes first and is then adjusted: 24 by 20 becomes 24 by 30 with width_
        // 0, and 60 by 30 with width_ 60.
        if (width_ > 0) f.size.width = width_;
        f.size.height = std::max(f.size.height, 30.0);
        button_->setFrame(f);
    }
    return button_;
}

void UINavigationItem::changed() {
    // Calling an empty std::function throws, and an item has no handler until one is set.
    if (changed_) changed_();
}

void UINavigationItem::setTitle(std::string title) {
    title_ = std::move(title);
    changed();
}

void UINavigationItem::setTitleView(std::shared_ptr<UIView> view) {
    titleView_ = std::move(view);
    changed();
}

void UINavigationItem::setPrompt(std::string prompt) {
    prompt_ = std::move(prompt);
    changed();
}

std::shared_ptr<UIBarButtonItem> UINavigationItem::leftBarButtonItem() const {
    return left_.empty() ? nullptr : left_.front();
}

void UINavigationItem::setLeftBarButtonItem(std::shared_ptr<UIBarButtonItem> item) {
    std::vector<std::shared_ptr<UIBarButtonItem>> items;
    // Null gives an empty list, not a list holding null, so it clears the whole left side.
    if (item) items.push_back(std::move(item));
    setLeftBarButtonItems(std::move(items));
}

std::shared_ptr<UIBarButtonItem> UINavigationItem::rightBarButtonItem() const {
    return right_.empty() ? nullptr : right_.front();
}

void UINavigationItem::setRightBarButtonItem(std::shared_ptr<UIBarButtonItem> item) {
    std::vector<std::shared_ptr<UIBarButtonItem>> items;
    if (item) items.push_back(std::move(item));
    setRightBarButtonItems(std::move(items));
}

void UINavigationItem::setLeftBarButtonItems(std::vector<std::shared_ptr<UIBarButtonItem>> items) {
    // Stored before the callback runs, so a handler that reads the list sees the new items.
    left_ = std::move(items);
    changed();
}

void UINavigationItem::setRightBarButtonItems(std::vector<std::shared_ptr<UIBarButtonItem>> items) {
    right_ = std::move(items);
    changed();
}

void UINavigationItem::setBackBarButtonItem(std::shared_ptr<UIBarButtonItem> item) {
    back_ = std::move(item);
    changed();
}

void UINavigationItem::setHidesBackButton(bool hides) {
    hidesBackButton_ = hides;
    changed();
}
