// An image view that can be moved, scaled and turned by the user's
// gestures. It carries a set of animation settings for its owner but
// plays nothing itself; each addGesture... set-up adds one recogniser
// with the view as its delegate.
#pragma once

#include "platform/uikit/UIGestureRecognizer.h"
#include "platform/uikit/UIImageView.h"

#include <memory>
#include <string>
#include <vector>

class UILongPressGestureRecognizer;
class UIPanGestureRecognizer;
class UIPinchGestureRecognizer;
class UIRotationGestureRecognizer;
class UITapGestureRecognizer;

class XYAnimationView : public UIImageView, public UIGestureRecognizerDelegate {
public:
    using UIImageView::UIImageView;

    void addGestureTap();
    void addGesturePinch();
    void addGesturePan();
    void addGestureLong();
    void addGestureSwipe();
    void addGestureRotation();

    void tapAction(const std::shared_ptr<UITapGestureRecognizer>& recognizer);
    void pinchAction(const std::shared_ptr<UIPinchGestureRecognizer>& recognizer);
    void panAction(const std::shared_ptr<UIPanGestureRecognizer>& recognizer);
    void longAction(const std::shared_ptr<UILongPressGestureRecognizer>& recognizer);
    void rotationAction(const std::shared_ptr<UIRotationGestureRecognizer>& recognizer);

    // Every recogniser may begin and see its touches; none shares them.
    bool gestureRecognizerShouldBegin(UIGestureRecognizer& recognizer) override;
    bool gestureRecognizerShouldReceiveTouch(UIGestureRecognizer& recognizer, UITouch& touch) override;
    bool gestureRecognizerShouldRecognizeSimultaneouslyWithGestureRecognizer(UIGestureRecognizer& recognizer,
                                                                             UIGestureRecognizer& other) override;

    // Where a pan that ends with this velocity slides the view to (its
    // centre kept inside the superview's bounds), and for how long
    // (ease-out).
    struct Slide {
        CGPoint centre;
        double duration;
    };
    Slide slideForVelocity(CGPoint velocity) const;

    // Settings kept for the owner; the view does not act on them.
    std::vector<std::string> imagesNameArray;
    long currentImageIndex = 0;
    long repeatcount = 0;
    long currentRepeatCount = 0;
    double durationTime = 0;
    long continueFrames = 0;
    long timerCount = 0;
    int state = 0;
    int type = 0;
    bool isLRTransform = false;
    bool isTBTransform = false;
    double frequency = 0;
    std::weak_ptr<UIView> master;
    double delay = 0;
    double wait = 0;
};
