/*
 * Builds spring records and puts them on a card's layer. A record carries the key path, target and
 * feel; the layer holds it under a key.
 */
#include "app/service/SpringAnimation.h"

#include "platform/uikit/CALayer.h"
#include "platform/uikit/UIView.h"

std::shared_ptr<SpringAnimation> SpringAnimation::animationWithKeyPath(std::string keyPath) {
    auto animation = std::make_shared<SpringAnimation>();
    animation->keyPath = std::move(keyPath);
    // About the time a spring of this feel takes to settle.
    animation->duration = 0.5;
    return animation;
}

// Copies the whole object, so the spring's own fields survive along with the inherited ones.
std::shared_ptr<CAAnimation> SpringAnimation::copy() const { return std::make_shared<SpringAnimation>(*this); }

void springCardIn(UIView& card, double centreY) {
    const auto& layer = card.layer();
    auto position = SpringAnimation::animationWithKeyPath("position.y");
    position->toValue = centreY;
    position->springBounciness = 10;
    // The layer itself moves to the target, keeping its x, so the card stays there once the record
    // is gone.
    layer->setPosition(CGPointMake(layer->position().x, centreY));
    layer->addAnimationForKey(position, "positionAnimation");
    auto scale = SpringAnimation::animationWithKeyPath("transform.scale");
    scale->fromValue = CGSizeMake(1.2, 1.4);
    scale->toValue = CGSizeMake(1, 1);
    scale->springBounciness = 20;
    layer->addAnimationForKey(scale, "scaleAnimation");
}
