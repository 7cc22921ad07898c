// The input rows of the account screens and their two buttons:
// RegisterInputTextField (icon and text field, four kinds), the
// verification-code button CountDownButton with its 90-second countdown on
// a main-run-loop timer, and LoginRegisterButton, the wide action button.
//
// The countdown keeps going while the application is away: the moment it
// stops being active is written under "lastExitTimeStamp" and the time away
// is taken off the count when it is active again.
#pragma once

#include "platform/foundation/NSNotificationCenter.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UITextField.h"

#include <memory>
#include <optional>
#include <string>

class NSTimer;
class UIImageView;

inline constexpr const char* kLastExitTimeStampKey = "lastExitTimeStamp";

// Account row kinds.
enum : unsigned long {
    kInputAccount = 0,
    kInputVerifyCode = 1,
    kInputPassword = 2,
    kInputPasswordAgain = 3,
};

class LoginRegisterButton : public UIButton {
public:
    LoginRegisterButton() : UIButton(UIButtonTypeCustom) {}
    static std::shared_ptr<LoginRegisterButton> loginRegisterButtonFrameTitle(CGRect frame, const std::string& title);
    bool isDisabled() const { return isDisabled_; }
    void setIsDisabled(bool disabled);

private:
    bool isDisabled_ = false;
};

class CountDownButton : public UIButton {
public:
    CountDownButton() : UIButton(UIButtonTypeCustom) {}
    ~CountDownButton() override;
    static std::shared_ptr<CountDownButton> buttonWithTypeFrame(CGRect frame);

    void startCountSec(double seconds);
    void setMustringTitle(const std::string& text);
    void setCountingSeconds(int seconds);
    // 0 "获取验证码", 1 "重新发送"; only while no countdown runs.
    void changeButtonStatus(int status);
    void recordLeftSecond(const NSNotification&);
    void setCountTime(const NSNotification&);

    // Seconds left; nothing or 0 when no countdown runs.
    std::optional<double> seconds() const { return seconds_; }
    const std::shared_ptr<NSTimer>& timer() const { return timer_; }

private:
    void countSeconds();
    void stopTimer();

    std::optional<double> seconds_;
    std::shared_ptr<NSTimer> timer_;
};

class RegisterInputTextField : public UIView, public UITextFieldDelegate {
public:
    explicit RegisterInputTextField(CGRect frame) : UIView(frame) {}
    // delegate: the field's delegate; null makes the row its own.
    static std::shared_ptr<RegisterInputTextField>
    registerInputTextFieldTypeFrameTextFieldDelegate(unsigned long type, CGRect frame,
                                                     const std::shared_ptr<UITextFieldDelegate>& delegate);

    unsigned long inputTextFieldType() const { return type_; }
    const std::shared_ptr<UIImageView>& iconImage() const { return iconImage_; }
    const std::shared_ptr<UITextField>& inputTextField();
    const std::shared_ptr<CountDownButton>& countDownButton();
    std::string placeHolder() const;
    void setCountDtn();
    void postVerifyRequest();

    bool textFieldShouldReturn(UITextField& textField) override;

    // The kind's icon, placeholder, keyboard and secure entry.
    static const char* iconNameForType(unsigned long type);
    static const char* placeHolderForType(unsigned long type);

private:
    unsigned long type_ = 0;
    std::shared_ptr<UIImageView> iconImage_;
    std::shared_ptr<UITextField> inputTextField_;
    std::shared_ptr<CountDownButton> countDownButton_;
};

// The colours the account screens share.
std::shared_ptr<UIColor> accountRGB(int red, int green, int blue);
// The icon and title of a list row: the icon at its image's size (25 x 25
// on an iPad, the title then 100·s wide), both centred on the row's
// middle at 22·s.
void placeRowIconAndTitle(UIImageView& icon, UIView& title, CGFloat s);
// Whether the text names an account: a mobile number or an e-mail address.
bool isAccountText(const std::string& text);
