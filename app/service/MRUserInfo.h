// MRUserInfo: the signed-in user, one shared record. Every screen reads it
// to know whether someone is signed in; the web-service client reads the
// account and token it must send.
//
// Setting the signed-in flag posts "kNotificationUserStatusChanged" (object:
// the new flag as a boolean Value), on every assignment. Setting the
// nickname or the photo stores the session (the keyed archive
// "MRUserInfo", shared by all accounts); the e-mail does not.
//
// Main thread only, as every screen; the shared record is made once.
#pragma once

#include "platform/foundation/Value.h"

#include <memory>
#include <string>

inline constexpr const char* kNotificationUserStatusChanged = "kNotificationUserStatusChanged";
inline constexpr const char* kUserInfoArchiveName = "MRUserInfo";

class MRUserInfo {
public:
    static std::shared_ptr<MRUserInfo> sharedMRUserInfo();

    bool isAreadyLoggin() const { return isAreadyLoggin_; }
    void setIsAreadyLoggin(bool loggedIn);

    const std::string& useraccounts() const { return useraccounts_; }
    void setUseraccounts(std::string account) { useraccounts_ = std::move(account); }
    const std::string& usersign() const { return usersign_; }
    void setUsersign(std::string token) { usersign_ = std::move(token); }
    const std::string& nickname() const { return nickname_; }
    void setNickname(std::string nickname);
    const std::string& photo() const { return photo_; }
    void setPhoto(std::string photo);
    const std::string& email() const { return email_; }
    void setEmail(std::string email) { email_ = std::move(email); }
    bool isFirstPlay() const { return isFirstPlay_; }
    void setIsFirstPlay(bool firstPlay) { isFirstPlay_ = firstPlay; }

    // The record's fields by name, as the stored session keeps them: texts
    // without a value are left out, the flags are booleans.
    Value fieldsByName() const;
    // Sets the field that key names, through its setter; false for a key
    // that names no field.
    bool setFieldForKey(const Value& value, std::string_view key);

    MRUserInfo() = default;

private:
    void storeSession() const;

    bool isAreadyLoggin_ = false;
    std::string useraccounts_;
    std::string usersign_;
    std::string nickname_;
    std::string photo_;
    std::string email_;
    bool isFirstPlay_ = false;
};
