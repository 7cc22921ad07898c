#include "Runtime/Serialize/Persistent/SerializedObjectWriter.h"

#include <string>

#include "Runtime/Core/Containers/dynamic_array.h"
#include "Runtime/Objects/BaseObject.h"
#include "Runtime/Objects/ObjectScripting.h"
#include "Runtime/Serialize/MemoryCacheReader.h"
#include "Runtime/Serialize/Persistent/SerializedObjectReader.h"
#include "Runtime/Serialize/SerializedFileWriter.h"
#include "Runtime/Serialize/StreamWriteTransfer.h"

namespace
{
// A script's key in the file's type table: its full class name hashed;
// none without a script.
Hash128 ScriptTypeKey(const std::string& fullClassName)
{
    Hash128 key;
    if (!fullClassName.empty())
        HashBytes(fullClassName.data(), fullClassName.size(), key);
    return key;
}
}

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
    int32_t typeKey = classID;
    IObjectScripting* scripting = GetIObjectScripting();
    if (scripting != nullptr && scripting->IsScriptBehaviour(object))
    {
        // A script behaviour's fields are its script class's: one tree for
        // the class would describe every behaviour by the first one met.
        TypeTree tree(MemLabel::TempAlloc);
        BuildObjectTypeTree(object, tree, flags);
        typeKey = writer.AddLayoutType(classID, tree, ScriptTypeKey(scripting->GetScriptFullClassName(object)));
    }
    else if (!writer.HasType(classID))
    {
        TypeTree tree(MemLabel::TempAlloc);
        BuildObjectTypeTree(object, tree, flags);
        writer.AddType(classID, &tree);
    }
    return writer.AddObject(pathID, typeKey, static_cast<int16_t>(classID), data.data(), data.size());
}
