// The common part of video textures on the recording device: the frame
// buffer with its one spare row, its upload and sampler state, the size
// checks, and the list the engine updates, pauses and stops.
#include <limits>
#include <string>
#include <vector>

#include "Runtime/Core/Memory/MemoryMacros.h"
#include "Runtime/Textures/BaseVideoTexture.h"
#include "tests/Runtime/Textures/Objects/TextureObjectTestSupport.h"
#include "tests/support/Log/LogCapture.h"

namespace
{
// Shared by all traced textures, so the entries also show the order of calls between one texture
// and another.
std::vector<std::string> g_VideoTrace;

// Logs each virtual call under the texture's name. Pause and Stop go on to the base class, so the
// playing state really changes and an upload made by the base Stop is traced after it. The upload
// override only logs; the upload made by InitVideoMemory does not depend on it and still reaches
// the device.
class TracedVideoTexture : public BaseVideoTexture
{
public:
    explicit TracedVideoTexture(MemLabel label) : BaseVideoTexture(label) {}
    void Update() override { g_VideoTrace.push_back(std::string(GetName()) + " update"); }
    void Pause() override
    {
        g_VideoTrace.push_back(std::string(GetName()) + " pause");
        BaseVideoTexture::Pause();
    }
    void Stop() override
    {
        g_VideoTrace.push_back(std::string(GetName()) + " stop");
        BaseVideoTexture::Stop();
    }
    void UploadToGfxDevice() override { g_VideoTrace.push_back(std::string(GetName()) + " upload"); }
};

class VideoTextureTest : public TextureObjectTest
{
protected:
    // Hides the fixture's template of the same name. The object is built directly instead of by
    // class ID, so the instance ID and the reset are done by hand here. Adding it to `made` hands
    // it to the fixture to destroy.
    TracedVideoTexture* Make(const char* name)
    {
        auto* texture = KOVEX_NEW(TracedVideoTexture, MemLabel::BaseObject)(MemLabel::BaseObject);
        Object::AssignRuntimeInstanceID(texture);
        texture->Reset();
        texture->SetName(name);
        made.push_back(texture);
        return texture;
    }
    void SetUp() override
    {
        TextureObjectTest::SetUp();
        g_VideoTrace.clear();
    }
};

TEST_F(VideoTextureTest, FrameMemoryStartsOpaqueRedAndUploadsWithClampedBilinearSampling)
{
    TracedVideoTexture* video = Make("video");
    video->InitVideoMemory(8, 4);
    ASSERT_NE(video->GetImageBuffer(), nullptr);
    for (int i = 0; i < 8 * 4; ++i)
        ASSERT_EQ(video->GetImageBuffer()[i], 255u) << i;
    // 8 x 4 pixels of 4 bytes make 128. The spare row would bring that to 160, but neither the
    // reported size nor the upload includes it.
    EXPECT_EQ(video->GetRuntimeMemorySize(), 8u * 4 * 4);
    EXPECT_TRUE(video->DidUpdateThisFrame());
    ASSERT_FALSE(device.uploads.empty());
    EXPECT_EQ(device.uploads.back().texture, video->GetTextureID());
    EXPECT_EQ(device.uploads.back().data.size(), 8u * 4 * 4);
    EXPECT_EQ(Texture::FindTextureByID(video->GetTextureID()), video);
    const std::vector<std::string> params = device.CallsNamed("SetTextureParams");
    ASSERT_FALSE(params.empty());
    EXPECT_NE(params.back().find("filter=1 wrap=1"), std::string::npos) << params.back();
}

TEST_F(VideoTextureTest, SizesThatOverflowAllocateNothing)
{
    struct Case
    {
        int width, height;
        const char* message;
    };
    // Adding the spare row to the largest int overflows the addition. 65536 x 65537 is just over
    // 32 bits, so the multiplication fails. A negative width is also caught as a multiplication
    // overflow, not by a check of its own.
    const Case cases[] = {
        {16, std::numeric_limits<int>::max(), "integer overflow in addition"},
        {65536, 65536, "integer overflow in multiplication"},
        {-4, 4, "integer overflow in multiplication"},
    };
    for (const Case& c : cases)
    {
        // A new capture for each case keeps an earlier case's message from satisfying this one.
        LogCapture log(LogCapture::kPlainLinesAsMessages);
        TracedVideoTexture* video = Make("big");
        device.uploads.clear();
        video->InitVideoMemory(c.width, c.height);
        EXPECT_EQ(video->GetImageBuffer(), nullptr) << c.width;
        EXPECT_TRUE(log.Contains(c.message)) << c.width;
        EXPECT_TRUE(device.uploads.empty()) << c.width;
    }
}

TEST_F(VideoTextureTest, TheListUpdatesOnlyPlayingTexturesAndPausesAndStopsThemAll)
{
    TracedVideoTexture* a = Make("a");
    TracedVideoTexture* b = Make("b");
    a->Play();
    a->InitVideoMemory(4, 4);
    BaseVideoTexture::UpdateAll();
    EXPECT_EQ(g_VideoTrace, std::vector<std::string>{"a update"});
    // InitVideoMemory had set the flag. UpdateAll clears it, and the traced Update does not set it
    // again.
    EXPECT_FALSE(a->DidUpdateThisFrame()) << "cleared at the frame's start";

    g_VideoTrace.clear();
    // Pausing and stopping reach `b` too, although it was never played, and go in the order the
    // textures were made.
    BaseVideoTexture::PauseAll();
    EXPECT_EQ(g_VideoTrace, (std::vector<std::string>{"a pause", "b pause"}));
    EXPECT_FALSE(a->IsPlaying());

    g_VideoTrace.clear();
    BaseVideoTexture::StopAll();
    EXPECT_EQ(g_VideoTrace, (std::vector<std::string>{"a stop", "a upload", "b stop", "b upload"}));

    g_VideoTrace.clear();
    // `b` was made last, so this takes it out of the fixture's list. Otherwise teardown would
    // destroy it a second time.
    made.pop_back();
    DestroySingleObject(b);
    BaseVideoTexture::PauseAll();
    EXPECT_EQ(g_VideoTrace, std::vector<std::string>{"a pause"}) << "destroyed textures leave the list";
}
}
