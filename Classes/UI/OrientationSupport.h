// Orientation arithmetic of the shell, on the rotation transforms of the
// four interface orientations (1 portrait, 2 upside down, 3 landscape
// right, 4 landscape left).
#pragma once

#include "platform/uikit/Geometry.h"

#include <memory>

class UIView;
class UIViewController;
class UIViewControllerTransitionCoordinator;

CGAffineTransform TransformForOrientation(int orientation);
CGAffineTransform TransformBetweenOrientations(int from, int to);
// The orientation reached by turning the given one by the transform's angle
// (a multiple of a quarter turn).
int OrientationAfterTransform(int orientation, CGAffineTransform transform);
// The orientation a transition turns the given one to; none (no
// coordinator) leaves it.
int OrientationAfterTransition(int orientation, const UIViewControllerTransitionCoordinator* coordinator);
// 0..4 kept, anything else portrait.
int ClampOrientation(int orientation);
int ViewControllerOrientation(const UIViewController& controller);
// Turns the view so its content shows in the orientation: its transform
// becomes the turn from the controller's orientation, and its old size is
// carried into the new orientation (swapped on a quarter turn).
void OrientView(const UIViewController& controller, UIView* view, int orientation);
