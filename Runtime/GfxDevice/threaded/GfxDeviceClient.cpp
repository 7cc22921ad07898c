/*
 * Turns graphics calls into commands written to a stream for the render thread, or passes them
 * straight to the real device, and keeps its own copy of much of the state so that getters can
 * answer without a round trip. Stream 0 is the live ring that the worker reads; stream 1 grows and
 * collects a display list, and currentStream with currentRecordingState selects between them. One
 * thread at a time holds the real device: AcquireThreadOwnership and ReleaseThreadOwnership pass
 * it over by a command and a reply, and nested calls are counted. serializeCommands is true while
 * a list is recorded or the render thread holds the device. Setup runs in the order constructor,
 * worker Startup, AttachRealDevice, and the destructor undoes it with the worker gone before its
 * stream.
 */
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"

#include <atomic>
#include <cstring>
#include <utility>

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Memory/MemoryMacros.h"
#include "Runtime/Core/Threads/ThreadedRingBuffer.h"
#include "Runtime/GfxDevice/Base/GraphicsCaps.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/threaded/CommandRecords.h"
#include "Runtime/GfxDevice/threaded/CommandStreamIO.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"
#include "Runtime/GfxDevice/threaded/ParameterBufferSize.h"
#include "Runtime/GfxDevice/threaded/ThreadedCommandIds.h"
#include "Runtime/GfxDevice/threaded/ThreadedDisplayList.h"
#include "Runtime/GfxDevice/threaded/ThreadedDynamicVBO.h"

using namespace gfxstream;

namespace
{
// 8,388,608 bytes for the live ring, used in threaded mode; the recording stream is created with
// size 0 and grows instead.
constexpr uint32_t kLiveStreamBytes = 8 * 1024 * 1024;
}

// Ends in one of three ways: the bare real device, a client without one, or a client with a
// started and attached one. Null means that the client could not be allocated or Startup failed,
// and both of those exits put the threading mode back to none.
GfxDevice* CreateClientGfxDevice(int renderer, uint32_t flags)
{
    if ((flags & kGfxCreateRealDeviceDirectly) != 0)
        return CreateRealGfxDevice(renderer, (flags & kGfxCreateFlagForBackEnd) != 0);
    const bool threaded = (flags & kGfxCreateThreaded) != 0;
    ConsolePrint("GfxDevice: creating device client; threaded=%i\n", threaded ? 1 : 0);
    SetGfxThreadingMode(threaded ? kGfxThreadingModeThreaded : kGfxThreadingModeDirect);
    GfxDeviceClient* client = KOVEX_NEW_ALIGNED(GfxDeviceClient, MemLabel::GfxDevice, 32)(threaded, flags);
    if (client == nullptr)
    {
        SetGfxThreadingMode(kGfxThreadingModeNone);
        return nullptr;
    }
    // The constructor makes no worker for kGfxClientNoRealDevice or kGfxClientNoWorker, so there
    // is nothing to start and AttachRealDevice is not called. This is why the forwarding paths
    // test wrappedDevice for null.
    if ((flags & kGfxClientNoRealDevice) != 0 || client->GetWorker() == nullptr)
        return client;
    // Threaded mode with kGfxClientNoWorkerThread still has a worker and a live stream; Startup is
    // merely told to start no thread.
    const bool startThread = threaded && (flags & kGfxClientNoWorkerThread) == 0;
    GfxDevice* real = client->GetWorker()->Startup(renderer, startThread, (flags & kGfxCreateFlagForBackEnd) != 0);
    if (real == nullptr)
    {
        SetGfxThreadingMode(kGfxThreadingModeNone);
        // No device has been attached at this point, so the destructor skips the quit command and
        // its wait, and goes on to free the worker and the streams.
        KOVEX_DELETE(client, MemLabel::GfxDevice);
        return nullptr;
    }
    client->AttachRealDevice(real);
    return client;
}

// Brings the client to a state that can be used before a real device is attached.
// serializeCommands starts equal to threaded, which matches an ownership depth of zero with no
// recording open.
GfxDeviceClient::GfxDeviceClient(bool threadedMode, uint32_t flags)
    : creationFlags(flags), threaded(threadedMode), serializeCommands(threadedMode)
{
    // Without a real device the client answers renderer 0 and setting 1;
    // attaching one copies both from it.
    if ((flags & kGfxClientNoRealDevice) != 0)
        deviceSetting = 1;
    // Only the descriptions are filled in here and in the next two loops; AttachRealDevice calls
    // CreatePrecreatedStates once there is a device to make the states on.
    for (int i = 0; i < 16; ++i)
        precreatedBlendStates[i].sourceState = GfxBlendState();
    for (int i = 0; i < 18; ++i)
        precreatedDepthStates[i].sourceState = GfxDepthState{true, 2};
    for (int i = 0; i < 3; ++i)
        precreatedRasterStates[i].sourceState = GfxRasterState{2, 0, 0};

    // Both stream objects exist in either mode, so currentStream can be set without a check. What
    // differs is Create: the live ring gets its memory in threaded mode alone.
    for (RecordingState& state : recordingStates)
        state.stream = KOVEX_NEW_ALIGNED(ThreadedRingBuffer, MemLabel::GfxThread, 64)();
    if (threaded)
        recordingStates[0].stream->Create(ThreadedRingBuffer::kModeThreaded, kLiveStreamBytes);
    // Created in direct mode as well, because a display list can be recorded there too.
    recordingStates[1].stream->Create(ThreadedRingBuffer::kModeGrowable, 0);
    currentRecordingState = &recordingStates[0];
    currentStream = recordingStates[0].stream;

    for (Matrix4x4f* m : {&builtinParams.matrices[0], &builtinParams.matrices[1], &builtinParams.matrices[2]})
        m->SetIdentity();

    // Must follow the creation of the streams, since the worker is handed the live one and reads
    // from it until it is deleted.
    if ((flags & (kGfxClientNoRealDevice | kGfxClientNoWorker)) == 0)
        worker = KOVEX_NEW(GfxDeviceWorker, MemLabel::GfxThread)(GfxDeviceWorker::kMaxDisplayListDepth,
                                                                 recordingStates[0].stream);

    ClientRenderSurface* color = NewClientSurface(true);
    ClientRenderSurface* depth = NewClientSurface(false);
    if (color != nullptr)
        color->backBuffer = true;
    if (depth != nullptr)
        depth->backBuffer = true;
    backBufferColor = color;
    backBufferDepth = depth;
    activeColorSurfaces[0] = color;
    activeDepthSurface = depth;
}

GfxDeviceClient::~GfxDeviceClient()
{
    // The back-buffer records stand for the real device's own surfaces: they
    // are freed here, never through the stream, once the worker has run
    // every command that names them.
    RenderSurfaceBase* const backBuffers[2] = {backBufferColor, backBufferDepth};
    // Cleared before DestroyDeviceOwnedResources runs, so that it cannot reach the two records
    // through these members; the local array keeps them for the free below.
    backBufferColor = backBufferDepth = nullptr;
    DestroyDeviceOwnedResources();
    ReleaseDynamicVBO();
    if (threaded && wrappedDevice != nullptr && worker != nullptr)
    {
        // The worker has to hold the device again before it is told to quit. TakeDeviceCmd is sent
        // only when the depth reaches zero, so a depth of 2 takes two releases.
        while (ownershipDepth > 0)
            ReleaseThreadOwnership();
        ThreadedRingBuffer& live = *recordingStates[0].stream;
        PutCommand(live, QuitCmd{});
        live.SubmitWriteData();
        if ((creationFlags & kGfxClientNoWorker) == 0)
            worker->WaitForReply();
    }
    // These are raw blocks from NewClientSurface on which no constructor ran, so they are freed
    // and not deleted. The wait above has to come first, as queued commands may still name them.
    for (RenderSurfaceBase* surface : backBuffers)
        KOVEX_FREE(MemLabel::GfxDevice, surface);
    vertexDeclarationCache.Clear();
    // The four state caches own the objects they point to, and each entry is deleted once, here.
    for (auto& entry : blendStateCache)
        KOVEX_DELETE(entry.second, MemLabel::GfxDevice);
    for (auto& entry : depthStateCache)
        KOVEX_DELETE(entry.second, MemLabel::GfxDevice);
    for (auto& entry : stencilStateCache)
        KOVEX_DELETE(entry.second, MemLabel::GfxDevice);
    for (auto& entry : rasterStateCache)
        KOVEX_DELETE(entry.second, MemLabel::GfxDevice);
    // The worker joins the render thread and destroys the real device before
    // the stream it reads goes away.
    KOVEX_DELETE(worker, MemLabel::GfxThread);
    worker = nullptr;
    wrappedDevice = nullptr;
    currentStream = nullptr;
    for (RecordingState& state : recordingStates)
    {
        KOVEX_DELETE(state.stream, MemLabel::GfxThread);
        state.stream = nullptr;
    }
    // The mode is already none when Startup failed, because CreateClientGfxDevice resets it before
    // it deletes the client.
    if (GetGfxThreadingMode() != kGfxThreadingModeNone)
        SetGfxThreadingMode(kGfxThreadingModeNone);
}

// Needs a non-null device. wrappedDevice is set first because AcquireThreadOwnership returns
// without doing anything while it is null, and the states would then be made on a device the
// render thread still holds.
void GfxDeviceClient::AttachRealDevice(GfxDevice* real)
{
    wrappedDevice = real;
    renderer = real->GetRenderer();
    deviceSetting = real->GetDeviceSetting();
    frameToken = real->GetFrameToken();
    // The states are made on the real device directly, by the thread that
    // owns it for the moment.
    AcquireThreadOwnership();
    // A device that keeps its back buffer to itself has it active at first.
    RenderSurfaceBase* color = real->GetBackBufferColorSurface().object;
    RenderSurfaceBase* depth = real->GetBackBufferDepthSurface().object;
    if (color == nullptr)
        color = real->GetActiveRenderColorSurface(0).object;
    if (depth == nullptr)
        depth = real->GetActiveRenderDepthSurface().object;
    for (auto [record, surface] : {std::pair{backBufferColor, color}, std::pair{backBufferDepth, depth}})
        if (record != nullptr && surface != nullptr)
        {
            // Copies the base part only, so the fields that ClientRenderSurface adds are left
            // alone. The copy overwrites backBuffer with the real surface's value, which is why
            // the flag is set again afterwards.
            memcpy(static_cast<void*>(record), surface, sizeof(RenderSurfaceBase));
            record->backBuffer = true;
            static_cast<ClientRenderSurface*>(record)->real = surface;
        }
    CreatePrecreatedStates();
    // IsThreadable guards the downcast. The call sits before the release so that this thread still
    // holds the device while it runs.
    if (real->IsThreadable())
        static_cast<GfxThreadableDevice*>(real)->OnRenderThreadStart();
    ReleaseThreadOwnership();
}

// Zeroing the block takes the place of a constructor: every field starts at zero or null except
// samples, dimension and colorSurface. Returns null when memory runs out, and the block must be
// given back with KOVEX_FREE.
ClientRenderSurface* GfxDeviceClient::NewClientSurface(bool color)
{
    void* block = KOVEX_MALLOC_ALIGNED(MemLabel::GfxDevice, sizeof(ClientRenderSurface), 16);
    if (block == nullptr)
        return nullptr;
    memset(block, 0, sizeof(ClientRenderSurface));
    ClientRenderSurface* surface = static_cast<ClientRenderSurface*>(block);
    surface->samples = 1;
    surface->dimension = 2;
    surface->colorSurface = color;
    return surface;
}

// Publishes on whichever stream is current, so during a recording this touches the list being
// built and not the live ring.
void GfxDeviceClient::Submit()
{
    currentStream->SubmitWriteData();
}

// Works on the live stream even while a list is recorded. The last command written must be one the
// worker replies to, and the submit must come before the wait, or the worker would not see that
// command and the wait would not end. The fence keeps reads made after the reply from being moved
// ahead of it.
void GfxDeviceClient::SubmitAndWaitForReply()
{
    ThreadedRingBuffer& live = *recordingStates[0].stream;
    live.SubmitWriteData();
    worker->WaitForReply();
    std::atomic_thread_fence(std::memory_order_seq_cst);
}

// Says nothing about recording: it stays true while a list is built, so callers that care test
// recordingDepth as well. It turns false while this thread owns the real device.
bool GfxDeviceClient::UsesLiveStream() const
{
    return threaded && ownershipDepth == 0 && worker != nullptr;
}

// For commands that must reach the worker now and cannot be part of a list. Using it during a
// recording marks that recording as failed: EndRecording still runs the list once, then drops it
// and returns false.
ThreadedRingBuffer& GfxDeviceClient::LiveStream()
{
    if (recordingDepth != 0)
        currentRecordingState->recordFailed = true;
    return *recordingStates[0].stream;
}

// The flags belong to the current recording state. BeginRecording copies them into the new list's
// state and EndRecording clears that copy, so a change made while recording does not reach the
// live state.
void GfxDeviceClient::SetShaderStageActiveFlags(const bool flags[kShaderTypeCount])
{
    memcpy(currentRecordingState->shaderStageActive, flags, sizeof(bool) * kShaderTypeCount);
}

// ---- state, frames and matrices ----

void GfxDeviceClient::InvalidateState()
{
    GfxDevice::InvalidateState();
    worldMatrix.SetIdentity();
    projectionMatrix.SetIdentity();
    worldViewMatrix.SetIdentity();
    for (int i = 0; i < 3; ++i)
        builtinParams.matrices[i].SetIdentity();
    // 7 sets all three dirty bits: 1 for world, 2 for view and 4 for projection.
    matrixDirtyFlags = 7;
    SendOrForward(InvalidateStateCmd{}, [](GfxDevice& real) { real.InvalidateState(); });
}

int GfxDeviceClient::GetAPILevel() const
{
    return wrappedDevice != nullptr ? wrappedDevice->GetAPILevel() : 0;
}

void GfxDeviceClient::SetDeviceSetting(int setting)
{
    deviceSetting = setting;
    SendOrForward(SetDeviceSettingCmd{setting}, [&](GfxDevice& real) { real.SetDeviceSetting(setting); });
}

// The four colour floats are read into the command before it is known whether a stream takes it,
// so color must be valid on either path.
void GfxDeviceClient::Clear(uint32_t clearFlags, const float color[4], float depth, uint32_t stencil)
{
    if (stats.timingActive)
    {
        // Bit 1 of the flags selects the colour targets, and either bit of 6 the depth surface.
        // Flags of 5 mark both, since 5 & 1 is 1 and 5 & 6 is 4.
        if ((clearFlags & 1) != 0)
            for (int i = 0; i < activeColorCount && i < kMaxColorTargets; ++i)
                if (activeColorSurfaces[i] != nullptr)
                    activeColorSurfaces[i]->usageState = 1;
        if ((clearFlags & 6) != 0 && activeDepthSurface != nullptr)
            activeDepthSurface->usageState = 1;
    }
    // Send's result tells whether a stream took the command. If so it is submitted at once; if
    // not, the real device clears directly.
    if (Send(ClearCmd{clearFlags, {color[0], color[1], color[2], color[3]}, depth, static_cast<int32_t>(stencil)}))
        Submit();
    else if (wrappedDevice != nullptr)
        wrappedDevice->Clear(clearFlags, color, depth, stencil);
}

void GfxDeviceClient::SetFlipProjection(bool flip)
{
    // An unchanged value sends nothing, so the client's copy has to stay in step with what the
    // real device was last told.
    if (flip == invertProjectionMatrix)
        return;
    GfxDevice::SetFlipProjection(flip);
    SendOrForward(SetFlipProjectionCmd{flip ? 1u : 0u}, [&](GfxDevice& real) { real.SetFlipProjection(flip); });
}

void GfxDeviceClient::BlendBarrier()
{
    SendOrForward(BlendBarrierCmd{}, [](GfxDevice& real) { real.BlendBarrier(); });
}

void GfxDeviceClient::SetSRGBWrite(bool enable)
{
    sRGBWrite = enable;
    SendOrForward(SetSRGBWriteCmd{enable ? 1u : 0u}, [&](GfxDevice& real) { real.SetSRGBWrite(enable); });
}

void GfxDeviceClient::SetUserBackfaceMode(bool enable)
{
    userBackfaceMode = enable;
    SendOrForward(SetUserBackfaceModeCmd{enable ? 1u : 0u}, [&](GfxDevice& real) { real.SetUserBackfaceMode(enable); });
}

void GfxDeviceClient::SetForceCullMode(int cullMode)
{
    forceCullMode = cullMode;
    SendOrForward(SetForceCullModeCmd{cullMode}, [&](GfxDevice& real) { real.SetForceCullMode(cullMode); });
}

void GfxDeviceClient::SetWireframe(bool wire)
{
    wireframe = wire;
    SendOrForward(SetWireframeCmd{wire ? 1u : 0u}, [&](GfxDevice& real) { real.SetWireframe(wire); });
}

void GfxDeviceClient::SetWorldMatrix(const Matrix4x4f& matrix)
{
    worldMatrix = matrix;
    matrixDirtyFlags |= 1;
    SendOrForward(SetWorldMatrixCmd{matrix}, [&](GfxDevice& real) { real.SetWorldMatrix(matrix); });
}

void GfxDeviceClient::SetViewMatrix(const Matrix4x4f& matrix)
{
    builtinParams.matrices[0] = matrix;
    // Combines the view with the projection held at this moment. A projection set later enters
    // matrices[2] at the next SetViewMatrix, so callers set the projection first.
    Matrix4x4f viewProjection = builtinParams.matrices[kBuiltinMatrixProjection];
    viewProjection *= matrix;
    builtinParams.matrices[2] = viewProjection;
    // A new view resets the world matrix, so a world matrix has to be set after the view it goes
    // with. Both dirty bits are raised for that reason: 1 | 2 is 3.
    worldMatrix.SetIdentity();
    matrixDirtyFlags |= 3;
    SendOrForward(SetViewMatrixCmd{matrix}, [&](GfxDevice& real) { real.SetViewMatrix(matrix); });
}

void GfxDeviceClient::SetProjectionMatrix(const Matrix4x4f& matrix)
{
    // Two forms are kept: projectionMatrix as the caller gave it, and the device's form among the
    // built-in values. The command carries the caller's form, because the receiving device does
    // its own conversion and would otherwise convert twice.
    projectionMatrix = matrix;
    // The shaders' projection is the device's form of it (a Metal device
    // maps depth to 0..1 and may flip), as the real device itself keeps it.
    builtinParams.matrices[kBuiltinMatrixProjection] = matrix;
    if (wrappedDevice != nullptr)
        wrappedDevice->CalculateDeviceProjectionMatrix(builtinParams.matrices[kBuiltinMatrixProjection],
                                                       IsOpenGLRenderer(renderer), invertProjectionMatrix);
    matrixDirtyFlags |= 4;
    SendOrForward(SetProjectionMatrixCmd{matrix}, [&](GfxDevice& real) { real.SetProjectionMatrix(matrix); });
}

const Matrix4x4f& GfxDeviceClient::GetWorldViewMatrix() const
{
    // The product is computed on demand. Flags of 7 become 4 here: the world and view bits are
    // cleared, while the projection bit stays because this product does not depend on it.
    if ((matrixDirtyFlags & 3) != 0)
    {
        worldViewMatrix = builtinParams.matrices[0];
        worldViewMatrix *= worldMatrix;
        matrixDirtyFlags &= ~3;
    }
    return worldViewMatrix;
}

const Matrix4x4f& GfxDeviceClient::GetViewMatrix() const
{
    return builtinParams.matrices[0];
}

const Matrix4x4f& GfxDeviceClient::GetDeviceProjectionMatrix() const
{
    return builtinParams.matrices[kBuiltinMatrixProjection];
}

void GfxDeviceClient::SetLODFade(float fade)
{
    GfxDevice::SetLODFade(fade);
    SendOrForward(SetLODFadeCmd{fade}, [&](GfxDevice& real) { real.SetLODFade(fade); });
}

void GfxDeviceClient::SetNegativeScaleFaceFlip(bool enable)
{
    SendOrForward(SetNegativeScaleFaceFlipCmd{enable ? 1u : 0u},
                  [&](GfxDevice& real) { real.SetNegativeScaleFaceFlip(enable); });
}

void GfxDeviceClient::SetViewport(const RectInt& rect)
{
    viewport = rect;
    SendOrForward(SetViewportCmd{rect}, [&](GfxDevice& real) { real.SetViewport(rect); });
}

void GfxDeviceClient::SetScissorRect(const RectInt& rect)
{
    scissorRect = rect;
    scissorState = 1;
    SendOrForward(SetScissorRectCmd{rect}, [&](GfxDevice& real) { real.SetScissorRect(rect); });
}

void GfxDeviceClient::DisableScissor()
{
    scissorState = 0;
    SendOrForward(DisableScissorCmd{}, [](GfxDevice& real) { real.DisableScissor(); });
}

void GfxDeviceClient::SetGlobalDepthBias(float factor, float units)
{
    globalDepthBiasFactor = factor;
    globalDepthBiasUnits = units;
    SendOrForward(SetGlobalDepthBiasCmd{factor, units},
                  [&](GfxDevice& real) { real.SetGlobalDepthBias(factor, units); });
}

bool GfxDeviceClient::IsReadyToBeginFrame()
{
    // The render thread may hold the device, so it is not asked. In threaded mode the pacing comes
    // from the wait for the last present in BeginFrame.
    if (threaded)
        return true;
    return wrappedDevice == nullptr || wrappedDevice->IsReadyToBeginFrame();
}

void GfxDeviceClient::BeginFrame()
{
    insideFrame = true;
    if (serializeCommands)
    {
        // Takes the one signal that AskPresentSignal requested, so the client does not run on into
        // new frames while that present is still outstanding.
        if (presentPending && worker != nullptr && UsesLiveStream())
            worker->WaitForPresent();
        presentPending = false;
        Send(BeginFrameCmd{});
    }
    else if (wrappedDevice != nullptr)
        wrappedDevice->BeginFrame();
    if (wrappedDevice != nullptr)
        frameToken = wrappedDevice->GetFrameToken();
}

void GfxDeviceClient::EndFrame()
{
    // An end without a matching begin, or a second end, sends nothing.
    if (!insideFrame)
        return;
    insideFrame = false;
    SendOrForward(EndFrameCmd{}, [](GfxDevice& real) { real.EndFrame(); });
}

void GfxDeviceClient::SetBackBufferUsage(int state)
{
    for (RenderSurfaceBase* surface : {backBufferColor, backBufferDepth})
        if (surface != nullptr)
            static_cast<ClientRenderSurface*>(surface)->usageState = state;
}

namespace
{
// hasArguments tells the reader whether a PresentArguments record follows the command. The stream
// has no other mark for it, so flag and record must agree, or the reader would take the next
// command's bytes for arguments.
void WritePresent(ThreadedRingBuffer& stream, bool signal, uint32_t number, const int* frameInfo)
{
    PresentCmd command{};
    command.signalWhenDone = signal ? 1 : 0;
    command.hasArguments = frameInfo != nullptr ? 1 : 0;
    command.presentNumber = number;
    PutCommand(stream, command);
    if (frameInfo != nullptr)
    {
        PresentArguments arguments{};
        arguments.frameInfo = *frameInfo;
        PutRecordOf(stream, arguments, false);
    }
    stream.SubmitWriteData();
}
}

// Only a present the client will wait for asks for a signal, so every wait
// meets exactly one. A recorded present asks for none: each replay would
// give one more that no wait takes, and later frames would stop waiting for
// their presents.
bool GfxDeviceClient::AskPresentSignal()
{
    // With two presents in a row, the first finds presentPending false and asks for a signal; the
    // second finds it true and does not. The single wait in BeginFrame then meets a single signal.
    const bool signal = !presentPending && UsesLiveStream() && recordingDepth == 0;
    presentPending = presentPending || signal;
    return signal;
}

void GfxDeviceClient::PresentToScreen()
{
    SetBackBufferUsage(0);
    if (serializeCommands)
    {
        WritePresent(Stream(), AskPresentSignal(), ++presentCount, nullptr);
    }
    else if (wrappedDevice != nullptr)
        wrappedDevice->PresentToScreen();
}

void GfxDeviceClient::PresentFrame(int frameInfo)
{
    SetBackBufferUsage(0);
    if (serializeCommands)
    {
        WritePresent(Stream(), AskPresentSignal(), ++presentCount, &frameInfo);
    }
    else if (wrappedDevice != nullptr)
        wrappedDevice->PresentFrame(frameInfo);
}

void GfxDeviceClient::AdvanceDynamicVBOFrame(uint32_t frameIndex)
{
    GfxDevice::AdvanceDynamicVBOFrame(frameIndex);
    if (WritesToRenderThread())
    {
        // Each replay would start the frame's chunks over again, under the
        // draws already made from them: such a list is not kept.
        if (recordingDepth != 0)
            currentRecordingState->recordFailed = true;
        PutCommand(Stream(), AdvanceDynamicVBOFrameCmd{frameIndex});
        Submit();
    }
    else if (wrappedDevice != nullptr)
        wrappedDevice->AdvanceDynamicVBOFrame(frameIndex);
}

bool GfxDeviceClient::IsValidState()
{
    return wrappedDevice == nullptr || wrappedDevice->IsValidState();
}

bool GfxDeviceClient::HandleInvalidState()
{
    if (IsValidState())
        return true;
    ReloadResourcesAfterContextLoss(kReloadRenderTextures);
    const bool wasInsideFrame = insideFrame;
    // The open frame is closed before ownership is taken, so in threaded mode EndFrame still
    // travels through the stream behind the frame's other commands. It is opened again only if the
    // device recovered; after a failure insideFrame stays false.
    if (wasInsideFrame)
        EndFrame();
    AcquireThreadOwnership();
    const bool result = wrappedDevice == nullptr || wrappedDevice->HandleInvalidState();
    ReleaseThreadOwnership();
    if (wasInsideFrame && result)
        BeginFrame();
    return result;
}

void GfxDeviceClient::RealDeviceHook()
{
    // GetRealGfxDevice may return this client itself, and without the second test the call would
    // then recurse without end.
    if (GfxDevice* real = GetRealGfxDevice(); real != nullptr && real != this)
        real->RealDeviceHook();
}

void GfxDeviceClient::FinishRendering()
{
    if (UsesLiveStream())
    {
        SendLive(FinishRenderingCmd{});
        SubmitAndWaitForReply();
    }
    else if (wrappedDevice != nullptr)
        wrappedDevice->FinishRendering();
}

uint32_t GfxDeviceClient::InsertCPUFence()
{
    // Also while the main thread owns the real device: the worker goes on
    // reading the stream, and a fence touches no device.
    if (!threaded || worker == nullptr)
        return 0;
    ThreadedRingBuffer& live = LiveStream();
    // The command carries no number: a fence is known by its place in the count, so one command
    // must be written for each step of fenceCount. Going through LiveStream fails an open
    // recording, as a replayed fence would upset that count.
    PutCommand(live, InsertCPUFenceCmd{});
    live.SubmitWriteData();
    return ++fenceCount;
}

void GfxDeviceClient::WaitOnCPUFence(uint32_t fence)
{
    if (!threaded || worker == nullptr)
        return;
    // The signed difference keeps the test right when the counter wraps. With a count of 7, fence
    // 5 gives -2 and is waited for, while fence 8 gives 1 and is refused. With a count of 2 after
    // a wrap, fence 0xFFFFFFFF gives -3 and is still accepted.
    if (static_cast<int32_t>(fence - fenceCount) < 1)
        worker->WaitOnCPUFence(fence);
    else
        ErrorString("CPU fence is invalid or very old!");
}

void GfxDeviceClient::AcquireThreadOwnership()
{
    if (!threaded || worker == nullptr || wrappedDevice == nullptr)
        return;
    // Only the outermost call does the handover; inner calls just raise the depth and must each be
    // matched by a release.
    if (++ownershipDepth != 1)
        return;
    // The ring is taken directly and not through LiveStream, so a change of ownership does not
    // fail a recording in progress.
    ThreadedRingBuffer& live = *recordingStates[0].stream;
    PutCommand(live, GiveDeviceBackCmd{});
    if ((creationFlags & kGfxClientNoWorker) == 0)
        SubmitAndWaitForReply();
    // Comes after the worker's reply, which shows that it has dealt with GiveDeviceBackCmd;
    // earlier, both threads could be using the device.
    wrappedDevice->AcquireThreadOwnership();
    SetRealGfxDeviceThreadOwnership();
    // With the device in this thread's hands, calls go straight to it, except during a recording,
    // where they must still land in the list.
    serializeCommands = recordingDepth != 0;
}

void GfxDeviceClient::ReleaseThreadOwnership()
{
    // A release without a matching acquire is ignored, so the depth cannot fall below zero.
    if (!threaded || worker == nullptr || wrappedDevice == nullptr || ownershipDepth == 0)
        return;
    if (--ownershipDepth != 0)
        return;
    // Mirrors the acquire in reverse: this thread lets go of the device before the worker is told
    // to take it, and the wait makes sure the worker has answered before the caller goes on.
    wrappedDevice->ReleaseThreadOwnership();
    serializeCommands = true;
    ThreadedRingBuffer& live = *recordingStates[0].stream;
    PutCommand(live, TakeDeviceCmd{});
    if ((creationFlags & kGfxClientNoWorker) == 0)
        SubmitAndWaitForReply();
}

// ---- statistics ----

void GfxDeviceClient::ResetFrameStats()
{
    stats.ResetFrameStats();
    SendOrForward(ResetFrameStatsCmd{}, [](GfxDevice& real) { real.ResetFrameStats(); });
}

void GfxDeviceClient::BeginFrameStats()
{
    SetBackBufferUsage(0);
    GfxDevice::BeginFrameStats();
    if (serializeCommands)
    {
        // Restarts the count of blocked time, so that EndFrameStats subtracts this frame's share
        // alone: 0.016 s measured with 0.004 s blocked is reported as 0.012 s.
        recordingStates[0].stream->SetWriterWaitSeconds(0);
        Send(BeginFrameStatsCmd{});
    }
    else if (wrappedDevice != nullptr)
        wrappedDevice->BeginFrameStats();
}

void GfxDeviceClient::EndFrameStats()
{
    GfxDevice::EndFrameStats();
    if (serializeCommands)
    {
        // Time blocked on a full stream is not main-thread work.
        stats.frameTime -= static_cast<float>(recordingStates[0].stream->GetWriterWaitSeconds());
        Send(EndFrameStatsCmd{});
    }
    else if (wrappedDevice != nullptr)
        wrappedDevice->EndFrameStats();
}

void GfxDeviceClient::SaveStats()
{
    savedStats.CopyCountersFrom(stats);
    SendOrForward(SaveStatsCmd{}, [](GfxDevice& real) { real.SaveStats(); });
}

void GfxDeviceClient::RestoreStats()
{
    stats.CopyCountersFrom(savedStats);
    SendOrForward(RestoreStatsCmd{}, [](GfxDevice& real) { real.RestoreStats(); });
}

void GfxDeviceClient::SynchronizeStats()
{
    if (UsesLiveStream())
    {
        // The copy is taken before the request is sent and nothing waits for an answer, so the
        // counters describe an earlier point in the stream. The gain is that reading them does not
        // stall this thread.
        worker->CopyPublishedStats(stats);
        ThreadedRingBuffer& live = LiveStream();
        PutCommand(live, SynchronizeStatsCmd{});
        live.SubmitWriteData();
    }
    else if (wrappedDevice != nullptr)
        stats.CopyCountersFrom(wrappedDevice->GetFrameStats());
}

void GfxDeviceClient::AddStaticBatchStats(int primitives, int vertices, int objects)
{
    SendToThreadOrForward(AddStaticBatchStatsCmd{{primitives, vertices, objects}},
                          [&](GfxDevice& real) { real.AddStaticBatchStats(primitives, vertices, objects); });
}

void GfxDeviceClient::AddDrawCallStats(int primitives, int vertices, int objects)
{
    SendToThreadOrForward(AddDrawCallStatsCmd{{primitives, vertices, objects}},
                          [&](GfxDevice& real) { real.AddDrawCallStats(primitives, vertices, objects); });
}

void GfxDeviceClient::RecordSetPassCall()
{
    SendToThreadOrForward(RecordSetPassCallCmd{}, [](GfxDevice& real) { real.RecordSetPassCall(); });
}

// ---- recording ----

bool GfxDeviceClient::BeginRecording()
{
    // Lists do not nest: there is a single recording state, and a second begin would mix two lists
    // in it.
    if (recordingDepth != 0)
    {
        ErrorString("A display list is already being recorded");
        return false;
    }
    RecordingState& previous = *currentRecordingState;
    ++recordingDepth;
    isRecording = true;
    currentRecordingState = &recordingStates[1];
    // The list starts with the shader stages active at the call, which is why the previous state
    // is picked up before the switch. The other tracked values start empty.
    memcpy(currentRecordingState->shaderStageActive, previous.shaderStageActive, sizeof(previous.shaderStageActive));
    currentRecordingState->hasSetShaders = false;
    currentRecordingState->stencilRef = 0;
    currentStream = currentRecordingState->stream;
    // Set even in direct mode, where calls would otherwise go to the real device and miss the
    // list.
    serializeCommands = true;
    return true;
}

bool GfxDeviceClient::EndRecording(ThreadedDisplayList** list, const DisplayListValueSource* values)
{
    // Cleared first, so every exit that returns false leaves the caller with null.
    if (list != nullptr)
        *list = nullptr;
    if (recordingDepth == 0)
        return false;
    RecordingState& state = recordingStates[1];
    // Closes the recorded commands with an end marker; it has to go in before the buffer's size is
    // read below.
    PutCommand(*state.stream, EndOfDisplayListCmd{});
    // Must be built before the resets that follow, because it is given the buffer, patches and
    // called lists which they empty. The failure flag is saved before them for the same reason.
    ThreadedDisplayList* recorded = KOVEX_NEW(ThreadedDisplayList, MemLabel::GfxThread)(
        *this, state.stream->GetBuffer(), state.stream->GetCurrentSize(), state);
    const bool failed = state.recordFailed;

    state.stencilRef = 0;
    state.recordFailed = false;
    state.hasSetShaders = false;
    memset(state.shaderStageActive, 0, sizeof(state.shaderStageActive));
    state.stream->ResetPositions();
    for (auto& records : state.patches.records)
        records.clear();
    state.calledLists.clear();

    --recordingDepth;
    isRecording = recordingDepth != 0;
    // Goes back to what the mode and ownership call for: true for a threaded client that does not
    // own the device, false in direct mode or while it does.
    serializeCommands = recordingDepth != 0 || (threaded && ownershipDepth == 0);
    // The live state is restored before the list is called, so the call does not write into the
    // recording stream that has just been reset.
    currentRecordingState = &recordingStates[0];
    currentStream = recordingStates[0].stream;

    if (recorded == nullptr)
        return false;
    // What was recorded has not run yet: it runs now.
    recorded->Call(values);
    if (failed)
    {
        recorded->Release(MemLabel::GfxThread);
        return false;
    }
    // The caller takes over the new list and must release it. Without a list pointer it is
    // released here, once it has been called.
    if (list != nullptr)
        *list = recorded;
    else
        recorded->Release(MemLabel::GfxThread);
    return true;
}

void GfxDeviceClient::FlushCommands()
{
    currentStream->WakeReader();
}

void GfxDeviceClient::CopyBuiltinParams(const GfxDevice& other)
{
    if (&other != this)
        builtinParams = other.GetBuiltinParamValues();
    // The active targets are dropped even when other is this client. With a count of 0 and no
    // depth surface, Clear has nothing to mark until new targets are set.
    for (ClientRenderSurface*& surface : activeColorSurfaces)
        surface = nullptr;
    activeDepthSurface = nullptr;
    activeColorCount = 0;
}

DynamicVBO* GfxDeviceClient::CreateDynamicVBO()
{
    // Built on the client in both modes, so its work takes the same stream or direct path as other
    // calls.
    return KOVEX_NEW(ThreadedDynamicVBO, MemLabel::GfxDevice)(*this);
}
