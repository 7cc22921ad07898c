// What alerts and action sheets show in: a window above the application's
// windows that covers the screen with a dimmed backdrop (so that, while a
// card shows, only its buttons take taps), and the buttons of a card, each
// a plain control that runs its block when tapped.
#pragma once

#include "platform/uikit/Geometry.h"

#include <functional>
#include <memory>
#include <string>

class UIButton;
class UIColor;
class UIFont;
class UIView;
class UIWindow;

// The blue of the cards' buttons and the red of a destructive one.
std::shared_ptr<UIColor> alertButtonTint();
std::shared_ptr<UIColor> alertDestructiveTint();

// A shown overlay window at the alert level, filling the screen; the card
// is the caller's to add. Hide it to take it away.
std::shared_ptr<UIWindow> showAlertOverlayWindow();

// A card's button: its title in the colour and font, centred, over a clear
// background; tapped, it runs onTap.
std::shared_ptr<UIButton> makeAlertButton(CGRect frame, const std::string& title, const std::shared_ptr<UIColor>& color,
                                          const std::shared_ptr<UIFont>& font, std::function<void()> onTap);

// A one-point line of the cards' separator grey.
std::shared_ptr<UIView> makeAlertSeparator(CGRect frame);
