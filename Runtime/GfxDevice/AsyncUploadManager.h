// Asynchronous texture upload: requests name the file, offset and size of a
// texture's pixel data; the manager reads them on the read thread into a
// ring buffer, converts them on a job when asked, and uploads them on the
// main thread within a time slice per frame.
#pragma once

#include <atomic>
#include <cstdint>

#include "Runtime/Core/Jobs/JobTypes.h"
#include "Runtime/Core/Strings/EngineString.h"
#include "Runtime/Files/AsyncRead/AsyncReadManager.h"
#include "Runtime/GfxDevice/Base/GfxDeviceTypes.h"

class GfxDevice;

enum : uint32_t
{
    kAsyncUploadMipCountMask = 0xFF,
    kAsyncUploadKindShift = 14,
    kAsyncUploadKindMask = 0xF << 14,
    kAsyncUploadKind2D = 2,
    kAsyncUploadKindCube = 4,
    kAsyncUploadClassShift = 18,
    kAsyncUploadFilterShift = 22,
    kAsyncUploadWrapShift = 25,
    kAsyncUploadColorSpaceShift = 27,
    kAsyncUploadNeedsConversion = 1u << 29,
    kAsyncUploadAlsoSecondary = 1u << 30,
    kAsyncUploadMipMapFlag = 1u << 31,
    kAsyncUploadSlotCount = 32,
};

struct AsyncUploadConversionTarget
{
    uint8_t* data = nullptr;
    uint32_t size = 0;
    int32_t width = 0;
    int32_t height = 0;
    int32_t format = 0;
};

class AsyncUploadRequest
{
public:
    TextureID primaryTexture = 0;
    TextureID secondaryTexture = 0;
    uint32_t sliceSize = 0;
    uint32_t sliceCount = 1;
    int32_t width = 0;
    int32_t height = 0;
    int32_t format = 0;
    int32_t mipCount = 1;
    uint32_t uploadFlags = 0;
    int32_t colorSpace = 0;
    uint32_t flags = 0;
    float mipBias = 0;
    // Extra bytes the format needs after its slices.
    uint32_t formatExtraBytes = 0;
    uint8_t* data = nullptr;
    uint8_t* separateCopy = nullptr;
    AsyncUploadConversionTarget conversion[2];
    // Runs on a worker when the request needs conversion: fills the targets
    // from data.
    void (*convert)(AsyncUploadRequest& request) = nullptr;
    EngineString path;
    uint64_t fileOffset = 0;
    EngineString textureName;
    std::atomic<int32_t> completedCount{0};
    uint32_t ringBytes = 0;
    JobFence conversionFence;
    bool conversionScheduled = false;

    int UploadKind() const { return (flags & kAsyncUploadKindMask) >> kAsyncUploadKindShift; }
    int TextureClass() const { return (flags >> kAsyncUploadClassShift) & 0xF; }
    bool NeedsConversion() const { return (flags & kAsyncUploadNeedsConversion) != 0; }
    void ResetForReuse();
};

// The texture subsystem's upload operations; without them the device's own
// upload slots are called directly.
struct AsyncUploadTextureOps
{
    bool (*upload2D)(GfxDevice& device, TextureID texture, const uint8_t* data, const AsyncUploadRequest& request,
                     int width, int height, int format) = nullptr;
    bool (*uploadCube)(GfxDevice& device, TextureID texture, const uint8_t* data,
                       const AsyncUploadRequest& request) = nullptr;
};
AsyncUploadTextureOps& GetAsyncUploadTextureOps();

class AsyncUploadManager
{
public:
    AsyncUploadManager();
    ~AsyncUploadManager();
    AsyncUploadManager(const AsyncUploadManager&) = delete;
    AsyncUploadManager& operator=(const AsyncUploadManager&) = delete;

    AsyncUploadRequest* AcquireRequest();
    void QueueRequest(AsyncUploadRequest* request);
    void ProcessUploads(GfxDevice& device, int timeSliceMS, int bufferSizeMB);
    bool IsRequestPending(const AsyncUploadRequest* request, int expectedCount) const
    {
        return request->completedCount.load() == expectedCount;
    }

    int32_t GetRingCapacity() const { return ringCapacity; }
    int32_t GetRingBufferSize() const { return static_cast<int32_t>(ring.capacity); }
    int32_t GetPeakCapacity() const { return peakCapacity; }
    uint32_t GetIssuedReads() const { return issuedReads; }
    uint32_t GetCompletedUploads() const { return completedUploads; }
    bool HasStalledRequest() const { return stalledRequest != nullptr; }
    // Waits for every read in flight (tests, shut-down).
    void WaitForReads();

private:
    struct Ring
    {
        uint8_t* data = nullptr;
        uint32_t capacity = 0;
        std::atomic<uint32_t> write{0};
        std::atomic<uint32_t> read{0};
        std::atomic<int32_t> wrapCount{0};
        uint32_t endOfData = 0;
    };
    struct Slot
    {
        AsyncReadCommand command;
        AsyncUploadRequest* request = nullptr;
        bool inUse = false;
    };

    int SlotStatus(const Slot& slot) const;
    void CompleteReads();
    void Upload(GfxDevice& device, AsyncUploadRequest* request);
    void Finish(AsyncUploadRequest* request);
    void Resize(int bufferSizeMB);
    void StartReads();
    uint8_t* RingAllocate(uint32_t bytes);
    void RingFree(uint32_t bytes);
    void FreeRing();
    AsyncUploadRequest* PopPending();
    AsyncUploadRequest* PopReady();
    void ReleaseRequest(AsyncUploadRequest* request);
    static void ConversionJob(void* request);

    uint32_t issuedReads = 0;
    uint32_t completedUploads = 0;
    std::atomic<uint32_t> queuedRequests{0};
    int32_t ringCapacity = 0;
    int32_t requiredSize = 0;
    int32_t completeIndex = 0;
    int32_t startIndex = 0;
    int32_t peakCapacity = 0;
    struct Queue;
    Queue* pendingQueue;
    Queue* readyQueue;
    AsyncUploadRequest* stalledRequest = nullptr;
    Slot slots[kAsyncUploadSlotCount];
    Ring ring;
    struct Pool;
    Pool* requestPool;
};

AsyncUploadManager& GetAsyncUploadManager();
// Creates and destroys the process's manager (engine start-up and shut-down).
void InitializeAsyncUploadManager();
void CleanupAsyncUploadManager();

// Runs slot 194 of the current device with the quality level's values.
struct AsyncUploadQualitySource
{
    int (*timeSliceMS)() = nullptr;
    int (*bufferSizeMB)() = nullptr;
};
AsyncUploadQualitySource& GetAsyncUploadQualitySource();
void ProcessAsyncUploadsFromQualitySettings();
