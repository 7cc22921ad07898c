// The tracker's image work: each target's picture turned once into ORB
// features, each frame's features found once, and per target a match of
// the two (nearest and second-nearest neighbour with a ratio test), a
// homography checked by RANSAC, the picture's corners it maps into the
// frame, and the pose those corners give through the camera's intrinsics.
// The parameters are those below; the benchmark's direct pipeline uses
// the same ones.
#pragma once

#include "platform/ar/ArTypes.h"

#include <array>
#include <cstdint>
#include <memory>

namespace ar {

struct MatcherParameters {
    static constexpr int kTargetFeatures = 1000;
    static constexpr int kFrameFeatures = 1500;
    static constexpr float kPyramidScale = 1.2f;
    static constexpr int kPyramidLevels = 8;
    static constexpr float kRatio = 0.8f;               // best over second-best distance
    static constexpr int kMinMatches = 12;              // good matches before RANSAC
    static constexpr int kMinInliers = 12;              // points agreeing with the homography
    static constexpr double kReprojectionPixels = 4.0;  // RANSAC's inlier distance
    static constexpr int kRansacIterations = 2000;
    static constexpr double kRansacConfidence = 0.995;
    static constexpr double kMinAreaFraction = 0.002;  // of the frame, for the mapped picture
};

struct TargetMatch {
    std::array<Point2, 4> corners{};  // top-left, top-right, bottom-right, bottom-left
    Pose pose;
    int inliers = 0;
};

class TargetMatcher {
public:
    TargetMatcher();
    ~TargetMatcher();
    TargetMatcher(const TargetMatcher&) = delete;
    TargetMatcher& operator=(const TargetMatcher&) = delete;

    // Prepares (or replaces) the features of a target; false for a picture
    // without enough of them to be found.
    bool addTarget(int32_t id, const Image& picture);
    void removeTarget(int32_t id);

    // Finds the features of a new frame; the matches below are in it.
    void beginFrame(const Image& frame);
    // False when the target is not in the frame.
    bool match(int32_t id, float width, const CameraIntrinsics& camera, TargetMatch& result) const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

}
