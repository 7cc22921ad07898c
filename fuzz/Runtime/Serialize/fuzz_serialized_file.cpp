// Feeds arbitrary bytes to the serialized-file reader: the header, the
// metadata tables of every version and the script types of old files,
// either as they come or as damage to valid files the test-only builder
// wrote in several forms. A refused file must come out as a result, never
// as a crash, a read outside the bytes or an allocation the bytes cannot
// describe.
#include <cstdarg>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Serialize/MemoryCacheReader.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/Serialize/TransferFlags.h"
#include "tests/support/Serialize/SerializeTestObjects.h"
#include "tests/support/Serialize/SerializedFileBuilder.h"

namespace
{
int Quiet(int, const char*, va_list)
{
    return 0;
}
void IgnoreMessage(const char*, const char*, int, bool) {}

std::vector<std::vector<uint8_t>> MakeSeeds()
{
    std::vector<std::vector<uint8_t>> seeds;
    EveryKindObject object;
    object.Fill();
    TestRecord record;
    record.m_Label = "record";
    for (uint32_t version : {15u, 14u, 13u, 11u, 10u, 9u, 8u, 5u, 3u})
        for (bool bigEndian : {false, true})
        {
            SerializedFileBuilder builder;
            builder.version = version;
            builder.bigEndian = bigEndian;
            builder.withTypeTrees = version != 15;
            builder.AddObject(1, 1001, object);
            builder.AddObject(2, 1002, record);
            if (version >= 11)
                builder.scriptTypes = {{1, 12000}};
            builder.externals = {{"", "library/kovex default resources", GUID(0, 0, 14, 0), 0}};
            seeds.push_back(builder.Build());
        }
    return seeds;
}

const std::vector<std::vector<uint8_t>>& Seeds()
{
    static const std::vector<std::vector<uint8_t>> seeds = MakeSeeds();
    return seeds;
}

void Exercise(const std::vector<uint8_t>& bytes)
{
    dynamic_array<uint8_t> data;
    data.assign(bytes.begin(), bytes.end());
    SerializedFile* file = new SerializedFile();
    if (file->OpenForReading(std::make_unique<MemoryCacheReader>(data), 0) == kSerializedFileOpened)
    {
        // Every object's range lies inside the bytes. (Records out of
        // identifier order are kept as stored; the search may miss them.)
        for (const auto& [pathID, record] : file->GetObjects())
        {
            if (uint64_t(record.dataStart) + record.dataSize > data.size())
                abort();
            file->HasObject(pathID);
        }
        for (const auto& [key, type] : file->GetTypes())
            if (type.tree != nullptr && type.tree->GetNodeCount() == 0)
                abort();
    }
    file->Release();
}
}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    SetConsoleHook(Quiet);
    RegisterLogListener(IgnoreMessage);
    Seeds();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const size_t form = data[0] % (Seeds().size() + 1);
    if (form == 0)
    {
        Exercise(std::vector<uint8_t>(data + 1, data + size));
        return 0;
    }
    // Three bytes a patch: a 16-bit position and the byte to store.
    std::vector<uint8_t> bytes = Seeds()[form - 1];
    for (size_t at = 1; at + 3 <= size; at += 3)
        bytes[(size_t(data[at]) << 8 | data[at + 1]) % bytes.size()] = data[at + 2];
    Exercise(bytes);
    return 0;
}
