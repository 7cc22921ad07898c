// The Weibo client SDK, as the application uses it: registration (with its
// debug mode, off unless the application turns it on), the app-switch URL
// handler, authorisation and send-message requests, and its HTTP request.
// The stand-in records every call; a test answers an authorisation through
// deliverResponse and an HTTP request through deliverHttpResult.
#pragma once

#include "platform/foundation/Value.h"

#include <memory>
#include <string>
#include <vector>

enum class WBResponseKind { authorize, sendMessage };

struct WBBaseResponse {
    WBResponseKind kind = WBResponseKind::authorize;
    int statusCode = 0;  // 0: success
    std::string userID;
    std::string accessToken;
};

struct WBMessageObject {
    std::string text;
    Value::Bytes imageData;
};

struct WBAuthorizeRequest {
    std::string redirectURI;
    std::string scope;
};

struct WBSendMessageToWeiboRequest {
    WBMessageObject message;
    WBAuthorizeRequest authRequest;
    std::string accessToken;
    Value userInfo;
};

class WeiboSDKDelegate {
public:
    virtual ~WeiboSDKDelegate() = default;
    virtual void didReceiveWeiboRequest(const Value& /*request*/) {}
    virtual void didReceiveWeiboResponse(const WBBaseResponse& response) = 0;
};

class WBHttpRequestDelegate {
public:
    virtual ~WBHttpRequestDelegate() = default;
    virtual void requestDidFinishWithResult(const std::string& result) = 0;
};

struct WBHttpRequestRecord {
    std::string url, method;
    Value parameters;
    std::string tag;
};

class WeiboSDK {
public:
    static void enableDebugMode(bool enabled);
    static bool isDebugModeEnabled();
    static bool registerApp(const std::string& appKey);
    // Accepts "wb<app key>://..." URLs.
    static bool handleOpenURL(const std::string& url, const std::shared_ptr<WeiboSDKDelegate>& delegate);
    static bool sendAuthorizeRequest(const WBAuthorizeRequest& request,
                                     const std::shared_ptr<WeiboSDKDelegate>& delegate);
    static bool sendMessageRequest(const WBSendMessageToWeiboRequest& request);
    static void httpRequest(const std::string& url, const std::string& method, const Value& parameters,
                            const std::shared_ptr<WBHttpRequestDelegate>& delegate, const std::string& tag);

    // The test's side.
    static const std::string& registeredAppKey();
    static const std::vector<WBAuthorizeRequest>& authorizeRequests();
    static const std::vector<WBSendMessageToWeiboRequest>& sentMessages();
    static const std::vector<WBHttpRequestRecord>& httpRequests();
    static bool deliverResponse(const WBBaseResponse& response);
    static bool deliverHttpResult(const std::string& result);
    static void reset();
};
