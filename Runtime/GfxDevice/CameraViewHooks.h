// What the immediate mesh drawing needs of the cameras: a mesh drawn under a
// matrix is seen through the current camera, whatever view the device was
// left with. The cameras sit above the device; the render manager installs
// this while it exists; with none installed, or no current camera, the
// device's own view stays.
#pragma once

#include "Runtime/Core/Math/Matrix4x4.h"

struct CameraViewHooks
{
    // The current camera's world-to-camera matrix; false when there is no
    // current camera.
    bool (*currentWorldToCamera)(Matrix4x4f& out) = nullptr;
};

// The process's hooks, for the render manager to fill.
CameraViewHooks& GetCameraViewHooks();

// The view a mesh drawn now is seen through: the current camera's
// world-to-camera matrix, or false when there is none.
bool GetCurrentCameraView(Matrix4x4f& out);
