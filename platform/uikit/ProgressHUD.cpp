// ProgressHUD: layout of the box, showing and hiding, and the record.
#include "platform/uikit/ProgressHUD.h"

#include "platform/dispatch/DelayedPerform.h"
#include "platform/uikit/DrawingContext.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIColor.h"
#include "platform/uikit/UIFont.h"
#include "platform/uikit/UIImageContext.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UIViewController.h"
#include "platform/uikit/UIWindow.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kFadeDuration = 0.3;
constexpr CGFloat kSpinnerSide = 37;
constexpr CGFloat kPadding = 4;

struct Records {
    std::vector<ProgressHUDRecord> list;
    std::uint64_t generation = 1;
};
Records& hudRecords() {
    static Records r;
    return r;
}

// A white ring with a gap: the indeterminate spinner as it stands still.
class Spinner : public UIView {
public:
    Spinner() : UIView(CGRectMake(0, 0, kSpinnerSide, kSpinnerSide)) {
        setOpaque(false);
        setUserInteractionEnabled(false);
    }
    void drawRect(CGRect) override {
        CGContextRef c = UIGraphicsGetCurrentContext();
        CGSize s = bounds().size;
        CGContextSetStrokeColorWithColor(c, UIColor::whiteColor());
        CGContextSetLineWidth(c, 3);
        CGContextBeginPath(c);
        CGContextAddArc(c, s.width / 2, s.height / 2, std::min(s.width, s.height) / 2 - 3, 0, 1.6 * M_PI, 0);
        CGContextStrokePath(c);
    }
};

}  // namespace

ProgressHUD::ProgressHUD(const std::shared_ptr<UIView>& view) : UIView(view ? view->bounds() : CGRectZero) { build(); }

ProgressHUD::ProgressHUD(CGRect frame) : UIView(frame) { build(); }

ProgressHUD::~ProgressHUD() { cancelPreviousPerformRequestsWithTarget(static_cast<const void*>(this)); }

void ProgressHUD::build() {
    setBackgroundColor(UIColor::clearColor());
    setOpaque(false);
    setAlpha(0);
    setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    labelFont_ = UIFont::boldSystemFontOfSize(16);
    box_ = std::make_shared<UIView>();
    box_->setBackgroundColor(UIColor::colorWithWhiteAlpha(0, 0.8));
    box_->layer()->setCornerRadius(10);
    box_->setUserInteractionEnabled(false);
    addSubview(box_);
    spinner_ = std::make_shared<Spinner>();
    addSubview(spinner_);
    label_ = std::make_shared<UILabel>();
    label_->setFont(labelFont_);
    label_->setTextColor(UIColor::whiteColor());
    label_->setBackgroundColor(UIColor::clearColor());
    label_->setTextAlignment(NSTextAlignmentCenter);
    label_->setOpaque(false);
    addSubview(label_);
}

std::shared_ptr<ProgressHUD> ProgressHUD::showHUDAddedToAnimated(const std::shared_ptr<UIView>& view, bool animated) {
    auto hud = std::make_shared<ProgressHUD>(view);
    if (view) view->addSubview(hud);
    hud->show(animated);
    return hud;
}

std::vector<std::shared_ptr<ProgressHUD>> ProgressHUD::allHUDsForView(const std::shared_ptr<UIView>& view) {
    std::vector<std::shared_ptr<ProgressHUD>> found;
    if (!view) return found;
    for (const auto& subview : view->subviews()) {
        auto hud = std::dynamic_pointer_cast<ProgressHUD>(subview);
        if (hud && !hud->hiding_) found.push_back(hud);
    }
    return found;
}

std::shared_ptr<ProgressHUD> ProgressHUD::HUDForView(const std::shared_ptr<UIView>& view) {
    auto all = allHUDsForView(view);
    return all.empty() ? nullptr : all.back();
}

bool ProgressHUD::hideHUDForViewAnimated(const std::shared_ptr<UIView>& view, bool animated) {
    auto hud = HUDForView(view);
    if (!hud) return false;
    hud->setRemoveFromSuperViewOnHide(true);
    hud->hide(animated);
    return true;
}

long ProgressHUD::hideAllHUDsForViewAnimated(const std::shared_ptr<UIView>& view, bool animated) {
    auto all = allHUDsForView(view);
    for (auto& hud : all) {
        hud->setRemoveFromSuperViewOnHide(true);
        hud->hide(animated);
    }
    return static_cast<long>(all.size());
}

bool ProgressHUD::hideHUDInKeyWindowRootViewAnimated(bool animated) {
    auto window = UIApplication::sharedApplication()->keyWindow();
    if (!window || !window->rootViewController()) return false;
    return hideHUDForViewAnimated(window->rootViewController()->view(), animated);
}

void ProgressHUD::setMode(ProgressHUDMode mode) {
    mode_ = mode;
    updateRecord();
    setNeedsLayout();
    layoutIfNeeded();
}

void ProgressHUD::setLabelText(const std::string& text) {
    labelText_ = text;
    label_->setText(text);
    updateRecord();
    setNeedsLayout();
    layoutIfNeeded();
}

void ProgressHUD::setLabelFont(std::shared_ptr<UIFont> font) {
    labelFont_ = font ? std::move(font) : UIFont::boldSystemFontOfSize(16);
    label_->setFont(labelFont_);
    setNeedsLayout();
    layoutIfNeeded();
}

void ProgressHUD::setMargin(CGFloat margin) {
    margin_ = margin;
    setNeedsLayout();
    layoutIfNeeded();
}

void ProgressHUD::setXOffset(CGFloat offset) {
    xOffset_ = offset;
    setNeedsLayout();
    layoutIfNeeded();
}

void ProgressHUD::setYOffset(CGFloat offset) {
    yOffset_ = offset;
    setNeedsLayout();
    layoutIfNeeded();
}

void ProgressHUD::updateRecord() {
    auto& r = hudRecords();
    if (!record_ || recordGeneration_ != r.generation || *record_ >= r.list.size()) return;
    auto& entry = r.list[*record_];
    if (entry.hiddenAt) return;
    entry.text = labelText_;
    entry.mode = mode_;
}

void ProgressHUD::show(bool animated) {
    auto keep = weak_from_this().lock();
    showing_ = true;
    hiding_ = false;
    auto& r = hudRecords();
    r.list.push_back({labelText_, mode_, DispatchClock::now(), std::nullopt});
    record_ = r.list.size() - 1;
    recordGeneration_ = r.generation;
    setHidden(false);
    setNeedsLayout();
    layoutIfNeeded();
    if (animated) {
        UIView::animateWithDurationAnimations(kFadeDuration, [this] { setAlpha(1); });
    } else {
        setAlpha(1);
    }
}

void ProgressHUD::hide(bool animated) {
    if (hiding_) return;
    hiding_ = true;
    showing_ = false;
    auto& r = hudRecords();
    if (record_ && recordGeneration_ == r.generation && *record_ < r.list.size() && !r.list[*record_].hiddenAt) {
        r.list[*record_].hiddenAt = DispatchClock::now();
    }
    if (!animated || weak_from_this().expired()) {
        setAlpha(0);
        done();
        return;
    }
    std::weak_ptr<ProgressHUD> weak = sharedAs<ProgressHUD>();
    UIView::animateWithDurationAnimationsCompletion(
        kFadeDuration, [this] { setAlpha(0); },
        [weak](bool) {
            if (auto self = weak.lock()) self->done();
        });
}

void ProgressHUD::done() {
    // A show that came after the hide keeps the overlay.
    if (!hiding_) return;
    auto keep = weak_from_this().lock();
    setAlpha(0);
    if (removeOnHide_) removeFromSuperview();
}

void ProgressHUD::hideAnimatedAfterDelay(bool animated, NSTimeInterval delay) {
    if (weak_from_this().expired()) {
        hide(animated);
        return;
    }
    performSelectorAfterDelay(
        sharedAs<ProgressHUD>(), "hideDelayed", [animated](ProgressHUD& hud) { hud.hide(animated); }, delay);
}

CGSize ProgressHUD::contentSize() const {
    CGSize text = labelText_.empty() ? CGSizeZero : label_->sizeThatFits(CGSizeMake(1e6, 1e6));
    CGFloat maxWidth = std::max<CGFloat>(0, bounds().size.width - 4 * margin_);
    text.width = std::min(text.width, maxWidth);
    if (mode_ == ProgressHUDModeText) return text;
    CGFloat width = std::max(kSpinnerSide, text.width);
    CGFloat height = kSpinnerSide + (labelText_.empty() ? 0 : kPadding + text.height);
    return {width, height};
}

CGRect ProgressHUD::boxFrame() const {
    CGSize content = contentSize();
    CGSize box = {content.width + 2 * margin_, content.height + 2 * margin_};
    CGRect b = bounds();
    return CGRectMake(std::round(CGRectGetMidX(b) + xOffset_ - box.width / 2),
                      std::round(CGRectGetMidY(b) + yOffset_ - box.height / 2), box.width, box.height);
}

void ProgressHUD::layoutSubviews() {
    CGRect box = boxFrame();
    box_->setFrame(box);
    CGSize content = contentSize();
    CGFloat top = box.origin.y + margin_;
    CGFloat midX = CGRectGetMidX(box);
    spinner_->setHidden(mode_ == ProgressHUDModeText);
    if (mode_ != ProgressHUDModeText) {
        spinner_->setFrame(CGRectMake(midX - kSpinnerSide / 2, top, kSpinnerSide, kSpinnerSide));
        top += kSpinnerSide + kPadding;
    }
    label_->setHidden(labelText_.empty());
    CGFloat textHeight = mode_ == ProgressHUDModeText ? content.height : content.height - kSpinnerSide - kPadding;
    CGFloat textWidth = std::min(content.width, box.size.width - 2 * margin_);
    label_->setFrame(CGRectMake(midX - textWidth / 2, top, textWidth, std::max<CGFloat>(0, textHeight)));
}

void ProgressHUD::didMoveToSuperview() {
    if (auto parent = superview()) setFrame(parent->bounds());
}

std::vector<ProgressHUDRecord> ProgressHUD::records() { return hudRecords().list; }

std::vector<std::string> ProgressHUD::shownTexts() {
    std::vector<std::string> texts;
    for (const auto& entry : hudRecords().list) {
        if (!entry.text.empty()) texts.push_back(entry.text);
    }
    return texts;
}

void ProgressHUD::resetRecords() {
    hudRecords().list.clear();
    ++hudRecords().generation;
}

std::string ProgressHUD::description() const {
    return "<ProgressHUD: text = '" + labelText_ +
           "'; mode = " + (mode_ == ProgressHUDModeText ? "text" : "indeterminate") + ">";
}
