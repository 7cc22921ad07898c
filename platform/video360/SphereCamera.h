// Where an eye inside the sphere looks, and the matrix that draws what it
// sees. Angles are in degrees: yaw turns to the left, pitch up, roll
// clockwise, applied in that order (yaw about the vertical, pitch about the
// eye's own horizontal, roll about its line of sight).
#pragma once

#include <array>

struct SphereOrientation {
    double yaw = 0;
    double pitch = 0;
    double roll = 0;
    friend bool operator==(const SphereOrientation&, const SphereOrientation&) = default;
};

// Column-major, as glUniformMatrix4fv takes it.
using SphereMatrix = std::array<float, 16>;

struct SphereEye {
    SphereOrientation orientation;
    double fieldOfView = 75;  // vertical, degrees
    double aspect = 1;        // width / height of the eye's picture
    double offset = 0;        // along the eye's right axis, sphere units (the left eye negative)
};

inline constexpr double kSphereNear = 0.05;
inline constexpr double kSphereFar = 100;

// Projection times view. topDown flips the picture so that the
// framebuffer's first row is its top, as images run.
SphereMatrix sphereViewProjection(const SphereEye& eye, bool topDown);
