#include "app/service/MRUserInfoManager.h"

#include "app/service/MRUserInfo.h"
#include "app/service/Utils.h"
#include "platform/foundation/DebugLog.h"

std::shared_ptr<MRUserInfoManager> MRUserInfoManager::sharedMRUserInfoManager() {
    static const std::shared_ptr<MRUserInfoManager> shared = std::make_shared<MRUserInfoManager>();
    return shared;
}

void MRUserInfoManager::setupDefaultUser(const Value& reply) {
    if (!reply.isDictionary()) return;
    const auto user = MRUserInfo::sharedMRUserInfo();
    for (const auto& [key, value] : reply.dictionaryValue()) user->setFieldForKey(value, key);
    user->setIsAreadyLoggin(true);
    // The reply itself is what a later start restores from.
    Utils::saveDataTo(reply, kUserInfoArchiveName);
    DLog(user->fieldsByName());  // the log masks "usersign"
}

void MRUserInfoManager::userLogout() {
    const auto user = MRUserInfo::sharedMRUserInfo();
    user->setIsAreadyLoggin(false);
    user->setUseraccounts("");
    Utils::deleteDataFile(kUserInfoArchiveName);
}
