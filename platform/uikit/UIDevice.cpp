#include "platform/uikit/UIDevice.h"

#include "platform/foundation/NSNotificationCenter.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIScreen.h"

std::shared_ptr<UIDevice> UIDevice::currentDevice() {
    static auto device = std::make_shared<UIDevice>();
    return device;
}

std::string UIDevice::model() const {
    if (!model_.empty()) return model_;
    return UIScreen::mainScreen()->isPad() ? "iPad" : "iPhone";
}

std::string UIDevice::machine() const {
    if (!machine_.empty()) return machine_;
    CGSize s = UIScreen::mainScreen()->portraitSize();
    if (s.width >= 768) return "iPad4,1";
    if (s.width >= 414) return "iPhone8,2";
    if (s.width >= 375) return "iPhone8,1";
    if (s.height >= 568) return "iPhone6,1";
    return "iPhone4,1";
}

UIUserInterfaceIdiom UIDevice::userInterfaceIdiom() const {
    return UIScreen::mainScreen()->isPad() ? UIUserInterfaceIdiomPad : UIUserInterfaceIdiomPhone;
}

void UIDevice::setOrientation(UIDeviceOrientation orientation) {
    if (orientation_ == orientation) return;
    orientation_ = orientation;
    // As on the device, only while someone asked for the notifications.
    if (generating_ > 0)
        NSNotificationCenter::defaultCenter()->postNotificationName(
            UIDeviceOrientationDidChangeNotification, std::static_pointer_cast<const void>(currentDevice()));
    UIApplication::sharedApplication()->updateInterfaceOrientation();
}

void UIDevice::reset() {
    systemVersion_ = "9.3";
    model_.clear();
    machine_.clear();
    orientation_ = UIDeviceOrientationPortrait;
    generating_ = 0;
}
