// Sign-in through WeChat, QQ or Weibo, turning the platform's profile into
// an SdkUserModel for the caller's block (called only on success, on the
// main thread). It is also the application's one callback target for the
// WeChat and Weibo SDKs and the QQ session delegate.
#pragma once

#include "app/social/SdkUserModel.h"
#include "platform/social/TencentOAuth.h"
#include "platform/social/WXApi.h"
#include "platform/social/WeiboSDK.h"

#include <functional>
#include <memory>

class SdkShareLoginManager : public WXApiDelegate,
                             public WeiboSDKDelegate,
                             public WBHttpRequestDelegate,
                             public TencentSessionDelegate,
                             public std::enable_shared_from_this<SdkShareLoginManager> {
public:
    using Completion = std::function<void(const SdkUserModel& user, bool success)>;

    static std::shared_ptr<SdkShareLoginManager> sharedManager();

    void weChatLoginViewControllerCompletionBlock(const void* viewController, Completion completion);
    void qqLogin(Completion completion);
    void weiBoLogin(Completion completion);

    // Posts the application's share page to the WeChat moments with the
    // title and description; the thumbnail is the picture at imgStr
    // (fetched on the calling thread), or "share_icon" when imgStr is empty.
    static void shareToFriendLinetitleStrImgStrDescriptionStr(const std::string& titleStr, const std::string& imgStr,
                                                              const std::string& descriptionStr);

    // Steps of the flows.
    void getAccess_token();
    void getUserInfoAndwxOpenId(const std::string& accessToken, const std::string& openId);
    void getInfo();
    void getWbUserInfo(const Value& wbDict);

    // SDK callbacks.
    void onResp(const WXBaseResp& response) override;
    void didReceiveWeiboResponse(const WBBaseResponse& response) override;
    void requestDidFinishWithResult(const std::string& result) override;
    void tencentDidLogin() override;
    bool tencentNeedPerformIncrAuth(const Value& permissions) override;
    void getUserInfoResponse(const APIResponse& response) override;

    const Value& wxDict() const { return wxDict_; }
    const Value& wbDict() const { return wbDict_; }
    const std::shared_ptr<TencentOAuth>& oauth() const { return oauth_; }

    // The fetch the WeChat steps and the shares' pictures use (a plain
    // HTTP(S) GET, the body as bytes in text, or nothing); tests replace it
    // to play the WeChat API and the picture hosts.
    using Fetch = std::function<std::optional<std::string>(const std::string& url)>;
    static void setFetch(Fetch fetch);
    // Runs that fetch at once, on the calling thread (the share panels'
    // pictures).
    static std::optional<std::string> fetchNow(const std::string& url);

private:
    void deliver(const Value& dictionary);
    void fetchJSON(const std::string& url, std::function<void(const Value&)> then);

    Completion completionBlock_;
    std::shared_ptr<TencentOAuth> oauth_;
    Value wxDict_, wbDict_;
};
