/*
 * Gives AppDelegate two makers, which build a new recommend or chanel root controller on each
 * call.
 */
#include "app/browse/BrowseScreens.h"

#include "app/browse/ChanelRootVC.h"
#include "app/browse/RecommendRootVC.h"
#include "app/frame/AppDelegate.h"

void installBrowseScreens() {
    TabRootMakers makers;
    makers.recommend = [] { return std::make_shared<RecommendRootVC>(); };
    makers.chanel = [] { return std::make_shared<ChanelRootVC>(); };
    AppDelegate::setTabRootMakers(std::move(makers));
}
