// The user session and the per-account archive names.

#include "app/service/MRUserInfo.h"
#include "app/service/MRUserInfoManager.h"
#include "app/service/Utils.h"
#include "platform/foundation/ActivityLog.h"
#include "platform/foundation/NSFileManager.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "tests/app/service/AppServiceTestSupport.h"

#include <gtest/gtest.h>

namespace {

class SessionTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetSession();
        token_ = NSNotificationCenter::defaultCenter()->addObserverForName(
            kNotificationUserStatusChanged, nullptr, [this](const NSNotification& n) {
                const auto* flag = static_cast<const Value*>(n.object.get());
                posted_.push_back(flag && flag->boolValue());
            });
    }
    void TearDown() override {
        NSNotificationCenter::defaultCenter()->removeObserver(token_);
        resetSession();
    }
    bool fileInDocuments(const std::string& name) const {
        return NSFileManager::defaultManager()->fileExistsAtPath(sandbox_.documents() + "/" + name);
    }
    static MRUserInfoManager& manager() { return *MRUserInfoManager::sharedMRUserInfoManager(); }
    static MRUserInfo& user() { return *MRUserInfo::sharedMRUserInfo(); }

    TemporarySandbox sandbox_;
    NSNotificationCenter::ObserverToken token_;
    std::vector<bool> posted_;
};

const Value kReply = Value::dict({{"code", 200},
                                  {"message", "登录成功"},
                                  {"useraccounts", "13800000000"},
                                  {"usersign", "0123456789abcdef0123456789abcdef"},
                                  {"nickname", "小明"},
                                  {"photo", "http://127.0.0.1/photos/1.jpg"},
                                  {"email", "ming@example.cn"}});

TEST_F(SessionTest, SignInFillsTheRecordStoresTheReplyAndAnnouncesIt) {
    manager().setupDefaultUser(kReply);
    EXPECT_TRUE(user().isAreadyLoggin());
    EXPECT_EQ(user().useraccounts(), "13800000000");
    EXPECT_EQ(user().usersign(), "0123456789abcdef0123456789abcdef");
    EXPECT_EQ(user().nickname(), "小明");
    EXPECT_EQ(user().email(), "ming@example.cn");
    EXPECT_EQ(posted_, std::vector<bool>{true});
    EXPECT_EQ(Utils::loadDataFrom(kUserInfoArchiveName), kReply);
    EXPECT_TRUE(fileInDocuments("MRUserInfo"));  // shared by all accounts
}

TEST_F(SessionTest, StartUpRestoresAStoredSessionOrStaysSignedOut) {
    manager().setupDefaultUser(Utils::loadDataFrom(kUserInfoArchiveName));
    EXPECT_FALSE(user().isAreadyLoggin());
    EXPECT_TRUE(posted_.empty());

    // An archive that is not a dictionary restores nothing either.
    Utils::saveDataTo(Value("garbage"), kUserInfoArchiveName);
    manager().setupDefaultUser(Utils::loadDataFrom(kUserInfoArchiveName));
    EXPECT_FALSE(user().isAreadyLoggin());
    EXPECT_TRUE(posted_.empty());

    Utils::saveDataTo(kReply, kUserInfoArchiveName);
    manager().setupDefaultUser(Utils::loadDataFrom(kUserInfoArchiveName));
    EXPECT_TRUE(user().isAreadyLoggin());
    EXPECT_EQ(user().useraccounts(), "13800000000");
    EXPECT_EQ(posted_, std::vector<bool>{true});
    EXPECT_EQ(Utils::loadDataFrom(kUserInfoArchiveName), kReply);
}

TEST_F(SessionTest, ASignInWithoutAnAccountIsRefused) {
    manager().setupDefaultUser(kReply);
    manager().userLogout();
    posted_.clear();
    for (const Value& account : {Value(), Value(""), Value(Value::array())}) {
        Value reply = kReply;
        if (account.isNull()) reply.removeObjectForKey("useraccounts");
        else reply.setObjectForKey(account, "useraccounts");
        EXPECT_FALSE(manager().setupDefaultUser(reply)) << account.description();
        EXPECT_FALSE(user().isAreadyLoggin());
        EXPECT_EQ(user().useraccounts(), "");
        EXPECT_TRUE(Utils::loadDataFrom(kUserInfoArchiveName).isNull());
    }
    EXPECT_TRUE(posted_.empty());
    EXPECT_TRUE(manager().setupDefaultUser(kReply));
}

// The terminal's line for a refused sign-in carries the service's words.
TEST_F(SessionTest, ARefusedSignInSaysWhatTheServiceAnswered) {
    std::vector<std::string> lines;
    setActivityLogSink([&lines](const std::string& line) { lines.push_back(line); });
    const struct {
        Value reply;
        const char* line;
    } cases[] = {
        {Value::dict({{"code", 200}, {"message", "账号或密码错误"}}), "error: not signed in: 账号或密码错误"},
        {Value::dict({{"code", 200}}), "error: not signed in: the reply names no account"},
    };
    for (const auto& c : cases) {
        lines.clear();
        EXPECT_FALSE(manager().setupDefaultUser(c.reply));
        EXPECT_EQ(lines, std::vector<std::string>{c.line});
    }
    setActivityLogSink(nullptr);
}

TEST_F(SessionTest, NicknameAndPhotoStoreTheSessionTheEmailDoesNot) {
    manager().setupDefaultUser(kReply);
    user().setEmail("new@example.cn");
    EXPECT_EQ(Utils::loadDataFrom(kUserInfoArchiveName)["email"].text(), "ming@example.cn");
    user().setNickname("阿明");
    const Value stored = Utils::loadDataFrom(kUserInfoArchiveName);
    EXPECT_EQ(stored["nickname"].text(), "阿明");
    EXPECT_EQ(stored["email"].text(), "new@example.cn");
    EXPECT_TRUE(stored["isAreadyLoggin"].boolValue());

    // The stored fields restore the same way as a reply.
    resetSession();
    manager().setupDefaultUser(stored);
    EXPECT_EQ(user().nickname(), "阿明");
    EXPECT_EQ(user().usersign(), "0123456789abcdef0123456789abcdef");

    // A later sign-in without "photo" keeps the earlier photo.
    manager().setupDefaultUser(Value::dict({{"useraccounts", "13900000000"}, {"usersign", "t2"}}));
    EXPECT_EQ(user().photo(), "http://127.0.0.1/photos/1.jpg");
}

TEST_F(SessionTest, LogOutSignsOutEveryTimeAndDeletesTheSession) {
    manager().setupDefaultUser(kReply);
    posted_.clear();
    manager().userLogout();
    manager().userLogout();
    EXPECT_EQ(posted_, (std::vector<bool>{false, false}));
    EXPECT_FALSE(user().isAreadyLoggin());
    EXPECT_EQ(user().useraccounts(), "");
    EXPECT_TRUE(Utils::loadDataFrom(kUserInfoArchiveName).isNull());
}

TEST_F(SessionTest, ArchivesArePerAccountExceptTheSharedOnes) {
    struct Case {
        const char* account;  // nullptr: signed out
        const char* archive;
        const char* file;
    };
    const Case cases[] = {
        {nullptr, "holdlook", "holdlook"},
        {"A", "holdlook", "Aholdlook"},
        {"A", "guide", "guide"},
        {"A", "MRUserInfo", "MRUserInfo"},
        {"A", "download", "Adownload"},
        // The account is the server's text: it cannot leave Documents or
        // name another account's file.
        {"../../etc/x", "holdlook",
         "%2E%2E%2F%2E%2E%2Fetc%2Fx"
         "holdlook"},
        {"ming@example.cn", "holdlook",
         "ming@example%2Ecn"
         "holdlook"},
    };
    for (const Case& c : cases) {
        resetSession();
        if (c.account) {
            user().setUseraccounts(c.account);
            user().setIsAreadyLoggin(true);
        }
        EXPECT_EQ(Utils::archiveFileName(c.archive), c.file);
        const Value list = Value::array({"v1", "v2"});
        Utils::saveDataTo(list, c.archive);
        EXPECT_TRUE(fileInDocuments(c.file)) << c.file;
        EXPECT_EQ(Utils::loadDataFrom(c.archive), list);
        Utils::deleteDataFile(c.archive);
        EXPECT_FALSE(fileInDocuments(c.file)) << c.file;
    }
    // Nothing escaped the sandbox's Documents folder.
    EXPECT_EQ(NSFileManager::defaultManager()->contentsOfDirectoryAtPath(sandbox_.documents()).size(), 0u);

    // Signed in as A and signed out, the lists are separate files.
    resetSession();
    Utils::saveDataTo(Value("signed out"), "holdlook");
    user().setUseraccounts("A");
    user().setIsAreadyLoggin(true);
    EXPECT_TRUE(Utils::loadDataFrom("holdlook").isNull());
    // Deleting what is not there leaves an archive of nothing.
    Utils::deleteDataFile("holdlook");
    EXPECT_TRUE(fileInDocuments("Aholdlook"));
    EXPECT_TRUE(Utils::loadDataFrom("holdlook").isNull());
}

}  // namespace
