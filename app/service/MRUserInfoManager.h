// MRUserInfoManager: turns a sign-in reply, or the session stored at the
// last run, into the shared MRUserInfo, and ends the session at log-out.
#pragma once

#include "platform/foundation/Value.h"

#include <memory>

class MRUserInfoManager {
public:
    static std::shared_ptr<MRUserInfoManager> sharedMRUserInfoManager();

    // Signs in from a dictionary: a sign-in reply, or the stored session.
    // Anything that is not a dictionary (nothing stored, an unreadable
    // archive), or one without an account, leaves the user signed out,
    // posts nothing and answers false.
    bool setupDefaultUser(const Value& reply);
    // Signs out and deletes the stored session.
    void userLogout();
};
