#include "platform/ar/ArTypes.h"

#include <cmath>

namespace ar {

namespace {
constexpr double kPi = 3.14159265358979323846;
}

CameraIntrinsics CameraIntrinsics::fromHorizontalFieldOfView(int width, int height, double degrees) {
    CameraIntrinsics camera;
    camera.width = width;
    camera.height = height;
    camera.fx = camera.fy = 0.5 * width / std::tan(0.5 * degrees * kPi / 180.0);
    camera.cx = 0.5 * width;
    camera.cy = 0.5 * height;
    return camera;
}

double CameraIntrinsics::verticalFieldOfViewDegrees() const {
    if (fy <= 0) return 0;
    return 2.0 * std::atan(0.5 * height / fy) * 180.0 / kPi;
}

std::array<float, 16> Pose::matrix() const {
    const auto [x, y, z, w] = rotation;
    std::array<float, 16> m{};
    m[0] = 1 - 2 * (y * y + z * z);
    m[1] = 2 * (x * y + z * w);
    m[2] = 2 * (x * z - y * w);
    m[4] = 2 * (x * y - z * w);
    m[5] = 1 - 2 * (x * x + z * z);
    m[6] = 2 * (y * z + x * w);
    m[8] = 2 * (x * z + y * w);
    m[9] = 2 * (y * z - x * w);
    m[10] = 1 - 2 * (x * x + y * y);
    m[12] = position.x;
    m[13] = position.y;
    m[14] = position.z;
    m[15] = 1;
    return m;
}

Vector3 Pose::apply(Vector3 local) const {
    const std::array<float, 16> m = matrix();
    return {m[0] * local.x + m[4] * local.y + m[8] * local.z + m[12],
            m[1] * local.x + m[5] * local.y + m[9] * local.z + m[13],
            m[2] * local.x + m[6] * local.y + m[10] * local.z + m[14]};
}

bool projectToFrame(const CameraIntrinsics& camera, Vector3 point, Point2& pixel) {
    if (!(point.z > 0)) return false;
    // Frame rows grow downwards while the camera's y grows upwards.
    pixel.x = camera.fx * point.x / point.z + camera.cx;
    pixel.y = -camera.fy * point.y / point.z + camera.cy;
    return true;
}

std::array<Vector3, 4> targetCorners(float width, float heightOverWidth) {
    const float x = 0.5f * width;
    const float z = 0.5f * width * heightOverWidth;
    return {Vector3{-x, 0, z}, Vector3{x, 0, z}, Vector3{x, 0, -z}, Vector3{-x, 0, -z}};
}

}
