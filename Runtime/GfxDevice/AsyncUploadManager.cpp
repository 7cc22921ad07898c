/*
 * Moves texture data from disk to the graphics device in stages, driven by ProcessUploads.
 * QueueRequest puts a request on the pending queue, and StartReads gives it a block of the ring
 * buffer and a slot and starts the read. CompleteReads takes finished slots in the order they were
 * started, runs a conversion job where one is needed and passes the request to the ready queue.
 * Upload hands the data to the device, releases the block and returns the request to the pool. The
 * counters queuedRequests, issuedReads and completedUploads decide when the ring may be replaced
 * or dropped.
 */
#include "Runtime/GfxDevice/AsyncUploadManager.h"

#include <cstring>

#include "Runtime/Core/Jobs/JobSystem.h"
#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Memory/MemoryMacros.h"
#include "Runtime/Core/Pools/QueueNodePool.h"
#include "Runtime/Core/Threads/LockFreeQueue.h"
#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "platform/system/MonotonicClock.h"

// completedCount is not among the fields reset, so it goes on counting across reuses of the same
// request. sliceCount starts at 1 because StartReads multiplies sliceSize by it, and 0 would leave
// the slice data out of the read.
void AsyncUploadRequest::ResetForReuse()
{
    primaryTexture = secondaryTexture = 0;
    sliceSize = 0;
    sliceCount = 1;
    width = height = format = 0;
    mipCount = 1;
    uploadFlags = 0;
    colorSpace = 0;
    flags = 0;
    mipBias = 0;
    formatExtraBytes = 0;
    data = nullptr;
    separateCopy = nullptr;
    conversion[0] = conversion[1] = AsyncUploadConversionTarget();
    convert = nullptr;
    path = "";
    fileOffset = 0;
    textureName = "";
    ringBytes = 0;
    // A stale conversionScheduled would make CompleteReads skip the new job and go by the old
    // fence.
    conversionFence.Clear();
    conversionScheduled = false;
}

// One shared, writable table. An entry left null makes Upload use its own default for that kind of
// texture.
AsyncUploadTextureOps& GetAsyncUploadTextureOps()
{
    static AsyncUploadTextureOps ops;
    return ops;
}

struct AsyncUploadManager::Queue
{
    // Must stay declared before queue: members are initialised in this order, and queue takes its
    // dummy node from nodes.
    QueueNodePool nodes{kAsyncUploadSlotCount, MemLabel::GfxDevice};
    LockFreeQueue queue{nodes.GetNode()};

    // Gives back the nodes still queued and then the dummy. The requests they carry are not
    // deleted here, since the Pool owns them.
    ~Queue()
    {
        while (LockFreeQueueNode* node = queue.Dequeue())
            nodes.ReturnNode(node);
        nodes.ReturnNode(queue.GetDummy());
    }
    void Push(AsyncUploadRequest* request)
    {
        LockFreeQueueNode* node = nodes.GetNode();
        LockFreeQueueNodeSetPayload(node, 0, request);
        queue.Enqueue(node);
    }
    AsyncUploadRequest* Pop()
    {
        LockFreeQueueNode* node = queue.Dequeue();
        if (node == nullptr)
            return nullptr;
        // The payload is read before the node goes back, because a returned node can be taken and
        // overwritten by another Push.
        AsyncUploadRequest* request = static_cast<AsyncUploadRequest*>(LockFreeQueueNodeGetPayload(node, 0));
        nodes.ReturnNode(node);
        return request;
    }
};

// all owns the requests, in use or not, and deletes them at the end; free lists those that may be
// handed out. The mutex guards both lists while requests are acquired and released.
struct AsyncUploadManager::Pool
{
    Mutex mutex;
    dynamic_array<AsyncUploadRequest*> free{MemLabel::GfxDevice};
    dynamic_array<AsyncUploadRequest*> all{MemLabel::GfxDevice};

    ~Pool()
    {
        for (AsyncUploadRequest* request : all)
            KOVEX_DELETE(request, MemLabel::GfxDevice);
    }
};

AsyncUploadManager::AsyncUploadManager()
{
    pendingQueue = KOVEX_NEW(Queue, MemLabel::GfxDevice)();
    readyQueue = KOVEX_NEW(Queue, MemLabel::GfxDevice)();
    requestPool = KOVEX_NEW(Pool, MemLabel::GfxDevice)();
    for (uint32_t i = 0; i < kAsyncUploadSlotCount; ++i)
    {
        AsyncUploadRequest* request = KOVEX_NEW(AsyncUploadRequest, MemLabel::GfxDevice)();
        requestPool->all.push_back(request);
        requestPool->free.push_back(request);
    }
}

AsyncUploadManager::~AsyncUploadManager()
{
    WaitForReads();
    KOVEX_DELETE(pendingQueue, MemLabel::GfxDevice);
    KOVEX_DELETE(readyQueue, MemLabel::GfxDevice);
    KOVEX_DELETE(requestPool, MemLabel::GfxDevice);
    FreeRing();
}

// Takes the most recently released request or, when none is free, makes another, so the requests
// made by the constructor are no upper limit. Returns null when that allocation fails.
AsyncUploadRequest* AsyncUploadManager::AcquireRequest()
{
    Mutex::AutoLock lock(requestPool->mutex);
    AsyncUploadRequest* request;
    if (!requestPool->free.empty())
    {
        request = requestPool->free.back();
        requestPool->free.pop_back();
    }
    else
    {
        request = KOVEX_NEW(AsyncUploadRequest, MemLabel::GfxDevice)();
        if (request == nullptr)
            return nullptr;
        requestPool->all.push_back(request);
    }
    request->ResetForReuse();
    return request;
}

// The request must not be released twice: it would be in the free list twice and be handed to two
// callers.
void AsyncUploadManager::ReleaseRequest(AsyncUploadRequest* request)
{
    Mutex::AutoLock lock(requestPool->mutex);
    requestPool->free.push_back(request);
}

// Ignores null, so a failed AcquireRequest can be passed straight on. The count tells Resize that
// there is work waiting which has not been issued.
void AsyncUploadManager::QueueRequest(AsyncUploadRequest* request)
{
    if (request == nullptr)
        return;
    pendingQueue->Push(request);
    queuedRequests.fetch_add(1);
}

AsyncUploadRequest* AsyncUploadManager::PopPending()
{
    return pendingQueue->Pop();
}

AsyncUploadRequest* AsyncUploadManager::PopReady()
{
    return readyQueue->Pop();
}

// The command of a slot that is not in use is not looked at; such a slot counts as idle.
int AsyncUploadManager::SlotStatus(const Slot& slot) const
{
    return slot.inUse ? slot.command.status.load() : kAsyncReadIdle;
}

void AsyncUploadManager::ConversionJob(void* userData)
{
    AsyncUploadRequest* request = static_cast<AsyncUploadRequest*>(userData);
    if (request->convert != nullptr)
        request->convert(*request);
}

// One step of the whole pipeline. Uploading comes before Resize because finished uploads are what
// lets the ring be replaced, and Resize comes before StartReads so that new reads go into the new
// ring.
void AsyncUploadManager::ProcessUploads(GfxDevice& device, int timeSliceMS, int bufferSizeMB)
{
    const double start = GetTimeSinceStartup();
    CompleteReads();
    const double budget = timeSliceMS / 1000.0;
    // The time is checked between uploads, not during one, so a single large texture can overrun
    // the budget. A 2 ms slice gives 0.002 s; a slice of 0 uploads nothing, while reads are still
    // completed and started.
    while (GetTimeSinceStartup() - start < budget)
    {
        AsyncUploadRequest* request = PopReady();
        if (request == nullptr)
            break;
        Upload(device, request);
    }
    Resize(bufferSizeMB);
    StartReads();
}

// Walks the slots from completeIndex, at most once round, and stops at the first one that is not
// finished. A read that finishes early therefore waits for those started before it.
void AsyncUploadManager::CompleteReads()
{
    for (uint32_t n = 0; n < kAsyncUploadSlotCount; ++n)
    {
        Slot& slot = slots[completeIndex];
        const int status = SlotStatus(slot);
        if (status == kAsyncReadComplete)
        {
            AsyncUploadRequest* request = slot.request;
            if (request->NeedsConversion())
            {
                if (!request->conversionScheduled)
                {
                    // The slot stays in use with its status complete until the fence is done, so
                    // later calls come back here; the flag keeps them from scheduling the job a
                    // second time.
                    ScheduleJob(request->conversionFence, ConversionJob, request);
                    request->conversionScheduled = true;
                }
                // Uploads keep their order: a later request waits for this one.
                if (!IsFenceDone(request->conversionFence))
                    return;
            }
            readyQueue->Push(request);
        }
        else if (status == kAsyncReadFailed)
        {
            AsyncUploadRequest* request = slot.request;
            RingFree(request->ringBytes);
            request->ringBytes = 0;
            if (request->conversionScheduled)
                SyncFence(request->conversionFence);
            ConsolePrint("async texture load: failed to load %s from %s\n", request->textureName.c_str(),
                         request->path.c_str());
            Finish(request);
        }
        else
        {
            return;
        }
        // Reached for complete and for failed reads. The slot is made idle before completeIndex
        // moves on, so StartReads can use it again when startIndex comes round.
        slot.inUse = false;
        slot.request = nullptr;
        slot.command.status.store(kAsyncReadIdle);
        completeIndex = (completeIndex + 1) % kAsyncUploadSlotCount;
    }
}

// The request goes back to the pool here and may be reused at once, so callers must not touch it
// afterwards.
void AsyncUploadManager::Finish(AsyncUploadRequest* request)
{
    ++completedUploads;
    request->completedCount.fetch_add(1);
    ReleaseRequest(request);
}

namespace
{
// Returns true whatever the device does, so a failed 2D upload can be reported only by an
// installed upload2D.
bool DefaultUpload2D(GfxDevice& device, TextureID texture, const uint8_t* data, const AsyncUploadRequest& request,
                     int width, int height, int format)
{
    device.UploadTexture2D(texture, 2, data, static_cast<size_t>(request.sliceSize) * request.sliceCount, width, height,
                           format, request.mipCount, request.uploadFlags, request.colorSpace);
    return true;
}

bool DefaultUploadCube(GfxDevice& device, TextureID texture, const uint8_t* data, const AsyncUploadRequest& request)
{
    device.UploadTextureCube(texture, data, static_cast<size_t>(request.sliceSize) * request.sliceCount,
                             request.sliceSize, request.width, request.format, request.mipCount, request.uploadFlags,
                             request.colorSpace);
    return true;
}

// The settings are packed into flags and cut out by shift and mask: three bits for the filter, two
// for the wrap mode, six from bit 8 and two for the colour space.
void SetSamplerParams(GfxDevice& device, TextureID texture, int dimension, const AsyncUploadRequest& request)
{
    const uint32_t f = request.flags;
    device.SetTextureParams(texture, dimension, (f >> kAsyncUploadFilterShift) & 7u, (f >> kAsyncUploadWrapShift) & 3u,
                            (f >> 8) & 0x3Fu, request.mipBias, (f & kAsyncUploadMipMapFlag) != 0,
                            (f >> kAsyncUploadColorSpaceShift) & 3u);
}
}

// Sends one request's data to its texture or textures and then gives up what the request holds:
// its separate copy, its ring bytes and finally the request itself.
void AsyncUploadManager::Upload(GfxDevice& device, AsyncUploadRequest* request)
{
    // The job writes the conversion targets that are uploaded below, so it has to be finished
    // first.
    if (request->conversionScheduled)
        SyncFence(request->conversionFence);
    const AsyncUploadTextureOps& ops = GetAsyncUploadTextureOps();
    auto upload2D = ops.upload2D != nullptr ? ops.upload2D : DefaultUpload2D;
    auto uploadCube = ops.uploadCube != nullptr ? ops.uploadCube : DefaultUploadCube;
    const bool secondary = (request->flags & kAsyncUploadAlsoSecondary) != 0;
    bool ok = false;
    switch (request->UploadKind())
    {
    case kAsyncUploadKind2D:
        if (!request->NeedsConversion())
        {
            // A separate copy, when there is one, takes the place of the bytes in the ring.
            const uint8_t* data = request->separateCopy != nullptr ? request->separateCopy : request->data;
            ok = upload2D(device, request->primaryTexture, data, *request, request->width, request->height,
                          request->format);
            SetSamplerParams(device, request->primaryTexture, 2, *request);
            if (secondary)
            {
                // The call stands before && ok so that the second texture is uploaded even when
                // the first failed; with ok in front, && would skip it.
                ok = upload2D(device, request->secondaryTexture, data, *request, request->width, request->height,
                              request->format) &&
                     ok;
                SetSamplerParams(device, request->secondaryTexture, 2, *request);
            }
        }
        else
        {
            const AsyncUploadConversionTarget& first = request->conversion[0];
            const AsyncUploadConversionTarget& second = request->conversion[1];
            // Class 6 sends the first conversion target to the primary texture. For the other
            // classes the primary gets the second target, and the first goes to the secondary
            // texture if the flag asks for it.
            if (request->TextureClass() == 6)
            {
                ok = upload2D(device, request->primaryTexture, first.data, *request, first.width, first.height,
                              first.format);
            }
            else
            {
                ok = upload2D(device, request->primaryTexture, second.data, *request, second.width, second.height,
                              second.format);
                if (secondary)
                    ok = upload2D(device, request->secondaryTexture, first.data, *request, first.width, first.height,
                                  first.format) &&
                         ok;
            }
            SetSamplerParams(device, request->primaryTexture, 2, *request);
        }
        break;
    case kAsyncUploadKindCube:
        ok = uploadCube(device, request->primaryTexture,
                        request->separateCopy != nullptr ? request->separateCopy : request->data, *request);
        SetSamplerParams(device, request->primaryTexture, 4, *request);
        break;
    default:
        ok = false;
        break;
    }
    // The request owns separateCopy, which must therefore come from TempJobAlloc. It is freed
    // after the last upload that reads it.
    KOVEX_FREE(MemLabel::TempJobAlloc, request->separateCopy);
    request->separateCopy = nullptr;
    if (!ok)
        ErrorString("AsyncResourceUpload failed.");
    if (!request->textureName.empty())
        device.SetTextureName(request->primaryTexture, request->textureName.c_str());
    // Comes after the upload calls, because StartReads may give released bytes to the next read.
    RingFree(request->ringBytes);
    request->ringBytes = 0;
    Finish(request);
}

// Besides freeing the memory it clears the positions and the wrap count, which mean nothing for
// another buffer.
void AsyncUploadManager::FreeRing()
{
    if (ring.data != nullptr)
        KOVEX_FREE(MemLabel::GfxDevice, ring.data);
    ring.data = nullptr;
    ring.capacity = 0;
    ring.write = 0;
    ring.read = 0;
    ring.wrapCount = 0;
    ring.endOfData = 0;
}

// Frees the ring when there is no work left, or replaces it with a larger one when requiredSize
// has grown. A ring is not shrunk while requests are waiting.
void AsyncUploadManager::Resize(int bufferSizeMB)
{
    // Reads, conversions and uploads hold pointers into the ring, so it is left as it is while the
    // two counts differ.
    if (issuedReads != completedUploads)
        return;
    uint32_t expected = issuedReads;
    // Equal counts mean that nothing is queued beyond what was issued. Comparing and clearing in
    // one atomic step keeps a QueueRequest that lands at this moment from being lost from the
    // count; the exchange then fails and the ring stays.
    if (queuedRequests.compare_exchange_strong(expected, 0))
    {
        FreeRing();
        ringCapacity = 0;
        requiredSize = 0;
        issuedReads = 0;
        completedUploads = 0;
        return;
    }
    const int64_t asked = static_cast<int64_t>(bufferSizeMB > 0 ? bufferSizeMB : 0) << 20;
    // requiredSize only grows here, so a smaller setting does not undo the size a large request
    // asked for. 0x40000000 bytes is the upper limit.
    if (asked > requiredSize)
        requiredSize = static_cast<int32_t>(asked > 0x40000000 ? 0x40000000 : asked);
    if (ringCapacity >= requiredSize)
        return;
    // Rounds up to a power of two: 5000000 bytes give a ring of 8388608. ringCapacity keeps the
    // unrounded 5000000, the number the test above compares.
    uint32_t capacity = 1;
    while (capacity < static_cast<uint32_t>(requiredSize))
        capacity <<= 1;
    uint8_t* data = static_cast<uint8_t*>(KOVEX_MALLOC_ALIGNED(MemLabel::GfxDevice, capacity, 16));
    // The old ring is freed only after this test, so a failed allocation leaves it usable.
    if (data == nullptr)
        return;
    FreeRing();
    ring.data = data;
    ring.capacity = capacity;
    ringCapacity = requiredSize;
    if (peakCapacity < ringCapacity)
        peakCapacity = ringCapacity;
}

// Returns one unbroken block of n bytes, or null when there is no room. With capacity 100, write
// 80 and read 40, a request for 30 does not fit in the last 20 bytes, so endOfData becomes 80, the
// block starts at 0 and write becomes 30.
uint8_t* AsyncUploadManager::RingAllocate(uint32_t n)
{
    const uint32_t c = ring.capacity;
    uint32_t w = ring.write.load();
    const uint32_t r = ring.read.load();
    if (ring.wrapCount.load() == 0 && w == r && w != 0)
    {
        // Empty: start again at the front.
        ring.write = ring.read = 0;
        w = 0;
    }
    uint32_t at = w;
    if (ring.wrapCount.load() == 1)
    {
        // While wrapped, the free part lies between write and read. One byte stays unused so that
        // write cannot catch up with read: with write 30 and read 40, at most 9 bytes are given
        // out.
        const uint32_t span = w < r ? r - w - 1 : 0;
        if (span < n)
            return nullptr;
    }
    else if (c - w < n)
    {
        // Wrapping needs n to be smaller than read, for the same reason. With write at 0 the whole
        // ring was already too small, and going back to the front would gain nothing.
        if (w == 0 || n >= ring.read.load())
            return nullptr;
        ring.endOfData = w;
        ring.write = 0;
        ring.wrapCount.fetch_add(1);
        at = 0;
    }
    ring.write.fetch_add(n);
    return ring.data + at;
}

// Moves read on by a byte count and does not know which block is meant. When read reaches
// endOfData, the tail skipped by the wrap is passed over: in the example of RingAllocate, freeing
// 40 bytes takes read from 40 to 80, then to 0, and the wrap ends.
void AsyncUploadManager::RingFree(uint32_t n)
{
    if (n == 0)
        return;
    const uint32_t read = ring.read.fetch_add(n) + n;
    if (ring.wrapCount.load() > 0 && read == ring.endOfData)
    {
        ring.read = 0;
        ring.wrapCount.fetch_sub(1);
    }
}

// Starts reads until the pending queue is empty, the next slot is busy or the ring is full. In the
// last two cases the request is parked in stalledRequest, which is tried before the queue next
// time, so requests keep their order.
void AsyncUploadManager::StartReads()
{
    while (ring.data != nullptr)
    {
        AsyncUploadRequest* request = stalledRequest;
        stalledRequest = nullptr;
        if (request == nullptr)
            request = PopPending();
        if (request == nullptr)
            return;
        Slot& slot = slots[startIndex];
        if (SlotStatus(slot) != kAsyncReadIdle)
        {
            stalledRequest = request;
            return;
        }
        // Computed in 64 bits, so that the limit below is tested on the real size and not on a
        // wrapped one.
        const uint64_t mainBytes =
            static_cast<uint64_t>(request->sliceSize) * request->sliceCount + request->formatExtraBytes;
        uint64_t bytes = mainBytes;
        if (request->NeedsConversion())
            bytes += static_cast<uint64_t>(request->conversion[0].size) + request->conversion[1].size;
        // Sizes are rounded up to a multiple of four, so block starts stay multiples of four. A
        // main part of 1000 bytes with conversion targets of 500 and 301 makes 1801, rounded to
        // 1804.
        bytes = (bytes + 3) & ~static_cast<uint64_t>(3);
        if (bytes > 0x40000000u)
        {
            // More than any ring is made for: the request cannot be read.
            ErrorString("AsyncResourceUpload failed.");
            Finish(request);
            continue;
        }
        // Remembers the size of a request too big for the present ring. If RingAllocate then
        // fails, the request stalls until Resize can build a ring that holds it.
        if (bytes >= static_cast<uint64_t>(ringCapacity) && static_cast<int64_t>(bytes) > requiredSize)
            requiredSize = static_cast<int32_t>(bytes);
        uint8_t* at = RingAllocate(static_cast<uint32_t>(bytes));
        if (at == nullptr)
        {
            stalledRequest = request;
            return;
        }
        request->data = at;
        request->ringBytes = static_cast<uint32_t>(bytes);
        if (request->NeedsConversion())
        {
            // The block holds the file data first, then the two conversion targets. In the example
            // with 1000, 500 and 301 bytes, the targets start at 1000 and 1500.
            request->conversion[0].data = at + mainBytes;
            request->conversion[1].data = at + mainBytes + request->conversion[0].size;
        }
        slot.request = request;
        slot.inUse = true;
        slot.command.path = request->path;
        slot.command.buffer = at;
        // Only the main part comes from the file; the rest of the block is room for the conversion
        // job.
        slot.command.size = mainBytes;
        slot.command.offset = request->fileOffset;
        slot.command.operation = kAsyncReadOperationRead;
        ++issuedReads;
        startIndex = (startIndex + 1) % kAsyncUploadSlotCount;
        // Comes last, when the slot and the request are completely filled in, since the read may
        // start writing into the buffer from here on.
        AsyncReadManager::Request(slot.command);
    }
}

// Waits for the reads but does not complete them: slots stay in use and requests stay with them.
// The destructor calls it before freeing the ring, which the reads write into.
void AsyncUploadManager::WaitForReads()
{
    for (Slot& slot : slots)
        if (slot.inUse)
            AsyncReadManager::WaitForRequest(slot.command);
}

namespace
{
AsyncUploadManager* g_AsyncUploadManager = nullptr;
}

// Creates the manager on first use. InitializeAsyncUploadManager calls this just to have that
// happen at a chosen time.
AsyncUploadManager& GetAsyncUploadManager()
{
    if (g_AsyncUploadManager == nullptr)
        g_AsyncUploadManager = KOVEX_NEW(AsyncUploadManager, MemLabel::Default)();
    return *g_AsyncUploadManager;
}

void InitializeAsyncUploadManager()
{
    GetAsyncUploadManager();
}

// The pointer is cleared so that a later GetAsyncUploadManager makes a new manager and does not
// return the deleted one.
void CleanupAsyncUploadManager()
{
    KOVEX_DELETE(g_AsyncUploadManager, MemLabel::Default);
    g_AsyncUploadManager = nullptr;
}

AsyncUploadQualitySource& GetAsyncUploadQualitySource()
{
    static AsyncUploadQualitySource source;
    return source;
}

// Without a device nothing is processed and queued requests stay queued. When the source has no
// callbacks set, the values are 2 ms and 4 MB.
void ProcessAsyncUploadsFromQualitySettings()
{
    GfxDevice* device = GetUncheckedGfxDevice();
    if (device == nullptr)
        return;
    const AsyncUploadQualitySource& quality = GetAsyncUploadQualitySource();
    device->ProcessAsyncUploads(quality.timeSliceMS != nullptr ? quality.timeSliceMS() : 2,
                                quality.bufferSizeMB != nullptr ? quality.bufferSizeMB() : 4);
}
