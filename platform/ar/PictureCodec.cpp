/*
 * Turns PNG bytes into an Image and back through OpenCV's in-memory codec. Decoding checks the
 * signature and header first, then the size limit, and only then spends memory on pixels. Both
 * directions turn OpenCV's exceptions into a false result with a sentence in error, and write
 * their output only on success.
 */
#include "platform/ar/PictureCodec.h"

#include "platform/ar/OpenCVImage.h"

#include <opencv2/imgcodecs.hpp>

#include <cstring>

namespace ar {

namespace {

// The highest byte comes first: 00 00 02 80 gives 2 * 256 + 128 = 640. Widening before the shift
// keeps a large first byte out of an int's sign bit.
uint32_t bigEndian32(const unsigned char* bytes) {
    return uint32_t(bytes[0]) << 24 | uint32_t(bytes[1]) << 16 | uint32_t(bytes[2]) << 8 | uint32_t(bytes[3]);
}

}

bool decodePicture(const std::string& bytes, int maxSide, Image& picture, std::string& error) {
    // The signature, then the IHDR chunk: length 13, type, width, height.
    static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    // 33 bytes hold the signature (8) and the whole IHDR chunk (4 + 4 + 13 + 4), so the reads at
    // offsets 12, 16 and 20 stay inside.
    if (bytes.size() < 33 || std::memcmp(data, kSignature, 8) != 0 || std::memcmp(data + 12, "IHDR", 4) != 0) {
        error = "not a PNG picture";
        return false;
    }
    const uint32_t width = bigEndian32(data + 16), height = bigEndian32(data + 20);
    if (width == 0 || height == 0 || width > uint32_t(maxSide) || height > uint32_t(maxSide)) {
        error = "a picture of " + std::to_string(width) + " x " + std::to_string(height) +
                " pixels (the sides may be 1 to " + std::to_string(maxSide) + ")";
        return false;
    }
    // A one-row view of the string's memory, not a copy, so bytes must outlive the decoding.
    const cv::Mat encoded(1, int(bytes.size()), CV_8UC1, const_cast<char*>(bytes.data()));
    cv::Mat decoded;
    try {
        decoded = cv::imdecode(encoded, cv::IMREAD_COLOR);
    } catch (const cv::Exception&) {
        decoded.release();
    }
    if (decoded.empty() || decoded.cols != int(width) || decoded.rows != int(height)) {
        error = "a damaged PNG picture";
        return false;
    }
    picture = imageFromMat(decoded);
    return true;
}

bool encodePicturePNG(const Image& picture, std::string& bytes, std::string& error) {
    std::vector<unsigned char> encoded;
    bool done = false;
    try {
        done = cv::imencode(".png", bgraMat(picture), encoded);
    } catch (const cv::Exception&) {
        done = false;
    }
    if (!done) {
        error = "cannot encode a picture as PNG";
        return false;
    }
    bytes.assign(encoded.begin(), encoded.end());
    return true;
}

}
