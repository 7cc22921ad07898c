#include "app/service/SpringAnimation.h"

std::shared_ptr<SpringAnimation> SpringAnimation::animationWithKeyPath(std::string keyPath) {
    auto animation = std::make_shared<SpringAnimation>();
    animation->keyPath = std::move(keyPath);
    // About the time a spring of this feel takes to settle.
    animation->duration = 0.5;
    return animation;
}

std::shared_ptr<CAAnimation> SpringAnimation::copy() const { return std::make_shared<SpringAnimation>(*this); }
