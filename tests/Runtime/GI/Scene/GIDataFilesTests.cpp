// GI data files: their names, their opening beside the scene or in an
// archive's "Lightmaps" folder, and the framed readers and image container
// over synthetic files written here, with every damaged variant refused;
// the textures the realtime GI writes into.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Files/FileAccessor.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/Files/MemoryFileSystem/MemoryFileSystem.h"
#include "Runtime/Files/Utilities/FileUtilities.h"
#include "Runtime/GI/Scene/GIDataFiles.h"
#include "Runtime/GI/Scene/GIDataStream.h"
#include "Runtime/GI/Scene/GIFramedReaders.h"
#include "Runtime/GI/Scene/GIImage.h"
#include "Runtime/GI/Scene/GITextures.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Objects/Lifecycle/DestroyRules.h"
#include "Runtime/Textures/Cubemap.h"
#include "Runtime/Textures/SharedTextureData.h"
#include "tests/support/GfxDevice/RecordingGfxDevice.h"
#include "tests/support/Log/LogCapture.h"

namespace
{
// Little-endian bytes of a synthetic file.
struct FileBytes
{
    std::vector<uint8_t> bytes;
    FileBytes& U32(uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            bytes.push_back(uint8_t(v >> (8 * i)));
        return *this;
    }
    FileBytes& U16(uint16_t v)
    {
        bytes.push_back(uint8_t(v));
        bytes.push_back(uint8_t(v >> 8));
        return *this;
    }
    FileBytes& Fill(size_t count, uint8_t value)
    {
        bytes.insert(bytes.end(), count, value);
        return *this;
    }
    // A block of its number, flavour and length filled with its number.
    FileBytes& Block(uint16_t type, uint16_t flavour, uint32_t length)
    {
        return U16(type).U16(flavour).U32(length).Fill(length, uint8_t(type));
    }
};

struct FrameShape
{
    const char* kind;
    uint32_t version;
    int header;
    int blocks;
};
const FrameShape kIws{"iws", 16, 16, 5}, kCaw{"caw", 11, 16, 3}, kRsc{"rsc", 36, 48, 4}, kRpc{"rpc", 29, 128, 6};

// A well-formed file: block i of length 8 * i (block 2 empty for rsc).
FileBytes MakeFramed(const FrameShape& shape, uint16_t flavour = 1)
{
    FileBytes file;
    file.U32(kGIFileSignature).U32(shape.version).Fill(size_t(shape.header), 0xAB);
    for (int i = 1; i <= shape.blocks; ++i)
        file.Block(uint16_t(i), flavour, uint32_t(i == 2 ? 0 : 8 * i));
    return file;
}

GIDataObject* ReadKind(const FrameShape& shape, const std::vector<uint8_t>& bytes, uint32_t flags)
{
    MemoryGIDataStream stream(bytes.data(), bytes.size());
    switch (shape.version)
    {
    case 16:
        return ReadInputWorkspace(stream, flags);
    case 11:
        return ReadClusterAlbedoWorkspaceMaterialData(stream);
    case 36:
        return ReadRadSystemCore(stream, flags);
    default:
        return ReadRadProbeSetCore(stream, flags);
    }
}

// Which blocks came with data, as a string of 0 and 1 (block 2, empty, is
// never counted).
std::string KeptBlocks(const GIDataObject& object)
{
    std::string kept;
    for (int i = 0; i < object.blockCount; ++i)
        kept += object.blocks[i].data != nullptr ? '1' : '0';
    return kept;
}

Hash128 HashFromHex(const char* hex)
{
    Hash128 hash;
    for (int i = 0; i < 16; ++i)
        hash.hashData.bytes[i] = uint8_t(std::stoul(std::string(hex + 2 * i, 2), nullptr, 16));
    return hash;
}
} // namespace

TEST(GIDataFiles, NamesFollowTheHashAndKind)
{
    const Hash128 hash = HashFromHex("00ff112233445566778899aabbccddee");
    EXPECT_EQ(MakeGIFileName(hash, (std::string("rsc.") + GetGIFlavourName(5)).c_str()),
              "00/00ff112233445566778899aabbccddee.rsc.neo");
    EXPECT_EQ(MakeGIFileName(HashFromHex("ab120000000000000000000000000001"), "iws"),
              "ab/ab120000000000000000000000000001.iws");
    struct Case
    {
        int index;
        const char* name;
    };
    for (const Case& c : {Case{-1, "neo"}, Case{0, "ref"}, Case{1, "sse"}, Case{2, "nil"}, Case{3, "ps3"},
                          Case{4, "nil"}, Case{5, "neo"}, Case{7, "nil"}, Case{-2, "nil"}})
        EXPECT_STREQ(GetGIFlavourName(c.index), c.name) << c.index;
    EXPECT_STREQ(GetGIFlavourNameOfObject(nullptr), "ref");
}

TEST(GIFramedReaders, TheFlagsChooseTheKeptBlocks)
{
    struct Case
    {
        FrameShape shape;
        uint32_t flags;
        const char* kept; // per block: with data or not (the empty block 2 never has any)
    };
    const Case cases[] = {
        {kIws, 0xFFFFFFFFu, "10111"},
        {kIws, 0, "10000"},
        {kIws, 8, "10010"},
        {kCaw, 0, "001"},
        {kRsc, 4, "1010"},
        {kRsc, 1, "1001"},
        {kRsc, 0, "1000"},
        {kRpc, 0xFFFFFFFFu, "101111"},
        {kRpc, 0, "000000"},
        {kRpc, 1 | 16, "100001"},
    };
    for (const Case& c : cases)
    {
        const FileBytes file = MakeFramed(c.shape);
        GIDataObject* object = ReadKind(c.shape, file.bytes, c.flags);
        ASSERT_NE(object, nullptr) << c.shape.kind << " " << c.flags;
        EXPECT_EQ(object->blockCount, c.shape.blocks);
        EXPECT_EQ(object->headerSize, c.shape.header);
        EXPECT_EQ(object->header[c.shape.header - 1], 0xAB);
        EXPECT_EQ(KeptBlocks(*object), c.kept) << c.shape.kind << " " << c.flags;
        for (int i = 0; i < object->blockCount; ++i)
            if (const uint8_t* data = object->blocks[i].data)
            {
                EXPECT_EQ(reinterpret_cast<uintptr_t>(data) % 16, 0u);
                EXPECT_EQ(data[object->blocks[i].length - 1], uint8_t(i + 1));
            }
        EXPECT_STREQ(GetGIFlavourNameOfObject(object), "sse");
        DestroyGIDataObject(object);
    }
}

// Every way a file can be damaged gives no object (and no large allocation:
// the lengths are checked against the file before anything is reserved).
TEST(GIFramedReaders, DamagedFilesAreRefused)
{
    for (const FrameShape& shape : {kIws, kCaw, kRsc, kRpc})
    {
        const std::vector<uint8_t> good = MakeFramed(shape).bytes;
        const size_t firstBlock = 8 + size_t(shape.header);
        std::vector<std::vector<uint8_t>> damaged;
        auto patch = [&](size_t at, uint32_t value)
        {
            std::vector<uint8_t> bytes = good;
            std::memcpy(&bytes[at], &value, 4);
            damaged.push_back(bytes);
        };
        patch(0, 0xAD105175u);                                             // signature
        patch(4, shape.version - 1);                                       // older version (iws 15)
        patch(4, shape.version + 1);                                       // newer version
        patch(firstBlock + 4, 0xFFFFFFF0u);                                // first block longer than the file
        patch(firstBlock, 0x00010002u);                                    // block type out of order, flavour 1
        damaged.emplace_back(good.begin(), good.begin() + 6);              // cut in the file header
        damaged.emplace_back(good.begin(), good.begin() + firstBlock - 1); // cut in the object header
        damaged.emplace_back(good.begin(), good.begin() + firstBlock + 5); // cut in a block header
        damaged.emplace_back(good.begin(), good.end() - 1);                // last block one byte short
        damaged.emplace_back();                                            // empty
        for (size_t i = 0; i < damaged.size(); ++i)
        {
            GIDataObject* object = ReadKind(shape, damaged[i], 0xFFFFFFFFu);
            EXPECT_EQ(object, nullptr) << shape.kind << " variant " << i;
            DestroyGIDataObject(object);
        }
    }
}

TEST(GIFramedReaders, TheVisibilityBlobIsLengthPrefixed)
{
    FileBytes file;
    file.U32(5).Fill(5, 9);
    MemoryGIDataStream stream(file.bytes.data(), file.bytes.size());
    GIDataObject* vis = ReadVisibilityData(stream);
    ASSERT_NE(vis, nullptr);
    EXPECT_EQ(vis->blocks[0].length, 5u);
    EXPECT_EQ(vis->blocks[0].data[4], 9);
    DestroyGIDataObject(vis);

    FileBytes empty;
    empty.U32(0);
    MemoryGIDataStream emptyStream(empty.bytes.data(), empty.bytes.size());
    GIDataObject* none = ReadVisibilityData(emptyStream);
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->blocks[0].data, nullptr);
    DestroyGIDataObject(none);

    for (const std::vector<uint8_t>& bad :
         {FileBytes().U32(6).Fill(5, 9).bytes, FileBytes().U16(1).bytes, FileBytes().U32(0xFFFFFFFFu).bytes})
    {
        MemoryGIDataStream badStream(bad.data(), bad.size());
        EXPECT_EQ(ReadVisibilityData(badStream), nullptr);
    }
}

TEST(GIImage, TheContainerReadsItsTexelsOrRefusesWhatTheFileCannotHold)
{
    FileBytes file;
    file.U32(2).U32(3);
    for (uint32_t i = 0; i < 6; ++i)
        file.U32(0x01020300u + i);
    GIImage* image = CreateGIImage(0, 0);
    EXPECT_EQ(image->texels, nullptr);
    MemoryGIDataStream stream(file.bytes.data(), file.bytes.size());
    ASSERT_TRUE(ReadGIImage(*image, stream));
    EXPECT_EQ(image->width, 2);
    EXPECT_EQ(image->height, 3);
    ASSERT_NE(image->texels, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(image->texels) % 16, 0u);
    EXPECT_EQ(image->texels[5], 0x01020305u);

    // No texels: success, the earlier texels kept.
    for (const std::vector<uint8_t>& none : {FileBytes().U32(0).U32(7).bytes, FileBytes().U32(5).U32(-1).bytes})
    {
        MemoryGIDataStream noneStream(none.data(), none.size());
        EXPECT_TRUE(ReadGIImage(*image, noneStream));
        EXPECT_EQ(image->texels[5], 0x01020305u);
    }
    // More texels than the file holds (up to 2^62 bytes), two negative
    // sides, a cut size or cut texels.
    for (const std::vector<uint8_t>& bad :
         {FileBytes().U32(0x7FFFFFFF).U32(0x7FFFFFFF).U32(1).bytes, FileBytes().U32(-4).U32(-4).Fill(64, 0).bytes,
          FileBytes().U32(2).bytes, FileBytes().U32(2).U32(2).U32(1).U32(2).U32(3).bytes})
    {
        MemoryGIDataStream badStream(bad.data(), bad.size());
        EXPECT_FALSE(ReadGIImage(*image, badStream));
    }
    DestroyGIImage(image);
}

class GIFileOpening : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (GetFileSystem() == nullptr)
        {
            CreateFileSystem();
            created = true;
        }
        GetFileSystem()->MountHandler(&archive);
        GetFileSystem()->MountMemoryFileSystem();
    }
    void TearDown() override
    {
        GetFileSystem()->UnmountHandler(&archive);
        if (created)
            DestroyFileSystem();
    }
    MemoryFileSystem archive{"archive:/"};
    bool created = false;
};

TEST_F(GIFileOpening, FilesAreFoundBesideTheSceneOrInTheArchivesLightmapsFolder)
{
    const std::string name = MakeGIFileName(HashFromHex("ab120000000000000000000000000001"), "iws");
    const char text[] = "iws";
    ASSERT_TRUE(WriteBytesToFile(text, 3, ("mem:/scene/GI/" + name).c_str()));
    ASSERT_TRUE(WriteBytesToFile(text, 3, ("archive:/Lightmaps/" + name).c_str()));
    {
        FileAccessor beside;
        EXPECT_TRUE(OpenGIFile(beside, "mem:/scene/GI", name, false));
        EXPECT_EQ(beside.Size(), 3u);
    }
    {
        // archive:/A/B/ has no such file: its parent's parent's Lightmaps has.
        FileAccessor fallback;
        LogCapture capture;
        EXPECT_TRUE(OpenGIFile(fallback, "archive:/A/B/", name, false));
        EXPECT_EQ(fallback.Size(), 3u);
        EXPECT_TRUE(capture.Messages().empty());
    }
    {
        FileAccessor missing;
        LogCapture capture;
        EXPECT_FALSE(OpenGIFile(missing, "mem:/elsewhere", name, false));
        EXPECT_EQ(capture.Messages(), std::vector<std::string>{"Failed opening GI file: '" + name + "'.\n"});
    }
    {
        FileAccessor quiet;
        LogCapture capture;
        EXPECT_FALSE(OpenGIFile(quiet, "archive:/Z/", name + ".missing", true));
        EXPECT_TRUE(capture.Messages().empty());
    }
}

TEST(GITextures, OutputTexturesAreHiddenZeroFilledAndNamed)
{
    RecordingGfxDevice device;
    SetGfxDevice(&device);
    Texture2D* texture = CreateGITexture2D(4, 2, kTexFormatRGBA32, 2, "Kovex GI SystemTex RGBM");
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(std::string(texture->GetName()), "Kovex GI SystemTex RGBM");
    EXPECT_EQ(texture->GetHideFlags(), 61u);
    EXPECT_EQ(texture->GetUsageMode(), 2);
    EXPECT_EQ(texture->GetDataWidth(), 4);
    const SharedTextureData* data = texture->GetTextureData();
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->GetDataSize(), 4 * 2 * 4);
    for (int64_t i = 0; i < data->GetDataSize(); ++i)
        ASSERT_EQ(data->GetData()[i], 0) << i;
    EXPECT_NE(texture->GetTextureID(), 0);

    Cubemap* cube = CreateGICubemap(8, kTexFormatRGBA32, 0, 0);
    ASSERT_NE(cube, nullptr);
    EXPECT_EQ(std::string(cube->GetName()), "Kovex GI cubemap");
    EXPECT_EQ(cube->GetHideFlags(), 61u);
    EXPECT_EQ(cube->GetFilterMode(), 2);
    ASSERT_NE(cube->GetTextureData(), nullptr);
    EXPECT_EQ(cube->GetTextureData()->GetImageCount(), 6);
    EXPECT_EQ(cube->GetTextureData()->GetDataSize(), 8 * 8 * 4 * 6);
    DestroySingleObject(cube);
    DestroySingleObject(texture);
    SetGfxDevice(nullptr);
}
