// UINavigationBar and UIToolbar: the bars of a navigation controller. The
// navigation bar shows its top item: the title view (or a title label in
// the title text attributes) centred, the left items from the left margin,
// the right items from the right margin (8 points). The appearance proxy
// holds the defaults every new bar starts from.
#pragma once

#include "platform/uikit/NSAttributedString.h"
#include "platform/uikit/UIView.h"

#include <map>
#include <memory>
#include <vector>

class UIImage;
class UILabel;
class UINavigationItem;
class UIBarButtonItem;

enum UIBarMetrics : long {
    UIBarMetricsDefault = 0,
    UIBarMetricsCompact = 1,
};

enum UIBarStyle : long {
    UIBarStyleDefault = 0,
    UIBarStyleBlack = 1,
};

inline constexpr CGFloat kUINavigationBarHeight = 44;
inline constexpr CGFloat kUIToolbarHeight = 44;
inline constexpr CGFloat kUIStatusBarHeight = 20;

class UINavigationBar : public UIView {
public:
    UINavigationBar();
    explicit UINavigationBar(CGRect frame);

    // The defaults of new bars (titleTextAttributes, tint and bar tint
    // colours, background images, translucency).
    static UINavigationBar& appearance();

    const NSTextAttributes& titleTextAttributes() const { return titleAttributes_; }
    void setTitleTextAttributes(NSTextAttributes attributes);
    const std::shared_ptr<UIColor>& barTintColor() const { return barTintColor_; }
    void setBarTintColor(std::shared_ptr<UIColor> color) { barTintColor_ = std::move(color); }
    bool isTranslucent() const { return translucent_; }
    void setTranslucent(bool translucent) { translucent_ = translucent; }
    UIBarStyle barStyle() const { return barStyle_; }
    void setBarStyle(UIBarStyle style) { barStyle_ = style; }
    void setBackgroundImageForBarMetrics(std::shared_ptr<UIImage> image, UIBarMetrics metrics);
    std::shared_ptr<UIImage> backgroundImageForBarMetrics(UIBarMetrics metrics) const;
    const std::shared_ptr<UIImage>& shadowImage() const { return shadowImage_; }
    void setShadowImage(std::shared_ptr<UIImage> image) { shadowImage_ = std::move(image); }

    // The item shown (the navigation controller sets it).
    UINavigationItem* topItem() const { return topItem_; }
    void setTopItem(UINavigationItem* item, bool showsBackButton);
    // The label that shows the top item's title when it has no title view.
    const std::shared_ptr<UILabel>& titleLabel() const { return titleLabel_; }

    void layoutSubviews() override;
    void drawRect(CGRect rect) override;

private:
    void copyAppearance();
    void syncItems();

    NSTextAttributes titleAttributes_;
    std::shared_ptr<UIColor> barTintColor_;
    bool translucent_ = true;
    UIBarStyle barStyle_ = UIBarStyleDefault;
    std::map<long, std::shared_ptr<UIImage>> backgrounds_;
    std::shared_ptr<UIImage> shadowImage_;
    UINavigationItem* topItem_ = nullptr;
    std::shared_ptr<UILabel> titleLabel_;
    std::vector<std::shared_ptr<UIView>> itemViews_;
};

class UIToolbar : public UIView {
public:
    UIToolbar();
    explicit UIToolbar(CGRect frame);

    const std::vector<std::shared_ptr<UIBarButtonItem>>& items() const { return items_; }
    void setItems(std::vector<std::shared_ptr<UIBarButtonItem>> items);
    void setItemsAnimated(std::vector<std::shared_ptr<UIBarButtonItem>> items, bool) { setItems(std::move(items)); }
    const std::shared_ptr<UIColor>& barTintColor() const { return barTintColor_; }
    void setBarTintColor(std::shared_ptr<UIColor> color) { barTintColor_ = std::move(color); }

    // Items from the left margin; flexible spaces share what is left.
    void layoutSubviews() override;

private:
    std::vector<std::shared_ptr<UIBarButtonItem>> items_;
    std::vector<std::shared_ptr<UIView>> itemViews_;
    std::shared_ptr<UIColor> barTintColor_;
};
