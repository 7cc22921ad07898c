#include "app/social/SharePanelParts.h"

#include "app/service/AppSettings.h"
#include "app/service/ServiceActions.h"
#include "platform/uikit/UIImage.h"

namespace share_panel {
namespace {

struct Target {
    long tag;
    const char* normal;
    const char* pressed;
};

constexpr Target kTargets[kTargetCount] = {
    {4001, "ic_shareview_wechat_friend_normal", "ic_shareview_wechat_friend_selected"},
    {4002, "ic_shareview_wechat_friendcircle_normal", "ic_shareview_wechat_friendcircle_selected"},
    {4003, "ic_shareview_weibo_normal", "ic_shareview_weibo_selected"},
};

}  // namespace

std::shared_ptr<UIButton> makeTargetButton(int index) {
    const Target& target = kTargets[index];
    auto button = UIButton::buttonWithType(UIButtonTypeCustom);
    button->setTag(target.tag);
    button->setImageForState(UIImage::imageNamed(target.normal), UIControlStateNormal);
    button->setImageForState(UIImage::imageNamed(target.pressed), UIControlStateHighlighted);
    return button;
}

std::string sharePage() { return serviceStaticFileAddress(kServiceSharePage); }

Value::Bytes shareIconBytes() {
    auto icon = UIImage::imageNamed("share_icon");
    if (auto png = UIImagePNGRepresentation(icon)) return *png;
    return UIImageJPEGRepresentation(icon, 1.0).value_or(Value::Bytes());
}

void sendWeiboRequest(WBSendMessageToWeiboRequest& request) {
    std::string site = AppSettings::shared().webServiceRoot();
    if (!site.empty() && site.back() == '/') site.pop_back();
    request.authRequest = {site, "all"};
    request.userInfo = Value::dict({{"ShareMessageFrom", "SendMessageToWeiboViewController"},
                                    {"Other_Info_1", 123},
                                    {"Other_Info_2", Value::array({"obj1", "obj2"})},
                                    {"Other_Info_3", Value::dict({{"key1", "obj1"}, {"key2", "obj2"}})}});
    WeiboSDK::sendMessageRequest(request);
}

}  // namespace share_panel
