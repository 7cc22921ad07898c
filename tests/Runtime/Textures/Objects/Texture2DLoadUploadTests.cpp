// A texture whose pixels lie in a resource file, loaded by a load operation:
// the operation is not finished while the texture's upload is still queued,
// even when integrating the texture did not wait for it (as with a device
// that hands the wait to its render thread), and finishes once the upload
// manager has completed the request.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "Runtime/Files/AsyncRead/AsyncReadManager.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/GfxDevice/AsyncUploadManager.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Loading/LoadOperation.h"
#include "Runtime/Serialize/Persistent/PersistentManager.h"
#include "Runtime/Serialize/SerializedFileWriter.h"
#include "Runtime/Textures/Texture2DTransfer.h"
#include "tests/Runtime/Textures/Objects/TextureObjectTestSupport.h"
#include "tests/support/sandbox/TemporaryFolder.h"

namespace
{
// Waiting for an upload is left to a later command, as a device with a
// render thread does: the main thread goes on at once.
class HandingOnGfxDevice : public RecordingGfxDevice
{
public:
    void WaitForAsyncUpload(int, AsyncUploadRequest*, int, int) override { ++handedOnWaits; }
    int handedOnWaits = 0;
};

class Texture2DLoadUploadTest : public TextureObjectTest
{
protected:
    void SetUp() override
    {
        TextureObjectTest::SetUp();
        SetGfxDevice(&handingOn);
        SetRealGfxDevice(&handingOn);
        CreateFileSystem();
        AsyncReadManager::Initialize();
        CleanupAsyncUploadManager();
        InitPersistentManager();
    }
    void TearDown() override
    {
        CleanupPersistentManager();
        CleanupAsyncUploadManager();
        AsyncReadManager::Cleanup();
        DestroyFileSystem();
        TextureObjectTest::TearDown();
    }
    HandingOnGfxDevice handingOn;
    TemporaryFolder folder{"kovex-load-upload"};
};

TEST_F(Texture2DLoadUploadTest, ALoadIsNotFinishedUntilItsTexturesUploadHasPassedItsFence)
{
    constexpr int kSize = 4;
    const std::vector<uint8_t> texels(kSize * kSize * 4, 0x6B);
    std::ofstream(folder / "pixels.resource", std::ios::binary)
        .write(reinterpret_cast<const char*>(texels.data()), std::streamsize(texels.size()));
    Texture2D* stored = MakeTexture2D("streamed");
    ASSERT_TRUE(stored->InitTexture(kSize, kSize, kTexFormatRGBA32, 0));
    stored->GetStreamData().path = "pixels.resource";
    stored->GetStreamData().size = uint32_t(texels.size());
    SerializedFileWriter writer;
    ASSERT_TRUE(writer.WriteObject(1, Texture2D::kClassID, *stored, "Texture2D"));
    const std::string path = folder / "textures.assets";
    ASSERT_TRUE(writer.WriteToFile(path.c_str()));

    LoadOperation operation;
    const int32_t id = GetPersistentManager().GetInstanceIDFromPathAndLocalID(path.c_str(), 1);
    operation.GetInstanceIDsToLoad().push_back(id);
    operation.Perform();
    const UploadRecord* queued = static_cast<const UploadRecord*>(operation.GetUploadQueue().Peek());
    ASSERT_NE(queued, nullptr) << "the texture's upload is queued when it is read";
    EXPECT_EQ(queued->instanceID, id);
    AsyncUploadRequest* request = queued->request;
    const int fence = int(queued->fence);
    ASSERT_NE(request, nullptr);

    EXPECT_FALSE(operation.IntegrateTimeSliced(1000)) << "the upload is still queued";
    EXPECT_EQ(handingOn.handedOnWaits, 1) << "the texture itself was integrated without waiting";
    EXPECT_NE(InstanceIDToObject(id), nullptr);
    EXPECT_FALSE(operation.GetUploadQueue().IsEmpty());

    // The manager reads the pixels on the read thread and uploads them.
    AsyncUploadManager& uploads = GetAsyncUploadManager();
    for (int step = 0; step < 2000 && uploads.IsRequestPending(request, fence); ++step)
    {
        uploads.ProcessUploads(handingOn, 100, 1);
        uploads.WaitForReads();
    }
    ASSERT_FALSE(uploads.IsRequestPending(request, fence));
    EXPECT_TRUE(operation.IntegrateTimeSliced(1000));
    EXPECT_TRUE(operation.GetUploadQueue().IsEmpty());
    EXPECT_EQ(handingOn.CallsNamed("UploadTexture2D").size(), 1u);
    operation.IntegrateMainThread();
    DestroySingleObject(InstanceIDToObject(id));
}
}
