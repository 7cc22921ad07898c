/*
 * Keeps one process-wide record of the registration, requests and accepted URLs, plus the delegate
 * that answers go to. Both an authorisation request and an accepted URL replace that delegate,
 * while a message request leaves it alone.
 */
#include "platform/social/WXApi.h"

#include <mutex>

namespace {

struct WXState {
    std::string appId, description;
    std::vector<SendAuthReq> auths;
    std::vector<SendMessageToWXReq> messages;
    std::vector<std::string> urls;
    // Weak, so the record never keeps a delegate alive; its owner must hold it until the answer
    // arrives.
    std::weak_ptr<WXApiDelegate> delegate;
};

WXState& state() {
    static WXState s;
    return s;
}

}  // namespace

// An empty id is stored as well, which makes the URL handler refuse everything until a later
// registration.
bool WXApi::registerApp(const std::string& appId, const std::string& description) {
    state().appId = appId;
    state().description = description;
    return !appId.empty();
}

bool WXApi::handleOpenURL(const std::string& url, const std::shared_ptr<WXApiDelegate>& delegate) {
    // The client returns with the app id as the URL scheme.
    const std::string scheme = state().appId + "://";
    if (state().appId.empty() || url.rfind(scheme, 0) != 0) return false;
    state().urls.push_back(url);
    state().delegate = delegate;
    return true;
}

bool WXApi::sendAuthReq(const SendAuthReq& request, const void*, const std::shared_ptr<WXApiDelegate>& delegate) {
    state().auths.push_back(request);
    state().delegate = delegate;
    return true;
}

bool WXApi::sendReq(const SendMessageToWXReq& request) {
    state().messages.push_back(request);
    return true;
}

const std::string& WXApi::registeredAppId() { return state().appId; }
const std::string& WXApi::registeredDescription() { return state().description; }
const std::vector<SendAuthReq>& WXApi::authRequests() { return state().auths; }
const std::vector<SendMessageToWXReq>& WXApi::sentMessages() { return state().messages; }
const std::vector<std::string>& WXApi::handledURLs() { return state().urls; }

bool WXApi::deliverResponse(const WXBaseResp& response) {
    // The locked pointer keeps the delegate alive through the call, even if onResp drops its last
    // other owner or sends a new request.
    auto delegate = state().delegate.lock();
    if (!delegate) return false;
    delegate->onResp(response);
    return true;
}

void WXApi::reset() { state() = WXState(); }
