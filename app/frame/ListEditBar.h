// The edit mode the list screens share: the edit button ("编辑", "取消"
// while editing) at the right of the navigation bar, and a toolbar with one
// text button at each end, all in the lists' blue. Turning the mode over
// puts the table into editing and shows the toolbar, or the other way back.
#pragma once

#include "platform/uikit/UIButton.h"

#include <memory>
#include <string>
#include <vector>

class UIBarButtonItem;
class UINavigationController;
class UINavigationItem;
class UITableView;
class UIViewController;

// A text button of the bars: title in the lists' blue on a clear ground.
std::shared_ptr<UIButton> listBarTextButton(const std::string& title, CGRect frame);
// The edit button, 64 by 44 with a font of 17, put at the right of the item
// behind a fixed space of -15 points.
std::shared_ptr<UIButton> makeListEditButton(UINavigationItem& item);
// The left button, six flexible spaces, the right button.
std::vector<std::shared_ptr<UIBarButtonItem>> listToolbarItems(const std::shared_ptr<UIButton>& left,
                                                               const std::shared_ptr<UIButton>& right);

// The edit button and the toolbar of "全部删除" (80 by 40) and "删除" (50 by
// 40, grey until a row is chosen), put on the screen with its actions.
struct ListEditButtons {
    std::shared_ptr<UIButton> edit, deleteAll, deleteOne;
};
ListEditButtons makeListEditButtons(UIViewController& screen);
template <typename Screen>
ListEditButtons installListEditBar(const std::shared_ptr<Screen>& screen, void (Screen::*edit)(),
                                   void (Screen::*deleteAll)(), void (Screen::*deleteOne)()) {
    ListEditButtons buttons = makeListEditButtons(*screen);
    buttons.edit->addTargetActionForControlEvents(screen, edit, UIControlEventTouchUpInside);
    buttons.deleteAll->addTargetActionForControlEvents(screen, deleteAll, UIControlEventTouchUpInside);
    buttons.deleteOne->addTargetActionForControlEvents(screen, deleteOne, UIControlEventTouchUpInside);
    return buttons;
}

// Turns the mode over by the edit button's selection: the table's editing
// and the toolbar follow it. True when the list is now editing.
bool toggleListEditing(UIButton& editButton, UITableView& table,
                       const std::shared_ptr<UINavigationController>& navigation);
