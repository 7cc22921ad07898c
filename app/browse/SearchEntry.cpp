#include "app/browse/SearchEntry.h"

#include "platform/uikit/UIBarButtonItem.h"
#include "platform/uikit/UIImage.h"

#include <vector>

namespace browse {

std::shared_ptr<UIButton> placeSearchButton(UINavigationItem& item) {
    auto button = UIButton::buttonWithType(UIButtonTypeCustom);
    button->setFrame(CGRectMake(0, 0, 30, 30));
    button->setImageForState(UIImage::imageNamed(kSearchButtonImage), UIControlStateNormal);
    // The first right item stands at the bar's right edge: the AR button
    // keeps that place, the search button comes next to it.
    std::vector<std::shared_ptr<UIBarButtonItem>> right = item.rightBarButtonItems();
    right.push_back(std::make_shared<UIBarButtonItem>(button));
    item.setRightBarButtonItems(std::move(right));
    return button;
}

}  // namespace browse
