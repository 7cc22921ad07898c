/*
 * Turns typed text into a signed-in session. Each form listens for text changes in its own rows,
 * files the text under the row's tag and enables its button once the texts pass formIsComplete().
 * A tap posts the captured texts; a reply that sets up the session reaches the controller through
 * a callback, which closes the screen. The controller builds both forms on first use, keeps them
 * in its content view and shows one at a time according to vcType_. Callbacks hold their owners
 * weakly, so a late reply finds nothing to act on once the screen is gone.
 */
#include "app/account/RegisterLoginRootViewController.h"

#include "app/account/AccountToast.h"
#include "app/account/PasswordScreens.h"
#include "app/download/DownloadManager.h"
#include "app/frame/VornNavitationBar.h"
#include "app/service/MRUserInfo.h"
#include "app/service/MRUserInfoManager.h"
#include "app/service/NetWorkUtil.h"
#include "app/service/ServiceActions.h"
#include "app/service/Utils.h"
#include "app/service/VornUnit.h"
#include "app/social/SdkShareLoginManager.h"
#include "platform/foundation/NSString.h"
#include "platform/uikit/NSAttributedString.h"
#include "platform/uikit/UIColor.h"
#include "platform/uikit/UIFont.h"
#include "platform/uikit/UIImage.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UIScreen.h"

// AccountFormView

AccountFormView::~AccountFormView() { NSNotificationCenter::defaultCenter()->removeObserver(this); }

// The row must already carry its tag when typing starts, because checkTextField() sorts texts by
// tag. The observation is limited to this row's own field, so typing elsewhere in the app does not
// reach the form. rows_ keeps weak references only; the views themselves own the rows.
void AccountFormView::observe(const std::shared_ptr<RegisterInputTextField>& row) {
    rows_.push_back(row);
    NSNotificationCenter::defaultCenter()->addObserver(
        sharedAs<AccountFormView>(), &AccountFormView::textfieldDidChangeHandle, UITextFieldTextDidChangeNotification,
        row->inputTextField().get());
}

// Ends the observation of all rows at once. After this, typing no longer updates the captured
// texts or the button, so call it only when the form has done its work.
void AccountFormView::stopObserving() { NSNotificationCenter::defaultCenter()->removeObserver(this); }

void AccountFormView::textfieldDidChangeHandle(const NSNotification& notification) {
    // The notification carries only the field, so the row is found by comparing field addresses. A
    // row that has been destroyed fails to lock and is skipped.
    for (const auto& weak : rows_) {
        auto row = weak.lock();
        if (!row || row->inputTextField().get() != notification.object.get()) continue;
        UITextField& field = *row->inputTextField();
        // While the Chinese keyboard composes a syllable the text is not final.
        if (field.textInputMode()->primaryLanguage() == "zh-Hans" && field.markedTextRange()) return;
        checkTextField(field);
        return;
    }
}

void AccountFormView::checkTextField(UITextField& field) {
    // The tag sits on the row, not on the field inside it, hence the step up to the superview. A
    // field without a superview gives 0, which matches no row, so no text is stored.
    auto row = field.superview();
    switch (row ? row->tag() : 0) {
    case kAccountRowTag: usernameText_ = field.text(); break;
    case kVerifyCodeRowTag: verifyCodeText_ = field.text(); break;
    case kPasswordRowTag: passwordText_ = field.text(); break;
    case kPasswordAgainRowTag: verifyPwText_ = field.text(); break;
    default: break;
    }
    // Runs after each stored text, so the button follows deletions as well as additions: cutting a
    // password from six characters to five disables it again. The button may be null while a form
    // is still being built.
    if (auto button = actionButton()) button->setIsDisabled(!formIsComplete());
}

// True means the session now exists and the caller may go on to its success block. False means the
// server's message has been shown and the form stays as it is for another try.
bool AccountFormView::takeSignInReply(const Value& reply) {
    if (MRUserInfoManager::sharedMRUserInfoManager()->setupDefaultUser(reply)) return true;
    showAccountToast(superview(), reply["message"].stringValue(), 2, false, ToastStyle::plain);
    return false;
}

namespace {

// Length is measured with NSString::length, not with the byte count of std::string, which would
// let two three-byte Chinese characters pass as six. "12345" fails and "123456" passes.
bool passwordIsLongEnough(const std::string& password) {
    return !VornUnit::isNilString(password) && NSString::length(password) >= 6;
}

std::shared_ptr<UIColor> formBackground() { return accountRGB(241, 241, 241); }

void addRowRule(const std::shared_ptr<UIView>& row) {
    VornUnit::addBottomLineForTargetWithColorWithLeftPenddingToEdgeLineHeight(row, UIColor::lightGrayColor(), 15, 0.5);
}

// Moves only the x of the centre and leaves the vertical position alone. The width is that of the
// parent: a button of Wv - 30 placed at x 0 ends up with a margin of 15 on both sides.
void centreHorizontally(const std::shared_ptr<UIView>& view, CGFloat width) {
    CGPoint centre = view->center();
    centre.x = width / 2;
    view->setCenter(centre);
}

}  // namespace

// LoginOrQuickLoginContentView

std::shared_ptr<LoginOrQuickLoginContentView>
LoginOrQuickLoginContentView::loginOrQuickLoginContentViewFrameForgetBtnBlockSuccessLoginBlock(
    bool, CGRect frame, std::function<void()> forgetBtnBlock, SuccessLoginBlock successLoginBlock) {
    // The subviews are built here and not in the constructor, because they take the form as target
    // and delegate through sharedAs(), which needs a shared_ptr that already owns the object.
    auto form = std::make_shared<LoginOrQuickLoginContentView>(frame);
    form->forgetBtnBlock_ = std::move(forgetBtnBlock);
    form->successLoginBlock_ = std::move(successLoginBlock);
    form->generateSubViews();
    return form;
}

// Created and attached on the first call; later calls return the same panel, so callers need not
// care whether it exists yet.
const std::shared_ptr<UIView>& LoginOrQuickLoginContentView::normalLoginView() {
    if (!normalLoginView_) {
        normalLoginView_ = std::make_shared<UIView>(frame());
        addSubview(normalLoginView_);
    }
    return normalLoginView_;
}

void LoginOrQuickLoginContentView::generateSubViews() {
    auto panel = normalLoginView();
    const CGFloat Wv = bounds().size.width;
    auto self = sharedAs<LoginOrQuickLoginContentView>();

    accountRow_ = RegisterInputTextField::registerInputTextFieldTypeFrameTextFieldDelegate(
        kInputAccount, CGRectMake(0, 0, Wv, 41), self);
    addRowRule(accountRow_);
    accountRow_->setTag(kAccountRowTag);
    panel->addSubview(accountRow_);

    // Rows are 41 high, so the two of them end at 82 and the button at 123 leaves one row's height
    // free beneath them.
    loginButton_ = LoginRegisterButton::loginRegisterButtonFrameTitle(CGRectMake(0, 123, Wv - 30, 41), "登录");
    centreHorizontally(loginButton_, Wv);
    loginButton_->addTargetActionForControlEvents(self, &LoginOrQuickLoginContentView::loginMethod,
                                                  UIControlEventTouchUpInside);
    loginButton_->setTag(kLoginButtonTag);
    panel->addSubview(loginButton_);

    passwordRow_ = RegisterInputTextField::registerInputTextFieldTypeFrameTextFieldDelegate(
        kInputPassword, CGRectMake(0, 41, Wv, 41), self);
    passwordRow_->setTag(kPasswordRowTag);
    panel->addSubview(passwordRow_);

    const CGRect login = loginButton_->frame();
    // Placed 10 below the login button: 123 + 41 + 10 = 174. The frame starts at x 0 and is moved
    // once its width is known.
    forgetButton_ = flatButtonFrame("忘记密码？", CGRectMake(0, login.origin.y + login.size.height + 10, 200, 25));
    CGRect f = forgetButton_->frame();
    // Lines the right edge up with the login button's. At a width of 320, x becomes 320 - 15 - 200
    // = 105 and the edge falls at 305, where the button also ends; the right-aligned title then
    // sits against that edge.
    f.origin.x = Wv - 15 - f.size.width;
    forgetButton_->setFrame(f);
    forgetButton_->setContentHorizontalAlignment(UIControlContentHorizontalAlignmentRight);
    forgetButton_->addTargetActionForControlEvents(self, &LoginOrQuickLoginContentView::clickMethod,
                                                   UIControlEventTouchUpInside);
    panel->addSubview(forgetButton_);
    setBackgroundColor(formBackground());

    // Comes last, when the rows have their tags and loginButton_ exists, so the first change can
    // be both filed and reflected in the button.
    observe(accountRow_);
    observe(passwordRow_);
}

std::shared_ptr<UIButton> LoginOrQuickLoginContentView::flatButtonFrame(const std::string& title, CGRect frame) {
    auto button = UIButton::buttonWithType(UIButtonTypeCustom);
    button->setFrame(frame);
    button->setTitleColorForState(UIColor::grayColor(), UIControlStateNormal);
    NSTextAttributes attributes;
    // The font size depends on the phone model, from 15 on the largest down to 11 on the smallest.
    attributes.font = UIFont::systemFontOfSize(VornUnit::paramsForIphone6PIphone6Iphone5Iphone4(15, 14, 13, 11));
    attributes.foregroundColor = UIColor::grayColor();
    button->setAttributedTitleForState(NSAttributedString(title, attributes), UIControlStateNormal);
    return button;
}

// Password length is the only thing checked here besides the account's form; whether the pair is
// right is left to the server's reply.
bool LoginOrQuickLoginContentView::formIsComplete() const {
    return isAccountText(usernameText_) && passwordIsLongEnough(passwordText_);
}

void LoginOrQuickLoginContentView::clickMethod() {
    if (forgetBtnBlock_) forgetBtnBlock_();
}

void LoginOrQuickLoginContentView::loginMethod() {
    // Puts the keyboard away before the request starts, so it does not cover the progress display
    // or the message toast.
    endEditing(true);
    normalLoginMethodSuccessFail();
}

// Sends the texts captured by checkTextField(), not the fields' current contents. The common token
// dictionary comes first and the login's own keys are added to it.
void LoginOrQuickLoginContentView::normalLoginMethodSuccessFail() {
    Value parameters = NetWorkUtil::defaultMD5TokenDictionary();
    parameters.setObjectForKey(usernameText_, "useraccounts");
    parameters.setObjectForKey(passwordText_, "password");
    parameters.setObjectForKey(kServiceMobileType, "mobiletype");
    parameters.setObjectForKey(Utils::deviceIPAdress(), "regip");
    // The request may outlive the form, so the reply handler holds it weakly and does nothing if
    // it has been destroyed meanwhile.
    std::weak_ptr<LoginOrQuickLoginContentView> weak = sharedAs<LoginOrQuickLoginContentView>();
    NetWorkUtil::postJSONWithUrlParametersSuccessFailShowHud(
        serviceActionAddress(ServiceActions::logon), parameters,
        [weak](const Value& reply) {
            auto self = weak.lock();
            if (!self || !self->takeSignInReply(reply)) return;
            // Only a successful sign-in stops the observation; after a refused one the user must
            // still be able to correct the texts and have the button follow. It happens before the
            // block, because the block closes the screen.
            self->stopObserving();
            if (self->successLoginBlock_) self->successLoginBlock_(MRUserInfo::sharedMRUserInfo());
        },
        [] {}, true, sharedAs<LoginOrQuickLoginContentView>());
}

// RegisterContentView

std::shared_ptr<RegisterContentView>
RegisterContentView::registerContentViewFrameSuccessLoginBlock(CGRect frame, SuccessLoginBlock successLoginBlock) {
    // The getters create their rows on first call, so this order of addSubview calls is also the
    // order of creation. As in the login form, it has to happen after make_shared, since rows and
    // button take the form through sharedAs().
    auto form = std::make_shared<RegisterContentView>(frame);
    form->successLoginBlock_ = std::move(successLoginBlock);
    form->addSubview(form->phoneTextField());
    form->phoneTextField()->setCountDtn();
    form->addSubview(form->verifyTextField());
    form->addSubview(form->passwordTextField());
    form->addSubview(form->verifyPwTextField());
    form->addSubview(form->loginRegisterButton());
    form->setBackgroundColor(formBackground());
    // Reads the members directly: the getter calls above have filled all four slots, and the
    // button exists too, so a change can update it at once.
    for (auto* row :
         {&form->phoneTextField_, &form->verifyTextField_, &form->passwordTextField_, &form->verifyPwTextField_})
        form->observe(*row);
    return form;
}

// Builds a row once and stores it in the caller's slot. The slot is passed by reference, which
// lets the four getters share this code; once it is filled, the other arguments have no effect.
std::shared_ptr<RegisterInputTextField> RegisterContentView::row(std::shared_ptr<RegisterInputTextField>& slot,
                                                                 unsigned long type, CGFloat y, long tag, bool rule) {
    if (slot) return slot;
    slot = RegisterInputTextField::registerInputTextFieldTypeFrameTextFieldDelegate(
        type, CGRectMake(0, y, bounds().size.width, 41), sharedAs<RegisterContentView>());
    if (rule) addRowRule(slot);
    slot->setTag(tag);
    return slot;
}

const std::shared_ptr<RegisterInputTextField>& RegisterContentView::phoneTextField() {
    // The tops of the four rows are multiples of the row height of 41: 0, 41, 82 and 123.
    // Inserting a row means moving those below it and the button. The last row goes without a rule
    // beneath it.
    row(phoneTextField_, kInputAccount, 0, kAccountRowTag, true);
    return phoneTextField_;
}
const std::shared_ptr<RegisterInputTextField>& RegisterContentView::verifyTextField() {
    row(verifyTextField_, kInputVerifyCode, 41, kVerifyCodeRowTag, true);
    return verifyTextField_;
}
const std::shared_ptr<RegisterInputTextField>& RegisterContentView::passwordTextField() {
    row(passwordTextField_, kInputPassword, 82, kPasswordRowTag, true);
    return passwordTextField_;
}
const std::shared_ptr<RegisterInputTextField>& RegisterContentView::verifyPwTextField() {
    row(verifyPwTextField_, kInputPasswordAgain, 123, kPasswordAgainRowTag, false);
    return verifyPwTextField_;
}

const std::shared_ptr<LoginRegisterButton>& RegisterContentView::loginRegisterButton() {
    if (loginRegisterButton_) return loginRegisterButton_;
    const CGFloat Wv = bounds().size.width;
    // The fourth row ends at 123 + 41 = 164, and 205 leaves one more row's height free, the same
    // gap as in the login form.
    loginRegisterButton_ = LoginRegisterButton::loginRegisterButtonFrameTitle(CGRectMake(0, 205, Wv - 30, 41), "注册");
    centreHorizontally(loginRegisterButton_, Wv);
    loginRegisterButton_->addTargetActionForControlEvents(
        sharedAs<RegisterContentView>(), &RegisterContentView::clickRegistButton, UIControlEventTouchUpInside);
    return loginRegisterButton_;
}

// Compares only the lengths of the two passwords, not their contents. "abcdef" against "abcdeg"
// therefore enables the button, and clickRegistButton() catches the difference. An empty code or
// confirmation keeps the button disabled.
bool RegisterContentView::formIsComplete() const {
    return isAccountText(usernameText_) && !VornUnit::isNilString(verifyCodeText_) &&
           passwordIsLongEnough(passwordText_) && !VornUnit::isNilString(verifyPwText_) &&
           NSString::length(verifyPwText_) == NSString::length(passwordText_);
}

// Reached because the form is passed to its rows as text field delegate. The return key only hides
// the keyboard; it does not submit the form.
bool RegisterContentView::textFieldShouldReturn(UITextField& textField) {
    textField.resignFirstResponder();
    return true;
}

void RegisterContentView::clickRegistButton() {
    endEditing(true);
    // The full comparison, made on the fields' current text. A mismatch shows a toast for half a
    // second and sends nothing, so the typed values stay for correction.
    if (passwordTextField()->inputTextField()->text() != verifyPwTextField()->inputTextField()->text()) {
        showAccountToast(superview(), "两次输入密码不一致", 0.5, false, ToastStyle::plain);
        return;
    }
    registerMethodSuccessFail();
}

void RegisterContentView::registerMethodSuccessFail() {
    Value parameters = NetWorkUtil::defaultMD5TokenDictionary();
    parameters.setObjectForKey(usernameText_, "useraccounts");
    parameters.setObjectForKey(passwordText_, "password");
    parameters.setObjectForKey(kServiceMobileType, "mobiletype");
    parameters.setObjectForKey(Utils::deviceIPAdress(), "regip");
    // The code is read straight from its field, while account and password come from the captured
    // texts.
    parameters.setObjectForKey(verifyTextField()->inputTextField()->text(), "messagecode");
    std::weak_ptr<RegisterContentView> weak = sharedAs<RegisterContentView>();
    NetWorkUtil::postJSONWithUrlParametersSuccessFailShowHud(
        serviceActionAddress(ServiceActions::reg), parameters,
        [weak](const Value& reply) {
            auto self = weak.lock();
            // A refused registration ends here with the server's message shown and the form still
            // filled in.
            if (!self || !self->takeSignInReply(reply)) return;
            if (self->successLoginBlock_) self->successLoginBlock_(MRUserInfo::sharedMRUserInfo());
        },
        [] {}, true, sharedAs<RegisterContentView>());
}

// ThirdPartLogin

std::shared_ptr<ThirdPartLogin> ThirdPartLogin::thirdPartLoginFrameSuccesBlock(CGRect frame, ResultBlock block) {
    auto strip = std::make_shared<ThirdPartLogin>(frame);
    strip->thirdPartLoginSucessBlock_ = std::move(block);
    // The order matters: setupButtons() numbers the buttons by position and clickMethod() picks
    // the platform by that number. Swapping two images without swapping the cases would open the
    // wrong platform's sign-in.
    strip->setupButtons({"btn_qq", "btn_wx", "btn_wb"});
    return strip;
}

void ThirdPartLogin::setupButtons(const std::vector<std::string>& imageNames) {
    // Screens shorter than 667 points get 44-point buttons, those of 667 and above get 54.
    const CGFloat s = UIScreen::mainScreen()->bounds().size.height < 667 ? 44 : 54;
    const CGFloat Wv = bounds().size.width;
    const long n = static_cast<long>(imageNames.size());
    // Spreads the buttons over the full width with equal gaps. For a strip 235 wide with three
    // buttons of 54, the gap is (235 - 162) / 2 = 36.5, giving x positions 0, 90.5 and 181, and
    // the last button ends at 235. A single button has no gap, which also avoids dividing by zero.
    const CGFloat gap = n > 1 ? (Wv - s * n) / (n - 1) : 0;
    auto self = sharedAs<ThirdPartLogin>();
    for (long i = 0; i < n; ++i) {
        auto button = UIButton::buttonWithType(UIButtonTypeCustom);
        button->setFrame(CGRectMake(s * i + gap * i, 0, s, s));
        VornUnit::adjustTargetInHeaderPositionInViewSuspendHeight(button, self, bounds().size.height * 0.2);
        button->setTag(555 + i);
        button->setImageForState(UIImage::imageNamed(imageNames[i]), UIControlStateNormal);
        button->setBackgroundColor(UIColor::redColor());
        button->layer()->setCornerRadius(6);
        button->layer()->setBorderWidth(1);
        button->layer()->setBorderColor(UIColor::whiteColor());
        button->layer()->setMasksToBounds(true);
        button->addTargetActionForControlEvents(self, &ThirdPartLogin::clickMethod, UIControlEventTouchUpInside);
        addSubview(button);
    }
}

void ThirdPartLogin::clickMethod(const std::shared_ptr<UIControl>& sender) {
    auto manager = SdkShareLoginManager::sharedManager();
    std::weak_ptr<ThirdPartLogin> weak = sharedAs<ThirdPartLogin>();
    // Makes one callback per platform, each remembering its own number, which is handed on with
    // the result. The strip is held weakly because the platform's sign-in can finish after the
    // strip has gone.
    auto done = [weak](int platform) {
        return [weak, platform](const SdkUserModel& user, bool success) {
            auto self = weak.lock();
            if (self && self->thirdPartLoginSucessBlock_) self->thirdPartLoginSucessBlock_(user, success, platform);
        };
    };
    // Tags count up from 555 in the order of the image names. A missing sender gives 0 and starts
    // nothing.
    switch (sender ? sender->tag() : 0) {
    case 555: manager->qqLogin(done(3)); break;
    case 556: manager->weChatLoginViewControllerCompletionBlock(nullptr, done(2)); break;
    case 557: manager->weiBoLogin(done(4)); break;
    default: break;
    }
}

// RegisterLoginRootViewController

std::shared_ptr<RegisterLoginRootViewController>
RegisterLoginRootViewController::registerLoginRootViewControllerType(unsigned long type) {
    auto controller = std::make_shared<RegisterLoginRootViewController>();
    // The view is normally not loaded yet, so this only records the type; viewDidLoad() applies
    // it.
    controller->setVcType(type);
    return controller;
}

void RegisterLoginRootViewController::setVcType(unsigned long type) {
    vcType_ = type;
    switchContentView(type);
}

const std::shared_ptr<LoginOrQuickLoginContentView>& RegisterLoginRootViewController::loginOrQuickLoginContentView() {
    if (!loginView_) {
        const CGSize screen = UIScreen::mainScreen()->bounds().size;
        // The controller owns the form and the form owns these blocks, so a strong reference here
        // would keep both alive for good.
        std::weak_ptr<RegisterLoginRootViewController> weak = sharedAs<RegisterLoginRootViewController>();
        loginView_ = LoginOrQuickLoginContentView::loginOrQuickLoginContentViewFrameForgetBtnBlockSuccessLoginBlock(
            false, CGRectMake(0, 5, screen.width, screen.height / 2),
            [weak] {
                if (auto self = weak.lock()) self->jump2FindPwdVC();
            },
            [weak](const std::shared_ptr<MRUserInfo>&) {
                if (auto self = weak.lock()) self->loginSucceeded();
            });
    }
    return loginView_;
}

const std::shared_ptr<RegisterContentView>& RegisterLoginRootViewController::registerContentView() {
    if (!registerView_) {
        const CGSize screen = UIScreen::mainScreen()->bounds().size;
        std::weak_ptr<RegisterLoginRootViewController> weak = sharedAs<RegisterLoginRootViewController>();
        registerView_ = RegisterContentView::registerContentViewFrameSuccessLoginBlock(
            CGRectMake(0, 10, screen.width, screen.height / 2), [weak](const std::shared_ptr<MRUserInfo>&) {
                if (auto self = weak.lock()) self->dismissViewControllerAnimatedCompletion(true);
            });
    }
    return registerView_;
}

const std::shared_ptr<ThirdPartLogin>& RegisterLoginRootViewController::thirdPartLogin() {
    if (!thirdPartLogin_) {
        const CGSize screen = UIScreen::mainScreen()->bounds().size;
        std::weak_ptr<RegisterLoginRootViewController> weak = sharedAs<RegisterLoginRootViewController>();
        // The strip takes 70 off each side of the screen, which leaves 235 points on a screen 375
        // wide.
        thirdPartLogin_ = ThirdPartLogin::thirdPartLoginFrameSuccesBlock(
            CGRectMake(70, screen.height - 150, screen.width - 140, 45),
            [weak](const SdkUserModel& user, bool success, int platform) {
                if (auto self = weak.lock()) self->thirdPartLoginIsLoginThirdPartType(user, success, platform);
            });
    }
    return thirdPartLogin_;
}

Value RegisterLoginRootViewController::thirdPartLoginIsLoginThirdPartType(const SdkUserModel& user, bool, int type) {
    Value parameters = NetWorkUtil::defaultMD5TokenDictionary();
    parameters.setObjectForKey(type, "type");
    parameters.setObjectForKey(user.openid, "open_id");
    return parameters;
}

void RegisterLoginRootViewController::loginSucceeded() {
    auto manager = DownloadManager::sharedDownloadManager();
    // Entries listed before the sign-in are dropped first, so appFinishLaunching() starts from an
    // empty list.
    manager->model_array_list().clear();
    manager->appFinishLaunching();
    dismissViewControllerAnimatedCompletion(true);
}

void RegisterLoginRootViewController::viewDidLoad() {
    VornBaseViewController::viewDidLoad();
    std::weak_ptr<RegisterLoginRootViewController> weak = sharedAs<RegisterLoginRootViewController>();
    setNavgationBarTitleGoBack(navTitle(), [weak] {
        if (auto self = weak.lock()) self->dismissViewControllerAnimatedCompletion(true);
    });
    setStatusBarColorBackgroundColor(UIColor::whiteColor(), accountRGB(241, 241, 241));
    // Both forms are added up front and stay in place; switching only hides one and shows the
    // other, so text typed in one survives a look at the other.
    contentView()->addSubview(registerContentView());
    contentView()->addSubview(loginOrQuickLoginContentView());
    // Applies a type set before the view was loaded. It must follow the addSubview calls, as
    // bringing a form to the front needs it in the content view.
    setVcType(vcType_);
    setupNavigationItem();
}

void RegisterLoginRootViewController::switchContentView(unsigned long type) {
    // Before the view is loaded there is nothing to switch, and building the forms would be
    // premature. vcType_ has been stored by then, so the choice is not lost.
    if (!isViewLoaded() || !contentView()) return;
    // Pass 0 for login or 1 for registration. This test looks for exactly 1, while navTitle() and
    // the switch button test for anything other than 0.
    const bool registering = type == 1;
    registerContentView()->setHidden(!registering);
    loginOrQuickLoginContentView()->setHidden(registering);
    contentView()->bringSubviewToFront(registering ? std::static_pointer_cast<UIView>(registerContentView())
                                                   : std::static_pointer_cast<UIView>(loginOrQuickLoginContentView()));
    // navTitle() reads vcType_, not the argument, so setVcType() stores the type before calling
    // here. A direct call changes the forms without changing the title.
    if (bar()) bar()->setTitle(navTitle());
}

void RegisterLoginRootViewController::setupNavigationItem() {
    auto self = sharedAs<RegisterLoginRootViewController>();
    auto close = UIButton::buttonWithType(UIButtonTypeCustom);
    auto closeImage = UIImage::imageNamed("close_btn");
    // Falls back to the common back image when the close image is not in the bundle. The button
    // takes the image's size, and keeps its default frame if neither is found.
    if (!closeImage) closeImage = UIImage::imageNamed("ic_common_back_btn");
    close->setImageForState(closeImage, UIControlStateNormal);
    if (closeImage) close->setFrame(CGRectMake(0, 0, closeImage->size().width, closeImage->size().height));
    close->addTargetActionForControlEvents(self, &RegisterLoginRootViewController::dismissVC,
                                           UIControlEventTouchUpInside);
    // The button names the form it leads to, not the one on screen: unselected it reads "注册" over
    // the login form, selected it reads "登录" over the registration form. Its selected state must
    // therefore start in step with vcType_.
    switchButton_ = flatButtonSelectedTitleFrame("注册", "登录", CGRectMake(0, 0, 50, 40));
    switchButton_->setSelected(vcType_ != 0);
    switchButton_->addTargetActionForControlEvents(self, &RegisterLoginRootViewController::clickSwitchContentView,
                                                   UIControlEventTouchUpInside);
    // Used without a null check, unlike in switchContentView(), so the bar has to exist before
    // this method runs.
    bar()->setLeftButton(close);
    bar()->setRightButton(switchButton_);
}

std::shared_ptr<UIButton>
RegisterLoginRootViewController::flatButtonSelectedTitleFrame(const std::string& title,
                                                              const std::string& selectedTitle, CGRect frame) {
    auto button = UIButton::buttonWithType(UIButtonTypeCustom);
    button->setFrame(frame);
    button->setTitleColorForState(UIColor::grayColor(), UIControlStateNormal);
    NSTextAttributes attributes;
    attributes.font = UIFont::systemFontOfSize(VornUnit::paramsForIphone6PIphone6Iphone5Iphone4(17, 16.7, 16, 15));
    attributes.foregroundColor = UIColor::grayColor();
    button->setAttributedTitleForState(NSAttributedString(title, attributes), UIControlStateNormal);
    // With a title stored for each state, flipping the selected flag is enough to change the text.
    button->setAttributedTitleForState(NSAttributedString(selectedTitle, attributes), UIControlStateSelected);
    return button;
}

void RegisterLoginRootViewController::clickSwitchContentView(const std::shared_ptr<UIControl>& sender) {
    if (!sender) return;
    // The button's own state decides the next form: it is flipped first, then translated into the
    // type, 1 when selected and 0 when not.
    sender->setSelected(!sender->isSelected());
    setVcType(sender->isSelected() ? 1 : 0);
}

void RegisterLoginRootViewController::dismissVC() { dismissViewControllerAnimatedCompletion(true); }

void RegisterLoginRootViewController::jump2FindPwdVC() {
    auto reset = std::make_shared<FindPwdViewController>();
    // The reset screen gets a navigation controller of its own, since it is presented over this
    // one and not pushed. Closing it returns to the login form with its texts still in place.
    auto navigation = UINavigationController::initWithRootViewController(reset);
    reset->setTitle("找回密码");
    presentViewControllerAnimatedCompletion(navigation, true);
}
