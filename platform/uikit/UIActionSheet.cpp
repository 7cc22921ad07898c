// UIActionSheet: buttons, showing and answering, and the record of sheets.
#include "platform/uikit/UIActionSheet.h"

#include "platform/foundation/DebugLog.h"
#include "platform/uikit/AlertOverlay.h"
#include "platform/uikit/NSAttributedString.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIColor.h"
#include "platform/uikit/UIFont.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UIWindow.h"

#include <algorithm>

namespace {
// The sheet's measures, in points.
constexpr CGFloat kSheetMargin = 8;
constexpr CGFloat kSheetButtonHeight = 44;
constexpr CGFloat kSheetTitlePad = 14;

std::shared_ptr<UIView> makeSheetGroup(CGFloat width) {
    auto group = std::make_shared<UIView>(CGRectMake(kSheetMargin, 0, width, 0));
    group->setBackgroundColor(UIColor::colorWithWhiteAlpha(0.97, 1));
    group->layer()->setCornerRadius(4);
    group->setClipsToBounds(true);
    return group;
}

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
    const std::shared_ptr<UIWindow> overlay = showAlertOverlayWindow();
    overlay_ = overlay;
    layOutSheet();
    overlay->addSubview(self);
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
    takeAwaySheet();
    auto& visible = records().visible;
    visible.erase(std::remove(visible.begin(), visible.end(), self), visible.end());
    if (delegate) delegate->actionSheetDidDismissWithButtonIndex(*this, index);
}

void UIActionSheet::layOutSheet() {
    for (const auto& old : std::vector<std::shared_ptr<UIView>>(subviews())) old->removeFromSuperview();
    setBackgroundColor(UIColor::clearColor());
    const std::shared_ptr<UIWindow> overlay = overlay_.lock();
    const CGSize around = overlay ? overlay->bounds().size : frame().size;
    const CGFloat width = around.width - 2 * kSheetMargin;
    std::weak_ptr<UIActionSheet> weak = sharedAs<UIActionSheet>();
    auto addButton = [&](UIView& group, long index, CGFloat y) {
        auto color = index == destructiveIndex_ ? alertDestructiveTint() : alertButtonTint();
        auto font = index == cancelIndex_ ? UIFont::boldSystemFontOfSize(20) : UIFont::systemFontOfSize(20);
        group.addSubview(makeAlertButton(CGRectMake(0, y, width, kSheetButtonHeight), buttonTitleAtIndex(index), color,
                                         font, [weak, index] {
                                             if (auto sheet = weak.lock()) sheet->clickButtonAtIndex(index);
                                         }));
    };

    CGFloat y = 0;
    auto main = makeSheetGroup(width);
    CGFloat inMain = 0;
    if (!title_.empty()) {
        auto label = std::make_shared<UILabel>(CGRectMake(kSheetMargin, kSheetTitlePad, width - 2 * kSheetMargin, 0));
        label->setText(title_);
        label->setFont(UIFont::systemFontOfSize(13));
        label->setTextColor(UIColor::colorWithWhiteAlpha(0.56, 1));
        label->setTextAlignment(NSTextAlignmentCenter);
        label->setNumberOfLines(0);
        label->setUserInteractionEnabled(false);
        const CGFloat height = label->sizeThatFits(CGSizeMake(width - 2 * kSheetMargin, 10000)).height;
        label->setFrame(CGRectMake(kSheetMargin, kSheetTitlePad, width - 2 * kSheetMargin, height));
        main->addSubview(label);
        inMain = height + 2 * kSheetTitlePad;
    }
    for (long i = 0; i < numberOfButtons(); ++i) {
        if (i == cancelIndex_) continue;
        if (inMain > 0) {
            main->addSubview(makeAlertSeparator(CGRectMake(0, inMain, width, 1)));
            inMain += 1;
        }
        addButton(*main, i, inMain);
        inMain += kSheetButtonHeight;
    }
    if (inMain > 0) {
        main->setFrame(CGRectMake(kSheetMargin, y, width, inMain));
        addSubview(main);
        y += inMain + kSheetMargin;
    }
    if (cancelIndex_ >= 0 && cancelIndex_ < numberOfButtons()) {
        auto cancel = makeSheetGroup(width);
        cancel->setFrame(CGRectMake(kSheetMargin, y, width, kSheetButtonHeight));
        addButton(*cancel, cancelIndex_, 0);
        addSubview(cancel);
        y += kSheetButtonHeight + kSheetMargin;
    }
    setFrame(CGRectMake(0, around.height - y, around.width, y));
    // Stays at the foot, across the screen, when the screen turns.
    setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleTopMargin);
    for (const auto& group : subviews()) {
        group->setAutoresizingMask(UIViewAutoresizingFlexibleWidth);
        for (const auto& part : group->subviews()) part->setAutoresizingMask(UIViewAutoresizingFlexibleWidth);
    }
}

void UIActionSheet::takeAwaySheet() {
    removeFromSuperview();
    if (auto overlay = overlay_.lock()) overlay->setHidden(true);
    overlay_.reset();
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
        sheet->takeAwaySheet();
    }
    records().shown.clear();
}

std::string UIActionSheet::description() const {
    std::string buttons;
    for (const auto& b : buttons_) buttons += (buttons.empty() ? "" : ", ") + b;
    return "<UIActionSheet: title = '" + title_ + "'; buttons = [" + buttons + "]>";
}
