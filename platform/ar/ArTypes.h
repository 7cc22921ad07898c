// The values every part of the AR kit shares: tracking statuses, camera
// directions and focus modes as the kit's 32-bit integers, pictures, the
// camera's intrinsics and the pose of a target in the AR camera's space.
//
// Spaces. The AR camera's space is the engine's: x to the right, y up, z
// the direction the camera looks (left-handed). A target's own space has
// its picture in the x-z plane, centred on the origin, x towards the
// picture's right edge, z towards its top edge and y out of its printed
// face; its units are those of the target's physical width. Frame pixels
// count from the top-left corner, x to the right and y down.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace ar {

// A trackable's status. 2, 3 and 4 mean found.
enum class TrackingStatus : int32_t {
    NotFound = 0,         // not in this frame, never seen, or its tracker or data set is off
    Detected = 2,         // found in this frame after not being found
    Tracked = 3,          // found again in this frame
    ExtendedTracked = 4,  // out of view with extended tracking on: held at its last pose
};
inline bool isFoundStatus(int32_t status) { return status >= 2 && status <= 4; }

enum class CameraDirection : int32_t { Default = 0, Back = 1, Front = 2 };

enum class FocusMode : int32_t { Normal = 0, TriggeredAuto = 1, ContinuousAuto = 2 };

// 32-bit BGRA, rows top first, no padding between rows.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> bgra;
    bool empty() const { return width <= 0 || height <= 0; }
};

struct Point2 {
    double x = 0, y = 0;
};

struct Vector3 {
    float x = 0, y = 0, z = 0;
};

// A pinhole camera without distortion, in pixels of its frames.
struct CameraIntrinsics {
    int width = 0;
    int height = 0;
    double fx = 0, fy = 0, cx = 0, cy = 0;
    // Square pixels, principal point at the frame's centre.
    static CameraIntrinsics fromHorizontalFieldOfView(int width, int height, double degrees);
    double verticalFieldOfViewDegrees() const;
};

// Where a target is in the AR camera's space: its object's local position
// and rotation (a unit quaternion x, y, z, w) as a child of the camera.
struct Pose {
    Vector3 position;
    std::array<float, 4> rotation = {0, 0, 0, 1};
    // The 4x4 camera-from-target matrix, column-major.
    std::array<float, 16> matrix() const;
    // A point of the target's space in the camera's space.
    Vector3 apply(Vector3 local) const;
};

// The frame pixel a point of the camera's space falls on; false for a
// point not in front of the camera.
bool projectToFrame(const CameraIntrinsics& camera, Vector3 cameraPoint, Point2& pixel);

// The four corners of a target's picture in its own space, for a target of
// the given width and the picture's height over width: top-left,
// top-right, bottom-right, bottom-left (the picture's corners, as printed).
std::array<Vector3, 4> targetCorners(float width, float heightOverWidth);

}
