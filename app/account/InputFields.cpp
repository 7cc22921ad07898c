#include "app/account/InputFields.h"

#include "app/account/AccountToast.h"
#include "app/service/NetWorkUtil.h"
#include "app/service/ServiceActions.h"
#include "app/service/Utils.h"
#include "app/service/VornUnit.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/dispatch/NSTimer.h"
#include "platform/foundation/NSDate.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/foundation/StringFormat.h"
#include "platform/uikit/NSAttributedString.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIColor.h"
#include "platform/uikit/UIDevice.h"
#include "platform/uikit/UIFont.h"
#include "platform/uikit/UIImage.h"
#include "platform/uikit/UIImageView.h"

#include <cmath>

std::shared_ptr<UIColor> accountRGB(int red, int green, int blue) {
    return UIColor::colorWithRedGreenBlueAlpha(red / 255.0, green / 255.0, blue / 255.0, 1);
}

void placeRowIconAndTitle(UIImageView& icon, UIView& title, CGFloat s) {
    if (icon.image()) {
        CGRect f = icon.frame();
        f.size = icon.image()->size();
        icon.setFrame(f);
    }
    if (UIDevice::currentDevice()->userInterfaceIdiom() == UIUserInterfaceIdiomPad) {
        icon.setFrame(CGRectMake(15, 20, 25, 25));
        title.setFrame(CGRectMake(15 + 25 + 10, 11, 100 * s, 30));
    }
    icon.setCenter(CGPointMake(icon.center().x, 22 * s));
}

bool isAccountText(const std::string& text) {
    return !VornUnit::isNilString(text) && (Utils::isMobileNumber(text) || Utils::validateEmail(text));
}

// LoginRegisterButton

std::shared_ptr<LoginRegisterButton> LoginRegisterButton::loginRegisterButtonFrameTitle(CGRect frame,
                                                                                        const std::string& title) {
    auto button = std::make_shared<LoginRegisterButton>();
    button->setFrame(frame);
    button->setTitleForState(title, UIControlStateNormal);
    button->setIsDisabled(true);
    button->layer()->setCornerRadius(7);
    button->layer()->setMasksToBounds(true);
    return button;
}

void LoginRegisterButton::setIsDisabled(bool disabled) {
    isDisabled_ = disabled;
    setUserInteractionEnabled(!disabled);
    setBackgroundColor(disabled ? accountRGB(116, 187, 240) : accountRGB(6, 131, 240));
    setTitleColorForState(UIColor::whiteColor(), UIControlStateNormal);
}

// CountDownButton

namespace {

constexpr const char* kGetCodeTitle = "获取验证码";
constexpr const char* kSendAgainTitle = "重新发送";

NSAttributedString whiteTitle(const std::string& text) {
    NSTextAttributes attributes;
    attributes.font = UIFont::systemFontOfSize(13);
    attributes.foregroundColor = UIColor::whiteColor();
    return NSAttributedString(text, attributes);
}

}  // namespace

std::shared_ptr<CountDownButton> CountDownButton::buttonWithTypeFrame(CGRect frame) {
    auto button = std::make_shared<CountDownButton>();
    button->setFrame(frame);
    button->setTitleColorForState(UIColor::whiteColor(), UIControlStateNormal);
    button->changeButtonStatus(0);
    return button;
}

CountDownButton::~CountDownButton() {
    NSNotificationCenter::defaultCenter()->removeObserver(this);
    if (timer_) timer_->invalidate();
}

void CountDownButton::setMustringTitle(const std::string& text) {
    setAttributedTitleForState(whiteTitle(text), UIControlStateNormal);
    setBackgroundColor(accountRGB(157, 188, 17));
}

void CountDownButton::setCountingSeconds(int seconds) {
    setAttributedTitleForState(whiteTitle(NSString::stringWithFormat("%ds", seconds)), UIControlStateNormal);
    setBackgroundColor(UIColor::lightGrayColor());
}

void CountDownButton::changeButtonStatus(int status) {
    if (seconds_ && *seconds_ != 0) return;
    if (status == 0) setMustringTitle(kGetCodeTitle);
    else if (status == 1) setMustringTitle(kSendAgainTitle);
}

void CountDownButton::stopTimer() {
    if (timer_) timer_->invalidate();
    timer_.reset();
}

void CountDownButton::startCountSec(double seconds) {
    auto center = NSNotificationCenter::defaultCenter();
    center->removeObserver(this);
    stopTimer();
    std::weak_ptr<CountDownButton> weak = sharedAs<CountDownButton>();
    timer_ = NSTimer::scheduledTimerWithTimeInterval(
        1.0,
        [weak] {
            // The tick's work goes through the main queue, as each tick did.
            dispatch_async(dispatch_get_main_queue(), [weak] {
                if (auto self = weak.lock()) self->countSeconds();
            });
        },
        true);
    seconds_ = seconds;
    auto self = sharedAs<CountDownButton>();
    center->addObserver(self, &CountDownButton::recordLeftSecond, UIApplicationWillResignActiveNotification, nullptr);
    center->addObserver(self, &CountDownButton::setCountTime, UIApplicationDidBecomeActiveNotification, nullptr);
}

void CountDownButton::countSeconds() {
    if (!timer_) return;
    setUserInteractionEnabled(false);
    const double m = std::floor(seconds_.value_or(0));
    if (m - 1 > 0) {
        seconds_ = m - 1;
        setCountingSeconds(static_cast<int>(m - 1));
        return;
    }
    seconds_ = 0;
    stopTimer();
    setUserInteractionEnabled(true);
    setHighlighted(false);
    changeButtonStatus(1);
}

void CountDownButton::recordLeftSecond(const NSNotification&) {
    auto defaults = NSUserDefaults::standardUserDefaults();
    defaults->setObjectForKey(Value(NSDate::date().timeIntervalSince1970()), kLastExitTimeStampKey);
    defaults->synchronize();
}

void CountDownButton::setCountTime(const NSNotification&) {
    const double elapsed = NSDate::date().timeIntervalSince1970() -
                           NSUserDefaults::standardUserDefaults()->doubleForKey(kLastExitTimeStampKey);
    const double r = std::floor(seconds_.value_or(0));
    seconds_ = elapsed > r ? 0 : r - elapsed;
}

// RegisterInputTextField

const char* RegisterInputTextField::iconNameForType(unsigned long type) {
    switch (type) {
    case kInputAccount: return "img_regist_phone";
    case kInputVerifyCode: return "img_regist_smd";
    default: return "img_regist_password";
    }
}

const char* RegisterInputTextField::placeHolderForType(unsigned long type) {
    switch (type) {
    case kInputAccount: return "请输入手机号或邮箱地址";
    case kInputVerifyCode: return "输入验证码";
    case kInputPassword: return "设定至少6位密码";
    case kInputPasswordAgain: return "确认密码";
    default: return "";
    }
}

std::string RegisterInputTextField::placeHolder() const { return placeHolderForType(type_); }

std::shared_ptr<RegisterInputTextField> RegisterInputTextField::registerInputTextFieldTypeFrameTextFieldDelegate(
    unsigned long type, CGRect frame, const std::shared_ptr<UITextFieldDelegate>& delegate) {
    auto row = std::make_shared<RegisterInputTextField>(frame);
    row->type_ = type;
    row->setBackgroundColor(UIColor::whiteColor());
    const CGFloat W = frame.size.width, H = frame.size.height;

    auto image = UIImage::imageNamed(iconNameForType(type));
    row->iconImage_ = std::make_shared<UIImageView>(image);
    const CGSize size = image ? image->size() : CGSizeMake(0, 0);
    row->iconImage_->setFrame(CGRectMake(10, 12, size.width, size.height));
    row->iconImage_->setBackgroundColor(UIColor::whiteColor());
    row->addSubview(row->iconImage_);

    const CGFloat iconRight = 10 + size.width;
    auto field = row->inputTextField();
    field->setFrame(CGRectMake(iconRight + 10, 0, W - iconRight - 30, H));
    field->setBackgroundColor(UIColor::whiteColor());
    field->setTextColor(UIColor::blackColor());
    field->setFont(UIFont::systemFontOfSize(13));
    field->setPlaceholder(row->placeHolder());
    field->setTag(static_cast<long>(type));
    field->setClearButtonMode(UITextFieldViewModeWhileEditing);
    if (type == kInputVerifyCode) field->setKeyboardType(UIKeyboardTypeNumberPad);
    field->setReturnKeyType(UIReturnKeyDone);
    field->setTextAlignment(NSTextAlignmentLeft);
    if (delegate) field->setDelegate(delegate);
    else field->setDelegate(row);
    field->setSecureTextEntry(type == kInputPassword || type == kInputPasswordAgain);
    row->addSubview(field);
    return row;
}

const std::shared_ptr<UITextField>& RegisterInputTextField::inputTextField() {
    if (!inputTextField_) inputTextField_ = std::make_shared<UITextField>();
    return inputTextField_;
}

const std::shared_ptr<CountDownButton>& RegisterInputTextField::countDownButton() {
    if (countDownButton_) return countDownButton_;
    const CGFloat W = bounds().size.width, H = bounds().size.height;
    countDownButton_ = CountDownButton::buttonWithTypeFrame(CGRectMake(0, 5, W * 0.26, H - 10));
    addSubview(countDownButton_);
    VornUnit::adjustTargetInRighterPositionInViewSuspendHeight(countDownButton_, sharedAs<UIView>(), 10);
    VornUnit::addLeftLineForTargetWithColorWithLeftPenddingToEdgeLineHeight(countDownButton_, UIColor::lightGrayColor(),
                                                                            20, 0.5);
    countDownButton_->setBackgroundColor(accountRGB(157, 188, 17));
    countDownButton_->layer()->setCornerRadius(5);
    countDownButton_->layer()->setMasksToBounds(true);
    countDownButton_->addTargetActionForControlEvents(
        sharedAs<RegisterInputTextField>(), &RegisterInputTextField::postVerifyRequest, UIControlEventTouchUpInside);
    return countDownButton_;
}

void RegisterInputTextField::setCountDtn() { addSubview(countDownButton()); }

void RegisterInputTextField::postVerifyRequest() {
    inputTextField()->resignFirstResponder();
    const std::string account = inputTextField()->text();
    if (!isAccountText(account)) {
        showKeyWindowTextToast("手机号或邮箱格式不正确", 0.5);
        return;
    }
    countDownButton()->setMustringTitle("发送中");
    Value parameters = NetWorkUtil::defaultMD5TokenDictionary();
    parameters.setObjectForKey(account, "useraccounts");
    std::weak_ptr<CountDownButton> weak = countDownButton();
    NetWorkUtil::postJSONWithUrlParametersSuccessFailShowHud(
        serviceActionAddress(ServiceActions::SendMsg), parameters,
        [weak](const Value&) {
            if (auto button = weak.lock()) button->startCountSec(90);
        },
        [weak] {
            if (auto button = weak.lock()) button->setMustringTitle(kSendAgainTitle);
        },
        false, countDownButton());
}

bool RegisterInputTextField::textFieldShouldReturn(UITextField& textField) {
    textField.resignFirstResponder();
    return true;
}
