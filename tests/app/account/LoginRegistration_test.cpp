// Sign-in and registration through the container's forms, against the
// stand-in service: the button rule, the composing rule of the Chinese
// keyboard, a registration with the code the service sent, a wrong
// password, and a sign-in that stores the session and rebuilds the
// download list.
#include "app/account/RegisterLoginRootViewController.h"
#include "app/download/DownloadManager.h"
#include "app/frame/VornNavitationBar.h"
#include "app/service/Utils.h"
#include "platform/foundation/Sandbox.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UITextFieldTextInput.h"
#include "tests/app/account/AccountFixture.h"

#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

using accounttest::AccountTest;

class LoginTest : public AccountTest {
protected:
    std::shared_ptr<RegisterLoginRootViewController> open(unsigned long type) {
        return present(RegisterLoginRootViewController::registerLoginRootViewControllerType(type));
    }
    static std::shared_ptr<UITextField> field(const std::shared_ptr<RegisterInputTextField>& row) {
        return row->inputTextField();
    }
    // Every file of the sandbox that holds the text.
    static std::vector<std::string> filesHolding(const std::string& text) {
        std::vector<std::string> found;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(Sandbox::rootPath())) {
            if (!entry.is_regular_file()) continue;
            std::ifstream in(entry.path(), std::ios::binary);
            const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
            if (bytes.find(text) != std::string::npos) found.push_back(entry.path().string());
        }
        return found;
    }
};

TEST_F(LoginTest, LoginButtonFollowsAccountAndPasswordRule) {
    struct Case {
        const char* account;
        const char* password;
        bool enabled;
    };
    const Case cases[] = {
        {"13800138000", "12345", false},            // five characters
        {"13800138000", "123456", true},            // the sixth enables it
        {"fan@example.com", "密码密码密码", true},  // counted in characters, not bytes
        {"1380013800", "123456", false},            // ten digits: neither phone nor e-mail
        {"fan@example", "123456", false},          {"", "123456", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.account) + " / " + c.password);
        auto login = open(0);
        auto form = login->loginOrQuickLoginContentView();
        type(field(form->accountRow()), c.account);
        type(field(form->passwordRow()), c.password);
        EXPECT_EQ(!form->loginButton()->isDisabled(), c.enabled);
        EXPECT_EQ(form->loginButton()->isUserInteractionEnabled(), c.enabled);
        // Nothing typed here reaches the registration form.
        EXPECT_TRUE(login->registerContentView()->loginRegisterButton()->isDisabled());
        login->dismissVC();
        settleTransitions();
    }
}

TEST_F(LoginTest, ComposedTextCountsOnlyOnceCommitted) {
    auto login = open(0);
    auto form = login->loginOrQuickLoginContentView();
    type(field(form->accountRow()), "13800138000");
    auto password = field(form->passwordRow());
    type(password, "12345");
    UITextInputMode::setCurrentInputModePrimaryLanguage("zh-Hans");
    password->setMarkedText("ni");
    clock_->settle();
    EXPECT_TRUE(form->loginButton()->isDisabled());
    EXPECT_EQ(form->passwordText(), "12345");
    password->unmarkText();
    clock_->settle();
    UITextInputMode::setCurrentInputModePrimaryLanguage("en-US");
    EXPECT_EQ(form->passwordText(), "12345ni");
    EXPECT_FALSE(form->loginButton()->isDisabled());
}

TEST_F(LoginTest, RegistrationThenSignInAsAUserDoesIt) {
    const std::string account = "13912345678", password = "secret-42";
    auto container = open(1);
    EXPECT_EQ(container->bar()->titleLabel()->text(), "注册");
    EXPECT_TRUE(container->switchButton()->isSelected());
    auto form = container->registerContentView();
    type(field(form->phoneTextField()), account);
    tap(form->phoneTextField()->countDownButton());
    waitForReplies();
    const std::string code = outboxCode(account);
    ASSERT_FALSE(code.empty());
    type(field(form->verifyTextField()), code);
    type(field(form->passwordTextField()), password);
    // Same length, different text: enabled, but refused on the device.
    type(field(form->verifyPwTextField()), "secret-43");
    ASSERT_FALSE(form->loginRegisterButton()->isDisabled());
    tap(form->loginRegisterButton());
    EXPECT_EQ(toasts().back(), "两次输入密码不一致");
    EXPECT_EQ(NetWorkUtil::requestsUnderWay(), 0u);
    EXPECT_FALSE(MRUserInfo::sharedMRUserInfo()->isAreadyLoggin());
    clock_->advance(1);  // the toast goes

    field(form->verifyPwTextField())->setText("");
    type(field(form->verifyPwTextField()), password);
    tap(form->loginRegisterButton());
    settleTransitions();
    auto user = MRUserInfo::sharedMRUserInfo();
    ASSERT_TRUE(user->isAreadyLoggin());
    EXPECT_EQ(user->useraccounts(), account);
    EXPECT_FALSE(delegate_->tabbarVC()->presentedViewController());

    // Signed out again, then in through the login form: first a wrong
    // password (the service's message; the container stays), then the right one.
    MRUserInfoManager::sharedMRUserInfoManager()->userLogout();
    auto stale = std::make_shared<DownloadModel>();
    stale->setVideoName("stale");
    stale->setVideocode("s1");
    DownloadManager::sharedDownloadManager()->model_array_list().push_back(stale);
    auto login = open(0);
    auto loginForm = login->loginOrQuickLoginContentView();
    type(field(loginForm->accountRow()), account);
    type(field(loginForm->passwordRow()), "wrong-password");
    tap(loginForm->loginButton());
    settleTransitions();
    EXPECT_EQ(toasts().back(), "账号或密码错误");
    EXPECT_FALSE(MRUserInfo::sharedMRUserInfo()->isAreadyLoggin());
    EXPECT_EQ(delegate_->tabbarVC()->presentedViewController(), login);
    clock_->advance(2);

    auto passwordField = field(loginForm->passwordRow());
    passwordField->setText("");
    type(passwordField, password);
    // A code-200 reply with an empty account signs nobody in.
    reshapeReply("logon", "useraccounts", R"("")");
    tap(loginForm->loginButton());
    settleTransitions();
    EXPECT_FALSE(MRUserInfo::sharedMRUserInfo()->isAreadyLoggin());
    EXPECT_EQ(delegate_->tabbarVC()->presentedViewController(), login);
    resetFaults();
    clock_->advance(2);

    tap(loginForm->loginButton());
    settleTransitions();
    EXPECT_TRUE(MRUserInfo::sharedMRUserInfo()->isAreadyLoggin());
    EXPECT_FALSE(Utils::loadDataFrom(kUserInfoArchiveName).isNull());
    EXPECT_FALSE(delegate_->tabbarVC()->presentedViewController());
    // The download list was rebuilt for the signed-in account.
    for (const auto& m : DownloadManager::sharedDownloadManager()->model_array_list()) EXPECT_NE(m->videocode(), "s1");
    // The password is kept nowhere on the device.
    EXPECT_TRUE(filesHolding(password).empty());
}

TEST_F(LoginTest, SwitchingFormsKeepsWhatWasTyped) {
    auto container = open(0);
    auto login = container->loginOrQuickLoginContentView();
    type(field(login->accountRow()), "13800138000");
    tap(container->switchButton());
    EXPECT_EQ(container->vcType(), 1u);
    EXPECT_TRUE(login->isHidden());
    EXPECT_FALSE(container->registerContentView()->isHidden());
    EXPECT_EQ(container->bar()->titleLabel()->text(), "注册");
    tap(container->switchButton());
    EXPECT_EQ(container->vcType(), 0u);
    EXPECT_EQ(field(login->accountRow())->text(), "13800138000");
    EXPECT_EQ(container->bar()->titleLabel()->text(), "登录");
}

}  // namespace
