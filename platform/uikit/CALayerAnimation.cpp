/*
 * Makes, copies and times the animation records. Every copy override builds a new object of its
 * own class, so a caller holding only a CAAnimation pointer still gets the full record. The copies
 * are memberwise: objects held by pointer, such as the timing function, stay shared between the
 * original and the copy.
 */
#include "platform/uikit/CALayerAnimation.h"

#include <cmath>
#include <limits>

std::shared_ptr<CAMediaTimingFunction> CAMediaTimingFunction::functionWithName(std::string name) {
    return std::make_shared<CAMediaTimingFunction>(std::move(name));
}

std::shared_ptr<CAAnimation> CAAnimation::animation() { return std::make_shared<CAAnimation>(); }

std::shared_ptr<CAAnimation> CAAnimation::copy() const { return std::make_shared<CAAnimation>(*this); }

double CAAnimation::activeDuration() const {
    double d = duration > 0 ? duration : 0.25;
    if (std::isinf(repeatCount)) return std::numeric_limits<double>::infinity();
    double repeats = repeatCount > 0 ? repeatCount : 1;
    // With duration 0, repeatCount 2 and autoreverses set this gives 0.25 * 2 * 2 = 1 second.
    return d * repeats * (autoreverses ? 2 : 1);
}

std::shared_ptr<CAAnimation> CAPropertyAnimation::copy() const { return std::make_shared<CAPropertyAnimation>(*this); }

std::shared_ptr<CABasicAnimation> CABasicAnimation::animationWithKeyPath(std::string keyPath) {
    auto a = std::make_shared<CABasicAnimation>();
    a->keyPath = std::move(keyPath);
    return a;
}

std::shared_ptr<CAAnimation> CABasicAnimation::copy() const { return std::make_shared<CABasicAnimation>(*this); }

std::shared_ptr<CAKeyframeAnimation> CAKeyframeAnimation::animationWithKeyPath(std::string keyPath) {
    auto a = std::make_shared<CAKeyframeAnimation>();
    a->keyPath = std::move(keyPath);
    return a;
}

std::shared_ptr<CAAnimation> CAKeyframeAnimation::copy() const { return std::make_shared<CAKeyframeAnimation>(*this); }

// The new group has its own list but the same child animations, so a change to a child shows in
// both groups.
std::shared_ptr<CAAnimation> CAAnimationGroup::copy() const { return std::make_shared<CAAnimationGroup>(*this); }

std::shared_ptr<CAAnimation> CATransition::copy() const { return std::make_shared<CATransition>(*this); }
