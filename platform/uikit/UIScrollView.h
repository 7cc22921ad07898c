// UIScrollView: a view that shows a part of a larger content, moved by the
// content offset (the bounds' origin, as on the device).
//
// A finger drags the content through the view's pan recogniser: the offset
// follows the finger one to one, past the edges too while bounces is on
// (no rubber-band damping, so a pull of 80 points is 80 points of offset).
// When the finger lifts the view always decelerates, and the deceleration
// settles at once: the offset comes back within the content (insets
// included) or, with paging, onto the nearest page; then
// scrollViewDidEndDecelerating. Nothing keeps moving after the touch has
// ended, so a test reads the final offset as soon as the finger is up.
//
// An animated setContentOffset puts the new offset in place at once, as
// UIView animations do, and tells the delegate
// scrollViewDidEndScrollingAnimation when the animation's time has passed
// on the clock seam.
//
// Parts that live inside a scroll view (refresh controls) follow it as
// UIScrollViewObserver; tables and collection views tile their cells in
// contentOffsetDidChange.
#pragma once

#include "platform/uikit/UIGestureRecognizer.h"
#include "platform/uikit/UIView.h"

#include <memory>
#include <vector>

class UIScrollView;
class UIPanGestureRecognizer;

// The scroll delegate's protocol. Table and collection delegates derive
// from it virtually, so one object may be the delegate of both kinds.
class UIScrollViewDelegate {
public:
    virtual ~UIScrollViewDelegate() = default;
    virtual void scrollViewDidScroll(UIScrollView& /*scrollView*/) {}
    virtual void scrollViewWillBeginDragging(UIScrollView& /*scrollView*/) {}
    virtual void scrollViewDidEndDraggingWillDecelerate(UIScrollView& /*scrollView*/, bool /*decelerate*/) {}
    virtual void scrollViewWillBeginDecelerating(UIScrollView& /*scrollView*/) {}
    virtual void scrollViewDidEndDecelerating(UIScrollView& /*scrollView*/) {}
    virtual void scrollViewDidEndScrollingAnimation(UIScrollView& /*scrollView*/) {}
};

// What a component living in a scroll view watches (the device's key-value
// observing of contentOffset, contentSize and the pan's state).
class UIScrollViewObserver {
public:
    virtual ~UIScrollViewObserver() = default;
    virtual void scrollViewContentOffsetDidChange(UIScrollView& /*scrollView*/) {}
    virtual void scrollViewContentSizeDidChange(UIScrollView& /*scrollView*/) {}
    // The finger went down and started dragging.
    virtual void scrollViewDidBeginDragging(UIScrollView& /*scrollView*/) {}
    // The finger lifted; called before the delegate hears of it and before
    // the offset settles, so an observer may still change the insets.
    virtual void scrollViewDidEndDragging(UIScrollView& /*scrollView*/) {}
    // A table or collection view reloaded its data (reloadData).
    virtual void scrollViewDidReloadData(UIScrollView& /*scrollView*/) {}
};

class UIScrollView : public UIView {
public:
    UIScrollView();
    explicit UIScrollView(CGRect frame);
    ~UIScrollView() override;

    CGSize contentSize() const { return contentSize_; }
    void setContentSize(CGSize size);
    CGPoint contentOffset() const { return bounds().origin; }
    void setContentOffset(CGPoint offset);
    void setContentOffsetAnimated(CGPoint offset, bool animated);
    UIEdgeInsets contentInset() const { return contentInset_; }
    void setContentInset(UIEdgeInsets inset);
    // Scrolls the least distance that shows the rectangle (content coordinates).
    void scrollRectToVisibleAnimated(CGRect rect, bool animated);

    // The smallest and largest offsets the content may rest at.
    CGPoint minimumContentOffset() const;
    CGPoint maximumContentOffset() const;

    bool isPagingEnabled() const { return pagingEnabled_; }
    void setPagingEnabled(bool enabled) { pagingEnabled_ = enabled; }
    bool bounces() const { return bounces_; }
    void setBounces(bool bounces) { bounces_ = bounces; }
    bool alwaysBounceVertical() const { return alwaysBounceVertical_; }
    void setAlwaysBounceVertical(bool bounce) { alwaysBounceVertical_ = bounce; }
    bool alwaysBounceHorizontal() const { return alwaysBounceHorizontal_; }
    void setAlwaysBounceHorizontal(bool bounce) { alwaysBounceHorizontal_ = bounce; }
    bool showsHorizontalScrollIndicator() const { return showsHorizontalIndicator_; }
    void setShowsHorizontalScrollIndicator(bool shows) { showsHorizontalIndicator_ = shows; }
    bool showsVerticalScrollIndicator() const { return showsVerticalIndicator_; }
    void setShowsVerticalScrollIndicator(bool shows) { showsVerticalIndicator_ = shows; }
    bool isScrollEnabled() const { return scrollEnabled_; }
    // Switches the pan recogniser with it.
    void setScrollEnabled(bool enabled);
    bool scrollsToTop() const { return scrollsToTop_; }
    void setScrollsToTop(bool scrolls) { scrollsToTop_ = scrolls; }

    // A finger is on the content / has moved it / the content settles.
    bool isTracking() const { return tracking_; }
    bool isDragging() const { return dragging_; }
    bool isDecelerating() const { return decelerating_; }
    const std::shared_ptr<UIPanGestureRecognizer>& panGestureRecognizer() const { return pan_; }

    std::shared_ptr<UIScrollViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<UIScrollViewDelegate>& delegate) { delegate_ = delegate; }

    // Held weakly; an observer that is gone is dropped.
    void addScrollObserver(const std::shared_ptr<UIScrollViewObserver>& observer);
    void removeScrollObserver(const UIScrollViewObserver* observer);

    // Whether the content can move along each axis (content larger than
    // the view less its insets, or always-bounce set).
    bool canScrollHorizontally() const;
    bool canScrollVertically() const;

    void setBounds(CGRect bounds) override;
    void setFrame(CGRect frame) override;
    std::string description() const override;

protected:
    // Subclasses tile their content here; called before the delegate's
    // scrollViewDidScroll.
    virtual void contentOffsetDidChange() {}
    // The bounds' size changed (the frame or the bounds was set).
    virtual void boundsSizeDidChange() {}
    // Tells the observers that the data was reloaded.
    void dataDidReload();

private:
    class PanDelegate;
    friend class PanDelegate;
    void build();
    void panChanged(UIPanGestureRecognizer& pan);
    void dragBegan();
    void dragMoved(CGPoint translation);
    void dragEnded();
    CGPoint settledOffset(CGPoint offset) const;
    void offsetDidChange();
    template <typename Call>
    void notifyObservers(Call call);

    CGSize contentSize_{};
    UIEdgeInsets contentInset_{};
    std::weak_ptr<UIScrollViewDelegate> delegate_;
    std::vector<std::weak_ptr<UIScrollViewObserver>> observers_;
    std::shared_ptr<UIPanGestureRecognizer> pan_;
    std::shared_ptr<PanDelegate> panDelegate_;
    CGPoint dragStartOffset_{};
    bool pagingEnabled_ = false;
    bool bounces_ = true;
    bool alwaysBounceVertical_ = false;
    bool alwaysBounceHorizontal_ = false;
    bool showsHorizontalIndicator_ = true;
    bool showsVerticalIndicator_ = true;
    bool scrollEnabled_ = true;
    bool scrollsToTop_ = true;
    bool tracking_ = false;
    bool dragging_ = false;
    bool decelerating_ = false;
    bool inOffsetChange_ = false;
};
