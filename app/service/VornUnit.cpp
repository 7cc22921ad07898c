/*
 * Positions views, draws separator lines, picks values and images by screen height, and wraps
 * paths, user defaults and text checks. The layout calls read frames once and write absolute
 * numbers, so sizes must be final before they run and a later resize needs a new call. Positions
 * are computed from the container's size alone, which assumes that the target is placed in the
 * container's own coordinates. The image and size pickers go through screenClass(), so its limits
 * decide them together. The writers of user defaults synchronize straight after the change.
 */
#include "app/service/VornUnit.h"

#include "app/service/Utils.h"
#include "app/service/VornHelp.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSDateFormatter.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/foundation/Regex.h"
#include "platform/foundation/Sandbox.h"
#include "platform/uikit/CALayer.h"
#include "platform/uikit/UIColor.h"
#include "platform/uikit/UIImage.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UIView.h"

namespace {

// Moves the view without resizing it: the frame is read, its origin replaced and the whole frame
// written back. The edge helpers below pass the current x or y for the axis they leave alone.
void setOrigin(const std::shared_ptr<UIView>& view, CGFloat x, CGFloat y) {
    CGRect frame = view->frame();
    frame.origin = CGPointMake(x, y);
    view->setFrame(frame);
}

// The line is a bare layer with a fixed frame in the target's coordinates. It does not follow
// later size changes, and no earlier line is looked for, so calling twice stacks two lines.
// Without a colour the layer is still added but has no background to show.
void addLine(const std::shared_ptr<UIView>& target, const std::shared_ptr<UIColor>& color, CGRect frame) {
    if (!target) return;
    auto line = CALayer::layer();
    line->setFrame(frame);
    if (color) line->setBackgroundColor(color->CGColor());
    target->layer()->addSublayer(line);
}

}  // namespace

// Half the container's width is used, not its centre, because the centre is measured in the
// container's parent. A container at x 30 and 200 wide gives 100, where its own centre would give
// 130.
void VornUnit::adjustTargetInCenterXInView(const std::shared_ptr<UIView>& target,
                                           const std::shared_ptr<UIView>& container) {
    if (!target || !container) return;
    target->setCenter(CGPointMake(container->frame().size.width / 2, target->center().y));
}

void VornUnit::adjustTargetInCenterYInView(const std::shared_ptr<UIView>& target,
                                           const std::shared_ptr<UIView>& container) {
    if (!target || !container) return;
    target->setCenter(CGPointMake(target->center().x, container->frame().size.height / 2));
}

void VornUnit::adjustTargetInCenterXYInView(const std::shared_ptr<UIView>& target,
                                            const std::shared_ptr<UIView>& container) {
    adjustTargetInCenterXYInViewXRadioYRadio(target, container, 0.5, 0.5);
}

// The ratios place the target's centre, not its edge: 0.25 in a container 400 wide puts the centre
// at x 100. With ratio 0 half of the target lies outside the container.
void VornUnit::adjustTargetInCenterXYInViewXRadioYRadio(const std::shared_ptr<UIView>& target,
                                                        const std::shared_ptr<UIView>& container, CGFloat xRatio,
                                                        CGFloat yRatio) {
    if (!target || !container) return;
    const CGSize size = container->frame().size;
    target->setCenter(CGPointMake(size.width * xRatio, size.height * yRatio));
}

// Since the container is ignored, a null one is accepted here and in the left-edge variant,
// whereas the right and footer variants do nothing without it.
void VornUnit::adjustTargetInHeaderPositionInViewSuspendHeight(const std::shared_ptr<UIView>& target,
                                                               const std::shared_ptr<UIView>&, CGFloat gap) {
    if (target) setOrigin(target, target->frame().origin.x, gap);
}

void VornUnit::adjustTargetInLefterPositionInViewSuspendHeight(const std::shared_ptr<UIView>& target,
                                                               const std::shared_ptr<UIView>&, CGFloat gap) {
    if (target) setOrigin(target, gap, target->frame().origin.y);
}

// The target's width must already be set, as it is subtracted: container 320, target 80 and gap 10
// give x = 230, so the right edge lands at 310.
void VornUnit::adjustTargetInRighterPositionInViewSuspendHeight(const std::shared_ptr<UIView>& target,
                                                                const std::shared_ptr<UIView>& container, CGFloat gap) {
    if (!target || !container) return;
    setOrigin(target, container->frame().size.width - target->frame().size.width - gap, target->frame().origin.y);
}

// Same subtraction on the vertical axis: container height 480, target 40 and gap 20 give y = 420,
// and the bottom edge lands at 460.
void VornUnit::adjustTargetInFooterPositionInViewSuspendHeight(const std::shared_ptr<UIView>& target,
                                                               const std::shared_ptr<UIView>& container, CGFloat gap) {
    if (!target || !container) return;
    setOrigin(target, target->frame().origin.x, container->frame().size.height - target->frame().size.height - gap);
}

// The inset is taken off both ends: a target 300 wide with inset 15 gets a line from x 15 to 285.
void VornUnit::addTopLineForTargetWithColorWithPenddingToEdgeLineHeight(const std::shared_ptr<UIView>& target,
                                                                        const std::shared_ptr<UIColor>& color,
                                                                        CGFloat inset, CGFloat thickness) {
    if (!target) return;
    const CGSize size = target->frame().size;
    addLine(target, color, CGRectMake(inset, 0, size.width - 2 * inset, thickness));
}

void VornUnit::addLeftLineForTargetWithColorWithLeftPenddingToEdgeLineHeight(const std::shared_ptr<UIView>& target,
                                                                             const std::shared_ptr<UIColor>& color,
                                                                             CGFloat inset, CGFloat thickness) {
    if (!target) return;
    const CGRect frame = target->frame();
    addLine(target, color, CGRectMake(0, frame.origin.y + inset, thickness, frame.size.height - 2 * inset));
}

// The inset applies to the left end only, so the line runs on to the right edge: width 300 and
// inset 15 give x 15 to 300. It starts at height - 1, so a thickness of 1 ends exactly at the
// bottom edge.
void VornUnit::addBottomLineForTargetWithColorWithLeftPenddingToEdgeLineHeight(const std::shared_ptr<UIView>& target,
                                                                               const std::shared_ptr<UIColor>& color,
                                                                               CGFloat inset, CGFloat thickness) {
    if (!target) return;
    const CGSize size = target->frame().size;
    addLine(target, color, CGRectMake(inset, size.height - 1, size.width - inset, thickness));
}

// Differs from the variant above in the width alone: twice the inset is subtracted, leaving a gap
// at both ends, x 15 to 285 in the same example.
void VornUnit::addBottomLineForTargetWithColorWithPenddingToEdgeLineHeight(const std::shared_ptr<UIView>& target,
                                                                           const std::shared_ptr<UIColor>& color,
                                                                           CGFloat inset, CGFloat thickness) {
    if (!target) return;
    const CGSize size = target->frame().size;
    addLine(target, color, CGRectMake(inset, size.height - 1, size.width - 2 * inset, thickness));
}

// The radius comes from the width, so the result is a circle only for a square view: 60 by 60
// gives radius 30. Clipping is needed because a corner radius alone does not cut off subviews.
void VornUnit::transFormIntoCircle(const std::shared_ptr<UIView>& view) {
    if (!view) return;
    view->layer()->setCornerRadius(view->frame().size.width / 2);
    view->setClipsToBounds(true);
}

void VornUnit::adjustLabelWithFontStringInEffectWithContentStringWithColorWithBoundSize(
    const std::shared_ptr<UILabel>& label, const std::shared_ptr<UIFont>& font, std::string_view highlight,
    const std::string& text, const std::shared_ptr<UIColor>& color, CGSize bound) {
    if (!label) return;
    // Labels ignore touches by default; this lets gesture recognizers attached to the label
    // receive them.
    label->setUserInteractionEnabled(true);
    // Measured with the same font that is set below and no extra line spacing; a different font
    // here would make the frame too small or too large for the text.
    const CGSize size = VornHelp::shareVornHelp()->adjustTextWithBoundSizeWithFontAndLineSpacing(text, bound, font, 0);
    CGRect frame = label->frame();
    frame.size = size;
    label->setFrame(frame);
    label->setTextColor(color);
    label->setFont(font);
    label->setText(text);
    // The plain text is already in place, so an empty or absent highlight can simply return and
    // leave a complete label.
    if (highlight.empty()) return;
    const NSRange range = NSString::rangeOfString(text, highlight);
    if (range.location == NSNotFound) return;
    // The attributed text replaces the plain one, so it must carry the font itself; otherwise the
    // text could be drawn in a default font that does not match the measured size.
    NSTextAttributes base;
    base.font = font;
    NSMutableAttributedString attributed(text, base);
    NSTextAttributes marked;
    marked.foregroundColor = color;
    attributed.addAttributes(marked, range);
    label->setAttributedText(attributed);
}

std::shared_ptr<UIImage> VornUnit::imageWantedSizeWidthTargetImage(CGFloat width,
                                                                   const std::shared_ptr<UIImage>& image) {
    // Rejects zero widths before the division below and hands back the image as it came, null
    // included.
    if (!image || width <= 0 || image->size().width <= 0) return image;
    const VornScreenClass screen = screenClass();
    const CGFloat factor = (screen == VornScreenClass::large || screen == VornScreenClass::middle) ? 3 : 2;
    // A larger scale means fewer points for the same pixels. With factor 3, an image of 300 pixels
    // at scale 3 is 100 points wide; asking for 50 gives 100 / 50 * 3 = 6, and 300 / 6 = 50
    // points. The result matches the wanted width when the image's own scale equals the factor.
    const CGFloat scale = image->size().width / width * factor;
    return std::make_shared<UIImage>(image->pixelWidth(), image->pixelHeight(), image->argbPixels(), scale);
}

// The tests run from the tallest down and each relies on the earlier ones having failed, so their
// order matters: 700 fails the first and stops at middle. The height is read anew on each call.
VornScreenClass VornUnit::screenClass() {
    const CGFloat height = UIScreen::mainScreen()->bounds().size.height;
    if (height > 734) return VornScreenClass::large;
    if (height >= 667) return VornScreenClass::middle;
    if (height >= 568) return VornScreenClass::small;
    return VornScreenClass::smallest;
}

// Small and smallest screens share the third value, through the default branch of the template in
// the header.
double VornUnit::paramsForIphone6PIphone6IphoneOthers(double large, double middle, double others) {
    return idTypeForIphone6PIphone6IphoneOthers(large, middle, others);
}

double VornUnit::paramsForIphone6PIphone6Iphone5Iphone4(double large, double middle, double small, double smallest) {
    switch (screenClass()) {
    case VornScreenClass::large: return large;
    case VornScreenClass::middle: return middle;
    case VornScreenClass::small: return small;
    case VornScreenClass::smallest: return smallest;
    }
    // Not reached for the four enumerators; it gives the function a value for anything else cast
    // to the enum.
    return smallest;
}

std::shared_ptr<UIImage> VornUnit::imageWithImageName(const std::string& name) {
    std::string file = name;
    if (!NSString::hasSuffix(name, ".png")) {
        const VornScreenClass screen = screenClass();
        file += (screen == VornScreenClass::large || screen == VornScreenClass::middle) ? "@3x.png" : "@2x.png";
    }
    const auto bundle = NSBundle::mainBundle();
    auto image = UIImage::imageWithContentsOfFile(bundle->resourcePath() + "/" + file);
    if (!image) image = UIImage::imageWithContentsOfFile(bundle->resourcePath() + "/" + name + "@2x.png");
    return image;
}

std::string VornUnit::docmentsPath() { return NSHomeDirectory() + "/Documents"; }

std::string VornUnit::tmpPath() { return NSHomeDirectory() + "/tmp"; }

// Rebases a stored absolute path, because the sandbox folder may differ from the one in use when
// it was saved: "/old/Documents/a/b.db" becomes docmentsPath() + "/a/b.db". The search is a plain
// substring match and takes the first hit.
std::string VornUnit::newPathWithPath(std::string_view path) {
    const std::size_t at = path.find("Documents");
    if (at == std::string_view::npos) return std::string(path);
    return docmentsPath() + std::string(path.substr(at + std::string_view("Documents").size()));
}

std::string VornUnit::vornHouse_GetSqliteVersion() {
    return NSBundle::mainBundle()->objectForInfoDictionaryKey("VornHouseSqliteVersion").stringValue();
}

Value VornUnit::getUserDefaultValue(std::string_view key) {
    return NSUserDefaults::standardUserDefaults()->objectForKey(key);
}

void VornUnit::setUserDefaultValueKey(const Value& value, std::string_view key) {
    const auto defaults = NSUserDefaults::standardUserDefaults();
    defaults->setObjectForKey(value, key);
    defaults->synchronize();
}

void VornUnit::setUserDefaultBoolValueKey(bool value, std::string_view key) {
    const auto defaults = NSUserDefaults::standardUserDefaults();
    defaults->setBoolForKey(value, key);
    defaults->synchronize();
}

// After removal the bool getter answers false for the key, the same as for one never set.
void VornUnit::removeUserDefaultValue(std::string_view key) {
    const auto defaults = NSUserDefaults::standardUserDefaults();
    defaults->removeObjectForKey(key);
    defaults->synchronize();
}

bool VornUnit::getUserDefaultBoolValue(std::string_view key) {
    return NSUserDefaults::standardUserDefaults()->boolForKey(key);
}

// A key that was never stored reads as false, so a fresh install counts as not agreed.
bool VornUnit::userAgreeProtocol() { return getUserDefaultBoolValue("user tocal init"); }

// The resolution is one second, so two calls within the same second give equal strings; do not
// rely on it for unique names.
std::string VornUnit::getDateString() {
    NSDateFormatter formatter;
    formatter.setDateFormat("yyyyMMddHHmmss");
    return formatter.stringFromDate(NSDate::date());
}

double VornUnit::getCurrentDate() { return NSDate::date().timeIntervalSince1970(); }

// White space counts as content: a single space gives false.
bool VornUnit::isNilString(std::string_view text) { return text.empty(); }

// Delegates to Utils, not to the function of the same name in VornString.
bool VornUnit::isMobileNumber(std::string_view text) { return Utils::isMobileNumber(text); }

bool VornUnit::isValidateEmail(std::string_view text) { return Utils::validateEmail(text); }

// Needs 6 to 20 ASCII letters or digits and nothing else: "abc12" fails for its length, "abc_123"
// for the underscore.
bool VornUnit::isUsernameAndPassword(std::string_view text) {
    return !text.empty() && Regex::matches(text, "^[A-Za-z0-9]{6,20}$");
}

bool VornUnit::validateIdentityCard(std::string_view text) { return Utils::validateIdentityCard(text); }

// "+42" and " 7" pass; "7 " fails because the scan must end at the end of the text. No number is
// built, so the digits may exceed the range of any integer type.
bool VornUnit::isIntStyle(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' || text[i] == '\r')) ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    const std::size_t digits = i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
    // The first condition demands at least one digit, which rejects an empty text and a lone sign.
    return i > digits && i == text.size();
}
