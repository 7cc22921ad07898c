#include "app/service/MRUserInfo.h"

#include "app/service/Utils.h"
#include "platform/foundation/NSNotificationCenter.h"

std::shared_ptr<MRUserInfo> MRUserInfo::sharedMRUserInfo() {
    static const std::shared_ptr<MRUserInfo> shared = std::make_shared<MRUserInfo>();
    return shared;
}

void MRUserInfo::setIsAreadyLoggin(bool loggedIn) {
    isAreadyLoggin_ = loggedIn;
    NSNotificationCenter::defaultCenter()->postNotificationName(kNotificationUserStatusChanged,
                                                                std::make_shared<const Value>(Value(loggedIn)));
}

void MRUserInfo::setNickname(std::string nickname) {
    nickname_ = std::move(nickname);
    storeSession();
}

void MRUserInfo::setPhoto(std::string photo) {
    photo_ = std::move(photo);
    storeSession();
}

Value MRUserInfo::fieldsByName() const {
    Value fields = Value::dict({{"isAreadyLoggin", isAreadyLoggin_}});
    const std::pair<const char*, const std::string*> texts[] = {
        {"useraccounts", &useraccounts_},
        {"usersign", &usersign_},
        {"nickname", &nickname_},
        {"photo", &photo_},
        {"email", &email_},
    };
    for (const auto& [key, text] : texts)
        if (!text->empty()) fields.setObjectForKey(Value(*text), key);
    fields.setObjectForKey(Value(isFirstPlay_), "isFirstPlay");
    return fields;
}

bool MRUserInfo::setFieldForKey(const Value& value, std::string_view key) {
    // A reply may carry numbers where texts are meant (an account of digits).
    const std::string text = value.stringValue();
    if (key == "isAreadyLoggin") setIsAreadyLoggin(value.boolValue());
    else if (key == "useraccounts") setUseraccounts(text);
    else if (key == "usersign") setUsersign(text);
    else if (key == "nickname") setNickname(text);
    else if (key == "photo") setPhoto(text);
    else if (key == "email") setEmail(text);
    else if (key == "isFirstPlay") setIsFirstPlay(value.boolValue());
    else return false;
    return true;
}

void MRUserInfo::storeSession() const { Utils::saveDataTo(fieldsByName(), kUserInfoArchiveName); }
