// The command bodies of every transfer kind: values, plain runs read
// straight from a stream, strings, references, arrays of each, nested
// records and arrays of records, and the serialization callbacks. The bodies
// lean on the transfers' own templates for values, strings and containers,
// so a script field has exactly the layout, type tree and safe-read rules
// of the same engine field. Instantiated where lists are built and run.
#pragma once

#include <cstring>
#include <type_traits>

#include "Runtime/Core/Log/Log.h"
#include "Runtime/IMGUI/SerializeTraitsGUIStyle.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "Runtime/Scripting/Serialization/ScriptFieldCommandRuns.h"
#include "Runtime/Scripting/Serialization/ScriptFieldManagedMemory.h"
#include "Runtime/Scripting/Serialization/ScriptFieldReferences.h"
#include "Runtime/Scripting/Serialization/ScriptFieldStringCompare.h"
#include "Runtime/Serialize/SerializeTraitsCurves.h"
#include "Runtime/Serialize/SerializeTraitsMath.h"
#include "Runtime/Serialize/StreamMinimumSize.h"

namespace ScriptFields
{
EngineString CutAtZero(const EngineString& text);
// The managed string for text read from a stream (cut at its first zero,
// as the managed side cannot hold more). A slot that already holds the
// same text keeps its string: strings are immutable, so a reload into a
// live object allocates only what changed.
ScriptingStringPtr ManagedStringForRead(ScriptingStringPtr current, const char* text, size_t size);
// The record a nested-record command runs on.
ScriptingInstance GetRecordInstance(const SerializationCommandArgs& args, const SerializationCommandContext& context);
// Element i of an array of records as an instance; a null class element
// is filled with a new constructed object first.
ScriptingInstance SelectRecordElement(const ScriptingArrayRef& ref, ScriptingClassPtr elementClass, int32_t index);

constexpr size_t kMaxPlainFieldBytes = 64;
// A span of plain fields read at once ends before it passes this many bytes.
constexpr size_t kMaxPlainSpanBytes = 256;

template <class W, class T>
void ReadPlainWord(T& transfer, uint8_t* value)
{
    W word;
    transfer.TransferBasicData(word);
    std::memcpy(value, &word, sizeof(W));
}

// Plain bytes from a stream, words of wordSize reversed by a swapped kind;
// single words through the reader's inline reads.
template <class T>
void ReadPlainBytes(T& transfer, uint8_t* value, size_t size, size_t wordSize)
{
    // A value of several words (a Vector2's two floats, a Color32's four
    // bytes) is not one number: only its words are reversed.
    if (transfer.NeedsByteSwap() && size != wordSize)
    {
        transfer.GetCachedReader().Read(value, size);
        if (wordSize > 1)
            SwapEndianWords(value, size, wordSize);
        return;
    }
    switch (size)
    {
    case 1:
        ReadPlainWord<uint8_t>(transfer, value);
        return;
    case 2:
        ReadPlainWord<uint16_t>(transfer, value);
        return;
    case 4:
        ReadPlainWord<uint32_t>(transfer, value);
        return;
    case 8:
        ReadPlainWord<uint64_t>(transfer, value);
        return;
    default:
        transfer.GetCachedReader().Read(value, size);
        if (transfer.NeedsByteSwap() && wordSize > 1)
            SwapEndianWords(value, size, wordSize);
    }
}

// A safe read takes an engine value or a reference whatever type its stored
// node names, and so an array, with elements of those kinds; numbers and
// strings are looked up by their types and converted.
template <class V>
constexpr bool kSafeReadsAnyType = !std::is_arithmetic_v<V> && !std::is_same_v<V, EngineString>;

template <class T, class V>
void TransferScriptReference(T& transfer, V& reference, const char* name, const char* type, uint32_t metaFlags)
{
    if constexpr (kIsSafeRead<T>)
        transfer.TransferAnyType(reference, name, type);
    else
        transfer.TransferWithTypeString(reference, name, type, metaFlags);
}

template <class T, class Container>
void TransferScriptArray(T& transfer, Container& values, const char* name, uint32_t metaFlags)
{
    if constexpr (kIsSafeRead<T>)
        transfer.TransferArrayAnyType(values, name, kSafeReadsAnyType<typename SerializeContainer<Container>::Element>);
    else
        transfer.Transfer(values, name, metaFlags);
}

template <class T, class V, bool kAlign>
void ValueFieldCommand(const SerializationCommandArgs& args, SerializationCommandContext& context)
{
    T& transfer = *static_cast<T*>(context.transfer);
    V temporary{};
    V* value = reinterpret_cast<V*>(FieldAddress(context.instance, args.accessor.offset));
    V& target = value != nullptr ? *value : temporary;
    if constexpr (kIsSafeRead<T> && kSafeReadsAnyType<V>)
        transfer.TransferAnyType(target, args.accessor.name, SerializeTraits<V>::GetTypeString());
    else
        transfer.Transfer(target, args.accessor.name, static_cast<uint32_t>(args.accessor.metaFlags));
    if constexpr (kAlign)
        transfer.Align();
}

// The plain value fields after it, read straight from the stream in one
// command: the fields' own commands are taken off the run and not called.
// Unswapped, each span (fields that follow each other in memory, only the
// last aligning after it) is one read into the object.
template <class T>
void PlainRunCommand(const SerializationCommandArgs& args, SerializationCommandContext& context)
{
    T& transfer = *static_cast<T*>(context.transfer);
    SerializationCommandCursor& outer = *context.cursor;
    const SerializationCommand* field = outer.next;
    const SerializationCommand* const end = field + args.nestedCount;
    outer.next = end;
    outer.remaining = static_cast<int32_t>(outer.end - end);
    // Swapped, every field's words are reversed on their own.
    const bool bySpan = !transfer.NeedsByteSwap();
    alignas(8) uint8_t scratch[kMaxPlainSpanBytes];
    while (field != end)
    {
        const SerializationCommandArgs& plain = field->args;
        uint8_t* value = FieldAddress(context.instance, plain.accessor.offset);
        ReadPlainBytes(transfer, value != nullptr ? value : scratch, bySpan ? plain.spanBytes : plain.plainSize,
                       plain.plainWord);
        field += bySpan ? plain.nestedCount : 1;
        if (field[-1].args.alignAfter)
            transfer.Align();
    }
}

// Mostly a stream read into a live object meets the text its string holds
// already, in the reader's current block: then the window passes over the
// count, the bytes and the alignment, and the held string stays. False,
// with the window unmoved, otherwise.
inline bool KeepHeldString(CachedReader& reader, CachedReader::Window& window, bool swapped, ScriptingStringPtr held)
{
    if (held == nullptr || !window.Holds(sizeof(uint32_t)))
        return false;
    uint32_t count;
    std::memcpy(&count, window.cursor, sizeof(count));
    if (swapped)
        SwapEndianBytesInPlace(count);
    const size_t size = sizeof(uint32_t) + size_t(count);
    if (!window.Holds(size) ||
        !ManagedStringEquals(held, reinterpret_cast<const char*>(window.cursor) + sizeof(uint32_t), count) ||
        !reader.CheckAvailable(reader.PositionAt(window) + sizeof(uint32_t), count))
        return false;
    window.cursor += size;
    window.Align4();
    return true;
}

// A stream string read as the engine's string transfer reads it (a count
// the data cannot hold is reported and read as empty, then the bytes, then
// alignment), short ones through the stack, longer ones through one buffer
// per thread whose capacity outlives the call.
template <class T>
ScriptingStringPtr ReadStreamString(T& transfer, ScriptingStringPtr current)
{
    CachedReader& reader = transfer.GetCachedReader();
    CachedReader::Window window = reader.TakeWindow();
    if (KeepHeldString(reader, window, transfer.NeedsByteSwap(), current))
    {
        reader.GiveBack(window);
        return current;
    }
    uint32_t count = 0;
    transfer.TransferBasicData(count);
    if (!reader.CheckAvailable(count))
        count = 0;
    // Mostly the text lies in the reader's current block: compared (and
    // copied, when it differs) from there, without a copy to the stack.
    if (const char* direct = reader.PeekInBlock(count))
    {
        ScriptingStringPtr result = ManagedStringForRead(current, direct, count);
        reader.Skip(count);
        transfer.Align();
        return result;
    }
    constexpr uint32_t kShort = 128;
    char small[kShort];
    char* bytes = small;
    if (count > kShort)
    {
        static thread_local dynamic_array<char> large(MemLabel::DynamicArray);
        large.resize_uninitialized(count);
        bytes = large.data();
    }
    reader.Read(bytes, count);
    transfer.Align();
    return ManagedStringForRead(current, bytes, count);
}

template <class T>
void StringFieldCommand(const SerializationCommandArgs& args, SerializationCommandContext& context)
{
    T& transfer = *static_cast<T*>(context.transfer);
    auto* slot = reinterpret_cast<ScriptingStringPtr*>(FieldAddress(context.instance, args.accessor.offset));
    if constexpr (kIsStreamRead<T>)
    {
        ScriptingStringPtr read = ReadStreamString(transfer, slot != nullptr ? *slot : nullptr);
        if (slot != nullptr)
            *slot = read;
    }
    else if constexpr (T::kIsReading)
    {
        // One buffer per thread: its capacity outlives the call, so reading
        // a string allocates nothing on the engine side.
        static thread_local EngineString text;
        // Starts empty for every field: a stored field of another type
        // converts to no string and must not leave the last one read.
        text.clear();
        transfer.Transfer(text, args.accessor.name, static_cast<uint32_t>(args.accessor.metaFlags));
        if (slot != nullptr && ValueWasRead(transfer))
            *slot = ManagedStringForRead(*slot, text.c_str(), text.size());
    }
    else
    {
        EngineString text;
        if (slot != nullptr && *slot != nullptr)
            text = CutAtZero(ScriptingStringToUTF8(*slot));
        transfer.Transfer(text, args.accessor.name, static_cast<uint32_t>(args.accessor.metaFlags));
    }
}

template <class T>
void ReferenceFieldCommand(const SerializationCommandArgs& args, SerializationCommandContext& context)
{
    T& transfer = *static_cast<T*>(context.transfer);
    auto* slot = reinterpret_cast<ScriptingObjectPtr*>(FieldAddress(context.instance, args.accessor.offset));
    ScriptObjectReference reference;
    if (slot != nullptr)
        reference.instanceID = ScriptingWrapperGetInstanceID(*slot);
    TransferScriptReference(transfer, reference, args.accessor.name, args.referenceTypeName,
                            static_cast<uint32_t>(args.accessor.metaFlags));
    if (slot == nullptr)
        return;
    if constexpr (kIsRemap<T>)
    {
        // Also without write-back, and for an unchanged ID: the field holds
        // the managed object its engine object answers with now (none when
        // that object is gone).
        *slot = InstanceIDToScriptingObject(reference.instanceID, args.accessor.fieldClass, transfer.GetFlags());
    }
    else if (WritesBack(transfer) && ValueWasRead(transfer))
    {
        *slot = InstanceIDToScriptingObject(reference.instanceID, args.accessor.fieldClass, transfer.GetFlags());
        if (*slot == nullptr && context.instance.isObject)
            DeferUnreadBehaviourReference(reference.instanceID, args.accessor.fieldClass, transfer.GetFlags(),
                                          static_cast<ScriptingObjectPtr>(context.instance.data), args.accessor.offset,
                                          0);
    }
}

template <class T>
void ArrayFieldCommand(const SerializationCommandArgs& args, SerializationCommandContext& context)
{
    T& transfer = *static_cast<T*>(context.transfer);
    ScriptingArrayAccessor accessor(context.instance, args.accessor);
    ScriptingArrayRef ref;
    if (context.instance.data != nullptr)
        ref = accessor.Get();
    if constexpr (std::is_same_v<T, StreamWriteTransfer> || kIsRemap<T>)
        if (ref.count == -1)
            ref = ScriptingArrayRef{NewScriptingArray(args.accessor.valueClass, 0), 0};
    SerializationCommandContext inner = context;
    inner.arrayRef = &ref;
    args.elementBody(args, inner);
    if (ref.count != -1 && context.instance.data != nullptr && WritesBack(transfer))
        accessor.Set(ref);
}

template <class V>
void CopyVectorToScriptingArray(const dynamic_array<V>& values, ScriptingArrayRef& ref, ScriptingClassPtr elementClass)
{
    const int32_t count = static_cast<int32_t>(values.size());
    if (ref.count != count || ref.array == nullptr)
        ref = ScriptingArrayRef{NewScriptingArray(elementClass, count), count};
    if (count > 0)
        std::memcpy(scripting_array_element_ptr(ref.array, 0, sizeof(V)), values.data(), sizeof(V) * count);
}

// A stream read of raw elements goes straight into the managed array (the
// one there when its length fits), read as the engine's container read
// reads them: a count the data cannot hold is reported and read as none.
template <class T, class V, bool kAlign>
void ReadRawElementsInPlace(T& transfer, ScriptingArrayRef& ref, ScriptingClassPtr elementClass)
{
    uint32_t count = 0;
    transfer.TransferBasicData(count);
    CachedReader& reader = transfer.GetCachedReader();
    if (!reader.CheckAvailable(uint64_t(count) * MinimumStreamSize<V>()))
        count = 0;
    if (ref.array == nullptr || ref.count != static_cast<int32_t>(count))
        ref = ScriptingArrayRef{NewScriptingArray(elementClass, static_cast<int32_t>(count)),
                                static_cast<int32_t>(count)};
    if (count > 0)
    {
        void* elements = zarvik_array_data(ref.array);
        reader.Read(elements, size_t(count) * sizeof(V));
        if (transfer.NeedsByteSwap() && kRawElementWordSize < V >> 1)
            SwapEndianWords(elements, size_t(count) * sizeof(V), kRawElementWordSize<V>);
    }
    if constexpr (kAlign)
        transfer.Align();
}

template <class T, class V, bool kAlign>
void ValueElementsCommand(const SerializationCommandArgs& args, SerializationCommandContext& context)
{
    T& transfer = *static_cast<T*>(context.transfer);
    ScriptingArrayRef& ref = *context.arrayRef;
    if constexpr (kIsStreamRead<T> && kIsRawCopyableElement<V>)
    {
        ReadRawElementsInPlace<T, V, kAlign>(transfer, ref, args.accessor.valueClass);
        return;
    }
    // One scratch array per thread and element type: its capacity outlives
    // the call, so most arrays cost no engine allocation. (Value elements
    // hold nothing that could run another command on this thread meanwhile.)
    static thread_local dynamic_array<V> values(MemLabel::DynamicArray);
    values.clear();
    if (!T::kIsReading && ref.count > 0)
    {
        const V* first = static_cast<const V*>(scripting_array_element_ptr(ref.array, 0, sizeof(V)));
        values.assign(first, first + ref.count);
    }
    if constexpr (kIsTypeTree<T> && std::is_same_v<V, uint8_t>)
    {
        // Byte arrays align after their "Array" too (which pads nothing more
        // in a stream).
        int32_t size = 0;
        V element{};
        transfer.BeginTransfer(args.accessor.name, "vector", nullptr, static_cast<uint32_t>(args.accessor.metaFlags));
        transfer.BeginArrayTransfer("Array", "Array", &size, 0);
        transfer.Transfer(element, "data");
        transfer.EndArrayTransfer();
        transfer.Align();
        transfer.EndTransfer();
    }
    else
    {
        TransferScriptArray(transfer, values, args.accessor.name, static_cast<uint32_t>(args.accessor.metaFlags));
    }
    if constexpr (kAlign)
        transfer.Align();
    if constexpr (T::kIsReading)
        if (ValueWasRead(transfer))
            CopyVectorToScriptingArray(values, ref, args.accessor.valueClass);
}

template <class T>
void StringElementsCommand(const SerializationCommandArgs& args, SerializationCommandContext& context)
{
    T& transfer = *static_cast<T*>(context.transfer);
    ScriptingArrayRef& ref = *context.arrayRef;
    dynamic_array<EngineString> values(MemLabel::TempAlloc);
    if (!T::kIsReading && ref.count > 0)
    {
        values.resize_initialized(ref.count);
        for (int32_t i = 0; i < ref.count; ++i)
            if (auto string = reinterpret_cast<ScriptingStringPtr>(scripting_array_get_element(ref.array, i)))
                values[i] = CutAtZero(ScriptingStringToUTF8(string));
    }
    TransferScriptArray(transfer, values, args.accessor.name, static_cast<uint32_t>(args.accessor.metaFlags));
    if constexpr (T::kIsReading)
    {
        if (!ValueWasRead(transfer))
            return;
        const int32_t count = static_cast<int32_t>(values.size());
        if (ref.count != count || ref.array == nullptr)
            ref = ScriptingArrayRef{NewScriptingArray(args.accessor.valueClass, count), count};
        for (int32_t i = 0; i < count; ++i)
        {
            auto current = reinterpret_cast<ScriptingStringPtr>(scripting_array_get_element(ref.array, i));
            scripting_array_set_element(ref.array, i,
                                        reinterpret_cast<ScriptingObjectPtr>(
                                            ManagedStringForRead(current, values[i].c_str(), values[i].size())));
        }
    }
}

template <class T>
void ReferenceElementsCommand(const SerializationCommandArgs& args, SerializationCommandContext& context)
{
    T& transfer = *static_cast<T*>(context.transfer);
    ScriptingArrayRef& ref = *context.arrayRef;
    const uint32_t metaFlags = static_cast<uint32_t>(args.accessor.metaFlags);
    if constexpr (kIsTypeTree<T>)
    {
        // The element node is typed after the element class.
        int32_t size = 0;
        ScriptObjectReference element;
        transfer.BeginTransfer(args.accessor.name, "vector", nullptr, metaFlags);
        transfer.BeginArrayTransfer("Array", "Array", &size, 0);
        transfer.TransferWithTypeString(element, "data", args.referenceTypeName);
        transfer.EndArrayTransfer();
        transfer.EndTransfer();
        return;
    }
    else
    {
        dynamic_array<ScriptObjectReference> values(MemLabel::TempAlloc);
        if (!T::kIsReading && ref.count > 0)
        {
            values.resize_initialized(ref.count);
            for (int32_t i = 0; i < ref.count; ++i)
                values[i].instanceID = ScriptingWrapperGetInstanceID(scripting_array_get_element(ref.array, i));
        }
        if constexpr (kIsRemap<T>)
            transfer.TransferPPtrArray(values, args.accessor.name, metaFlags);
        else
            TransferScriptArray(transfer, values, args.accessor.name, metaFlags);
        // A remap assigns every element, as it does a single field.
        const bool store = kIsRemap<T> || (T::kIsReading && ValueWasRead(transfer));
        if (!store)
            return;
        const int32_t count = static_cast<int32_t>(values.size());
        if (ref.count != count || ref.array == nullptr)
            ref = ScriptingArrayRef{NewScriptingArray(args.accessor.valueClass, count), count};
        for (int32_t i = 0; i < count; ++i)
        {
            ScriptingObjectPtr element =
                InstanceIDToScriptingObject(values[i].instanceID, args.accessor.valueClass, transfer.GetFlags());
            scripting_array_set_element(ref.array, i, element);
            if (element == nullptr && T::kIsReading)
                DeferUnreadBehaviourReference(values[i].instanceID, args.accessor.valueClass, transfer.GetFlags(),
                                              reinterpret_cast<ScriptingObjectPtr>(ref.array), -1, i);
        }
    }
}

template <class T>
void NestedRecordCommand(const SerializationCommandArgs& args, SerializationCommandContext& context)
{
    T& transfer = *static_cast<T*>(context.transfer);
    SerializationCommandCursor nested = TakeNested(context, args.nestedCount);
    const uint32_t metaFlags = static_cast<uint32_t>(args.accessor.metaFlags);
    if constexpr (kIsTypeTree<T>)
    {
        // A value-type record lies inside the instance: its fields are
        // described at their places there (the animation binds them by
        // their offsets); nothing is made for it.
        ScriptingInstance record = args.accessor.typeCode == kTypeValueType
                                       ? ScriptingInstance{false, FieldAddress(context.instance, args.accessor.offset),
                                                           args.accessor.fieldClass}
                                       : GetRecordInstance(args, context);
        transfer.BeginTransfer(args.accessor.name, args.accessor.className, nullptr, metaFlags);
        RunNested(nested, context, record);
        transfer.EndTransfer();
    }
    else if constexpr (kIsSafeRead<T>)
    {
        ConversionFunction* conversion = nullptr;
        const int match = transfer.BeginTransfer(args.accessor.name, args.accessor.className, &conversion, true);
        if (match == 0)
            return;
        if (match > 0)
            RunNested(nested, context, GetRecordInstance(args, context));
        transfer.EndTransfer();
    }
    else if constexpr (kIsRemap<T>)
    {
        transfer.PushMetaFlag(metaFlags);
        RunNested(nested, context, GetRecordInstance(args, context));
        transfer.PopMetaFlag();
    }
    else
    {
        RunNested(nested, context, GetRecordInstance(args, context));
    }
}

// One stream read's element budget, from the data left from where it starts.
template <class T>
uint64_t StreamElementBudget(T& transfer)
{
    const CachedReader& reader = transfer.GetCachedReader();
    const size_t position = reader.GetPosition(), end = reader.GetRangeEnd();
    return ElementBudgetForBytes(end > position ? end - position : 0);
}

template <class T>
uint32_t ReadRecordCount(T& transfer, const SerializationCommandCursor& nested, SerializationElementBudget& budget)
{
    uint32_t count = 0;
    transfer.TransferBasicData(count);
    // A count the rest of the data cannot hold at the fewest bytes a record
    // takes is refused (reported by the reader) before anything is made.
    const uint64_t element = MinimumRecordBytes(nested);
    if (!transfer.GetCachedReader().CheckAvailable(uint64_t(count) * element) || count > uint32_t(INT32_MAX))
        return 0;
    if (count > budget.remaining)
    {
        if (!budget.reported)
            ErrorString("Serialized arrays of records hold more elements than their data can describe; the rest are "
                        "left empty");
        budget.reported = true;
        return 0;
    }
    budget.remaining -= count;
    return count;
}

template <class T>
void RecordArrayElementsCommand(const SerializationCommandArgs& args, SerializationCommandContext& context)
{
    T& transfer = *static_cast<T*>(context.transfer);
    ScriptingArrayRef& ref = *context.arrayRef;
    ScriptingClassPtr elementClass = args.accessor.valueClass;
    SerializationCommandCursor nested = TakeNested(context, args.nestedCount);
    const uint32_t metaFlags = static_cast<uint32_t>(args.accessor.metaFlags);
    if constexpr (kIsTypeTree<T>)
    {
        int32_t size = 0;
        transfer.BeginTransfer(args.accessor.name, args.elementClassName, nullptr, metaFlags);
        transfer.BeginArrayTransfer("Array", "Array", &size, 0);
        transfer.BeginTransfer("data", "Generic Mono", nullptr, 0);
        RunNested(nested, context, ScriptingInstance{});
        transfer.EndTransfer();
        transfer.EndArrayTransfer();
        transfer.EndTransfer();
    }
    else if constexpr (kIsSafeRead<T>)
    {
        ConversionFunction* conversion = nullptr;
        if (transfer.BeginTransfer(args.accessor.name, args.elementClassName, &conversion, true) == 0)
            return;
        int32_t stored = 0;
        if (transfer.BeginArrayTransfer("Array", "Array", stored))
        {
            const int32_t count = static_cast<int32_t>(transfer.CheckedElementCount(stored));
            ResizeScriptingArrayRef(ref, elementClass, count);
            for (int32_t i = 0; i < count; ++i)
            {
                const int match = transfer.BeginTransfer("data", "Generic Mono", &conversion, true);
                if (match == 0)
                    continue;
                if (match > 0)
                    RunNested(nested, context, SelectRecordElement(ref, elementClass, i));
                transfer.EndTransfer();
            }
            transfer.EndArrayTransfer();
        }
        transfer.EndTransfer();
    }
    else if constexpr (T::kIsReading)
    {
        const int32_t count = static_cast<int32_t>(ReadRecordCount(transfer, nested, *context.elementBudget));
        ResizeScriptingArrayRef(ref, elementClass, count);
        for (int32_t i = 0; i < count; ++i)
            RunNested(nested, context, SelectRecordElement(ref, elementClass, i));
    }
    else
    {
        if constexpr (kIsRemap<T>)
            transfer.PushMetaFlag(metaFlags);
        else
            transfer.TransferBasicData(ref.count);
        for (int32_t i = 0; i < ref.count; ++i)
            RunNested(nested, context, SelectRecordElement(ref, elementClass, i));
        if constexpr (kIsRemap<T>)
            transfer.PopMetaFlag();
    }
}

template <class T>
void HookCommand(const SerializationCommandArgs& args, SerializationCommandContext& context)
{
    bool runs = false;
    if constexpr (std::is_same_v<T, StreamWriteTransfer>)
        runs = args.hookBefore;
    else if constexpr (kIsRemap<T>)
        runs = args.hookBefore || static_cast<T*>(context.transfer)->GetWriteBack();
    else if constexpr (T::kIsReading)
        runs = args.hookAfter;
    if (!runs || context.instance.data == nullptr)
        return;
    // A value-type record's data sits where a boxed copy would keep it.
    auto* target = static_cast<uint8_t*>(context.instance.data) - (context.instance.isObject ? 0 : kHeaderSize);
    // A thrown exception is logged by the invocation; the run goes on.
    ScriptingInvocationNoArgs invocation(scripting_method_handle_from_method(args.hookMethod));
    invocation.target = reinterpret_cast<ScriptingObjectPtr>(target);
    invocation.Invoke();
}

#include "Runtime/Scripting/Serialization/WrappedEngineTypeCommands.inc"
} // namespace ScriptFields
