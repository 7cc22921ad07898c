// Between the kit's pictures and OpenCV's matrices; only the kit's own
// .cpp files include this (OpenCV's headers stay out of the public ones).
#pragma once

#include "platform/ar/ArTypes.h"

#include <opencv2/core.hpp>

namespace ar {

// A view of the picture's pixels (no copy; the picture must outlive it).
inline cv::Mat bgraMat(const Image& picture) {
    return cv::Mat(picture.height, picture.width, CV_8UC4, const_cast<uint8_t*>(picture.bgra.data()));
}

// Copies of 8-bit matrices of 1, 3 or 4 channels.
Image imageFromMat(const cv::Mat& mat);

// The picture as one grey channel, as the tracker reads it.
cv::Mat greyMat(const Image& picture);

}
