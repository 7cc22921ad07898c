// The sign-in container, presented modally over whatever screen asked for
// it: the login form (account and password) or the registration form
// (account with the code button, code, password, confirmation), switched by
// the right bar button. Both forms sign the user in through "logon" or
// "reg"; a reply that carries "useraccounts" becomes the session, any other
// shows its "message". The password goes only into the request's form body
// and is never logged or kept once the container is gone.
#pragma once

#include "app/account/InputFields.h"
#include "app/frame/VornBaseViewController.h"
#include "app/social/SdkUserModel.h"
#include "platform/foundation/Value.h"

#include <functional>
#include <memory>
#include <string>

class MRUserInfo;
class UIButton;

// Roles of the input rows (their view tags).
enum : long {
    kAccountRowTag = 111,
    kVerifyCodeRowTag = 112,
    kPasswordRowTag = 113,
    kPasswordAgainRowTag = 114,
    kLoginButtonTag = 115,
};

using SuccessLoginBlock = std::function<void(const std::shared_ptr<MRUserInfo>& user)>;

// What both forms share: the captured texts by row tag, the text-change
// observation of their own fields, and the composing rule of the Chinese
// keyboard.
class AccountFormView : public UIView, public UITextFieldDelegate {
public:
    explicit AccountFormView(CGRect frame) : UIView(frame) {}
    ~AccountFormView() override;

    const std::string& usernameText() const { return usernameText_; }
    const std::string& verifyCodeText() const { return verifyCodeText_; }
    const std::string& passwordText() const { return passwordText_; }
    const std::string& verifyPwText() const { return verifyPwText_; }

    void textfieldDidChangeHandle(const NSNotification& notification);
    // Stores the row's text by its tag, then sets the button by the rule.
    void checkTextField(UITextField& field);
    // Whether the form may be sent with what it holds.
    virtual bool formIsComplete() const = 0;
    virtual LoginRegisterButton* actionButton() const = 0;

protected:
    void observe(const std::shared_ptr<RegisterInputTextField>& row);
    void stopObserving();
    // A sign-in reply: the session when it holds "useraccounts", else its
    // "message" for 2 seconds on the form's superview.
    bool takeSignInReply(const Value& reply);

    std::string usernameText_, verifyCodeText_, passwordText_, verifyPwText_;
    std::vector<std::weak_ptr<RegisterInputTextField>> rows_;
};

class LoginOrQuickLoginContentView : public AccountFormView {
public:
    explicit LoginOrQuickLoginContentView(CGRect frame) : AccountFormView(frame) {}
    static std::shared_ptr<LoginOrQuickLoginContentView>
    loginOrQuickLoginContentViewFrameForgetBtnBlockSuccessLoginBlock(bool isQuick, CGRect frame,
                                                                     std::function<void()> forgetBtnBlock,
                                                                     SuccessLoginBlock successLoginBlock);

    const std::shared_ptr<UIView>& normalLoginView();
    void loginMethod();
    void normalLoginMethodSuccessFail();
    void clickMethod();
    static std::shared_ptr<UIButton> flatButtonFrame(const std::string& title, CGRect frame);

    bool formIsComplete() const override;
    LoginRegisterButton* actionButton() const override { return loginButton_.get(); }
    const std::shared_ptr<RegisterInputTextField>& accountRow() const { return accountRow_; }
    const std::shared_ptr<RegisterInputTextField>& passwordRow() const { return passwordRow_; }
    const std::shared_ptr<LoginRegisterButton>& loginButton() const { return loginButton_; }
    const std::shared_ptr<UIButton>& forgetButton() const { return forgetButton_; }

private:
    void generateSubViews();

    std::shared_ptr<UIView> normalLoginView_;
    std::shared_ptr<RegisterInputTextField> accountRow_, passwordRow_;
    std::shared_ptr<LoginRegisterButton> loginButton_;
    std::shared_ptr<UIButton> forgetButton_;
    std::function<void()> forgetBtnBlock_;
    SuccessLoginBlock successLoginBlock_;
};

class RegisterContentView : public AccountFormView {
public:
    explicit RegisterContentView(CGRect frame) : AccountFormView(frame) {}
    static std::shared_ptr<RegisterContentView>
    registerContentViewFrameSuccessLoginBlock(CGRect frame, SuccessLoginBlock successLoginBlock);

    const std::shared_ptr<RegisterInputTextField>& phoneTextField();
    const std::shared_ptr<RegisterInputTextField>& verifyTextField();
    const std::shared_ptr<RegisterInputTextField>& passwordTextField();
    const std::shared_ptr<RegisterInputTextField>& verifyPwTextField();
    const std::shared_ptr<LoginRegisterButton>& loginRegisterButton();

    void clickRegistButton();
    void registerMethodSuccessFail();
    bool textFieldShouldReturn(UITextField& textField) override;

    bool formIsComplete() const override;
    LoginRegisterButton* actionButton() const override { return loginRegisterButton_.get(); }

private:
    std::shared_ptr<RegisterInputTextField> row(std::shared_ptr<RegisterInputTextField>& slot, unsigned long type,
                                                CGFloat y, long tag, bool rule);

    std::shared_ptr<RegisterInputTextField> phoneTextField_, verifyTextField_, passwordTextField_, verifyPwTextField_;
    std::shared_ptr<LoginRegisterButton> loginRegisterButton_;
    SuccessLoginBlock successLoginBlock_;
};

// The strip of social-platform sign-in buttons. Built on request and not
// placed on screen: no action of the web service turns a platform's user
// into a session.
class ThirdPartLogin : public UIView {
public:
    using ResultBlock = std::function<void(const SdkUserModel& user, bool success, int platform)>;
    explicit ThirdPartLogin(CGRect frame) : UIView(frame) {}
    static std::shared_ptr<ThirdPartLogin> thirdPartLoginFrameSuccesBlock(CGRect frame, ResultBlock block);
    void setupButtons(const std::vector<std::string>& imageNames);
    void clickMethod(const std::shared_ptr<UIControl>& sender);

private:
    ResultBlock thirdPartLoginSucessBlock_;
};

class RegisterLoginRootViewController : public VornBaseViewController {
public:
    static std::shared_ptr<RegisterLoginRootViewController> registerLoginRootViewControllerType(unsigned long type);

    unsigned long vcType() const { return vcType_; }
    void setVcType(unsigned long type);
    std::string navTitle() const { return vcType_ != 0 ? "注册" : "登录"; }

    void viewDidLoad() override;
    void switchContentView(unsigned long type);
    void clickSwitchContentView(const std::shared_ptr<UIControl>& sender);
    void dismissVC();
    void jump2FindPwdVC();
    // A platform's user: the parameters a session exchange would take; nothing is sent.
    Value thirdPartLoginIsLoginThirdPartType(const SdkUserModel& user, bool isLogin, int type);

    const std::shared_ptr<LoginOrQuickLoginContentView>& loginOrQuickLoginContentView();
    const std::shared_ptr<RegisterContentView>& registerContentView();
    const std::shared_ptr<ThirdPartLogin>& thirdPartLogin();
    const std::shared_ptr<UIButton>& switchButton() const { return switchButton_; }

    static std::shared_ptr<UIButton> flatButtonSelectedTitleFrame(const std::string& title,
                                                                  const std::string& selectedTitle, CGRect frame);

private:
    void setupNavigationItem();
    void loginSucceeded();

    unsigned long vcType_ = 0;
    std::shared_ptr<LoginOrQuickLoginContentView> loginView_;
    std::shared_ptr<RegisterContentView> registerView_;
    std::shared_ptr<ThirdPartLogin> thirdPartLogin_;
    std::shared_ptr<UIButton> switchButton_;
};
