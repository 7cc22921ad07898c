/*
 * Builds a serialized file in memory, in the layout of the chosen version, and remembers where
 * named fields landed so that they can be patched. Build places the objects, has BuildMetadata
 * write the types, objects and externals through MetadataWriter, and fills in the header last.
 * From version 9 the metadata comes before the object data; below 9 it comes after, behind an
 * endianness byte. Patch32 belongs to the bytes of the latest Build, since each Build replaces the
 * recorded offsets.
 */
#include "tests/support/Serialize/SerializedFileBuilder.h"

#include <cstring>

#include "Runtime/Serialize/SwapEndianBytes.h"
#include "tests/support/Serialize/TypeTreeWriters.h"

namespace
{
void AppendBigEndian32(std::vector<uint8_t>& out, uint32_t value)
{
    // Takes the top byte first, so 0x01020304 gives 01 02 03 04 whatever the host's byte order.
    // The shift must be signed, as the loop ends when it drops to -8.
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<uint8_t>(value >> shift));
}

// Appends metadata values in the file's byte order and remembers fields.
struct MetadataWriter
{
    std::vector<uint8_t>& out;
    bool swap;
    std::map<std::string, SerializedFileBuilder::Field>& fields;
    size_t fieldBase; // where the block will sit in the file

    template <class T>
    void Put(T value, const char* name = nullptr)
    {
        // Recorded before the bytes go in, so the offset is that of the value's first byte.
        if (name != nullptr)
            fields[name] = {fieldBase + out.size(), swap};
        if (swap)
            SwapEndianBytesInPlace(value);
        const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&value);
        out.insert(out.end(), bytes, bytes + sizeof(T));
    }
    void PutString(const std::string& text, const char* name = nullptr)
    {
        if (name != nullptr)
            fields[name] = {fieldBase + out.size(), swap};
        out.insert(out.end(), text.begin(), text.end());
        out.push_back(0);
    }
    // Each word is swapped by itself; the order of the four words stays the same.
    void PutWords(const uint32_t (&words)[4])
    {
        for (uint32_t word : words)
            Put(word);
    }
    // Below version 14 an ID is stored as 32 bits and loses its upper half. From 14 it takes 64
    // bits after zero padding to a multiple of 4, counted from the start of the metadata: at size
    // 41, three zeros put it at 44. The named field points past the padding.
    void PutPathID(int64_t pathID, uint32_t version, const char* name = nullptr)
    {
        if (version < 14)
            return Put(static_cast<int32_t>(pathID), name);
        while (out.size() % 4 != 0)
            out.push_back(0);
        Put(pathID, name);
    }
};

// Rounds up to a multiple of alignment, which must not be zero: 137 to 16 gives 152 / 16 * 16 =
// 144, and 144 stays 144.
size_t AlignUp(size_t value, size_t alignment)
{
    return (value + alignment - 1) / alignment * alignment;
}
}

// Does not look for an earlier entry, so a class added twice has two types, of which FindType
// answers the first.
SerializedFileBuilder::Type& SerializedFileBuilder::AddType(int32_t classID)
{
    Type& type = types.emplace_back();
    type.classID = classID;
    return type;
}

SerializedFileBuilder::Type* SerializedFileBuilder::FindType(int32_t classID)
{
    for (Type& type : types)
        if (type.classID == classID)
            return &type;
    return nullptr;
}

// Needs one entry in starts for each object, holding file positions; dataOffset is subtracted from
// them. The writes must keep this order, since it is the file's layout.
std::vector<uint8_t> SerializedFileBuilder::BuildMetadata(uint32_t dataOffset, const std::vector<uint32_t>& starts)
{
    std::vector<uint8_t> out;
    // Old files keep the metadata at the end, behind the endianness byte;
    // Build moves their fields there once the place is known.
    const size_t base = version < 9 ? 0 : kSerializedFileHeaderSize;
    MetadataWriter writer{out, bigEndian, m_Fields, base};
    if (version >= 7)
        writer.PutString(engineVersion, "engineVersion");
    if (version >= 8)
        writer.Put(buildTarget, "buildTarget");
    // Below 13 a file carries trees exactly when it lists types.
    const bool listTypes = version >= 13 || withTypeTrees;
    if (version >= 13)
        writer.Put(static_cast<uint8_t>(withTypeTrees ? 1 : 0));
    // Below 13 without trees this writes 0 and the loop is skipped, even if types has entries.
    writer.Put(static_cast<int32_t>(listTypes ? types.size() : 0), "typeCount");
    for (size_t i = 0; listTypes && i < types.size(); ++i)
    {
        const Type& type = types[i];
        writer.Put(type.classID);
        if (version >= 13)
        {
            if (type.classID < 0)
                writer.PutWords(type.scriptKey.hashData.u32);
            writer.PutWords(type.typeHash.hashData.u32);
        }
        if (withTypeTrees)
        {
            m_Fields["type" + std::to_string(i) + ".tree"] = {base + out.size(), bigEndian};
            // Versions 10 and 12 onwards use the blob form; 11 goes back to the older one.
            const std::vector<uint8_t> tree = version == 10 || version >= 12
                                                  ? WriteBlobTypeTree(type.tree, bigEndian)
                                                  : WriteOldTypeTree(type.tree, int(version), bigEndian);
            out.insert(out.end(), tree.begin(), tree.end());
        }
    }
    if (version >= 7 && version <= 13)
        writer.Put(int32_t(0));
    writer.Put(static_cast<int32_t>(objects.size()), "objectCount");
    for (size_t i = 0; i < objects.size(); ++i)
    {
        const Object& object = objects[i];
        const std::string prefix = "object" + std::to_string(i) + ".";
        writer.PutPathID(object.pathID, version, (prefix + "pathID").c_str());
        // Relative to the data offset; below version 9 Build passes 0, so it is the position in
        // the file.
        writer.Put(starts[i] - dataOffset, (prefix + "dataStart").c_str());
        writer.Put(static_cast<uint32_t>(object.data.size()), (prefix + "dataSize").c_str());
        writer.Put(object.typeKey);
        writer.Put(object.classID);
        // The 16-bit slot is there in older versions too, as zero, so the fields after it keep
        // their places.
        writer.Put(static_cast<int16_t>(version >= 11 ? object.scriptIndex : 0));
        if (version >= 15)
            writer.Put(object.objectFlags);
    }
    if (version >= 11)
    {
        writer.Put(static_cast<int32_t>(scriptTypes.size()), "scriptTypeCount");
        for (const FileRelativeID& script : scriptTypes)
        {
            writer.Put(script.fileID);
            writer.PutPathID(script.pathID, version);
        }
    }
    writer.Put(static_cast<int32_t>(externals.size()), "externalCount");
    for (const External& external : externals)
    {
        if (version >= 6)
            writer.PutString(external.discarded);
        if (version >= 5)
        {
            writer.PutWords(external.guid.data);
            writer.Put(external.type);
        }
        writer.PutString(external.pathName);
    }
    if (version >= 5)
        writer.PutString(userText);
    return out;
}

std::vector<uint8_t> SerializedFileBuilder::Build()
{
    // Names from an earlier Build would otherwise linger, and placeObjects appends to the starts.
    m_Fields.clear();
    m_ObjectStarts.clear();
    std::vector<uint8_t> file(kSerializedFileHeaderSize, 0);
    uint32_t dataOffset = 0;
    // Every object starts 8-aligned in the file, because alignment inside an
    // object's data counts from the start of the stream.
    auto placeObjects = [&](size_t from)
    {
        size_t at = from;
        for (const Object& object : objects)
        {
            // From 144, an object of 5 bytes ends at 149 and the next starts at 152. An empty
            // object shares its start with the one after it.
            at = AlignUp(at, 8);
            m_ObjectStarts.push_back(static_cast<uint32_t>(at));
            at += object.data.size();
        }
    };
    auto appendObjects = [&]
    {
        for (size_t i = 0; i < objects.size(); ++i)
        {
            // Fills the gap before the object with zeros; the starts never lie before the end of
            // the file so far, so nothing is cut off.
            file.resize(m_ObjectStarts[i], 0);
            file.insert(file.end(), objects[i].data.begin(), objects[i].data.end());
        }
    };
    std::vector<uint8_t> metadata;
    if (version >= 9)
    {
        // The metadata's size does not depend on where the data goes.
        metadata = BuildMetadata(0, std::vector<uint32_t>(objects.size(), 0));
        dataOffset = static_cast<uint32_t>(AlignUp(kSerializedFileHeaderSize + metadata.size(), 16));
        placeObjects(dataOffset);
        // The second pass writes the real starts, and its field offsets overwrite equal ones from
        // the first.
        metadata = BuildMetadata(dataOffset, m_ObjectStarts);
        file.insert(file.end(), metadata.begin(), metadata.end());
        file.resize(dataOffset, 0);
        appendObjects();
    }
    else
    {
        placeObjects(kSerializedFileHeaderSize);
        appendObjects();
        // The extra 1 is the endianness byte that goes in ahead of the metadata.
        const size_t metadataStart = file.size() + 1;
        metadata = BuildMetadata(0, m_ObjectStarts);
        m_Fields["endiannessAtEnd"] = {file.size(), false};
        // Offsets were counted from the start of the metadata and become file positions here. This
        // has to run before the header fields are added below, as those are file positions
        // already.
        for (auto& [name, field] : m_Fields)
            if (name != "endiannessAtEnd")
                field.offset += metadataStart;
        file.push_back(bigEndian ? 1 : 0);
        file.insert(file.end(), metadata.begin(), metadata.end());
    }
    // In old files the endianness byte counts as part of the metadata.
    const uint32_t metadataSize = static_cast<uint32_t>(metadata.size() + (version < 9 ? 1 : 0));
    std::vector<uint8_t> header;
    AppendBigEndian32(header, metadataSize);
    AppendBigEndian32(header, static_cast<uint32_t>(file.size()));
    AppendBigEndian32(header, version);
    AppendBigEndian32(header, dataOffset);
    header.push_back(version >= 9 && bigEndian ? 1 : 0);
    header.resize(kSerializedFileHeaderSize, 0);
    // Overwrites the zeros reserved at the front, now that the file's size is final.
    std::memcpy(file.data(), header.data(), header.size());
    const char* names[] = {"metadataSize", "fileSize", "version", "dataOffset"};
    // The header words are big-endian whatever bigEndian says, so Patch32 must swap them.
    for (size_t i = 0; i < 4; ++i)
        m_Fields[names[i]] = {i * 4, true};
    m_Fields["endianness"] = {16, true};
    return file;
}

// The field must be four bytes wide: patching a one-byte field such as endianness would overwrite
// its neighbours.
void SerializedFileBuilder::Patch32(std::vector<uint8_t>& bytes, const std::string& name, uint32_t value) const
{
    const Field& field = GetField(name);
    if (field.bigEndian)
        value = SwapEndianBytes(value);
    std::memcpy(bytes.data() + field.offset, &value, 4);
}
