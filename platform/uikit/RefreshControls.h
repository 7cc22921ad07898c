// The pull-to-refresh header and the load-more footer of scroll views
// (tables and collection views).
//
// Both live inside the scroll view as subviews and follow its offset,
// content size and drags. The header sits above the content: pulling the
// content down past its height (54 points) and letting go starts it; while
// it refreshes it stays in view by adding its height to the top inset.
// The footer sits below the content and starts by itself when the content
// is scrolled to its end (or, when the content is shorter than the view,
// when a drag upwards ends); while it shows it adds its height (44
// points) to the bottom inset. A started component calls its refreshing
// block once, on the next turn of the main run loop, unless it was ended
// before; endRefreshing puts it back to idle. The footer also has a "no
// more data" state in which it does not start, and it may hide itself
// after each reload of a table or collection view that has nothing to show
// (automaticallyHidden, off by default).
//
//   setRefreshHeader(table, RefreshHeader::headerWithRefreshingBlock([weak] { ... }));
//   refreshHeader(table)->beginRefreshing();
#pragma once

#include "platform/uikit/UIScrollView.h"

#include <functional>
#include <memory>
#include <string>

class UILabel;

enum RefreshState : long {
    RefreshStateIdle = 1,
    RefreshStatePulling = 2,
    RefreshStateRefreshing = 3,
    RefreshStateNoMoreData = 5,
};

class RefreshComponent : public UIView, public UIScrollViewObserver {
public:
    using RefreshingBlock = std::function<void()>;

    ~RefreshComponent() override;

    RefreshState state() const { return state_; }
    bool isRefreshing() const { return state_ == RefreshStateRefreshing; }
    virtual void beginRefreshing() = 0;
    virtual void endRefreshing() = 0;

    const RefreshingBlock& refreshingBlock() const { return block_; }
    void setRefreshingBlock(RefreshingBlock block) { block_ = std::move(block); }
    // The alpha follows the pull (the header) instead of staying 1.
    bool automaticallyChangeAlpha() const { return autoAlpha_; }
    void setAutomaticallyChangeAlpha(bool changes);

    // The scroll view it is in, or null.
    std::shared_ptr<UIScrollView> scrollView() const;
    // The text the component shows for its state.
    std::string stateText() const;

    void willMoveToSuperview(const std::shared_ptr<UIView>& newSuperview) override;
    void layoutSubviews() override;

protected:
    RefreshComponent(CGFloat height, RefreshingBlock block);
    virtual void stateDidChange(RefreshState old) = 0;
    virtual void attached(UIScrollView& scrollView) = 0;
    virtual void detached(UIScrollView& scrollView) = 0;
    virtual std::string textForState(RefreshState state) const = 0;
    void setState(RefreshState state);
    // The block, on the next turn of the main run loop, if still refreshing.
    void scheduleRefreshingBlock();

    std::weak_ptr<UIScrollView> scrollView_;
    std::shared_ptr<UILabel> label_;
    RefreshState state_ = RefreshStateIdle;
    RefreshingBlock block_;
    bool autoAlpha_ = false;
    std::uint64_t refreshGeneration_ = 0;  // which start a scheduled block belongs to
};

class RefreshHeader : public RefreshComponent {
public:
    static constexpr CGFloat kHeight = 54;

    explicit RefreshHeader(RefreshingBlock block = {});
    static std::shared_ptr<RefreshHeader> headerWithRefreshingBlock(RefreshingBlock block);

    // Shows the header (scrolling the content down to it) and starts.
    void beginRefreshing() override;
    void endRefreshing() override;
    // How far the content is pulled, in header heights (1: the threshold).
    CGFloat pullingPercent() const { return pullingPercent_; }

    void scrollViewContentOffsetDidChange(UIScrollView& scrollView) override;
    void scrollViewDidEndDragging(UIScrollView& scrollView) override;

protected:
    void stateDidChange(RefreshState old) override;
    void attached(UIScrollView& scrollView) override;
    void detached(UIScrollView& scrollView) override;
    std::string textForState(RefreshState state) const override;

private:
    UIEdgeInsets originalInset_{};
    CGFloat insetAdded_ = 0;
    CGFloat pullingPercent_ = 0;
};

class RefreshFooter : public RefreshComponent {
public:
    static constexpr CGFloat kHeight = 44;

    explicit RefreshFooter(RefreshingBlock block = {});
    static std::shared_ptr<RefreshFooter> footerWithRefreshingBlock(RefreshingBlock block);

    void beginRefreshing() override;
    void endRefreshing() override;
    void endRefreshingWithNoMoreData();
    void resetNoMoreData();
    // Starting by itself at the end of the content (on by default).
    bool automaticallyRefresh() const { return automaticallyRefresh_; }
    void setAutomaticallyRefresh(bool automatic) { automaticallyRefresh_ = automatic; }

    // After each reloadData the footer hides when there is no row (or
    // item) and shows when there is one.
    bool automaticallyHidden() const { return automaticallyHidden_; }
    void setAutomaticallyHidden(bool automatic) { automaticallyHidden_ = automatic; }

    // A hidden footer gives its inset back and does not start.
    void setHidden(bool hidden) override;

    void scrollViewContentOffsetDidChange(UIScrollView& scrollView) override;
    void scrollViewContentSizeDidChange(UIScrollView& scrollView) override;
    void scrollViewDidEndDragging(UIScrollView& scrollView) override;
    void scrollViewDidReloadData(UIScrollView& scrollView) override;

protected:
    void stateDidChange(RefreshState old) override;
    void attached(UIScrollView& scrollView) override;
    void detached(UIScrollView& scrollView) override;
    std::string textForState(RefreshState state) const override;

private:
    void applyInset(UIScrollView& scrollView, bool shown);
    void place(UIScrollView& scrollView);
    bool insetApplied_ = false;
    bool automaticallyRefresh_ = true;
    bool automaticallyHidden_ = false;
};

// The scroll view's header and footer; setting one replaces (and takes
// out) the previous one; null only takes it out.
void setRefreshHeader(const std::shared_ptr<UIScrollView>& scrollView, const std::shared_ptr<RefreshHeader>& header);
std::shared_ptr<RefreshHeader> refreshHeader(const std::shared_ptr<UIScrollView>& scrollView);
void setRefreshFooter(const std::shared_ptr<UIScrollView>& scrollView, const std::shared_ptr<RefreshFooter>& footer);
std::shared_ptr<RefreshFooter> refreshFooter(const std::shared_ptr<UIScrollView>& scrollView);
