/*
 * Runs the blocks left with a turn of the interface, animations at once and completions on finish,
 * and works out the shortest rotation between two orientations.
 */
#include "platform/uikit/UIViewControllerTransitionCoordinator.h"

#include <cmath>

namespace {
// Portrait upright, upside down a half turn, orientation 3 a quarter turn
// one way and 4 the other, as the shell's orientation arithmetic counts.
double AngleOf(UIInterfaceOrientation orientation) {
    switch (orientation) {
    case UIInterfaceOrientationPortraitUpsideDown: return M_PI;
    case UIInterfaceOrientationLandscapeLeft: return M_PI / 2;
    case UIInterfaceOrientationLandscapeRight: return -M_PI / 2;
    default: return 0;
    }
}
}

bool UIViewControllerTransitionCoordinator::animateAlongsideTransitionCompletion(const std::function<void()>& animation,
                                                                                 std::function<void()> completion) {
    if (animation) animation();
    if (completion) completions_.push_back(std::move(completion));
    return true;
}

void UIViewControllerTransitionCoordinator::finish() {
    // The list is emptied before any block runs, so a completion may leave another without
    // upsetting the loop; that one waits for the next finish.
    std::vector<std::function<void()>> completions;
    completions.swap(completions_);
    for (const auto& completion : completions) completion();
}

CGAffineTransform UIInterfaceRotationBetween(UIInterfaceOrientation from, UIInterfaceOrientation to) {
    double angle = AngleOf(to) - AngleOf(from);
    // Keeps the angle above -pi and at most pi: landscape right to upside down gives 3pi/2, which
    // becomes -pi/2. A half turn comes out as +pi in either direction.
    if (angle > M_PI) angle -= 2 * M_PI;
    if (angle <= -M_PI) angle += 2 * M_PI;
    if (angle == 0) return CGAffineTransformIdentity;
    return CGAffineTransformMakeRotation(static_cast<CGFloat>(angle));
}
