// UIAlertView: buttons, showing and answering, and the record of alerts.
#include "platform/uikit/UIAlertView.h"

#include "platform/foundation/DebugLog.h"

#include <algorithm>

namespace {
struct AlertRecords {
    std::vector<std::shared_ptr<UIAlertView>> visible;
    std::vector<std::shared_ptr<UIAlertView>> shown;
};
AlertRecords& alertRecords() {
    static AlertRecords r;
    return r;
}
}  // namespace

UIAlertView::UIAlertView(std::string title, std::string message, const std::shared_ptr<UIAlertViewDelegate>& delegate,
                         std::string cancelButtonTitle, std::vector<std::string> otherButtonTitles)
    : UIView(CGRectMake(0, 0, 270, 120)), title_(std::move(title)), message_(std::move(message)), delegate_(delegate) {
    if (!cancelButtonTitle.empty()) {
        buttons_.push_back(std::move(cancelButtonTitle));
        cancelIndex_ = 0;
    }
    for (auto& other : otherButtonTitles) buttons_.push_back(std::move(other));
}

UIAlertView::~UIAlertView() = default;

long UIAlertView::addButtonWithTitle(const std::string& title) {
    buttons_.push_back(title);
    return static_cast<long>(buttons_.size()) - 1;
}

std::string UIAlertView::buttonTitleAtIndex(long index) const {
    if (index < 0 || index >= numberOfButtons()) return {};
    return buttons_[static_cast<std::size_t>(index)];
}

long UIAlertView::firstOtherButtonIndex() const {
    for (long i = 0; i < numberOfButtons(); ++i) {
        if (i != cancelIndex_) return i;
    }
    return -1;
}

void UIAlertView::show() {
    if (visible_) return;
    if (weak_from_this().expired()) {
        DLog("an alert shows only from a shared_ptr: '" + title_ + "' does not show");
        return;
    }
    auto self = sharedAs<UIAlertView>();
    auto delegate = this->delegate();
    if (delegate) delegate->willPresentAlertView(*this);
    visible_ = true;
    alertRecords().visible.push_back(self);
    alertRecords().shown.push_back(self);
    if (delegate) delegate->didPresentAlertView(*this);
}

void UIAlertView::clickButtonAtIndex(long index) {
    if (!visible_) {
        DLog("clickButtonAtIndex on an alert that does not show: " + title_);
        return;
    }
    if (index < 0 || index >= numberOfButtons()) {
        DLog("the alert '" + title_ + "' has no button " + std::to_string(index));
        return;
    }
    auto self = sharedAs<UIAlertView>();
    if (auto delegate = this->delegate()) delegate->alertViewClickedButtonAtIndex(*this, index);
    dismissWithClickedButtonIndexAnimated(index, true);
}

void UIAlertView::dismissWithClickedButtonIndexAnimated(long index, bool /*animated*/) {
    if (!visible_) return;
    auto self = sharedAs<UIAlertView>();
    auto delegate = this->delegate();
    if (delegate) delegate->alertViewWillDismissWithButtonIndex(*this, index);
    visible_ = false;
    auto& visible = alertRecords().visible;
    visible.erase(std::remove(visible.begin(), visible.end(), self), visible.end());
    if (delegate) delegate->alertViewDidDismissWithButtonIndex(*this, index);
}

std::vector<std::shared_ptr<UIAlertView>> UIAlertView::visibleAlerts() { return alertRecords().visible; }

std::shared_ptr<UIAlertView> UIAlertView::frontmostAlert() {
    auto& visible = alertRecords().visible;
    return visible.empty() ? nullptr : visible.back();
}

std::vector<std::shared_ptr<UIAlertView>> UIAlertView::shownAlerts() { return alertRecords().shown; }

void UIAlertView::resetAlertRecords() {
    auto visible = std::move(alertRecords().visible);
    alertRecords().visible.clear();
    for (auto& alert : visible) alert->visible_ = false;
    alertRecords().shown.clear();
}

std::string UIAlertView::description() const {
    std::string buttons;
    for (const auto& b : buttons_) buttons += (buttons.empty() ? "" : ", ") + b;
    return "<UIAlertView: title = '" + title_ + "'; message = '" + message_ + "'; buttons = [" + buttons +
           "]; tag = " + std::to_string(tag()) + ">";
}
