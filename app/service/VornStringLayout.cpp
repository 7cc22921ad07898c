// The paragraph height of the text helpers, measured as the screens draw.

#include "app/service/VornString.h"
#include "platform/uikit/UIFont.h"
#include "platform/uikit/UIFontTextLayout.h"

namespace VornString {

double calculateHeightWithWidth(std::string_view text, double width) {
    NSTextAttributes attributes;
    attributes.font = UIFont::systemFontOfSize(17);
    const CGRect rect = boundingRectWithSize(std::string(text), CGSizeMake(width, 100000),
                                             NSStringDrawingUsesLineFragmentOrigin, attributes);
    return rect.size.height;
}

}  // namespace VornString
