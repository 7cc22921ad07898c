// UIDevice: what the simulated device says of itself. The system version
// and model are settings (tests change them); the idiom follows the main
// screen. Setting the orientation posts
// UIDeviceOrientationDidChangeNotification and lets the application turn
// its interface when the key window's controller and the delegate allow it.
#pragma once

#include "platform/uikit/UIApplicationOrientation.h"

#include <memory>
#include <string>

enum UIUserInterfaceIdiom : long {
    UIUserInterfaceIdiomUnspecified = -1,
    UIUserInterfaceIdiomPhone = 0,
    UIUserInterfaceIdiomPad = 1,
};

inline constexpr const char* UIDeviceOrientationDidChangeNotification = "UIDeviceOrientationDidChangeNotification";

class UIDevice {
public:
    static std::shared_ptr<UIDevice> currentDevice();

    // "9.3" unless set.
    const std::string& systemVersion() const { return systemVersion_; }
    void setSystemVersion(std::string version) { systemVersion_ = std::move(version); }
    std::string systemName() const { return "iOS"; }
    // "iPhone", or "iPad" on the iPad screen, unless set.
    std::string model() const;
    void setModel(std::string model) { model_ = std::move(model); }
    std::string localizedModel() const { return model(); }
    // The device's own name: "Velora Simulator".
    std::string name() const { return name_; }
    // The machine identifier ("iPhone8,1" and so on) the web service is told.
    std::string machine() const;
    void setMachine(std::string machine) { machine_ = std::move(machine); }
    UIUserInterfaceIdiom userInterfaceIdiom() const;
    // identifierForVendor's UUID string: made at random once per device
    // object, unless set (an empty one stands for a device that gives none).
    std::string identifierForVendor() const;
    void setIdentifierForVendor(std::string identifier) {
        vendorIdentifier_ = std::move(identifier);
        vendorIdentifierSet_ = true;
    }

    UIDeviceOrientation orientation() const { return orientation_; }
    void setOrientation(UIDeviceOrientation orientation);
    bool isGeneratingDeviceOrientationNotifications() const { return generating_ > 0; }
    void beginGeneratingDeviceOrientationNotifications() { ++generating_; }
    void endGeneratingDeviceOrientationNotifications() {
        if (generating_ > 0) --generating_;
    }

    // Back to the defaults (tests).
    void reset();

private:
    std::string systemVersion_ = "9.3";
    std::string model_;
    std::string machine_;
    std::string name_ = "Velora Simulator";
    mutable std::string vendorIdentifier_;
    mutable bool vendorIdentifierSet_ = false;
    UIDeviceOrientation orientation_ = UIDeviceOrientationPortrait;
    int generating_ = 0;
};
