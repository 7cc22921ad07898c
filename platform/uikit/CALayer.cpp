/*
 * Builds and combines 4x4 transforms, and keeps a layer's geometry, its place in the layer tree
 * and its animations. setFrame goes through setBounds, which reports a changed size to the owning
 * view. The other insertion methods end in insertSublayerAtIndex, which updates the parent's list
 * and the child's link back together; parents own their sublayers, while the link back is weak.
 * Animations are stored as copies, and those that end can schedule their own removal.
 */
#include "platform/uikit/CALayer.h"

#include "platform/dispatch/DelayedPerform.h"
#include "platform/uikit/Drawing.h"
#include "platform/uikit/DrawingInternal.h"
#include "platform/uikit/UIColor.h"
#include "platform/uikit/UIView.h"

#include <algorithm>
#include <cmath>

namespace {

// Walks each matrix as sixteen numbers from m11 on, so the members of CATransform3D must stay in
// row order with nothing between them. Points are row vectors (translation sits in m41 to m43), so
// the product applies a first, then b.
CATransform3D multiply(const CATransform3D& a, const CATransform3D& b) {
    const CGFloat* x = &a.m11;
    const CGFloat* y = &b.m11;
    CATransform3D r;
    CGFloat* out = &r.m11;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            CGFloat sum = 0;
            for (int k = 0; k < 4; ++k) sum += x[i * 4 + k] * y[k * 4 + j];
            out[i * 4 + j] = sum;
        }
    return r;
}

}  // namespace

CATransform3D CATransform3DMakeScale(CGFloat sx, CGFloat sy, CGFloat sz) {
    CATransform3D t;
    t.m11 = sx;
    t.m22 = sy;
    t.m33 = sz;
    return t;
}

CATransform3D CATransform3DMakeTranslation(CGFloat tx, CGFloat ty, CGFloat tz) {
    CATransform3D t;
    t.m41 = tx;
    t.m42 = ty;
    t.m43 = tz;
    return t;
}

// The axis is brought to length 1 first; a zero axis has no direction and gives the identity. A
// quarter turn about (0, 0, 1) has c = 0 and s = 1, so m12 = 1 and m21 = -1, which takes (1, 0) to
// (0, 1).
CATransform3D CATransform3DMakeRotation(CGFloat angle, CGFloat x, CGFloat y, CGFloat z) {
    CGFloat len = std::sqrt(x * x + y * y + z * z);
    if (len == 0) return CATransform3DIdentity;
    x /= len;
    y /= len;
    z /= len;
    CGFloat c = std::cos(angle), s = std::sin(angle), t = 1 - c;
    CATransform3D r;
    r.m11 = t * x * x + c;
    r.m12 = t * x * y + s * z;
    r.m13 = t * x * z - s * y;
    r.m21 = t * x * y - s * z;
    r.m22 = t * y * y + c;
    r.m23 = t * y * z + s * x;
    r.m31 = t * x * z + s * y;
    r.m32 = t * y * z - s * x;
    r.m33 = t * z * z + c;
    return r;
}

CATransform3D CATransform3DConcat(CATransform3D a, CATransform3D b) { return multiply(a, b); }
// The new step is the left factor here and in the two functions below, so it acts before t.
// Scaling a translation of 10 by 2 leaves m41 at 10; the other order would make it 20.
CATransform3D CATransform3DScale(CATransform3D t, CGFloat sx, CGFloat sy, CGFloat sz) {
    return multiply(CATransform3DMakeScale(sx, sy, sz), t);
}
CATransform3D CATransform3DTranslate(CATransform3D t, CGFloat tx, CGFloat ty, CGFloat tz) {
    return multiply(CATransform3DMakeTranslation(tx, ty, tz), t);
}
CATransform3D CATransform3DRotate(CATransform3D t, CGFloat angle, CGFloat x, CGFloat y, CGFloat z) {
    return multiply(CATransform3DMakeRotation(angle, x, y, z), t);
}
// Compares exactly, with no tolerance, so rounding left by a full turn can make this false.
bool CATransform3DIsIdentity(CATransform3D t) { return t == CATransform3DIdentity; }
bool CATransform3DEqualToTransform(CATransform3D a, CATransform3D b) { return a == b; }

CATransform3D CATransform3DMakeAffineTransform(CGAffineTransform a) {
    CATransform3D t;
    t.m11 = a.a;
    t.m12 = a.b;
    t.m21 = a.c;
    t.m22 = a.d;
    t.m41 = a.tx;
    t.m42 = a.ty;
    return t;
}

CGAffineTransform CATransform3DGetAffineTransform(CATransform3D t) {
    return {t.m11, t.m12, t.m21, t.m22, t.m41, t.m42};
}

CALayer::CALayer() : borderColor_(UIColor::blackColor()) {}

// Sublayers held elsewhere can outlive this layer; they are left without a superlayer.
CALayer::~CALayer() {
    for (auto& sub : sublayers_) sub->superlayer_.reset();
}

std::shared_ptr<CALayer> CALayer::layer() { return std::make_shared<CALayer>(); }

// Null also once the view's last owner has let go, as lock() then fails; renderInContext treats
// such a layer as a plain one.
std::shared_ptr<UIView> CALayer::delegate() const {
    if (!view_) return nullptr;
    return std::static_pointer_cast<UIView>(view_->weak_from_this().lock());
}

// The new bounds are stored before the view is told, so its handler already reads them here and
// gets the old size as the argument. A change of origin alone is not reported.
void CALayer::setBounds(CGRect bounds) {
    CGSize old = bounds_.size;
    bounds_ = bounds;
    if (old != bounds.size) boundsSizeChanged(old);
}

void CALayer::setPosition(CGPoint position) { position_ = position; }

void CALayer::setAnchorPoint(CGPoint anchor) { anchorPoint_ = anchor; }

CGRect CALayer::frame() const {
    // The box is laid out around the anchor point, so the transform acts about it. Bounds of 100 x
    // 50 with the middle anchor start at (-50, -25); scaled by 2 and placed at (200, 100), they
    // give the frame (100, 50, 200, 100).
    CGRect local{{-anchorPoint_.x * bounds_.size.width, -anchorPoint_.y * bounds_.size.height}, bounds_.size};
    CGRect r = CGRectApplyAffineTransform(local, affineTransform());
    return CGRectOffset(r, position_.x, position_.y);
}

void CALayer::setFrame(CGRect frame) {
    frame = CGRectStandardize(frame);
    // Position goes first because setBounds may call the view, which then finds both values new.
    position_ = {frame.origin.x + anchorPoint_.x * frame.size.width,
                 frame.origin.y + anchorPoint_.y * frame.size.height};
    setBounds({bounds_.origin, frame.size});
}

void CALayer::setTransform(CATransform3D transform) { transform_ = transform; }

CGAffineTransform CALayer::affineTransform() const { return CATransform3DGetAffineTransform(transform_); }

void CALayer::setAffineTransform(CGAffineTransform transform) {
    transform_ = CATransform3DMakeAffineTransform(transform);
}

// NaN is caught separately because clamp's comparisons are all false for it and would let it
// through.
void CALayer::setOpacity(float opacity) { opacity_ = std::isnan(opacity) ? 0.0f : std::clamp(opacity, 0.0f, 1.0f); }

void CALayer::boundsSizeChanged(CGSize oldSize) {
    if (view_) view_->boundsSizeChanged(oldSize);
}

void CALayer::addSublayer(const std::shared_ptr<CALayer>& layer) { insertSublayerAtIndex(layer, sublayers_.size()); }

void CALayer::insertSublayerAtIndex(const std::shared_ptr<CALayer>& layer, std::size_t index) {
    if (!layer || layer.get() == this) return;
    // A layer in our own chain of superlayers would make a cycle.
    for (auto up = superlayer(); up; up = up->superlayer())
        if (up == layer) return;
    // Holds the layer through the move: the old parent's list may be its only owner, and the
    // argument may even refer to an entry of that list.
    auto keep = layer;
    keep->removeFromSuperlayer();
    // Limited after the removal, which shortens this list by one when the layer was already in it.
    index = std::min(index, sublayers_.size());
    sublayers_.insert(sublayers_.begin() + static_cast<long>(index), keep);
    keep->superlayer_ = weak_from_this();
}

void CALayer::insertSublayerBelow(const std::shared_ptr<CALayer>& layer, const std::shared_ptr<CALayer>& sibling) {
    auto it = std::find(sublayers_.begin(), sublayers_.end(), sibling);
    insertSublayerAtIndex(layer, it == sublayers_.end() ? 0 : std::size_t(it - sublayers_.begin()));
}

void CALayer::insertSublayerAbove(const std::shared_ptr<CALayer>& layer, const std::shared_ptr<CALayer>& sibling) {
    auto it = std::find(sublayers_.begin(), sublayers_.end(), sibling);
    // An unknown sibling puts the layer on top.
    std::size_t index = it == sublayers_.end() ? sublayers_.size() : std::size_t(it - sublayers_.begin()) + 1;
    if (layer && layer->superlayer().get() == this) {
        auto self = std::find(sublayers_.begin(), sublayers_.end(), layer);
        // The insertion takes the layer out first, moving later entries down by one. In [A, B, C],
        // placing A above B finds index 2, lowered to 1, and gives [B, A, C].
        if (self != sublayers_.end() && std::size_t(self - sublayers_.begin()) < index) --index;
    }
    insertSublayerAtIndex(layer, index);
}

void CALayer::removeFromSuperlayer() {
    auto parent = superlayer();
    if (!parent) return;
    auto& list = parent->sublayers_;
    list.erase(std::remove(list.begin(), list.end(), shared_from_this()), list.end());
    superlayer_.reset();
}

void CALayer::addAnimationForKey(const std::shared_ptr<CAAnimation>& animation, const std::string& key) {
    if (!animation) return;
    auto copy = animation->copy();
    // Animations without a key are not replaced and simply add up.
    if (!key.empty()) removeAnimationForKey(key);
    animations_.emplace_back(key, copy);
    double active = copy->activeDuration();
    // An endless animation has no finite duration, so it stays until it is removed.
    if (copy->removedOnCompletion && std::isfinite(active)) {
        // Dropped when over, unless replaced or removed before.
        performSelectorAfterDelay<CALayer>(
            shared_from_this(), "animationDidFinish",
            [copy](CALayer& layer) {
                auto& list = layer.animations_;
                // Matched by object, not key, so a newer animation under the same key stays. The
                // captured pointer keeps the copy alive, so its address cannot be reused
                // meanwhile.
                list.erase(std::remove_if(list.begin(), list.end(), [&](const auto& e) { return e.second == copy; }),
                           list.end());
            },
            active);
    }
}

void CALayer::removeAnimationForKey(const std::string& key) {
    if (key.empty()) return;
    animations_.erase(
        std::remove_if(animations_.begin(), animations_.end(), [&](const auto& e) { return e.first == key; }),
        animations_.end());
}

// Removals still scheduled then find nothing to erase.
void CALayer::removeAllAnimations() { animations_.clear(); }

std::shared_ptr<CAAnimation> CALayer::animationForKey(const std::string& key) const {
    if (key.empty()) return nullptr;
    for (const auto& [k, a] : animations_)
        if (k == key) return a;
    return nullptr;
}

// No key appears twice, since adding drops the earlier holder; a replaced key moves to the end.
std::vector<std::string> CALayer::animationKeys() const {
    std::vector<std::string> keys;
    for (const auto& e : animations_)
        if (!e.first.empty()) keys.push_back(e.first);
    return keys;
}

void CALayer::renderInContext(CGContext* context) {
    if (!context) return;
    if (auto view = delegate()) {
        drawViewInContext(view, context);
        return;
    }
    drawing_internal::drawLayer(context->cairo(), *this);
}
