// The screen a person sees in a window, and its line on the terminal
// ("screen RecommendRootVC"). A screen names itself as it appears; a window
// that becomes key again shows the screens it kept, which appear no more,
// so whoever switches windows names the screen that shows again.
#pragma once

#include <memory>
#include <string>

class UIViewController;
class UIWindow;

// "RecommendRootVC": the controller's class.
std::string screenName(const UIViewController& controller);

// From the window's root down through what is presented over it and the
// child a container shows; nothing when the window has no root.
std::shared_ptr<UIViewController> screenInFront(const UIWindow& window);

// The "screen" line of a screen that comes into view; none for the screen
// the last line named, which a window switch may bring to the front again
// just after it appeared.
void logScreenShown(const UIViewController& screen);
// The same for the window's front screen.
void logScreenInFront(const UIWindow& window);
