// Transferring a script object's fields: the command list of its class for
// the transfer kind (built once and cached, or built for this transfer when
// the class has no cache) run against the object.
#include "Runtime/Scripting/Serialization/ScriptFieldSerialization.h"

#include "Runtime/Scripting/MonoScriptCache.h"
#include "Runtime/Scripting/Serialization/ScriptFieldCommandBodies.h"
#include "Runtime/Scripting/Serialization/ScriptFieldStreamStepRun.h"

namespace ScriptFields
{
// A stream read compares what it reads with the strings and arrays the
// object holds. Those are fetched from memory together, before the first
// command runs, rather than one after the other as each command meets its
// own: the first few such fields of the object's own (top-level) commands.
template <class T>
void PrefetchHeldObjects(const SerializationCommandList& list, ScriptingObjectPtr object)
{
    constexpr int kFields = 4;
    int fetched = 0;
    const SerializationCommand* command = list.commands.begin();
    const SerializationCommand* const end = list.commands.end();
    for (; command < end && fetched < kFields; ++command)
    {
        const bool holds = command->body == &StringFieldCommand<T> || command->body == &ArrayFieldCommand<T>;
        if (holds)
        {
            __builtin_prefetch(*reinterpret_cast<void* const*>(reinterpret_cast<const uint8_t*>(object) +
                                                               command->args.accessor.offset));
            ++fetched;
        }
        const SerializationCommandShape shape = command->args.shape;
        if (shape == kCommandPlainRun || shape == kCommandNestedRecord || shape == kCommandRecordArray)
            command += command->args.nestedCount;
    }
}

// An unswapped stream read into an object runs the list's steps; every
// other transfer runs the commands.
template <class T>
void RunCommands(T& transfer, const SerializationCommandList& list, ScriptingObjectPtr object, ScriptingClassPtr klass,
                 SerializationElementBudget& elementBudget)
{
    if constexpr (std::is_same_v<T, StreamReadTransfer>)
    {
        if (object != nullptr)
        {
            RunStreamReadSteps(list, transfer, object, klass, &elementBudget);
            return;
        }
    }
    if constexpr (kIsStreamRead<T>)
        if (object != nullptr)
            PrefetchHeldObjects<T>(list, object);
    RunList(list, &transfer, ScriptingInstance{true, object, klass}, &elementBudget);
}

// A class without a cache (or a kind the cache keeps no list for) has its
// list built for the one transfer; out of line, so that the common path
// sets up no list of its own.
template <class T>
__attribute__((noinline)) void RunTemporaryCommands(T& transfer, ScriptingObjectPtr object, ScriptingClassPtr klass,
                                                    SerializationElementBudget& elementBudget)
{
    SerializationCommandList temporary;
    BuildSerializationCommandsForKey(klass, kKeyOf<T>, temporary);
    RunCommands(transfer, temporary, object, klass, elementBudget);
}
} // namespace ScriptFields

template <class T>
void TransferScriptingFields(T& transfer, ScriptingObjectPtr object, ScriptingClassPtr klass, MonoScriptCache* cache)
{
    using namespace ScriptFields;
    // Mostly the class's lists were built already: found without a call.
    const SerializationCommandCache* built =
        cache != nullptr ? cache->serializationCommands.load(std::memory_order_acquire) : nullptr;
    const SerializationCommandList* list = built != nullptr ? built->Find(kKeyOf<T>) : nullptr;
    if (built == nullptr)
    {
        bool depthLimitReported = false;
        list = GetSerializationCommands(cache, kKeyOf<T>, depthLimitReported);
    }
    SerializationElementBudget elementBudget{~uint64_t(0), false};
    if constexpr (T::kIsReading && !kIsSafeRead<T> && !kIsRemap<T>)
        elementBudget.remaining = StreamElementBudget(transfer);
    if (list != nullptr)
        RunCommands(transfer, *list, object, klass, elementBudget);
    else
        RunTemporaryCommands(transfer, object, klass, elementBudget);
}

template void TransferScriptingFields(StreamReadTransfer&, ScriptingObjectPtr, ScriptingClassPtr, MonoScriptCache*);
template void TransferScriptingFields(StreamReadSwappedTransfer&, ScriptingObjectPtr, ScriptingClassPtr,
                                      MonoScriptCache*);
template void TransferScriptingFields(StreamWriteTransfer&, ScriptingObjectPtr, ScriptingClassPtr, MonoScriptCache*);
template void TransferScriptingFields(SafeReadTransfer&, ScriptingObjectPtr, ScriptingClassPtr, MonoScriptCache*);
template void TransferScriptingFields(TypeTreeTransfer&, ScriptingObjectPtr, ScriptingClassPtr, MonoScriptCache*);
template void TransferScriptingFields(PPtrRemapTransfer&, ScriptingObjectPtr, ScriptingClassPtr, MonoScriptCache*);
