// The base of the account screens that draw their own navigation bar (a
// VornNavitationBar under the status bar) with a back button, and keep
// their content in the area below it.
#pragma once

#include "platform/uikit/UIViewController.h"

#include <functional>
#include <memory>
#include <string>

class UIColor;
class VornNavitationBar;

class VornBaseViewController : public UIViewController {
public:
    void viewDidLoad() override;

    // The bar with the title, the back button running goBack, then the
    // content view below the bar.
    void setNavgationBarTitleGoBack(const std::string& title, std::function<void()> goBack);
    // The first colours the screen's view and the bar, the second the content view.
    void setStatusBarColorBackgroundColor(std::shared_ptr<UIColor> statusBarColor,
                                          std::shared_ptr<UIColor> backgroundColor);
    // Closes the keyboard of whatever is edited in the content view.
    void receiveKeyboard();
    // The back button's action.
    void returnMenu();
    // The back key: the back button's action, where the bar has one.
    bool accessibilityPerformEscape() override;

    const std::shared_ptr<VornNavitationBar>& bar() const { return bar_; }
    const std::function<void()>& returnBack() const { return returnBack_; }
    void setReturnBack(std::function<void()> block) { returnBack_ = std::move(block); }
    const std::shared_ptr<UIView>& contentView() const { return contentView_; }

protected:
    // The three steps of setNavgationBarTitleGoBack.
    void setNavgationBarNew(const std::string& title);
    void setNavgationGoBack(std::function<void()> goBack);
    void setUpContentView();

private:
    std::shared_ptr<VornNavitationBar> bar_;
    std::function<void()> returnBack_;
    std::shared_ptr<UIView> contentView_;
};
