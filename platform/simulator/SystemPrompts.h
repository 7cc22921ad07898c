// The simulated device's own questions to the user, as the system asks
// them over an application: the camera's permission prompt, an alert of
// the UIKit layer ("不允许" / "允许") shown the first time the application
// asks for the camera, whose answer the device keeps across launches in
// the sandbox's root (outside the application's Documents and Library).
#pragma once

#include <string>

// The prompt's texts for the application named appName.
std::string cameraPromptTitle(const std::string& appName);
inline constexpr char kCameraPromptDeny[] = "不允许";
inline constexpr char kCameraPromptAllow[] = "允许";
// Where the device keeps the user's choices.
inline constexpr char kDevicePrivacyFile[] = "DevicePrivacy.plist";

// Installs the prompt and the kept choices for the current sandbox.
void installSystemPrompts();
