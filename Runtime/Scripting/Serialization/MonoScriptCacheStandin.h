// Stand-in for the scripting bridge's per-class script cache record: only
// the script's class and the command cache the serializer keeps in it. The
// real record replaces this header when the bridge is built.
#pragma once

#include <atomic>

#include "Runtime/Scripting/Serialization/ScriptFieldSerialization.h"

struct MonoScriptCache
{
    explicit MonoScriptCache(ScriptingClassPtr scriptClass) : klass(scriptClass) {}
    ~MonoScriptCache() { DestroySerializationCommandCache(serializationCommands.load()); }
    MonoScriptCache(const MonoScriptCache&) = delete;
    MonoScriptCache& operator=(const MonoScriptCache&) = delete;

    ScriptingClassPtr klass;
    std::atomic<SerializationCommandCache*> serializationCommands{nullptr};
};
