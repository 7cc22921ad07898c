#include "app/service/MRUserInfoManager.h"

#include "app/service/MRUserInfo.h"
#include "app/service/Utils.h"
#include "platform/foundation/DebugLog.h"

std::shared_ptr<MRUserInfoManager> MRUserInfoManager::sharedMRUserInfoManager() {
    static const std::shared_ptr<MRUserInfoManager> shared = std::make_shared<MRUserInfoManager>();
    return shared;
}

bool MRUserInfoManager::setupDefaultUser(const Value& reply) {
    if (!reply.isDictionary()) return false;
    // No account, no session: the requests could not name the user. The
    // service refuses a sign-in this way (a wrong password has code 200 and
    // no account), so the line says what it answered.
    if (reply["useraccounts"].stringValue().empty()) {
        const std::string said = reply["message"].stringValue();
        DLog("ERR:not signed in: " + (said.empty() ? std::string("the reply names no account") : said));
        return false;
    }
    const auto user = MRUserInfo::sharedMRUserInfo();
    for (const auto& [key, value] : reply.dictionaryValue()) user->setFieldForKey(value, key);
    user->setIsAreadyLoggin(true);
    // The reply itself is what a later start restores from.
    Utils::saveDataTo(reply, kUserInfoArchiveName);
    DLog(user->fieldsByName());  // the log masks "usersign"
    return true;
}

void MRUserInfoManager::userLogout() {
    const auto user = MRUserInfo::sharedMRUserInfo();
    user->setIsAreadyLoggin(false);
    user->setUseraccounts("");
    Utils::deleteDataFile(kUserInfoArchiveName);
}
