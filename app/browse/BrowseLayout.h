// Small layout helpers the browsing screens share: the device kind, the
// screen's width and colours given as 0-255 components.
#pragma once

#include "platform/uikit/UIColor.h"
#include "platform/uikit/UIDevice.h"
#include "platform/uikit/UIScreen.h"

#include <memory>

namespace browse {

inline bool onPad() { return UIDevice::currentDevice()->userInterfaceIdiom() == UIUserInterfaceIdiomPad; }
inline CGFloat screenWidth() { return UIScreen::mainScreen()->bounds().size.width; }
inline std::shared_ptr<UIColor> rgb(int r, int g, int b) {
    return UIColor::colorWithRedGreenBlueAlpha(r / 255.0, g / 255.0, b / 255.0, 1);
}
inline constexpr const char* kTextFont = "FZLanTingHeiS-R-GB";

}  // namespace browse
