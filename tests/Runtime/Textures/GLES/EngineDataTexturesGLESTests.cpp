// Textures the engine data writer puts into the data folder: a 2D texture,
// a cube map and a volume read back from the written shared-assets file by
// their classes' stream reads, uploaded on llvmpipe and read back texel for
// texel; a texture whose pixels went with its upload is read from the file
// again when it is uploaded anew.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Files/AsyncRead/AsyncReadManager.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/Serialize/Persistent/PersistentManager.h"
#include "Runtime/Textures/Cubemap.h"
#include "Runtime/Textures/CubemapTransfer.h"
#include "Runtime/Textures/Texture2DTransfer.h"
#include "Runtime/Textures/Texture3D.h"
#include "Runtime/Textures/Texture3DTransfer.h"
#include "platform/gles/GLESReadback.h"
#include "tests/Runtime/Serialize/SerializedFileTestSupport.h"
#include "tests/Runtime/Textures/GLES/TextureGLESTestSupport.h"
#include "tests/support/Serialize/SerializeTestSupport.h"
#include "tests/support/sandbox/TemporaryFolder.h"
#include "tools/make-engine-data/EngineDataWriter.h"

namespace
{
using EngineDataTexturesGLESTest = TextureGLESTest;

// Texel i of image (face or slice) n.
std::array<uint8_t, 4> WrittenTexel(int n, int i)
{
    // Within the images and texels used here (n up to 5, i up to 15) no channel wraps round a
    // byte. Image 5, texel 15 gives 151, 225, 140, 255. Red tells the images apart and green the
    // texels, so a mixed-up face or slice shows as a wrong red and a shifted row as a wrong green.
    return {uint8_t(n * 30 + 1), uint8_t(i * 15), uint8_t(255 - n * 20 - i), 255};
}

TEST_F(EngineDataTexturesGLESTest, TexturesWrittenIntoTheDataLoadFromItAndUpload)
{
    constexpr int kSize = 4, kTexels = kSize * kSize;
    Texture2D* flat = Make<Texture2D>();
    flat->SetName("flat");
    ASSERT_TRUE(flat->InitTexture(kSize, kSize, kTexFormatRGBA32, 0));
    Cubemap* cube = Make<Cubemap>();
    cube->SetName("cube");
    ASSERT_TRUE(cube->InitTexture(kSize, kSize, kTexFormatRGBA32, 0));
    Texture3D* volume = Make<Texture3D>();
    volume->SetName("volume");
    ASSERT_TRUE(volume->InitTexture(kSize, kSize, kSize, kTexFormatRGBA32, false));
    for (int i = 0; i < kTexels; ++i)
        std::memcpy(flat->GetTextureData()->GetData() + i * 4, WrittenTexel(0, i).data(), 4);
    // The cube's faces are reached through GetLevel, so the test makes no assumption about how
    // they are laid out in the pixel buffer.
    for (int n = 0; n < 6; ++n)
        for (int i = 0; i < kTexels; ++i)
            std::memcpy(cube->GetTextureData()->GetLevel(n, 0) + i * 4, WrittenTexel(n, i).data(), 4);
    // A volume's slices lie one after the other: slice 2, texel 3 starts at byte (2 * 16 + 3) * 4
    // = 140.
    for (int n = 0; n < kSize; ++n)
        for (int i = 0; i < kTexels; ++i)
            std::memcpy(volume->GetData() + (n * kTexels + i) * 4, WrittenTexel(n, i).data(), 4);

    EngineDataDescription description;
    description.sharedAssets = {flat, cube, volume};
    EngineDataFiles files;
    std::string error;
    ASSERT_TRUE(BuildEngineDataFiles(description, files, error)) << error;
    const dynamic_array<uint8_t>& written = files["sharedassets0.assets"];
    OpenedSerializedFile opened = OpenSerializedFileInMemory(std::vector<uint8_t>(written.begin(), written.end()));
    ASSERT_EQ(opened.result, kSerializedFileOpened);

    // Local IDs 2, 3 and 4 follow the PreloadData, in the order given.
    auto recordBytes = [&](int64_t pathID, int classID)
    {
        // The checks in this lambda are EXPECT ones because it returns a value, and a failing
        // ASSERT would need a void function. With no record the test is already marked as failed
        // and an empty array comes back.
        dynamic_array<uint8_t> bytes;
        const ObjectRecord* record = opened.file->GetObjectRecord(pathID);
        EXPECT_NE(record, nullptr) << pathID;
        if (record == nullptr)
            return bytes;
        EXPECT_EQ(record->classID, classID) << pathID;
        // The record's dataStart is used as an offset from the start of the file's bytes, so the
        // slice taken is exactly that object's stored form.
        bytes.assign(opened.bytes->begin() + record->dataStart,
                     opened.bytes->begin() + record->dataStart + record->dataSize);
        return bytes;
    };
    // The stored bytes are read into new objects, so the texels checked further down cannot come
    // from the three source textures.
    Texture2D* flatRead = Make<Texture2D>();
    ReadStream(*flatRead, recordBytes(2, Texture2D::kClassID));
    Cubemap* cubeRead = Make<Cubemap>();
    ReadStream(*cubeRead, recordBytes(3, Cubemap::kClassID));
    Texture3D* volumeRead = Make<Texture3D>();
    ReadStream(*volumeRead, recordBytes(4, Texture3D::kClassID));
    for (Texture* texture : std::initializer_list<Texture*>{flatRead, cubeRead, volumeRead})
        texture->AwakeAfterLoad(0);
    EXPECT_STREQ(cubeRead->GetName(), "cube");

    // This lambda returns nothing, so it may use ASSERT. A failed read-back leaves the lambda
    // alone and the next face or slice is still checked. Texel i lies in column i % 4 of row i /
    // 4, so texel 6 is at (2, 1).
    auto expectTexels = [&](const RGBAImage& back, int n, const char* what)
    {
        ASSERT_FALSE(back.empty()) << what << " " << n;
        for (int i = 0; i < kTexels; ++i)
            EXPECT_EQ(back.pixel(i % kSize, i / kSize), WrittenTexel(n, i)) << what << " " << n << " texel " << i;
    };
    expectTexels(gles::readTextureRGBA(NameOf(*flatRead), kSize, kSize), 0, "2D");
    for (int face = 0; face < 6; ++face)
        expectTexels(gles::readCubeFaceRGBA(NameOf(*cubeRead), face, kSize), face, "face");
    for (int slice = 0; slice < kSize; ++slice)
        expectTexels(gles::readTextureLayerRGBA(NameOf(*volumeRead), slice, kSize, kSize), slice, "slice");
}

TEST_F(EngineDataTexturesGLESTest, ATextureWithoutItsPixelsReloadsThemFromItsFileWithTheSettingsSinceMade)
{
    constexpr int kSize = 4, kTexels = kSize * kSize;
    Texture2D* stored = Make<Texture2D>();
    stored->SetName("stored");
    ASSERT_TRUE(stored->InitTexture(kSize, kSize, kTexFormatRGBA32, 0));
    // The flag is stored with the texture. It is what makes the loaded copy drop its CPU pixels
    // after the upload, the state this test starts from.
    stored->SetIsReadable(false);
    for (int i = 0; i < kTexels; ++i)
        std::memcpy(stored->GetTextureData()->GetData() + i * 4, WrittenTexel(2, i).data(), 4);
    EngineDataDescription description;
    description.sharedAssets = {stored};
    TemporaryFolder folder("kovex-texture-reload");
    std::string error;
    ASSERT_TRUE(WriteEngineDataFolder(folder.path() + "/Data", description, error)) << error;

    // The persistent manager is set up last, after the file system and the read manager, and the
    // end of the test takes them down the other way round.
    CreateFileSystem();
    AsyncReadManager::Initialize();
    InitPersistentManager();
    const std::string path = folder.path() + "/Data/sharedassets0.assets";
    // Local ID 2 is the first shared asset, as in the test above. The cast gives null both for an
    // object that did not load and for one of another class.
    auto* loaded = dynamic_cast<Texture2D*>(
        GetPersistentManager().LoadObject(GetPersistentManager().GetInstanceIDFromPathAndLocalID(path.c_str(), 2)));
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->GetTextureData(), nullptr) << "a texture that is not readable keeps no pixels once uploaded";
    // The file was written before this change, so a reload that also took the settings from the
    // file would bring the stored ones back.
    loaded->GetSettings().m_FilterMode = 0;
    loaded->ApplySettings();

    // After this the texels are neither in main memory nor on the device, so the upload that
    // follows can get them from the file alone.
    loaded->UnloadFromGfxDevice(false);
    loaded->UploadToGfxDevice();
    // The name is asked for after the second upload, since the first GL texture was given up with
    // the unload.
    const GLuint name = NameOf(*loaded);
    ASSERT_NE(name, 0u);
    const RGBAImage back = gles::readTextureRGBA(name, kSize, kSize);
    ASSERT_FALSE(back.empty());
    for (int i = 0; i < kTexels; ++i)
        EXPECT_EQ(back.pixel(i % kSize, i / kSize), WrittenTexel(2, i)) << i;
    EXPECT_EQ(loaded->GetFilterMode(), 0) << "the settings made after loading stay";
    GLint filter = 0;
    glBindTexture(GL_TEXTURE_2D, name);
    // The GL texture is asked as well as the object, to show that the changed filter reached the
    // newly made texture.
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &filter);
    EXPECT_EQ(filter, GL_NEAREST);

    // The object goes while the manager that loaded it still exists.
    DestroySingleObject(loaded);
    CleanupPersistentManager();
    AsyncReadManager::Cleanup();
    DestroyFileSystem();
}
}
