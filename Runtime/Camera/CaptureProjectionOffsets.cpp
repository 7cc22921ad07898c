/*
 * Shifts the cameras' projections for each tile of a capture and puts them back afterwards. The
 * first offset call saves every camera's matrix state in a file-level list and raises a flag, and
 * the restore call writes those states back, empties the list and lowers the flag so that the next
 * capture saves afresh.
 */
#include "Runtime/Camera/CaptureProjectionOffsets.h"

#include <vector>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"

namespace
{
struct SavedCamera
{
    // Kept as an ID, so a camera destroyed between two tiles is simply not found again.
    int instanceID;
    Camera::MatrixState state;
};

// Main thread only, like the capture.
std::vector<SavedCamera> g_SavedCameras;
bool g_CaptureOffsetsActive = false;
} // namespace

void OffsetCameraProjectionsForCapture(float x, float y)
{
    const std::vector<Camera*> cameras = GetRenderManager().GetAllCameras();
    if (!g_CaptureOffsetsActive)
    {
        g_SavedCameras.clear();
        for (Camera* camera : cameras)
        {
            SavedCamera saved{camera->GetInstanceID(), {}};
            camera->SaveMatrixState(saved.state);
            g_SavedCameras.push_back(saved);
        }
        g_CaptureOffsetsActive = true;
    }
    for (const SavedCamera& saved : g_SavedCameras)
    {
        for (Camera* camera : cameras)
        {
            if (camera->GetInstanceID() != saved.instanceID)
                continue;
            // Starts from the saved matrix, so offsets do not add up: 0.1 and then 0.2 leaves 0.2.
            Matrix4x4f projection = saved.state.projection;
            if (camera->GetOrthographic())
            {
                projection.Get(0, 3) -= x;
                projection.Get(1, 3) -= y;
            }
            else
            {
                // Where w is -z, the divide turns this into a shift of -x, the same way as the
                // orthographic branch.
                projection.Get(0, 2) += x;
                projection.Get(1, 2) += y;
            }
            camera->SetProjectionMatrix(projection);
        }
    }
}

void RestoreCameraProjectionsAfterCapture()
{
    if (!g_CaptureOffsetsActive)
        return;
    for (Camera* camera : GetRenderManager().GetAllCameras())
        for (const SavedCamera& saved : g_SavedCameras)
            if (camera->GetInstanceID() == saved.instanceID)
                camera->RestoreMatrixState(saved.state);
    g_SavedCameras.clear();
    g_CaptureOffsetsActive = false;
}
