// Stand-ins for the screens of the browsing room and the downloads that the
// frame builds at start-up: two tab roots and the download list.
// Each is an empty base screen with the name the frame uses.
#pragma once

#include "app/frame/BaseViewController.h"

#include "platform/foundation/Value.h"

class SpriteButton;

// The three tab roots: the animated menu button as the left bar item, the
// AR button as the right one, and the side menu's swipe on when they appear.
class TabRootStandIn : public BaseViewController {
public:
    TabRootStandIn(std::string spriteKey, CGFloat menuWidth)
        : spriteKey_(std::move(spriteKey)), menuWidth_(menuWidth) {}
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    const std::shared_ptr<UIBarButtonItem>& menuItem() const { return menuItem_; }
    const std::shared_ptr<UIBarButtonItem>& arItem() const { return arItem_; }

private:
    std::string spriteKey_;
    CGFloat menuWidth_;
    std::shared_ptr<UIBarButtonItem> menuItem_, arItem_;
};

class RecommendRootVC : public TabRootStandIn {
public:
    RecommendRootVC() : TabRootStandIn("remommend", 17) {}
    void viewDidLoad() override;
};

class ChanelRootVC : public TabRootStandIn {
public:
    ChanelRootVC() : TabRootStandIn("chanel", 17) {}
    void viewDidLoad() override;
    // The channel list the side menu shows and fills.
    Value& titleArr() { return titleArr_; }
    void scrollToIndex(long index) { scrolledTo_ = index; }
    long scrolledTo() const { return scrolledTo_; }

private:
    Value titleArr_ = Value::array();
    long scrolledTo_ = -1;
};

class DownSingleController : public BaseViewController {
public:
    void viewDidLoad() override;
};
