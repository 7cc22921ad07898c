// The feedback screen: a free text and a way to reach the user, sent to the
// service's "feedback" action; it thanks the user and closes one second
// after the service accepts them.
#pragma once

#include "app/account/InputFields.h"
#include "app/frame/BaseViewController.h"
#include "platform/uikit/UITextView.h"

class FeedbackVC : public BaseViewController, public UITextViewDelegate {
public:
    void viewDidLoad() override;
    void touchesBegan(const UITouchSet& touches, UIEvent* event) override;
    const std::shared_ptr<RegisterInputTextField>& phoneTextField();
    const std::shared_ptr<UITextView>& textV() const { return textV_; }
    const std::shared_ptr<UIButton>& submitButton() const { return submit_; }
    void submitEvent();
    bool textViewShouldChangeTextInRangeReplacementText(UITextView& textView, NSRange range,
                                                        const std::string& text) override;

private:
    std::shared_ptr<UITextView> textV_;
    std::shared_ptr<RegisterInputTextField> phoneTextField_;
    std::shared_ptr<UIButton> submit_;
};
