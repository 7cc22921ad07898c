// Utils: the application's utility class, class methods only and no state.
//
// Keyed archives in the Documents folder, with per-account file names; the
// device model, Wi-Fi address and network kind the web-service client and
// the screens need; the request signature and its digest; the validators of
// the account forms; date, time and number formats; folder sizes and
// clearing; the spring animations of buttons and panels.
#pragma once

#include "platform/foundation/KeyedArchive.h"
#include "platform/foundation/NSDate.h"
#include "platform/foundation/Value.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

class UIView;

// What isConnectionAvailable answers.
enum NetworkKind : int {
    kNetworkKindNone = 0,
    kNetworkKindWiFi = 1,
    kNetworkKindMobile = 2,
};

class Utils {
public:
    // Keyed archives: one object under "data" in Documents/<file name>. The
    // file name is the archive name while signed out, and always for
    // "guide" and "MRUserInfo"; otherwise the signed-in account followed by
    // the name, so each account keeps its own lists. The account is the
    // service's text: path separators, dots and "%" in it are escaped
    // ("%2F", "%2E", "%25"), so no account can name a file outside Documents
    // or another account's file.
    static std::string archiveFileName(std::string_view name);
    // Nothing (the null Value) when the file does not exist.
    static Value loadDataFrom(std::string_view name);
    // Written atomically; the null Value writes an archive holding nothing.
    // A write that fails is not reported, as on the device.
    static void saveDataTo(const Value& data, std::string_view name);
    static void saveDataTo(const NSCoding& object, std::string_view name);
    // Removes the file; when that fails, writes an archive holding nothing
    // in its place so that a later load yields nothing.
    static void deleteDataFile(std::string_view name);

    static std::string applicationDocumentsDirectory(std::string_view component);
    static std::string applicationCachesDirectory(std::string_view component);

    // User defaults; setting synchronises them at once.
    static Value dataForKey(std::string_view key);
    static void setDataForKey(const Value& value, std::string_view key);

    // The JSON content of a file; nothing when the file is missing or does
    // not parse (logged as "json解析失败：...").
    static Value dictionaryWithJsonPath(const std::string& path);
    // The JSON text on one line, as the client logs replies: pretty-printed,
    // then without "\n  " and without any remaining "\n". Empty for a value
    // JSON cannot hold.
    static std::string dictionaryToJson(const Value& object);

    static unsigned long long fileSizeAtPath1(const std::string& path);
    // Every file below the folder, 0 when there is no folder.
    static unsigned long long folderSizeAtPath1(const std::string& path);
    // Removes everything below the folder except entries named "guide",
    // then lets the image cache drop its expired files.
    static void clearCache(const std::string& folderPath);

    // The display name of the device model ("iPhone 6"), nothing for a
    // machine identifier missing from the table.
    static std::optional<std::string> deviceInfo();
    static std::optional<std::string> deviceNameForMachine(std::string_view machine);
    // The dotted IPv4 address of the Wi-Fi interface "en0" (the last one
    // when it has several), or "an error occurred when obtaining ip address".
    static std::string deviceIPAdress();
    static std::string deviceIPAdressOfInterface(std::string_view interfaceName);

    // From reachability and the cellular radio: none, Wi-Fi or mobile.
    static int isConnectionAvailable();

    // A system alert with one button "确定"; alertMessage titles it "提示".
    static void alertWithTitleMessage(const std::string& title, const std::string& message);
    static void alertMessage(const std::string& message);
    // An invisible web view in the view loads "tel://<number>", which makes
    // the system offer the call.
    static void callForNumberInView(const std::string& number, const std::shared_ptr<UIView>& view);

    // MD5 of the text's UTF-8 bytes, 32 uppercase hexadecimal digits.
    static std::string md5(std::string_view text);
    // The request signature over the parameters with the deployment's
    // signing key (AppSettings).
    static std::string sign(const Value& parameters);
    // The same with a given key: the keys in numeric-search order, D = MD5
    // of the key in lowercase hex, then MD5 (uppercase) of D, every key
    // immediately followed by its value's text, and D again. The text it
    // digests is never logged.
    static std::string signWithKey(const Value& parameters, std::string_view signKey);

    // Whole-text matches; nothing and the empty text give false.
    static bool isMobileNumber(std::string_view text);
    static bool validateEmail(std::string_view text);
    static bool validateIdentityCard(std::string_view text);
    static bool validatePassport(std::string_view text);
    static bool validatePass(std::string_view text);
    static bool validateUrl(std::string_view text);

    // Whole seconds since 1970, truncated.
    static long long timeSpForDate(const NSDate& date);
    // "MM月dd日" in the device's time zone.
    static std::string timeStrMonthDay(const NSDate& date);
    // Whole calendar years from the date to now.
    static int ageForDate(const NSDate& date);
    // "水瓶座" and so on; "" for a month outside 1 to 12.
    static std::string getConstellationByMonthDay(int month, int day);
    // "mm:ss", the minutes not limited to 59 ("62:05"); "00:00" for 0.
    static std::string formatTime(long long seconds);
    // A pace in minutes with fractions as "mm:ss" (3.5 gives "03:30").
    static std::string formatSpeed(double minutes);
    // The first run of decimal digits in the text, 0 when there is none.
    static int scanInt(std::string_view text);
    // The text's length in halves: an ASCII character counts one half, a
    // Chinese character one.
    static int convertToInt(std::string_view text);
    // Whether the bundle holds "<name>2x.png".
    static bool dataFilePathIsReal(std::string_view name);
    // Metres between two points (degrees) on a sphere of radius 6378137 m.
    static double distanceWithZuobiaox1Zuobiaoy1Zuobiaox2Zuobiaoy2(double x1, double y1, double x2, double y2);

    // Spring animations on the view's layer (UtilsAnimations.cpp).
    static void playPoppingScaleAnimation(const std::shared_ptr<UIView>& view);
    static void playPoppingPostionXAnimationSpeed(const std::shared_ptr<UIView>& view, double speed);
    static void hidePoppingPostionXAnimationSpeed(const std::shared_ptr<UIView>& view, double speed);
};
