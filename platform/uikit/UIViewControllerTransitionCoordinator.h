// The turn of the interface that a controller hears about before it
// happens (systems 8 and later): the rotation it makes, and the blocks a
// controller leaves to run along with it and once it has finished.
#pragma once

#include "platform/uikit/Geometry.h"
#include "platform/uikit/UIApplicationOrientation.h"

#include <functional>
#include <vector>

class UIViewControllerTransitionCoordinator {
public:
    explicit UIViewControllerTransitionCoordinator(CGAffineTransform target) : target_(target) {}

    // The rotation from the old interface orientation to the new one.
    CGAffineTransform targetTransform() const { return target_; }
    // The animation (either may be empty) runs at once, the completion when
    // the interface has turned.
    bool animateAlongsideTransitionCompletion(const std::function<void()>& animation, std::function<void()> completion);
    // The application's call once the interface has turned: the
    // completions in the order they were left.
    void finish();

private:
    CGAffineTransform target_;
    std::vector<std::function<void()>> completions_;
};

// The rotation that turns the interface from one orientation to another:
// a quarter turn either way, a half turn, or none.
CGAffineTransform UIInterfaceRotationBetween(UIInterfaceOrientation from, UIInterfaceOrientation to);
