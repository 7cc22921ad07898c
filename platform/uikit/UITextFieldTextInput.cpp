// The keyboard's input mode and UTF-16 range replacement.
#include "platform/uikit/UITextFieldTextInput.h"

namespace {
// Holds one pointer for the whole program, made on first use, and returns it by reference so the
// setter can swap it.
std::shared_ptr<UITextInputMode>& currentMode() {
    static auto mode = std::make_shared<UITextInputMode>("en-US");
    return mode;
}
}  // namespace

std::shared_ptr<UITextInputMode> UITextInputMode::currentInputMode() { return currentMode(); }

void UITextInputMode::setCurrentInputModePrimaryLanguage(const std::string& language) {
    // The object has no setter, so a new one replaces it, and holders of the earlier pointer keep
    // its language.
    currentMode() = std::make_shared<UITextInputMode>(language);
}

std::optional<std::string> UITextReplacingRange(std::string_view text, NSRange range, std::string_view replacement) {
    auto bytes = NSString::byteRangeForRange(text, range);
    if (!bytes) return std::nullopt;
    std::string result;
    // Replacing {1, 2} of "abcd" with "X" reserves 4 - 2 + 1 = 3 bytes for "aXd".
    result.reserve(text.size() - bytes->length + replacement.size());
    result.append(text.substr(0, bytes->offset));
    result.append(replacement);
    result.append(text.substr(bytes->offset + bytes->length));
    return result;
}
