// What a camera render offers a debug overlay drawn over the scene after a
// camera has rendered: the realtime GI library above the render loops
// installs its overlay here. With none installed, or while the overlay does
// not exist, nothing is drawn.
#pragma once

class Camera;

struct CameraDebugOverlayHooks
{
    // Whether the overlay's state exists (it lives from the GI module's
    // start to its shut-down).
    bool (*exists)() = nullptr;
    // After an explicit render or one of an enabled camera.
    void (*drawAfterCamera)(Camera& camera) = nullptr;
};

void SetCameraDebugOverlayHooks(const CameraDebugOverlayHooks& hooks);
const CameraDebugOverlayHooks& GetCameraDebugOverlayHooks();
