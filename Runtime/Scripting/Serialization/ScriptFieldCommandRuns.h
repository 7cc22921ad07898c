// Running built command lists: the command code of each transfer kind and
// what a kind does with a value, a list or a nested record's commands run
// against an object, and the fewest stream bytes a record takes.
#pragma once

#include <cstdint>
#include <type_traits>

#include "Runtime/Scripting/Serialization/ScriptFieldSerialization.h"
#include "Runtime/Serialize/PPtrRemapTransfer.h"
#include "Runtime/Serialize/SafeReadTransfer.h"
#include "Runtime/Serialize/StreamReadTransfer.h"
#include "Runtime/Serialize/StreamWriteTransfer.h"
#include "Runtime/Serialize/TypeTreeTransfer.h"

namespace ScriptFields
{
template <class T>
constexpr bool kIsRemap = std::is_same_v<T, PPtrRemapTransfer>;
template <class T>
constexpr bool kIsTypeTree = std::is_same_v<T, TypeTreeTransfer>;
template <class T>
constexpr bool kIsSafeRead = std::is_same_v<T, SafeReadTransfer>;
template <class T>
constexpr bool kIsStreamRead = std::is_same_v<T, StreamReadTransfer> || std::is_same_v<T, StreamReadSwappedTransfer>;

// The command code of each transfer kind; whether a kind reads is the
// transfer's own kIsReading.
template <class T>
constexpr uint8_t KindCode()
{
    if constexpr (std::is_same_v<T, StreamReadTransfer>)
        return kScriptTransferStreamRead;
    else if constexpr (std::is_same_v<T, StreamReadSwappedTransfer>)
        return kScriptTransferStreamReadSwapped;
    else if constexpr (std::is_same_v<T, StreamWriteTransfer>)
        return kScriptTransferStreamWrite;
    else if constexpr (kIsSafeRead<T>)
        return kScriptTransferSafeRead;
    else if constexpr (kIsTypeTree<T>)
        return kScriptTransferTypeTree;
    else
    {
        static_assert(kIsRemap<T>, "a transfer kind without a command code");
        return kScriptTransferPPtrRemap;
    }
}
template <class T>
constexpr SerializationCommandKey kKeyOf = MakeSerializationCommandKey(KindCode<T>(), kIsRemap<T>);

// Whether a reading kind found the value it asked for.
template <class T>
bool ValueWasRead(T& transfer)
{
    if constexpr (kIsSafeRead<T>)
        return transfer.DidReadLastField();
    else
        return T::kIsReading;
}

template <class T>
bool WritesBack(T& transfer)
{
    if constexpr (kIsRemap<T>)
        return transfer.GetWriteBack();
    else
        return T::kIsReading;
}

void RunCursor(SerializationCommandCursor& cursor, void* transfer, const ScriptingInstance& instance,
               SerializationElementBudget* elementBudget);
void RunList(const SerializationCommandList& list, void* transfer, const ScriptingInstance& instance,
             SerializationElementBudget* elementBudget);
// The commands of a nested record: taken off the outer run, which goes on
// behind them.
SerializationCommandCursor TakeNested(SerializationCommandContext& context, int32_t count);
void RunNested(SerializationCommandCursor& nested, const SerializationCommandContext& context,
               const ScriptingInstance& instance);
// The fewest stream bytes one record of these commands takes; elements of
// record arrays count nothing, their arrays only the count.
uint64_t MinimumRecordBytes(const SerializationCommandCursor& nested);
} // namespace ScriptFields
