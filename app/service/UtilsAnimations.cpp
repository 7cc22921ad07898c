// The spring animations of Utils: the share panels pop their buttons, the
// list cells slide their "more" buttons in and out.

#include "app/service/SpringAnimation.h"
#include "app/service/Utils.h"
#include "platform/uikit/CALayer.h"
#include "platform/uikit/UIView.h"

void Utils::playPoppingScaleAnimation(const std::shared_ptr<UIView>& view) {
    if (!view) return;
    auto spring = SpringAnimation::animationWithKeyPath("transform.scale");
    spring->toValue = CGSizeMake(1.2, 1.2);
    spring->velocity = CGSizeMake(3, 3);
    spring->springBounciness = 28;
    const auto& layer = view->layer();
    layer->setTransform(CATransform3DMakeScale(1.2, 1.2, 1));
    layer->addAnimationForKey(spring, "layerScaleSpringAnimation");
}

namespace {

// Shared by the slide in and the slide out. Both use one key, so a slide begun during another
// replaces its record instead of running beside it.
void springPositionX(const std::shared_ptr<UIView>& view, double target, double speed) {
    if (!view) return;
    auto spring = SpringAnimation::animationWithKeyPath("position.x");
    spring->toValue = target;
    spring->springSpeed = speed;
    const auto& layer = view->layer();
    // Only x changes; y is taken from the layer's current position.
    layer->setPosition(CGPointMake(target, layer->position().y));
    layer->addAnimationForKey(spring, "layerPositionXSpringAnimation");
}

}  // namespace

// 21 is an absolute x in the superlayer's coordinates, not an offset, so repeating the call does
// not move the view further.
void Utils::playPoppingPostionXAnimationSpeed(const std::shared_ptr<UIView>& view, double speed) {
    springPositionX(view, 21, speed);
}

void Utils::hidePoppingPostionXAnimationSpeed(const std::shared_ptr<UIView>& view, double speed) {
    springPositionX(view, 55, speed);
}
