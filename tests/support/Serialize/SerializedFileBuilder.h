// Test-only writer of serialized files in every version the reader accepts,
// in either byte order, with or without type trees, so that one set of
// objects can be written in every form and the tables compared. Objects are
// written by the real stream write (the swapped writer for big-endian
// files), trees by the test writers of both stored forms. The builder keeps
// where each field landed so that a test can damage exactly one.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "Runtime/Core/Hash/GUID.h"
#include "Runtime/Core/Hash/Hash128.h"
#include "Runtime/Serialize/SerializedFileFormat.h"
#include "Runtime/Serialize/TypeTree.h"
#include "tests/support/Serialize/SerializeTestSupport.h"

class SerializedFileBuilder
{
public:
    struct Type
    {
        int32_t classID = 0;
        Hash128 scriptKey;
        Hash128 typeHash;
        TypeTree tree;
    };
    struct Object
    {
        int64_t pathID = 0;
        int32_t typeKey = 0;
        int16_t classID = 0;
        int16_t scriptIndex = -1;
        uint8_t objectFlags = 0;
        std::vector<uint8_t> data;
    };
    struct External
    {
        std::string discarded;
        std::string pathName;
        GUID guid;
        int32_t type = 0;
    };
    // Where a field was written: header fields are big-endian, metadata
    // fields in the file's byte order.
    struct Field
    {
        size_t offset = 0;
        bool bigEndian = true;
    };

    uint32_t version = 15;
    bool bigEndian = false;
    bool withTypeTrees = true;
    std::string engineVersion = "5.3.1f1";
    int32_t buildTarget = 9;
    std::string userText;
    std::vector<Type> types;
    std::vector<Object> objects;
    std::vector<FileRelativeID> scriptTypes;
    std::vector<External> externals;

    // Writes object with the transfer of the file's byte order under a type
    // keyed by classID, whose tree is the object's own.
    template <class T>
    Object& AddObject(int64_t pathID, int16_t classID, T& object)
    {
        Object& added = objects.emplace_back();
        added.pathID = pathID;
        added.typeKey = classID;
        added.classID = classID;
        added.data = ToVector(bigEndian ? WriteStreamSwapped(object) : WriteStream(object));
        if (FindType(classID) == nullptr)
            BuildTypeTree(object, AddType(classID).tree);
        return added;
    }
    Type& AddType(int32_t classID);
    Type* FindType(int32_t classID);

    // The whole file; afterwards the field offsets and each object's start
    // (counted from the file's start) are known.
    std::vector<uint8_t> Build();

    const Field& GetField(const std::string& name) const { return m_Fields.at(name); }
    // Overwrites a 32-bit field in the order it was written in.
    void Patch32(std::vector<uint8_t>& bytes, const std::string& name, uint32_t value) const;
    const std::vector<uint32_t>& GetObjectStarts() const { return m_ObjectStarts; }

private:
    std::vector<uint8_t> BuildMetadata(uint32_t dataOffset, const std::vector<uint32_t>& starts);

    std::map<std::string, Field> m_Fields;
    std::vector<uint32_t> m_ObjectStarts;
};
