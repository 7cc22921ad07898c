#include "app/account/FeedbackVC.h"

#include "app/account/AccountToast.h"
#include "app/service/NetWorkUtil.h"
#include "app/service/ServiceActions.h"
#include "app/service/VornUnit.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/uikit/UIColor.h"
#include "platform/uikit/UINavigationController.h"
#include "platform/uikit/UIScreen.h"

void FeedbackVC::viewDidLoad() {
    BaseViewController::viewDidLoad();
    const CGSize screen = UIScreen::mainScreen()->bounds().size;
    view()->setBackgroundColor(accountRGB(244, 244, 244));
    setTitle("意见反馈");
    setCloseBtn("nav_back");
    textV_ = std::make_shared<UITextView>(CGRectMake(10, 15, screen.width - 20, screen.height - 300));
    textV_->setDelegate(sharedAs<FeedbackVC>());
    view()->addSubview(textV_);
    view()->addSubview(phoneTextField());
    const CGRect row = phoneTextField()->frame();
    submit_ = UIButton::buttonWithType(UIButtonTypeCustom);
    submit_->setFrame(CGRectMake(40, row.origin.y + row.size.height + 20, screen.width - 80, 40));
    submit_->setTitleForState("提交", UIControlStateNormal);
    submit_->setTitleColorForState(UIColor::whiteColor(), UIControlStateNormal);
    submit_->setBackgroundColor(accountRGB(25, 134, 237));
    submit_->addTargetActionForControlEvents(sharedAs<FeedbackVC>(), &FeedbackVC::submitEvent,
                                             UIControlEventTouchUpInside);
    view()->addSubview(submit_);
}

const std::shared_ptr<RegisterInputTextField>& FeedbackVC::phoneTextField() {
    if (!phoneTextField_) {
        const CGRect text = textV_ ? textV_->frame() : CGRectMake(0, 0, 0, 0);
        phoneTextField_ = RegisterInputTextField::registerInputTextFieldTypeFrameTextFieldDelegate(
            kInputAccount, CGRectMake(0, text.origin.y + text.size.height + 20, view()->bounds().size.width, 41),
            nullptr);
        VornUnit::addBottomLineForTargetWithColorWithLeftPenddingToEdgeLineHeight(phoneTextField_,
                                                                                  UIColor::lightGrayColor(), 15, 0.5);
        phoneTextField_->inputTextField()->setPlaceholder("请输入您的联系方式");
        phoneTextField_->setTag(111);
    }
    return phoneTextField_;
}

bool FeedbackVC::textViewShouldChangeTextInRangeReplacementText(UITextView& textView, NSRange,
                                                                const std::string& text) {
    if (text == "\n") {
        textView.resignFirstResponder();
        return false;
    }
    return true;
}

void FeedbackVC::touchesBegan(const UITouchSet&, UIEvent*) { view()->endEditing(true); }

void FeedbackVC::submitEvent() {
    Value parameters = NetWorkUtil::defaultMD5TokenDictionary();
    parameters.setObjectForKey(phoneTextField()->inputTextField()->text(), "contactinfo");
    parameters.setObjectForKey(textV_->text(), "feedback");
    std::weak_ptr<FeedbackVC> weak = sharedAs<FeedbackVC>();
    NetWorkUtil::postJSONWithUrlParametersSuccessFailShowHud(
        serviceActionAddress(ServiceActions::feedback), parameters,
        [weak](const Value&) {
            auto self = weak.lock();
            if (!self) return;
            showAccountToast(self->view(), "谢谢", 1, true, ToastStyle::plain);
            dispatch_after(dispatch_time(DISPATCH_TIME_NOW, static_cast<std::int64_t>(NSEC_PER_SEC)),
                           dispatch_get_main_queue(), [weak] {
                               auto screen = weak.lock();
                               if (screen && screen->navigationController())
                                   screen->navigationController()->popViewControllerAnimated(false);
                           });
        },
        [] {}, false, sharedAs<FeedbackVC>());
}
