// The client's immediate-mode drawing and the answered reads of what was
// drawn: screenshots and image read-backs.
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"

#include "Runtime/GfxDevice/threaded/CommandRecords.h"
#include "Runtime/GfxDevice/threaded/CommandStreamIO.h"

using namespace gfxstream;

// ---- immediate mode ----

void GfxDeviceClient::ImmediateVertex(float x, float y, float z)
{
    // Send answers whether the command was written. On false nothing is in the stream, so the real
    // device must be called here instead.
    if (Send(ImmediateVertexCmd{Vector3f(x, y, z)}))
        Submit();
    else if (wrappedDevice != nullptr)
        wrappedDevice->ImmediateVertex(x, y, z);
}

void GfxDeviceClient::ImmediateNormal(float x, float y, float z)
{
    SendOrForward(ImmediateNormalCmd{Vector3f(x, y, z)}, [&](GfxDevice& real) { real.ImmediateNormal(x, y, z); });
}

void GfxDeviceClient::ImmediateColor(float r, float g, float b, float a)
{
    SendOrForward(ImmediateColorCmd{Vector4f(r, g, b, a)}, [&](GfxDevice& real) { real.ImmediateColor(r, g, b, a); });
}

void GfxDeviceClient::ImmediateTexCoordAll(float x, float y, float z)
{
    SendOrForward(ImmediateTexCoordAllCmd{Vector3f(x, y, z)},
                  [&](GfxDevice& real) { real.ImmediateTexCoordAll(x, y, z); });
}

void GfxDeviceClient::ImmediateTexCoord(int unit, float x, float y, float z)
{
    SendOrForward(ImmediateTexCoordCmd{unit, Vector3f(x, y, z)},
                  [&](GfxDevice& real) { real.ImmediateTexCoord(unit, x, y, z); });
}

void GfxDeviceClient::ImmediateBegin(int primitive, const ChannelAssigns* channels)
{
    // The flag is tested here rather than through Send because a second record may follow. The
    // command's last field is 1 when the channels come after it and 0 when they do not, so the two
    // must stay in step.
    if (serializeCommands)
    {
        PutCommand(Stream(), ImmediateBeginCmd{primitive, channels != nullptr ? 1u : 0u});
        if (channels != nullptr)
            PutRecordOf(Stream(), *channels, false);
        Submit();
    }
    else if (wrappedDevice != nullptr)
        wrappedDevice->ImmediateBegin(primitive, channels);
}

void GfxDeviceClient::ImmediateEnd()
{
    // Marks the active targets as drawn to, on either path, before the draw goes out.
    BeforeDrawCall();
    if (Send(ImmediateEndCmd{}))
        Submit();
    else if (wrappedDevice != nullptr)
        wrappedDevice->ImmediateEnd();
}

// ---- answered requests ----

bool GfxDeviceClient::CaptureScreenshot(int x, int y, int width, int height, uint8_t* rgba32)
{
    if (!UsesLiveStream())
        return wrappedDevice != nullptr && wrappedDevice->CaptureScreenshot(x, y, width, height, rgba32);
    // The command carries the addresses of this local and of the caller's pixels. Waiting for the
    // reply keeps both alive while they can still be written, and a request that writes no result
    // reads as false.
    bool result = false;
    SendLive(CaptureScreenshotCmd{x, y, width, height, rgba32, &result});
    SubmitAndWaitForReply();
    return result;
}

bool GfxDeviceClient::ReadbackImage(const GfxReadbackImage& image, int x, int y, int width, int height, int destX,
                                    int destY)
{
    if (!UsesLiveStream())
        return wrappedDevice != nullptr && wrappedDevice->ReadbackImage(image, x, y, width, height, destX, destY);
    // The image is passed by address too, not copied, so this call may not return before the
    // reply.
    bool result = false;
    SendLive(ReadbackImageCmd{&image, x, y, width, height, destX, destY, &result});
    SubmitAndWaitForReply();
    return result;
}
