/*
 * Builds the password screens in code and sends their forms to the service. On the reset screen,
 * each edit re-evaluates whether the confirm button accepts taps, a successful code request starts
 * the countdown, and an accepted reset dismisses the screen. The countdown ticks on a global queue
 * and passes its title changes to the main queue, tagged with a generation number that tells a
 * live timer from a cancelled one. The change screen posts the old and new passwords and pops
 * itself on success. Network callbacks hold the screens weakly, so a reply that arrives after a
 * screen has gone does nothing.
 */
#include "app/account/PasswordScreens.h"

#include "app/account/AccountToast.h"
#include "app/frame/VornNavitationBar.h"
#include "app/service/NetWorkUtil.h"
#include "app/service/ServiceActions.h"
#include "app/service/VornUnit.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/NSString.h"
#include "platform/foundation/StringFormat.h"
#include "platform/uikit/UIBarButtonItem.h"
#include "platform/uikit/UIColor.h"
#include "platform/uikit/UIFont.h"
#include "platform/uikit/UIImage.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UIScreen.h"

namespace {

// The button takes the size of its image. If the image cannot be loaded, no frame is set here and
// the caller has to give it one.
std::shared_ptr<UIButton> imageButton(const char* name) {
    auto button = UIButton::buttonWithType(UIButtonTypeCustom);
    auto image = UIImage::imageNamed(name);
    button->setImageForState(image, UIControlStateNormal);
    if (image) button->setFrame(CGRectMake(0, 0, image->size().width, image->size().height));
    return button;
}

// Draws a hairline inset 15 points on the left and running to the right edge: with W = 320 it
// starts at x = 15 and is 305 wide.
void addRule(const std::shared_ptr<UIView>& parent, CGFloat y, CGFloat W) {
    auto rule = std::make_shared<UIView>(CGRectMake(15, y, W - 15, 0.5));
    rule->setBackgroundColor(UIColor::lightGrayColor());
    parent->addSubview(rule);
}

}  // namespace

// FindPwdViewController

FindPwdViewController::~FindPwdViewController() {
    // Cancelling here stops the ticks of a countdown that is still running when the screen is
    // destroyed. The handler holds the screen weakly, so a running timer does not prevent this
    // destructor from being reached.
    if (timer_) dispatch_source_cancel(timer_);
}

void FindPwdViewController::viewDidLoad() {
    UIViewController::viewDidLoad();
    view()->setBackgroundColor(accountRGB(241, 241, 241));
    auto back = imageButton("nav_back");
    back->addTargetActionForControlEvents(sharedAs<FindPwdViewController>(), &FindPwdViewController::dismissVC,
                                          UIControlEventTouchUpInside);
    navigationItem().setLeftBarButtonItem(std::make_shared<UIBarButtonItem>(back));
    makeui();
}

// Makes one row of the form. The icon sits in a left view 20 points wider than itself and is
// centred in the 40-point height: a 16 by 20 icon gives a left view 36 wide with the icon at (10,
// 10). Every field made here reports edits to textFieldDidChange, which is what keeps the confirm
// button up to date.
std::shared_ptr<UITextField> FindPwdViewController::makeField(CGRect frame, const char* icon, const char* placeholder,
                                                              bool secure) {
    auto field = std::make_shared<UITextField>(frame);
    field->setBorderStyle(UITextBorderStyleNone);
    field->setBackgroundColor(UIColor::whiteColor());
    field->setDelegate(sharedAs<FindPwdViewController>());
    field->setFont(UIFont::systemFontOfSize(13));
    field->setPlaceholder(placeholder);
    field->setSecureTextEntry(secure);
    auto image = UIImage::imageNamed(icon);
    // A missing icon counts as size zero, which still leaves a 20-point margin before the text.
    const CGSize size = image ? image->size() : CGSizeMake(0, 0);
    auto left = std::make_shared<UIView>(CGRectMake(0, 0, size.width + 20, 40));
    auto iconView = std::make_shared<UIImageView>(image);
    iconView->setFrame(CGRectMake(10, (40 - size.height) / 2, size.width, size.height));
    left->addSubview(iconView);
    field->setLeftView(left);
    field->setLeftViewMode(UITextFieldViewModeAlways);
    field->addTargetActionForControlEvents(sharedAs<FindPwdViewController>(),
                                           &FindPwdViewController::textFieldDidChange, UIControlEventEditingChanged);
    return field;
}

// Lays the rows out by fixed offsets from the screen width. The four fields and both buttons are
// created here, so the methods that read them rely on this having run from viewDidLoad.
void FindPwdViewController::makeui() {
    const CGFloat W = UIScreen::mainScreen()->bounds().size.width;
    auto self = sharedAs<FindPwdViewController>();
    auto bar = std::make_shared<UIView>(CGRectMake(0, 74, W, 40));
    bar->setBackgroundColor(UIColor::whiteColor());
    view()->addSubview(bar);
    // The field stops 100 points short of the right edge to leave room for the code button: with W
    // = 320 the field covers 0 to 220 and the button 220 to 310.
    phoneTextField_ = makeField(CGRectMake(0, 0, W - 100, 40), "img_regist_phone", "请输入手机号或邮箱地址", false);
    bar->addSubview(phoneTextField_);

    getRegisterBtn_ = UIButton::buttonWithType(UIButtonTypeCustom);
    getRegisterBtn_->setFrame(CGRectMake(W - 100, 5, 90, 30));
    getRegisterBtn_->setTitleForState("获取验证码", UIControlStateNormal);
    getRegisterBtn_->titleLabel()->setFont(UIFont::systemFontOfSize(13));
    getRegisterBtn_->setBackgroundColor(accountRGB(157, 188, 17));
    getRegisterBtn_->layer()->setCornerRadius(5);
    getRegisterBtn_->layer()->setMasksToBounds(true);
    getRegisterBtn_->addTargetActionForControlEvents(self, &FindPwdViewController::getRegister,
                                                     UIControlEventTouchUpInside);
    bar->addSubview(getRegisterBtn_);

    addRule(view(), 113.5, W);
    regisTextField_ = makeField(CGRectMake(0, 114, W, 40), "img_regist_smd", "输入验证码", false);
    regisTextField_->setClearButtonMode(UITextFieldViewModeWhileEditing);
    view()->addSubview(regisTextField_);
    // Each rule occupies the last half point of the row above it, here 153.5 to 154, and is added
    // after that row's field; added earlier, it would be hidden by the field's white background.
    addRule(view(), 153.5, W);
    passWordTextField_ = makeField(CGRectMake(0, 154, W, 40), "img_regist_password", "设定至少6位密码", true);
    passWordTextField_->setClearButtonMode(UITextFieldViewModeWhileEditing);
    view()->addSubview(passWordTextField_);
    addRule(view(), 193.5, W);
    regisPWTextField_ = makeField(CGRectMake(0, 194, W, 40), "img_regist_password", "确认密码", true);
    regisPWTextField_->setClearButtonMode(UITextFieldViewModeWhileEditing);
    view()->addSubview(regisPWTextField_);

    commontBtn_ = UIButton::buttonWithType(UIButtonTypeCustom);
    commontBtn_->setFrame(CGRectMake(10, 274, W - 20, 40));
    commontBtn_->setTitleForState("确认", UIControlStateNormal);
    commontBtn_->setBackgroundColor(accountRGB(116, 187, 240));
    commontBtn_->layer()->setCornerRadius(7);
    commontBtn_->layer()->setMasksToBounds(true);
    // Starts off because the fields are empty; textFieldDidChange turns it on. Its pale blue is
    // the same colour that method uses for the not-ready state.
    commontBtn_->setUserInteractionEnabled(false);
    commontBtn_->addTargetActionForControlEvents(self, &FindPwdViewController::commontResquest,
                                                 UIControlEventTouchUpInside);
    view()->addSubview(commontBtn_);
}

// Runs on every edit of any of the four fields and recomputes the whole condition, so clearing one
// field switches the button off again. The two passwords are compared by length only: "abcdef" and
// "abcdeg" enable the button, and commontResquest catches the difference when it is tapped.
void FindPwdViewController::textFieldDidChange() {
    const std::string& password = passWordTextField_->text();
    const std::string& again = regisPWTextField_->text();
    const bool ready = isAccountText(phoneTextField_->text()) && !VornUnit::isNilString(regisTextField_->text()) &&
                       !VornUnit::isNilString(password) && NSString::length(password) >= 6 &&
                       !VornUnit::isNilString(again) && NSString::length(again) == NSString::length(password);
    commontBtn_->setUserInteractionEnabled(ready);
    commontBtn_->setBackgroundColor(ready ? accountRGB(6, 131, 240) : accountRGB(116, 187, 240));
}

// Checks the account text before anything is sent; a text that fails gets a toast and leaves the
// code button's title as it was.
void FindPwdViewController::getRegister() {
    phoneTextField_->resignFirstResponder();
    if (!isAccountText(phoneTextField_->text())) {
        showKeyWindowTextToast("手机号或邮箱格式不正确", 0.5);
        return;
    }
    requestGetRegister();
}

// The button's title tracks the request: it reads 发送中 at once, then either the countdown takes it
// over on success or it changes to 重新发送 on failure.
void FindPwdViewController::requestGetRegister() {
    getRegisterBtn_->setTitleForState("发送中", UIControlStateNormal);
    Value parameters = NetWorkUtil::defaultMD5TokenDictionary();
    parameters.setObjectForKey(phoneTextField_->text(), "useraccounts");
    std::weak_ptr<FindPwdViewController> weak = sharedAs<FindPwdViewController>();
    NetWorkUtil::postJSONWithUrlParametersSuccessFailShowHud(
        serviceActionAddress(ServiceActions::SendMsg), parameters,
        [weak](const Value&) {
            if (auto self = weak.lock()) self->startCountdown();
        },
        [weak] {
            if (auto self = weak.lock()) self->getRegisterBtn_->setTitleForState("重新发送", UIControlStateNormal);
        },
        true, sharedAs<FindPwdViewController>());
}

// Stopping first means at most one timer is current: a second successful request cancels the old
// countdown and starts again from 90.
void FindPwdViewController::startCountdown() {
    stopCountdown();
    timeOut_.store(90);
    // Taken after stopCountdown has already advanced the number. The first timer gets 2; a restart
    // moves it to 3 and then 4, so blocks queued by the first timer still carry 2 and are ignored.
    const std::uint64_t generation = ++generation_;
    timer_ = dispatch_source_create(DISPATCH_SOURCE_TYPE_TIMER, 0, 0,
                                    dispatch_get_global_queue(DISPATCH_QUEUE_PRIORITY_DEFAULT, 0));
    dispatch_source_set_timer(timer_, DISPATCH_TIME_NOW, NSEC_PER_SEC, 0);
    std::weak_ptr<FindPwdViewController> weak = sharedAs<FindPwdViewController>();
    // The screen owns the timer and the timer owns this handler, so a strong capture would be a
    // cycle that keeps the screen alive.
    dispatch_source_set_event_handler(timer_, [weak, generation] {
        if (auto self = weak.lock()) self->timerFired(generation);
    });
    // Dispatch sources are created suspended. The seconds, interval and handler are all set before
    // this call, because the first tick is due immediately.
    dispatch_resume(timer_);
}

// Advancing the generation matters as much as cancelling: cancelling prevents later ticks, but
// title changes already waiting on the main queue would still run. Calling this without a timer is
// harmless, and afterwards isCounting is false.
void FindPwdViewController::stopCountdown() {
    ++generation_;
    if (timer_) dispatch_source_cancel(timer_);
    timer_.reset();
}

// Shows the current value, then stores one less. The first tick reads 90, shows 90秒 and stores 89;
// the tick that reads 1 stores 0; the next one reads 0 and restores the button, about 90 seconds
// after the first.
void FindPwdViewController::timerFired(std::uint64_t generation) {
    std::weak_ptr<FindPwdViewController> weak = sharedAs<FindPwdViewController>();
    const std::int32_t left = timeOut_.load();
    if (left <= 0) {
        dispatch_async(dispatch_get_main_queue(), [weak, generation] {
            auto self = weak.lock();
            if (!self || self->generation_.load() != generation) return;
            // The timer is ended here, on the main queue, and not in the handler, so timer_ is
            // changed on the same thread as the rest of the screen's state.
            if (self->timer_) dispatch_source_cancel(self->timer_);
            self->timer_.reset();
            self->getRegisterBtn_->setTitleForState("获取验证码", UIControlStateNormal);
            self->getRegisterBtn_->setBackgroundColor(accountRGB(157, 188, 17));
        });
        return;
    }
    // Formatted before the hop and captured by value, so a block that runs late still shows its
    // own second even if timeOut_ has moved on.
    const std::string title = NSString::stringWithFormat("%d秒", left);
    timeOut_.store(left - 1);
    dispatch_async(dispatch_get_main_queue(), [weak, generation, title] {
        auto self = weak.lock();
        if (!self || self->generation_.load() != generation) return;
        self->getRegisterBtn_->setTitleForState(title, UIControlStateNormal);
        self->getRegisterBtn_->setBackgroundColor(UIColor::lightGrayColor());
    });
}

void FindPwdViewController::viewWillDisappear(bool animated) {
    UIViewController::viewWillDisappear(animated);
    // At zero seconds the countdown is left alone, since its next tick restores the button and
    // cancels the timer itself.
    if (timer_ && timeOut_.load() > 0) stopCountdown();
}

// A touch outside the fields closes the keyboard. Whichever field has focus is not tracked, so all
// four are asked; the null test covers a touch before makeui has created them.
void FindPwdViewController::touchesBegan(const UITouchSet&, UIEvent*) {
    for (const auto& field : {phoneTextField_, regisTextField_, passWordTextField_, regisPWTextField_})
        if (field) field->resignFirstResponder();
}

void FindPwdViewController::commontResquest() {
    // The button is enabled on equal lengths, so this is where the contents are compared, before
    // any request is made.
    if (passWordTextField_->text() != regisPWTextField_->text()) {
        showKeyWindowTextToast("两次密码输入不一致", 0.5);
        return;
    }
    Value parameters = NetWorkUtil::defaultMD5TokenDictionary();
    parameters.setObjectForKey(phoneTextField_->text(), "useraccounts");
    parameters.setObjectForKey(regisTextField_->text(), "messagecode");
    parameters.setObjectForKey(passWordTextField_->text(), "newpassword");
    std::weak_ptr<FindPwdViewController> weak = sharedAs<FindPwdViewController>();
    NetWorkUtil::postJSONWithUrlParametersSuccessFailShowHud(
        serviceActionAddress(ServiceActions::updatepwd), parameters,
        [weak](const Value& reply) {
            auto self = weak.lock();
            if (!self) return;
            // Reaching the success callback means a reply came, not that the reset was accepted.
            // The ok flag decides: when true the screen closes, otherwise the service's message is
            // shown and the typed fields stay for another try.
            const bool ok = reply["ok"].boolValue();
            showAccountToast(self->view()->superview(), ok ? std::string("更改成功") : reply["message"].stringValue(),
                             2, false, ToastStyle::plain);
            if (ok) self->dismissVC();
        },
        [] {}, true, sharedAs<FindPwdViewController>());
}

// When the screen sits inside a navigation controller, the dismissal is sent to that controller;
// otherwise the screen dismisses itself.
void FindPwdViewController::dismissVC() {
    auto presented = navigationController() ? std::static_pointer_cast<UIViewController>(navigationController())
                                            : sharedAs<UIViewController>();
    presented->dismissViewControllerAnimatedCompletion(true);
}

// FindPwVC

void FindPwVC::viewDidLoad() {
    BaseViewController::viewDidLoad();
    setCloseBtn("nav_back");
    setTitle("修改密码");
    view()->setBackgroundColor(accountRGB(241, 241, 241));
    const CGFloat W = view()->bounds().size.width;
    passwordTextField_ = RegisterInputTextField::registerInputTextFieldTypeFrameTextFieldDelegate(
        kInputPassword, CGRectMake(0, 41, W, 41), nullptr);
    VornUnit::addBottomLineForTargetWithColorWithLeftPenddingToEdgeLineHeight(passwordTextField_,
                                                                              UIColor::lightGrayColor(), 15, 0.5);
    passwordTextField_->setTag(113);
    passwordTextField_->inputTextField()->setPlaceholder("旧密码");
    view()->addSubview(passwordTextField_);
    verifyPwTextField_ = RegisterInputTextField::registerInputTextFieldTypeFrameTextFieldDelegate(
        kInputPasswordAgain, CGRectMake(0, 82, W, 41), nullptr);
    verifyPwTextField_->setTag(114);
    verifyPwTextField_->inputTextField()->setPlaceholder("新密码");
    view()->addSubview(verifyPwTextField_);
    // The button is 30 points narrower than the view and is then centred horizontally, leaving 15
    // on each side; its vertical centre is kept from the frame.
    loginRegisterButton_ = LoginRegisterButton::loginRegisterButtonFrameTitle(CGRectMake(0, 164, W - 30, 41), "修改");
    loginRegisterButton_->setCenter(CGPointMake(W / 2, loginRegisterButton_->center().y));
    loginRegisterButton_->setIsDisabled(false);
    loginRegisterButton_->addTargetActionForControlEvents(sharedAs<FindPwVC>(), &FindPwVC::clickRegistButton,
                                                          UIControlEventTouchUpInside);
    view()->addSubview(loginRegisterButton_);
}

// Reads both fields at the moment of the tap: the first is sent as the old password, the second as
// the new one.
void FindPwVC::clickRegistButton() {
    Value parameters = NetWorkUtil::defaultMD5TokenDictionary();
    parameters.setObjectForKey(passwordTextField_->inputTextField()->text(), "oldpassword");
    parameters.setObjectForKey(verifyPwTextField_->inputTextField()->text(), "newpassword");
    std::weak_ptr<FindPwVC> weak = sharedAs<FindPwVC>();
    NetWorkUtil::postJSONWithUrlParametersSuccessFailShowHud(
        serviceActionAddress(ServiceActions::changepwd), parameters,
        [weak](const Value&) {
            auto self = weak.lock();
            if (!self) return;
            showAccountToast(self->view(), "修改成功", 1, true, ToastStyle::plain);
            if (auto navigation = self->navigationController()) navigation->popViewControllerAnimated(true);
        },
        [] {}, false, sharedAs<FindPwVC>());
}

// FindPasswordViewController

void FindPasswordViewController::viewDidLoad() {
    VornBaseViewController::viewDidLoad();
    std::weak_ptr<FindPasswordViewController> weak = sharedAs<FindPasswordViewController>();
    // One closure serves both the navigation bar's go-back action and the button built below. It
    // holds the screen weakly because the bar and the button, which keep it, belong to the screen.
    auto close = [weak] {
        if (auto self = weak.lock()) self->dismissViewControllerAnimatedCompletion(true);
    };
    setNavgationBarTitleGoBack("找回密码", close);
    setStatusBarColorBackgroundColor(UIColor::whiteColor(), accountRGB(241, 241, 241));
    auto back = imageButton("nav_back");
    back->setTitleColorForState(UIColor::redColor(), UIControlStateNormal);
    back->titleLabel()->setFont(UIFont::systemFontOfSize(10));
    back->addActionForControlEvents(UIControl::Action::block([close](const std::shared_ptr<UIControl>&) { close(); }),
                                    UIControlEventTouchUpInside);
    // The bar may be null, in which case the button is dropped and the title call above has
    // already been given the same closure.
    if (bar()) bar()->setLeftButton(back);
}
