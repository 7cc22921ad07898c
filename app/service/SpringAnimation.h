// A spring animation record: what the buttons and panels ask their layer to
// spring to, with the spring's feel. The headless screen shows model values,
// so the layer takes the target at once and keeps this record under its key
// for as long as the spring would run.
#pragma once

#include "platform/uikit/CALayerAnimation.h"

#include <memory>
#include <string>

class SpringAnimation : public CABasicAnimation {
public:
    static std::shared_ptr<SpringAnimation> animationWithKeyPath(std::string keyPath);
    std::shared_ptr<CAAnimation> copy() const override;

    CAAnimationValue velocity;
    double springBounciness = 4;  // 0...20 is the usual range; bouncier above
    double springSpeed = 12;
};

class UIView;

// How the share and download panels bring their card in: a spring of its
// vertical position to centreY (bounciness 10, "positionAnimation") and of
// its scale from (1.2, 1.4) (bounciness 20, "scaleAnimation").
void springCardIn(UIView& card, double centreY);
