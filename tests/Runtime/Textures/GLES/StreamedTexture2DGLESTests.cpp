// 2D textures and cube maps whose pixels lie in a resource file: the loading thread's
// awake queues the read, the main thread's awake waits for the upload, and
// the GL textures hold the file's texels, converted into a power-of-two
// scaled texture and a padded unscaled one where the device needs it.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <array>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "Runtime/Files/AsyncRead/AsyncReadManager.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/GfxDevice/AsyncUploadManager.h"
#include "Runtime/GfxDevice/Base/GraphicsCaps.h"
#include "Runtime/Textures/Cubemap.h"
#include "platform/gles/GLESReadback.h"
#include "tests/Runtime/Textures/GLES/TextureGLESTestSupport.h"
#include "tests/support/Log/LogCapture.h"
#include "tests/support/Serialize/RefusedStoredPaths.h"
#include "tests/support/sandbox/ScopedEnvironmentVariable.h"
#include "tests/support/sandbox/TemporaryFolder.h"

namespace
{
// Adds to the device fixture a temporary data folder and the file and read managers, which a
// texture needs to fetch pixels from a resource file.
class StreamedTexture2DGLESTest : public TextureGLESTest
{
protected:
    void SetUp() override
    {
        TextureGLESTest::SetUp();
        // The folder is held in an optional so that SetUp decides when it is made and TearDown
        // when it is removed, rather than the fixture's constructor and destructor.
        folder.emplace("kovex-streamed");
        ASSERT_FALSE(folder->path().empty());
        // Textures of no file name their resource files in the data folder,
        // as built levels do.
        bundle.Set(folder->path());
        dataFolder = folder->path() + "/Data";
        ASSERT_EQ(::mkdir(dataFolder.c_str(), 0700), 0);
        CreateFileSystem();
        AsyncReadManager::Initialize();
        CleanupAsyncUploadManager();
    }
    void TearDown() override
    {
        // Taken down against the order of SetUp: uploads first, then the reads they wait on, then
        // the file system. The folder is removed once these are gone, and the base fixture comes
        // last.
        CleanupAsyncUploadManager();
        AsyncReadManager::Cleanup();
        DestroyFileSystem();
        folder.reset();
        TextureGLESTest::TearDown();
    }
    // The texels after a prefix of other bytes, as a resource file keeps
    // them, in the data folder; the name is the one stored. A file is
    // written once: the read manager keeps files open.
    std::string WriteResourceFile(const std::string& name, const std::vector<uint8_t>& texels, size_t prefix)
    {
        // The stream closes when the function returns, which flushes the file before a texture
        // asks for it.
        std::ofstream out(dataFolder + "/" + name, std::ios::binary);
        // If the stored offset were ignored, the first texel would read 90 in each channel instead
        // of 3, 5, 200, 255.
        for (size_t i = 0; i < prefix; ++i)
            out.put(char(0x5A));
        out.write(reinterpret_cast<const char*>(texels.data()), std::streamsize(texels.size()));
        return name;
    }
    // The device hands its native texture out as a pointer whose value is the GL name, so it is
    // turned back into an integer and not dereferenced.
    GLuint NameOfID(TextureID id) { return GLuint(reinterpret_cast<uintptr_t>(gles->GetNativeTexturePointer(id))); }
    std::optional<TemporaryFolder> folder;
    ScopedEnvironmentVariable bundle{"VELORA_BUNDLE"};
    std::string dataFolder;
};

std::array<uint8_t, 4> StreamedTexel(int x, int y)
{
    // No channel wraps in the largest picture used, 6x4: texel (5, 3) is 203, 155, 152, 255.
    return {uint8_t(x * 40 + 3), uint8_t(y * 50 + 5), uint8_t(200 - x * 9 - y), 255};
}

TEST_F(StreamedTexture2DGLESTest, PixelsInAResourceFileReachTheDeviceTextures)
{
    struct Case
    {
        const char* what;
        int width, height, npot;
        int glWidth;
        bool unscaledCopy;
    };
    // With npot at 0 the 6 wide picture gets a scaled texture 8 wide, the next power of two, and
    // an unscaled one beside it. Its height of 4 is a power of two already. The 4x4 picture needs
    // no second texture.
    const Case cases[] = {
        {"uploaded as stored", 4, 4, 2, 4, false},
        {"converted for a device without non-power-of-two sizes", 6, 4, 0, 8, true},
    };
    // The caps are shared by the whole process, so the value is kept here and put back after the
    // loop.
    const int keptNpot = GetGraphicsCaps().npot;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        GetGraphicsCaps().npot = c.npot;
        std::vector<uint8_t> texels;
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x)
                for (uint8_t channel : StreamedTexel(x, y))
                    texels.push_back(channel);
        const size_t prefix = 24;
        // The width names the file, which gives the two cases 4.resource and 6.resource and so
        // keeps to the rule of writing a file once.
        const std::string path = WriteResourceFile(std::to_string(c.width) + ".resource", texels, prefix);

        Texture2D* texture = MakeTexture2D("streamed");
        ASSERT_TRUE(texture->InitTexture(c.width, c.height, kTexFormatRGBA32, 0));
        texture->GetStreamData().path = path.c_str();
        // Offset and size must match what was written: 24 bytes are skipped, then 64 are read for
        // the 4x4 picture or 96 for the 6x4 one.
        texture->GetStreamData().offset = uint32_t(prefix);
        texture->GetStreamData().size = uint32_t(texels.size());
        // Both awakes run on the test's own thread, one after the other. The first has to leave a
        // handle behind, because that is what the second waits on.
        texture->AwakeAfterLoadThreaded();
        ASSERT_NE(texture->GetAsyncUploadHandle().first, nullptr);
        EXPECT_TRUE(texture->IsUploaded()) << "marked when the request is queued";
        texture->AwakeAfterLoad(0);
        EXPECT_EQ(texture->GetTextureData(), nullptr) << "the CPU pixels go";
        EXPECT_EQ(texture->IsUnscaledUploaded(), c.unscaledCopy);

        // The unscaled texture (the texture itself when none is needed)
        // holds the file's texels exactly; padding lies to the right.
        const GLuint exact = NameOfID(texture->GetUnscaledTextureID());
        ASSERT_NE(exact, 0u);
        const RGBAImage back = gles::readTextureRGBA(exact, c.width, c.height);
        ASSERT_FALSE(back.empty());
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x)
                EXPECT_EQ(back.pixel(x, y), StreamedTexel(x, y)) << x << "," << y;
        if (c.unscaledCopy)
        {
            const GLuint scaled = NameOfID(texture->GetTextureID());
            ASSERT_NE(scaled, 0u);
            EXPECT_NE(scaled, exact);
            const RGBAImage wide = gles::readTextureRGBA(scaled, c.glWidth, c.height);
            ASSERT_FALSE(wide.empty()) << "the scaled texture is " << c.glWidth << " wide";
            // Scaling may mix neighbouring colours, so only alpha is compared: it is 255 in each
            // source texel and stays so however they are mixed.
            EXPECT_EQ(wide.pixel(0, 0)[3], 255);
        }
    }
    GetGraphicsCaps().npot = keptNpot;
}

TEST_F(StreamedTexture2DGLESTest, ATextureWithoutAFileQueuesNothingAndAMissingFileEndsTheWait)
{
    Texture2D* plain = MakeTexture2D("plain");
    ASSERT_TRUE(plain->InitTexture(4, 4, kTexFormatRGBA32, 0));
    plain->AwakeAfterLoadThreaded();
    EXPECT_EQ(plain->GetAsyncUploadHandle().first, nullptr);
    EXPECT_FALSE(plain->IsUploaded());

    Texture2D* missing = MakeTexture2D("missing");
    ASSERT_TRUE(missing->InitTexture(4, 4, kTexFormatRGBA32, 0));
    missing->GetStreamData().path = "gone.resource";
    missing->GetStreamData().size = 64;
    missing->AwakeAfterLoadThreaded();
    // A missing file is not noticed when the request is queued, so there is a handle here too. The
    // failure comes out during the wait, which has to end with a message instead of hanging.
    ASSERT_NE(missing->GetAsyncUploadHandle().first, nullptr);
    testing::internal::CaptureStdout();
    missing->AwakeAfterLoad(0);
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_NE(printed.find("async texture load: failed to load missing from"), std::string::npos) << printed;
}

TEST_F(StreamedTexture2DGLESTest, AStoredPathOutsideTheDataFolderIsRefusedAndTheTextureKeepsNoStreamedPixels)
{
    // The file each path points at exists: the refusal is all that keeps it unread.
    const std::vector<uint8_t> texels(64, 0x77);
    // The stream is a temporary and closes at the end of the statement, so the file is complete
    // before the loop starts.
    std::ofstream(folder->path() + "/outside.resource", std::ios::binary)
        .write(reinterpret_cast<const char*>(texels.data()), std::streamsize(texels.size()));
    const std::string absolute = folder->path() + "/outside.resource";
    for (const RefusedStoredPath& c : RefusedStoredPathsTo(absolute, "outside.resource"))
    {
        SCOPED_TRACE(c.what);
        // A new capture for each path makes the count of one message belong to that path alone.
        LogCapture log;
        Texture2D* texture = MakeTexture2D("outside");
        ASSERT_TRUE(texture->InitTexture(4, 4, kTexFormatRGBA32, 0));
        texture->GetStreamData().path = c.stored.c_str();
        texture->GetStreamData().size = uint32_t(texels.size());
        texture->AwakeAfterLoadThreaded();
        EXPECT_EQ(texture->GetAsyncUploadHandle().first, nullptr);
        EXPECT_EQ(log.Count(RefusalMessage(c)), 1u);
        texture->AwakeAfterLoad(0);
        EXPECT_EQ(texture->GetStreamData().path, c.stored.c_str()) << "the stored form is kept for writing back";
    }
}

TEST_F(StreamedTexture2DGLESTest, StreamedCubemapFacesReachTheCubeTexture)
{
    constexpr int kSize = 4;
    std::vector<uint8_t> faces;
    // Red names the face and green the texel: face 5, texel 15 is stored as 200, 225, 7, 255.
    for (int face = 0; face < 6; ++face)
        for (int i = 0; i < kSize * kSize; ++i)
            for (uint8_t channel : {uint8_t(face * 40), uint8_t(i * 15), uint8_t(7), uint8_t(255)})
                faces.push_back(channel);
    const std::string path = WriteResourceFile("cube.resource", faces, 8);
    Cubemap* cube = Make<Cubemap>();
    ASSERT_TRUE(cube->InitTexture(kSize, kSize, kTexFormatRGBA32, 0));
    cube->GetStreamData().path = path.c_str();
    // The same 8 bytes as the prefix written above. Without them the faces would be read two
    // texels early.
    cube->GetStreamData().offset = 8;
    cube->GetStreamData().size = uint32_t(faces.size());
    cube->AwakeAfterLoadThreaded();
    // Checked between the two awakes: the wrap mode is already 1 before the main thread's part
    // runs.
    EXPECT_EQ(cube->GetWrapMode(), 1);
    cube->AwakeAfterLoad(0);
    const GLuint name = NameOf(*cube);
    ASSERT_NE(name, 0u);
    for (int face = 0; face < 6; ++face)
    {
        const RGBAImage back = gles::readCubeFaceRGBA(name, face, kSize);
        ASSERT_FALSE(back.empty()) << face;
        for (int i = 0; i < kSize * kSize; ++i)
        {
            EXPECT_EQ(back.pixel(i % kSize, i / kSize)[0], face * 40) << face << " " << i;
            EXPECT_EQ(back.pixel(i % kSize, i / kSize)[1], i * 15) << face << " " << i;
        }
    }
}
}
