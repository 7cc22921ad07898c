/*
 * Fills an engine object from its stored bytes in a serialized file, by one of two routes. A
 * stored type tree not known to equal the class's current layout sends the read through the safe
 * transfer, which works from that tree; otherwise the bytes are streamed straight into the object,
 * with a check on how many were consumed. The verdict and the layout built for safe reads live in
 * the file's type record, so later objects of the type reuse them. The batch reader takes the same
 * decisions but keeps one stream open from object to object, handing over to the single-object
 * read whenever the plain native-endian route does not apply.
 */
#include "Runtime/Serialize/Persistent/SerializedObjectReader.h"

#include <cstdio>
#include <memory>
#include <string>

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Objects/BaseObject.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/ObjectScripting.h"
#include "Runtime/Serialize/SafeReadTransfer.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/Serialize/StreamReadTransfer.h"
#include "Runtime/Serialize/TransferFlags.h"
#include "Runtime/Serialize/TypeTreeTransfer.h"

namespace
{
constexpr uint32_t kAllHideFlags = 0x3F;

void ReportSizeMismatch(Object& object, size_t consumed, uint32_t expected)
{
    // A message that does not fit is cut at 511 characters plus the terminator, so a very long
    // script name can push out the byte counts.
    char text[512];
    if (object.GetClassID() == kClassMonoBehaviour)
    {
        // The script the behaviour's reference names, if it is in memory or
        // being loaded; dereferencing m_Script here would load while loading.
        std::string script = "script unknown or not yet loaded";
        IObjectScripting* scripting = GetIObjectScripting();
        const std::string className = scripting != nullptr ? scripting->GetReadScriptFullClassName(object) : "";
        // With no scripting interface, or no name from it, the "unknown" wording above stays.
        if (!className.empty())
            script = "probably " + className + "?";
        std::snprintf(text, sizeof(text),
                      "A script behaviour (%s) has a different serialization layout when loading. (Read %d bytes but "
                      "expected %d bytes)\nDid you #ifdef KOVEX_EDITOR a section of your serialized properties in any "
                      "of your scripts?",
                      script.c_str(), static_cast<int>(consumed), static_cast<int>(expected));
    }
    else
    {
        std::snprintf(text, sizeof(text),
                      "Mismatched serialization in the builtin class '%s'. (Read %d bytes but expected %d bytes)",
                      Object::ClassIDToString(object.GetClassID()), static_cast<int>(consumed),
                      static_cast<int>(expected));
    }
    ErrorString(text);
}

// The plain read must consume exactly the stored bytes.
template <class Transfer>
void StreamRead(SerializedFile& file, Object& object, uint32_t flags, size_t position, uint32_t size)
{
    Transfer transfer(flags, object.GetMemoryLabel());
    transfer.GetCachedReader().InitRead(*file.GetReader(), position, size);
    object.VirtualRedirectTransfer(transfer);
    // The reader's end is a position in the file, so the start is taken off: starting at 4096 and
    // ending at 4196 gives 100 bytes consumed.
    const size_t consumed = transfer.GetCachedReader().End() - position;
    if (consumed != size)
        ReportSizeMismatch(object, consumed, size);
}

// Whether the stored tree of the type is the class's current layout, asked
// once per type.
void CompareStoredLayout(SerializedFile& file, TypeRecord& type, Object& object)
{
    // -1 means not compared yet, 0 equal, 1 different. Once set, the answer holds for all later
    // objects of this type record.
    if (type.layoutMatch != -1)
        return;
    if (type.tree == nullptr)
    {
        // No tree to compare with. The 1 does not lead to a safe read, because NeedsSafeRead also
        // asks for a tree.
        type.layoutMatch = 1;
        return;
    }
    // A scratch tree, gone on return; just the verdict is kept.
    TypeTree current(MemLabel::TempAlloc);
    BuildObjectTypeTree(object, current, file.GetOptions() | kTransferBuildingComparisonTree);
    type.layoutMatch = TypeTree::IsEqual(type.tree->Root(), current.Root()) ? 0 : 1;
}
}

// Gets the layout by running the object's own transfer with a transfer that records into the tree,
// so the result follows the code that reads and writes the class. Earlier contents of the tree are
// dropped, and a class without a usable RTTI size is passed on as size 0.
void BuildObjectTypeTree(Object& object, TypeTree& tree, uint32_t options)
{
    tree.Reset();
    const RTTI* rtti = Object::ClassIDToRTTI(object.GetClassID());
    const size_t size = rtti != nullptr && rtti->instanceSize > 0 ? static_cast<size_t>(rtti->instanceSize) : 0;
    TypeTreeTransfer transfer(tree, options, &object, size);
    object.VirtualRedirectTransfer(transfer);
}

void ReadObjectFromSerializedFile(SerializedFile& file, int64_t identifier, int mode, bool isPersistent, Object& object)
{
    // An identifier without a record leaves the object untouched, and nothing is logged here.
    if (const ObjectRecord* record = file.GetObjectRecord(identifier))
        ReadObjectFromSerializedFile(file, *record, mode, isPersistent, object);
}

namespace
{
TypeRecord& ComparedType(SerializedFile& file, const ObjectRecord& record, TypeRecord& type, Object& object)
{
    // The object stands in for its type in the comparison, which makes sense only if its class ID
    // is the record's type key. Otherwise layoutMatch keeps its value; still at -1 with a tree
    // present, it leads to a safe read.
    if (file.HasTypeTrees() && object.GetClassID() == record.typeKey)
        CompareStoredLayout(file, type, object);
    return type;
}

uint32_t ReadFlags(const SerializedFile& file, int mode)
{
    uint32_t flags = file.GetOptions() | kTransferPPtrsAsFileIDs;
    if (file.IsBigEndian())
        flags |= kTransferSwapEndian;
    if (mode == kReadObjectProduceReferences)
        flags |= kTransferProduceUnreadReferences;
    return flags;
}

// Anything but a proven match counts as different, including the -1 of a type not compared.
// Without a tree there is nothing to guide a safe read, so the plain one is used.
bool NeedsSafeRead(const TypeRecord& type)
{
    return type.tree != nullptr && type.layoutMatch != 0;
}

void SafeRead(SerializedFile& file, TypeRecord& type, Object& object, uint32_t flags, size_t position, uint32_t size)
{
    // Built from the stored tree at the type's first safe read and then shared. If building fails
    // the pointer is null again: this read goes on without a layout, and the next object of the
    // type tries once more.
    if (type.layout == nullptr)
    {
        type.layout = std::make_unique<TypeTreeLayout>(MemLabel::TypeTree);
        if (!type.layout->Build(*type.tree))
            type.layout.reset();
    }
    SafeReadTransfer transfer;
    transfer.SetupRead(type.tree->Root(), position, size, flags, object.GetMemoryLabel(), type.layout.get());
    transfer.GetCachedReader().InitRead(*file.GetReader(), position, size);
    // Fields the stored data lacks keep their defaults.
    object.Reset();
    object.VirtualRedirectTransfer(transfer);
    const size_t consumed = transfer.GetCachedReader().End() - position;
    // Stored fields the class no longer has may stay unread, so a short read is normal here. For
    // 100 stored bytes, consuming 96 passes silently and 104 is reported.
    if (consumed > size)
        ReportSizeMismatch(object, consumed, size);
}

// Runs after the transfer, so the flags set here replace whatever hide flags the data brought.
void FinishRead(const SerializedFile& file, Object& object)
{
    if ((file.GetOptions() & kSerializedFileBuiltinResources) != 0)
        object.SetHideFlags(kAllHideFlags);
}
}

void ReadObjectFromSerializedFile(SerializedFile& file, const ObjectRecord& record, int mode, bool isPersistent,
                                  Object& object)
{
    // Has to come before NeedsSafeRead, which relies on the layoutMatch this may fill in.
    TypeRecord& type = ComparedType(file, record, file.GetOrCreateType(record.typeKey), object);
    const uint32_t flags = ReadFlags(file, mode);
    object.SetIsPersistent(isPersistent);

    // Record offsets count from the file's read offset: 4096 with a dataStart of 256 gives 4352.
    // The cast comes first so that the sum is made in size_t.
    const size_t position = size_t(file.GetReadOffset()) + record.dataStart;
    const uint32_t size = record.dataSize;
    if (NeedsSafeRead(type))
        SafeRead(file, type, object, flags, position, size);
    else if (file.IsBigEndian())
        StreamRead<StreamReadSwappedTransfer>(file, object, flags, position, size);
    else
        StreamRead<StreamReadTransfer>(file, object, flags, position, size);
    FinishRead(file, object);
}

SerializedBatchReader::SerializedBatchReader(SerializedFile& file) : m_File(file) {}

SerializedBatchReader::~SerializedBatchReader()
{
    Release();
}

// Lets go of what the reader holds but keeps the transfer, so a later Read can bind it again. Does
// nothing before the first plain read.
void SerializedBatchReader::Release()
{
    if (m_Stream != nullptr)
        m_Stream->GetCachedReader().Release();
}

void SerializedBatchReader::Read(const ObjectRecord& record, int mode, bool isPersistent, Object& object)
{
    // A run of records with the same type key looks its type up once.
    if (m_Type == nullptr || record.typeKey != m_TypeKey)
    {
        m_Type = &m_File.GetOrCreateType(record.typeKey);
        m_TypeKey = record.typeKey;
    }
    TypeRecord& type = ComparedType(m_File, record, *m_Type, object);
    const uint32_t flags = ReadFlags(m_File, mode);
    if (NeedsSafeRead(type) || m_File.IsBigEndian())
    {
        // Another reader locks blocks of the file: the batch's goes first.
        Release();
        ReadObjectFromSerializedFile(m_File, record, mode, isPersistent, object);
        return;
    }
    object.SetIsPersistent(isPersistent);
    // Flags and memory label are given to the transfer when it is constructed, so a change in
    // either needs a new one. The old reader is released before its replacement is made.
    if (m_Stream == nullptr || m_Stream->GetFlags() != flags || m_Stream->GetMemoryLabel() != object.GetMemoryLabel())
    {
        Release();
        m_Stream = std::make_unique<StreamReadTransfer>(flags, object.GetMemoryLabel());
    }
    const size_t position = size_t(m_File.GetReadOffset()) + record.dataStart;
    CachedReader& reader = m_Stream->GetCachedReader();
    // Moves the open reader on to this object's bytes instead of starting a new one. It is not
    // released after the object; that waits for a change of stream, a fallback read or the
    // destructor.
    reader.BindNext(*m_File.GetReader(), position, record.dataSize);
    object.VirtualRedirectTransfer(*m_Stream);
    const size_t consumed = reader.CheckEnd() - position;
    if (consumed != record.dataSize)
        ReportSizeMismatch(object, consumed, record.dataSize);
    FinishRead(m_File, object);
}
