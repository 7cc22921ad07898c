/*
 * Keeps a row of button views in step with a list of items. Replacing the list rebuilds the views,
 * while a new title, image or badge on one item goes through its weak link to the bar and only
 * refreshes the views already there. Views are found by position, so the view lists must stay
 * parallel to the items. A tap runs from the button's block to itemTapped, which selects the item
 * first and then tells the delegate.
 */
#include "platform/uikit/UITabBar.h"

#include "platform/uikit/UIColor.h"
#include "platform/uikit/UIControl.h"
#include "platform/uikit/UIFont.h"
#include "platform/uikit/UIImage.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"

#include <algorithm>

UITabBarItem::UITabBarItem(std::string title, std::shared_ptr<UIImage> image, std::shared_ptr<UIImage> selectedImage)
    : title_(std::move(title)), image_(std::move(image)), selectedImage_(std::move(selectedImage)) {}

void UITabBarItem::changed() {
    // An item that is in no bar, or whose bar is gone, just stores the value; a bar reads it when
    // the item is added.
    if (auto bar = bar_.lock()) bar->refresh();
}

void UITabBarItem::setTitle(std::string title) {
    title_ = std::move(title);
    changed();
}

void UITabBarItem::setImage(std::shared_ptr<UIImage> image) {
    image_ = std::move(image);
    changed();
}

void UITabBarItem::setSelectedImage(std::shared_ptr<UIImage> image) {
    selectedImage_ = std::move(image);
    changed();
}

void UITabBarItem::setBadgeValue(std::string value) {
    badgeValue_ = std::move(value);
    changed();
}

UITabBar::UITabBar() : UITabBar(CGRectZero) {}

UITabBar::UITabBar(CGRect frame) : UIView(frame) { setBackgroundColor(UIColor::colorWithWhiteAlpha(0.97, 1)); }

void UITabBar::setItems(std::vector<std::shared_ptr<UITabBarItem>> items) {
    // Old links are cut before new ones are made, so an item in both lists ends up linked.
    for (auto& item : items_) item->bar_.reset();
    items_.clear();
    for (auto& item : items)
        if (item) items_.push_back(item);
    // Null while no shared_ptr owns the bar; items set that early get no link back, and later
    // changes to them do not refresh it.
    auto self = std::static_pointer_cast<UITabBar>(weak_from_this().lock());
    for (auto& item : items_) item->bar_ = self;
    // The selection survives a new list as long as its item is in it.
    if (auto selected = selected_.lock(); selected && std::find(items_.begin(), items_.end(), selected) == items_.end())
        selected_.reset();
    rebuild();
}

void UITabBar::setSelectedItem(const std::shared_ptr<UITabBarItem>& item) {
    selected_ = item;
    refresh();
}

std::shared_ptr<UILabel> UITabBar::badgeLabelForItem(const std::shared_ptr<UITabBarItem>& item) const {
    auto it = std::find(items_.begin(), items_.end(), item);
    if (it == items_.end()) return nullptr;
    return badges_[std::size_t(it - items_.begin())];
}

void UITabBar::rebuild() {
    for (auto& v : itemViews_) v->removeFromSuperview();
    itemViews_.clear();
    icons_.clear();
    titles_.clear();
    badges_.clear();
    // The bar owns the buttons and they own their blocks, so a strong capture would be a cycle
    // that keeps the bar alive. The captured index stays right because a new list brings new
    // buttons.
    std::weak_ptr<UIResponder> weak = weak_from_this();
    for (std::size_t i = 0; i < items_.size(); ++i) {
        auto button = std::make_shared<UIControl>();
        button->addActionForControlEvents(UIControl::Action::block([weak, i](const auto&) {
                                              if (auto bar = std::static_pointer_cast<UITabBar>(weak.lock()))
                                                  bar->itemTapped(i);
                                          }),
                                          UIControlEventTouchUpInside);
        auto icon = std::make_shared<UIImageView>();
        icon->setContentMode(UIViewContentModeCenter);
        auto title = std::make_shared<UILabel>();
        title->setFont(UIFont::systemFontOfSize(10));
        title->setTextAlignment(NSTextAlignmentCenter);
        auto badge = std::make_shared<UILabel>();
        badge->setFont(UIFont::systemFontOfSize(13));
        badge->setTextColor(UIColor::whiteColor());
        badge->setTextAlignment(NSTextAlignmentCenter);
        badge->setBackgroundColor(UIColor::redColor());
        badge->layer()->setCornerRadius(9);
        badge->setClipsToBounds(true);
        button->addSubview(icon);
        button->addSubview(title);
        button->addSubview(badge);
        addSubview(button);
        itemViews_.push_back(button);
        icons_.push_back(icon);
        titles_.push_back(title);
        badges_.push_back(badge);
    }
    refresh();
}

void UITabBar::refresh() {
    auto selected = selected_.lock();
    for (std::size_t i = 0; i < items_.size() && i < icons_.size(); ++i) {
        const auto& item = items_[i];
        // Items are never null here, so with nothing selected no item matches.
        bool isSelected = item == selected;
        icons_[i]->setImage(isSelected && item->selectedImage() ? item->selectedImage() : item->image());
        titles_[i]->setText(item->title());
        titles_[i]->setTextColor(isSelected ? tintColor() : UIColor::colorWithWhiteAlpha(146 / 255.0, 1));
        badges_[i]->setText(item->badgeValue());
        badges_[i]->setHidden(item->badgeValue().empty());
    }
    // Badge widths depend on the texts just set, so the frames are worked out again at once.
    layoutSubviews();
}

void UITabBar::layoutSubviews() {
    CGRect b = bounds();
    if (itemViews_.empty()) return;
    CGFloat w = b.size.width / itemViews_.size();
    for (std::size_t i = 0; i < itemViews_.size(); ++i) {
        itemViews_[i]->setFrame({{i * w, 0}, {w, b.size.height}});
        icons_[i]->setFrame({{0, 4}, {w, 30}});
        titles_[i]->setFrame({{0, b.size.height - 15}, {w, 12}});
        // A short text keeps the badge 18 wide, equal to its height, which with the corner radius
        // of 9 makes a circle; a text 20 wide gives 30.
        CGFloat badgeWidth = std::max(18.0, badges_[i]->sizeThatFits({0, 0}).width + 10);
        badges_[i]->setFrame({{w / 2 + 6, 2}, {badgeWidth, 18}});
    }
}

void UITabBar::itemTapped(std::size_t index) {
    // Tapping the item that is already selected passes this test, so the delegate hears of it
    // again.
    if (index >= items_.size() || !items_[index]->isEnabled()) return;
    // A copy, so the item outlives a delegate that replaces the bar's items during the call.
    auto item = items_[index];
    setSelectedItem(item);
    if (auto d = delegate()) d->tabBarDidSelectItem(*this, item);
}
