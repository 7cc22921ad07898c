/*
 * Answers what the simulated device is from stored settings, working out the model, machine and
 * idiom from the main screen where nothing is set. A changed orientation is stored first, then
 * posted to observers while generating_ is above zero, then passed to the application, so both
 * find the new value in place.
 */
#include "platform/uikit/UIDevice.h"

#include "platform/foundation/NSNotificationCenter.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIScreen.h"

#include <cstdio>
#include <random>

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
    // Tested from the widest down, so the first match wins: a width of 375 fails 768 and 414 and
    // gives iPhone8,1. Height matters only below 375.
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

std::string UIDevice::identifierForVendor() const {
    // The flag decides, not the text, so an empty identifier that was set is returned as it is.
    if (!vendorIdentifierSet_) {
        std::random_device random;
        unsigned char bytes[16];
        for (auto& byte : bytes) byte = static_cast<unsigned char>(random());
        bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0f) | 0x40);  // version 4
        bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3f) | 0x80);  // variant 1
        // 32 hex digits, 4 hyphens and the terminating null.
        char text[37];
        std::snprintf(text, sizeof text, "%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X",
                      bytes[0], bytes[1], bytes[2], bytes[3], bytes[4], bytes[5], bytes[6], bytes[7], bytes[8],
                      bytes[9], bytes[10], bytes[11], bytes[12], bytes[13], bytes[14], bytes[15]);
        vendorIdentifier_ = text;
        vendorIdentifierSet_ = true;
    }
    return vendorIdentifier_;
}

// Writes orientation_ directly, so no notification is posted and the interface is not turned.
void UIDevice::reset() {
    systemVersion_ = "9.3";
    model_.clear();
    machine_.clear();
    orientation_ = UIDeviceOrientationPortrait;
    generating_ = 0;
}
