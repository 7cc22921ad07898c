/*
 * Finds known pictures in a frame and works out their pose. Target features are kept by id until
 * removed, while the frame's features are replaced by each beginFrame, which must come before the
 * matches for that frame. A match then narrows step by step: descriptor pairs, ratio test,
 * homography, plausible corners, pose. Failing any step returns false, and OpenCV's exceptions
 * count as no match.
 */
#include "platform/ar/TargetMatcher.h"

#include "platform/ar/OpenCVImage.h"
#include "platform/ar/OpenCVPose.h"

#include <opencv2/calib3d.hpp>
#include <opencv2/features2d.hpp>
#include <opencv2/imgproc.hpp>

#include <cmath>
#include <map>
#include <vector>

namespace ar {

namespace {

using P = MatcherParameters;

cv::Ptr<cv::ORB> makeDetector(int features) { return cv::ORB::create(features, P::kPyramidScale, P::kPyramidLevels); }

struct TargetFeatures {
    int width = 0, height = 0;
    std::vector<cv::KeyPoint> keypoints;
    cv::Mat descriptors;
};

// Walks the corners and takes the cross product of each two successive edges. All four turns must
// go the same way, clockwise or not; a crossed or dented outline mixes signs, and a zero (three
// corners in line) or non-finite value is refused too.
bool convexQuad(const std::vector<cv::Point2f>& quad) {
    double sign = 0;
    for (size_t i = 0; i < 4; ++i) {
        const cv::Point2f a = quad[(i + 1) % 4] - quad[i], b = quad[(i + 2) % 4] - quad[(i + 1) % 4];
        const double cross = double(a.x) * b.y - double(a.y) * b.x;
        if (!std::isfinite(cross) || cross == 0 || (sign != 0 && (cross > 0) != (sign > 0))) return false;
        sign = cross;
    }
    return true;
}

}

struct TargetMatcher::State {
    cv::Ptr<cv::ORB> targetDetector = makeDetector(P::kTargetFeatures);
    cv::Ptr<cv::ORB> frameDetector = makeDetector(P::kFrameFeatures);
    // ORB descriptors are bit strings, so their distance is the number of differing bits.
    cv::BFMatcher matcher{cv::NORM_HAMMING};
    std::map<int32_t, TargetFeatures> targets;
    int frameWidth = 0, frameHeight = 0;
    std::vector<cv::KeyPoint> frameKeypoints;
    cv::Mat frameDescriptors;
};

TargetMatcher::TargetMatcher() : state_(std::make_unique<State>()) {}
TargetMatcher::~TargetMatcher() = default;

bool TargetMatcher::addTarget(int32_t id, const Image& picture) {
    TargetFeatures features;
    features.width = picture.width;
    features.height = picture.height;
    try {
        state_->targetDetector->detectAndCompute(greyMat(picture), cv::noArray(), features.keypoints,
                                                 features.descriptors);
    } catch (const cv::Exception&) {
        return false;
    }
    // A refused picture leaves features stored earlier under this id as they were, because the map
    // is written only after this check.
    if (int(features.keypoints.size()) < P::kMinInliers) return false;
    state_->targets[id] = std::move(features);
    return true;
}

void TargetMatcher::removeTarget(int32_t id) { state_->targets.erase(id); }

void TargetMatcher::beginFrame(const Image& frame) {
    State& s = *state_;
    s.frameWidth = frame.width;
    s.frameHeight = frame.height;
    // Cleared before anything can fail: an empty frame or a failed detection must not leave the
    // previous frame's features to be matched.
    s.frameKeypoints.clear();
    s.frameDescriptors.release();
    if (frame.empty()) return;
    try {
        s.frameDetector->detectAndCompute(greyMat(frame), cv::noArray(), s.frameKeypoints, s.frameDescriptors);
    } catch (const cv::Exception&) {
        s.frameKeypoints.clear();
        s.frameDescriptors.release();
    }
}

bool TargetMatcher::match(int32_t id, float width, const CameraIntrinsics& camera, TargetMatch& result) const {
    const State& s = *state_;
    const auto found = s.targets.find(id);
    // The ratio test below compares two neighbours; a frame with fewer than two descriptors is
    // treated as empty.
    if (found == s.targets.end() || s.frameDescriptors.rows < 2) return false;
    const TargetFeatures& target = found->second;
    try {
        std::vector<std::vector<cv::DMatch>> pairs;
        // The frame is the query side and the target the train side, which decides the index used
        // for each keypoint list below.
        s.matcher.knnMatch(s.frameDescriptors, target.descriptors, pairs, 2);
        std::vector<cv::Point2f> targetPoints, framePoints;
        for (const std::vector<cv::DMatch>& pair : pairs) {
            // Keeps a pair only when its best neighbour is clearly nearer than the second. With a
            // second distance of 40 the limit is 32: a best of 30 passes, 35 is dropped as
            // ambiguous.
            if (pair.size() < 2 || pair[0].distance >= P::kRatio * pair[1].distance) continue;
            targetPoints.push_back(target.keypoints[size_t(pair[0].trainIdx)].pt);
            framePoints.push_back(s.frameKeypoints[size_t(pair[0].queryIdx)].pt);
        }
        if (int(targetPoints.size()) < P::kMinMatches) return false;
        cv::Mat inlierMask;
        // Maps target pixels to frame pixels; the argument order sets that direction, and the
        // corners below rely on it.
        const cv::Mat homography = cv::findHomography(targetPoints, framePoints, cv::RANSAC, P::kReprojectionPixels,
                                                      inlierMask, P::kRansacIterations, P::kRansacConfidence);
        if (homography.empty()) return false;
        const int inliers = cv::countNonZero(inlierMask);
        if (inliers < P::kMinInliers) return false;

        const float w = float(target.width), h = float(target.height);
        const std::vector<cv::Point2f> pictureCorners = {{0, 0}, {w, 0}, {w, h}, {0, h}};
        std::vector<cv::Point2f> corners;
        cv::perspectiveTransform(pictureCorners, corners, homography);
        const double area = std::fabs(cv::contourArea(corners));
        const double frameArea = double(s.frameWidth) * s.frameHeight;
        // Enough inliers can still agree on a collapsed or folded mapping. In a 640 x 480 frame
        // the outline must cover at least 0.002 * 307200 = 614.4 pixels.
        if (!convexQuad(corners) || area < P::kMinAreaFraction * frameArea) return false;

        // The corners in the target's plane, in the units of its width.
        const double scale = double(width) / w;
        // The origin is the picture's centre and z is 0, as the planar solver needs. A 480 x 360
        // picture of width 0.2 spans -0.1 to 0.1 in x and -0.075 to 0.075 in y. The order must
        // stay that of corners, since solvePnP pairs them by index.
        std::vector<cv::Point3f> planeCorners;
        for (const cv::Point2f& corner : pictureCorners)
            planeCorners.emplace_back(float((corner.x - 0.5 * w) * scale), float((corner.y - 0.5 * h) * scale), 0.f);
        const cv::Matx33d intrinsics(camera.fx, 0, camera.cx, 0, camera.fy, camera.cy, 0, 0, 1);
        cv::Vec3d rotation, translation;
        if (!cv::solvePnP(planeCorners, corners, intrinsics, cv::noArray(), rotation, translation, false,
                          cv::SOLVEPNP_IPPE))
            return false;
        // The target must lie in front of the camera; written as a negation so that NaN is refused
        // as well.
        if (!(translation[2] > 0)) return false;
        // Results are written only now, so a rejected match leaves the caller's values alone.
        for (size_t i = 0; i < 4; ++i) result.corners[i] = {corners[i].x, corners[i].y};
        cv::Matx33d rotationMatrix;
        // solvePnP returns a rotation vector (axis times angle); the pose conversion takes a
        // matrix.
        cv::Rodrigues(rotation, rotationMatrix);
        result.pose = poseFromOpenCV(rotationMatrix, translation);
        result.inliers = inliers;
        return true;
    } catch (const cv::Exception&) {
        return false;
    }
}

}
