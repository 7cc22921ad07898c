// The pull-to-refresh header and the load-more footer.
#include "platform/uikit/RefreshControls.h"

#include "platform/dispatch/DispatchQueue.h"
#include "platform/uikit/UICollectionView.h"
#include "platform/uikit/UIColor.h"
#include "platform/uikit/UIFont.h"
#include "platform/uikit/UILabel.h"
#include "platform/uikit/UITableView.h"

#include <algorithm>

namespace {
constexpr double kInsetAnimationDuration = 0.25;
constexpr CGFloat kTolerance = 0.5;
}  // namespace

// ---- RefreshComponent ----

RefreshComponent::RefreshComponent(CGFloat height, RefreshingBlock block)
    : UIView(CGRectMake(0, 0, 320, height)), block_(std::move(block)) {
    setBackgroundColor(UIColor::clearColor());
    setOpaque(false);
    setAutoresizingMask(UIViewAutoresizingFlexibleWidth);
    label_ = std::make_shared<UILabel>();
    label_->setFont(UIFont::boldSystemFontOfSize(14));
    label_->setTextColor(UIColor::colorWithWhiteAlpha(0.35, 1));
    label_->setTextAlignment(NSTextAlignmentCenter);
    label_->setBackgroundColor(UIColor::clearColor());
    label_->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    addSubview(label_);
}

RefreshComponent::~RefreshComponent() = default;

std::shared_ptr<UIScrollView> RefreshComponent::scrollView() const { return scrollView_.lock(); }

void RefreshComponent::setAutomaticallyChangeAlpha(bool changes) {
    autoAlpha_ = changes;
    if (changes && !isRefreshing()) setAlpha(0);
    if (!changes) setAlpha(1);
}

std::string RefreshComponent::stateText() const { return textForState(state_); }

void RefreshComponent::willMoveToSuperview(const std::shared_ptr<UIView>& newSuperview) {
    if (auto old = scrollView_.lock()) {
        old->removeScrollObserver(this);
        detached(*old);
    }
    scrollView_.reset();
    auto scrollView = std::dynamic_pointer_cast<UIScrollView>(newSuperview);
    if (!scrollView) return;
    scrollView_ = scrollView;
    scrollView->addScrollObserver(std::static_pointer_cast<RefreshComponent>(shared_from_this()));
    attached(*scrollView);
}

void RefreshComponent::layoutSubviews() { label_->setFrame(bounds()); }

void RefreshComponent::setState(RefreshState state) {
    if (state == state_) return;
    RefreshState old = state_;
    state_ = state;
    label_->setText(textForState(state));
    stateDidChange(old);
}

void RefreshComponent::scheduleRefreshingBlock() {
    std::uint64_t generation = ++refreshGeneration_;
    auto owner = weak_from_this().lock();
    if (!owner) return;  // not held by a shared_ptr: nothing could call it back safely
    std::weak_ptr<RefreshComponent> weak = std::static_pointer_cast<RefreshComponent>(owner);
    dispatch_async(dispatch_get_main_queue(), [weak, generation] {
        auto self = weak.lock();
        if (!self || self->refreshGeneration_ != generation || !self->isRefreshing()) return;
        if (auto block = self->block_) block();
    });
}

// ---- RefreshHeader ----

RefreshHeader::RefreshHeader(RefreshingBlock block) : RefreshComponent(kHeight, std::move(block)) {
    label_->setText(textForState(RefreshStateIdle));
}

std::shared_ptr<RefreshHeader> RefreshHeader::headerWithRefreshingBlock(RefreshingBlock block) {
    return std::make_shared<RefreshHeader>(std::move(block));
}

std::string RefreshHeader::textForState(RefreshState state) const {
    switch (state) {
    case RefreshStatePulling: return "松开刷新";
    case RefreshStateRefreshing: return "正在刷新…";
    default: return "下拉刷新";
    }
}

void RefreshHeader::attached(UIScrollView& scrollView) {
    setFrame(CGRectMake(0, -kHeight, scrollView.bounds().size.width, kHeight));
    scrollView.setAlwaysBounceVertical(true);
    originalInset_ = scrollView.contentInset();
}

void RefreshHeader::detached(UIScrollView& scrollView) {
    if (insetAdded_ != 0) {
        UIEdgeInsets inset = scrollView.contentInset();
        inset.top -= insetAdded_;
        insetAdded_ = 0;
        scrollView.setContentInset(inset);
    }
}

void RefreshHeader::beginRefreshing() {
    if (isRefreshing()) return;
    setAlpha(1);
    setState(RefreshStateRefreshing);
}

void RefreshHeader::endRefreshing() {
    if (state_ == RefreshStateIdle) return;
    setState(RefreshStateIdle);
}

void RefreshHeader::stateDidChange(RefreshState old) {
    auto scrollView = this->scrollView();
    if (state_ == RefreshStateRefreshing) {
        if (scrollView) {
            // Stays in view while it refreshes.
            UIEdgeInsets inset = scrollView->contentInset();
            originalInset_ = inset;
            insetAdded_ = kHeight;
            inset.top += kHeight;
            scrollView->setContentInset(inset);
            CGPoint offset = scrollView->contentOffset();
            if (!scrollView->isDragging() && offset.y > -inset.top) {
                offset.y = -inset.top;
                scrollView->setContentOffset(offset);
            }
        }
        scheduleRefreshingBlock();
    } else if (state_ == RefreshStateIdle && old == RefreshStateRefreshing) {
        ++refreshGeneration_;  // a block not yet run is not run
        if (scrollView) {
            UIEdgeInsets inset = scrollView->contentInset();
            inset.top -= insetAdded_;
            insetAdded_ = 0;
            std::weak_ptr<UIScrollView> weak = scrollView;
            UIView::animateWithDurationAnimations(kInsetAnimationDuration, [weak, inset] {
                auto sv = weak.lock();
                if (!sv) return;
                sv->setContentInset(inset);
                CGPoint offset = sv->contentOffset();
                if (!sv->isDragging() && offset.y < -inset.top) {
                    offset.y = -inset.top;
                    sv->setContentOffset(offset);
                }
            });
        }
        pullingPercent_ = 0;
        if (autoAlpha_) setAlpha(0);
    }
}

void RefreshHeader::scrollViewContentOffsetDidChange(UIScrollView& scrollView) {
    if (isRefreshing() || isHidden()) return;
    originalInset_ = scrollView.contentInset();
    CGFloat happens = -originalInset_.top;
    CGFloat offsetY = scrollView.contentOffset().y;
    pullingPercent_ = std::max<CGFloat>(0, (happens - offsetY) / kHeight);
    if (autoAlpha_) setAlpha(std::min<CGFloat>(1, pullingPercent_));
    if (!scrollView.isDragging()) return;
    if (state_ == RefreshStateIdle && pullingPercent_ >= 1) {
        setState(RefreshStatePulling);
    } else if (state_ == RefreshStatePulling && pullingPercent_ < 1) {
        setState(RefreshStateIdle);
    }
}

void RefreshHeader::scrollViewDidEndDragging(UIScrollView&) {
    if (state_ == RefreshStatePulling && !isHidden()) beginRefreshing();
}

// ---- RefreshFooter ----

RefreshFooter::RefreshFooter(RefreshingBlock block) : RefreshComponent(kHeight, std::move(block)) {
    label_->setText(textForState(RefreshStateIdle));
}

std::shared_ptr<RefreshFooter> RefreshFooter::footerWithRefreshingBlock(RefreshingBlock block) {
    return std::make_shared<RefreshFooter>(std::move(block));
}

std::string RefreshFooter::textForState(RefreshState state) const {
    switch (state) {
    case RefreshStateRefreshing: return "正在加载…";
    case RefreshStateNoMoreData: return "没有更多数据了";
    default: return "上拉加载更多";
    }
}

void RefreshFooter::place(UIScrollView& scrollView) {
    setFrame(CGRectMake(0, scrollView.contentSize().height, scrollView.bounds().size.width, kHeight));
}

void RefreshFooter::applyInset(UIScrollView& scrollView, bool shown) {
    if (shown == insetApplied_) return;
    UIEdgeInsets inset = scrollView.contentInset();
    inset.bottom += shown ? kHeight : -kHeight;
    insetApplied_ = shown;
    scrollView.setContentInset(inset);
}

void RefreshFooter::attached(UIScrollView& scrollView) {
    place(scrollView);
    applyInset(scrollView, !isHidden());
}

void RefreshFooter::detached(UIScrollView& scrollView) { applyInset(scrollView, false); }

void RefreshFooter::setHidden(bool hidden) {
    bool was = isHidden();
    RefreshComponent::setHidden(hidden);
    if (was == hidden) return;
    if (hidden && isRefreshing()) setState(RefreshStateIdle);
    if (auto scrollView = this->scrollView()) {
        applyInset(*scrollView, !hidden);
        place(*scrollView);
    }
}

void RefreshFooter::beginRefreshing() {
    if (isRefreshing()) return;
    setState(RefreshStateRefreshing);
}

void RefreshFooter::endRefreshing() {
    if (state_ == RefreshStateIdle) return;
    setState(RefreshStateIdle);
}

void RefreshFooter::endRefreshingWithNoMoreData() { setState(RefreshStateNoMoreData); }

void RefreshFooter::resetNoMoreData() {
    if (state_ == RefreshStateNoMoreData) setState(RefreshStateIdle);
}

void RefreshFooter::stateDidChange(RefreshState) {
    if (state_ == RefreshStateRefreshing) {
        scheduleRefreshingBlock();
    } else {
        ++refreshGeneration_;
    }
}

void RefreshFooter::scrollViewContentSizeDidChange(UIScrollView& scrollView) { place(scrollView); }

void RefreshFooter::scrollViewContentOffsetDidChange(UIScrollView& scrollView) {
    if (state_ != RefreshStateIdle || isHidden() || !automaticallyRefresh_) return;
    CGSize content = scrollView.contentSize();
    if (content.height <= 0) return;  // nothing to load more of yet
    UIEdgeInsets inset = scrollView.contentInset();
    if (inset.top + content.height <= scrollView.bounds().size.height) return;  // see the drag's end
    if (scrollView.contentOffset().y >= scrollView.maximumContentOffset().y - kTolerance) {
        beginRefreshing();
    }
}

void RefreshFooter::scrollViewDidEndDragging(UIScrollView& scrollView) {
    if (state_ != RefreshStateIdle || isHidden() || !automaticallyRefresh_) return;
    CGSize content = scrollView.contentSize();
    UIEdgeInsets inset = scrollView.contentInset();
    if (content.height <= 0 || inset.top + content.height > scrollView.bounds().size.height) return;
    // A short content pulled upwards.
    if (scrollView.contentOffset().y > -inset.top) beginRefreshing();
}

void RefreshFooter::scrollViewDidReloadData(UIScrollView& scrollView) {
    if (!automaticallyHidden_) return;
    long shown = 0;
    if (auto* table = dynamic_cast<UITableView*>(&scrollView)) {
        for (long s = 0; s < table->numberOfSections(); ++s) shown += table->numberOfRowsInSection(s);
    } else if (auto* collection = dynamic_cast<UICollectionView*>(&scrollView)) {
        for (long s = 0; s < collection->numberOfSections(); ++s) shown += collection->numberOfItemsInSection(s);
    }
    setHidden(shown == 0);
}

// ---- Attaching ----

namespace {
template <typename Component>
std::shared_ptr<Component> findComponent(const std::shared_ptr<UIScrollView>& scrollView) {
    if (!scrollView) return nullptr;
    for (const auto& subview : scrollView->subviews()) {
        if (auto c = std::dynamic_pointer_cast<Component>(subview)) return c;
    }
    return nullptr;
}
}  // namespace

void setRefreshHeader(const std::shared_ptr<UIScrollView>& scrollView, const std::shared_ptr<RefreshHeader>& header) {
    if (!scrollView) return;
    auto old = findComponent<RefreshHeader>(scrollView);
    if (old == header) return;
    if (old) old->removeFromSuperview();
    if (header) scrollView->insertSubviewAtIndex(header, 0);
}

std::shared_ptr<RefreshHeader> refreshHeader(const std::shared_ptr<UIScrollView>& scrollView) {
    return findComponent<RefreshHeader>(scrollView);
}

void setRefreshFooter(const std::shared_ptr<UIScrollView>& scrollView, const std::shared_ptr<RefreshFooter>& footer) {
    if (!scrollView) return;
    auto old = findComponent<RefreshFooter>(scrollView);
    if (old == footer) return;
    if (old) old->removeFromSuperview();
    if (footer) scrollView->addSubview(footer);
}

std::shared_ptr<RefreshFooter> refreshFooter(const std::shared_ptr<UIScrollView>& scrollView) {
    return findComponent<RefreshFooter>(scrollView);
}
