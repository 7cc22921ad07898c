// VornHelp: text measuring and attributed text with line spacing, colours
// from hexadecimal numbers, and a filter over arrays of dictionaries. One
// shared instance (main thread).
#pragma once

#include "platform/foundation/Value.h"
#include "platform/uikit/Geometry.h"
#include "platform/uikit/NSAttributedString.h"

#include <memory>
#include <string>
#include <string_view>

class UIFont;
class UIColor;

class VornHelp {
public:
    static std::shared_ptr<VornHelp> shareVornHelp();

    // The size the text takes within the bound, laid out from the line
    // fragment origin in the font with that line spacing; zero for "".
    CGSize adjustTextWithBoundSizeWithFontAndLineSpacing(const std::string& text, CGSize bound,
                                                         const std::shared_ptr<UIFont>& font,
                                                         CGFloat lineSpacing) const;
    // The font over the whole text and a paragraph style with the spacing;
    // an empty attributed text for "".
    NSMutableAttributedString attributedStringWithFromStingWithFontWithLineSpacing(const std::string& text,
                                                                                   const std::shared_ptr<UIFont>& font,
                                                                                   CGFloat lineSpacing) const;
    // The text read as a hexadecimal number (a leading "0x" allowed):
    // bits 16-23, 8-15 and 0-7 are red, green and blue; black for "".
    std::shared_ptr<UIColor> colorFromHexRGB(std::string_view text) const;
    // The dictionaries whose value under key contains the text, each once;
    // nothing (the null Value) when none does.
    Value searchFriendsHouseContainValueWithKeyValueKey(const Value& array, std::string_view text,
                                                        std::string_view key) const;

    void setDic(const Value& dictionary);
    const Value& getDic() const { return dictionary_; }
    const Value& tableFriendsSourceArray() const { return tableFriendsSourceArray_; }
    void setTableFriendsSourceArray(Value array) { tableFriendsSourceArray_ = std::move(array); }

    VornHelp() = default;

private:
    Value dictionary_ = Value::dict();
    Value tableFriendsSourceArray_;
};
