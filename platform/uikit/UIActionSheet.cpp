// UIActionSheet: buttons, showing and answering, and the record of sheets.
#include "platform/uikit/UIActionSheet.h"

#include "platform/foundation/DebugLog.h"

#include <algorithm>

namespace {
struct SheetRecords {
    std::vector<std::shared_ptr<UIActionSheet>> visible;
    std::vector<std::shared_ptr<UIActionSheet>> shown;
};
SheetRecords& records() {
    static SheetRecords r;
    return r;
}
}  // namespace

UIActionSheet::UIActionSheet(std::string title, const std::shared_ptr<UIActionSheetDelegate>& delegate,
                             std::string cancelButtonTitle, std::string destructiveButtonTitle,
                             std::vector<std::string> otherButtonTitles)
    : UIView(CGRectMake(0, 0, 320, 200)), title_(std::move(title)), delegate_(delegate) {
    if (!destructiveButtonTitle.empty()) {
        destructiveIndex_ = 0;
        buttons_.push_back(std::move(destructiveButtonTitle));
    }
    for (auto& other : otherButtonTitles) buttons_.push_back(std::move(other));
    if (!cancelButtonTitle.empty()) {
        cancelIndex_ = static_cast<long>(buttons_.size());
        buttons_.push_back(std::move(cancelButtonTitle));
    }
}

UIActionSheet::~UIActionSheet() = default;

long UIActionSheet::addButtonWithTitle(const std::string& title) {
    buttons_.push_back(title);
    return static_cast<long>(buttons_.size()) - 1;
}

std::string UIActionSheet::buttonTitleAtIndex(long index) const {
    if (index < 0 || index >= numberOfButtons()) return {};
    return buttons_[static_cast<std::size_t>(index)];
}

long UIActionSheet::firstOtherButtonIndex() const {
    for (long i = 0; i < numberOfButtons(); ++i) {
        if (i != cancelIndex_ && i != destructiveIndex_) return i;
    }
    return -1;
}

void UIActionSheet::showInView(const std::shared_ptr<UIView>& view) {
    if (visible_) return;
    if (!view) {
        DLog("showInView: without a view; the action sheet '" + title_ + "' does not show");
        return;
    }
    if (weak_from_this().expired()) {
        DLog("an action sheet shows only from a shared_ptr: '" + title_ + "' does not show");
        return;
    }
    auto self = sharedAs<UIActionSheet>();
    auto delegate = this->delegate();
    if (delegate) delegate->willPresentActionSheet(*this);
    visible_ = true;
    shownIn_ = view;
    records().visible.push_back(self);
    records().shown.push_back(self);
    if (delegate) delegate->didPresentActionSheet(*this);
}

void UIActionSheet::clickButtonAtIndex(long index) {
    if (!visible_) {
        DLog("clickButtonAtIndex on an action sheet that does not show: " + title_);
        return;
    }
    if (index < 0 || index >= numberOfButtons()) {
        DLog("the action sheet '" + title_ + "' has no button " + std::to_string(index));
        return;
    }
    auto self = sharedAs<UIActionSheet>();
    if (auto delegate = this->delegate()) delegate->actionSheetClickedButtonAtIndex(*this, index);
    dismissWithClickedButtonIndexAnimated(index, true);
}

void UIActionSheet::dismissWithClickedButtonIndexAnimated(long index, bool /*animated*/) {
    if (!visible_) return;
    auto self = sharedAs<UIActionSheet>();
    auto delegate = this->delegate();
    if (delegate) delegate->actionSheetWillDismissWithButtonIndex(*this, index);
    visible_ = false;
    shownIn_.reset();
    auto& visible = records().visible;
    visible.erase(std::remove(visible.begin(), visible.end(), self), visible.end());
    if (delegate) delegate->actionSheetDidDismissWithButtonIndex(*this, index);
}

std::vector<std::shared_ptr<UIActionSheet>> UIActionSheet::visibleActionSheets() { return records().visible; }

std::shared_ptr<UIActionSheet> UIActionSheet::frontmostActionSheet() {
    auto& visible = records().visible;
    return visible.empty() ? nullptr : visible.back();
}

std::vector<std::shared_ptr<UIActionSheet>> UIActionSheet::shownActionSheets() { return records().shown; }

void UIActionSheet::resetActionSheetRecords() {
    auto visible = std::move(records().visible);
    records().visible.clear();
    for (auto& sheet : visible) {
        sheet->visible_ = false;
        sheet->shownIn_.reset();
    }
    records().shown.clear();
}

std::string UIActionSheet::description() const {
    std::string buttons;
    for (const auto& b : buttons_) buttons += (buttons.empty() ? "" : ", ") + b;
    return "<UIActionSheet: title = '" + title_ + "'; buttons = [" + buttons + "]>";
}
