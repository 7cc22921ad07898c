/*
 * Converts between the kit's BGRA pictures and OpenCV matrices.
 */
#include "platform/ar/OpenCVImage.h"

#include <opencv2/imgproc.hpp>

namespace ar {

Image imageFromMat(const cv::Mat& mat) {
    Image picture;
    picture.width = mat.cols;
    picture.height = mat.rows;
    picture.bgra.resize(size_t(mat.cols) * size_t(mat.rows) * 4);
    // A view of picture's own pixels. It already has the size and type the conversions produce, so
    // OpenCV writes into it instead of allocating new memory.
    cv::Mat target = bgraMat(picture);
    switch (mat.channels()) {
    case 1: cv::cvtColor(mat, target, cv::COLOR_GRAY2BGRA); break;
    case 3: cv::cvtColor(mat, target, cv::COLOR_BGR2BGRA); break;
    default: mat.copyTo(target); break;
    }
    return picture;
}

cv::Mat greyMat(const Image& picture) {
    cv::Mat grey;
    cv::cvtColor(bgraMat(picture), grey, cv::COLOR_BGRA2GRAY);
    return grey;
}

}
