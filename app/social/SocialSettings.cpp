#include "app/social/SocialSettings.h"

#include "app/service/AppSettings.h"

namespace {

// Placeholder defaults for the stand-ins; a deployment supplies its own.
std::string setting(const char* key, const char* fallback) {
    std::string value = AppSettings::shared().stringForKey(key);
    return value.empty() ? fallback : value;
}

}  // namespace

namespace SocialSettings {
std::string weChatAppId() { return setting("WeChatAppId", "wx0000000000000000"); }
std::string weChatAppSecret() { return setting("WeChatAppSecret", "00000000000000000000000000000000"); }
std::string weiboAppKey() { return setting("WeiboAppKey", "000000000"); }
std::string qqAppId() { return setting("QQAppId", "0000000000"); }
std::string umengAppKey() { return setting("UMengAppKey", "000000000000000000000000"); }
std::string weChatApiRoot() { return setting("WeChatApiRoot", "https://127.0.0.1/wechat/"); }
std::string qqAvatarRoot() { return setting("QQAvatarRoot", "http://127.0.0.1/qq/"); }
std::string weiboApiRoot() { return setting("WeiboApiRoot", "https://127.0.0.1/weibo/"); }
bool debugLogsEnabled() { return AppSettings::shared().objectForKey("SocialDebugLogs").boolValue(); }
}  // namespace SocialSettings
