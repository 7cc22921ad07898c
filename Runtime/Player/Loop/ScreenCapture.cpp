/*
 * Turns a pending request into a saved picture in two stages. A caller leaves a path and a factor
 * in one mutex-guarded slot. The capture call empties the slot, reads the pixels back from a
 * device, once or as n x n offset renders woven together, and hands the picture to a save thread.
 * That thread encodes it through an installed writer, and by then a failure can only be logged.
 */
#include "Runtime/Player/Loop/ScreenCapture.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <mutex>

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Text/FormatString.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/GfxDevice/Base/GraphicsCaps.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Player/Loop/PlayerLoop.h"
#include "Runtime/Player/Loop/PlayerLoopSteps.h"
#include "Runtime/Player/ScreenManager.h"

namespace
{
struct CaptureRequest
{
    bool pending = false;
    std::string path;
    int superSize = 0;
};
// One slot, not a queue: a newer request overwrites one that has not been taken yet.
CaptureRequest g_Request;
// Scripts ask on the main thread; a render-thread device's present takes
// the request on its own thread.
std::mutex g_RequestMutex;

struct SaveJob
{
    std::string path;
    CapturedImage image;
};

// One Thread object serves every save, so an earlier save must have ended before Run is called
// again.
Thread& SaveThread()
{
    static Thread thread;
    return thread;
}

void* SaveScreenCapture(void* data)
{
    // Takes ownership first, so the job is freed when writing fails too.
    std::unique_ptr<SaveJob> job(static_cast<SaveJob*>(data));
    if (!WriteCapturedImagePNG(job->image, job->path))
        ErrorString("Failed to store screen shot");
    return nullptr;
}

CapturedImage MakeImage(int width, int height)
{
    CapturedImage image;
    image.width = width;
    image.height = height;
    // The cast makes the whole product size_t: 32768 x 16384 x 4 is 2147483648, one more than a
    // 32-bit int holds.
    image.rgba.assign(static_cast<size_t>(width) * height * 4, 0);
    return image;
}

// The super-sized image must fit the device's largest texture on each side;
// the sides are multiplied in 64 bits, so a huge factor cannot wrap into a
// small allocation or ask for terabytes.
bool SuperSizeFits(const RectInt& rect, int n)
{
    const int64_t limit = GetGraphicsCaps().maxTextureSize;
    // With a limit of 4096, a 1920 x 1080 screen passes at n = 2 (3840 x 2160) but not at n = 3,
    // as 5760 is too wide.
    if (n <= limit && int64_t(rect.width) * n <= limit && int64_t(rect.height) * n <= limit)
        return true;
    ErrorString(
        FormatString("Screen shot super-size %d is too large: %d x %d pixels times %d exceeds the largest texture "
                     "(%d pixels a side)",
                     n, rect.width, rect.height, n, static_cast<int>(limit)));
    return false;
}

// Redraws the GUI with sRGB writing off, then puts the setting back for the next tile's cameras.
void GUIPass(GfxDevice& device)
{
    const bool srgb = device.GetSRGBWrite();
    device.SetSRGBWrite(false);
    CallPlayerLoopHook(kIMGUIRedrawHook, 0);
    device.SetSRGBWrite(srgb);
}

// n x n renders with sub-pixel offsets; tile (row i, column j) fills the
// pixels (x n + j, y n + i). Column j is the horizontal sub-pixel step and
// row i the vertical one, so every tile lands where its offset put it.
bool CaptureSuperSized(GfxDevice& device, const RectInt& rect, int n, CapturedImage& image)
{
    PlayerLoopSteps& steps = GetPlayerLoopSteps();
    image = MakeImage(rect.width * n, rect.height * n);
    CapturedImage tile = MakeImage(rect.width, rect.height);
    const bool srgb = device.GetSRGBWrite();
    if (steps.sharpenTextures != nullptr)
        steps.sharpenTextures(n);
    bool read = true;
    for (int i = 0; i < n && read; ++i)
    {
        for (int j = 0; j < n && read; ++j)
        {
            // Clip space is 2 units wide, so dividing by width * 0.5 turns a fraction of a pixel
            // into a projection offset. For n = 2 the steps are -0.5 and 0 pixels. Without the
            // float cast, j / n would be 0 for every tile.
            if (steps.offsetCameraProjections != nullptr)
                steps.offsetCameraProjections((float(j) / n - 0.5f) / (rect.width * 0.5f),
                                              (float(i) / n - 0.5f) / (rect.height * 0.5f));
            CallPlayerLoopHook(kUIBatchSyncHook);
            CallPlayerLoopHook(kUIWillRenderCanvasesHook);
            CallPlayerLoopHook(kUIBeforeRenderJobsHook);
            if (steps.renderCameras != nullptr)
                steps.renderCameras(0);
            GUIPass(device);
            CallPlayerLoopHook(kUIDisplayHook, 0);
            // Read only after the cameras, GUI and display hook have run. A failed read ends both
            // loops but still reaches the restores below.
            read = device.CaptureScreenshot(rect.x, rect.y, rect.width, rect.height, tile.rgba.data());
            for (int y = 0; y < tile.height && read; ++y)
                for (int x = 0; x < tile.width; ++x)
                {
                    const size_t from = (static_cast<size_t>(y) * tile.width + x) * 4;
                    // For n = 2, pixel (3, 1) of the tile i = 1, j = 0 goes to (6, 3).
                    const size_t to = (static_cast<size_t>(y * n + i) * image.width + (x * n + j)) * 4;
                    std::memcpy(&image.rgba[to], &tile.rgba[from], 4);
                }
        }
    }
    if (steps.restoreTextures != nullptr)
        steps.restoreTextures();
    if (steps.restoreCameraProjections != nullptr)
        steps.restoreCameraProjections();
    device.SetSRGBWrite(srgb);
    return read;
}
}

void RequestScreenCapture(const std::string& path, int superSize)
{
    std::lock_guard<std::mutex> lock(g_RequestMutex);
    // An empty path leaves nothing pending, so it also cancels an earlier request.
    g_Request = CaptureRequest{!path.empty(), path, superSize};
}

bool IsScreenCaptureRequested()
{
    std::lock_guard<std::mutex> lock(g_RequestMutex);
    return g_Request.pending;
}

void WaitForScreenCaptureSave()
{
    SaveThread().WaitForExit(false);
}

void CaptureScreenIfRequested()
{
    CaptureScreenIfRequested(GetUncheckedGfxDevice());
}

void CaptureScreenIfRequested(GfxDevice* device)
{
    CaptureRequest request;
    {
        std::lock_guard<std::mutex> lock(g_RequestMutex);
        if (!g_Request.pending)
            return;
        request = g_Request;
        // Cleared before the capture is tried, so a failed one is not repeated on the next frame.
        g_Request = CaptureRequest();
    }

    ScreenManager* screen = GetScreenManagerPtr();
    const bool canRenderAgain = device != nullptr && device == GetUncheckedGfxDevice();
    CapturedImage image;
    bool captured = false;
    if (screen != nullptr && device != nullptr && screen->GetWidth() > 0 && screen->GetHeight() > 0)
    {
        RectInt rect;
        rect.x = 0;
        rect.y = 0;
        rect.width = static_cast<int>(std::lround(static_cast<float>(screen->GetWidth())));
        rect.height = static_cast<int>(std::lround(static_cast<float>(screen->GetHeight())));
        GfxDevice::FlipRectVertically(rect, screen->GetHeight());
        // Factors below 2, zero and negative ones included, give a plain capture.
        if (request.superSize < 2 || !canRenderAgain)
        {
            image = MakeImage(rect.width, rect.height);
            captured = device->CaptureScreenshot(rect.x, rect.y, rect.width, rect.height, image.rgba.data());
        }
        else if (SuperSizeFits(rect, request.superSize))
        {
            captured = CaptureSuperSized(*device, rect, request.superSize, image);
        }
    }
    if (!captured)
    {
        ErrorString("Failed to capture screen shot");
        return;
    }
    // The save thread's function frees the job.
    auto* job = new SaveJob{request.path, std::move(image)};
    WaitForScreenCaptureSave();
    SaveThread().Run(&SaveScreenCapture, job);
}

namespace
{
CapturedImagePNGWriter g_CapturedImagePNGWriter = nullptr;
}

void SetCapturedImagePNGWriter(CapturedImagePNGWriter writer)
{
    g_CapturedImagePNGWriter = writer;
}

bool WriteCapturedImagePNG(const CapturedImage& image, const std::string& path)
{
    if (image.width <= 0 || image.height <= 0 || g_CapturedImagePNGWriter == nullptr)
        return false;
    // The writer can count on width * height * 4 bytes being present.
    if (image.rgba.size() < static_cast<size_t>(image.width) * image.height * 4)
        return false;
    return g_CapturedImagePNGWriter(image, path);
}
