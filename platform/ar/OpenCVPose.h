// Between OpenCV's camera conventions and the kit's (ArTypes.h): OpenCV's
// camera has y down, and its planar target has x along the picture's
// rows, y down its columns and z into its printed face.
#pragma once

#include "platform/ar/ArTypes.h"

#include <opencv2/core.hpp>

namespace ar {

// The kit's pose of a target whose plane OpenCV places with the rotation
// and translation (OpenCV's camera-from-target).
Pose poseFromOpenCV(const cv::Matx33d& rotation, const cv::Vec3d& translation);

}
