/*
 * Builds the buttons and toolbar items of the edit mode and switches the mode. The selected state
 * of a button carries the meaning throughout: it turns the edit button's title and the single
 * delete button's colour, and toggleListEditing() reads the mode from it. The buttons get no
 * actions here; installListEditBar() adds those afterwards.
 */
#include "app/frame/ListEditBar.h"

#include "platform/uikit/UIBarButtonItem.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIColor.h"
#include "platform/uikit/UIFont.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UITableView.h"
#include "platform/uikit/UIViewController.h"

namespace {

std::shared_ptr<UIColor> listBarBlue() {
    return UIColor::colorWithRedGreenBlueAlpha(10 / 255.0, 96 / 255.0, 254 / 255.0, 1);
}

}  // namespace

std::shared_ptr<UIButton> listBarTextButton(const std::string& title, CGRect frame) {
    auto button = UIButton::buttonWithType(UIButtonTypeCustom);
    button->setFrame(frame);
    button->setBackgroundColor(UIColor::clearColor());
    button->setTitleForState(title, UIControlStateNormal);
    button->setTitleColorForState(listBarBlue(), UIControlStateNormal);
    return button;
}

std::shared_ptr<UIButton> makeListEditButton(UINavigationItem& item) {
    auto button = listBarTextButton("编辑", CGRectMake(0, 0, 64, 44));
    button->setTitleForState("取消", UIControlStateSelected);
    button->titleLabel()->setFont(UIFont::systemFontOfSize(17));
    // The first item of the array sits outermost, so the negative space comes before the button
    // and pulls it 15 points towards the screen's edge.
    item.setRightBarButtonItems({UIBarButtonItem::fixedSpace(-15), std::make_shared<UIBarButtonItem>(button)});
    return button;
}

std::vector<std::shared_ptr<UIBarButtonItem>> listToolbarItems(const std::shared_ptr<UIButton>& left,
                                                               const std::shared_ptr<UIButton>& right) {
    std::vector<std::shared_ptr<UIBarButtonItem>> items{std::make_shared<UIBarButtonItem>(left)};
    // Flexible spaces share the free width, which pushes the two buttons to opposite ends.
    for (int i = 0; i < 6; ++i) items.push_back(UIBarButtonItem::flexibleSpace());
    items.push_back(std::make_shared<UIBarButtonItem>(right));
    return items;
}

ListEditButtons makeListEditButtons(UIViewController& screen) {
    ListEditButtons buttons;
    buttons.edit = makeListEditButton(screen.navigationItem());
    buttons.deleteAll = listBarTextButton("全部删除", CGRectMake(0, 0, 80, 40));
    buttons.deleteOne = listBarTextButton("删除", CGRectMake(0, 0, 50, 40));
    // Grey is the normal colour and blue the selected one, so a screen shows that rows are chosen
    // by setting this button's selected state.
    buttons.deleteOne->setTitleColorForState(UIColor::lightGrayColor(), UIControlStateNormal);
    buttons.deleteOne->setTitleColorForState(listBarBlue(), UIControlStateSelected);
    screen.setToolbarItems(listToolbarItems(buttons.deleteAll, buttons.deleteOne));
    return buttons;
}

bool toggleListEditing(UIButton& editButton, UITableView& table,
                       const std::shared_ptr<UINavigationController>& navigation) {
    // The selection is turned over first and then read, so button, table and toolbar agree on the
    // new mode. Without a navigation controller only the toolbar step is left out.
    editButton.setSelected(!editButton.isSelected());
    const bool editing = editButton.isSelected();
    table.setEditingAnimated(editing, true);
    if (navigation) navigation->setToolbarHiddenAnimated(!editing, true);
    return editing;
}
