// The fields of a script's managed object, transferred through the same
// transfer kinds as engine classes. For each (script class, transfer kind)
// a flat list of commands is built once: one or more per serialized field,
// each a plain function with a small block of precomputed arguments (offset,
// name, type, meta flags). A transfer only runs the list against the object;
// nested records are inlined behind the command that owns them. An
// unswapped stream read into an object runs the list's read steps instead
// (ScriptFieldStreamSteps.h), which read exactly what the commands read.
#pragma once

#include <atomic>
#include <cstdint>

#include "Runtime/Core/Containers/dynamic_array.h"
#include "Runtime/Scripting/ScriptingClasses.h"
#include "Runtime/Scripting/ScriptingTypes.h"
#include "Runtime/Scripting/Serialization/ScriptFieldStreamSteps.h"

class StreamReadTransfer;
class StreamReadSwappedTransfer;
class StreamWriteTransfer;
class SafeReadTransfer;
class TypeTreeTransfer;
class PPtrRemapTransfer;
struct MonoScriptCache;

enum ScriptTransferCode : uint8_t
{
    kScriptTransferStreamRead = 1,
    kScriptTransferStreamReadSwapped = 2,
    kScriptTransferStreamWrite = 3,
    kScriptTransferSafeRead = 5,
    kScriptTransferTypeTree = 6,
    kScriptTransferPPtrRemap = 7,
};

// Low byte the transfer code, high byte the references-only flag.
typedef uint16_t SerializationCommandKey;
constexpr SerializationCommandKey MakeSerializationCommandKey(uint8_t code, bool referencesOnly)
{
    return static_cast<SerializationCommandKey>(code | (referencesOnly ? 0x100 : 0));
}

// What one command's body is, for inspection of built lists.
enum SerializationCommandShape : uint8_t
{
    kCommandField,
    kCommandArray,
    kCommandNestedRecord,
    kCommandRecordArray,
    kCommandHook,
    kCommandPlainRun, // stream reads: the plain value fields after it, in one command
};

struct ScriptingFieldAccessor
{
    ScriptingFieldPtr field;
    const char* name;
    const char* className;
    ScriptingClassPtr fieldClass;
    int32_t typeCode;
    int32_t offset; // counts the 16-byte object header
    int32_t metaFlags;
    int32_t listItemsOffset; // a list field: where its item array lies in the list object
    ScriptingClassPtr valueClass;
    int32_t valueTypeCode;
};

struct SerializationCommandArgs;
struct SerializationCommandContext;
typedef void (*SerializationCommandBody)(const SerializationCommandArgs& args, SerializationCommandContext& context);

// Plain values and pointers into runtime-owned metadata only: commands are
// copied bytewise when lists are spliced.
struct SerializationCommandArgs
{
    ScriptingFieldAccessor accessor;
    const char* elementClassName;
    SerializationCommandBody elementBody;
    const char* referenceTypeName; // "PPtr<$Class>" of object references
    int32_t nestedCount;
    uint16_t minStreamBytes; // fewest bytes the command reads from a stream
    SerializationCommandShape shape;
    uint8_t hookBefore;
    uint8_t hookAfter;
    uint8_t plainSize;  // a plain value field: its bytes (at most 64), else 0
    uint8_t plainWord;  // a plain value field: the word size its bytes swap by
    uint8_t alignAfter; // a plain value field (or an array's plain elements) aligns after it
    // A plain field that starts a span of its run (fields that follow each
    // other in memory, only the last aligning after it): the span's bytes,
    // with nestedCount the fields it covers; 0 inside a span.
    uint16_t spanBytes;
    // An array of plain values that stream reads copy in place: one
    // element's bytes (its fewest stream bytes too), else 0.
    uint8_t rawElementSize;
    ScriptingMethodPtr hookMethod;
};
static_assert(sizeof(SerializationCommandArgs) <= 112, "a command's argument block is 112 bytes");

struct SerializationCommand
{
    SerializationCommandBody body;
    SerializationCommandArgs args;
};

struct SerializationCommandList
{
    dynamic_array<SerializationCommand> commands{MemLabel::DynamicArray};
    bool depthLimitReported = false;
    // The plain-run command the next plain field may join (while it is the
    // last command run together with its fields) and its last span, or -1.
    int32_t openPlainRun = -1;
    int32_t openPlainSpan = -1;
    // Stream reads (unswapped) only.
    dynamic_array<StreamReadStep> streamReadSteps{MemLabel::DynamicArray};
};

struct SerializationCommandCache
{
    struct Slot
    {
        SerializationCommandKey key = 0;
        SerializationCommandList list;
    };
    uint32_t used = 0;
    Slot slots[9];

    const SerializationCommandList* Find(SerializationCommandKey key) const
    {
        for (uint32_t i = 0; i < used; ++i)
            if (slots[i].key == key)
                return &slots[i].list;
        return nullptr;
    }
};

// isObject: data is a managed object and a field lies at data + offset;
// otherwise data is inline value data and the field lies at data + offset - 16.
struct ScriptingInstance
{
    bool isObject = true;
    void* data = nullptr;
    ScriptingClassPtr klass = nullptr;
};

struct SerializationCommandCursor
{
    const SerializationCommand* begin;
    const SerializationCommand* next;
    const SerializationCommand* end;
    int32_t remaining;
    int32_t count;
};

// A managed array and the element count to transfer; -1: no array.
struct ScriptingArrayRef
{
    ScriptingArrayPtr array = nullptr;
    int32_t count = -1;
};

// Record-array elements a stream read may still make: one budget per read,
// every element charged one whether or not it takes bytes; running out is
// reported once.
struct SerializationElementBudget
{
    uint64_t remaining;
    bool reported;
};

struct SerializationCommandContext
{
    ScriptingInstance instance;
    SerializationCommandCursor* cursor;
    void* transfer;
    ScriptingArrayRef* arrayRef;
    SerializationElementBudget* elementBudget;
};

struct ScriptingFieldInfo
{
    ScriptingFieldPtr field;
    ScriptingClassPtr fieldClass;
    ScriptingTypePtr type;
    int32_t typeCode;
    int32_t attributeFlags;
    const char* name;
    SerializationCommandKey key;
    int32_t metaFlags;
    int32_t depth;
    const CoreScriptingClasses* core;
    ScriptingClassPtr elementClass;
    int32_t elementTypeCode;
};

struct SerializationCommandBuilder
{
    ScriptingClassPtr enumeratedClass;
    ScriptingClassPtr scriptClass;
    const CoreScriptingClasses* core;
    int32_t depth;
    SerializationCommandKey key;
};

// Stores the references that script fields read from a file made to
// behaviours of the same load not read yet, once those are read (their
// managed instances exist). Main thread; before the load's objects awake.
void ResolvePendingScriptReferences();

// Transfers the serialized fields of a script's managed object; cache may
// be null (a temporary list is then built for the call).
template <class T>
void TransferScriptingFields(T& transfer, ScriptingObjectPtr object, ScriptingClassPtr klass, MonoScriptCache* cache);
extern template void TransferScriptingFields(StreamReadTransfer&, ScriptingObjectPtr, ScriptingClassPtr,
                                             MonoScriptCache*);
extern template void TransferScriptingFields(StreamReadSwappedTransfer&, ScriptingObjectPtr, ScriptingClassPtr,
                                             MonoScriptCache*);
extern template void TransferScriptingFields(StreamWriteTransfer&, ScriptingObjectPtr, ScriptingClassPtr,
                                             MonoScriptCache*);
extern template void TransferScriptingFields(SafeReadTransfer&, ScriptingObjectPtr, ScriptingClassPtr,
                                             MonoScriptCache*);
extern template void TransferScriptingFields(TypeTreeTransfer&, ScriptingObjectPtr, ScriptingClassPtr,
                                             MonoScriptCache*);
extern template void TransferScriptingFields(PPtrRemapTransfer&, ScriptingObjectPtr, ScriptingClassPtr,
                                             MonoScriptCache*);

const SerializationCommandList* GetSerializationCommands(MonoScriptCache* cache, SerializationCommandKey key,
                                                         bool& depthLimitReported);
SerializationCommandCache* BuildSerializationCommandCache(ScriptingClassPtr klass, bool& depthLimitReported);
void DestroySerializationCommandCache(SerializationCommandCache* cache);

// Appends the commands of klass (base classes first) for the kind of key.
void BuildSerializationCommandsForKey(ScriptingClassPtr klass, SerializationCommandKey key,
                                      SerializationCommandList& list);

bool IsArrayOrListClass(ScriptingClassPtr klass);
bool IsSerializableRecordClass(ScriptingClassPtr klass);
bool ShouldSerializeScriptingField(SerializationCommandList& list, ScriptingClassPtr enumeratedClass, int32_t depth,
                                   ScriptingFieldInfo& info, const CoreScriptingClasses& core);
