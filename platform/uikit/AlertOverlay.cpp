// The overlay window and the parts the alert and the action sheet cards share.
#include "platform/uikit/AlertOverlay.h"

#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIColor.h"
#include "platform/uikit/UIControl.h"
#include "platform/uikit/UIFont.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UIWindow.h"

// Components run from 0 to 1; dividing by 255.0 rather than 255 keeps the fraction.
std::shared_ptr<UIColor> alertButtonTint() { return UIColor::colorWithRedGreenBlueAlpha(0, 122 / 255.0, 1, 1); }

std::shared_ptr<UIColor> alertDestructiveTint() {
    return UIColor::colorWithRedGreenBlueAlpha(1, 59 / 255.0, 48 / 255.0, 1);
}

std::shared_ptr<UIWindow> showAlertOverlayWindow() {
    auto window = std::make_shared<UIWindow>(UIScreen::mainScreen()->bounds());
    window->setWindowLevel(UIWindowLevelAlert);
    // The dimming is in the background colour's alpha, not the window's own, which would fade the
    // card as well.
    window->setBackgroundColor(UIColor::colorWithWhiteAlpha(0, 0.4));
    // Shown last, with its level and backdrop already in place.
    window->setHidden(false);
    return window;
}

std::shared_ptr<UIButton> makeAlertButton(CGRect frame, const std::string& title, const std::shared_ptr<UIColor>& color,
                                          const std::shared_ptr<UIFont>& font, std::function<void()> onTap) {
    auto button = UIButton::buttonWithType(UIButtonTypeCustom);
    button->setFrame(frame);
    button->setTitleForState(title, UIControlStateNormal);
    button->setTitleColorForState(color, UIControlStateNormal);
    button->setBackgroundColor(UIColor::clearColor());
    // A button without a title label keeps its default font.
    if (button->titleLabel()) button->titleLabel()->setFont(font);
    // The block takes over onTap and keeps its captures alive as long as the action exists. onTap
    // must hold a callable, since calling an empty std::function throws.
    button->addActionForControlEvents(
        UIControl::Action::block([onTap = std::move(onTap)](const std::shared_ptr<UIControl>&) { onTap(); }),
        UIControlEventTouchUpInside);
    return button;
}

// The thickness is whatever the frame gives.
std::shared_ptr<UIView> makeAlertSeparator(CGRect frame) {
    auto line = std::make_shared<UIView>(frame);
    line->setBackgroundColor(UIColor::colorWithWhiteAlpha(0.8, 1));
    // Touches pass the line by and go to what lies beneath it.
    line->setUserInteractionEnabled(false);
    return line;
}
