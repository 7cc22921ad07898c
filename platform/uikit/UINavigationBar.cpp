/*
 * Lays out and draws a navigation bar and a toolbar from their bar items. On the navigation bar,
 * setting the top item hooks its change handler to request layout, and both that call and the
 * layout pass run syncItems, which places the item views and title. Bars other than the shared
 * proxy copy their look from it when constructed. The toolbar measures its items first and then
 * places them, giving flexible spaces the leftover width. Both keep their shown views in
 * itemViews_ and remove the ones a new pass leaves out.
 */
#include "platform/uikit/UINavigationBar.h"

#include "platform/uikit/DrawingInternal.h"
#include "platform/uikit/UIBarButtonItem.h"
#include "platform/uikit/UIColor.h"
#include "platform/uikit/UIFont.h"
#include "platform/uikit/UIImage.h"
#include "platform/uikit/UIImageContext.h"
#include "platform/uikit/UILabel.h"

#include <cairo.h>

#include <algorithm>

namespace {

constexpr CGFloat kMargin = 8;
constexpr CGFloat kSpacing = 8;

// A bar item's view keeps its own size; a view without one gets its fitting size.
CGSize itemSize(const std::shared_ptr<UIView>& v) {
    // An empty width or height counts as no size, and then the view's frame itself is changed.
    CGSize s = v->frame().size;
    if (s.width <= 0 || s.height <= 0) {
        v->sizeToFit();
        s = v->frame().size;
    }
    return s;
}

void placeCentered(const std::shared_ptr<UIView>& v, CGFloat x, CGFloat barHeight) {
    CGSize s = itemSize(v);
    v->setFrame({{x, (barHeight - s.height) / 2}, s});
}

}  // namespace

namespace {
// Set while the proxy is constructed: its constructor would otherwise call appearance() again
// inside the static's own initialisation.
bool buildingProxy = false;
}  // namespace

UINavigationBar& UINavigationBar::appearance() {
    // Made once and kept: the defaults every bar copies.
    static UINavigationBar* proxy = [] {
        buildingProxy = true;
        auto* bar = new UINavigationBar(CGRectZero);
        buildingProxy = false;
        return bar;
    }();
    return *proxy;
}

UINavigationBar::UINavigationBar() : UINavigationBar(CGRectZero) {}

UINavigationBar::UINavigationBar(CGRect frame) : UIView(frame) {
    titleLabel_ = std::make_shared<UILabel>();
    titleLabel_->setTextAlignment(NSTextAlignmentCenter);
    addSubview(titleLabel_);
    if (!buildingProxy) copyAppearance();
}

// Copied once, at construction, so later changes to the proxy reach only bars made afterwards.
void UINavigationBar::copyAppearance() {
    const UINavigationBar& proxy = appearance();
    titleAttributes_ = proxy.titleAttributes_;
    barTintColor_ = proxy.barTintColor_;
    translucent_ = proxy.translucent_;
    barStyle_ = proxy.barStyle_;
    backgrounds_ = proxy.backgrounds_;
    shadowImage_ = proxy.shadowImage_;
}

void UINavigationBar::setTitleTextAttributes(NSTextAttributes attributes) {
    titleAttributes_ = std::move(attributes);
    setNeedsLayout();
}

void UINavigationBar::setBackgroundImageForBarMetrics(std::shared_ptr<UIImage> image, UIBarMetrics metrics) {
    if (image) backgrounds_[metrics] = std::move(image);
    else backgrounds_.erase(metrics);
}

std::shared_ptr<UIImage> UINavigationBar::backgroundImageForBarMetrics(UIBarMetrics metrics) const {
    auto it = backgrounds_.find(metrics);
    return it == backgrounds_.end() ? nullptr : it->second;
}

void UINavigationBar::setTopItem(UINavigationItem* item, bool) {
    // The old item must stop notifying this bar; setting the same item again just replaces its
    // handler.
    if (topItem_ && topItem_ != item) topItem_->setChangeHandler(nullptr);
    // Only the pointer is kept, so the item has to outlive its time on the bar.
    topItem_ = item;
    if (item) {
        // Weak, so the item does not keep the bar alive and its handler does nothing once the bar
        // is gone.
        std::weak_ptr<UIResponder> weak = weak_from_this();
        item->setChangeHandler([weak] {
            if (auto bar = std::static_pointer_cast<UINavigationBar>(weak.lock())) bar->setNeedsLayout();
        });
    }
    syncItems();
    setNeedsLayout();
}

void UINavigationBar::syncItems() {
    // Views already on the bar stay where they are: adding a subview marks the
    // bar for layout, and this runs inside its own layout pass.
    std::vector<std::shared_ptr<UIView>> previous;
    previous.swap(itemViews_);
    // Its destructor runs on every return below, including the ones for no item and for a title
    // view. It is declared after previous, so it is destroyed while that list still exists.
    struct DropStale {
        UINavigationBar* bar;
        std::vector<std::shared_ptr<UIView>>& previous;
        ~DropStale() {
            for (auto& v : previous) {
                bool kept = std::find(bar->itemViews_.begin(), bar->itemViews_.end(), v) != bar->itemViews_.end();
                if (!kept && v->superview().get() == bar) v->removeFromSuperview();
            }
        }
    } dropStale{this, previous};
    auto attach = [this](const std::shared_ptr<UIView>& v) {
        if (v->superview().get() != this) addSubview(v);
    };
    CGRect b = bounds();
    titleLabel_->setHidden(true);
    if (!topItem_) return;

    // A 40-point view sits at 8 and moves left to 8 + 40 + 8 = 56; a fixed space adds just its
    // width.
    CGFloat left = kMargin;
    for (const auto& item : topItem_->leftBarButtonItems()) {
        if (item->isFixedSpace()) {
            left += item->width();
            continue;
        }
        auto v = item->barView();
        if (!v) continue;
        attach(v);
        placeCentered(v, left, b.size.height);
        left += v->frame().size.width + kSpacing;
        itemViews_.push_back(v);
    }
    // Filled from the edge inwards, so the first item is the outermost: on a 320-point bar right
    // starts at 312, a 50-point view goes at 262 and right becomes 254.
    CGFloat right = b.size.width - kMargin;
    for (const auto& item : topItem_->rightBarButtonItems()) {
        if (item->isFixedSpace()) {
            right -= item->width();
            continue;
        }
        auto v = item->barView();
        if (!v) continue;
        attach(v);
        CGSize s = itemSize(v);
        placeCentered(v, right - s.width, b.size.height);
        right -= s.width + kSpacing;
        itemViews_.push_back(v);
    }
    // A title view is centred at its own size without regard to the side items, and the label
    // stays hidden.
    if (auto titleView = topItem_->titleView()) {
        attach(titleView);
        CGSize s = itemSize(titleView);
        titleView->setFrame({{(b.size.width - s.width) / 2, (b.size.height - s.height) / 2}, s});
        itemViews_.push_back(titleView);
        return;
    }
    titleLabel_->setHidden(topItem_->title().empty());
    titleLabel_->setFont(titleAttributes_.font ? titleAttributes_.font : UIFont::boldSystemFontOfSize(17));
    titleLabel_->setTextColor(titleAttributes_.foregroundColor ? titleAttributes_.foregroundColor
                                                               : UIColor::blackColor());
    titleLabel_->setText(topItem_->title());
    // The title stays centred on the bar, so the tighter side limits both halves: width 320, left
    // 56 and right 254 give min(208, 188) = 188.
    CGSize s = titleLabel_->sizeThatFits({0, 0});
    // The title keeps clear of the items on both sides.
    CGFloat room = std::max(0.0, std::min(b.size.width - 2 * left, 2 * right - b.size.width));
    if (s.width > room) s.width = room;
    titleLabel_->setFrame({{(b.size.width - s.width) / 2, (b.size.height - s.height) / 2}, s});
    if (subviews().empty() || subviews().back() != titleLabel_) bringSubviewToFront(titleLabel_);
}

void UINavigationBar::layoutSubviews() { syncItems(); }

void UINavigationBar::drawRect(CGRect) {
    CGContextRef context = UIGraphicsGetCurrentContext();
    if (!context) return;
    cairo_t* cr = context->cairo();
    CGRect b = bounds();
    if (auto image = backgroundImageForBarMetrics(UIBarMetricsDefault)) {
        drawing_internal::paintImageInRect(cr, *image, b, 1.0);
        return;
    }
    auto color = barTintColor_ ? barTintColor_
                               : (barStyle_ == UIBarStyleBlack ? UIColor::colorWithWhiteAlpha(0.1, 1)
                                                               : UIColor::colorWithWhiteAlpha(0.97, 1));
    drawing_internal::setSourceColor(cr, *color);
    cairo_rectangle(cr, b.origin.x, b.origin.y, b.size.width, b.size.height);
    cairo_fill(cr);
}

UIToolbar::UIToolbar() : UIToolbar(CGRectZero) {}

UIToolbar::UIToolbar(CGRect frame) : UIView(frame) { setBackgroundColor(UIColor::colorWithWhiteAlpha(0.97, 1)); }

void UIToolbar::setItems(std::vector<std::shared_ptr<UIBarButtonItem>> items) {
    items_ = std::move(items);
    setNeedsLayout();
    // Laid out at once, so the views have their frames when this returns.
    layoutSubviews();
}

void UIToolbar::layoutSubviews() {
    // As on the navigation bar: views already shown are not added again.
    std::vector<std::shared_ptr<UIView>> previous;
    previous.swap(itemViews_);
    CGRect b = bounds();
    // Fixed widths first; the flexible spaces share what is left.
    CGFloat used = 2 * kMargin;
    int flexible = 0;
    // Runs parallel to items_, with null for spaces, so the second loop can use the same index.
    std::vector<std::shared_ptr<UIView>> views;
    for (const auto& item : items_) {
        if (item->isFlexibleSpace()) {
            ++flexible;
            views.push_back(nullptr);
            continue;
        }
        if (item->isFixedSpace()) {
            used += item->width();
            views.push_back(nullptr);
            continue;
        }
        auto v = item->barView();
        views.push_back(v);
        if (v) used += itemSize(v).width + kSpacing;
    }
    // Width 320 with two 50-point buttons uses 16 + 58 + 58 = 132, leaving 188 for one flexible
    // space. Clamped at 0, so an overfull bar runs past its right edge instead of pulling views
    // back over each other.
    CGFloat share = flexible > 0 ? std::max(0.0, (b.size.width - used) / flexible) : 0;
    CGFloat x = kMargin;
    for (std::size_t i = 0; i < items_.size(); ++i) {
        const auto& item = items_[i];
        if (item->isFlexibleSpace()) {
            x += share;
            continue;
        }
        if (item->isFixedSpace()) {
            x += item->width();
            continue;
        }
        auto& v = views[i];
        if (!v) continue;
        if (v->superview().get() != this) addSubview(v);
        placeCentered(v, x, b.size.height);
        x += v->frame().size.width + kSpacing;
        itemViews_.push_back(v);
    }
    // Done after placing, so a view that stays is not taken off and added again.
    for (auto& v : previous) {
        bool kept = std::find(itemViews_.begin(), itemViews_.end(), v) != itemViews_.end();
        if (!kept && v->superview().get() == this) v->removeFromSuperview();
    }
}
