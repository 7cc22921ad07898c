// The search entry of the recommend and channel tabs: a magnifier in the
// navigation bar, beside the AR button on the right, where a user of such an
// application looks for search. A tap sends the screen's searchEvent, which
// pushes the search screen.
#pragma once

#include "platform/uikit/UIButton.h"

#include <memory>

class UINavigationItem;

namespace browse {

// The bar's picture; drawn from "nav_search" of the bundle.
inline constexpr const char* kSearchButtonImage = "nav_search";

// Makes the button and puts it left of the navigation item's right item.
std::shared_ptr<UIButton> placeSearchButton(UINavigationItem& item);

template <typename Screen>
std::shared_ptr<UIButton> addSearchButton(const std::shared_ptr<Screen>& screen) {
    auto button = placeSearchButton(screen->navigationItem());
    button->addTargetActionForControlEvents(screen, &Screen::searchEvent, UIControlEventTouchUpInside);
    return button;
}

}  // namespace browse
