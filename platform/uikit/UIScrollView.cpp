// UIScrollView: offset, insets, paging and the drag of its pan recogniser.
#include "platform/uikit/UIScrollView.h"

#include "platform/uikit/UIGestureRecognizerKinds.h"

#include <algorithm>
#include <cmath>

namespace {

// The device's time for an animated scroll.
constexpr double kScrollAnimationDuration = 0.3;

// The lower limit wins should the two ever cross.
CGFloat clampTo(CGFloat value, CGFloat low, CGFloat high) { return std::max(low, std::min(value, high)); }

}  // namespace

// Lets the pan begin only along an axis the content can move on, so a
// sideways swipe over a vertical table reaches a horizontal pager around it.
class UIScrollView::PanDelegate : public UIGestureRecognizerDelegate {
public:
    explicit PanDelegate(UIScrollView* owner) : owner_(owner) {}
    bool gestureRecognizerShouldBegin(UIGestureRecognizer& recognizer) override {
        auto* pan = dynamic_cast<UIPanGestureRecognizer*>(&recognizer);
        if (!pan || !owner_) return true;
        CGPoint t = pan->translationInView(nullptr);
        // The larger part of the movement picks the axis; a tie counts as vertical.
        if (std::fabs(t.x) > std::fabs(t.y)) return owner_->canScrollHorizontally();
        return owner_->canScrollVertically();
    }
    UIScrollView* owner_;
};

UIScrollView::UIScrollView() : UIView() { build(); }

UIScrollView::UIScrollView(CGRect frame) : UIView(frame) { build(); }

UIScrollView::~UIScrollView() {
    // The delegate object is shared and may outlive this view. With its owner cleared it lets the
    // pan begin instead of following a dangling pointer.
    if (panDelegate_) panDelegate_->owner_ = nullptr;
}

void UIScrollView::build() {
    setClipsToBounds(true);
    panDelegate_ = std::make_shared<PanDelegate>(this);
    // The recogniser's sender is itself; the view it is attached to is the
    // scroll view, found through it so no raw pointer to this is kept.
    pan_ = std::make_shared<UIPanGestureRecognizer>([](const std::shared_ptr<UIGestureRecognizer>& recognizer) {
        auto* pan = dynamic_cast<UIPanGestureRecognizer*>(recognizer.get());
        auto view = recognizer->view();
        auto* scrollView = dynamic_cast<UIScrollView*>(view.get());
        if (pan && scrollView) scrollView->panChanged(*pan);
    });
    pan_->setDelegate(panDelegate_);
    addGestureRecognizer(pan_);
}

void UIScrollView::setContentSize(CGSize size) {
    // An equal size tells no one. A new one leaves the offset where it is, even when the content
    // has become shorter.
    if (size == contentSize_) return;
    contentSize_ = size;
    notifyObservers([this](UIScrollViewObserver& o) { o.scrollViewContentSizeDidChange(*this); });
}

void UIScrollView::setContentOffset(CGPoint offset) {
    CGRect b = bounds();
    if (b.origin == offset) return;
    b.origin = offset;
    // Calls the base version because this class's setBounds would report the offset change as
    // well, and it would be told twice.
    UIView::setBounds(b);
    offsetDidChange();
}

void UIScrollView::setContentOffsetAnimated(CGPoint offset, bool animated) {
    // With nothing to move, or with no shared_ptr owner to take a weak reference from, the offset
    // is set directly and scrollViewDidEndScrollingAnimation is not sent.
    if (!animated || offset == contentOffset() || weak_from_this().expired()) {
        setContentOffset(offset);
        return;
    }
    // The completion comes after the animation's time, when the view may be gone, so it holds the
    // view weakly.
    std::weak_ptr<UIScrollView> weak = sharedAs<UIScrollView>();
    UIView::animateWithDurationAnimationsCompletion(
        kScrollAnimationDuration, [this, offset] { setContentOffset(offset); },
        [weak](bool) {
            auto self = weak.lock();
            if (!self) return;
            if (auto d = self->delegate()) d->scrollViewDidEndScrollingAnimation(*self);
        });
}

// Only stores the insets. The offset stays put until something uses the limits again, such as the
// end of a drag.
void UIScrollView::setContentInset(UIEdgeInsets inset) { contentInset_ = inset; }

void UIScrollView::scrollRectToVisibleAnimated(CGRect rect, bool animated) {
    CGRect b = bounds();
    CGPoint offset = b.origin;
    if (rect.origin.y < offset.y) {
        offset.y = rect.origin.y;
    } else if (CGRectGetMaxY(rect) > offset.y + b.size.height) {
        // In a view 100 high at offset 0, a rectangle at y = 150 with height 30 gives min(150, 80)
        // = 80, which lines up the bottom edges. With height 200 it gives min(150, 250) = 150, so
        // a rectangle too tall to fit shows its top.
        offset.y = std::min(rect.origin.y, CGRectGetMaxY(rect) - b.size.height);
    }
    if (rect.origin.x < offset.x) {
        offset.x = rect.origin.x;
    } else if (CGRectGetMaxX(rect) > offset.x + b.size.width) {
        offset.x = std::min(rect.origin.x, CGRectGetMaxX(rect) - b.size.width);
    }
    CGPoint low = minimumContentOffset(), high = maximumContentOffset();
    offset.x = clampTo(offset.x, low.x, high.x);
    offset.y = clampTo(offset.y, low.y, high.y);
    setContentOffsetAnimated(offset, animated);
}

CGPoint UIScrollView::minimumContentOffset() const { return {-contentInset_.left, -contentInset_.top}; }

CGPoint UIScrollView::maximumContentOffset() const {
    CGSize size = bounds().size;
    CGPoint low = minimumContentOffset();
    // Content 1000 high with a bottom inset of 50 in a view 400 high may rest at up to 650. Short
    // content would give a value below the minimum; max lifts it to the minimum, so both limits
    // agree and the content rests at its top.
    return {std::max(low.x, contentSize_.width + contentInset_.right - size.width),
            std::max(low.y, contentSize_.height + contentInset_.bottom - size.height)};
}

void UIScrollView::setScrollEnabled(bool enabled) {
    scrollEnabled_ = enabled;
    pan_->setEnabled(enabled);
}

bool UIScrollView::canScrollHorizontally() const {
    if (!scrollEnabled_) return false;
    if (bounces_ && alwaysBounceHorizontal_) return true;
    // Content that exactly fills the view does not scroll, but insets count: 300 wide with 20 on
    // each side moves in a view 320 wide.
    return contentSize_.width + contentInset_.left + contentInset_.right > bounds().size.width;
}

bool UIScrollView::canScrollVertically() const {
    if (!scrollEnabled_) return false;
    if (bounces_ && alwaysBounceVertical_) return true;
    return contentSize_.height + contentInset_.top + contentInset_.bottom > bounds().size.height;
}

void UIScrollView::addScrollObserver(const std::shared_ptr<UIScrollViewObserver>& observer) {
    if (!observer) return;
    // Removing first keeps an observer from being listed and called twice; adding it again moves
    // it to the end.
    removeScrollObserver(observer.get());
    observers_.push_back(observer);
}

void UIScrollView::removeScrollObserver(const UIScrollViewObserver* observer) {
    // Expired entries go in the same pass, whichever observer was asked for.
    std::erase_if(observers_, [observer](const std::weak_ptr<UIScrollViewObserver>& w) {
        auto o = w.lock();
        return !o || o.get() == observer;
    });
}

template <typename Call>
void UIScrollView::notifyObservers(Call call) {
    // A copy: an observer may add or remove observers while it is told.
    auto observers = observers_;
    // An observer removed during the round is still told if it is alive; one added is first told
    // in the next round.
    for (auto& weak : observers) {
        if (auto observer = weak.lock()) call(*observer);
    }
}

void UIScrollView::setBounds(CGRect b) {
    CGRect old = bounds();
    UIView::setBounds(b);
    // Both parts of the new bounds are in place before either hook runs, and the size is reported
    // first, so the offset hook works with a size already handled.
    if (old.size != b.size) boundsSizeDidChange();
    if (old.origin != b.origin) offsetDidChange();
}

void UIScrollView::setFrame(CGRect frame) {
    CGSize old = bounds().size;
    UIView::setFrame(frame);
    // Compares the bounds' size, so a frame that only moves the view does not trigger the hook.
    if (bounds().size != old) boundsSizeDidChange();
}

void UIScrollView::offsetDidChange() {
    // Keep this view alive while delegates and observers run: one of them
    // may drop the last other reference (a screen closing on a scroll).
    auto keep = weak_from_this().lock();
    contentOffsetDidChange();
    notifyObservers([this](UIScrollViewObserver& o) { o.scrollViewContentOffsetDidChange(*this); });
    if (auto d = delegate()) d->scrollViewDidScroll(*this);
}

void UIScrollView::dataDidReload() {
    auto keep = weak_from_this().lock();
    notifyObservers([this](UIScrollViewObserver& o) { o.scrollViewDidReloadData(*this); });
}

void UIScrollView::panChanged(UIPanGestureRecognizer& pan) {
    switch (pan.state()) {
    case UIGestureRecognizerStateBegan:
        dragBegan();
        dragMoved(pan.translationInView(nullptr));
        break;
    case UIGestureRecognizerStateChanged: dragMoved(pan.translationInView(nullptr)); break;
    case UIGestureRecognizerStateEnded:
    case UIGestureRecognizerStateCancelled:
        // Applies the last movement before settling. A cancelled pan ends like a lifted finger,
        // with the same settling and delegate calls.
        dragMoved(pan.translationInView(nullptr));
        dragEnded();
        break;
    default: break;
    }
}

void UIScrollView::dragBegan() {
    auto keep = weak_from_this().lock();
    tracking_ = true;
    dragging_ = true;
    // Each move is measured from this offset using the pan's whole translation, so steps do not
    // add up errors. An offset set by other code during the drag is replaced at the next move.
    dragStartOffset_ = contentOffset();
    if (auto d = delegate()) d->scrollViewWillBeginDragging(*this);
    notifyObservers([this](UIScrollViewObserver& o) { o.scrollViewDidBeginDragging(*this); });
}

void UIScrollView::dragMoved(CGPoint translation) {
    if (!dragging_) return;
    CGPoint offset = dragStartOffset_;
    // The offset runs against the finger: starting at 100, a finger 30 points up (translation -30)
    // gives 130. An axis that cannot scroll keeps its starting value.
    if (canScrollHorizontally()) offset.x -= translation.x;
    if (canScrollVertically()) offset.y -= translation.y;
    if (!bounces_) {
        CGPoint low = minimumContentOffset(), high = maximumContentOffset();
        offset.x = clampTo(offset.x, low.x, high.x);
        offset.y = clampTo(offset.y, low.y, high.y);
    }
    setContentOffset(offset);
}

// Rounds to the nearest page, then clamps. With pages 320 wide, 500 / 320 = 1.56 rounds to page 2,
// at 640; if the content is 800 wide the limit is 480, so it rests there, off a page boundary. A
// page side of 0 is skipped to avoid dividing by zero.
CGPoint UIScrollView::settledOffset(CGPoint offset) const {
    CGPoint low = minimumContentOffset(), high = maximumContentOffset();
    if (pagingEnabled_) {
        CGSize page = bounds().size;
        if (page.width > 0) offset.x = std::round(offset.x / page.width) * page.width;
        if (page.height > 0) offset.y = std::round(offset.y / page.height) * page.height;
    }
    return {clampTo(offset.x, low.x, high.x), clampTo(offset.y, low.y, high.y)};
}

void UIScrollView::dragEnded() {
    if (!dragging_) return;
    auto keep = weak_from_this().lock();
    // Cleared before anyone is told, so observers and the delegate already see the drag as over.
    tracking_ = false;
    dragging_ = false;
    notifyObservers([this](UIScrollViewObserver& o) { o.scrollViewDidEndDragging(*this); });
    // The finger leaves while moving: the content always decelerates.
    if (auto d = delegate()) d->scrollViewDidEndDraggingWillDecelerate(*this, true);
    decelerating_ = true;
    if (auto d = delegate()) d->scrollViewWillBeginDecelerating(*this);
    // Computed only now, so insets or paging changed by the calls above count. If the offset is
    // already settled nothing scrolls, yet the delegate still hears that decelerating ended.
    setContentOffset(settledOffset(contentOffset()));
    decelerating_ = false;
    // The delegate is fetched afresh for each call, since an earlier callback may have replaced or
    // released it.
    if (auto d = delegate()) d->scrollViewDidEndDecelerating(*this);
}

std::string UIScrollView::description() const {
    return "<UIScrollView: frame = " + NSStringFromCGRect(frame()) +
           "; contentOffset = " + NSStringFromCGPoint(contentOffset()) +
           "; contentSize = " + NSStringFromCGSize(contentSize_) + ">";
}
