// Reading one stored object into an engine object: with the stream read
// when the stored layout is the class's own (or the file stores none), in
// the file's byte order, else with the safe read over the stored tree, and
// a report when the data's size disagrees with what the class consumed.
#pragma once

#include <cstdint>
#include <memory>

class Object;
class SerializedFile;
class StreamReadTransfer;
struct ObjectRecord;
struct TypeRecord;
class TypeTree;

// Read modes; every loader reads with references produced unread.
constexpr int kReadObjectProduceReferences = 1;

// Reads the object identified in file into object; an identifier the file
// does not hold reads nothing.
void ReadObjectFromSerializedFile(SerializedFile& file, int64_t identifier, int mode, bool isPersistent,
                                  Object& object);
// The same for a record of the file the caller found already.
void ReadObjectFromSerializedFile(SerializedFile& file, const ObjectRecord& record, int mode, bool isPersistent,
                                  Object& object);

// The object's current layout (a behaviour's script fields included when
// its script binds one).
void BuildObjectTypeTree(Object& object, TypeTree& tree, uint32_t options);

// Reads a batch of one file's objects, each as ReadObjectFromSerializedFile
// would, but with one stream transfer for the batch whose reader keeps its
// cache block locked from one object to the next: objects read in stored
// order lock each block once instead of once each. Objects that need
// another reader (a stored layout that differs, the other byte order) are
// read as ReadObjectFromSerializedFile reads them. While it lives, one
// other reader at a time may read the file (a file's reader has two
// blocks: a lock beyond them is refused and reported).
class SerializedBatchReader
{
public:
    explicit SerializedBatchReader(SerializedFile& file);
    ~SerializedBatchReader();
    SerializedBatchReader(const SerializedBatchReader&) = delete;
    SerializedBatchReader& operator=(const SerializedBatchReader&) = delete;

    void Read(const ObjectRecord& record, int mode, bool isPersistent, Object& object);

private:
    // Unlocks the held block, for another reader of the file.
    void Release();

    SerializedFile& m_File;
    std::unique_ptr<StreamReadTransfer> m_Stream;
    // The type of the last object read: a batch reads runs of one type.
    TypeRecord* m_Type = nullptr;
    int32_t m_TypeKey = 0;
};
