// Asynchronous texture upload through the read manager and the ring buffer.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <thread>

#include "Runtime/Core/Jobs/JobSystem.h"
#include "Runtime/Files/AsyncRead/AsyncReadManager.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/GfxDevice/AsyncUploadManager.h"
#include "tests/support/GfxDevice/RecordingGfxDevice.h"
#include "tests/support/Log/LogCapture.h"
#include "tests/support/sandbox/TemporaryFolder.h"

namespace
{
// Runs the asynchronous upload manager by hand against real files and checks what reaches a
// recording device. A test writes a file of computable bytes, fills a request from the manager,
// queues it, then alternates ProcessUploads with WaitForReads until the request's completed count
// shows it done. Uploads, sampler calls and ring sizes are then compared with exact values, so the
// managers are set up and torn down around each test. One test adds a job queue and a conversion
// held back by an atomic flag, to show that uploads keep the order of the queue.
class AsyncUploadTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        temporary.emplace("kovex-upload");
        ASSERT_FALSE(temporary->path().empty());
        folder = temporary->path();
        CreateFileSystem();
        AsyncReadManager::Initialize();
        // Tests expect absolute numbers, such as one issued read, so upload state from before this
        // point must not carry over.
        CleanupAsyncUploadManager();
    }
    // Takes things down in the reverse order: the upload manager before the read manager that
    // serves it, and the folder last, once nothing reads from it.
    void TearDown() override
    {
        CleanupAsyncUploadManager();
        AsyncReadManager::Cleanup();
        DestroyFileSystem();
        temporary.reset();
    }

    // Byte i of the file is i * 7 + 3 cut to eight bits, so a test can compute the content at an
    // offset: byte 100 is 703, kept as 191. The stream closes on return, which flushes the data
    // before a read can be queued.
    std::string WriteFile(const std::string& name, size_t size)
    {
        const std::string path = folder + "/" + name;
        std::ofstream out(path, std::ios::binary);
        for (size_t i = 0; i < size; ++i)
            out.put(static_cast<char>(i * 7 + 3));
        return path;
    }

    AsyncUploadRequest* Request2D(const std::string& path, uint32_t size, uint64_t offset = 0)
    {
        AsyncUploadRequest* request = GetAsyncUploadManager().AcquireRequest();
        request->primaryTexture = 11;
        request->sliceSize = size;
        // The 4 by 2 size stays the same while the tests pass slices of 16 bytes to 5 MB; the byte
        // count read and uploaded follows sliceSize.
        request->width = 4;
        request->height = 2;
        request->format = 4;
        // Packs kind, filter 2, wrap 1 and, from bit 8, anisotropy 3 into one word; the first test
        // finds them again in the SetTextureParams call.
        request->flags = (kAsyncUploadKind2D << kAsyncUploadKindShift) | (2u << kAsyncUploadFilterShift) |
                         (1u << kAsyncUploadWrapShift) | (3u << 8);
        request->path = path.c_str();
        request->fileOffset = offset;
        request->textureName = "brick";
        return request;
    }

    // Queues the request and answers its completed count before it is done.
    int Queue(AsyncUploadRequest* request)
    {
        // Must be read before queueing: IsRequestPending compares against this value, and one
        // taken after completion would no longer mark this use of the request.
        const int expected = request->completedCount.load();
        GetAsyncUploadManager().QueueRequest(request);
        return expected;
    }

    // Runs frames until the request completes; bounded.
    bool RunUntilDone(AsyncUploadRequest* request, int expected, int slice = 100, int bufferMB = 1)
    {
        AsyncUploadManager& manager = GetAsyncUploadManager();
        for (int frame = 0; frame < 20; ++frame)
        {
            if (!manager.IsRequestPending(request, expected))
                return true;
            manager.ProcessUploads(device, slice, bufferMB);
            // Letting the reads finish makes the next frame find its data ready, so the 20 frames
            // do not depend on the speed of the disk.
            manager.WaitForReads();
        }
        return !manager.IsRequestPending(request, expected);
    }

    std::optional<TemporaryFolder> temporary;
    std::string folder;
    RecordingGfxDevice device;
};
}

TEST_F(AsyncUploadTest, ReadDataIsUploadedWithItsSamplerAndName)
{
    const std::string path = WriteFile("pixels.bin", 256);
    AsyncUploadManager& manager = GetAsyncUploadManager();
    // Starts 100 bytes into the file, so the 32 uploaded bytes must be file bytes 100 to 131.
    AsyncUploadRequest* request = Request2D(path, 32, 100);
    const int requestCount = Queue(request);
    ASSERT_TRUE(RunUntilDone(request, requestCount));
    ASSERT_EQ(device.uploads.size(), 1u);
    EXPECT_EQ(device.uploads[0].texture, 11);
    ASSERT_EQ(device.uploads[0].data.size(), 32u);
    EXPECT_EQ(device.uploads[0].data[0], static_cast<uint8_t>(100 * 7 + 3));
    EXPECT_EQ(device.uploads[0].data[31], static_cast<uint8_t>(131 * 7 + 3));
    EXPECT_EQ(
        device.CallsNamed("SetTextureParams"),
        (std::vector<std::string>{"SetTextureParams id=11 dimension=2 filter=2 wrap=1 aniso=3 bias=0 mips=0 space=0"}));
    EXPECT_EQ(device.CallsNamed("SetTextureName"), (std::vector<std::string>{"SetTextureName id=11 brick"}));

    // With everything done and nothing queued, the ring is freed.
    EXPECT_EQ(manager.GetPeakCapacity(), 1 << 20);
    EXPECT_EQ(manager.GetRingBufferSize(), 0);
    EXPECT_EQ(manager.GetRingCapacity(), 0);
    EXPECT_EQ(manager.GetIssuedReads(), 0u);
}

// The read is issued in the first frame and not again in the next two, while the request stays
// pending until a frame has time to upload.
TEST_F(AsyncUploadTest, AZeroTimeSliceStartsReadsButUploadsNothing)
{
    const std::string path = WriteFile("slice.bin", 64);
    AsyncUploadManager& manager = GetAsyncUploadManager();
    AsyncUploadRequest* request = Request2D(path, 64);
    const int requestCount = Queue(request);
    for (int frame = 0; frame < 3; ++frame)
    {
        manager.ProcessUploads(device, 0, 1);
        manager.WaitForReads();
    }
    EXPECT_EQ(manager.GetIssuedReads(), 1u);
    EXPECT_TRUE(device.uploads.empty());
    EXPECT_TRUE(manager.IsRequestPending(request, requestCount));
    ASSERT_TRUE(RunUntilDone(request, requestCount));
    EXPECT_EQ(device.uploads.size(), 1u);
}

// The ring is first made at the 4 MB asked for, which cannot hold 5 MB, so the request stalls
// without a read. The next frame grows the ring to 8 MB and issues it; the peak reports the 5 MB
// needed, not the ring's size.
TEST_F(AsyncUploadTest, ARequestLargerThanTheRingWaitsOneFrameForABiggerRing)
{
    const std::string path = WriteFile("big.bin", 5 << 20);
    AsyncUploadManager& manager = GetAsyncUploadManager();
    AsyncUploadRequest* request = Request2D(path, 5 << 20);
    const int requestCount = Queue(request);
    manager.ProcessUploads(device, 100, 4);
    EXPECT_EQ(manager.GetRingBufferSize(), 4 << 20);
    EXPECT_TRUE(manager.HasStalledRequest());
    EXPECT_EQ(manager.GetIssuedReads(), 0u);
    manager.ProcessUploads(device, 100, 4);
    EXPECT_EQ(manager.GetRingBufferSize(), 8 << 20);
    EXPECT_EQ(manager.GetPeakCapacity(), 5 << 20);
    EXPECT_EQ(manager.GetIssuedReads(), 1u);
    manager.WaitForReads();
    ASSERT_TRUE(RunUntilDone(request, requestCount, 100, 4));
    EXPECT_EQ(device.uploads[0].data.size(), static_cast<size_t>(5 << 20));
}

// A request that cannot be uploaded must still complete, or whoever waits for it would wait
// forever. The missing file fails at the read, the unknown kind only after its bytes were read.
TEST_F(AsyncUploadTest, FailedReadsAndUnknownKindsCompleteWithTheirMessages)
{
    LogCapture log(LogCapture::kPlainLinesAsMessages);
    const std::string missing = folder + "/missing.bin";
    AsyncUploadRequest* failed = Request2D(missing, 16);
    const int failedCount = Queue(failed);
    ASSERT_TRUE(RunUntilDone(failed, failedCount));
    EXPECT_EQ(log.Count("async texture load: failed to load brick from " + missing), 1u);
    EXPECT_TRUE(device.uploads.empty());

    const std::string path = WriteFile("cube.bin", 96);
    AsyncUploadRequest* unknown = Request2D(path, 16);
    unknown->flags = (7u << kAsyncUploadKindShift);
    const int unknownCount = Queue(unknown);
    ASSERT_TRUE(RunUntilDone(unknown, unknownCount));
    EXPECT_EQ(log.Count("AsyncResourceUpload failed."), 1u);

    AsyncUploadRequest* cube = Request2D(path, 16);
    // Six slices of 16 bytes take up the whole 96 byte file and arrive as a single upload. That it
    // is the first one recorded also shows that the two requests before it uploaded nothing.
    cube->sliceCount = 6;
    cube->flags = (kAsyncUploadKindCube << kAsyncUploadKindShift);
    const int cubeCount = Queue(cube);
    ASSERT_TRUE(RunUntilDone(cube, cubeCount));
    ASSERT_EQ(device.uploads.size(), 1u);
    EXPECT_EQ(device.uploads[0].dimension, 4);
    EXPECT_EQ(device.uploads[0].data.size(), 96u);
}

namespace
{
// Atomic because the test thread sets it while a job worker polls it.
std::atomic<bool> g_UploadConversionRelease{false};
std::atomic<int> g_UploadConversions{0};

void SlowConversion(AsyncUploadRequest& request)
{
    // Held until the test lets it go (bounded: the test always does).
    for (int spins = 0; !g_UploadConversionRelease.load() && spins < 50000000; ++spins)
        std::this_thread::yield();
    memset(request.conversion[1].data, 0x5A, request.conversion[1].size);
    ++g_UploadConversions;
}
}

TEST_F(AsyncUploadTest, AConversionStillRunningHoldsBackLaterUploads)
{
    CreateJobQueue("Kovex Job System", "Worker Thread");
    // These globals outlive a test, so a repeated run in the same process needs them reset.
    g_UploadConversionRelease = false;
    g_UploadConversions = 0;
    const std::string path = WriteFile("convert.bin", 64);
    AsyncUploadManager& manager = GetAsyncUploadManager();
    AsyncUploadRequest* converted = Request2D(path, 16);
    // The bits are added, not assigned, so the 2D kind and sampler bits set by Request2D stay.
    converted->flags |= kAsyncUploadNeedsConversion | (3u << kAsyncUploadClassShift);
    converted->convert = SlowConversion;
    converted->conversion[0].size = 8;
    converted->conversion[1].size = 12;
    converted->conversion[1].width = 3;
    AsyncUploadRequest* plain = Request2D(path, 16);
    plain->primaryTexture = 12;
    Queue(converted);
    const int plainCount = Queue(plain);
    // The plain request's read finishes in these frames too, yet it may not overtake the converted
    // one queued ahead of it.
    for (int frame = 0; frame < 3; ++frame)
    {
        manager.ProcessUploads(device, 100, 1);
        manager.WaitForReads();
    }
    EXPECT_TRUE(device.uploads.empty());
    g_UploadConversionRelease = true;
    // WaitForReads does not wait for conversions, so without this fence the 20 bounded frames
    // could run out first. The release has to come before it, as the job spins until then.
    SyncFence(converted->conversionFence);
    ASSERT_TRUE(RunUntilDone(plain, plainCount));
    ASSERT_EQ(device.uploads.size(), 2u);
    EXPECT_EQ(device.uploads[0].texture, 11);
    EXPECT_EQ(device.uploads[0].data[0], 0x5A); // the second conversion target
    EXPECT_EQ(device.uploads[1].texture, 12);
    EXPECT_EQ(g_UploadConversions.load(), 1);
    DestroyJobQueue();
}

// No frame loop runs here: the device call itself must process the queue until the count moves on.
TEST_F(AsyncUploadTest, WaitForAsyncUploadProcessesUntilTheRequestCompletes)
{
    const std::string path = WriteFile("wait.bin", 64);
    AsyncUploadRequest* request = Request2D(path, 64);
    const int expected = Queue(request);
    device.WaitForAsyncUpload(0, request, expected, 1);
    EXPECT_EQ(device.uploads.size(), 1u);
}
