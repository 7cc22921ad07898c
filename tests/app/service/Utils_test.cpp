// Utils: validators, formats, the device table, numeric helpers, network
// kind, folders and JSON files, alerts and animations.

#include "app/service/SpringAnimation.h"
#include "app/service/Utils.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSFileManager.h"
#include "platform/foundation/Regex.h"
#include "platform/net/CTTelephonyNetworkInfo.h"
#include "platform/net/SCNetworkReachability.h"
#include "platform/uikit/CALayer.h"
#include "platform/uikit/DeviceServicesWebView.h"
#include "platform/uikit/UIAlertView.h"
#include "platform/uikit/UIDevice.h"
#include "platform/uikit/UIView.h"
#include "tests/app/service/AppServiceTestSupport.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

void writeFile(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

TEST(UtilsValidators, WholeTextPatterns) {
    struct Case {
        bool (*check)(std::string_view);
        const char* text;
        bool valid;
    };
    const Case cases[] = {
        {Utils::isMobileNumber, "13812345678", true},
        {Utils::isMobileNumber, "8613812345678", true},
        {Utils::isMobileNumber, "1795113812345678", true},
        {Utils::isMobileNumber, "16012345678", false},
        {Utils::isMobileNumber, "1381234567", false},
        {Utils::isMobileNumber, "", false},
        {Utils::validateEmail, "ming@example.cn", true},
        {Utils::validateEmail, "ming@example.museum", false},
        {Utils::validateEmail, "ming.example.cn", false},
        {Utils::validateIdentityCard, "11010519491231X", true},
        {Utils::validateIdentityCard, "11010519491231002x", true},
        {Utils::validateIdentityCard, "1101051949123100", false},
        {Utils::validateIdentityCard, "", false},
        {Utils::validatePassport, "P1234567", true},
        {Utils::validatePassport, "G12345678", true},
        {Utils::validatePassport, "X1234567", false},
        {Utils::validatePass, "abc12", true},
        {Utils::validatePass, "abc1", false},
        {Utils::validatePass, "abc_123", false},
        {Utils::validateUrl, "http://a.cn/x?y=1", true},
        {Utils::validateUrl, "httpp:x", true},
        {Utils::validateUrl, "ftp://a.cn", false},
    };
    for (const Case& c : cases) EXPECT_EQ(c.check(c.text), c.valid) << c.text;
}

TEST(UtilsFormats, TimesPacesSignsAndCounts) {
    const std::pair<long long, const char*> times[] = {
        {0, "00:00"}, {59, "00:59"}, {600, "10:00"}, {3725, "62:05"}, {61, "01:01"}};
    for (const auto& [seconds, text] : times) EXPECT_EQ(Utils::formatTime(seconds), text) << seconds;

    const std::pair<double, const char*> paces[] = {{0, "00:00"}, {3.5, "03:30"}, {12.25, "12:15"}, {0.05, "00:03"}};
    for (const auto& [pace, text] : paces) EXPECT_EQ(Utils::formatSpeed(pace), text) << pace;

    struct Sign {
        int month, day;
        const char* sign;
    };
    const Sign signs[] = {{1, 19, "魔羯座"},  {1, 20, "水瓶座"},  {6, 21, "双子座"}, {6, 22, "巨蟹座"},
                          {12, 22, "魔羯座"}, {12, 21, "射手座"}, {0, 5, ""},        {13, 1, ""}};
    for (const Sign& s : signs) EXPECT_EQ(Utils::getConstellationByMonthDay(s.month, s.day), s.sign) << s.month;

    const std::pair<const char*, int> scans[] = {{"abc-12x", 12}, {"7", 7}, {"none", 0}, {"a1b2", 1}};
    for (const auto& [text, value] : scans) EXPECT_EQ(Utils::scanInt(text), value) << text;

    const std::pair<const char*, int> halves[] = {{"", 0}, {"a", 1}, {"ab", 1}, {"abc", 2}, {"中文", 2}, {"中a", 2}};
    for (const auto& [text, value] : halves) EXPECT_EQ(Utils::convertToInt(text), value) << text;

    EXPECT_EQ(Utils::timeSpForDate(NSDate::dateWithTimeIntervalSince1970(1234.9)), 1234);
    EXPECT_TRUE(Regex::matches(Utils::timeStrMonthDay(NSDate::date()), R"(\d\d月\d\d日)"));
    EXPECT_EQ(Utils::ageForDate(NSDate::date().dateByAddingTimeInterval(-30.5 * 365.25 * 86400)), 30);
}

TEST(UtilsDevice, ModelTableAndAddresses) {
    const std::pair<const char*, const char*> models[] = {
        {"iPhone7,2", "iPhone 6"},    {"iPhone8,1", "iPhone 6s"}, {"iPad3,1", "iPad 3(WiFi)"},
        {"iPad3,4", "iPad 4 (WiFi)"}, {"iPad4,8", "iPad mini 3"}, {"x86_64", "Simulator"},
        {"iPhone5,4", "iPhone 5C"},
    };
    for (const auto& [machine, name] : models) EXPECT_EQ(Utils::deviceNameForMachine(machine), name) << machine;
    EXPECT_EQ(Utils::deviceNameForMachine("iPhone99,1"), std::nullopt);
    UIDevice::currentDevice()->setMachine("iPhone7,1");
    EXPECT_EQ(Utils::deviceInfo(), "iPhone 6 Plus");
    UIDevice::currentDevice()->reset();

    LogCapture log;
    EXPECT_EQ(Utils::deviceIPAdressOfInterface("lo"), "127.0.0.1");
    EXPECT_EQ(Utils::deviceIPAdressOfInterface("nonexistent0"), "an error occurred when obtaining ip address");
    ASSERT_EQ(log.DebugLogLines().size(), 2u);
    EXPECT_NE(log.DebugLogLines()[0].find("手机的IP是：127.0.0.1"), std::string::npos) << log.DebugLogLines()[0];
}

TEST(UtilsNumbers, DistanceOnTheSphere) {
    EXPECT_NEAR(Utils::distanceWithZuobiaox1Zuobiaoy1Zuobiaox2Zuobiaoy2(30, 120, 30, 120), 0, 1e-3);
    // One degree along the equator is R × π / 180.
    EXPECT_NEAR(Utils::distanceWithZuobiaox1Zuobiaoy1Zuobiaox2Zuobiaoy2(0, 0, 0, 1), 111319.49, 0.5);
    // A negative second coordinate is 360 minus it: the same degree apart.
    EXPECT_NEAR(Utils::distanceWithZuobiaox1Zuobiaoy1Zuobiaox2Zuobiaoy2(0, -0.5, 0, 0.5), 111319.49, 0.5);
    const double there = Utils::distanceWithZuobiaox1Zuobiaoy1Zuobiaox2Zuobiaoy2(39.9, 116.4, 31.2, 121.5);
    EXPECT_NEAR(there, Utils::distanceWithZuobiaox1Zuobiaoy1Zuobiaox2Zuobiaoy2(31.2, 121.5, 39.9, 116.4), 1e-6);
    EXPECT_NEAR(there, 1067000, 15000);  // Beijing to Shanghai
}

TEST(UtilsNetwork, KindFromReachabilityAndTheRadio) {
    struct Case {
        NetworkStatus status;
        int kind;
    };
    const Case cases[] = {
        {NetworkStatus::wiFi(), kNetworkKindWiFi},
        {NetworkStatus::none(), kNetworkKindNone},
        {NetworkStatus::unreadable(), kNetworkKindNone},
        {NetworkStatus::cellular(CTRadioAccessTechnologyLTE), kNetworkKindMobile},
        {NetworkStatus::cellular(CTRadioAccessTechnologyEdge), kNetworkKindMobile},
        {NetworkStatus::cellular(CTRadioAccessTechnologyWCDMA), kNetworkKindMobile},
    };
    for (const Case& c : cases) {
        NetworkReachability::setStatusSource(std::make_shared<FixedNetworkStatusSource>(c.status));
        EXPECT_EQ(Utils::isConnectionAvailable(), c.kind) << c.status.radioAccessTechnology;
    }
    NetworkReachability::setStatusSource(nullptr);
}

TEST(UtilsFiles, FolderSizesClearingAndJsonFiles) {
    TemporarySandbox sandbox;
    const std::string folder = Utils::applicationCachesDirectory("downLoad");
    ASSERT_TRUE(
        NSFileManager::defaultManager()->createDirectoryAtPathWithIntermediateDirectories(folder + "/sub", true));
    writeFile(folder + "/a.mp4", std::string(1000, 'a'));
    writeFile(folder + "/sub/b.mp4", std::string(500, 'b'));
    writeFile(folder + "/guide", "guide");
    EXPECT_EQ(Utils::fileSizeAtPath1(folder + "/a.mp4"), 1000u);
    EXPECT_EQ(Utils::folderSizeAtPath1(folder), 1505u);
    EXPECT_EQ(Utils::folderSizeAtPath1(folder + "/missing"), 0u);
    Utils::clearCache(folder);
    EXPECT_EQ(NSFileManager::defaultManager()->contentsOfDirectoryAtPath(folder), std::vector<std::string>{"guide"});

    const std::string json = Utils::applicationDocumentsDirectory("reply.json");
    writeFile(json, R"({"code":200,"list":[1,2]})");
    EXPECT_EQ(Utils::dictionaryWithJsonPath(json)["list"].count(), 2u);
    writeFile(json, R"({"code":)");
    LogCapture log;
    EXPECT_TRUE(Utils::dictionaryWithJsonPath(json).isNull());
    ASSERT_EQ(log.DebugLogLines().size(), 1u);
    EXPECT_NE(log.DebugLogLines()[0].find("json解析失败："), std::string::npos);
    EXPECT_TRUE(Utils::dictionaryWithJsonPath(json + ".missing").isNull());

    EXPECT_EQ(Utils::dictionaryToJson(Value::dict({{"a", 1}, {"b", Value::dict({{"c", "d"}})}})),
              R"({"a": 1,"b": {  "c": "d"}})");

    Utils::setDataForKey(Value("on"), "someKey");
    NSUserDefaults::resetStandardUserDefaults();  // stored at once: it survives a reopen
    EXPECT_EQ(Utils::dataForKey("someKey").text(), "on");
}

TEST(UtilsBundle, ResourcesNamedWithTheirScale) {
    TemporaryFolder bundle;
    writeFile(bundle.path() + "/icon2x.png", "x");
    NSBundle::setMainBundlePath(bundle.path());
    EXPECT_TRUE(Utils::dataFilePathIsReal("icon"));
    EXPECT_FALSE(Utils::dataFilePathIsReal("logo"));
    NSBundle::setMainBundlePath("");
}

TEST(UtilsInterface, AlertsAndSprings) {
    UIAlertView::resetAlertRecords();
    Utils::alertMessage("请检查网络");
    const auto alert = UIAlertView::frontmostAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), "提示");
    EXPECT_EQ(alert->message(), "请检查网络");
    EXPECT_EQ(alert->buttonTitles(), std::vector<std::string>{"确定"});
    alert->clickButtonAtIndex(0);
    UIAlertView::resetAlertRecords();

    auto screen = std::make_shared<UIView>(CGRectMake(0, 0, 320, 480));
    Utils::callForNumberInView("400-800 8", screen);
    ASSERT_EQ(screen->subviews().size(), 1u);
    const auto web = std::dynamic_pointer_cast<UIWebView>(screen->subviews()[0]);
    ASSERT_TRUE(web);
    EXPECT_TRUE(web->isHidden());
    EXPECT_EQ(web->requestedURLs(), std::vector<std::string>{"tel://400-800%208"});

    auto button = std::make_shared<UIView>(CGRectMake(0, 0, 40, 40));
    Utils::playPoppingScaleAnimation(button);
    const auto pop =
        std::dynamic_pointer_cast<SpringAnimation>(button->layer()->animationForKey("layerScaleSpringAnimation"));
    ASSERT_TRUE(pop);
    EXPECT_EQ(pop->springBounciness, 28);
    EXPECT_EQ(button->layer()->transform(), CATransform3DMakeScale(1.2, 1.2, 1));

    Utils::playPoppingPostionXAnimationSpeed(button, 15);
    EXPECT_EQ(button->layer()->position().x, 21);
    Utils::hidePoppingPostionXAnimationSpeed(button, 15);
    EXPECT_EQ(button->layer()->position().x, 55);
    const auto slide =
        std::dynamic_pointer_cast<SpringAnimation>(button->layer()->animationForKey("layerPositionXSpringAnimation"));
    ASSERT_TRUE(slide);
    EXPECT_EQ(slide->springSpeed, 15);
}

}  // namespace
