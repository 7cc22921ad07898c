// UIView: a rectangle in a tree of views, with its layer (CALayer.h), its
// gesture recognisers and its layout.
//
// Views live in shared_ptr (std::make_shared<UIView>(frame)); a view holds
// its subviews strongly and its superview weakly. A constructor may already
// add subviews and gesture recognisers. Changing the bounds size
// applies the subviews' autoresizing masks at once and marks the view for
// layout; a layout pass runs on the next turn of the main run loop for views
// in a window, or at once through layoutIfNeeded.
//
// Animations (animateWithDuration...): the animations block runs at once,
// so the end values are in place when the call returns, and what a test
// reads or draws is the end state. The completion runs with finished = true
// on the main run loop once delay + duration have passed on the clock seam
// (a VirtualClock's advance, or real time). Without animations (switched off,
// or a duration of 0 or less) the completion runs on the next turn of the
// main run loop, never inside the call.
#pragma once

#include "platform/uikit/CALayer.h"
#include "platform/uikit/Geometry.h"
#include "platform/uikit/UIResponder.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class UIColor;
class UIWindow;
class UIViewController;
class UIGestureRecognizer;

enum UIViewAutoresizing : unsigned {
    UIViewAutoresizingNone = 0,
    UIViewAutoresizingFlexibleLeftMargin = 1 << 0,
    UIViewAutoresizingFlexibleWidth = 1 << 1,
    UIViewAutoresizingFlexibleRightMargin = 1 << 2,
    UIViewAutoresizingFlexibleTopMargin = 1 << 3,
    UIViewAutoresizingFlexibleHeight = 1 << 4,
    UIViewAutoresizingFlexibleBottomMargin = 1 << 5,
};

enum UIViewContentMode : long {
    UIViewContentModeScaleToFill = 0,
    UIViewContentModeScaleAspectFit = 1,
    UIViewContentModeScaleAspectFill = 2,
    UIViewContentModeRedraw = 3,
    UIViewContentModeCenter = 4,
    UIViewContentModeTop = 5,
    UIViewContentModeBottom = 6,
    UIViewContentModeLeft = 7,
    UIViewContentModeRight = 8,
    UIViewContentModeTopLeft = 9,
    UIViewContentModeTopRight = 10,
    UIViewContentModeBottomLeft = 11,
    UIViewContentModeBottomRight = 12,
};

enum UIViewAnimationOptions : unsigned long {
    UIViewAnimationOptionLayoutSubviews = 1 << 0,
    UIViewAnimationOptionAllowUserInteraction = 1 << 1,
    UIViewAnimationOptionBeginFromCurrentState = 1 << 2,
    UIViewAnimationOptionRepeat = 1 << 3,
    UIViewAnimationOptionAutoreverse = 1 << 4,
    UIViewAnimationOptionCurveEaseInOut = 0 << 16,
    UIViewAnimationOptionCurveEaseIn = 1 << 16,
    UIViewAnimationOptionCurveEaseOut = 2 << 16,
    UIViewAnimationOptionCurveLinear = 3 << 16,
    UIViewAnimationOptionTransitionNone = 0 << 20,
    UIViewAnimationOptionTransitionFlipFromLeft = 1 << 20,
    UIViewAnimationOptionTransitionFlipFromRight = 2 << 20,
    UIViewAnimationOptionTransitionCurlUp = 3 << 20,
    UIViewAnimationOptionTransitionCurlDown = 4 << 20,
    UIViewAnimationOptionTransitionCrossDissolve = 5 << 20,
    UIViewAnimationOptionTransitionFlipFromTop = 6 << 20,
    UIViewAnimationOptionTransitionFlipFromBottom = 7 << 20,
};

// The traits a view reports to assistive technology.
inline constexpr unsigned long long UIAccessibilityTraitNone = 0;
inline constexpr unsigned long long UIAccessibilityTraitAllowsDirectInteraction = 1ull << 13;

enum UIViewAnimationCurve : long {
    UIViewAnimationCurveEaseInOut = 0,
    UIViewAnimationCurveEaseIn = 1,
    UIViewAnimationCurveEaseOut = 2,
    UIViewAnimationCurveLinear = 3,
};

class UIView : public UIResponder {
public:
    UIView();
    explicit UIView(CGRect frame);
    // A view backed by a layer of its own class (an EAGL or Metal layer);
    // null takes a plain layer.
    UIView(CGRect frame, std::shared_ptr<CALayer> layer);
    ~UIView() override;

    // Geometry (kept by the layer).
    CGRect frame() const;
    virtual void setFrame(CGRect frame);
    CGRect bounds() const;
    virtual void setBounds(CGRect bounds);
    CGPoint center() const;
    void setCenter(CGPoint center);
    CGAffineTransform transform() const;
    void setTransform(CGAffineTransform transform);

    // The tree.
    std::shared_ptr<UIView> superview() const;
    const std::vector<std::shared_ptr<UIView>>& subviews() const { return subviews_; }
    // The window at the root of the tree; null when there is none.
    std::shared_ptr<UIWindow> window() const;
    // Adding a view that has another superview moves it; adding a view to
    // itself or to one of its own subviews is refused (reported).
    void addSubview(const std::shared_ptr<UIView>& view);
    void insertSubviewAtIndex(const std::shared_ptr<UIView>& view, std::size_t index);
    void insertSubviewBelowSubview(const std::shared_ptr<UIView>& view, const std::shared_ptr<UIView>& sibling);
    void insertSubviewAboveSubview(const std::shared_ptr<UIView>& view, const std::shared_ptr<UIView>& sibling);
    void bringSubviewToFront(const std::shared_ptr<UIView>& view);
    void sendSubviewToBack(const std::shared_ptr<UIView>& view);
    void exchangeSubviewAtIndexWithSubviewAtIndex(std::size_t a, std::size_t b);
    void removeFromSuperview();
    // True for the view itself too.
    bool isDescendantOfView(const std::shared_ptr<UIView>& view) const;
    // This view or the first of its descendants (depth first, in subview
    // order) with the tag.
    std::shared_ptr<UIView> viewWithTag(long tag);

    // Hooks around changes of the tree.
    virtual void willMoveToSuperview(const std::shared_ptr<UIView>& /*newSuperview*/) {}
    virtual void didMoveToSuperview() {}
    virtual void willMoveToWindow(const std::shared_ptr<UIWindow>& /*newWindow*/) {}
    virtual void didMoveToWindow() {}
    virtual void didAddSubview(const std::shared_ptr<UIView>& /*subview*/) {}
    virtual void willRemoveSubview(const std::shared_ptr<UIView>& /*subview*/) {}

    // Look and behaviour.
    long tag() const { return tag_; }
    void setTag(long tag) { tag_ = tag; }
    bool isHidden() const;
    virtual void setHidden(bool hidden);
    CGFloat alpha() const;
    void setAlpha(CGFloat alpha);
    std::shared_ptr<UIColor> backgroundColor() const;
    virtual void setBackgroundColor(std::shared_ptr<UIColor> color);
    bool isOpaque() const { return opaque_; }
    void setOpaque(bool opaque) { opaque_ = opaque; }
    bool clipsToBounds() const;
    void setClipsToBounds(bool clips);
    UIViewContentMode contentMode() const { return contentMode_; }
    void setContentMode(UIViewContentMode mode) { contentMode_ = mode; }
    // Inherited from the superview when not set.
    std::shared_ptr<UIColor> tintColor() const;
    void setTintColor(std::shared_ptr<UIColor> color) { tintColor_ = std::move(color); }
    bool isUserInteractionEnabled() const { return userInteractionEnabled_; }
    void setUserInteractionEnabled(bool enabled) { userInteractionEnabled_ = enabled; }
    bool isMultipleTouchEnabled() const { return multipleTouchEnabled_; }
    void setMultipleTouchEnabled(bool enabled) { multipleTouchEnabled_ = enabled; }
    bool isExclusiveTouch() const { return exclusiveTouch_; }
    void setExclusiveTouch(bool exclusive) { exclusiveTouch_ = exclusive; }
    unsigned autoresizingMask() const { return autoresizingMask_; }
    void setAutoresizingMask(unsigned mask) { autoresizingMask_ = mask; }
    bool autoresizesSubviews() const { return autoresizesSubviews_; }
    void setAutoresizesSubviews(bool autoresizes) { autoresizesSubviews_ = autoresizes; }
    const std::shared_ptr<CALayer>& layer() const { return layer_; }
    // Pixels per point of the view's drawing: its layer's contents scale.
    CGFloat contentScaleFactor() const { return layer_->contentsScale(); }
    void setContentScaleFactor(CGFloat scale) { layer_->setContentsScale(scale); }
    bool isAccessibilityElement() const { return accessibilityElement_; }
    void setIsAccessibilityElement(bool element) { accessibilityElement_ = element; }
    unsigned long long accessibilityTraits() const { return accessibilityTraits_; }
    void setAccessibilityTraits(unsigned long long traits) { accessibilityTraits_ = traits; }

    // Layout.
    virtual void layoutSubviews() {}
    void setNeedsLayout();
    bool needsLayout() const { return needsLayout_; }
    // Lays out this view, when marked, then its subviews, top down.
    void layoutIfNeeded();
    // The default answers the current size.
    virtual CGSize sizeThatFits(CGSize size) const;
    void sizeToFit();

    // Drawing: the renderer calls drawRect with the view's graphics context
    // current (UIImageContext.h), in the view's coordinates, after the
    // background and before the subviews.
    virtual void drawRect(CGRect /*rect*/) {}
    void setNeedsDisplay() {}
    void setNeedsDisplayInRect(CGRect) {}

    // Resigns the first responder found in this view's tree; with force it
    // resigns even when the responder would rather not.
    bool endEditing(bool force);

    // Between this view's coordinates and another view's of the same window;
    // a null view means the window's (or the root's) coordinates.
    CGPoint convertPointToView(CGPoint point, const std::shared_ptr<UIView>& view) const;
    CGPoint convertPointFromView(CGPoint point, const std::shared_ptr<UIView>& view) const;
    CGRect convertRectToView(CGRect rect, const std::shared_ptr<UIView>& view) const;
    CGRect convertRectFromView(CGRect rect, const std::shared_ptr<UIView>& view) const;

    // The deepest visible, interactive view under point (in this view's
    // coordinates): hidden views, views with alpha below 0.01 and views that
    // take no touches are skipped with their whole subtree; later subviews
    // are in front.
    virtual std::shared_ptr<UIView> hitTestWithEvent(CGPoint point, UIEvent* event);
    virtual bool pointInsideWithEvent(CGPoint point, UIEvent* event) const;

    // Gesture recognisers.
    void addGestureRecognizer(const std::shared_ptr<UIGestureRecognizer>& recognizer);
    void removeGestureRecognizer(const std::shared_ptr<UIGestureRecognizer>& recognizer);
    const std::vector<std::shared_ptr<UIGestureRecognizer>>& gestureRecognizers() const { return gestureRecognizers_; }
    // Asked of the view a touch began in before a recogniser of it or of an
    // ancestor begins; controls refuse single taps of their ancestors.
    virtual bool gestureRecognizerShouldBegin(UIGestureRecognizer& recognizer);

    // The controller whose view this is, else the superview.
    std::shared_ptr<UIResponder> nextResponder() const override;
    // The controller whose view this is; null for other views.
    std::shared_ptr<UIViewController> viewController() const { return controller_.lock(); }

    // "<UIView: frame = (0 0; 320 480); tag = 0>"
    virtual std::string description() const;

    // Animations.
    using Animations = std::function<void()>;
    using Completion = std::function<void(bool finished)>;
    static void animateWithDurationAnimations(double duration, Animations animations);
    static void animateWithDurationAnimationsCompletion(double duration, Animations animations, Completion completion);
    static void animateWithDurationDelayOptionsAnimationsCompletion(double duration, double delay,
                                                                    unsigned long options, Animations animations,
                                                                    Completion completion);
    static void animateWithDurationDelayUsingSpringWithDampingInitialSpringVelocityOptionsAnimationsCompletion(
        double duration, double delay, double damping, double velocity, unsigned long options, Animations animations,
        Completion completion);
    static void transitionWithViewDurationOptionsAnimationsCompletion(const std::shared_ptr<UIView>& view,
                                                                      double duration, unsigned long options,
                                                                      Animations animations, Completion completion);
    // The animations block runs without animation.
    static void performWithoutAnimation(const Animations& animations);
    // The older shape: changes between begin and commit are the animation;
    // the did-stop block runs when it ends.
    static void beginAnimationsContext(const std::string& animationID);
    static void commitAnimations();
    static void setAnimationDuration(double duration);
    static void setAnimationDelay(double delay);
    static void setAnimationCurve(UIViewAnimationCurve curve);
    static void setAnimationRepeatCount(float count);
    static void setAnimationDidStopBlock(std::function<void()> didStop);
    static void setAnimationsEnabled(bool enabled);
    static bool areAnimationsEnabled();
    // Animations whose completion has not run yet.
    static std::size_t runningAnimationCount();

private:
    friend class UIViewController;
    friend class UIWindow;
    friend class CALayer;

    void boundsSizeChanged(CGSize oldSize);
    void autoresizeSubviews(CGSize oldSize);
    void autoresize(CGSize oldSuperSize, CGSize newSuperSize);
    void detachFromSuperview(bool notify);
    // Puts the layer of subviews_[index] among this layer's sublayers where
    // the subview now stands: on top for the last, at the bottom for the
    // first of several (or when sent to the back), else right below the
    // next subview's layer.
    void stackLayerOfSubviewAt(std::size_t index, bool toBottom = false);
    void notifyWindowChange(const std::shared_ptr<UIWindow>& oldWindow, const std::shared_ptr<UIWindow>& newWindow);
    void layoutNow();
    void scheduleLayoutPass();

    std::shared_ptr<CALayer> layer_;
    // Raw, so that a view may build its subviews in its constructor (before
    // any shared_ptr owns it); a view clears its subviews' link when it goes.
    UIView* superview_ = nullptr;
    std::vector<std::shared_ptr<UIView>> subviews_;
    std::vector<std::shared_ptr<UIGestureRecognizer>> gestureRecognizers_;
    std::weak_ptr<UIViewController> controller_;
    std::shared_ptr<UIColor> tintColor_;
    long tag_ = 0;
    bool opaque_ = true;
    UIViewContentMode contentMode_ = UIViewContentModeScaleToFill;
    bool userInteractionEnabled_ = true;
    bool multipleTouchEnabled_ = false;
    bool exclusiveTouch_ = false;
    bool accessibilityElement_ = false;
    unsigned long long accessibilityTraits_ = 0;
    unsigned autoresizingMask_ = UIViewAutoresizingNone;
    bool autoresizesSubviews_ = true;
    bool needsLayout_ = true;
};
