// The client's contexts, displays and stereo targets, markers, VR forwards,
// asynchronous uploads and the questions answered by the real device.
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"

#include "Runtime/GfxDevice/threaded/CommandRecords.h"
#include "Runtime/GfxDevice/threaded/CommandStreamIO.h"

using namespace gfxstream;

void GfxDeviceClient::SetActiveContext(void* context)
{
    if (!UsesLiveStream())
    {
        if (wrappedDevice != nullptr)
            wrappedDevice->SetActiveContext(context);
        return;
    }
    // Waiting for the reply means that the switch has been handled on the render thread before the
    // caller goes on.
    SendLive(SetActiveContextCmd{context});
    SubmitAndWaitForReply();
}

int GfxDeviceClient::GetDefaultRTFormat() const
{
    // Without a real device, the base class supplies its own default; the HDR query below does the
    // same.
    return wrappedDevice != nullptr ? wrappedDevice->GetDefaultRTFormat() : GfxDevice::GetDefaultRTFormat();
}

int GfxDeviceClient::GetDefaultHDRRTFormat() const
{
    return wrappedDevice != nullptr ? wrappedDevice->GetDefaultHDRRTFormat() : GfxDevice::GetDefaultHDRRTFormat();
}

bool GfxDeviceClient::GetReadyFlag()
{
    // With no real device there is nothing to wait for, so the answer is true.
    return wrappedDevice == nullptr || wrappedDevice->GetReadyFlag();
}

void* GfxDeviceClient::GetNativeGfxDevice()
{
    if (wrappedDevice == nullptr)
        return nullptr;
    // The real device is called directly from this thread, so ownership must be held around the
    // call and given back afterwards. The null check comes first, so that an early return cannot
    // leave it held. GetNativeTexturePointer keeps the same order.
    AcquireThreadOwnership();
    void* native = wrappedDevice->GetNativeGfxDevice();
    ReleaseThreadOwnership();
    return native;
}

void* GfxDeviceClient::GetNativeTexturePointer(TextureID texture)
{
    if (wrappedDevice == nullptr)
        return nullptr;
    AcquireThreadOwnership();
    void* native = wrappedDevice->GetNativeTexturePointer(texture);
    ReleaseThreadOwnership();
    return native;
}

void GfxDeviceClient::InsertCustomMarker(int eventID)
{
    SendOrForward(InsertCustomMarkerCmd{eventID}, [&](GfxDevice& real) { real.InsertCustomMarker(eventID); });
}

void GfxDeviceClient::InsertCustomMarkerCallback(GfxCallbackFunc callback, int eventID)
{
    // The command holds the function pointer itself, so the function must still be callable when
    // the command runs, which may be after this call returns.
    SendOrForward(InsertCustomMarkerCallbackCmd{callback, eventID},
                  [&](GfxDevice& real) { real.InsertCustomMarkerCallback(callback, eventID); });
}

// ---- stereo, displays and uploads ----

void GfxDeviceClient::SetStereoTarget(int eye)
{
    SendOrForward(SetStereoTargetCmd{eye}, [&](GfxDevice& real) { real.SetStereoTarget(eye); });
}

void GfxDeviceClient::ForwardToVRDeviceA(int value)
{
    SendOrForward(ForwardToVRDeviceACmd{value}, [&](GfxDevice& real) { real.ForwardToVRDeviceA(value); });
}

void GfxDeviceClient::ForwardToVRDeviceB(int value)
{
    SendOrForward(ForwardToVRDeviceBCmd{value}, [&](GfxDevice& real) { real.ForwardToVRDeviceB(value); });
}

void GfxDeviceClient::ForwardToVRDeviceC(int value)
{
    SendOrForward(ForwardToVRDeviceCCmd{value}, [&](GfxDevice& real) { real.ForwardToVRDeviceC(value); });
}

int GfxDeviceClient::SetActiveDisplay(int displayIndex)
{
    if (Send(SetActiveDisplayCmd{displayIndex}))
        Submit();
    else if (wrappedDevice != nullptr)
        wrappedDevice->SetActiveDisplay(displayIndex);
    // The result is 1 on every path. The real device's own result is not passed on, and with a
    // stream the display may not have been switched yet.
    return 1;
}

void GfxDeviceClient::ProcessAsyncUploads(int timeSliceMS, int bufferSizeMB)
{
    // The command is submitted at once, so the render thread can spend its time slice without
    // waiting for later commands to be sent.
    if (Send(ProcessAsyncUploadsCmd{timeSliceMS, bufferSizeMB}))
        Submit();
    else if (wrappedDevice != nullptr)
        wrappedDevice->ProcessAsyncUploads(timeSliceMS, bufferSizeMB);
}

void GfxDeviceClient::WaitForAsyncUpload(int unused, AsyncUploadRequest* request, int expectedCount, int bufferSizeMB)
{
    // The request is the caller's, and may be gone once its uploads are
    // done: a list that would wait on it again at each replay is not kept.
    currentRecordingState->recordFailed = true;
    // This submits without waiting for a reply: the wait takes place where the command runs. The
    // request must therefore stay alive after this call returns, until its uploads are done.
    if (Send(WaitForAsyncUploadCmd{unused, bufferSizeMB, request, uint64_t(expectedCount)}))
        Submit();
    else if (wrappedDevice != nullptr)
        wrappedDevice->WaitForAsyncUpload(unused, request, expectedCount, bufferSizeMB);
}
