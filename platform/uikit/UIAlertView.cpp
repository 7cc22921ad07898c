// UIAlertView: buttons, showing and answering, and the record of alerts.
#include "platform/uikit/UIAlertView.h"

#include "platform/foundation/DebugLog.h"
#include "platform/uikit/AlertOverlay.h"
#include "platform/uikit/NSAttributedString.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIColor.h"
#include "platform/uikit/UIFont.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UIWindow.h"

#include <algorithm>
#include <cmath>

namespace {
// The card's measures, in points.
constexpr CGFloat kAlertWidth = 270;
constexpr CGFloat kAlertTextInset = 16;
constexpr CGFloat kAlertTextTop = 20;
constexpr CGFloat kAlertButtonHeight = 44;

// A centred label of as many lines as the text needs; its height.
CGFloat addAlertText(UIView& card, const std::string& text, const std::shared_ptr<UIFont>& font, CGFloat top) {
    // The height is 0 until the text is measured below; the width is already final, 270 - 2 * 16 =
    // 238 points.
    auto label = std::make_shared<UILabel>(CGRectMake(kAlertTextInset, top, kAlertWidth - 2 * kAlertTextInset, 0));
    label->setText(text);
    label->setFont(font);
    label->setTextColor(UIColor::blackColor());
    label->setTextAlignment(NSTextAlignmentCenter);
    label->setNumberOfLines(0);
    label->setUserInteractionEnabled(false);
    // The 10000 is only a generous upper bound, so the text at this width decides the height and
    // the caller can stack the next item under it.
    const CGFloat height = label->sizeThatFits(CGSizeMake(kAlertWidth - 2 * kAlertTextInset, 10000)).height;
    label->setFrame(CGRectMake(kAlertTextInset, top, kAlertWidth - 2 * kAlertTextInset, height));
    card.addSubview(label);
    return height;
}

// Both lists own their alerts. visible keeps an alert alive while it shows, and shown keeps it
// after dismissal until the records are reset.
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
    // The cancel title goes in first and so gets index 0. Without one, cancelIndex_ stays -1 and
    // the other buttons start at 0.
    if (!cancelButtonTitle.empty()) {
        buttons_.push_back(std::move(cancelButtonTitle));
        cancelIndex_ = 0;
    }
    for (auto& other : otherButtonTitles) buttons_.push_back(std::move(other));
}

UIAlertView::~UIAlertView() = default;

// Appending leaves the earlier indexes valid. The card is laid out only in show(), so a title
// added while the alert shows gets no button until the next showing.
long UIAlertView::addButtonWithTitle(const std::string& title) {
    buttons_.push_back(title);
    return static_cast<long>(buttons_.size()) - 1;
}

std::string UIAlertView::buttonTitleAtIndex(long index) const {
    if (index < 0 || index >= numberOfButtons()) return {};
    return buttons_[static_cast<std::size_t>(index)];
}

// With a cancel button at 0 and one other, this answers 1; with no cancel button, 0; with the
// cancel button alone, -1.
long UIAlertView::firstOtherButtonIndex() const {
    for (long i = 0; i < numberOfButtons(); ++i) {
        if (i != cancelIndex_) return i;
    }
    return -1;
}

void UIAlertView::show() {
    if (visible_) return;
    // sharedAs needs an owning shared_ptr, which an alert on the stack does not have, so this is
    // checked before the delegate hears anything.
    if (weak_from_this().expired()) {
        DLog("an alert shows only from a shared_ptr: '" + title_ + "' does not show");
        return;
    }
    auto self = sharedAs<UIAlertView>();
    // One strong reference serves both callbacks, so the delegate told of the start is also told
    // of the end, even if it is replaced or released in between.
    auto delegate = this->delegate();
    if (delegate) delegate->willPresentAlertView(*this);
    visible_ = true;
    const std::shared_ptr<UIWindow> overlay = showAlertOverlayWindow();
    // Must be set before layOutCard, which centres the card in this window's bounds.
    overlay_ = overlay;
    layOutCard();
    overlay->addSubview(self);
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
    // Keeps the alert alive through the callback. If the delegate dismisses the alert there,
    // visible_ is already false and the dismissal below does nothing.
    auto self = sharedAs<UIAlertView>();
    if (auto delegate = this->delegate()) delegate->alertViewClickedButtonAtIndex(*this, index);
    dismissWithClickedButtonIndexAnimated(index, true);
}

// The index is not checked against the buttons, only handed to the delegate. The card is gone and
// visible_ is false before didDismiss, so the delegate may show the alert again from there.
void UIAlertView::dismissWithClickedButtonIndexAnimated(long index, bool /*animated*/) {
    if (!visible_) return;
    auto self = sharedAs<UIAlertView>();
    auto delegate = this->delegate();
    if (delegate) delegate->alertViewWillDismissWithButtonIndex(*this, index);
    visible_ = false;
    takeAwayCard();
    auto& visible = alertRecords().visible;
    visible.erase(std::remove(visible.begin(), visible.end(), self), visible.end());
    if (delegate) delegate->alertViewDidDismissWithButtonIndex(*this, index);
}

void UIAlertView::layOutCard() {
    // Walks a copy, because each removal changes the card's own list. Clearing first lets an alert
    // be shown again without doubled labels and buttons.
    for (const auto& old : std::vector<std::shared_ptr<UIView>>(subviews())) old->removeFromSuperview();
    setBackgroundColor(UIColor::colorWithWhiteAlpha(0.97, 1));
    layer()->setCornerRadius(7);
    setClipsToBounds(true);

    CGFloat y = 0;
    if (!title_.empty() || !message_.empty()) {
        y = kAlertTextTop;
        if (!title_.empty()) y += addAlertText(*this, title_, UIFont::boldSystemFontOfSize(17), y);
        if (!title_.empty() && !message_.empty()) y += 4;
        if (!message_.empty()) y += addAlertText(*this, message_, UIFont::systemFontOfSize(13), y);
        y += kAlertTextTop;
    }

    // Two buttons share a row, the cancel one on the left; more are stacked
    // with the cancel one last.
    std::vector<long> order;
    // order holds button indexes in drawing order. With cancel at 0, two buttons give 0, 1 and
    // three give 1, 2, 0.
    for (long i = 0; i < numberOfButtons(); ++i)
        if (i != cancelIndex_) order.push_back(i);
    // setCancelButtonIndex accepts any number, so one outside the buttons is treated here as no
    // cancel button.
    if (cancelIndex_ >= 0 && cancelIndex_ < numberOfButtons()) {
        if (order.size() == 1) order.insert(order.begin(), cancelIndex_);
        else order.push_back(cancelIndex_);
    }
    // The card owns its buttons, so a strong reference in their actions would form a cycle and the
    // alert would never be freed.
    std::weak_ptr<UIAlertView> weak = sharedAs<UIAlertView>();
    auto addButton = [&](long index, CGRect frame) {
        auto font = index == cancelIndex_ ? UIFont::boldSystemFontOfSize(17) : UIFont::systemFontOfSize(17);
        addSubview(makeAlertButton(frame, buttonTitleAtIndex(index), alertButtonTint(), font, [weak, index] {
            if (auto alert = weak.lock()) alert->clickButtonAtIndex(index);
        }));
    };
    // Two buttons without a cancel one share the row too. The left takes 0 to 135, the separator
    // 135 to 136, the right 136 to 270.
    if (order.size() == 2) {
        addSubview(makeAlertSeparator(CGRectMake(0, y, kAlertWidth, 1)));
        addSubview(makeAlertSeparator(CGRectMake(kAlertWidth / 2, y, 1, kAlertButtonHeight + 1)));
        addButton(order[0], CGRectMake(0, y + 1, kAlertWidth / 2, kAlertButtonHeight));
        addButton(order[1], CGRectMake(kAlertWidth / 2 + 1, y + 1, kAlertWidth / 2 - 1, kAlertButtonHeight));
        y += kAlertButtonHeight + 1;
    } else {
        // Each row adds 45 points, a 1-point separator and a 44-point button, so three buttons add
        // 135 to the card's height.
        for (long index : order) {
            addSubview(makeAlertSeparator(CGRectMake(0, y, kAlertWidth, 1)));
            addButton(index, CGRectMake(0, y + 1, kAlertWidth, kAlertButtonHeight));
            y += kAlertButtonHeight + 1;
        }
    }
    const std::shared_ptr<UIWindow> overlay = overlay_.lock();
    const CGSize around = overlay ? overlay->bounds().size : CGSizeMake(kAlertWidth, y);
    // Rounding keeps the origin on whole points: in a 320 by 480 overlay, a card 121 high lands at
    // x = 25 and y = 180, from 179.5.
    setFrame(
        CGRectMake(std::round((around.width - kAlertWidth) / 2), std::round((around.height - y) / 2), kAlertWidth, y));
    // Stays in the middle when the screen turns.
    setAutoresizingMask(UIViewAutoresizingFlexibleLeftMargin | UIViewAutoresizingFlexibleRightMargin |
                        UIViewAutoresizingFlexibleTopMargin | UIViewAutoresizingFlexibleBottomMargin);
}

void UIAlertView::takeAwayCard() {
    removeFromSuperview();
    if (auto overlay = overlay_.lock()) overlay->setHidden(true);
    overlay_.reset();
}

std::vector<std::shared_ptr<UIAlertView>> UIAlertView::visibleAlerts() { return alertRecords().visible; }

std::shared_ptr<UIAlertView> UIAlertView::frontmostAlert() {
    auto& visible = alertRecords().visible;
    return visible.empty() ? nullptr : visible.back();
}

std::vector<std::shared_ptr<UIAlertView>> UIAlertView::shownAlerts() { return alertRecords().shown; }

void UIAlertView::resetAlertRecords() {
    // The list is moved out first, so the local copy owns the alerts while they are taken down and
    // the shared list is already empty.
    auto visible = std::move(alertRecords().visible);
    alertRecords().visible.clear();
    for (auto& alert : visible) {
        alert->visible_ = false;
        alert->takeAwayCard();
    }
    alertRecords().shown.clear();
}

std::string UIAlertView::description() const {
    std::string buttons;
    for (const auto& b : buttons_) buttons += (buttons.empty() ? "" : ", ") + b;
    return "<UIAlertView: title = '" + title_ + "'; message = '" + message_ + "'; buttons = [" + buttons +
           "]; tag = " + std::to_string(tag()) + ">";
}
