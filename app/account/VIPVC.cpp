/*
 * Lays out the member screen in code and sends the edited nickname and e-mail address to the
 * service. viewDidLoad runs buildInterface first, since the later steps use the buttons and fields
 * it creates, then fills in the nickname and photo from the shared MRUserInfo. The save button
 * leads to sureEvent, which posts both texts and copies them into that shared record once the
 * service has answered with success. The photo button goes through pictureEvetn instead, so
 * picking a photo does not depend on saving.
 */
#include "app/account/VIPVC.h"

#include "app/account/AccountToast.h"
#include "app/account/InputFields.h"
#include "app/service/MRUserInfo.h"
#include "app/service/NetWorkUtil.h"
#include "app/service/ServiceActions.h"
#include "platform/net/uikit/UIImageViewImageLoading.h"
#include "platform/uikit/UIColor.h"
#include "platform/uikit/UIFont.h"
#include "platform/uikit/UIImage.h"
#include "platform/uikit/UILabel.h"

namespace {

std::shared_ptr<UIView> panel(CGRect frame) {
    auto view = std::make_shared<UIView>(frame);
    view->setBackgroundColor(UIColor::whiteColor());
    view->layer()->setCornerRadius(5);
    // Without the mask, subviews reaching into a corner would be drawn past the rounded edge.
    view->layer()->setMasksToBounds(true);
    view->layer()->setBorderWidth(0.5);
    view->layer()->setBorderColor(accountRGB(224, 224, 224));
    return view;
}

std::shared_ptr<UILabel> caption(const std::string& text, CGRect frame) {
    auto label = std::make_shared<UILabel>(frame);
    label->setText(text);
    label->setFont(UIFont::systemFontOfSize(14));
    label->setTextColor(UIColor::darkGrayColor());
    return label;
}

std::shared_ptr<UIButton> blueButton(const std::string& title, CGRect frame) {
    auto button = UIButton::buttonWithType(UIButtonTypeCustom);
    button->setFrame(frame);
    button->setTitleForState(title, UIControlStateNormal);
    button->setTitleColorForState(UIColor::whiteColor(), UIControlStateNormal);
    button->setBackgroundColor(accountRGB(25, 134, 237));
    button->layer()->setCornerRadius(5);
    button->layer()->setMasksToBounds(true);
    return button;
}

}  // namespace

// Positions derive from the view's width W, read once here. The panels are W - 20 wide and their
// children use panel coordinates. Vertically the parts follow on: the first panel ends at 115, the
// second runs from 130 to 218, and the save button starts at 238.
void VIPVC::buildInterface() {
    const CGFloat W = view()->bounds().size.width;
    view()->setBackgroundColor(accountRGB(244, 244, 244));
    view1_ = panel(CGRectMake(10, 15, W - 20, 100));
    view()->addSubview(view1_);
    headBtn_ = UIButton::buttonWithType(UIButtonTypeCustom);
    headBtn_->setFrame(CGRectMake(15, 15, 70, 70));
    headBtn_->setBackgroundColor(UIColor::lightGrayColor());
    view1_->addSubview(headBtn_);
    // The x value leaves 15 points at the panel's right edge: for W = 320 the panel is 300 wide
    // and the button covers 190 to 285.
    uploadBtn_ = blueButton("更换头像", CGRectMake(W - 20 - 110, 35, 95, 30));
    view1_->addSubview(uploadBtn_);

    view2_ = panel(CGRectMake(10, 130, W - 20, 88));
    view()->addSubview(view2_);
    view2_->addSubview(caption("昵称", CGRectMake(15, 0, 60, 44)));
    nick_label_ = std::make_shared<UITextField>(CGRectMake(80, 0, W - 20 - 95, 44));
    nick_label_->setPlaceholder("请输入昵称");
    nick_label_->setFont(UIFont::systemFontOfSize(14));
    view2_->addSubview(nick_label_);
    // The hairline ends exactly at 44, where the second row begins, and runs to the panel's right
    // edge (15 + W - 35 = W - 20).
    auto rule = std::make_shared<UIView>(CGRectMake(15, 43.5, W - 35, 0.5));
    rule->setBackgroundColor(accountRGB(224, 224, 224));
    view2_->addSubview(rule);
    view2_->addSubview(caption("邮箱", CGRectMake(15, 44, 60, 44)));
    email_textField_ = std::make_shared<UITextField>(CGRectMake(80, 44, W - 20 - 95, 44));
    email_textField_->setPlaceholder("请输入邮箱地址");
    email_textField_->setFont(UIFont::systemFontOfSize(14));
    view2_->addSubview(email_textField_);

    complete_btn_ = blueButton("保存", CGRectMake(10, 238, W - 20, 40));
    view()->addSubview(complete_btn_);

    auto self = sharedAs<VIPVC>();
    uploadBtn_->addTargetActionForControlEvents(self, &VIPVC::uploadImage, UIControlEventTouchUpInside);
    complete_btn_->addTargetActionForControlEvents(self, &VIPVC::sureEvent, UIControlEventTouchUpInside);
    nick_label_->setDelegate(self);
    email_textField_->setDelegate(self);
}

void VIPVC::viewDidLoad() {
    BaseViewController::viewDidLoad();
    buildInterface();
    setCloseBtn("nav_back");
    // Half of the 70-point width gives a radius of 35, which turns the square button into a
    // circle; the frame must already be set.
    headBtn_->layer()->setCornerRadius(headBtn_->bounds().size.width / 2);
    headBtn_->layer()->setMasksToBounds(true);
    for (const auto& button : {uploadBtn_, complete_btn_}) {
        button->layer()->setCornerRadius(5);
        button->layer()->setMasksToBounds(true);
    }
    auto user = MRUserInfo::sharedMRUserInfo();
    nick_label_->setText(user->nickname());
    setImageWithURLForStatePlaceholderImage(headBtn_, user->photo(), UIControlStateNormal,
                                            UIImage::imageNamed("img_header_photo_unlogin"));
}

void VIPVC::uploadImage() { pictureEvetn(); }

// Serves both text fields, as buildInterface makes this screen the delegate of each; giving up
// first responder closes the keyboard.
bool VIPVC::textFieldShouldReturn(UITextField& textField) {
    textField.resignFirstResponder();
    return true;
}

void VIPVC::sureEvent() {
    Value parameters = NetWorkUtil::defaultMD5TokenDictionary();
    parameters.setObjectForKey(nick_label_->text(), "nickname");
    parameters.setObjectForKey(email_textField_->text(), "email");
    // The reply handler holds the screen weakly: if the screen is gone when the reply arrives, the
    // handler returns before the toast and the record update.
    std::weak_ptr<VIPVC> weak = sharedAs<VIPVC>();
    NetWorkUtil::postJSONWithUrlParametersSuccessFailShowHud(
        serviceActionAddress(ServiceActions::PerfectInfo), parameters,
        [weak](const Value&) {
            auto self = weak.lock();
            if (!self) return;
            showAccountToast(self->view(), "信息已保存", 1, true, ToastStyle::styled);
            // The shared record changes here and not before the request, so a failed save leaves
            // the old nickname and address in it.
            auto user = MRUserInfo::sharedMRUserInfo();
            user->setNickname(self->nick_label_->text());
            user->setEmail(self->email_textField_->text());
        },
        [] {}, false, sharedAs<VIPVC>());
}
