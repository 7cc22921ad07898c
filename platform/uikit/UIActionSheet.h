// UIActionSheet: a list of choices that slides up over a view.
//
// Buttons are numbered as on the phone: the destructive button (when
// given) first, then the other buttons, then the cancel button (when
// given). It shows at the foot of the screen, in a window of its own above
// the application's that dims the screen and takes every tap
// (AlertOverlay.h): a rounded group with the title and the buttons (the
// destructive one red), and under it the cancel button in a group of its
// own. A tap on a button, or clickButtonAtIndex from a test, does what the
// user's tap did (the delegate's clickedButtonAtIndex, then the
// dismissal). The sheets shown are recorded.
#pragma once

#include "platform/uikit/UIView.h"

#include <memory>
#include <string>
#include <vector>

class UIActionSheet;
class UIWindow;

enum UIActionSheetStyle : long {
    UIActionSheetStyleAutomatic = -1,
    UIActionSheetStyleDefault = 0,
    UIActionSheetStyleBlackTranslucent = 2,
    UIActionSheetStyleBlackOpaque = 1,
};

class UIActionSheetDelegate {
public:
    virtual ~UIActionSheetDelegate() = default;
    virtual void actionSheetClickedButtonAtIndex(UIActionSheet& /*actionSheet*/, long /*buttonIndex*/) {}
    virtual void willPresentActionSheet(UIActionSheet& /*actionSheet*/) {}
    virtual void didPresentActionSheet(UIActionSheet& /*actionSheet*/) {}
    virtual void actionSheetWillDismissWithButtonIndex(UIActionSheet& /*actionSheet*/, long /*buttonIndex*/) {}
    virtual void actionSheetDidDismissWithButtonIndex(UIActionSheet& /*actionSheet*/, long /*buttonIndex*/) {}
};

class UIActionSheet : public UIView {
public:
    // Empty titles mean no such button.
    UIActionSheet(std::string title, const std::shared_ptr<UIActionSheetDelegate>& delegate,
                  std::string cancelButtonTitle, std::string destructiveButtonTitle,
                  std::vector<std::string> otherButtonTitles = {});
    ~UIActionSheet() override;

    const std::string& title() const { return title_; }
    void setTitle(std::string title) { title_ = std::move(title); }
    std::shared_ptr<UIActionSheetDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<UIActionSheetDelegate>& delegate) { delegate_ = delegate; }
    UIActionSheetStyle actionSheetStyle() const { return style_; }
    void setActionSheetStyle(UIActionSheetStyle style) { style_ = style; }

    long addButtonWithTitle(const std::string& title);
    long numberOfButtons() const { return static_cast<long>(buttons_.size()); }
    std::string buttonTitleAtIndex(long index) const;
    const std::vector<std::string>& buttonTitles() const { return buttons_; }
    // -1 when there is none.
    long cancelButtonIndex() const { return cancelIndex_; }
    void setCancelButtonIndex(long index) { cancelIndex_ = index; }
    long destructiveButtonIndex() const { return destructiveIndex_; }
    void setDestructiveButtonIndex(long index) { destructiveIndex_ = index; }
    long firstOtherButtonIndex() const;

    bool isVisible() const { return visible_; }
    void showInView(const std::shared_ptr<UIView>& view);
    // The view it was shown in, while it shows.
    std::shared_ptr<UIView> shownInView() const { return shownIn_.lock(); }
    void clickButtonAtIndex(long index);
    void dismissWithClickedButtonIndexAnimated(long index, bool animated);

    static std::vector<std::shared_ptr<UIActionSheet>> visibleActionSheets();
    static std::shared_ptr<UIActionSheet> frontmostActionSheet();
    static std::vector<std::shared_ptr<UIActionSheet>> shownActionSheets();
    static void resetActionSheetRecords();

    std::string description() const override;

    // The window the sheet shows in, while it shows.
    std::shared_ptr<UIWindow> overlayWindow() const { return overlay_.lock(); }

private:
    void layOutSheet();
    void takeAwaySheet();

    std::string title_;
    std::weak_ptr<UIActionSheetDelegate> delegate_;
    UIActionSheetStyle style_ = UIActionSheetStyleAutomatic;
    std::vector<std::string> buttons_;
    long cancelIndex_ = -1;
    long destructiveIndex_ = -1;
    std::weak_ptr<UIView> shownIn_;
    bool visible_ = false;
    // The application holds the shown window and the window its card: the
    // card holding it too would keep both alive for good once the
    // application lets go of its windows (at the program's end).
    std::weak_ptr<UIWindow> overlay_;
};
