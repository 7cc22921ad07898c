// UIBarButtonItem and UINavigationItem: what a controller shows in the
// navigation bar and the toolbar. An item with a custom view shows that
// view; a titled or image item gets a button made by the bar; spaces take
// room (fixed: their width; flexible: a share of what is left).
#pragma once

#include "platform/uikit/Geometry.h"
#include "platform/uikit/UIResponderTargetAction.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class UIView;
class UIImage;
class UIColor;
class UIButton;

enum UIBarButtonItemStyle : long {
    UIBarButtonItemStylePlain = 0,
    UIBarButtonItemStyleBordered = 1,
    UIBarButtonItemStyleDone = 2,
};

enum UIBarButtonSystemItem : long {
    UIBarButtonSystemItemDone = 0,
    UIBarButtonSystemItemCancel = 1,
    UIBarButtonSystemItemEdit = 2,
    UIBarButtonSystemItemSave = 3,
    UIBarButtonSystemItemAdd = 4,
    UIBarButtonSystemItemFlexibleSpace = 5,
    UIBarButtonSystemItemFixedSpace = 6,
};

class UIBarButtonItem : public std::enable_shared_from_this<UIBarButtonItem> {
public:
    using Action = UITargetAction<UIBarButtonItem>;

    UIBarButtonItem() = default;
    explicit UIBarButtonItem(std::shared_ptr<UIView> customView);
    UIBarButtonItem(std::string title, UIBarButtonItemStyle style, Action action = {});
    UIBarButtonItem(std::shared_ptr<UIImage> image, UIBarButtonItemStyle style, Action action = {});
    UIBarButtonItem(UIBarButtonSystemItem systemItem, Action action = {});
    virtual ~UIBarButtonItem() = default;

    static std::shared_ptr<UIBarButtonItem> fixedSpace(CGFloat width);
    static std::shared_ptr<UIBarButtonItem> flexibleSpace();

    const std::shared_ptr<UIView>& customView() const { return customView_; }
    void setCustomView(std::shared_ptr<UIView> view);
    const std::string& title() const { return title_; }
    void setTitle(std::string title) { title_ = std::move(title); }
    const std::shared_ptr<UIImage>& image() const { return image_; }
    void setImage(std::shared_ptr<UIImage> image) { image_ = std::move(image); }
    UIBarButtonItemStyle style() const { return style_; }
    void setStyle(UIBarButtonItemStyle style) { style_ = style; }
    bool isSystemItem() const { return isSystem_; }
    UIBarButtonSystemItem systemItem() const { return systemItem_; }
    bool isFixedSpace() const { return isSystem_ && systemItem_ == UIBarButtonSystemItemFixedSpace; }
    bool isFlexibleSpace() const { return isSystem_ && systemItem_ == UIBarButtonSystemItemFlexibleSpace; }
    // A fixed space's width; 0 for others means their natural width.
    CGFloat width() const { return width_; }
    void setWidth(CGFloat width) { width_ = width; }
    // Carried to a custom view that is a control, so a disabled item's
    // button takes no touches.
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled);
    long tag() const { return tag_; }
    void setTag(long tag) { tag_ = tag; }
    const std::shared_ptr<UIColor>& tintColor() const { return tintColor_; }
    void setTintColor(std::shared_ptr<UIColor> color) { tintColor_ = std::move(color); }

    template <typename T, typename Method>
    void setTargetAction(const std::shared_ptr<T>& target, Method method) {
        action_ = Action::make(target, method);
    }
    void setAction(Action action) { action_ = std::move(action); }
    bool hasAction() const { return static_cast<bool>(action_.invoke); }
    // What the bar's button for a titled or image item does when tapped.
    void performAction();

    // The view a bar shows for this item: the custom view, or a button made
    // once; null for spaces.
    std::shared_ptr<UIView> barView();

private:
    std::shared_ptr<UIView> customView_;
    std::shared_ptr<UIButton> button_;
    std::string title_;
    std::shared_ptr<UIImage> image_;
    UIBarButtonItemStyle style_ = UIBarButtonItemStylePlain;
    bool isSystem_ = false;
    UIBarButtonSystemItem systemItem_ = UIBarButtonSystemItemDone;
    CGFloat width_ = 0;
    bool enabled_ = true;
    long tag_ = 0;
    std::shared_ptr<UIColor> tintColor_;
    Action action_;
};

class UINavigationItem {
public:
    UINavigationItem() = default;
    explicit UINavigationItem(std::string title) : title_(std::move(title)) {}

    const std::string& title() const { return title_; }
    void setTitle(std::string title);
    const std::shared_ptr<UIView>& titleView() const { return titleView_; }
    void setTitleView(std::shared_ptr<UIView> view);
    const std::string& prompt() const { return prompt_; }
    void setPrompt(std::string prompt);

    // The first of the list.
    std::shared_ptr<UIBarButtonItem> leftBarButtonItem() const;
    void setLeftBarButtonItem(std::shared_ptr<UIBarButtonItem> item);
    void setLeftBarButtonItemAnimated(std::shared_ptr<UIBarButtonItem> item, bool) {
        setLeftBarButtonItem(std::move(item));
    }
    std::shared_ptr<UIBarButtonItem> rightBarButtonItem() const;
    void setRightBarButtonItem(std::shared_ptr<UIBarButtonItem> item);
    void setRightBarButtonItemAnimated(std::shared_ptr<UIBarButtonItem> item, bool) {
        setRightBarButtonItem(std::move(item));
    }
    // Left items run left to right; right items run right to left, the
    // first outermost, as on the device.
    const std::vector<std::shared_ptr<UIBarButtonItem>>& leftBarButtonItems() const { return left_; }
    void setLeftBarButtonItems(std::vector<std::shared_ptr<UIBarButtonItem>> items);
    const std::vector<std::shared_ptr<UIBarButtonItem>>& rightBarButtonItems() const { return right_; }
    void setRightBarButtonItems(std::vector<std::shared_ptr<UIBarButtonItem>> items);
    const std::shared_ptr<UIBarButtonItem>& backBarButtonItem() const { return back_; }
    void setBackBarButtonItem(std::shared_ptr<UIBarButtonItem> item);
    bool hidesBackButton() const { return hidesBackButton_; }
    void setHidesBackButton(bool hides);

    // The bar showing this item hears of every change, to lay out again.
    void setChangeHandler(std::function<void()> handler) { changed_ = std::move(handler); }

private:
    void changed();

    std::string title_;
    std::shared_ptr<UIView> titleView_;
    std::string prompt_;
    std::vector<std::shared_ptr<UIBarButtonItem>> left_;
    std::vector<std::shared_ptr<UIBarButtonItem>> right_;
    std::shared_ptr<UIBarButtonItem> back_;
    bool hidesBackButton_ = false;
    std::function<void()> changed_;
};
