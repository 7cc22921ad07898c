// UITabBar and UITabBarItem: the bar of a tab bar controller, one button
// per item (image over title), with the item's badge drawn at its top
// right.
#pragma once

#include "platform/uikit/UIView.h"

#include <memory>
#include <string>
#include <vector>

class UIImage;
class UITabBar;
class UITabBarItem;
class UILabel;
class UIImageView;

// The tab bar controller gives the bar this height and takes the same amount off the content above
// it.
inline constexpr CGFloat kUITabBarHeight = 49;

// The data behind one tab. Setters for what the bar draws end in changed(), which refreshes the
// bar the item is in.
class UITabBarItem : public std::enable_shared_from_this<UITabBarItem> {
public:
    UITabBarItem() = default;
    UITabBarItem(std::string title, std::shared_ptr<UIImage> image, std::shared_ptr<UIImage> selectedImage = nullptr);

    const std::string& title() const { return title_; }
    void setTitle(std::string title);
    const std::shared_ptr<UIImage>& image() const { return image_; }
    void setImage(std::shared_ptr<UIImage> image);
    const std::shared_ptr<UIImage>& selectedImage() const { return selectedImage_; }
    void setSelectedImage(std::shared_ptr<UIImage> image);
    // Empty: no badge.
    const std::string& badgeValue() const { return badgeValue_; }
    void setBadgeValue(std::string value);
    long tag() const { return tag_; }
    void setTag(long tag) { tag_ = tag; }
    bool isEnabled() const { return enabled_; }
    // Needs no refresh: itemTapped reads the flag when a tap arrives.
    void setEnabled(bool enabled) { enabled_ = enabled; }

private:
    friend class UITabBar;
    void changed();
    std::string title_;
    std::shared_ptr<UIImage> image_;
    std::shared_ptr<UIImage> selectedImage_;
    std::string badgeValue_;
    long tag_ = 0;
    bool enabled_ = true;
    // Set and cleared by UITabBar::setItems. Weak because the bar owns its items, and a strong
    // link back would be a cycle.
    std::weak_ptr<UITabBar> bar_;
};

// Hears of taps on enabled items only; a selection made by code is not reported.
class UITabBarDelegate {
public:
    virtual ~UITabBarDelegate() = default;
    virtual void tabBarDidSelectItem(UITabBar& /*tabBar*/, const std::shared_ptr<UITabBarItem>& /*item*/) {}
};

class UITabBar : public UIView {
public:
    UITabBar();
    explicit UITabBar(CGRect frame);

    const std::vector<std::shared_ptr<UITabBarItem>>& items() const { return items_; }
    // Null entries are dropped, so positions in items() can differ from those in the argument.
    void setItems(std::vector<std::shared_ptr<UITabBarItem>> items);
    // Null with nothing selected and also once the selected item has been destroyed.
    std::shared_ptr<UITabBarItem> selectedItem() const { return selected_.lock(); }
    // The item is not checked against items(); one from elsewhere, or null, leaves every button
    // unselected.
    void setSelectedItem(const std::shared_ptr<UITabBarItem>& item);
    std::shared_ptr<UITabBarDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<UITabBarDelegate>& delegate) { delegate_ = delegate; }
    const std::shared_ptr<UIColor>& barTintColor() const { return barTintColor_; }
    void setBarTintColor(std::shared_ptr<UIColor> color) { barTintColor_ = std::move(color); }
    const std::shared_ptr<UIImage>& backgroundImage() const { return backgroundImage_; }
    void setBackgroundImage(std::shared_ptr<UIImage> image) { backgroundImage_ = std::move(image); }

    // The button of each item, in item order (for tests and badges).
    const std::vector<std::shared_ptr<UIView>>& itemViews() const { return itemViews_; }
    // The badge label of an item (hidden without a badge value).
    std::shared_ptr<UILabel> badgeLabelForItem(const std::shared_ptr<UITabBarItem>& item) const;

    void layoutSubviews() override;

private:
    friend class UITabBarItem;
    // Makes all views from scratch for a new list, then calls refresh(), which fills in the
    // contents.
    void rebuild();
    void refresh();
    void itemTapped(std::size_t index);

    std::vector<std::shared_ptr<UITabBarItem>> items_;
    std::weak_ptr<UITabBarItem> selected_;
    // Weak because a tab bar controller owns its bar and is also its delegate.
    std::weak_ptr<UITabBarDelegate> delegate_;
    std::shared_ptr<UIColor> barTintColor_;
    std::shared_ptr<UIImage> backgroundImage_;
    // This list and the three below run parallel to items_: entry i of each belongs to item i.
    // Only rebuild() changes their length.
    std::vector<std::shared_ptr<UIView>> itemViews_;
    std::vector<std::shared_ptr<UIImageView>> icons_;
    std::vector<std::shared_ptr<UILabel>> titles_;
    std::vector<std::shared_ptr<UILabel>> badges_;
};
