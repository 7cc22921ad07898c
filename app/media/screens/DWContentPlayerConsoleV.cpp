/*
 * Builds the bar's controls once in the constructor and places them by plain arithmetic whenever
 * the frame changes. setFrame is the one way a new size reaches layoutBar, which works inwards
 * from both ends and gives the slider what is left between them.
 */
#include "app/media/screens/DWContentPlayerConsoleV.h"

#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIColor.h"
#include "platform/uikit/UIImage.h"
#include "platform/uikit/UIImageView.h"
#include "platform/uikit/UIScreen.h"

#include <algorithm>

DWContentPlayerConsoleV::DWContentPlayerConsoleV() : UIView(CGRectZero) { addAllViews(); }

void DWContentPlayerConsoleV::addAllViews() {
    setBackgroundColor(UIColor::colorWithWhiteAlpha(0, 0.5));
    btnPlay = UIButton::buttonWithType(UIButtonTypeSystem);
    btnPlay->setBackgroundImageForState(UIImage::imageNamed("play"), UIControlStateNormal);
    addSubview(btnPlay);
    btnFullImgV = std::make_shared<UIImageView>(UIImage::imageNamed("全屏icon"));
    addSubview(btnFullImgV);
    btnVR = UIButton::buttonWithType(UIButtonTypeCustom);
    btnVR->setBackgroundImageForState(UIImage::imageNamed("img_VRicon"), UIControlStateNormal);
    addSubview(btnVR);
    btnFullScreen = UIButton::buttonWithType(UIButtonTypeSystem);
    // Added after the icon, so it lies on top of it and takes the taps.
    addSubview(btnFullScreen);
    sldV = std::make_shared<PlayerSlider>();
    sldV->setThumbImageForState(UIImage::imageNamed("progress_thumb"), UIControlStateNormal);
    sldV->setMinimumTrackTintColor(UIColor::colorWithRedGreenBlueAlpha(0.13, 0.76, 0.99, 1));
    addSubview(sldV);
    layoutBar();
}

void DWContentPlayerConsoleV::setFrame(CGRect frame) {
    UIView::setFrame(frame);
    layoutBar();
}

void DWContentPlayerConsoleV::layoutBar() {
    // The slider is created last, so once it exists the other controls do too.
    if (!sldV) return;  // still being built
    const CGSize bar = bounds().size;
    const CGFloat m = UIScreen::mainScreen()->isPad() ? 10 : 5;
    // The clamps matter because the first layout runs on an empty frame, where bar.height - 2 * m
    // is negative. In a phone bar of 320 by 30 the side is 20: play starts at 10, full screen at
    // 290, VR at 260, and the slider runs from 40 for 210 points.
    const CGFloat side = std::max<CGFloat>(0, bar.height - 2 * m);
    btnPlay->setFrame(CGRectMake(10, m, side, side));
    const CGRect full = CGRectMake(bar.width - 10 - side, m, side, side);
    btnFullScreen->setFrame(full);
    const CGFloat icon = std::max<CGFloat>(0, side - 4);
    btnFullImgV->setFrame(CGRectMake(bar.width - 10 - icon, m + 2, icon, icon));
    const CGRect vr = CGRectMake(full.origin.x - 10 - side, m, side, side);
    btnVR->setFrame(vr);
    const CGFloat left = 10 + side + 10;
    sldV->setFrame(
        CGRectMake(left, 5, std::max<CGFloat>(0, vr.origin.x - 10 - left), std::max<CGFloat>(0, bar.height - 10)));
}
