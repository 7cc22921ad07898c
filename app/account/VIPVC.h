// The member centre: the signed-in user's photo (changed from the camera or
// the album and uploaded at once), nickname and e-mail address, saved on
// the service through "PerfectInfo".
#pragma once

#include "app/account/PhotoChanger.h"
#include "app/frame/BaseViewController.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UITextField.h"

class VIPVC : public BaseViewController, public PhotoChanger, public UITextFieldDelegate {
public:
    void viewDidLoad() override;
    void uploadImage();
    void sureEvent();
    bool textFieldShouldReturn(UITextField& textField) override;

    const std::shared_ptr<UIButton>& headBtn() const { return headBtn_; }
    const std::shared_ptr<UITextField>& nick_label() const { return nick_label_; }
    const std::shared_ptr<UITextField>& email_textField() const { return email_textField_; }
    const std::shared_ptr<UIButton>& uploadBtn() const { return uploadBtn_; }
    const std::shared_ptr<UIButton>& complete_btn() const { return complete_btn_; }

protected:
    std::shared_ptr<UIViewController> photoScreen() override { return sharedAs<UIViewController>(); }
    std::shared_ptr<UIButton> photoButton() override { return headBtn_; }
    void photoPicked(const std::shared_ptr<UIImage>&) override { headBtn_->setSelected(true); }

private:
    // The layout the interface file held.
    void buildInterface();

    std::shared_ptr<UIButton> headBtn_, uploadBtn_, complete_btn_;
    std::shared_ptr<UITextField> nick_label_, email_textField_;
    std::shared_ptr<UIView> view1_, view2_;
};
