// Archives with one field damaged at a time: each is refused at open with a
// message naming the file, or, where the damage only shows in the data, the
// read of the damaged block fails. Nothing crashes, nothing reads outside
// the data, and no huge buffer is made for a stored size.
#include "Runtime/Files/Archive/ArchiveReadFile.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/Files/FileSystemEntry.h"
#include "Runtime/Files/Local/LocalFileSystemiPhone.h"
#include "tests/Runtime/Files/Archive/ArchiveTestSupport.h"
#include "tests/support/Log/LogCapture.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace
{
// The stage at which a damaged archive has to fail. The test checks for exactly that stage: a
// kReadFails archive that is already refused at open fails the test as well.
enum class Damage
{
    kOpenFails, // Open answers 1 or -1 and reports the path
    kReadFails, // Open succeeds; reading the nodes fails somewhere
};

// One damaged archive to build and try. The text in `field` has to equal a field name in the
// layout BuildArchive returns for that form, and `atEnd` is passed on as blocksInfoAtEnd.
struct CorruptionCase
{
    ArchiveBuildForm form;
    bool atEnd;
    const char* field;
    // The new value from the old one.
    uint64_t (*change)(uint64_t);
    Damage damage;
};

// Patch stores just the low bytes of the result, so this fills a field of whatever width: 0xFFFF
// in two bytes, 0xFFFFFFFF in four.
uint64_t AllOnes(uint64_t)
{
    return ~0ull;
}
uint64_t PlusOne(uint64_t value)
{
    return value + 1;
}
uint64_t Zero(uint64_t)
{
    return 0;
}
// 16 below 2^31: in a four-byte field it stays positive when taken as signed, so a check for
// negative sizes alone does not catch it, unlike AllOnes.
uint64_t Huge(uint64_t)
{
    return 0x7FFFFFF0ull;
}

// Rewrites one stored number in place, most significant byte first, without moving other bytes.
// The range offset to offset + width must lie inside `bytes`, and width may be at most 8, the size
// of `value`. With width 4, the bytes 00 00 40 00 load as 16384, and PlusOne turns them into 00 00
// 40 01.
void Patch(std::vector<uint8_t>& bytes, const ArchiveBuildLayout::Field& field, uint64_t (*change)(uint64_t))
{
    uint64_t value = 0;
    for (size_t i = 0; i < field.width; ++i)
        value = (value << 8) | bytes[field.offset + i];
    value = change(value);
    // Runs from the last byte to the first, dropping the byte just written with each shift. Bits
    // above the field's width are lost, so PlusOne on a field full of FF wraps to zero.
    for (size_t i = field.width; i-- > 0; value >>= 8)
        bytes[field.offset + i] = static_cast<uint8_t>(value);
}

const std::vector<CorruptionCase>& Cases()
{
    using F = ArchiveBuildForm;
    // Built once, on the first call. Just two rows expect kReadFails, both adding one to an
    // uncompressed size: the archive must still open, and the mismatch has to show when its data
    // is read.
    static const std::vector<CorruptionCase> cases = {
        {F::kCurrent, false, "format version", AllOnes, Damage::kOpenFails},
        {F::kCurrent, false, "total size", AllOnes, Damage::kOpenFails},
        {F::kCurrent, true, "total size", Zero, Damage::kOpenFails},
        {F::kCurrent, true, "total size", PlusOne, Damage::kOpenFails},
        {F::kCurrent, false, "blocks info compressed size", AllOnes, Damage::kOpenFails},
        {F::kCurrent, false, "blocks info compressed size", Zero, Damage::kOpenFails},
        {F::kCurrent, false, "blocks info uncompressed size", AllOnes, Damage::kOpenFails},
        {F::kCurrent, true, "blocks info compressed size", PlusOne, Damage::kOpenFails},
        {F::kCurrent, false, "flags", AllOnes, Damage::kOpenFails},
        {F::kCurrent, false, "block count", AllOnes, Damage::kOpenFails},
        {F::kCurrent, false, "block count", Huge, Damage::kOpenFails},
        {F::kCurrent, false, "block uncompressed size", AllOnes, Damage::kOpenFails},
        {F::kCurrent, false, "block uncompressed size", PlusOne, Damage::kReadFails},
        {F::kCurrent, false, "block compressed size", AllOnes, Damage::kOpenFails},
        {F::kCurrent, true, "block compressed size", Huge, Damage::kOpenFails},
        {F::kCurrent, false, "node count", AllOnes, Damage::kOpenFails},
        {F::kCurrent, false, "node count", Huge, Damage::kOpenFails},
        {F::kCurrent, false, "node offset", AllOnes, Damage::kOpenFails},
        {F::kCurrent, false, "node offset", Huge, Damage::kOpenFails},
        {F::kCurrent, false, "node size", AllOnes, Damage::kOpenFails},
        {F::kCurrent, true, "node size", Huge, Damage::kOpenFails},
        {F::kCurrentWeb, false, "flags", PlusOne, Damage::kOpenFails},
        {F::kCurrentWeb, false, "block count", AllOnes, Damage::kOpenFails},
        {F::kLegacyWeb, false, "format version", AllOnes, Damage::kOpenFails},
        {F::kLegacyWeb, false, "header size", AllOnes, Damage::kOpenFails},
        {F::kLegacyWeb, false, "count", AllOnes, Damage::kOpenFails},
        {F::kLegacyWeb, false, "pair count", AllOnes, Damage::kOpenFails},
        {F::kLegacyWeb, false, "compressed size", AllOnes, Damage::kOpenFails},
        {F::kLegacyWeb, false, "uncompressed size", AllOnes, Damage::kOpenFails},
        {F::kLegacyWeb, false, "uncompressed size", PlusOne, Damage::kReadFails},
        {F::kLegacyRaw, false, "header size", Huge, Damage::kOpenFails},
        {F::kLegacyRaw, false, "compressed size", AllOnes, Damage::kOpenFails},
        {F::kArchiveV5, false, "header offset", AllOnes, Damage::kOpenFails},
        {F::kArchiveV5, false, "format version", PlusOne, Damage::kOpenFails},
        {F::kArchiveV5, false, "directory offset", AllOnes, Damage::kOpenFails},
        {F::kArchiveV5, false, "data offset", AllOnes, Damage::kOpenFails},
        {F::kArchiveV5, false, "node count", AllOnes, Damage::kOpenFails},
        {F::kArchiveV5, false, "node size", Huge, Damage::kOpenFails},
        {F::kArchiveV5, false, "block count", AllOnes, Damage::kOpenFails},
        {F::kArchiveV5, false, "block compressed offset", AllOnes, Damage::kOpenFails},
    };
    return cases;
}

const char* FormName(ArchiveBuildForm form)
{
    switch (form)
    {
    case ArchiveBuildForm::kCurrent:
        return "current";
    case ArchiveBuildForm::kCurrentWeb:
        return "current web";
    case ArchiveBuildForm::kLegacyWeb:
        return "legacy web";
    case ArchiveBuildForm::kLegacyRaw:
        return "legacy raw";
    // Covers kArchiveV5 and any value without a case of its own, so a new form needs its own case
    // or its failures are labelled "archive v5".
    default:
        return "archive v5";
    }
}

// Reads every node whole; false when any read fails or falls short.
bool ReadsEveryNode(ArchiveStorageReader& reader)
{
    // The directory may not be known yet after a successful open. Reading the start of the stream
    // has to bring it in; if that read fails or leaves directoryRead unset, there are no nodes to
    // judge and the answer is false.
    if (!reader.directoryRead)
    {
        std::string head(4096, '\0');
        uint64_t count = 0;
        if (!reader.Read(0, head.size(), head.data(), &count) || !reader.directoryRead)
            return false;
    }
    bool all = true;
    for (const StorageNode& node : reader.directory)
    {
        ArchiveReadFile file(&reader, &node);
        std::string bytes(static_cast<size_t>(node.size), '\0');
        uint64_t count = 0;
        // `all` stands last so that the read is made for each node even after an earlier one
        // failed. The count is compared too, because a short read could still return true.
        all = file.Read(bytes.size(), bytes.data(), &count) && count == bytes.size() && all;
    }
    return all;
}

class ArchiveCorruptionTest : public FileSystemFixture
{
};

// Builds a fresh archive per row, damages one field and checks the stage that notices. The nodes
// hold 39000 bytes, more than twice the block size of 16384, and include an empty one.
TEST_F(ArchiveCorruptionTest, EachDamagedFieldIsRefusedOrFailsItsRead)
{
    const std::vector<ArchiveBuildNode> nodes = {
        {"globalgamemanagers", MakeTestBytes(30000, 1), 4}, {"level0", MakeTestBytes(9000, 2, 0), 4}, {"empty", ""}};
    for (const CorruptionCase& damage : Cases())
    {
        SCOPED_TRACE(std::string(FormName(damage.form)) + (damage.atEnd ? ", info at end: " : ": ") + damage.field);
        ArchiveBuildOptions options;
        options.form = damage.form;
        options.blocksInfoAtEnd = damage.atEnd;
        options.blockCodes = {2, 1};
        options.blockSize = 16384;
        BuiltArchive built = BuildArchive(nodes, options);
        bool found = false;
        for (const ArchiveBuildLayout::Field& field : built.layout.fields)
        {
            // Where several fields share a name, the first one listed is damaged and the rest stay
            // intact.
            if (field.name == damage.field)
            {
                Patch(built.bytes, field, damage.change);
                found = true;
                break;
            }
        }
        // Without this, a misspelled or renamed field would leave the archive undamaged, and the
        // row would then fail for a misleading reason.
        ASSERT_TRUE(found);
        const std::string path = Child("damaged.kovex3d");
        WriteBytesFile(path, built.bytes);

        // Made anew for each row: the path is the same throughout, so a message left from an
        // earlier row would otherwise satisfy the check for this one.
        LogCapture log;
        ReaderPtr reader = MakeReader();
        const int result = reader->Open(path.c_str());
        if (damage.damage == Damage::kOpenFails)
        {
            EXPECT_NE(result, 0);
            EXPECT_TRUE(log.Contains(path)) << "no message names the archive";
        }
        else
        {
            ASSERT_EQ(result, 0);
            EXPECT_FALSE(ReadsEveryNode(*reader));
        }
    }
}

// Every single byte of a small archive flipped in turn: any outcome but a
// crash, a read outside the data or a giant allocation is acceptable.
TEST_F(ArchiveCorruptionTest, EveryByteFlippedInTurnNeverCrashes)
{
    const std::vector<ArchiveBuildNode> nodes = {{"a", MakeTestBytes(1500, 5)}, {"b/c", MakeTestBytes(1000, 6)}};
    for (ArchiveBuildForm form :
         {ArchiveBuildForm::kCurrent, ArchiveBuildForm::kLegacyWeb, ArchiveBuildForm::kArchiveV5})
    {
        ArchiveBuildOptions options;
        options.form = form;
        options.blockSize = 512;
        options.blockCodes = {2, 1, 0};
        const BuiltArchive built = BuildArchive(nodes, options);
        const std::string path = Child("flipped.kovex3d");
        LogCapture log;
        // Stops 64 bytes past dataOffset, or at the end of the file if that comes first, so most
        // of the work goes to the bytes ahead of the data.
        for (size_t at = 0; at < built.layout.dataOffset + 64 && at < built.bytes.size(); ++at)
        {
            std::vector<uint8_t> bytes = built.bytes;
            // XOR with a nonzero value changes the byte whatever it held, 0x00 to 0xA5 for
            // instance. The copy is taken anew each time, so just one byte differs.
            bytes[at] ^= 0xA5;
            WriteBytesFile(path, bytes);
            ReaderPtr reader = MakeReader();
            // The result is dropped on purpose: either answer is fine, and the test passes by
            // running to its end.
            if (reader->Open(path.c_str()) == 0)
                ReadsEveryNode(*reader);
        }
    }
}

// Passes every call to the local disk, but deletes the archive just before
// the reader's second open, the one that takes the lock: the file vanished
// between the reader's open and its lock.
class VanishingHandler : public LocalFileSystemiPhone
{
public:
    // A plain prefix comparison. With `folder` still empty it compares zero characters and claims
    // every non-null path, so the folder must be set before the handler is mounted.
    bool IsOwner(const char* path) override
    {
        return path != nullptr && strncmp(path, folder.c_str(), folder.size()) == 0;
    }
    void Attach(FileSystemEntry& entry) override
    {
        entry.handler = this;
        entry.accessorHandler = this;
    }
    bool Open(FileSystemEntry& entry, uint32_t mode, uint32_t flags) override
    {
        // Counts opens of any path through this handler, not per file. The file is removed before
        // the local open runs, so that open finds nothing at the path; the third and later opens
        // delete nothing.
        if (++opens == 2)
            unlink(entry.path);
        return LocalFileSystemiPhone::Open(entry, mode, flags);
    }
    std::string folder;
    int opens = 0;
};

// Open must succeed though the file is gone by the second open, and must not bring it back. The
// archive is written before mounting, so writing it cannot add to the handler's count.
TEST_F(ArchiveCorruptionTest, AnArchiveThatVanishedBeforeItsLockIsNotCreatedAgain)
{
    const BuiltArchive built = BuildArchive(SampleNodes(), ArchiveBuildOptions());
    const std::string path = Child("vanishing.kovex3d");
    WriteBytesFile(path, built.bytes);
    VanishingHandler handler;
    handler.folder = Folder();
    GetFileSystem()->MountHandler(&handler);
    {
        ReaderPtr reader = MakeReader();
        EXPECT_EQ(reader->Open(path.c_str()), 0);
        EXPECT_FALSE(DiskPathExists(path));
        // The open stream still reads the unlinked file.
        EXPECT_TRUE(ReadStream(*reader, 0, 100) == built.stream.substr(0, 100));
    }
    // Checked again once the reader is destroyed, since closing it must not recreate the file
    // either.
    EXPECT_FALSE(DiskPathExists(path));
    // The handler is a local, so it has to be unmounted before it goes out of scope. The checks
    // above are EXPECT rather than ASSERT, which would return early and skip this.
    GetFileSystem()->UnmountHandler(&handler);
}
}
