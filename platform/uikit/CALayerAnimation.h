// Core Animation's animation records: what a layer is asked to animate,
// kept by key on the layer (CALayer::addAnimationForKey). Nothing here
// changes a layer's values over time: the headless screen shows the model
// values. A layer drops an animation whose removedOnCompletion is set once
// its time (duration × repeats, twice with autoreverses, counted from being
// added) has passed on the clock seam, so animationForKey answers what is
// still running. The begin time is recorded only.
#pragma once

#include "platform/uikit/Geometry.h"

#include <memory>
#include <string>
#include <variant>
#include <vector>

class UIColor;
struct CATransform3D;

inline constexpr const char* kCAFillModeRemoved = "removed";
inline constexpr const char* kCAFillModeForwards = "forwards";
inline constexpr const char* kCAFillModeBackwards = "backwards";
inline constexpr const char* kCAFillModeBoth = "both";

inline constexpr const char* kCAMediaTimingFunctionLinear = "linear";
inline constexpr const char* kCAMediaTimingFunctionEaseIn = "easeIn";
inline constexpr const char* kCAMediaTimingFunctionEaseOut = "easeOut";
inline constexpr const char* kCAMediaTimingFunctionEaseInEaseOut = "easeInEaseOut";
inline constexpr const char* kCAMediaTimingFunctionDefault = "default";

inline constexpr const char* kCATransitionFade = "fade";
inline constexpr const char* kCATransitionMoveIn = "moveIn";
inline constexpr const char* kCATransitionPush = "push";
inline constexpr const char* kCATransitionReveal = "reveal";
inline constexpr const char* kCATransitionFromRight = "fromRight";
inline constexpr const char* kCATransitionFromLeft = "fromLeft";
inline constexpr const char* kCATransitionFromTop = "fromTop";
inline constexpr const char* kCATransitionFromBottom = "fromBottom";

class CAMediaTimingFunction {
public:
    static std::shared_ptr<CAMediaTimingFunction> functionWithName(std::string name);
    explicit CAMediaTimingFunction(std::string name) : name_(std::move(name)) {}
    const std::string& name() const { return name_; }

private:
    std::string name_;
};

class CAAnimation {
public:
    virtual ~CAAnimation() = default;
    static std::shared_ptr<CAAnimation> animation();
    // The layer keeps a copy, as the device's did.
    virtual std::shared_ptr<CAAnimation> copy() const;

    // Seconds; 0 means the default 0.25.
    double duration = 0;
    double beginTime = 0;
    float repeatCount = 0;  // 0 means once; HUGE_VALF for ever
    bool autoreverses = false;
    bool removedOnCompletion = true;
    std::string fillMode = kCAFillModeRemoved;
    std::shared_ptr<CAMediaTimingFunction> timingFunction;

    // Seconds from being added until it is over; infinity when it repeats for ever.
    double activeDuration() const;
};

// The values an animation runs between: a number, a point, a size, a
// rectangle, a 3D transform or a colour.
using CAAnimationValue = std::variant<std::monostate, double, CGPoint, CGSize, CGRect, std::shared_ptr<CATransform3D>,
                                      std::shared_ptr<UIColor>>;

class CAPropertyAnimation : public CAAnimation {
public:
    std::shared_ptr<CAAnimation> copy() const override;
    std::string keyPath;
    bool additive = false;
    bool cumulative = false;
};

class CABasicAnimation : public CAPropertyAnimation {
public:
    static std::shared_ptr<CABasicAnimation> animationWithKeyPath(std::string keyPath);
    std::shared_ptr<CAAnimation> copy() const override;
    CAAnimationValue fromValue;
    CAAnimationValue toValue;
    CAAnimationValue byValue;
};

class CAKeyframeAnimation : public CAPropertyAnimation {
public:
    static std::shared_ptr<CAKeyframeAnimation> animationWithKeyPath(std::string keyPath);
    std::shared_ptr<CAAnimation> copy() const override;
    std::vector<CAAnimationValue> values;
    std::vector<double> keyTimes;
};

class CAAnimationGroup : public CAAnimation {
public:
    std::shared_ptr<CAAnimation> copy() const override;
    std::vector<std::shared_ptr<CAAnimation>> animations;
};

class CATransition : public CAAnimation {
public:
    std::shared_ptr<CAAnimation> copy() const override;
    std::string type = kCATransitionFade;
    std::string subtype;
};
