/*
 * Packs the keyboard's end frame into a notification's user info as an array of four numbers, and
 * reads it back with checks.
 */
#include "platform/uikit/UIKeyboard.h"

Value UIKeyboardUserInfo(CGRect endFrame) {
    Value::Dictionary info;
    // The order is x, y, width, height, which the reader relies on: a frame at (0, 264) sized 320
    // by 216 becomes [0, 264, 320, 216].
    info.setObjectForKey(
        Value(Value::Array{Value(static_cast<double>(endFrame.origin.x)), Value(static_cast<double>(endFrame.origin.y)),
                           Value(static_cast<double>(endFrame.size.width)),
                           Value(static_cast<double>(endFrame.size.height))}),
        UIKeyboardFrameEndUserInfoKey);
    return Value(info);
}

std::optional<CGRect> UIKeyboardEndFrame(const Value& userInfo) {
    const Value& frame = userInfo.objectForKey(UIKeyboardFrameEndUserInfoKey);
    if (!frame.isArray() || frame.arrayValue().size() != 4) return std::nullopt;
    double parts[4];
    for (int i = 0; i < 4; ++i) {
        const Value& part = frame.arrayValue()[i];
        if (!part.isNumber()) return std::nullopt;
        parts[i] = part.doubleValue();
    }
    return CGRectMake(parts[0], parts[1], parts[2], parts[3]);
}
