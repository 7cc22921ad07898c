// The output cache: a generation with the same inputs served from the
// cache files without rendering, the files' layout read back with liblz4
// itself, damaged files deleted and their outputs generated again, and a
// stale cache ignored and left as it was.
#include <lz4.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "Runtime/Core/Memory/BaseAllocator.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Player/Loop/Caching.h"
#include "Runtime/Substance/SubstanceOutputCache.h"
#include "platform/substance/SubstanceKit.h"
#include "tests/Runtime/Substance/SubstanceTestSupport.h"
#include "tests/support/sandbox/TemporaryFolder.h"

namespace
{
// The stream is opened in binary mode so that no byte is translated. A file that cannot be opened
// gives an empty vector, which the callers notice by size or comparison.
std::vector<uint8_t> ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The copy avoids reading through a misaligned pointer. The value comes out in the machine's own
// byte order, and the caller must make sure that four bytes exist from this position.
uint32_t U32At(const std::vector<uint8_t>& bytes, size_t at)
{
    uint32_t value = 0;
    std::memcpy(&value, &bytes[at], 4);
    return value;
}

// Materials with the same hash byte share a cache folder, which is how one material gets to read
// what another wrote. The tests use 41, 42 and 43 so that they do not meet each other's files.
class SubstanceCacheTest : public SubstanceTest
{
protected:
    MaterialOptions Cached(uint8_t hashByte)
    {
        MaterialOptions options;
        options.loadingBehavior = kProceduralCache;
        options.hashByte = hashByte;
        return options;
    }
    // The path depends on the hash alone, not on the material's name or instance, so two materials
    // made with equal hashes give the same folder.
    std::string FolderOf(ProceduralMaterial& material)
    {
        return GetCaching().GetCurrentCache().GetCachedPath(GetSubstanceCacheFolderName(material.GetData().m_Hash),
                                                            false);
    }
};
}

TEST(SubstanceCacheNames, FolderAndFileNames)
{
    Hash128 hash;
    hash.hashData.bytes[0] = 0;
    hash.hashData.bytes[1] = 1;
    hash.hashData.bytes[2] = 255;
    const std::string name = GetSubstanceCacheFolderName(hash);
    // Each byte is written in decimal without padding: 0, 1 and 255 give "01255". The other 13 of
    // the 16 bytes are zero and add one digit each, 18 characters in total.
    EXPECT_EQ(name.substr(0, 5), "01255");
    EXPECT_EQ(name, "01255" + std::string(13, '0'));
    // The number is above 2147483647, so it would turn negative if the UID were handled as a
    // signed 32-bit value.
    EXPECT_EQ(GetSubstanceCacheFileName(4000000000u), "4000000000.cache");
}

// The first material renders and writes the files; the second, with an equal hash and inputs, must
// end with the same pixels while its own counters stay at 0.
TEST_F(SubstanceCacheTest, ASecondGenerationWithTheSameInputsIsServedWithoutRendering)
{
    ProceduralMaterial* first = MakeMaterial(Cached(41), "First");
    Finish();
    ASSERT_EQ(StatsOf(*first).outputsRendered, 3u);
    EXPECT_TRUE(first->GetData().HasFlag(kProceduralCacheWritten));
    const std::string folder = FolderOf(*first);
    int64_t time = 0;
    std::vector<std::string> listed;
    ASSERT_TRUE(Caching::ReadCacheInfo(folder, time, &listed));
    std::sort(listed.begin(), listed.end()); // listed in texture-ID order
    EXPECT_EQ(listed, (std::vector<std::string>{folder + "/100.cache", folder + "/101.cache", folder + "/102.cache"}));

    // The file's layout, decoded with liblz4 itself: the generated chain.
    const std::vector<uint8_t> file = ReadBytes(folder + "/101.cache");
    // The header is indexed byte by byte below, so a shorter file has to stop the test here.
    ASSERT_GE(file.size(), kSubstanceCacheHeaderSize);
    EXPECT_EQ((std::vector<uint8_t>(file.begin(), file.begin() + 4)), (std::vector<uint8_t>{0x01, 0x0D, 0x00, 0xF0}));
    // Width and height are two bytes each with the low byte first, so 64 is stored as 0x40, 0x00.
    EXPECT_EQ(file[4] | file[5] << 8, 64);
    EXPECT_EQ(file[6] | file[7] << 8, 64);
    // This byte is the number of mip levels: 64, 32, 16, 8, 4, 2, 1 makes 7.
    EXPECT_EQ(file[10], 7);
    EXPECT_EQ(file[11], 0);
    const uint32_t compressed = U32At(file, 12), uncompressed = U32At(file, 16);
    // Nothing may follow the block, so the header's compressed size and the file's length must
    // agree exactly. A surplus byte counts as damage in the next test.
    EXPECT_EQ(file.size(), compressed + kSubstanceCacheHeaderSize);
    std::vector<char> pixels(uncompressed);
    // The block starts at byte 20, right after the two sizes. The decoder returns the number of
    // bytes it produced, and a negative number on bad data, so equality proves a complete block.
    ASSERT_EQ(LZ4_decompress_safe(reinterpret_cast<const char*>(file.data()) + 20, pixels.data(), int(compressed),
                                  int(uncompressed)),
              int(uncompressed));
    const std::vector<uint8_t> uploaded = UploadsOf(*TextureOf(*first, 1)).back();
    EXPECT_EQ(std::vector<uint8_t>(pixels.begin(), pixels.end()), uploaded);

    // Another material of the same hash and inputs: its own handle renders
    // nothing, yet its textures receive the cached pixels.
    ProceduralMaterial* second = MakeMaterial(Cached(41), "Second");
    Finish();
    // The counters belong to a handle. If both materials shared one, the first material's three
    // renders would be counted for the second as well.
    ASSERT_NE(second->GetSubstanceHandle(), first->GetSubstanceHandle());
    EXPECT_EQ(StatsOf(*second).outputsRendered, 0u);
    EXPECT_EQ(StatsOf(*second).nodesEvaluated, 0u) << "no computation";
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(TextureOf(*second, i)->GetOutputInfo().uploadState, kProceduralGeneratedUploaded);
        EXPECT_EQ(UploadsOf(*TextureOf(*second, i)).back(), UploadsOf(*TextureOf(*first, i)).back()) << i;
    }
    EXPECT_EQ(second->GetPendingGenerationCount(), 0);
}

// Each output has its own file, so damage to one must cost one render. The other two are still
// served from the cache, and the damaged file is replaced by a whole one.
TEST_F(SubstanceCacheTest, ADamagedFileIsDeletedAndOnlyItsOutputGeneratedAgain)
{
    ProceduralMaterial* first = MakeMaterial(Cached(42), "First");
    Finish();
    const std::string folder = FolderOf(*first);
    const std::string damaged = folder + "/101.cache";
    const std::vector<uint8_t> good = ReadBytes(damaged);
    {
        // The inner braces close the stream before the second material loads, so the extra byte
        // has certainly reached the file.
        std::ofstream out(damaged, std::ios::binary | std::ios::app);
        out.put(0); // one byte more than the header says
    }
    ProceduralMaterial* second = MakeMaterial(Cached(42), "Second");
    Finish();
    EXPECT_EQ(StatsOf(*second).outputsRendered, 1u);
    EXPECT_EQ(UploadsOf(*TextureOf(*second, 1)).back(), UploadsOf(*TextureOf(*first, 1)).back());
    // Written again by the second material, whole.
    EXPECT_EQ(ReadBytes(damaged), good);
    int64_t time = 0;
    std::vector<std::string> listed;
    // The folder's listing must again hold three entries, neither missing the rewritten file nor
    // naming it twice.
    ASSERT_TRUE(Caching::ReadCacheInfo(folder, time, &listed));
    EXPECT_EQ(listed.size(), 3u);

    // Files with a wrong magic, a header only, or a size that does not
    // match their description are refused the same way.
    for (int damage = 0; damage < 3; ++damage)
    {
        // Every round starts from the intact bytes, so exactly one kind of damage is present at a
        // time.
        std::vector<uint8_t> bytes = good;
        if (damage == 0)
            bytes[0] ^= 0xFF;
        else if (damage == 1)
            bytes.resize(kSubstanceCacheHeaderSize);
        else
            bytes[16] ^= 0x10; // uncompressed size
        // The stream is a temporary and closes at the end of this statement, before the next
        // material reads the file.
        std::ofstream(damaged, std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        ProceduralMaterial* again = MakeMaterial(Cached(42), "Again");
        Finish();
        // One render means that the damage was noticed and the two other files were still used.
        // The rewritten file is then compared byte for byte with the first.
        EXPECT_EQ(StatsOf(*again).outputsRendered, 1u) << "damage " << damage;
        EXPECT_EQ(ReadBytes(damaged), good) << "damage " << damage;
    }
}

TEST_F(SubstanceCacheTest, AnInputChangeMakesTheCacheStaleAndItIsNeitherReadNorRewritten)
{
    ProceduralMaterial* material = MakeMaterial(Cached(43));
    Finish();
    const std::string folder = FolderOf(*material);
    // Time and content are both kept. Content alone would not reveal a file written again with the
    // same bytes.
    const auto written = std::filesystem::last_write_time(folder + "/100.cache");
    const std::vector<uint8_t> before = ReadBytes(folder + "/100.cache");
    SetInput(*material, "tint", {0.2f, 0.8f, 0.2f});
    EXPECT_TRUE(material->GetData().HasFlag(kProceduralCacheStale));
    material->RequestGeneration();
    Finish();
    // Loading rendered three outputs and the new tint adds one, which makes 4. The two outputs
    // that the tint does not affect are not rendered again.
    EXPECT_EQ(StatsOf(*material).outputsRendered, 4u) << "the diffuse rendered again, not read";
    EXPECT_NE(UploadsOf(*TextureOf(*material, 0)).back(), before);
    EXPECT_EQ(ReadBytes(folder + "/100.cache"), before);
    EXPECT_EQ(std::filesystem::last_write_time(folder + "/100.cache"), written);
}

TEST_F(SubstanceCacheTest, MaterialsThatDoNotCacheLeaveNoFolder)
{
    ProceduralMaterial* material = MakeMaterial({}, "Uncached");
    Finish();
    EXPECT_FALSE(material->GetData().HasFlag(kProceduralCacheWritten));
    // Working out the path must not create the folder, or this check would fail on its own call.
    EXPECT_FALSE(std::filesystem::exists(FolderOf(*material)));
}

// A 21-byte file: the header of a 32768 x 32767 RGBA32 output (4 GiB of
// pixels, matching its description) and one byte of LZ4 block, which can
// decode to a few kilobytes at most. It is refused before the pixels are
// allocated: the label's peak never reaches a gigabyte.
TEST(SubstanceCacheFile, ASizeTheBlockCannotHoldIsRefusedBeforeAllocating)
{
    TemporaryFolder folder("kovex-substance-cache");
    SubstanceOutputInfo output;
    output.textureInstanceID = 7;
    output.textureFormat = kTexFormatRGBA32;
    // The file is named after the upper 32 bits of the UID, so this output looks for 300.cache,
    // the name written below.
    output.outputUID = uint64_t(300) << 32;
    std::vector<uint8_t> file(kSubstanceCacheHeaderSize + 1, 0);
    // The product is 4294836224, which is 131072 short of 2^32 and so still fits the 32-bit field.
    // One more row would make it wrap to 0.
    const uint32_t magic = kSubstanceCacheMagic, compressed = 1, uncompressed = 32768u * 32767u * 4u;
    const uint16_t width = 32768, height = 32767;
    std::memcpy(&file[0], &magic, 4);
    std::memcpy(&file[4], &width, 2);
    std::memcpy(&file[6], &height, 2);
    file[10] = 1;
    std::memcpy(&file[12], &compressed, 4);
    std::memcpy(&file[16], &uncompressed, 4);
    const std::string path = folder.path() + "/" + GetSubstanceCacheFileName(300);
    // The temporary stream is closed when the statement ends, so the file is complete before it is
    // read.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));

    const BaseAllocator* allocator = GetMemoryManager().GetAllocator(MemLabel::Substance);
    ASSERT_NE(allocator, nullptr);
    ProceduralMaterialData data;
    std::map<int32_t, SubstanceOutputTexture> outputs;
    std::string read;
    // The same file is accepted with true as the last argument and refused with false. Its header
    // is therefore consistent, and the refusal comes from the block being too small for the size
    // it claims.
    EXPECT_TRUE(ReadSubstanceCacheFile(data, read, outputs, folder.path(), output, true)) << "well formed";
    EXPECT_FALSE(ReadSubstanceCacheFile(data, read, outputs, folder.path(), output, false));
    EXPECT_EQ(read, path);
    // Checked after both calls, so neither the accepted nor the refused one may leave an entry
    // behind.
    EXPECT_TRUE(outputs.empty());
    // The peak covers everything allocated under this label so far, not just this call. An attempt
    // at the full 4 GiB would raise it far above the limit of 2^30 bytes.
    EXPECT_LT(allocator->GetPeakAllocatedMemorySize(), size_t(1) << 30);
}
