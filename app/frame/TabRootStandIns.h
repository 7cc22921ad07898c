// Stand-ins for the screens of the browsing and account rooms that the
// frame builds at start-up: the three tab roots and the download list.
// Each is an empty base screen with the name the frame uses.
#pragma once

#include "app/frame/BaseViewController.h"

#include "platform/foundation/Value.h"

class SpriteButton;

// The three tab roots put the animated menu button on the left and turn
// the side menu's swipe on when they appear.
class TabRootStandIn : public BaseViewController {
public:
    explicit TabRootStandIn(std::string spriteKey) : spriteKey_(std::move(spriteKey)) {}
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    const std::shared_ptr<UIBarButtonItem>& arItem() const { return arItem_; }

protected:
    std::shared_ptr<UIBarButtonItem> rightBarItem() override { return arItem_; }

private:
    // The menu and AR buttons sit on the navigation bar as plain subviews,
    // not as bar items: the bar re-adds its item views at every layout,
    // which asks for another layout pass without end.
    std::string spriteKey_;
    std::shared_ptr<UIBarButtonItem> menuItem_, arItem_;
};

class RecommendRootVC : public TabRootStandIn {
public:
    RecommendRootVC() : TabRootStandIn("remommend") {}
    void viewDidLoad() override;
};

class ChanelRootVC : public TabRootStandIn {
public:
    ChanelRootVC() : TabRootStandIn("chanel") {}
    void viewDidLoad() override;
    // The channel list the side menu shows and fills.
    Value& titleArr() { return titleArr_; }
    void scrollToIndex(long index) { scrolledTo_ = index; }
    long scrolledTo() const { return scrolledTo_; }

private:
    Value titleArr_ = Value::array();
    long scrolledTo_ = -1;
};

class MineRootVC : public TabRootStandIn {
public:
    MineRootVC() : TabRootStandIn("mine") {}
    void viewDidLoad() override;
    void setHasNewNessage(bool hasNew) { hasNewMessage_ = hasNew; ++messageMarks_; }
    bool hasNewMessage() const { return hasNewMessage_; }
    long messageMarks() const { return messageMarks_; }

private:
    bool hasNewMessage_ = false;
    long messageMarks_ = 0;
};

class DownSingleController : public BaseViewController {
public:
    void viewDidLoad() override;
};
