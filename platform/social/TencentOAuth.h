// The QQ SDK, as the application uses it: an authorisation object per
// login with its session delegate, the profile request, and the URL
// handler. The stand-in records; a test plays the QQ client through the
// delegate calls (deliverLogin, deliverUserInfo ...).
#pragma once

#include "platform/foundation/Value.h"

#include <memory>
#include <string>
#include <vector>

struct APIResponse {
    int retCode = 0;
    int detailRetCode = 0;
    std::string errorMsg;
    Value jsonResponse;  // dictionary
};

class TencentSessionDelegate {
public:
    virtual ~TencentSessionDelegate() = default;
    virtual void tencentDidLogin() = 0;
    virtual void tencentDidNotLogin(bool /*cancelled*/) {}
    virtual void tencentDidNotNetWork() {}
    virtual bool tencentNeedPerformIncrAuth(const Value& /*permissions*/) { return false; }
    virtual void getUserInfoResponse(const APIResponse& response) = 0;
};

class TencentOAuth {
public:
    TencentOAuth(std::string appId, std::weak_ptr<TencentSessionDelegate> delegate);
    const std::string& appId() const { return appId_; }
    bool authorize(const std::vector<std::string>& permissions, bool inSafari);
    bool getUserInfo();
    const std::vector<std::string>& permissions() const { return permissions_; }
    long userInfoRequests() const { return userInfoRequests_; }
    std::shared_ptr<TencentSessionDelegate> sessionDelegate() const { return delegate_.lock(); }

    // Accepts "tencent<app id>://..." URLs of the last authorisation object.
    static bool handleOpenURL(const std::string& url);
    // The authorisation objects made, in order (test side).
    static std::vector<TencentOAuth*> instances();
    static void reset();

private:
    std::string appId_;
    std::weak_ptr<TencentSessionDelegate> delegate_;
    std::vector<std::string> permissions_;
    long userInfoRequests_ = 0;
};
