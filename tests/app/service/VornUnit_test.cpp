// VornUnit and VornHelp: layout, lines, size pickers, paths and checks.

#include "app/service/VornHelp.h"
#include "app/service/VornUnit.h"
#include "platform/foundation/NSBundle.h"
#include "platform/uikit/CALayer.h"
#include "platform/uikit/UIColor.h"
#include "platform/uikit/UIFont.h"
#include "platform/uikit/UIImage.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UIView.h"
#include "tests/app/service/AppServiceTestSupport.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

class ScreenKind {
public:
    explicit ScreenKind(UIScreenKind kind) { UIScreen::setMainScreenKind(kind); }
    ~ScreenKind() { UIScreen::setMainScreenKind(UIScreenKind::iPhone6); }
};

TEST(VornUnitScreens, ValuesPickedByScreenHeight) {
    const std::pair<UIScreenKind, double> cases[] = {{UIScreenKind::iPhone6, 3},
                                                     {UIScreenKind::iPhone6Plus, 4},
                                                     {UIScreenKind::iPhone5, 2},
                                                     {UIScreenKind::iPhone4, 1},
                                                     {UIScreenKind::iPad, 4}};
    for (const auto& [kind, expected] : cases) {
        ScreenKind screen(kind);
        EXPECT_EQ(VornUnit::paramsForIphone6PIphone6Iphone5Iphone4(4, 3, 2, 1), expected);
        EXPECT_EQ(VornUnit::paramsForIphone6PIphone6IphoneOthers(4, 3, 1), expected >= 3 ? expected : 1);
        EXPECT_EQ(VornUnit::idTypeForIphone6PIphone6IphoneOthers<std::string>("L", "M", "S"), expected == 4   ? "L"
                                                                                              : expected == 3 ? "M"
                                                                                                              : "S");
    }
}

TEST(VornUnitScreens, BundleImagesForTheScreensScale) {
    TemporaryFolder bundle;
    const auto png = UIImagePNGRepresentation(UIImage::imageWithColor(UIColor::redColor(), CGSizeMake(4, 2)));
    ASSERT_TRUE(png);
    for (const char* name : {"logo@2x.png", "icon@2x.png", "plain.png"})
        std::ofstream(bundle.path() + "/" + name, std::ios::binary)
            .write(reinterpret_cast<const char*>(png->data()), static_cast<std::streamsize>(png->size()));
    NSBundle::setMainBundlePath(bundle.path());
    {
        ScreenKind screen(UIScreenKind::iPhone5);
        const auto logo = VornUnit::imageWithImageName("logo");
        ASSERT_TRUE(logo);
        EXPECT_EQ(logo->scale(), 2);
    }
    // On the middle class "@3x" is asked first; "@2x" is the fallback.
    ASSERT_TRUE(VornUnit::imageWithImageName("icon"));
    EXPECT_TRUE(VornUnit::imageWithImageName("plain.png"));
    EXPECT_FALSE(VornUnit::imageWithImageName("missing"));

    // Drawn w points wide: the scale is the image's width / w × 3 here.
    const auto wide =
        VornUnit::imageWantedSizeWidthTargetImage(2, UIImage::imageWithColor(UIColor::redColor(), CGSizeMake(4, 4)));
    EXPECT_EQ(wide->scale(), 6);
    NSBundle::setMainBundlePath("");
}

TEST(VornUnitLayout, PlacementsAndLines) {
    auto container = std::make_shared<UIView>(CGRectMake(0, 0, 320, 200));
    auto target = std::make_shared<UIView>(CGRectMake(7, 9, 80, 20));
    VornUnit::adjustTargetInRighterPositionInViewSuspendHeight(target, container, 10);
    EXPECT_EQ(target->frame().origin, CGPointMake(230, 9));
    VornUnit::adjustTargetInFooterPositionInViewSuspendHeight(target, container, 10);
    EXPECT_EQ(target->frame().origin, CGPointMake(230, 170));
    VornUnit::adjustTargetInHeaderPositionInViewSuspendHeight(target, nullptr, 4);
    VornUnit::adjustTargetInLefterPositionInViewSuspendHeight(target, nullptr, 6);
    EXPECT_EQ(target->frame().origin, CGPointMake(6, 4));
    VornUnit::adjustTargetInCenterXYInView(target, container);
    EXPECT_EQ(target->center(), CGPointMake(160, 100));
    VornUnit::adjustTargetInCenterXYInViewXRadioYRadio(target, container, 0.25, 0.75);
    EXPECT_EQ(target->center(), CGPointMake(80, 150));

    auto row = std::make_shared<UIView>(CGRectMake(0, 5, 100, 60));
    const auto gray = UIColor::grayColor();
    VornUnit::addLeftLineForTargetWithColorWithLeftPenddingToEdgeLineHeight(row, gray, 20, 1);
    VornUnit::addTopLineForTargetWithColorWithPenddingToEdgeLineHeight(row, gray, 10, 0.5);
    VornUnit::addBottomLineForTargetWithColorWithLeftPenddingToEdgeLineHeight(row, gray, 15, 1);
    VornUnit::addBottomLineForTargetWithColorWithPenddingToEdgeLineHeight(row, gray, 15, 1);
    const auto& lines = row->layer()->sublayers();
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0]->frame(), CGRectMake(0, 25, 1, 20));  // 5 down its superview, inset 20
    EXPECT_EQ(lines[1]->frame(), CGRectMake(10, 0, 80, 0.5));
    EXPECT_EQ(lines[2]->frame(), CGRectMake(15, 59, 85, 1));
    EXPECT_EQ(lines[3]->frame(), CGRectMake(15, 59, 70, 1));
    EXPECT_TRUE(UIColorEqual(lines[0]->backgroundColor(), gray));

    auto avatar = std::make_shared<UIView>(CGRectMake(0, 0, 50, 50));
    VornUnit::transFormIntoCircle(avatar);
    EXPECT_EQ(avatar->layer()->cornerRadius(), 25);
    EXPECT_TRUE(avatar->clipsToBounds());
}

TEST(VornUnitLayout, LabelsSizedToTheirTextWithAHighlight) {
    UIFont::setFixedMetrics(0.5);
    auto label = std::make_shared<UILabel>(CGRectMake(3, 4, 1, 1));
    const auto font = UIFont::systemFontOfSize(10);
    VornUnit::adjustLabelWithFontStringInEffectWithContentStringWithColorWithBoundSize(
        label, font, "bc", "abcd", UIColor::redColor(), CGSizeMake(300, 100));
    EXPECT_EQ(label->frame(), CGRectMake(3, 4, 20, 10));
    EXPECT_TRUE(label->isUserInteractionEnabled());
    ASSERT_TRUE(label->hasAttributedText());
    EXPECT_TRUE(UIColorEqual(label->attributedText().attributesAtIndex(1).foregroundColor, UIColor::redColor()));
    EXPECT_FALSE(label->attributedText().attributesAtIndex(0).foregroundColor);
    UIFont::setFixedMetrics(std::nullopt);

    EXPECT_EQ(VornHelp::shareVornHelp()->adjustTextWithBoundSizeWithFontAndLineSpacing("", CGSizeMake(9, 9), font, 3),
              CGSizeZero);
}

TEST(VornUnitChecks, TextsPathsAndDefaults) {
    const std::pair<const char*, bool> ints[] = {{"42", true}, {" 42", true}, {"-7", true}, {"42a", false},
                                                 {"", false},  {" ", false},  {"+", false}};
    for (const auto& [text, valid] : ints) EXPECT_EQ(VornUnit::isIntStyle(text), valid) << text;
    EXPECT_TRUE(VornUnit::isUsernameAndPassword("abc123"));
    EXPECT_FALSE(VornUnit::isUsernameAndPassword("abc12"));
    EXPECT_TRUE(VornUnit::isNilString(""));
    EXPECT_TRUE(VornUnit::isMobileNumber("13812345678"));
    EXPECT_TRUE(VornUnit::isValidateEmail("a@b.cn"));

    TemporarySandbox sandbox;
    EXPECT_EQ(VornUnit::docmentsPath(), sandbox.documents());
    EXPECT_EQ(VornUnit::newPathWithPath("/var/mobile/Containers/Data/Application/OLD/Documents/DownVRZip.app/a"),
              sandbox.documents() + "/DownVRZip.app/a");
    EXPECT_EQ(VornUnit::newPathWithPath("/elsewhere/a"), "/elsewhere/a");
    EXPECT_EQ(VornUnit::vornHouse_GetSqliteVersion(), "1");

    EXPECT_FALSE(VornUnit::userAgreeProtocol());
    VornUnit::setUserDefaultBoolValueKey(true, "user tocal init");
    EXPECT_TRUE(VornUnit::userAgreeProtocol());
    VornUnit::removeUserDefaultValue("user tocal init");
    EXPECT_FALSE(VornUnit::getUserDefaultBoolValue("user tocal init"));
    EXPECT_EQ(VornUnit::getDateString().size(), 14u);
}

TEST(VornHelpTools, ColoursAndFilters) {
    const auto orange = VornHelp::shareVornHelp()->colorFromHexRGB("FF8800");
    EXPECT_NEAR(orange->red(), 1, 1e-9);
    EXPECT_NEAR(orange->green(), 136 / 255.0, 1e-9);
    EXPECT_NEAR(orange->blue(), 0, 1e-9);
    EXPECT_TRUE(UIColorEqual(VornHelp::shareVornHelp()->colorFromHexRGB(""), UIColor::blackColor()));

    const Value friends = Value::array({Value::dict({{"name", "张三丰"}}), Value::dict({{"name", "李四"}}),
                                        Value::dict({{"name", "张三丰"}}), Value("not a dictionary")});
    EXPECT_EQ(VornHelp::shareVornHelp()->searchFriendsHouseContainValueWithKeyValueKey(friends, "张三", "name"),
              Value::array({Value::dict({{"name", "张三丰"}})}));
    EXPECT_TRUE(
        VornHelp::shareVornHelp()->searchFriendsHouseContainValueWithKeyValueKey(friends, "王", "name").isNull());

    const auto text = VornHelp::shareVornHelp()->attributedStringWithFromStingWithFontWithLineSpacing(
        "a\nb", UIFont::systemFontOfSize(12), 6);
    ASSERT_TRUE(text.attributesAtIndex(0).paragraphStyle);
    EXPECT_EQ(text.attributesAtIndex(0).paragraphStyle->lineSpacing, 6);
}

}  // namespace
