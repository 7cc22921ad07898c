// What the two share panels (the native one and the engine's captured-image
// one) have in common: their three target buttons, the shared page address,
// the fallback icon and the Weibo request's fixed part.
#pragma once

#include "platform/foundation/Value.h"
#include "platform/social/WeiboSDK.h"
#include "platform/uikit/UIButton.h"

#include <memory>
#include <string>

namespace share_panel {

// Tags 4001 (WeChat chat), 4002 (WeChat moments), 4003 (Weibo).
constexpr int kTargetCount = 3;

// A custom button with the target's tag and its normal and pressed images.
std::shared_ptr<UIButton> makeTargetButton(int index);

// The application's share page on the web service.
std::string sharePage();

// "share_icon" as PNG, else JPEG: the picture shared when there is none.
Value::Bytes shareIconBytes();

// Sends the request with the web service's site as the authorisation's
// redirect, scope "all", and the sample user info the platform expects.
void sendWeiboRequest(WBSendMessageToWeiboRequest& request);

}  // namespace share_panel
