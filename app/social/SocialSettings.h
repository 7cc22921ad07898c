// The social platforms' deployment settings (AppSettings layers): app ids
// and keys, the WeChat app secret, the platforms' API roots, and the switch
// that lets the SDKs write their debug logs (off by default). The secret is
// never logged.
#pragma once

#include <string>

namespace SocialSettings {
std::string weChatAppId();
std::string weChatAppSecret();
std::string weiboAppKey();
std::string qqAppId();
std::string umengAppKey();
std::string weChatApiRoot();
std::string qqAvatarRoot();
std::string weiboApiRoot();
bool debugLogsEnabled();
}  // namespace SocialSettings
