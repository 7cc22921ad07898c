// UIAlertView: a titled message with buttons, answered by the user.
//
// Buttons are numbered as on the device: the cancel button (when given)
// is 0, the other buttons follow in order. show() puts the alert in front
// of the ones already showing: a card in the screen's middle, in a window
// of its own above the application's that dims the screen and takes every
// tap (AlertOverlay.h). The card shows the title, the message and one
// button per title: two side by side (the cancel one left), more stacked
// (the cancel one last). A tap on a button, or clickButtonAtIndex from a
// test, does what the user's tap did: the delegate's clickedButtonAtIndex,
// then the dismissal (willDismiss, didDismiss). dismissWithClickedButtonIndex
// dismisses from code and, as on the device, does not call
// clickedButtonAtIndex. The alerts shown are recorded. An alert keeps
// itself alive while it shows.
#pragma once

#include "platform/uikit/UIView.h"

#include <memory>
#include <string>
#include <vector>

class UIAlertView;
class UIWindow;

class UIAlertViewDelegate {
public:
    virtual ~UIAlertViewDelegate() = default;
    virtual void alertViewClickedButtonAtIndex(UIAlertView& /*alertView*/, long /*buttonIndex*/) {}
    virtual void willPresentAlertView(UIAlertView& /*alertView*/) {}
    virtual void didPresentAlertView(UIAlertView& /*alertView*/) {}
    virtual void alertViewWillDismissWithButtonIndex(UIAlertView& /*alertView*/, long /*buttonIndex*/) {}
    virtual void alertViewDidDismissWithButtonIndex(UIAlertView& /*alertView*/, long /*buttonIndex*/) {}
};

class UIAlertView : public UIView {
public:
    // An empty cancel title means no cancel button.
    UIAlertView(std::string title, std::string message, const std::shared_ptr<UIAlertViewDelegate>& delegate,
                std::string cancelButtonTitle, std::vector<std::string> otherButtonTitles = {});
    ~UIAlertView() override;

    const std::string& title() const { return title_; }
    void setTitle(std::string title) { title_ = std::move(title); }
    const std::string& message() const { return message_; }
    void setMessage(std::string message) { message_ = std::move(message); }
    std::shared_ptr<UIAlertViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<UIAlertViewDelegate>& delegate) { delegate_ = delegate; }

    // The new button's index.
    long addButtonWithTitle(const std::string& title);
    long numberOfButtons() const { return static_cast<long>(buttons_.size()); }
    // Empty for an index out of range.
    std::string buttonTitleAtIndex(long index) const;
    const std::vector<std::string>& buttonTitles() const { return buttons_; }
    // -1 when there is none.
    long cancelButtonIndex() const { return cancelIndex_; }
    void setCancelButtonIndex(long index) { cancelIndex_ = index; }
    long firstOtherButtonIndex() const;

    bool isVisible() const { return visible_; }
    void show();
    // The user's tap on a button: clickedButtonAtIndex, then the dismissal.
    // An index out of range is logged and does nothing.
    void clickButtonAtIndex(long index);
    void dismissWithClickedButtonIndexAnimated(long index, bool animated);

    // The alerts showing now, back to front.
    static std::vector<std::shared_ptr<UIAlertView>> visibleAlerts();
    static std::shared_ptr<UIAlertView> frontmostAlert();
    // Every alert shown since the last reset, in showing order.
    static std::vector<std::shared_ptr<UIAlertView>> shownAlerts();
    // Forgets both lists without telling any delegate (between tests).
    static void resetAlertRecords();

    std::string description() const override;

    // The window the card shows in, while it shows.
    std::shared_ptr<UIWindow> overlayWindow() const { return overlay_.lock(); }

private:
    // The card's labels and buttons for the current texts, its frame in
    // the middle of the overlay.
    void layOutCard();
    void takeAwayCard();

    std::string title_;
    std::string message_;
    std::weak_ptr<UIAlertViewDelegate> delegate_;
    std::vector<std::string> buttons_;
    long cancelIndex_ = -1;
    bool visible_ = false;
    // The application holds the shown window and the window its card: the
    // card holding it too would keep both alive for good once the
    // application lets go of its windows (at the program's end).
    std::weak_ptr<UIWindow> overlay_;
};
