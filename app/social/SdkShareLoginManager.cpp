#include "app/social/SdkShareLoginManager.h"

#include "app/service/ServiceActions.h"
#include "app/service/Utils.h"
#include "app/social/SocialSettings.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/DebugLog.h"
#include "platform/foundation/JSON.h"
#include "platform/foundation/StringFormat.h"
#include "platform/net/SCNetworkReachability.h"
#include "platform/uikit/UIAlertView.h"
#include "platform/uikit/UIImage.h"

#include <curl/curl.h>

namespace {

std::size_t appendBody(char* data, std::size_t size, std::size_t count, void* user) {
    static_cast<std::string*>(user)->append(data, size * count);
    return size * count;
}

// A plain synchronous GET; nothing when the transfer or the status fails.
std::optional<std::string> plainGet(const std::string& url) {
    CURL* curl = curl_easy_init();
    if (!curl) return std::nullopt;
    std::string body;
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, appendBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, 15L);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    // Addresses come from replies: never let one read a local file or
    // speak another protocol.
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    const CURLcode result = curl_easy_perform(curl);
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    curl_easy_cleanup(curl);
    if (result != CURLE_OK || status < 200 || status > 299) return std::nullopt;
    return body;
}

SdkShareLoginManager::Fetch& fetchSlot() {
    static SdkShareLoginManager::Fetch fetch = plainGet;
    return fetch;
}

bool networkAvailable() { return NetworkReachability::isReachable(); }

std::string removeAll(std::string text, const std::string& part) {
    if (part.empty()) return text;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at)) text.erase(at, part.size());
    return text;
}

}  // namespace

std::shared_ptr<SdkShareLoginManager> SdkShareLoginManager::sharedManager() {
    static const auto manager = std::make_shared<SdkShareLoginManager>();
    return manager;
}

void SdkShareLoginManager::setFetch(Fetch fetch) { fetchSlot() = fetch ? std::move(fetch) : Fetch(plainGet); }

std::optional<std::string> SdkShareLoginManager::fetchNow(const std::string& url) { return fetchSlot()(url); }

void SdkShareLoginManager::shareToFriendLinetitleStrImgStrDescriptionStr(const std::string& titleStr,
                                                                         const std::string& imgStr,
                                                                         const std::string& descriptionStr) {
    SendMessageToWXReq request;
    request.bText = false;
    request.scene = WXSceneTimeline;
    request.message.title = titleStr;
    request.message.description = descriptionStr;
    std::shared_ptr<UIImage> thumb;
    if (imgStr.empty()) {
        thumb = UIImage::imageNamed("share_icon");
    } else if (auto bytes = fetchNow(imgStr)) {
        // A picture that does not come or does not decode leaves the
        // message without thumbnail; it is still sent.
        thumb = UIImage::imageWithData(Value::Bytes(bytes->begin(), bytes->end()));
    }
    if (thumb) request.message.thumbData = UIImagePNGRepresentation(thumb).value_or(Value::Bytes());
    request.message.webpageUrl = serviceStaticFileAddress(kServiceSharePage);
    request.message.mediaTagName = "WECHAT_TAG_JUMP_SHOWRANK";
    WXApi::sendReq(request);
}

void SdkShareLoginManager::deliver(const Value& dictionary) {
    // A reply that lacks a value is no user: nothing is delivered.
    auto model = SdkUserModel::fromDictionary(dictionary);
    if (model && completionBlock_) completionBlock_(*model, true);
}

void SdkShareLoginManager::fetchJSON(const std::string& url, std::function<void(const Value&)> then) {
    auto self = shared_from_this();
    Fetch fetch = fetchSlot();
    dispatch_async(dispatch_get_global_queue(0, 0), [self, url, fetch, then] {
        auto text = fetch(url);
        dispatch_async(dispatch_get_main_queue(), [self, text, then] {
            if (!text) return;
            const std::optional<Value> parsed = NSJSONSerialization::JSONObjectWithData(*text);
            if (parsed && parsed->isDictionary()) then(*parsed);
        });
    });
}

void SdkShareLoginManager::weChatLoginViewControllerCompletionBlock(const void* viewController, Completion completion) {
    completionBlock_ = std::move(completion);
    if (!networkAvailable()) {
        Utils::alertMessage("请检查网络");
        return;
    }
    WXApi::sendAuthReq({"snsapi_userinfo,snsapi_friend,snsapi_contact", "0000"}, viewController, shared_from_this());
}

void SdkShareLoginManager::onResp(const WXBaseResp& response) {
    switch (response.kind) {
    case WXRespKind::sendMessage: return;
    case WXRespKind::pay:
        if (response.errCode != 0) {
            DLog(NSString::stringWithFormat("错误，retcode = %d, retstr = %@", response.errCode, response.errStr));
            Utils::alertMessage("支付已取消");
        } else {
            DLog(NSString::stringWithFormat("支付成功－PaySuccess，retcode = %d", response.errCode));
        }
        return;
    case WXRespKind::auth:
        if (response.errCode != 0) return;
        wxDict_ = Value::dict({{"code", response.code}});
        getAccess_token();
    }
}

void SdkShareLoginManager::getAccess_token() {
    // The address carries the app secret: it is never logged.
    const std::string url =
        SocialSettings::weChatApiRoot() +
        NSString::stringWithFormat("sns/oauth2/access_token?appid=%@&secret=%@&code=%@&grant_type=authorization_code",
                                   SocialSettings::weChatAppId(), SocialSettings::weChatAppSecret(),
                                   wxDict_["code"].stringValue());
    std::weak_ptr<SdkShareLoginManager> weak = shared_from_this();
    fetchJSON(url, [weak](const Value& reply) {
        auto self = weak.lock();
        if (!self) return;
        const std::string token = reply["access_token"].stringValue(), openId = reply["openid"].stringValue();
        if (token.empty() || openId.empty()) return;
        self->getUserInfoAndwxOpenId(token, openId);
    });
}

void SdkShareLoginManager::getUserInfoAndwxOpenId(const std::string& accessToken, const std::string& openId) {
    const std::string url = SocialSettings::weChatApiRoot() +
                            NSString::stringWithFormat("sns/userinfo?access_token=%@&openid=%@", accessToken, openId);
    std::weak_ptr<SdkShareLoginManager> weak = shared_from_this();
    fetchJSON(url, [weak, openId](const Value& reply) {
        auto self = weak.lock();
        if (!self) return;
        if (reply["nickname"].isNull() || reply["headimgurl"].isNull() || reply["sex"].isNull()) return;
        self->deliver(Value::dict({{"openid", openId},
                                   {"nickname", reply["nickname"]},
                                   {"headimgurl", reply["headimgurl"]},
                                   {"sex", reply["sex"].stringValue()}}));
    });
}

void SdkShareLoginManager::qqLogin(Completion completion) {
    completionBlock_ = std::move(completion);
    oauth_ = std::make_shared<TencentOAuth>(SocialSettings::qqAppId(), weak_from_this());
    oauth_->authorize({"get_user_info",
                       "get_simple_userinfo",
                       "add_album",
                       "add_idol",
                       "add_one_blog",
                       "add_pic_t",
                       "add_share",
                       "add_topic",
                       "check_page_fans",
                       "del_idol",
                       "del_t",
                       "get_fanslist",
                       "get_idollist",
                       "get_info",
                       "get_other_info",
                       "get_repost_list",
                       "list_album",
                       "upload_pic",
                       "get_vip_info",
                       "get_vip_rich_info",
                       "get_intimate_friends_weibo",
                       "match_nick_tips_weibo"},
                      false);
}

void SdkShareLoginManager::tencentDidLogin() { getInfo(); }

void SdkShareLoginManager::getInfo() {
    if (oauth_) oauth_->getUserInfo();
}

bool SdkShareLoginManager::tencentNeedPerformIncrAuth(const Value& permissions) {
    DLog(permissions);
    return false;
}

void SdkShareLoginManager::getUserInfoResponse(const APIResponse& response) {
    if (response.retCode != 0 || response.detailRetCode != 0) {
        std::make_shared<UIAlertView>("操作失败",
                                      NSString::stringWithFormat("errorMsg:%@\n%@", response.errorMsg,
                                                                 response.jsonResponse["msg"].stringValue()),
                                      nullptr, "我知道啦")
            ->show();
        return;
    }
    const Value& json = response.jsonResponse;
    DLog(json);
    const std::string figure = json["figureurl_qq_2"].stringValue();
    const std::string prefix = SocialSettings::qqAvatarRoot() + "qqapp/" + SocialSettings::qqAppId() + "/";
    Value user =
        Value::dict({{"openid", figure.empty() ? Value() : Value(removeAll(removeAll(figure, prefix), "/100"))},
                     {"nickname", json["nickname"]},
                     {"headimgurl", json["figureurl_qq_2"]},
                     {"sex", json["gender"]}});
    deliver(user);
}

void SdkShareLoginManager::weiBoLogin(Completion completion) {
    completionBlock_ = std::move(completion);
    if (!networkAvailable()) {
        Utils::alertMessage("请检查网络");
        return;
    }
    WeiboSDK::sendAuthorizeRequest({SocialSettings::weiboApiRoot() + "oauth2/default.html", "all"}, shared_from_this());
}

void SdkShareLoginManager::didReceiveWeiboResponse(const WBBaseResponse& response) {
    if (response.kind != WBResponseKind::authorize || response.statusCode != 0) return;
    wbDict_ = Value::dict({{"userID", response.userID}, {"accessToken", response.accessToken}});
    getWbUserInfo(wbDict_);
}

void SdkShareLoginManager::getWbUserInfo(const Value& wbDict) {
    const std::string url =
        SocialSettings::weiboApiRoot() + NSString::stringWithFormat("2/users/show.json?access_token=%@&uid=%@",
                                                                    wbDict["accessToken"].stringValue(),
                                                                    wbDict["userID"].stringValue());
    WeiboSDK::httpRequest(url, "GET", wbDict, shared_from_this(), "");
}

void SdkShareLoginManager::requestDidFinishWithResult(const std::string& result) {
    const std::optional<Value> parsed = NSJSONSerialization::JSONObjectWithData(result);
    if (!parsed || !parsed->isDictionary()) return;
    const Value& json = *parsed;
    if (json.containsKey("error")) {
        Utils::alertMessage(json["error"].stringValue());
        return;
    }
    deliver(Value::dict({{"openid", wbDict_["userID"]},
                         {"nickname", json["screen_name"]},
                         {"headimgurl", json["avatar_large"]},
                         {"sex", json["gender"]}}));
}
