// The password screens: FindPwdViewController resets a forgotten password
// by verification code, with a 90-second countdown of its own on a dispatch
// timer; FindPwVC changes the signed-in user's password; and
// FindPasswordViewController, an empty shell that no screen opens.
//
// The reset screen's timer handler runs on a global queue. The seconds left
// are an atomic, since the main thread reads them when the screen goes, and
// every view change is sent to the main queue, where a change from a timer
// already cancelled is dropped.
#pragma once

#include "app/account/InputFields.h"
#include "app/frame/BaseViewController.h"
#include "app/frame/VornBaseViewController.h"
#include "platform/dispatch/DispatchSource.h"

#include <atomic>
#include <cstdint>

class FindPwdViewController : public UIViewController, public UITextFieldDelegate {
public:
    ~FindPwdViewController() override;
    void viewDidLoad() override;
    void viewWillDisappear(bool animated) override;
    void touchesBegan(const UITouchSet& touches, UIEvent* event) override;

    void makeui();
    void textFieldDidChange();
    void getRegister();
    void requestGetRegister();
    void commontResquest();
    void dismissVC();

    const std::shared_ptr<UITextField>& phoneTextField() const { return phoneTextField_; }
    const std::shared_ptr<UITextField>& regisTextField() const { return regisTextField_; }
    const std::shared_ptr<UITextField>& passWordTextField() const { return passWordTextField_; }
    const std::shared_ptr<UITextField>& regisPWTextField() const { return regisPWTextField_; }
    const std::shared_ptr<UIButton>& getRegisterBtn() const { return getRegisterBtn_; }
    const std::shared_ptr<UIButton>& commontBtn() const { return commontBtn_; }
    std::int32_t timeOut() const { return timeOut_.load(); }
    bool isCounting() const { return timer_ != nullptr; }

private:
    void startCountdown();
    void stopCountdown();
    // Runs on the timer's queue.
    void timerFired(std::uint64_t generation);
    std::shared_ptr<UITextField> makeField(CGRect frame, const char* icon, const char* placeholder, bool secure);

    std::shared_ptr<UITextField> phoneTextField_, regisTextField_, passWordTextField_, regisPWTextField_;
    std::shared_ptr<UIButton> getRegisterBtn_, commontBtn_;
    dispatch_source_t timer_;
    std::atomic<std::int32_t> timeOut_{0};
    // Which timer the main queue's title changes belong to.
    std::atomic<std::uint64_t> generation_{0};
};

class FindPwVC : public BaseViewController {
public:
    void viewDidLoad() override;
    void clickRegistButton();

    const std::shared_ptr<RegisterInputTextField>& passwordTextField() const { return passwordTextField_; }
    const std::shared_ptr<RegisterInputTextField>& verifyPwTextField() const { return verifyPwTextField_; }
    const std::shared_ptr<LoginRegisterButton>& loginRegisterButton() const { return loginRegisterButton_; }

private:
    std::shared_ptr<RegisterInputTextField> passwordTextField_, verifyPwTextField_;
    std::shared_ptr<LoginRegisterButton> loginRegisterButton_;
};

class FindPasswordViewController : public VornBaseViewController {
public:
    void viewDidLoad() override;
    void makeui() {}
    const std::shared_ptr<UIView>& normalLoginView() const { return normalLoginView_; }

private:
    std::shared_ptr<UIView> normalLoginView_;
};
