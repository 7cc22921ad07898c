// The tab roots the frame builds at start-up.
//
// The browsing and account libraries build the real roots on top of the frame,
// so the frame cannot name them: the application installs makers for them
// (AppDelegate::setTabRootMakers for the browsing tabs, AccountScreens for
// the mine tab) before it starts; a tab without a maker gets a plain screen
// and a log line.
#pragma once

#include "app/frame/BaseViewController.h"

#include "platform/foundation/Value.h"

#include <functional>

class SpriteButton;

// The three tab roots: the animated menu button as the left bar item, the
// AR button as the right one, and the side menu's swipe on when they appear.
class TabRootViewController : public BaseViewController {
public:
    TabRootViewController(std::string spriteKey, CGFloat menuWidth)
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

// What the side menu needs of the channel tab's root: the channel list it
// shows and fills, and the selection of a channel.
class ChanelRootHost : public TabRootViewController {
public:
    ChanelRootHost() : TabRootViewController("chanel", 17) {}
    virtual Value& titleArr() = 0;
    virtual void scrollToIndex(long index) = 0;
};

struct TabRootMakers {
    std::function<std::shared_ptr<TabRootViewController>()> recommend;
    std::function<std::shared_ptr<ChanelRootHost>()> chanel;
};
