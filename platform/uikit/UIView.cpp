/*
 * Keeps a tree of views in step with the tree of their layers. Position, size, visibility and
 * background are read from and written to the layer, while the view holds the subview order,
 * gesture recognizers and layout mark. A parent owns its subviews through shared pointers, and a
 * subview points back with a plain pointer that has to be cleared when the tie ends. Tree changes
 * send will-calls before the move and did-calls after it, then mark layout, and one queued pass
 * serves the windows. Conversions between views climb to the root and come down again; hit testing
 * uses the same single steps.
 */
#include "platform/uikit/UIView.h"

#include "platform/dispatch/DispatchQueue.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIColor.h"
#include "platform/uikit/UIGestureRecognizer.h"
#include "platform/uikit/UIViewController.h"
#include "platform/uikit/UIWindow.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// One layout pass per turn of the main run loop, for every window. The
// queued pass holds the token; a pass the loop dropped unrun (a test's
// clock ending) lets the token go, so the next mark queues a new one.
std::weak_ptr<void> pendingLayoutPass;

void runLayoutPass() {
    // Dropped before the layout, since the running block still holds its token. Otherwise a mark
    // made during the pass would find it pending and queue nothing.
    pendingLayoutPass.reset();
    for (const auto& window : UIApplication::sharedApplication()->windows()) window->layoutIfNeeded();
}

// The offset of the bounds origin to the anchor point.
CGPoint anchorOffset(const CALayer& layer) {
    // With a bounds origin of 10, a width of 100 and an anchor of 0.5, the x offset is 10 + 50 =
    // 60.
    CGRect b = layer.bounds();
    return {b.origin.x + layer.anchorPoint().x * b.size.width, b.origin.y + layer.anchorPoint().y * b.size.height};
}

// Takes the point relative to the anchor, transforms it there and places the anchor at the layer's
// position. With bounds 100 by 50 at zero, a centered anchor, position {70, 45} and no transform,
// {0, 0} becomes {-50, -25} and then {20, 20}.
CGPoint toSuperview(const UIView& view, CGPoint p) {
    const CALayer& layer = *view.layer();
    CGPoint a = anchorOffset(layer);
    CGPoint local{p.x - a.x, p.y - a.y};
    CGPoint t = CGPointApplyAffineTransform(local, layer.affineTransform());
    return {t.x + layer.position().x, t.y + layer.position().y};
}

// Undoes toSuperview by taking its steps backwards: position off, inverse transform, anchor offset
// back on. The two cancel out only for a transform that has an inverse.
CGPoint fromSuperview(const UIView& view, CGPoint p) {
    const CALayer& layer = *view.layer();
    CGPoint local{p.x - layer.position().x, p.y - layer.position().y};
    CGPoint t = CGPointApplyAffineTransform(local, CGAffineTransformInvert(layer.affineTransform()));
    CGPoint a = anchorOffset(layer);
    return {t.x + a.x, t.y + a.y};
}

// The chain from the view up to its root, the root last.
std::vector<const UIView*> chain(const UIView* view) {
    // The pointers own nothing, so the list is good only while the tree stays as it is.
    std::vector<const UIView*> out;
    for (const UIView* v = view; v; v = v->superview().get()) out.push_back(v);
    return out;
}

// A view's point in its root's coordinates. The root is a window or a view
// outside any tree: its own frame places it, as a window's does on screen.
CGPoint toRoot(const UIView* view, CGPoint p) {
    // Goes from the view outwards, as each step yields the point in the coordinates the next view
    // up expects. The root's own placement is included.
    for (const UIView* v : chain(view)) p = toSuperview(*v, p);
    return p;
}

CGPoint fromRoot(const UIView* view, CGPoint p) {
    auto up = chain(view);
    // Walks from the root inwards, because fromSuperview needs a point already in the superview's
    // coordinates.
    for (auto it = up.rbegin(); it != up.rend(); ++it) p = fromSuperview(**it, p);
    return p;
}

// A rotated rectangle no longer lies along the axes, so the smallest upright one around its four
// corners is returned.
CGRect boundingBox(const CGPoint (&corners)[4]) {
    double x0 = corners[0].x, y0 = corners[0].y, x1 = x0, y1 = y0;
    for (const CGPoint& c : corners) {
        x0 = std::min(x0, c.x);
        y0 = std::min(y0, c.y);
        x1 = std::max(x1, c.x);
        y1 = std::max(y1, c.y);
    }
    return {{x0, y0}, {x1 - x0, y1 - y0}};
}

// Grows the flexible parts of one axis by delta, in proportion to their size.
void distribute(bool flexLead, bool flexSize, bool flexTrail, double& lead, double& size, double& trail, double delta) {
    int count = int(flexLead) + int(flexSize) + int(flexTrail);
    if (count == 0 || delta == 0) return;
    // Only flexible parts count. A size of 80 and a trailing margin of 20 share a delta of 50 as
    // 40 and 10. When the flexible parts add up to zero or less, the delta is split evenly.
    double total = (flexLead ? lead : 0) + (flexSize ? size : 0) + (flexTrail ? trail : 0);
    auto share = [&](double part) { return total > 0 ? delta * part / total : delta / count; };
    double dl = flexLead ? share(lead) : 0;
    double ds = flexSize ? share(size) : 0;
    double dt = flexTrail ? share(trail) : 0;
    lead += dl;
    size += ds;
    trail += dt;
    // Shrinking a flexible size of 10 by 30 gives 0, not -20. The margins are not clamped and may
    // become negative.
    if (size < 0) size = 0;
}

}  // namespace

UIView::UIView() : UIView(CGRectZero) {}

UIView::UIView(CGRect frame) : UIView(frame, nullptr) {}

// Lets a subclass bring its own kind of layer; null gives a plain one. The layer's pointer back is
// set before the frame, so the layer already knows its view when its geometry first changes.
UIView::UIView(CGRect frame, std::shared_ptr<CALayer> layer)
    : layer_(layer ? std::move(layer) : std::make_shared<CALayer>()) {
    layer_->view_ = this;
    layer_->setFrame(frame);
}

// Subviews, recognizers and the layer may be held elsewhere and outlive the view, so their plain
// pointers to it are cleared here.
UIView::~UIView() {
    for (auto& sub : subviews_) sub->superview_ = nullptr;
    for (auto& recognizer : gestureRecognizers_) recognizer->attach(nullptr);
    layer_->view_ = nullptr;
}

CGRect UIView::frame() const { return layer_->frame(); }
void UIView::setFrame(CGRect frame) { layer_->setFrame(frame); }
CGRect UIView::bounds() const { return layer_->bounds(); }
void UIView::setBounds(CGRect bounds) { layer_->setBounds(bounds); }

// This is the place of the anchor point in the superview, which is the middle of the view only
// while the anchor is centered.
CGPoint UIView::center() const { return layer_->position(); }
void UIView::setCenter(CGPoint center) { layer_->setPosition(center); }
CGAffineTransform UIView::transform() const { return layer_->affineTransform(); }
void UIView::setTransform(CGAffineTransform transform) { layer_->setAffineTransform(transform); }

// Also null when no shared pointer owns the superview, as while it is still being constructed.
std::shared_ptr<UIView> UIView::superview() const {
    if (!superview_) return nullptr;
    return std::static_pointer_cast<UIView>(superview_->weak_from_this().lock());
}

std::shared_ptr<UIWindow> UIView::window() const {
    // Follows the plain pointers and starts at the view itself, so a window returns itself. A tree
    // whose root is not a window gives null.
    const UIView* root = this;
    while (root->superview_) root = root->superview_;
    auto* window = dynamic_cast<const UIWindow*>(root);
    if (!window) return nullptr;
    return std::static_pointer_cast<UIWindow>(std::const_pointer_cast<UIResponder>(window->weak_from_this().lock()));
}

// The bounds already hold the new size by now, so the old one has to be passed in for
// autoresizing.
void UIView::boundsSizeChanged(CGSize oldSize) {
    setNeedsLayout();
    if (autoresizesSubviews_) autoresizeSubviews(oldSize);
}

void UIView::autoresizeSubviews(CGSize oldSize) {
    CGSize newSize = bounds().size;
    // A copy, because setting frames can run code that adds or removes subviews while the loop is
    // under way.
    auto subviews = subviews_;
    for (auto& sub : subviews) sub->autoresize(oldSize, newSize);
}

// The right and bottom margins are not stored but worked out from the old superview size. A view
// at 10, 80 wide in 100, with both side margins flexible, moves to 35 when the superview grows to
// 150.
void UIView::autoresize(CGSize oldSuper, CGSize newSuper) {
    unsigned m = autoresizingMask_;
    if (m == UIViewAutoresizingNone) return;
    CGRect f = frame();
    double left = f.origin.x, width = f.size.width, right = oldSuper.width - left - width;
    double top = f.origin.y, height = f.size.height, bottom = oldSuper.height - top - height;
    distribute(m & UIViewAutoresizingFlexibleLeftMargin, m & UIViewAutoresizingFlexibleWidth,
               m & UIViewAutoresizingFlexibleRightMargin, left, width, right, newSuper.width - oldSuper.width);
    distribute(m & UIViewAutoresizingFlexibleTopMargin, m & UIViewAutoresizingFlexibleHeight,
               m & UIViewAutoresizingFlexibleBottomMargin, top, height, bottom, newSuper.height - oldSuper.height);
    CGRect g{{left, top}, {width, height}};
    // When only the trailing margins flex, the frame stays equal and is not set again.
    if (g != f) setFrame(g);
}

void UIView::addSubview(const std::shared_ptr<UIView>& view) { insertSubviewAtIndex(view, subviews_.size()); }

void UIView::insertSubviewAtIndex(const std::shared_ptr<UIView>& view, std::size_t index) {
    if (!view) return;
    // A loop in the tree would make the walks up to the root endless.
    if (view.get() == this || isDescendantOfView(view)) {
        std::fprintf(stderr, "UIView: cannot add a view to itself or to one of its subviews\n");
        return;
    }
    // The argument may refer to an element of the very list changed below, so a copy keeps the
    // view alive and reachable.
    auto keep = view;
    if (keep->superview_ == this) {
        // Moving inside the same superview.
        auto it = std::find(subviews_.begin(), subviews_.end(), keep);
        std::size_t from = std::size_t(it - subviews_.begin());
        subviews_.erase(it);
        // The index counts places before the removal, so it drops by one when the view stood
        // earlier. Moving A to 2 in [A, B, C, D] uses 1 and gives [B, A, C, D], with A still in
        // front of C. This path sends no move calls.
        if (from < index) --index;
        index = std::min(index, subviews_.size());
        subviews_.insert(subviews_.begin() + static_cast<long>(index), keep);
        stackLayerOfSubviewAt(index);
        return;
    }
    // Null while this view is under construction, as when UITextView::build adds its label;
    // superview_ is set all the same.
    auto self = std::static_pointer_cast<UIView>(weak_from_this().lock());
    // Both windows are read before the move, since window() follows the superview pointers that
    // are about to change.
    auto oldWindow = keep->window();
    auto newWindow = window();
    keep->willMoveToSuperview(self);
    if (oldWindow != newWindow) keep->notifyWindowChange(oldWindow, newWindow);
    if (keep->superview_) keep->detachFromSuperview(true);
    // Clamped only now, because the calls above may have changed the list. An index past the end
    // therefore means on top.
    index = std::min(index, subviews_.size());
    subviews_.insert(subviews_.begin() + static_cast<long>(index), keep);
    keep->superview_ = this;
    stackLayerOfSubviewAt(index);
    if (oldWindow != newWindow) keep->notifyWindowChange(nullptr, nullptr);
    keep->didMoveToSuperview();
    didAddSubview(keep);
    setNeedsLayout();
    keep->setNeedsLayout();
}

void UIView::insertSubviewBelowSubview(const std::shared_ptr<UIView>& view, const std::shared_ptr<UIView>& sibling) {
    auto it = std::find(subviews_.begin(), subviews_.end(), sibling);
    // A sibling that is not a subview here puts the view on top. If the view already stands
    // earlier in the list, insertSubviewAtIndex corrects the index.
    insertSubviewAtIndex(view, it == subviews_.end() ? subviews_.size() : std::size_t(it - subviews_.begin()));
}

void UIView::insertSubviewAboveSubview(const std::shared_ptr<UIView>& view, const std::shared_ptr<UIView>& sibling) {
    auto it = std::find(subviews_.begin(), subviews_.end(), sibling);
    insertSubviewAtIndex(view, it == subviews_.end() ? subviews_.size() : std::size_t(it - subviews_.begin()) + 1);
}

void UIView::bringSubviewToFront(const std::shared_ptr<UIView>& view) {
    auto it = std::find(subviews_.begin(), subviews_.end(), view);
    // A view that is not a direct subview is left alone.
    if (it == subviews_.end()) return;
    auto keep = *it;
    subviews_.erase(it);
    subviews_.push_back(keep);
    stackLayerOfSubviewAt(subviews_.size() - 1);
}

void UIView::sendSubviewToBack(const std::shared_ptr<UIView>& view) {
    auto it = std::find(subviews_.begin(), subviews_.end(), view);
    if (it == subviews_.end()) return;
    auto keep = *it;
    subviews_.erase(it);
    subviews_.insert(subviews_.begin(), keep);
    // The flag matters for an only subview: index 0 alone would put its layer on top of plain
    // sublayers, not beneath them.
    stackLayerOfSubviewAt(0, true);
}

void UIView::exchangeSubviewAtIndexWithSubviewAtIndex(std::size_t a, std::size_t b) {
    if (a >= subviews_.size() || b >= subviews_.size()) return;
    std::swap(subviews_[a], subviews_[b]);
    // The two layers trade places directly, so plain layers between them keep their positions.
    auto& layers = layer_->sublayers_;
    auto first = std::find(layers.begin(), layers.end(), subviews_[a]->layer_);
    auto second = std::find(layers.begin(), layers.end(), subviews_[b]->layer_);
    if (first != layers.end() && second != layers.end()) std::iter_swap(first, second);
}

// A view's layer draws its sublayers in one order, and its subviews' layers
// are among them: a plain layer added after a subview lies over it.
void UIView::stackLayerOfSubviewAt(std::size_t index, bool toBottom) {
    // The view must already stand at this index in subviews_, as the next subview decides where
    // its layer goes.
    const std::shared_ptr<CALayer>& moved = subviews_[index]->layer_;
    auto& layers = layer_->sublayers_;
    // A view just added is in no list of ours: appending it costs nothing.
    if (moved->superlayer_.lock() == layer_)
        layers.erase(std::remove(layers.begin(), layers.end(), moved), layers.end());
    auto at = layers.end();  // the last subview: on top of every layer
    // The first of several subviews goes beneath every sublayer, plain ones included.
    if (toBottom || (index == 0 && subviews_.size() > 1)) {
        at = layers.begin();
    } else if (index + 1 < subviews_.size()) {
        // Goes just under the next subview's layer. With layers [A, plain, B], a view C put
        // between A and B gives [A, plain, C, B].
        at = std::find(layers.begin(), layers.end(), subviews_[index + 1]->layer_);
    }
    layers.insert(at, moved);
    moved->superlayer_ = layer_;
}

// Takes the view out of the parent's subviews and its layer out of the parent's layers, and clears
// both links back. The superview and window calls are left to the callers.
void UIView::detachFromSuperview(bool notify) {
    UIView* parent = superview_;
    if (!parent) return;
    auto it = std::find_if(parent->subviews_.begin(), parent->subviews_.end(),
                           [this](const auto& v) { return v.get() == this; });
    if (it == parent->subviews_.end()) return;
    auto keep = *it;  // alive until we are done
    // The parent is told while the view is still in its list.
    if (notify) parent->willRemoveSubview(keep);
    parent->subviews_.erase(it);
    auto& layers = parent->layer_->sublayers_;
    layers.erase(std::remove(layers.begin(), layers.end(), layer_), layers.end());
    layer_->superlayer_.reset();
    superview_ = nullptr;
}

void UIView::removeFromSuperview() {
    if (!superview_) return;
    // The superview may hold the last reference, so this keeps the view alive until the did-calls
    // are over.
    auto keep = std::static_pointer_cast<UIView>(shared_from_this());
    auto oldWindow = window();
    willMoveToSuperview(nullptr);
    if (oldWindow) notifyWindowChange(oldWindow, nullptr);
    detachFromSuperview(true);
    if (oldWindow) {
        // Leaving the window ends editing inside it.
        if (auto first = std::dynamic_pointer_cast<UIView>(UIResponder::currentFirstResponder());
            first && first->isDescendantOfView(keep))
            first->resignFirstResponder();
        notifyWindowChange(nullptr, nullptr);
    }
    didMoveToSuperview();
}

// With a window pair: the will-calls; with nulls: the did-calls, after the move.
void UIView::notifyWindowChange(const std::shared_ptr<UIWindow>& oldWindow,
                                const std::shared_ptr<UIWindow>& newWindow) {
    bool will = oldWindow || newWindow;
    // The will-call reaches a view before its subviews, while the did-call below runs after them,
    // deepest first.
    if (will) willMoveToWindow(newWindow);
    auto subviews = subviews_;
    for (auto& sub : subviews) sub->notifyWindowChange(oldWindow, newWindow);
    if (!will) didMoveToWindow();
}

bool UIView::isDescendantOfView(const std::shared_ptr<UIView>& view) const {
    if (!view) return false;
    // The walk starts at the view itself, so a view counts as its own descendant.
    for (const UIView* v = this; v; v = v->superview_)
        if (v == view.get()) return true;
    return false;
}

std::shared_ptr<UIView> UIView::viewWithTag(long tag) {
    // Searches depth first from the view itself; among equal tags the first one met wins, and
    // later subviews are not looked at.
    if (tag_ == tag) return std::static_pointer_cast<UIView>(shared_from_this());
    for (auto& sub : subviews_)
        if (auto found = sub->viewWithTag(tag)) return found;
    return nullptr;
}

bool UIView::isHidden() const { return layer_->isHidden(); }
void UIView::setHidden(bool hidden) { layer_->setHidden(hidden); }
CGFloat UIView::alpha() const { return layer_->opacity(); }
void UIView::setAlpha(CGFloat alpha) { layer_->setOpacity(static_cast<float>(alpha)); }
std::shared_ptr<UIColor> UIView::backgroundColor() const { return layer_->backgroundColor(); }
void UIView::setBackgroundColor(std::shared_ptr<UIColor> color) { layer_->setBackgroundColor(std::move(color)); }
bool UIView::clipsToBounds() const { return layer_->masksToBounds(); }
void UIView::setClipsToBounds(bool clips) { layer_->setMasksToBounds(clips); }

std::shared_ptr<UIColor> UIView::tintColor() const {
    // The nearest color set on the way up wins, so setting one on a parent tints the subviews that
    // have none.
    for (const UIView* v = this; v; v = v->superview_)
        if (v->tintColor_) return v->tintColor_;
    return UIColor::colorWithRedGreenBlueAlpha(0, 122 / 255.0, 1, 1);
}

void UIView::setNeedsLayout() {
    // The mark stays even when no pass can be queued. insertSubviewAtIndex marks again once the
    // view joins a tree, and the pass then reaches older marks below it.
    needsLayout_ = true;
    scheduleLayoutPass();
}

void UIView::scheduleLayoutPass() {
    if (!pendingLayoutPass.expired() || !window()) return;
    // The value is never read; only the token's lifetime counts, as the queued block holds its
    // sole lasting reference.
    auto token = std::make_shared<int>(0);
    pendingLayoutPass = token;
    dispatch_async(dispatch_get_main_queue(), [token] { runLayoutPass(); });
}

void UIView::layoutIfNeeded() {
    auto keep = weak_from_this().lock();  // a layout may drop this view from its tree
    // The view goes before its subviews, because its layout may resize or add some, and the list
    // is copied only afterwards. Subviews are visited even when this view is unmarked, since a
    // mark is not passed up to parents.
    if (needsLayout_) layoutNow();
    auto subviews = subviews_;
    for (auto& sub : subviews) sub->layoutIfNeeded();
}

void UIView::layoutNow() {
    // Cleared first, so a mark made during the layout survives for a later pass.
    needsLayout_ = false;
    // The shared pointer keeps the controller alive from the will-call to the did-call.
    auto controller = controller_.lock();
    if (controller) controller->viewWillLayoutSubviews();
    layoutSubviews();
    if (controller) controller->viewDidLayoutSubviews();
}

// The default answer is the present size; a subclass overrides it to measure its content for
// sizeToFit.
CGSize UIView::sizeThatFits(CGSize) const { return bounds().size; }

void UIView::sizeToFit() {
    CGSize size = sizeThatFits(bounds().size);
    setFrame({frame().origin, size});
}

bool UIView::endEditing(bool force) {
    auto first = std::dynamic_pointer_cast<UIView>(UIResponder::currentFirstResponder());
    // False also when nothing inside this view is being edited, so the result does not simply mean
    // that editing is over.
    if (!first || !first->isDescendantOfView(std::static_pointer_cast<UIView>(shared_from_this()))) return false;
    // Without force the responder may refuse here, which is where a text view asks its delegate's
    // should-end.
    if (!force && !first->canResignFirstResponder()) return false;
    first->resignFirstResponder();
    return !first->isFirstResponder();
}

CGPoint UIView::convertPointToView(CGPoint point, const std::shared_ptr<UIView>& view) const {
    // Going through the root works for views in different branches. For two separate trees it
    // treats both roots as placed on one common plane.
    CGPoint root = toRoot(this, point);
    if (!view) {
        // The root's own coordinates: undo the root's placement.
        auto up = chain(this);
        return fromSuperview(*up.back(), root);
    }
    return fromRoot(view.get(), root);
}

CGPoint UIView::convertPointFromView(CGPoint point, const std::shared_ptr<UIView>& view) const {
    CGPoint root;
    if (!view) {
        auto up = chain(this);
        // The point is in the root's own coordinates, so the root's placement is added first;
        // fromRoot takes it off again on the way down.
        root = toSuperview(*up.back(), point);
    } else {
        root = toRoot(view.get(), point);
    }
    return fromRoot(this, root);
}

CGRect UIView::convertRectToView(CGRect rect, const std::shared_ptr<UIView>& view) const {
    rect = CGRectStandardize(rect);
    CGPoint corners[4] = {
        convertPointToView(rect.origin, view),
        convertPointToView({rect.origin.x + rect.size.width, rect.origin.y}, view),
        convertPointToView({rect.origin.x, rect.origin.y + rect.size.height}, view),
        convertPointToView({rect.origin.x + rect.size.width, rect.origin.y + rect.size.height}, view)};
    // For a turned view the result is larger than the rectangle: a 10 by 10 square at 45 degrees
    // gives a box about 14.1 wide.
    return boundingBox(corners);
}

CGRect UIView::convertRectFromView(CGRect rect, const std::shared_ptr<UIView>& view) const {
    rect = CGRectStandardize(rect);
    CGPoint corners[4] = {
        convertPointFromView(rect.origin, view),
        convertPointFromView({rect.origin.x + rect.size.width, rect.origin.y}, view),
        convertPointFromView({rect.origin.x, rect.origin.y + rect.size.height}, view),
        convertPointFromView({rect.origin.x + rect.size.width, rect.origin.y + rect.size.height}, view)};
    return boundingBox(corners);
}

std::shared_ptr<UIView> UIView::hitTestWithEvent(CGPoint point, UIEvent* event) {
    // A view refused here takes its whole subtree with it. The point test on the next line does
    // the same, so a subview sticking out of its parent gets no touches there.
    if (isHidden() || !userInteractionEnabled_ || alpha() < 0.01) return nullptr;
    if (!pointInsideWithEvent(point, event)) return nullptr;
    auto subviews = subviews_;
    // The last subview lies on top, so it is asked first.
    for (auto it = subviews.rbegin(); it != subviews.rend(); ++it) {
        CGPoint p = fromSuperview(**it, point);
        if (auto hit = (*it)->hitTestWithEvent(p, event)) return hit;
    }
    // No subview took the point, so it belongs to this view.
    return std::static_pointer_cast<UIView>(shared_from_this());
}

bool UIView::pointInsideWithEvent(CGPoint point, UIEvent*) const { return CGRectContainsPoint(bounds(), point); }

void UIView::addGestureRecognizer(const std::shared_ptr<UIGestureRecognizer>& recognizer) {
    if (!recognizer) return;
    // A recognizer serves one view at a time, so it is taken off its former view first. Adding it
    // twice to the same view has no effect.
    if (auto old = recognizer->view(); old && old.get() != this) old->removeGestureRecognizer(recognizer);
    if (std::find(gestureRecognizers_.begin(), gestureRecognizers_.end(), recognizer) != gestureRecognizers_.end())
        return;
    gestureRecognizers_.push_back(recognizer);
    recognizer->attach(this);
}

void UIView::removeGestureRecognizer(const std::shared_ptr<UIGestureRecognizer>& recognizer) {
    auto it = std::find(gestureRecognizers_.begin(), gestureRecognizers_.end(), recognizer);
    if (it == gestureRecognizers_.end()) return;
    (*it)->attach(nullptr);
    // Erased only after detaching, as the list may hold the recognizer's last reference.
    gestureRecognizers_.erase(it);
}

bool UIView::gestureRecognizerShouldBegin(UIGestureRecognizer&) { return true; }

std::shared_ptr<UIResponder> UIView::nextResponder() const {
    // A view with a controller passes events to it rather than straight to its superview.
    if (auto controller = controller_.lock()) return controller;
    return superview();
}

std::string UIView::description() const {
    CGRect f = frame();
    char buffer[160];
    // The size limit cuts off overlong text instead of writing past the buffer.
    std::snprintf(buffer, sizeof buffer, "frame = (%g %g; %g %g); tag = %ld", f.origin.x, f.origin.y, f.size.width,
                  f.size.height, tag_);
    return std::string("<UIView: ") + buffer + ">";
}
