#include "Runtime/Serialize/Persistent/SerializedObjectWriter.h"

#include "Runtime/Core/Containers/dynamic_array.h"
#include "Runtime/Objects/BaseObject.h"
#include "Runtime/Serialize/MemoryCacheReader.h"
#include "Runtime/Serialize/Persistent/SerializedObjectReader.h"
#include "Runtime/Serialize/SerializedFileWriter.h"
#include "Runtime/Serialize/StreamWriteTransfer.h"

bool AddObjectToSerializedFile(SerializedFileWriter& writer, int64_t pathID, Object& object, uint32_t flags)
{
    dynamic_array<uint8_t> data(MemLabel::TempAlloc);
    MemoryCacheWriter sink(data);
    StreamWriteTransfer transfer(flags);
    transfer.GetCachedWriter().InitWrite(sink);
    object.VirtualRedirectTransfer(transfer);
    if (!transfer.GetCachedWriter().CompleteWriting())
        return false;
    const int classID = object.GetClassID();
    if (!writer.HasType(classID))
    {
        TypeTree tree(MemLabel::TempAlloc);
        BuildObjectTypeTree(object, tree, flags);
        writer.AddType(classID, &tree);
    }
    return writer.AddObject(pathID, classID, static_cast<int16_t>(classID), data.data(), data.size());
}
