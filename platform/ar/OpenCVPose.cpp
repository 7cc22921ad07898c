/*
 * Turns OpenCV's rotation matrix and translation into the kit's position and unit quaternion.
 */
#include "platform/ar/OpenCVPose.h"

#include <cmath>

namespace ar {

namespace {

// A unit quaternion (x, y, z, w) of a rotation matrix.
std::array<float, 4> quaternionOf(const cv::Matx33d& m) {
    // The trace is 4w² - 1. When it is positive w is large enough to divide by; otherwise the
    // largest diagonal entry picks x, y or z, which keeps s at 2 or more. A half turn about x,
    // diagonal (1, -1, -1), has trace -1 and s = 4, giving x = 1 and w = 0.
    const double trace = m(0, 0) + m(1, 1) + m(2, 2);
    double x, y, z, w;
    if (trace > 0) {
        const double s = 2 * std::sqrt(trace + 1);
        w = 0.25 * s;
        x = (m(2, 1) - m(1, 2)) / s;
        y = (m(0, 2) - m(2, 0)) / s;
        z = (m(1, 0) - m(0, 1)) / s;
    } else if (m(0, 0) > m(1, 1) && m(0, 0) > m(2, 2)) {
        const double s = 2 * std::sqrt(1 + m(0, 0) - m(1, 1) - m(2, 2));
        w = (m(2, 1) - m(1, 2)) / s;
        x = 0.25 * s;
        y = (m(0, 1) + m(1, 0)) / s;
        z = (m(0, 2) + m(2, 0)) / s;
    } else if (m(1, 1) > m(2, 2)) {
        const double s = 2 * std::sqrt(1 + m(1, 1) - m(0, 0) - m(2, 2));
        w = (m(0, 2) - m(2, 0)) / s;
        x = (m(0, 1) + m(1, 0)) / s;
        y = 0.25 * s;
        z = (m(1, 2) + m(2, 1)) / s;
    } else {
        const double s = 2 * std::sqrt(1 + m(2, 2) - m(0, 0) - m(1, 1));
        w = (m(1, 0) - m(0, 1)) / s;
        x = (m(0, 2) + m(2, 0)) / s;
        y = (m(1, 2) + m(2, 1)) / s;
        z = 0.25 * s;
    }
    const double norm = std::sqrt(x * x + y * y + z * z + w * w);
    return {float(x / norm), float(y / norm), float(z / norm), float(w / norm)};
}

}

// Both changes of axes are reflections, so their product with OpenCV's
// rotation is a rotation again.
Pose poseFromOpenCV(const cv::Matx33d& rotation, const cv::Vec3d& translation) {
    const cv::Matx33d flipCamera(1, 0, 0, 0, -1, 0, 0, 0, 1);
    // Its columns are the kit's target axes in OpenCV's: x stays, y points out of the printed
    // face, z up the picture. With an identity rotation the product is a turn of -90 degrees about
    // x, about (-0.707, 0, 0, 0.707).
    const cv::Matx33d targetToOpenCV(1, 0, 0, 0, 0, -1, 0, -1, 0);
    Pose pose;
    pose.rotation = quaternionOf(flipCamera * rotation * targetToOpenCV);
    pose.position = {float(translation[0]), float(-translation[1]), float(translation[2])};
    return pose;
}

}
