/*
 * Builds attributed text, measures it, turns hexadecimal text into colours and filters arrays of
 * dictionaries. Measuring goes through the same attributed text that callers can obtain for
 * display, so size and text agree when font and spacing are the same. These methods work from
 * their arguments alone; the stored dictionary and array play no part in them.
 */
#include "app/service/VornHelp.h"

#include "platform/foundation/DebugLog.h"
#include "platform/foundation/NSString.h"
#include "platform/uikit/UIColor.h"
#include "platform/uikit/UIFontTextLayout.h"

#include <algorithm>

std::shared_ptr<VornHelp> VornHelp::shareVornHelp() {
    // Made at the first call, and only once even if threads race for it; the object itself has no
    // lock.
    static const std::shared_ptr<VornHelp> shared = std::make_shared<VornHelp>();
    return shared;
}

CGSize VornHelp::adjustTextWithBoundSizeWithFontAndLineSpacing(const std::string& text, CGSize bound,
                                                               const std::shared_ptr<UIFont>& font,
                                                               CGFloat lineSpacing) const {
    if (text.empty()) return CGSizeZero;
    return attributedStringWithFromStingWithFontWithLineSpacing(text, font, lineSpacing)
        .boundingRectWithSize(bound, NSStringDrawingUsesLineFragmentOrigin)
        .size;
}

NSMutableAttributedString VornHelp::attributedStringWithFromStingWithFontWithLineSpacing(
    const std::string& text, const std::shared_ptr<UIFont>& font, CGFloat lineSpacing) const {
    if (text.empty()) return NSMutableAttributedString();
    // Each call makes its own style, so the spacing set here can't alter a text returned earlier.
    auto style = std::make_shared<NSMutableParagraphStyle>();
    style->lineSpacing = lineSpacing;
    NSTextAttributes attributes;
    attributes.font = font;
    attributes.paragraphStyle = style;
    return NSMutableAttributedString(text, attributes);
}

std::shared_ptr<UIColor> VornHelp::colorFromHexRGB(std::string_view text) const {
    if (text.empty()) return UIColor::blackColor();
    if (text.starts_with("0x") || text.starts_with("0X")) text.remove_prefix(2);
    unsigned long value = 0;
    // Reading stops at the first character that isn't a hexadecimal digit, so "12xy" is 0x12 and a
    // leading "#" leaves 0, which is black.
    for (const char c : text) {
        int digit;
        if (c >= '0' && c <= '9') digit = c - '0';
        else if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
        else break;
        // Each digit moves the earlier ones up four bits; the mask keeps the last eight digits of
        // a longer text, whatever the width of unsigned long.
        value = (value << 4 | static_cast<unsigned long>(digit)) & 0xFFFFFFFFul;
    }
    // Only the low 24 bits count: "FF8000" gives 255, 128 and 0, each divided by 255. Short forms
    // aren't expanded: "F80" is 0x000F80, so red 0, green 15 and blue 128. The alpha is fixed at
    // 1.
    return UIColor::colorWithRedGreenBlueAlpha(static_cast<double>((value >> 16) & 0xFF) / 255.0,
                                               static_cast<double>((value >> 8) & 0xFF) / 255.0,
                                               static_cast<double>(value & 0xFF) / 255.0, 1);
}

Value VornHelp::searchFriendsHouseContainValueWithKeyValueKey(const Value& array, std::string_view text,
                                                              std::string_view key) const {
    Value found = Value::array();
    for (const Value& item : array.arrayValue()) {
        // The type test comes first, so the key is looked up only in dictionaries.
        if (!item.isDictionary() || !NSString::containsString(item.objectForKey(key).stringValue(), text)) continue;
        const auto& kept = found.arrayValue();
        // Compares by value, so two equal dictionaries appear once, at the place of the first.
        // Each match searches all those kept before it, which grows costly with many matches.
        if (std::find(kept.begin(), kept.end(), item) == kept.end()) found.addObject(item);
    }
    if (found.count() == 0) return Value();
    DLog(found);
    return found;
}

void VornHelp::setDic(const Value& dictionary) {
    dictionary_ = dictionary;
    DLog(dictionary_);
}
