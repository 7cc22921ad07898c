/*
 * Moves an object's serialized data through a byte array by running its own transfer against a
 * writer or a reader, and builds copying on top of that pair. Dependency collection runs a
 * transfer too, but gathers IDs instead of bytes.
 */
#include "Runtime/Serialize/Persistent/ObjectCopy.h"

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Objects/BaseObject.h"
#include "Runtime/Serialize/MemoryCacheReader.h"
#include "Runtime/Serialize/Persistent/IDCollectorFunctor.h"
#include "Runtime/Serialize/Persistent/SerializedObjectReader.h"
#include "Runtime/Serialize/StreamReadTransfer.h"
#include "Runtime/Serialize/StreamWriteTransfer.h"
#include "Runtime/Serialize/TransferFlags.h"
#include "Runtime/Serialize/TypeTree.h"

void WriteObjectToBytes(Object& object, dynamic_array<uint8_t>& bytes, uint32_t flags)
{
    bytes.clear();
    MemoryCacheWriter sink(bytes);
    StreamWriteTransfer transfer(flags, kTargetPlatformThisDevice);
    transfer.GetCachedWriter().InitWrite(sink);
    object.VirtualRedirectTransfer(transfer);
    // The position is taken before CompleteWriting, and the array's size is compared only after it
    // succeeded, when the bytes have reached the sink.
    const size_t written = transfer.GetCachedWriter().GetPosition();
    if (!transfer.GetCachedWriter().CompleteWriting() || written != bytes.size())
        ErrorString("Error while writing serialized data.");
}

void ReadObjectFromBytes(Object& object, const dynamic_array<uint8_t>& bytes, uint32_t flags)
{
    MemoryCacheReader source(bytes);
    StreamReadTransfer transfer(flags, object.GetMemoryLabel());
    transfer.GetCachedReader().InitRead(source, 0, bytes.size());
    object.VirtualRedirectTransfer(transfer);
    if (transfer.GetCachedReader().End() > bytes.size())
        ErrorString("Error while reading serialized data.");
}

void CopyObjectData(Object& source, Object& destination)
{
    if (source.GetClassIDBits() != destination.GetClassIDBits())
    {
        ErrorString("Source and Destination Types do not match");
        return;
    }
    // The bytes carry no description of their layout, so objects of one class whose fields differ
    // per instance would be read at wrong offsets. The trees are built with the copy's own flags
    // to compare exactly what is transferred.
    if (source.HasPerInstanceTypeTree())
    {
        TypeTree sourceTree(MemLabel::TempAlloc);
        TypeTree destinationTree(MemLabel::TempAlloc);
        BuildObjectTypeTree(source, sourceTree, kTransferForObjectCopy);
        BuildObjectTypeTree(destination, destinationTree, kTransferForObjectCopy);
        if (!TypeTree::IsEqual(sourceTree.Root(), destinationTree.Root()))
        {
            ErrorString("Source and Destination Types do not match");
            return;
        }
    }
    dynamic_array<uint8_t> bytes(MemLabel::TempAlloc);
    WriteObjectToBytes(source, bytes, kTransferForObjectCopy);
    ReadObjectFromBytes(destination, bytes, kTransferForObjectCopy);
    destination.AwakeAfterLoad(4);
}

void CollectObjectDependencies(Object& object, std::set<int32_t>& instanceIDs)
{
    IDCollectorFunctor collector(instanceIDs);
    // The object's own ID is passed as a strong reference, which makes the collector record and
    // expand it like any other.
    collector.GenerateInstanceID(object.GetInstanceID(), kMetaStrongReference);
}
