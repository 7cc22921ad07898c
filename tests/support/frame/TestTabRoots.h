// Tab roots for the tests of the frame and the libraries booted on it: a plain
// recommend root and a channel root that keeps the list the side menu fills
// and records where it was asked to scroll. A test that wants the browsing
// library's real roots installs them after these.
#pragma once

#include "app/frame/AppDelegate.h"
#include "app/frame/TabRootViewController.h"

#include <memory>

class PlainRecommendRoot : public TabRootViewController
{
public:
    PlainRecommendRoot() : TabRootViewController("remommend", 17) {}
    void viewDidLoad() override
    {
        TabRootViewController::viewDidLoad();
        setTitle("推荐");
    }
};

class RecordingChanelRoot : public ChanelRootHost
{
public:
    void viewDidLoad() override
    {
        ChanelRootHost::viewDidLoad();
        setTitle("频道");
    }
    Value& titleArr() override { return titleArr_; }
    void scrollToIndex(long index) override { scrolledTo_ = index; }
    // -1 until the first scroll.
    long scrolledTo() const { return scrolledTo_; }

private:
    Value titleArr_ = Value::array();
    long scrolledTo_ = -1;
};

inline void installTestTabRoots()
{
    TabRootMakers makers;
    makers.recommend = [] { return std::make_shared<PlainRecommendRoot>(); };
    makers.chanel = [] { return std::make_shared<RecordingChanelRoot>(); };
    AppDelegate::setTabRootMakers(std::move(makers));
}
