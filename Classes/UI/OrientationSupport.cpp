/*
 * Treats the four interface orientations as rotations, so a turn between two of them is a product
 * of transforms and a transform can be read back as an orientation. Orientations 1 to 4 stand for
 * 0, 180, +90 and -90 degrees, and the lookup tables must agree with those angles. OrientView
 * applies the result to a view, resizing its bounds along with the turn.
 */
#include "Classes/UI/OrientationSupport.h"

#include "Classes/KovexStartup.h"
#include "platform/uikit/UIView.h"
#include "platform/uikit/UIViewController.h"
#include "platform/uikit/UIViewControllerTransitionCoordinator.h"

#include <cassert>
#include <cmath>
#include <cstdio>

CGAffineTransform TransformForOrientation(int orientation)
{
    switch (orientation)
    {
    case 2:
        return CGAffineTransformMakeRotation(static_cast<CGFloat>(M_PI));
    case 3:
        return CGAffineTransformMakeRotation(static_cast<CGFloat>(M_PI_2));
    case 4:
        return CGAffineTransformMakeRotation(static_cast<CGFloat>(-M_PI_2));
    // Orientation 1 and values outside 1..4, such as 0 for unknown, get the identity, which means
    // no turn.
    default:
        return CGAffineTransform{};
    }
}

CGAffineTransform TransformBetweenOrientations(int from, int to)
{
    // Undoes the first orientation, then applies the second: from 3 to 1 gives -90 + 0 = -90
    // degrees, and from 3 to 4 gives -90 - 90 = -180.
    return CGAffineTransformConcat(CGAffineTransformInvert(TransformForOrientation(from)), TransformForOrientation(to));
}

int OrientationAfterTransform(int orientation, CGAffineTransform transform)
{
    // For a rotation, a is the cosine and b the sine, so atan2 yields the signed angle; rounding
    // absorbs float error such as 89.99999. A half turn may come out as 180 or -180, and both use
    // the same table.
    const float degrees = std::atan2(static_cast<float>(transform.b), static_cast<float>(transform.a)) *
                          static_cast<float>(57.29577951308232);
    const int angle = static_cast<int>(std::lround(degrees));
    if (angle == 0)
        return orientation;
    assert((angle == 90 || angle == -90 || angle == 180 || angle == -180) &&
           "rotDeg == 0 || rotDeg == 90 || rotDeg == -90 || rotDeg == 180 || rotDeg == -180");
    if (orientation < 1 || orientation > 4)
    {
        std::printf("rotation unhandled: %d\n", angle);
        return orientation;
    }
    // Indexed by orientation - 1. A quarter turn takes 1 to 3, 3 to 2, 2 to 4 and 4 back to 1;
    // kBackQuarter runs the same ring the other way.
    static const int kHalfTurn[4] = {2, 1, 4, 3};
    static const int kQuarter[4] = {3, 4, 2, 1};
    static const int kBackQuarter[4] = {4, 3, 1, 2};
    const int* table = angle == 90 ? kQuarter : angle == -90 ? kBackQuarter : kHalfTurn;
    return table[orientation - 1];
}

int OrientationAfterTransition(int orientation, const UIViewControllerTransitionCoordinator* coordinator)
{
    return coordinator != nullptr ? OrientationAfterTransform(orientation, coordinator->targetTransform())
                                  : orientation;
}

int ClampOrientation(int orientation)
{
    return orientation >= 0 && orientation <= 4 ? orientation : 1;
}

int ViewControllerOrientation(const UIViewController& controller)
{
    const int orientation = static_cast<int>(controller.interfaceOrientation());
    // Only values above 4 become portrait; 0 passes through and later acts as the identity.
    return orientation > 4 ? 1 : orientation;
}

void OrientView(const UIViewController& controller, UIView* view, int orientation)
{
    if (view == nullptr)
        return;
    // Before 8.0 the window's coordinates did not turn with the interface.
    const CGAffineTransform turn =
        iosVersionAtLeast80 ? TransformBetweenOrientations(ViewControllerOrientation(controller), orientation)
                            : TransformForOrientation(orientation);
    const CGSize size = view->bounds().size;
    // The change from the view's present transform to the new one, not the whole turn, so
    // repeating the call with the same orientation leaves the size alone. For a quarter turn a and
    // d are about 0 and b and c are 1 and -1: 320x480 becomes |-480| by |320|, that is 480x320.
    // fabs drops the signs a rotation brings in.
    const CGAffineTransform m = CGAffineTransformConcat(CGAffineTransformInvert(view->transform()), turn);
    view->setTransform(turn);
    view->setBounds(
        {{0, 0}, {std::fabs(size.width * m.a + size.height * m.c), std::fabs(size.width * m.b + size.height * m.d)}});
}
