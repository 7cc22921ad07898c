/*
 * Records registration, requests and HTTP calls in one process-wide state, and passes answers on
 * to delegates held weakly. App-switch answers and HTTP results have a delegate slot each, so
 * replacing one never redirects the other. In either slot the latest caller wins.
 */
#include "platform/social/WeiboSDK.h"

namespace {

struct WBState {
    bool debug = false;
    std::string appKey;
    std::vector<WBAuthorizeRequest> auths;
    std::vector<WBSendMessageToWeiboRequest> messages;
    std::vector<WBHttpRequestRecord> http;
    std::weak_ptr<WeiboSDKDelegate> delegate;
    std::weak_ptr<WBHttpRequestDelegate> httpDelegate;
};

WBState& state() {
    static WBState s;
    return s;
}

}  // namespace

void WeiboSDK::enableDebugMode(bool enabled) { state().debug = enabled; }
bool WeiboSDK::isDebugModeEnabled() { return state().debug; }

// The key is stored even when empty; the result only reports whether it can be used for matching
// URLs.
bool WeiboSDK::registerApp(const std::string& appKey) {
    state().appKey = appKey;
    return !appKey.empty();
}

bool WeiboSDK::handleOpenURL(const std::string& url, const std::shared_ptr<WeiboSDKDelegate>& delegate) {
    const std::string scheme = "wb" + state().appKey + "://";
    if (state().appKey.empty() || url.rfind(scheme, 0) != 0) return false;
    // A null delegate empties the slot, and deliverResponse then returns false. The URL itself is
    // not recorded.
    state().delegate = delegate;
    return true;
}

bool WeiboSDK::sendAuthorizeRequest(const WBAuthorizeRequest& request,
                                    const std::shared_ptr<WeiboSDKDelegate>& delegate) {
    state().auths.push_back(request);
    state().delegate = delegate;
    return true;
}

bool WeiboSDK::sendMessageRequest(const WBSendMessageToWeiboRequest& request) {
    state().messages.push_back(request);
    return true;
}

void WeiboSDK::httpRequest(const std::string& url, const std::string& method, const Value& parameters,
                           const std::shared_ptr<WBHttpRequestDelegate>& delegate, const std::string& tag) {
    // The braces fill WBHttpRequestRecord by position. The url and method are both strings, so
    // reordering its fields would still compile and swap them silently.
    state().http.push_back({url, method, parameters, tag});
    state().httpDelegate = delegate;
}

const std::string& WeiboSDK::registeredAppKey() { return state().appKey; }
const std::vector<WBAuthorizeRequest>& WeiboSDK::authorizeRequests() { return state().auths; }
const std::vector<WBSendMessageToWeiboRequest>& WeiboSDK::sentMessages() { return state().messages; }
const std::vector<WBHttpRequestRecord>& WeiboSDK::httpRequests() { return state().http; }

bool WeiboSDK::deliverResponse(const WBBaseResponse& response) {
    auto delegate = state().delegate.lock();
    if (!delegate) return false;
    delegate->didReceiveWeiboResponse(response);
    return true;
}

// The result carries no tag: it goes to the delegate of the most recent request, whichever one it
// was meant to answer. The slot is not cleared, so several results can be delivered in turn.
bool WeiboSDK::deliverHttpResult(const std::string& result) {
    auto delegate = state().httpDelegate.lock();
    if (!delegate) return false;
    delegate->requestDidFinishWithResult(result);
    return true;
}

void WeiboSDK::reset() { state() = WBState(); }
