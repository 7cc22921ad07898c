// Interface and device orientations, with the masks that controllers and
// the application delegate answer.
#pragma once

enum UIInterfaceOrientation : long {
    UIInterfaceOrientationUnknown = 0,
    UIInterfaceOrientationPortrait = 1,
    UIInterfaceOrientationPortraitUpsideDown = 2,
    UIInterfaceOrientationLandscapeLeft = 3,
    UIInterfaceOrientationLandscapeRight = 4,
};

enum UIInterfaceOrientationMask : unsigned long {
    UIInterfaceOrientationMaskPortrait = 1 << UIInterfaceOrientationPortrait,              // 2
    UIInterfaceOrientationMaskLandscapeLeft = 1 << UIInterfaceOrientationLandscapeLeft,    // 8
    UIInterfaceOrientationMaskLandscapeRight = 1 << UIInterfaceOrientationLandscapeRight,  // 16
    UIInterfaceOrientationMaskPortraitUpsideDown = 1 << UIInterfaceOrientationPortraitUpsideDown,
    UIInterfaceOrientationMaskLandscape = (1 << 3) | (1 << 4),  // 24
    UIInterfaceOrientationMaskAll = 2 | 4 | 8 | 16,
    UIInterfaceOrientationMaskAllButUpsideDown = 2 | 8 | 16,  // 26
};

enum UIDeviceOrientation : long {
    UIDeviceOrientationUnknown = 0,
    UIDeviceOrientationPortrait = 1,
    UIDeviceOrientationPortraitUpsideDown = 2,
    UIDeviceOrientationLandscapeLeft = 3,   // home button on the right
    UIDeviceOrientationLandscapeRight = 4,  // home button on the left
    UIDeviceOrientationFaceUp = 5,
    UIDeviceOrientationFaceDown = 6,
};

// The interface orientation a device orientation turns the interface to
// (landscape left of the device is landscape right of the interface);
// Unknown for face up, face down and unknown.
UIInterfaceOrientation UIInterfaceOrientationForDeviceOrientation(UIDeviceOrientation o);
bool UIInterfaceOrientationIsLandscape(UIInterfaceOrientation o);
bool UIInterfaceOrientationIsPortrait(UIInterfaceOrientation o);
inline bool UIInterfaceOrientationMaskAllows(unsigned long mask, UIInterfaceOrientation o) {
    return o != UIInterfaceOrientationUnknown && (mask & (1ul << o)) != 0;
}
