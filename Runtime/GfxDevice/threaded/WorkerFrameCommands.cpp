// The worker's handlers of the commands that pace it: frames and presents,
// fences, answered requests, the device handed between threads, markers and
// displays; immediate mode and read-back; display lists called and ended.
#include <atomic>
#include <cstring>

#include "Runtime/Core/Threads/ThreadedRingBuffer.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/threaded/CommandRecords.h"
#include "Runtime/GfxDevice/threaded/CommandStreamIO.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"
#include "Runtime/GfxDevice/threaded/ThreadedDisplayList.h"

using namespace gfxstream;

// Runs one command of the frame group. Where a case answers, the answer is its last step, so that
// a client waiting for it finds the device's work already done.
void GfxDeviceWorker::RunFrameCommand(uint32_t id, ThreadedRingBuffer& reader)
{
    GfxDevice& device = *realDevice;
    switch (id)
    {
    case BeginFrameCmd::kId:
        device.BeginFrame();
        break;
    case EndFrameCmd::kId:
        device.EndFrame();
        break;
    case PresentCmd::kId:
        RunPresent(reader);
        break;
    case FinishRenderingCmd::kId:
        device.FinishRendering();
        Answer(reader);
        break;
    case QuitCmd::kId:
        // The flag is set before the answer goes out, so that the reply cannot arrive ahead of it.
        quit = true;
        Answer(reader);
        break;
    case TakeDeviceCmd::kId:
        // The device is taken for this thread and the change noted before the answer, so the
        // client does not go on while the handover is half done.
        device.AcquireThreadOwnership();
        SetRealGfxDeviceThreadOwnership();
        Answer(reader);
        break;
    case GiveDeviceBackCmd::kId:
        // Ownership is given up before the answer. The other way round, the client could try to
        // take the device while this thread still held it.
        device.ReleaseThreadOwnership();
        Answer(reader);
        break;
    case SetActiveContextCmd::kId:
        device.SetActiveContext(GetCommand<SetActiveContextCmd>(reader).value);
        Answer(reader);
        break;
    case InsertCPUFenceCmd::kId:
        // The order matters: the ring's room is given back first, then the fence is counted, then
        // the waiter is woken. A woken client thus finds the count already raised, and an acquire
        // load that sees the new count also sees what the worker wrote before it.
        reader.ReleaseReadData();
        completedFences.fetch_add(1, std::memory_order_release);
        fenceSemaphore.Signal();
        break;
    case InsertCustomMarkerCmd::kId:
        device.InsertCustomMarker(GetCommand<InsertCustomMarkerCmd>(reader).value);
        break;
    case InsertCustomMarkerCallbackCmd::kId:
    {
        const InsertCustomMarkerCallbackCmd c = GetCommand<InsertCustomMarkerCallbackCmd>(reader);
        device.InsertCustomMarkerCallback(c.callback, c.eventID);
        break;
    }
    case SetActiveDisplayCmd::kId:
        device.SetActiveDisplay(GetCommand<SetActiveDisplayCmd>(reader).value);
        break;
    case SetStereoTargetCmd::kId:
        device.SetStereoTarget(GetCommand<SetStereoTargetCmd>(reader).value);
        break;
    case ForwardToVRDeviceACmd::kId:
        device.ForwardToVRDeviceA(GetCommand<ForwardToVRDeviceACmd>(reader).value);
        break;
    case ForwardToVRDeviceBCmd::kId:
        device.ForwardToVRDeviceB(GetCommand<ForwardToVRDeviceBCmd>(reader).value);
        break;
    case ForwardToVRDeviceCCmd::kId:
        device.ForwardToVRDeviceC(GetCommand<ForwardToVRDeviceCCmd>(reader).value);
        break;
    case ProcessAsyncUploadsCmd::kId:
    {
        const ProcessAsyncUploadsCmd c = GetCommand<ProcessAsyncUploadsCmd>(reader);
        device.ProcessAsyncUploads(c.first, c.second);
        break;
    }
    case WaitForAsyncUploadCmd::kId:
    {
        const WaitForAsyncUploadCmd c = GetCommand<WaitForAsyncUploadCmd>(reader);
        device.WaitForAsyncUpload(c.unused, c.request, int(c.expectedCount), c.bufferSize);
        break;
    }
    }
}

// Only a present the client waits for asks for the signal.
void GfxDeviceWorker::RunPresent(ThreadedRingBuffer& reader)
{
    // The arguments record is in the stream only when hasArguments is set, so it is read only
    // then; reading it regardless would consume part of the next command.
    const PresentCmd c = GetCommand<PresentCmd>(reader);
    if (c.hasArguments != 0)
        realDevice->PresentFrame(GetRecordOf<PresentArguments>(reader, false).frameInfo);
    else
        realDevice->PresentToScreen();
    // The room is given back before the signal, so a client woken by it does not have to wait for
    // this command's bytes.
    reader.ReleaseReadData();
    if (c.signalWhenDone != 0)
        presentSemaphore.Signal();
}

// Immediate mode calls are passed on one by one in stream order, which keeps normals, colours and
// texture coordinates ahead of the vertex they were set for. The two read-back commands answer, as
// they write into memory the client named.
void GfxDeviceWorker::RunImmediateCommand(uint32_t id, ThreadedRingBuffer& reader)
{
    GfxDevice& device = *realDevice;
    switch (id)
    {
    case ImmediateVertexCmd::kId:
    {
        const Vector3f v = GetCommand<ImmediateVertexCmd>(reader).value;
        device.ImmediateVertex(v.x, v.y, v.z);
        break;
    }
    case ImmediateNormalCmd::kId:
    {
        const Vector3f v = GetCommand<ImmediateNormalCmd>(reader).value;
        device.ImmediateNormal(v.x, v.y, v.z);
        break;
    }
    case ImmediateTexCoordAllCmd::kId:
    {
        const Vector3f v = GetCommand<ImmediateTexCoordAllCmd>(reader).value;
        device.ImmediateTexCoordAll(v.x, v.y, v.z);
        break;
    }
    case ImmediateColorCmd::kId:
    {
        const Vector4f v = GetCommand<ImmediateColorCmd>(reader).value;
        device.ImmediateColor(v.x, v.y, v.z, v.w);
        break;
    }
    case ImmediateTexCoordCmd::kId:
    {
        const ImmediateTexCoordCmd c = GetCommand<ImmediateTexCoordCmd>(reader);
        device.ImmediateTexCoord(c.unit, c.value.x, c.value.y, c.value.z);
        break;
    }
    case ImmediateBeginCmd::kId:
    {
        const ImmediateBeginCmd c = GetCommand<ImmediateBeginCmd>(reader);
        // The channels are copied into a local that outlives the call. Without a record the device
        // gets null instead of a default set, so it can tell the two cases apart.
        ChannelAssigns channels;
        if (c.hasChannels != 0)
            channels = GetRecordOf<ChannelAssigns>(reader, false);
        device.ImmediateBegin(c.primitive, c.hasChannels != 0 ? &channels : nullptr);
        break;
    }
    case ImmediateEndCmd::kId:
        device.ImmediateEnd();
        break;
    case CaptureScreenshotCmd::kId:
    {
        // The result is written through the client's pointer before the answer, because the client
        // may read it, or let its storage go, as soon as the answer arrives.
        const CaptureScreenshotCmd c = GetCommand<CaptureScreenshotCmd>(reader);
        *c.result = device.CaptureScreenshot(c.x, c.y, c.width, c.height, c.destination);
        Answer(reader);
        break;
    }
    case ReadbackImageCmd::kId:
    {
        // The image is reached through a pointer as well, so it has to stay in place until the
        // answer.
        const ReadbackImageCmd c = GetCommand<ReadbackImageCmd>(reader);
        *c.result = device.ReadbackImage(*c.image, c.x, c.y, c.width, c.height, c.destX, c.destY);
        Answer(reader);
        break;
    }
    }
}

// The end command sits in a list's own commands and returns to whatever was being read before; the
// other command starts a list.
void GfxDeviceWorker::RunDisplayListCommand(uint32_t id, ThreadedRingBuffer& reader)
{
    if (id == EndOfDisplayListCmd::kId)
    {
        PopDisplayList();
        return;
    }
    // The list's patch values follow, kind by kind; they are applied before
    // its commands run from its own buffer.
    ThreadedDisplayList* list = GetCommand<CallDisplayListCmd>(reader).value;
    // A kind without patches has no record in the stream and its pointer stays null. With counts
    // of 3, 0 and 2 for the first three kinds, records are read for the first and the third only.
    const uint8_t* values[GpuProgramPatchInfo::kKindCount] = {};
    for (int kind = 0; kind < GpuProgramPatchInfo::kKindCount; ++kind)
    {
        const size_t count = list->GetPatches().records[kind].size();
        if (count != 0)
            values[kind] = static_cast<const uint8_t*>(
                GetRecord(reader, count * ThreadedDisplayList::kPatchValueSize[kind], false));
    }
    // The values still point into the reader's memory, so they have to be applied before that
    // memory is released.
    list->ApplyPatchValues(values);
    reader.ReleaseReadData();
    PushDisplayList(list, depth > 0);
}
