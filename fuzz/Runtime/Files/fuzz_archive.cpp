// Feeds damaged archives to the archive reader: either the input as it is,
// or a small valid archive of one of the forms (built once) with the input's
// byte patches applied, so that damage reaches deep into the blocks info, the
// directory and the compressed blocks. Every node is then read whole and in
// pieces. The same bytes then arrive piece by piece at the converter, which
// copies or re-encodes them into a file in memory that is read back. Bad
// data must come out as reported errors, never as a crash, a hang, a read
// outside the data or a huge allocation.
#include <cstdarg>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Memory/MemoryMacros.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Files/Archive/ArchiveReadFile.h"
#include "Runtime/Files/Archive/ArchiveStorageConverter.h"
#include "Runtime/Files/Archive/ArchiveStorageReader.h"
#include "Runtime/Files/FileAccessor.h"
#include "Runtime/Files/FileSystem.h"
#include "tests/support/Archive/ArchiveBuilder.h"
#include "fuzz/support/QuietConsole.h"

namespace
{
void SilenceListener(const char*, const char*, int, bool) {}

std::vector<std::vector<uint8_t>>& Seeds()
{
    static std::vector<std::vector<uint8_t>> seeds;
    return seeds;
}

void MakeSeeds()
{
    const std::vector<ArchiveBuildNode> nodes = {
        {"level0", MakeTestBytes(3000, 1), 4}, {"b", MakeTestBytes(700, 2, 0)}, {"e", ""}};
    struct Form
    {
        ArchiveBuildForm form;
        std::vector<uint32_t> codes;
        bool atEnd;
        uint32_t infoCode;
        bool streamed;
    };
    const Form forms[] = {
        {ArchiveBuildForm::kCurrent, {2, 1, 0}, false, 0, false},
        {ArchiveBuildForm::kCurrent, {3}, true, 2, false},
        {ArchiveBuildForm::kCurrent, {1}, false, 1, true},
        // Streamed LZ4, which no read decodes: every path must refuse it.
        {ArchiveBuildForm::kCurrent, {2}, false, 0, true},
        {ArchiveBuildForm::kCurrentWeb, {2}, true, 0, false},
        {ArchiveBuildForm::kLegacyWeb, {}, false, 0, false},
        {ArchiveBuildForm::kLegacyRaw, {}, false, 0, false},
        {ArchiveBuildForm::kArchiveV5, {2, 1}, false, 0, false},
    };
    for (const Form& form : forms)
    {
        ArchiveBuildOptions options;
        options.form = form.form;
        options.blockCodes = form.codes;
        options.blocksInfoAtEnd = form.atEnd;
        options.blocksInfoCompression = form.infoCode;
        options.streamed = form.streamed;
        options.blockSize = 1024;
        Seeds().push_back(BuildArchive(nodes, options).bytes);
    }
}

bool WriteArchive(const std::vector<uint8_t>& bytes)
{
    FileAccessor file;
    uint64_t count = 0;
    const bool written = file.Open("mem:/fuzz.kovex3d", kFileOpenWrite, 0) &&
                         file.Write(bytes.size(), bytes.data(), &count) && count == bytes.size();
    file.Close();
    return written;
}

void ReadEverything(ArchiveStorageReader& reader)
{
    std::vector<uint8_t> buffer(8192);
    uint64_t count = 0;
    if (!reader.directoryRead)
        reader.Read(0, buffer.size(), buffer.data(), &count);
    if (!reader.directoryRead)
        return;
    for (const StorageNode& node : reader.directory)
    {
        ArchiveReadFile file(&reader, &node);
        // In pieces, then a step back that restarts a streamed decode.
        while (file.Read(buffer.size() / 3, buffer.data(), &count) && count > 0)
        {
        }
        file.ReadAt(0, buffer.size(), buffer.data(), &count);
        if (count > buffer.size())
            abort();
    }
    const uint64_t total = reader.GetUncompressedSize();
    if (total > 0)
    {
        reader.Read(total / 2, buffer.size(), buffer.data(), &count);
        if (count > buffer.size())
            abort();
    }
}

// Opens the output with the code the input chose; refuses directories
// without a serialized file, as the bundle loader does.
class OutputListener : public IArchiveStorageConverterListener
{
public:
    explicit OutputListener(int code) : m_Code(code) {}
    bool OnArchiveInfoRead(ArchiveStorageConverter& converter, ArchiveStorageReader&) override
    {
        return converter.OpenOutput("mem:/converted.kovex3d", m_Code, 4096);
    }
    bool OnDirectoryRead(ArchiveStorageConverter& converter) override
    {
        const ArchiveDirectory* directory = converter.GetDirectory();
        return directory != nullptr && !directory->empty() && ((*directory)[0].flags & kNodeSerializedFile) != 0;
    }

private:
    int m_Code;
};

void Convert(const std::vector<uint8_t>& archive, uint8_t choice)
{
    OutputListener listener((choice & 1) != 0 ? 2 : 0);
    // Pieces of 1 to 4096 bytes, so that every parse sees partial input.
    const size_t piece = size_t(1) << (choice >> 1) % 13;
    bool converted = false;
    {
        ArchiveStorageConverter converter(&listener, false);
        bool fed = true;
        for (size_t at = 0; at < archive.size() && fed; at += piece)
            fed = converter.Feed(archive.data() + at, std::min(piece, archive.size() - at)) >= 0;
        uint32_t crc = 0;
        converted = fed && converter.Finish(&crc);
    }
    if (converted)
    {
        ArchiveStorageReader* reader = KOVEX_NEW(ArchiveStorageReader, MemLabel::File)();
        // What the converter wrote must read back.
        if (reader->Open("mem:/converted.kovex3d") != 0)
            abort();
        ReadEverything(*reader);
        reader->Release(MemLabel::File);
    }
    GetFileSystem()->Delete("mem:/converted.kovex3d", false);
}
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    Thread::SetMainThreadID();
    GetMemoryManager().ThreadInitialize();
    fuzz_support::SilenceConsole();
    RegisterLogListener(SilenceListener);
    CreateFileSystem();
    GetFileSystem()->MountMemoryFileSystem();
    MakeSeeds();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    std::vector<uint8_t> archive;
    const size_t form = data[0] % (Seeds().size() + 1);
    if (form == 0)
    {
        archive.assign(data + 1, data + size);
    }
    else
    {
        // Three bytes a patch: a 16-bit position and the byte to store.
        archive = Seeds()[form - 1];
        for (size_t at = 1; at + 3 <= size; at += 3)
        {
            const size_t position = (size_t(data[at]) << 8 | data[at + 1]) % archive.size();
            archive[position] = data[at + 2];
        }
    }
    if (!WriteArchive(archive))
        return 0;
    ArchiveStorageReader* reader = KOVEX_NEW(ArchiveStorageReader, MemLabel::File)();
    if (reader->Open("mem:/fuzz.kovex3d") == 0)
        ReadEverything(*reader);
    reader->Release(MemLabel::File);
    Convert(archive, size > 1 ? data[size - 1] : 0);
    return 0;
}
