#include "platform/ar/PerspectiveSequence.h"

#include "platform/ar/OpenCVImage.h"
#include "platform/ar/OpenCVPose.h"
#include "platform/ar/TargetPicture.h"

#include <opencv2/calib3d.hpp>
#include <opencv2/imgproc.hpp>

#include <cmath>

namespace ar {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kDegrees = kPi / 180.0;

// OpenCV's camera-from-target rotation and translation of the picture's
// plane in a frame (OpenCVPose.h gives the axes).
struct PlacementCV {
    cv::Matx33d rotation;
    cv::Vec3d translation;
};

cv::Matx33d rotationAbout(int axis, double radians) {
    const double c = std::cos(radians), s = std::sin(radians);
    if (axis == 0) return cv::Matx33d(1, 0, 0, 0, c, -s, 0, s, c);
    if (axis == 1) return cv::Matx33d(c, 0, s, 0, 1, 0, -s, 0, c);
    return cv::Matx33d(c, -s, 0, s, c, 0, 0, 0, 1);
}

// While in view the picture faces the camera within a range of turns,
// tilts and rolls, at a changing distance and off centre; every motion is
// a slow sine of its own period so no two frames look alike. Out of view
// it stands far to the side, as if the camera had turned away.
PlacementCV placement(const SequenceSettings& settings, int frame) {
    const int span = std::max(1, settings.lastVisibleFrame - settings.firstVisibleFrame);
    const double t =
        double(std::clamp(frame, settings.firstVisibleFrame, settings.lastVisibleFrame) - settings.firstVisibleFrame) /
        span;
    const double w = settings.targetWidth;
    const double turn = 2 * kPi * t;
    PlacementCV placed;
    placed.rotation = rotationAbout(2, 18 * kDegrees * std::sin(0.7 * turn)) *
                      rotationAbout(0, 24 * kDegrees * std::sin(0.9 * turn + 1.0)) *
                      rotationAbout(1, 32 * kDegrees * std::sin(1.3 * turn));
    placed.translation = {0.18 * w * std::sin(1.1 * turn), 0.1 * w * std::cos(0.8 * turn),
                          w * (2.3 + 0.45 * std::sin(turn + 0.5))};
    if (!(frame >= settings.firstVisibleFrame && frame <= settings.lastVisibleFrame)) placed.translation[0] += 6 * w;
    return placed;
}

// Picture pixels to frame pixels: K [r1 r2 t] A, with A taking a picture
// pixel to its point of the target's plane.
cv::Matx33d homography(const SequenceSettings& settings, const Image& picture, const CameraIntrinsics& camera,
                       int frame) {
    const PlacementCV placed = placement(settings, frame);
    const double scale = settings.targetWidth / picture.width;
    const cv::Matx33d toPlane(scale, 0, -0.5 * picture.width * scale, 0, scale, -0.5 * picture.height * scale, 0, 0, 1);
    const cv::Matx33d& r = placed.rotation;
    const cv::Vec3d& t = placed.translation;
    const cv::Matx33d planeToCamera(r(0, 0), r(0, 1), t[0], r(1, 0), r(1, 1), t[1], r(2, 0), r(2, 1), t[2]);
    const cv::Matx33d k(camera.fx, 0, camera.cx, 0, camera.fy, camera.cy, 0, 0, 1);
    return k * planeToCamera * toPlane;
}

}

PerspectiveSequence::PerspectiveSequence(Image picture, SequenceSettings settings)
    : picture_(std::move(picture)),
      background_(makeBackgroundPicture(settings.backgroundSeed, settings.width, settings.height)),
      settings_(settings) {}

CameraIntrinsics PerspectiveSequence::intrinsics() const {
    return CameraIntrinsics::fromHorizontalFieldOfView(settings_.width, settings_.height,
                                                       settings_.horizontalFieldOfViewDegrees);
}

bool PerspectiveSequence::targetVisible(int frame) const {
    return frame >= settings_.firstVisibleFrame && frame <= settings_.lastVisibleFrame;
}

Pose PerspectiveSequence::truePose(int frame) const {
    const PlacementCV placed = placement(settings_, frame);
    return poseFromOpenCV(placed.rotation, placed.translation);
}

std::array<Point2, 4> PerspectiveSequence::trueCorners(int frame) const {
    const cv::Matx33d h = homography(settings_, picture_, intrinsics(), frame);
    const double w = picture_.width, ht = picture_.height;
    const double corners[4][2] = {{0, 0}, {w, 0}, {w, ht}, {0, ht}};
    std::array<Point2, 4> mapped;
    for (int i = 0; i < 4; ++i) {
        const cv::Vec3d p = h * cv::Vec3d(corners[i][0], corners[i][1], 1);
        mapped[size_t(i)] = {p[0] / p[2], p[1] / p[2]};
    }
    return mapped;
}

Image PerspectiveSequence::render(int frame) const {
    Image rendered = background_;
    if (picture_.empty()) return rendered;
    cv::Mat target = bgraMat(rendered);
    const cv::Matx33d h = homography(settings_, picture_, intrinsics(), frame);
    cv::warpPerspective(bgraMat(picture_), target, cv::Mat(h), target.size(), cv::INTER_LINEAR, cv::BORDER_TRANSPARENT);
    return rendered;
}

}
