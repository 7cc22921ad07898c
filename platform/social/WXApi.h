// The WeChat client SDK, as the application uses it: registration, the
// app-switch URL handler, authorisation and message requests, and the
// delegate that receives the client's answers. The stand-in records every
// call; a test plays the WeChat client by delivering a response to the
// delegate of the last request (deliverResponse).
#pragma once

#include "platform/foundation/Value.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

enum WXScene : int { WXSceneSession = 0, WXSceneTimeline = 1 };

enum class WXRespKind { auth, sendMessage, pay };

struct WXBaseResp {
    WXRespKind kind = WXRespKind::sendMessage;
    int errCode = 0;
    std::string errStr;
    std::string code;   // authorisation results
    std::string state;  // authorisation results
};

struct WXMediaMessage {
    std::string title;
    std::string description;
    Value::Bytes thumbData;
    std::string mediaTagName;
    std::string webpageUrl;  // a web-page message
    Value::Bytes imageData;  // an image message
};

struct SendAuthReq {
    std::string scope;
    std::string state;
};

struct SendMessageToWXReq {
    bool bText = false;
    WXMediaMessage message;
    int scene = WXSceneSession;
};

class WXApiDelegate {
public:
    virtual ~WXApiDelegate() = default;
    virtual void onReq(const Value& /*request*/) {}
    virtual void onResp(const WXBaseResp& response) = 0;
};

class WXApi {
public:
    static bool registerApp(const std::string& appId, const std::string& description);
    // Accepts the URLs the WeChat client opens the application with
    // ("<app id>://..."); their answer goes to the delegate.
    static bool handleOpenURL(const std::string& url, const std::shared_ptr<WXApiDelegate>& delegate);
    // The view controller to present from is only carried along.
    static bool sendAuthReq(const SendAuthReq& request, const void* viewController,
                            const std::shared_ptr<WXApiDelegate>& delegate);
    static bool sendReq(const SendMessageToWXReq& request);

    // The test's side.
    static const std::string& registeredAppId();
    static const std::string& registeredDescription();
    static const std::vector<SendAuthReq>& authRequests();
    static const std::vector<SendMessageToWXReq>& sentMessages();
    static const std::vector<std::string>& handledURLs();
    // Delivers an answer to the delegate of the last authorisation request;
    // false when there is none.
    static bool deliverResponse(const WXBaseResp& response);
    static void reset();
};
