// What text fields and text views share of the keyboard: the input mode
// (the keyboard's primary language, which tests set, such as "zh-Hans" for
// the Chinese keyboard that composes marked text) and the replacement of a
// UTF-16 range, the unit in which the device counted ranges.
#pragma once

#include "platform/foundation/NSString.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

class UITextInputMode {
public:
    explicit UITextInputMode(std::string primaryLanguage) : primaryLanguage_(std::move(primaryLanguage)) {}
    // "en-US" unless a test chose another keyboard.
    static std::shared_ptr<UITextInputMode> currentInputMode();
    static void setCurrentInputModePrimaryLanguage(const std::string& language);

    const std::string& primaryLanguage() const { return primaryLanguage_; }

private:
    std::string primaryLanguage_;
};

// The text with the UTF-16 range replaced; nothing when the range lies
// past the end or splits a surrogate pair.
std::optional<std::string> UITextReplacingRange(std::string_view text, NSRange range, std::string_view replacement);
