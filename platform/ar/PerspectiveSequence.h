// A generated camera sequence: a picture seen by a camera that moves
// around it, so that the picture appears at a changing perspective (near
// and far, turned, tilted, rolled, off centre) over a cluttered
// background. The picture is in view from firstVisibleFrame to
// lastVisibleFrame (inclusive) and out of view before and after. Each
// frame is the picture warped by a known homography, so callers know the
// true corners and pose of every frame.
#pragma once

#include "platform/ar/ArTypes.h"

#include <array>
#include <cstdint>

namespace ar {

struct SequenceSettings {
    int width = 640;
    int height = 480;
    int frameCount = 120;
    int firstVisibleFrame = 10;
    int lastVisibleFrame = 99;
    double horizontalFieldOfViewDegrees = 60;
    float targetWidth = 0.2f;  // the printed picture's width, in the pose's units
    uint32_t backgroundSeed = 7;
};

class PerspectiveSequence {
public:
    PerspectiveSequence(Image picture, SequenceSettings settings = {});

    const SequenceSettings& settings() const { return settings_; }
    const Image& picture() const { return picture_; }
    CameraIntrinsics intrinsics() const;

    bool targetVisible(int frame) const;
    // Where the target is in the camera's space in the frame (also when
    // out of view).
    Pose truePose(int frame) const;
    // The picture's corners in the frame: top-left, top-right,
    // bottom-right, bottom-left.
    std::array<Point2, 4> trueCorners(int frame) const;
    // The frame's pixels.
    Image render(int frame) const;

private:
    Image picture_;
    Image background_;
    SequenceSettings settings_;
};

}
