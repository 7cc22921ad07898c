/*
 * Records login and user-info requests in memory and recognises the URLs that come back. Each
 * constructed instance joins a shared list that does not own it.
 */
#include "platform/social/TencentOAuth.h"

namespace {

std::vector<TencentOAuth*>& registry() {
    static std::vector<TencentOAuth*> all;
    return all;
}

}  // namespace

TencentOAuth::TencentOAuth(std::string appId, std::weak_ptr<TencentSessionDelegate> delegate)
    : appId_(std::move(appId)), delegate_(std::move(delegate)) {
    registry().push_back(this);
}

bool TencentOAuth::authorize(const std::vector<std::string>& permissions, bool) {
    permissions_ = permissions;
    return true;
}

bool TencentOAuth::getUserInfo() {
    ++userInfoRequests_;
    return true;
}

bool TencentOAuth::handleOpenURL(const std::string& url) {
    if (registry().empty()) return false;
    const std::string scheme = "tencent" + registry().back()->appId() + "://";
    return url.rfind(scheme, 0) == 0;
}

std::vector<TencentOAuth*> TencentOAuth::instances() { return registry(); }

// Empties the list without destroying the instances.
void TencentOAuth::reset() { registry().clear(); }
