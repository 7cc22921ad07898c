#include "platform/video360/SphereCamera.h"

#include <cmath>
#include <numbers>

namespace {

using Matrix3 = std::array<std::array<double, 3>, 3>;  // [row][column]

Matrix3 multiply3(const Matrix3& a, const Matrix3& b) {
    Matrix3 r{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            for (int k = 0; k < 3; ++k) r[i][j] += a[i][k] * b[k][j];
    return r;
}

double sphereRadians(double degrees) { return degrees * std::numbers::pi / 180; }

// The eye's axes in the sphere's frame: columns right, up, back.
Matrix3 eyeRotation(const SphereOrientation& o) {
    const double y = sphereRadians(o.yaw), p = sphereRadians(o.pitch), r = sphereRadians(-o.roll);
    const Matrix3 yaw{{{std::cos(y), 0, std::sin(y)}, {0, 1, 0}, {-std::sin(y), 0, std::cos(y)}}};
    const Matrix3 pitch{{{1, 0, 0}, {0, std::cos(p), -std::sin(p)}, {0, std::sin(p), std::cos(p)}}};
    const Matrix3 roll{{{std::cos(r), -std::sin(r), 0}, {std::sin(r), std::cos(r), 0}, {0, 0, 1}}};
    return multiply3(multiply3(yaw, pitch), roll);
}

}  // namespace

SphereMatrix sphereViewProjection(const SphereEye& eye, bool topDown) {
    const Matrix3 rotation = eyeRotation(eye.orientation);
    // The view: the transpose of the eye's rotation, after moving the eye
    // along its right axis.
    double view[4][4] = {};
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) view[i][j] = rotation[j][i];
    }
    // The eye sits at offset along its right axis; in its own frame the
    // world moves the other way.
    view[0][3] = -eye.offset;
    view[3][3] = 1;

    const double f = 1 / std::tan(sphereRadians(eye.fieldOfView) / 2);
    const double aspect = eye.aspect > 0 ? eye.aspect : 1;
    double projection[4][4] = {};
    projection[0][0] = f / aspect;
    projection[1][1] = topDown ? -f : f;
    projection[2][2] = (kSphereFar + kSphereNear) / (kSphereNear - kSphereFar);
    projection[2][3] = 2 * kSphereFar * kSphereNear / (kSphereNear - kSphereFar);
    projection[3][2] = -1;

    SphereMatrix out{};
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            double sum = 0;
            for (int k = 0; k < 4; ++k) sum += projection[i][k] * view[k][j];
            out[j * 4 + i] = static_cast<float>(sum);  // column-major
        }
    }
    return out;
}
