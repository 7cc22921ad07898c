// VornUnit: layout of views relative to each other, thin separator lines,
// values picked by screen size, the sandbox paths, the user defaults and
// the text checks of the account forms. Class methods only, no state.
//
// Screen classes, by the main screen's height H in points: above 734 the
// large class, 667 to 734 the middle, 568 to 666 the small, up to 567 the
// smallest.
#pragma once

#include "platform/foundation/Value.h"
#include "platform/uikit/Geometry.h"

#include <memory>
#include <string>
#include <string_view>

class UIView;
class UILabel;
class UIFont;
class UIColor;
class UIImage;

enum class VornScreenClass { smallest, small, middle, large };

class VornUnit {
public:
    // Layout: T is the target, C the container, g a gap or inset.
    static void adjustTargetInCenterXInView(const std::shared_ptr<UIView>& target,
                                            const std::shared_ptr<UIView>& container);
    static void adjustTargetInCenterYInView(const std::shared_ptr<UIView>& target,
                                            const std::shared_ptr<UIView>& container);
    static void adjustTargetInCenterXYInView(const std::shared_ptr<UIView>& target,
                                             const std::shared_ptr<UIView>& container);
    static void adjustTargetInCenterXYInViewXRadioYRadio(const std::shared_ptr<UIView>& target,
                                                         const std::shared_ptr<UIView>& container, CGFloat xRatio,
                                                         CGFloat yRatio);
    // T's top at g (C is not used).
    static void adjustTargetInHeaderPositionInViewSuspendHeight(const std::shared_ptr<UIView>& target,
                                                                const std::shared_ptr<UIView>& container, CGFloat gap);
    // T's left edge at g (C is not used).
    static void adjustTargetInLefterPositionInViewSuspendHeight(const std::shared_ptr<UIView>& target,
                                                                const std::shared_ptr<UIView>& container, CGFloat gap);
    // T's right edge g from C's right edge.
    static void adjustTargetInRighterPositionInViewSuspendHeight(const std::shared_ptr<UIView>& target,
                                                                 const std::shared_ptr<UIView>& container, CGFloat gap);
    // T's bottom edge g above C's bottom edge.
    static void adjustTargetInFooterPositionInViewSuspendHeight(const std::shared_ptr<UIView>& target,
                                                                const std::shared_ptr<UIView>& container, CGFloat gap);

    // Lines: sublayers of the colour over T's existing sublayers.
    static void addTopLineForTargetWithColorWithPenddingToEdgeLineHeight(const std::shared_ptr<UIView>& target,
                                                                         const std::shared_ptr<UIColor>& color,
                                                                         CGFloat inset, CGFloat thickness);
    static void addLeftLineForTargetWithColorWithLeftPenddingToEdgeLineHeight(const std::shared_ptr<UIView>& target,
                                                                              const std::shared_ptr<UIColor>& color,
                                                                              CGFloat inset, CGFloat thickness);
    static void addBottomLineForTargetWithColorWithLeftPenddingToEdgeLineHeight(const std::shared_ptr<UIView>& target,
                                                                                const std::shared_ptr<UIColor>& color,
                                                                                CGFloat inset, CGFloat thickness);
    static void addBottomLineForTargetWithColorWithPenddingToEdgeLineHeight(const std::shared_ptr<UIView>& target,
                                                                            const std::shared_ptr<UIColor>& color,
                                                                            CGFloat inset, CGFloat thickness);
    // Corner radius of half the width, clipped.
    static void transFormIntoCircle(const std::shared_ptr<UIView>& view);
    // Sizes the label to the text (keeping its origin) and styles it; the
    // first occurrence of a non-empty highlight is drawn in the colour.
    static void adjustLabelWithFontStringInEffectWithContentStringWithColorWithBoundSize(
        const std::shared_ptr<UILabel>& label, const std::shared_ptr<UIFont>& font, std::string_view highlight,
        const std::string& text, const std::shared_ptr<UIColor>& color, CGSize bound);
    // The same pixels at the scale that draws them w points wide on this
    // screen class (3 for the large and middle classes, else 2).
    static std::shared_ptr<UIImage> imageWantedSizeWidthTargetImage(CGFloat width,
                                                                    const std::shared_ptr<UIImage>& image);

    // Size pickers.
    static VornScreenClass screenClass();
    static double paramsForIphone6PIphone6IphoneOthers(double large, double middle, double others);
    static double paramsForIphone6PIphone6Iphone5Iphone4(double large, double middle, double small, double smallest);
    template <typename T>
    static T idTypeForIphone6PIphone6IphoneOthers(T large, T middle, T others) {
        switch (screenClass()) {
        case VornScreenClass::large: return large;
        case VornScreenClass::middle: return middle;
        default: return others;
        }
    }
    // A bundle image: a name without ".png" gets "@3x.png" (large, middle)
    // or "@2x.png" appended; when nothing loads, name + "@2x.png" is tried.
    static std::shared_ptr<UIImage> imageWithImageName(const std::string& name);

    // Paths, user defaults and dates.
    static std::string docmentsPath();
    static std::string tmpPath();
    // The part after the first "Documents" of a stored path, under today's
    // Documents folder; a path without "Documents" is answered unchanged.
    static std::string newPathWithPath(std::string_view path);
    // "VornHouseSqliteVersion" of the bundle's Info.plist.
    static std::string vornHouse_GetSqliteVersion();
    static Value getUserDefaultValue(std::string_view key);
    static void setUserDefaultValueKey(const Value& value, std::string_view key);
    static void setUserDefaultBoolValueKey(bool value, std::string_view key);
    static void removeUserDefaultValue(std::string_view key);
    static bool getUserDefaultBoolValue(std::string_view key);
    // "user tocal init": whether the user agreed to the terms.
    static bool userAgreeProtocol();
    // Local time as "yyyyMMddHHmmss".
    static std::string getDateString();
    // Seconds since 1970, with fractions.
    static double getCurrentDate();

    // Text checks.
    static bool isNilString(std::string_view text);
    static bool isMobileNumber(std::string_view text);
    static bool isValidateEmail(std::string_view text);
    static bool isUsernameAndPassword(std::string_view text);
    static bool validateIdentityCard(std::string_view text);
    // After leading white space, one decimal integer and nothing else.
    static bool isIntStyle(std::string_view text);
};
