// The system keyboard's notifications. The headless device draws no
// keyboard: the harness (or a test) posts these as the system would, with
// the keyboard's end frame in window coordinates under
// UIKeyboardFrameEndUserInfoKey.
#pragma once

#include <optional>

#include "platform/foundation/Value.h"
#include "platform/uikit/Geometry.h"

inline constexpr const char* UIKeyboardDidShowNotification = "UIKeyboardDidShowNotification";
inline constexpr const char* UIKeyboardWillHideNotification = "UIKeyboardWillHideNotification";
inline constexpr const char* UIKeyboardDidChangeFrameNotification = "UIKeyboardDidChangeFrameNotification";
inline constexpr const char* UIKeyboardFrameEndUserInfoKey = "UIKeyboardFrameEndUserInfoKey";

// The user info of a keyboard notification with its end frame.
Value UIKeyboardUserInfo(CGRect endFrame);
// The end frame of a notification's user info; none when absent or malformed.
std::optional<CGRect> UIKeyboardEndFrame(const Value& userInfo);
