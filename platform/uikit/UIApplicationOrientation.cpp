/*
 * Translates device orientations into interface orientations and sorts the latter into landscape
 * and portrait, by plain comparisons without shared state.
 */
#include "platform/uikit/UIApplicationOrientation.h"

UIInterfaceOrientation UIInterfaceOrientationForDeviceOrientation(UIDeviceOrientation o) {
    switch (o) {
    case UIDeviceOrientationPortrait: return UIInterfaceOrientationPortrait;
    case UIDeviceOrientationPortraitUpsideDown: return UIInterfaceOrientationPortraitUpsideDown;
    // The device turned left shows the interface turned right.
    case UIDeviceOrientationLandscapeLeft: return UIInterfaceOrientationLandscapeRight;
    case UIDeviceOrientationLandscapeRight: return UIInterfaceOrientationLandscapeLeft;
    // UIInterfaceOrientationMaskAllows refuses Unknown whatever the mask, so a device lying flat
    // never passes a mask check.
    default: return UIInterfaceOrientationUnknown;
    }
}

bool UIInterfaceOrientationIsLandscape(UIInterfaceOrientation o) {
    return o == UIInterfaceOrientationLandscapeLeft || o == UIInterfaceOrientationLandscapeRight;
}

bool UIInterfaceOrientationIsPortrait(UIInterfaceOrientation o) {
    return o == UIInterfaceOrientationPortrait || o == UIInterfaceOrientationPortraitUpsideDown;
}
