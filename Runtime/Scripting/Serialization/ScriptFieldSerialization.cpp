// Building and running the command lists of script fields, and the command
// bodies of every transfer kind. The bodies lean on the transfers' own
// templates for values, strings and containers, so a script field has
// exactly the layout, type tree and safe-read rules of the same engine field.
#include "Runtime/Scripting/Serialization/ScriptFieldSerialization.h"

#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <mutex>
#include <string>
#include <unordered_set>
#include <vector>

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Objects/BaseObject.h"
#include "Runtime/IMGUI/IMGUIModule.h"
#include "Runtime/Core/Modules/EngineModuleInterfaces.h"
#include "Runtime/Scripting/MonoScript.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/MonoScriptCache.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "Runtime/Serialize/PPtrRemapTransfer.h"
#include "Runtime/Serialize/SafeReadTransfer.h"
#include "Runtime/Serialize/SerializeTraitsCurves.h"
#include "Runtime/IMGUI/SerializeTraitsGUIStyle.h"
#include "Runtime/Serialize/SerializeTraitsMath.h"
#include "Runtime/Serialize/StreamMinimumSize.h"
#include "Runtime/Serialize/StreamReadTransfer.h"
#include "Runtime/Serialize/StreamWriteTransfer.h"
#include "Runtime/Serialize/TypeTreeTransfer.h"

namespace
{
constexpr int32_t kTypeBoolean = 2, kTypeChar = 3, kTypeI1 = 4, kTypeU1 = 5, kTypeI2 = 6, kTypeU2 = 7, kTypeI4 = 8,
                  kTypeU4 = 9, kTypeI8 = 10, kTypeU8 = 11, kTypeR4 = 12, kTypeR8 = 13, kTypeString = 14,
                  kTypeValueType = 17, kTypeClass = 18, kTypeSzArray = 29;
constexpr int32_t kHeaderSize = 16;
constexpr int32_t kMaxDepth = 8;
constexpr uint32_t kFieldStatic = 0x10, kFieldInitOnly = 0x20, kFieldNotSerialized = 0x80;
constexpr uint32_t kClassSerializable = 0x2000;
constexpr int32_t kMetaSelected = 0x800, kMetaBool = 0x100, kMetaChar = 0x2000000;

// Type names built while lists are built live as long as the process, like
// the runtime metadata the other argument pointers lead to.
const char* InternTypeName(const std::string& name)
{
    static std::mutex mutex;
    static std::unordered_set<std::string> names;
    std::lock_guard<std::mutex> lock(mutex);
    return names.insert(name).first->c_str();
}

int32_t TypeCodeOfClass(ScriptingClassPtr klass)
{
    return klass ? scripting_type_get_type(scripting_class_get_type(klass)) : 0;
}

uint8_t* FieldAddress(const ScriptingInstance& instance, int32_t offset)
{
    if (instance.data == nullptr)
        return nullptr;
    return static_cast<uint8_t*>(instance.data) + offset - (instance.isObject ? 0 : kHeaderSize);
}

ScriptingObjectPtr NewConstructedObject(ScriptingClassPtr klass)
{
    ScriptingObjectPtr object = scripting_object_new(klass);
    // A class without generated constructor code keeps its zeroed fields.
    if (scripting_class_get_default_constructor(klass) == nullptr)
        return object;
    ScriptingExceptionPtr exception = nullptr;
    scripting_object_init_exception(object, &exception);
    if (exception != nullptr)
    {
        const std::string message =
            std::string("The default constructor of '") + scripting_class_get_name(klass) + "' threw an exception";
        ReportDebugMessage(message.c_str(), 0, "", 0, 1, 0);
    }
    return object;
}

// An object reference as the transfers see it.
struct ScriptObjectReference
{
    int32_t instanceID = 0;
    int32_t GetInstanceID() const { return instanceID; }
    void SetInstanceID(int32_t id) { instanceID = id; }
    static const char* GetTypeString() { return "PPtr<$Object>"; }
};
} // namespace

template <>
struct SerializeTraits<ScriptObjectReference> : SerializeTraitsPPtr<ScriptObjectReference>
{
};

namespace
{
// A reference read from a file to a script behaviour the load produced but
// has not read yet: the behaviour has no managed instance until its read
// makes it, so the reference is stored once the load's reads are done. The
// holder (the object whose field, or the array whose element, takes the
// reference) is kept alive by a handle until then.
struct PendingBehaviourReference
{
    ScriptingGCHandle holder;
    int32_t offset; // the field's offset in the holder, or -1 for an element
    int32_t index;
    int32_t instanceID;
    ScriptingClassPtr expected;
};

std::mutex& PendingReferencesMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::vector<PendingBehaviourReference>& PendingReferences()
{
    static std::vector<PendingBehaviourReference> pending;
    return pending;
}

constexpr uint32_t kFieldsReadFromFile = kTransferProduceUnreadReferences;

// True when the reference names a behaviour of the load that is not read
// yet; it is then queued for ResolvePendingScriptReferences.
bool DeferUnreadBehaviourReference(int32_t instanceID, ScriptingClassPtr expected, uint32_t flags,
                                   ScriptingObjectPtr holder, int32_t offset, int32_t index)
{
    if ((flags & kFieldsReadFromFile) == 0 || instanceID == 0 || holder == nullptr)
        return false;
    Object* object = InstanceIDToObject(instanceID, true);
    if (object == nullptr || !object->IsDerivedFromClassID(kClassMonoBehaviour) ||
        object->GetCachedScriptingObject() != nullptr)
        return false;
    std::lock_guard<std::mutex> lock(PendingReferencesMutex());
    PendingReferences().push_back({scripting_gchandle_new(holder), offset, index, instanceID, expected});
    return true;
}
}

// The wrapper of a referenced engine object, when its class fits the field.
static ScriptingObjectPtr InstanceIDToScriptingObject(int32_t instanceID, ScriptingClassPtr expected, uint32_t flags)
{
    ScriptingObjectPtr wrapper = ScriptingWrapperForInstanceIDLoading(instanceID, flags);
    if (wrapper != nullptr && expected != nullptr &&
        !scripting_class_is_subclass_of(scripting_object_get_class(wrapper), expected))
        return nullptr;
    return wrapper;
}

void ResolvePendingScriptReferences()
{
    if (!Thread::IsMainThread())
        return;
    std::vector<PendingBehaviourReference> pending;
    {
        std::lock_guard<std::mutex> lock(PendingReferencesMutex());
        pending.swap(PendingReferences());
    }
    std::vector<PendingBehaviourReference> unread;
    for (const PendingBehaviourReference& entry : pending)
    {
        Object* object = InstanceIDToObject(entry.instanceID, true);
        ScriptingObjectPtr holder = scripting_gchandle_get_target(entry.holder);
        // Still unread (a later read of the same load): kept for then.
        if (object != nullptr && holder != nullptr && object->GetCachedScriptingObject() == nullptr &&
            FindInstanceIDInMap(entry.instanceID) == nullptr)
        {
            unread.push_back(entry);
            continue;
        }
        scripting_gchandle_free(entry.holder);
        if (object == nullptr || holder == nullptr)
            continue;
        ScriptingObjectPtr wrapper = object->GetCachedScriptingObject();
        if (wrapper == nullptr ||
            (entry.expected != nullptr &&
             !scripting_class_is_subclass_of(scripting_object_get_class(wrapper), entry.expected)))
            continue;
        if (entry.offset < 0)
        {
            if (entry.index <
                    static_cast<int32_t>(scripting_array_length(reinterpret_cast<ScriptingArrayPtr>(holder))) &&
                scripting_array_get_element(reinterpret_cast<ScriptingArrayPtr>(holder), entry.index) == nullptr)
                scripting_array_set_element(reinterpret_cast<ScriptingArrayPtr>(holder), entry.index, wrapper);
            continue;
        }
        auto* slot = reinterpret_cast<ScriptingObjectPtr*>(reinterpret_cast<uint8_t*>(holder) + entry.offset);
        // A script that set the field meanwhile keeps its value.
        if (*slot == nullptr)
            *slot = wrapper;
    }
    if (unread.empty())
        return;
    std::lock_guard<std::mutex> lock(PendingReferencesMutex());
    PendingReferences().insert(PendingReferences().end(), unread.begin(), unread.end());
}

const SerializationCommandList* SerializationCommandCache::Find(SerializationCommandKey key) const
{
    for (uint32_t i = 0; i < used; ++i)
        if (slots[i].key == key)
            return &slots[i].list;
    return nullptr;
}

// ---- helpers over managed memory ----

namespace
{
// The list's item array: its first instance field of an array type; the
// 32-bit count follows it in memory.
ScriptingFieldPtr ListItemsField(ScriptingClassPtr list)
{
    std::vector<ScriptingFieldPtr> fields;
    scripting_class_get_fields(list, fields);
    for (ScriptingFieldPtr field : fields)
        if ((scripting_field_get_flags(field) & kFieldStatic) == 0 &&
            scripting_type_get_type(scripting_field_get_type(field)) == kTypeSzArray)
            return field;
    return nullptr;
}

bool IsListClass(ScriptingClassPtr klass)
{
    return IsGenericListClass(klass) && ListItemsField(klass) != nullptr;
}

// The object a class-typed field at offset holds, made (and stored when
// asked) when the field is null.
ScriptingInstance GetOrCreateObjectAt(int32_t offset, ScriptingClassPtr klass, const ScriptingInstance& instance,
                                      bool store)
{
    uint8_t* address = FieldAddress(instance, offset);
    if (address == nullptr)
        return ScriptingInstance{};
    ScriptingObjectPtr& slot = *reinterpret_cast<ScriptingObjectPtr*>(address);
    ScriptingObjectPtr object = slot;
    if (object == nullptr)
    {
        object = NewConstructedObject(klass);
        if (store)
            slot = object;
    }
    return ScriptingInstance{true, object, klass};
}

// An array field, or a list field seen through its item array and count;
// what it needs of the field was worked out when the command was built.
class ScriptingArrayAccessor
{
public:
    ScriptingArrayAccessor(const ScriptingInstance& instance, const ScriptingFieldAccessor& field)
        : m_IsArray(field.typeCode == kTypeSzArray)
    {
        if (m_IsArray)
        {
            m_ItemsOffset = field.offset;
            m_Holder = instance;
        }
        else
        {
            m_ItemsOffset = field.listItemsOffset;
            m_ListOffset = field.offset;
            m_Owner = instance;
            if (instance.data != nullptr)
                m_Holder = GetOrCreateObjectAt(field.offset, field.fieldClass, instance, false);
        }
    }

    ScriptingArrayRef Get() const
    {
        uint8_t* address = FieldAddress(m_Holder, m_ItemsOffset);
        ScriptingArrayPtr array = address ? *reinterpret_cast<ScriptingArrayPtr*>(address) : nullptr;
        if (array == nullptr)
            return ScriptingArrayRef{};
        const int32_t length = zarvik_array_length32(array);
        if (m_IsArray)
            return ScriptingArrayRef{array, length};
        int32_t size;
        std::memcpy(&size, address + sizeof(ScriptingArrayPtr), sizeof(size));
        // A size the item array cannot hold is treated as the array's length.
        return ScriptingArrayRef{array, size < 0 || size > length ? length : size};
    }

    void Set(const ScriptingArrayRef& ref)
    {
        uint8_t* address = FieldAddress(m_Holder, m_ItemsOffset);
        if (address == nullptr)
            return;
        *reinterpret_cast<ScriptingArrayPtr*>(address) = ref.array;
        if (m_IsArray)
            return;
        std::memcpy(address + sizeof(ScriptingArrayPtr), &ref.count, sizeof(ref.count));
        if (uint8_t* list = FieldAddress(m_Owner, m_ListOffset))
            *reinterpret_cast<ScriptingObjectPtr*>(list) = static_cast<ScriptingObjectPtr>(m_Holder.data);
    }

private:
    bool m_IsArray;
    int32_t m_ItemsOffset = 0;
    ScriptingInstance m_Holder;
    int32_t m_ListOffset = 0;
    ScriptingInstance m_Owner;
};

// The item field of an array or list field's class (the field itself for
// an array), found once when its command is built.
ScriptingFieldPtr ArrayItemsField(ScriptingFieldPtr field, ScriptingClassPtr fieldClass)
{
    return TypeCodeOfClass(fieldClass) == kTypeSzArray ? field : ListItemsField(fieldClass);
}

ScriptingArrayPtr NewScriptingArray(ScriptingClassPtr elementClass, int32_t count)
{
    ScriptingClassPtr arrayClass = scripting_array_class_get(elementClass, 1);
    return scripting_array_new(elementClass, scripting_array_element_size(arrayClass), static_cast<uint32_t>(count));
}

int32_t ElementSize(ScriptingArrayPtr array)
{
    return scripting_array_element_size(scripting_object_get_class(reinterpret_cast<ScriptingObjectPtr>(array)));
}

void ResizeScriptingArrayRef(ScriptingArrayRef& ref, ScriptingClassPtr elementClass, int32_t count)
{
    if (ref.count == count)
        return;
    ref.array = NewScriptingArray(elementClass, count);
    ref.count = count;
}

// ---- per-kind facts ----

// The command code of each transfer kind; whether a kind reads is the
// transfer's own kIsReading.
template <class T>
struct Kind;
template <>
struct Kind<StreamReadTransfer>
{
    static constexpr uint8_t kCode = kScriptTransferStreamRead;
};
template <>
struct Kind<StreamReadSwappedTransfer>
{
    static constexpr uint8_t kCode = kScriptTransferStreamReadSwapped;
};
template <>
struct Kind<StreamWriteTransfer>
{
    static constexpr uint8_t kCode = kScriptTransferStreamWrite;
};
template <>
struct Kind<SafeReadTransfer>
{
    static constexpr uint8_t kCode = kScriptTransferSafeRead;
};
template <>
struct Kind<TypeTreeTransfer>
{
    static constexpr uint8_t kCode = kScriptTransferTypeTree;
};
template <>
struct Kind<PPtrRemapTransfer>
{
    static constexpr uint8_t kCode = kScriptTransferPPtrRemap;
};
template <class T>
constexpr SerializationCommandKey kKeyOf = MakeSerializationCommandKey(Kind<T>::kCode,
                                                                       Kind<T>::kCode == kScriptTransferPPtrRemap);

template <class T>
constexpr bool kIsRemap = std::is_same_v<T, PPtrRemapTransfer>;
template <class T>
constexpr bool kIsTypeTree = std::is_same_v<T, TypeTreeTransfer>;
template <class T>
constexpr bool kIsSafeRead = std::is_same_v<T, SafeReadTransfer>;
template <class T>
constexpr bool kIsStreamRead = std::is_same_v<T, StreamReadTransfer> || std::is_same_v<T, StreamReadSwappedTransfer>;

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

// ---- running ----

void RunCursor(SerializationCommandCursor& cursor, void* transfer, const ScriptingInstance& instance,
               SerializationElementBudget* elementBudget)
{
    SerializationCommandContext context{instance, &cursor, transfer, nullptr, elementBudget};
    while (cursor.next != cursor.end)
    {
        const SerializationCommand* command = cursor.next;
        cursor.next = command + 1;
        cursor.remaining = static_cast<int32_t>(cursor.end - cursor.next);
        command->body(command->args, context);
    }
}

void RunList(const SerializationCommandList& list, void* transfer, const ScriptingInstance& instance,
             SerializationElementBudget* elementBudget)
{
    const SerializationCommand* first = list.commands.data();
    const int32_t count = static_cast<int32_t>(list.commands.size());
    SerializationCommandCursor cursor{first, first, first + count, count, count};
    RunCursor(cursor, transfer, instance, elementBudget);
}

// The commands of a nested record: taken off the outer run, which goes on
// behind them.
SerializationCommandCursor TakeNested(SerializationCommandContext& context, int32_t count)
{
    SerializationCommandCursor& outer = *context.cursor;
    const SerializationCommand* first = outer.next;
    outer.next += count;
    outer.remaining = static_cast<int32_t>(outer.end - outer.next);
    return SerializationCommandCursor{first, first, first + count, count, count};
}

void RunNested(SerializationCommandCursor& nested, const SerializationCommandContext& context,
               const ScriptingInstance& instance)
{
    nested.next = nested.begin;
    nested.remaining = nested.count;
    RunCursor(nested, context.transfer, instance, context.elementBudget);
}

// The fewest stream bytes one record of these commands takes; elements of
// record arrays count nothing, their arrays only the count.
uint64_t MinimumRecordBytes(const SerializationCommandCursor& nested)
{
    uint64_t bytes = 0;
    for (const SerializationCommand* command = nested.begin; command < nested.end; ++command)
    {
        bytes += command->args.minStreamBytes;
        if (command->args.shape == kCommandRecordArray)
            command += command->args.nestedCount;
    }
    return bytes;
}

// ---- bodies ----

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

template <class T, class V, bool kAlign>
void ValueFieldCommand(const SerializationCommandArgs& args, SerializationCommandContext& context)
{
    T& transfer = *static_cast<T*>(context.transfer);
    V temporary{};
    V* value = reinterpret_cast<V*>(FieldAddress(context.instance, args.accessor.offset));
    transfer.Transfer(value != nullptr ? *value : temporary, args.accessor.name,
                      static_cast<uint32_t>(args.accessor.metaFlags));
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

EngineString CutAtZero(const EngineString& text)
{
    return EngineString(text.c_str());
}

// Whether a managed string holds exactly these bytes, none of them zero;
// decided only for ASCII text, which has one UTF-16 unit per byte (anything
// else answers no). Read in place through the runtime's fixed layout, four
// characters at a time.
bool ManagedStringEquals(ScriptingStringPtr managed, const char* bytes, size_t size)
{
    if (managed == nullptr || managed->length != static_cast<int32_t>(size))
        return false;
    const char16_t* units = managed->chars;
    size_t i = 0;
#if defined(__SSE2__)
    // Sixteen at a time: no byte zero or above 0x7F, and each byte widened
    // to 16 bits equal to the unit held.
    const __m128i zero = _mm_setzero_si128();
    for (; i + 16 <= size; i += 16)
    {
        const __m128i text = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i));
        const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(units + i));
        const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(units + i + 8));
        const __m128i sameLow = _mm_cmpeq_epi16(_mm_unpacklo_epi8(text, zero), low);
        const __m128i sameHigh = _mm_cmpeq_epi16(_mm_unpackhi_epi8(text, zero), high);
        const __m128i nul = _mm_cmpeq_epi8(text, zero);
        if (_mm_movemask_epi8(_mm_and_si128(sameLow, sameHigh)) != 0xFFFF ||
            _mm_movemask_epi8(_mm_or_si128(text, nul)) != 0)
            return false;
    }
#endif
    for (; i + 4 <= size; i += 4)
    {
        uint32_t four;
        std::memcpy(&four, bytes + i, 4);
        const uint32_t zeroOrHigh = ((four - 0x01010101u) & ~four & 0x80808080u) | (four & 0x80808080u);
        const uint64_t wide = uint64_t(four & 0xFFu) | (uint64_t(four & 0xFF00u) << 8) |
                              (uint64_t(four & 0xFF0000u) << 16) | (uint64_t(four & 0xFF000000u) << 24);
        uint64_t held;
        std::memcpy(&held, units + i, 8);
        if (zeroOrHigh != 0 || wide != held)
            return false;
    }
    for (; i < size; ++i)
    {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        if (byte == 0 || byte >= 0x80 || units[i] != byte)
            return false;
    }
    return true;
}

// The managed string for text read from a stream (cut at its first zero,
// as the managed side cannot hold more). A slot that already holds the
// same text keeps its string: strings are immutable, so a reload into a
// live object allocates only what changed.
ScriptingStringPtr ManagedStringForRead(ScriptingStringPtr current, const char* text, size_t size)
{
    if (ManagedStringEquals(current, text, size))
        return current;
    if (const void* zero = std::memchr(text, 0, size))
    {
        size = static_cast<size_t>(static_cast<const char*>(zero) - text);
        if (ManagedStringEquals(current, text, size))
            return current;
    }
    return scripting_string_new_len(text, static_cast<uint32_t>(size));
}

// A stream string read as the engine's string transfer reads it (a count
// the data cannot hold is reported and read as empty, then the bytes, then
// alignment), short ones through the stack, longer ones through one buffer
// per thread whose capacity outlives the call.
template <class T>
ScriptingStringPtr ReadStreamString(T& transfer, ScriptingStringPtr current)
{
    uint32_t count = 0;
    transfer.TransferBasicData(count);
    CachedReader& reader = transfer.GetCachedReader();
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
    const int32_t before = reference.instanceID;
    transfer.TransferWithTypeString(reference, args.accessor.name, args.referenceTypeName,
                                    static_cast<uint32_t>(args.accessor.metaFlags));
    if (slot == nullptr || !WritesBack(transfer))
        return;
    if constexpr (kIsRemap<T>)
    {
        if (reference.instanceID != before)
            *slot = InstanceIDToScriptingObject(reference.instanceID, args.accessor.fieldClass, transfer.GetFlags());
    }
    else if (ValueWasRead(transfer))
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
        transfer.Transfer(values, args.accessor.name, static_cast<uint32_t>(args.accessor.metaFlags));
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
    transfer.Transfer(values, args.accessor.name, static_cast<uint32_t>(args.accessor.metaFlags));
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
            transfer.Transfer(values, args.accessor.name, metaFlags);
        const bool store = kIsRemap<T> ? WritesBack(transfer) : T::kIsReading && ValueWasRead(transfer);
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

// The record a nested-record command runs on.
ScriptingInstance GetRecordInstance(const SerializationCommandArgs& args, const SerializationCommandContext& context)
{
    ScriptingClassPtr klass = args.accessor.fieldClass;
    if (args.accessor.typeCode == kTypeValueType)
        return ScriptingInstance{false, FieldAddress(context.instance, args.accessor.offset), klass};
    if (context.instance.data == nullptr)
        return ScriptingInstance{true, scripting_object_new(klass), klass};
    return GetOrCreateObjectAt(args.accessor.offset, klass, context.instance, true);
}

template <class T>
void NestedRecordCommand(const SerializationCommandArgs& args, SerializationCommandContext& context)
{
    T& transfer = *static_cast<T*>(context.transfer);
    SerializationCommandCursor nested = TakeNested(context, args.nestedCount);
    const uint32_t metaFlags = static_cast<uint32_t>(args.accessor.metaFlags);
    if constexpr (kIsTypeTree<T>)
    {
        ScriptingInstance record = args.accessor.typeCode == kTypeValueType
                                       ? ScriptingInstance{false, nullptr, args.accessor.fieldClass}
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

// Element i of an array of records as an instance; a null class element
// is filled with a new constructed object first.
ScriptingInstance SelectRecordElement(const ScriptingArrayRef& ref, ScriptingClassPtr elementClass, int32_t index)
{
    if (scripting_class_is_valuetype(elementClass))
        return ScriptingInstance{false, scripting_array_element_ptr(ref.array, index, ElementSize(ref.array)),
                                 elementClass};
    ScriptingObjectPtr element = scripting_array_get_element(ref.array, index);
    if (element == nullptr)
    {
        element = NewConstructedObject(elementClass);
        scripting_array_set_element(ref.array, index, element);
    }
    return ScriptingInstance{true, element, elementClass};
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
    ScriptingExceptionPtr exception = nullptr;
    scripting_method_invoke(args.hookMethod, reinterpret_cast<ScriptingObjectPtr>(target), nullptr, &exception);
    if (exception != nullptr)
        ReportDebugMessage("A serialization callback threw an exception", 0, "", 0, 1, 0);
}

#include "Runtime/Scripting/Serialization/WrappedEngineTypeCommands.inc"

// ---- building ----

struct BodyChoice
{
    SerializationCommandBody body = nullptr;
    uint16_t minBytes = 0;
    bool holdsReferences = false;
    // A value stored as its own bytes, words in stream order.
    uint8_t plainSize = 0;
    uint8_t plainWord = 0;
    bool alignAfter = false;
};

template <class T, class V, bool kAlign, bool kElements>
BodyChoice Value()
{
    if constexpr (kElements)
    {
        return BodyChoice{&ValueElementsCommand<T, V, kAlign>, 4, false};
    }
    else
    {
        constexpr size_t kWord = std::is_arithmetic_v<V> ? sizeof(V) : kPlainStreamWordSize<V>;
        constexpr bool kPlain = kWord != 0 && sizeof(V) <= kMaxPlainFieldBytes;
        return BodyChoice{&ValueFieldCommand<T, V, kAlign>,         sizeof(V),      false,
                          kPlain ? uint8_t(sizeof(V)) : uint8_t(0), uint8_t(kWord), kAlign};
    }
}

template <class T, class V, bool kElements>
BodyChoice Wrapped(bool holdsReferences)
{
    if constexpr (kElements)
        return BodyChoice{&WrappedElementsCommand<T, V>, 4, holdsReferences};
    else
        return BodyChoice{&WrappedFieldCommand<T, V>, static_cast<uint16_t>(SerializeTraits<V>::kMinStreamSize),
                          holdsReferences};
}

// The field switch (kElements false) and the element switch (true).
template <class T, bool kElements>
BodyChoice SelectBody(ScriptingClassPtr klass, int32_t typeCode, const ScriptingFieldInfo& info, int32_t& metaFlags,
                      const char*& referenceTypeName)
{
    switch (typeCode)
    {
    case kTypeBoolean:
        metaFlags |= kMetaBool;
        return Value<T, uint8_t, true, kElements>();
    case kTypeChar:
        metaFlags |= kMetaChar;
        return Value<T, uint16_t, true, kElements>();
    case kTypeI1:
        return Value<T, int8_t, true, kElements>();
    case kTypeU1:
        return Value<T, uint8_t, true, kElements>();
    case kTypeI2:
        return Value<T, int16_t, true, kElements>();
    case kTypeU2:
        return Value<T, uint16_t, true, kElements>();
    case kTypeI4:
        return Value<T, int32_t, false, kElements>();
    case kTypeU4:
        return Value<T, uint32_t, false, kElements>();
    case kTypeI8:
        return Value<T, int64_t, false, kElements>();
    case kTypeU8:
        return Value<T, uint64_t, false, kElements>();
    case kTypeR4:
        return Value<T, float, false, kElements>();
    case kTypeR8:
        return Value<T, double, false, kElements>();
    case kTypeString:
        return BodyChoice{kElements ? &StringElementsCommand<T> : &StringFieldCommand<T>, 4, false};
    default:
        break;
    }
    if (klass == nullptr)
        return BodyChoice{};
    const CoreScriptingClasses& core = *info.core;
    // Compared by identity; the managed values have the native layouts.
    if (klass == core.vector3)
        return Value<T, Vector3f, false, kElements>();
    if (klass == core.vector2)
        return Value<T, Vector2f, false, kElements>();
    if (klass == core.vector4)
        return Value<T, Vector4f, false, kElements>();
    if (klass == core.rect)
        return Value<T, Rectf, false, kElements>();
    if (klass == core.quaternion)
        return Value<T, Quaternionf, false, kElements>();
    if (klass == core.matrix4x4)
        return Value<T, Matrix4x4f, false, kElements>();
    if (klass == core.bounds)
        return Value<T, AABB, false, kElements>();
    if (klass == core.color)
        return Value<T, ColorRGBAf, false, kElements>();
    if (klass == core.color32)
        return Value<T, ColorRGBA32, false, kElements>();
    if (klass == core.layerMask)
        return Value<T, BitField, false, kElements>();
    if (scripting_class_is_enum(klass))
    {
        switch (TypeCodeOfClass(scripting_class_enum_basetype(klass)))
        {
        case kTypeI4:
            return Value<T, int32_t, false, kElements>();
        case kTypeU1:
            return Value<T, uint8_t, true, kElements>();
        default:
            ReportDebugMessage(FormatUnsupportedEnumFieldMessage(info.field).c_str(), 0, "", 195, 1, 0);
            return BodyChoice{};
        }
    }
    if (klass == core.animationCurve)
        return Wrapped<T, AnimationCurve, kElements>(false);
    if (klass == core.gradient)
        return Wrapped<T, Gradient, kElements>(false);
    if (klass == core.rectOffset)
        return Wrapped<T, RectOffset, kElements>(false);
    if (IIMGUI* imgui = GetIIMGUI(); imgui != nullptr && klass == imgui->GetGUIStyleClass())
        return Wrapped<T, GUIStyle, kElements>(true);
    if (typeCode == kTypeClass && core.engineObject != nullptr && scripting_class_has_parent(klass, core.engineObject))
    {
        referenceTypeName = InternTypeName(std::string("PPtr<$") + scripting_class_get_name(klass) + ">");
        return BodyChoice{kElements ? &ReferenceElementsCommand<T> : &ReferenceFieldCommand<T>, kElements ? 4 : 12,
                          true};
    }
    return BodyChoice{};
}

template <class T>
void BuildCommands(const SerializationCommandBuilder& builder, SerializationCommandList& list, bool isBaseClass);

template <class T>
void AppendNested(SerializationCommandList& list, SerializationCommand command, const SerializationCommandList& nested)
{
    command.args.nestedCount = static_cast<int32_t>(nested.commands.size());
    list.commands.push_back(command);
    for (const SerializationCommand& inner : nested.commands)
        list.commands.push_back(inner);
}

// Appends a plain value field to the open plain run, or to a new run when
// something else came after the open one's fields; joins the run's last
// span when it lies right after that span's last field in memory and that
// field does not align after it.
template <class T>
void AppendPlainField(SerializationCommandList& list, SerializationCommand field)
{
    const int32_t size = static_cast<int32_t>(list.commands.size());
    int32_t open = list.openPlainRun;
    const bool runOpen = open >= 0 && open < size && open + 1 + list.commands[open].args.nestedCount == size;
    if (!runOpen)
    {
        SerializationCommand run{};
        run.body = &PlainRunCommand<T>;
        run.args.shape = kCommandPlainRun;
        run.args.accessor.name = "";
        open = list.openPlainRun = size;
        list.openPlainSpan = -1;
        list.commands.push_back(run);
    }
    ++list.commands[open].args.nestedCount;

    const int32_t spanIndex = list.openPlainSpan;
    if (spanIndex > open)
    {
        SerializationCommandArgs& span = list.commands[spanIndex].args;
        const SerializationCommandArgs& previous = list.commands.back().args;
        const bool joins = !previous.alignAfter &&
                           previous.accessor.offset + previous.plainSize == field.args.accessor.offset &&
                           span.spanBytes + field.args.plainSize <= kMaxPlainSpanBytes;
        if (joins)
        {
            span.spanBytes = static_cast<uint16_t>(span.spanBytes + field.args.plainSize);
            ++span.nestedCount;
            field.args.spanBytes = 0;
            field.args.nestedCount = 0;
            list.commands.push_back(field);
            return;
        }
    }
    field.args.spanBytes = field.args.plainSize;
    field.args.nestedCount = 1;
    list.openPlainSpan = static_cast<int32_t>(list.commands.size());
    list.commands.push_back(field);
}

template <class T>
void AddRecordArrayCommands(ScriptingFieldInfo& info, SerializationCommand command, SerializationCommandList& list)
{
    ScriptingClassPtr element = info.elementClass;
    if (!IsSerializableRecordClass(element))
        return;
    // Each list built for an array of records keeps its depth flag to itself.
    SerializationCommandList nested;
    BuildCommands<T>(SerializationCommandBuilder{element, element, info.core, info.depth, info.key}, nested, false);
    if ((info.key & 0x100) != 0 && nested.commands.empty())
        return;
    command.args.elementBody = &RecordArrayElementsCommand<T>;
    command.args.elementClassName = scripting_class_get_name(element);
    command.args.shape = kCommandRecordArray;
    AppendNested<T>(list, command, nested);
}

template <class T>
void AddFieldCommands(ScriptingFieldInfo& info, SerializationCommandList& list)
{
    const bool referencesOnly = (info.key & 0x100) != 0;
    SerializationCommand command{};
    ScriptingFieldAccessor& accessor = command.args.accessor;
    accessor.field = info.field;
    accessor.name = info.name;
    accessor.className = info.fieldClass ? scripting_class_get_name(info.fieldClass) : "";
    accessor.fieldClass = info.fieldClass;
    accessor.typeCode = info.typeCode;
    accessor.offset = scripting_field_get_offset(info.field);
    accessor.metaFlags = info.metaFlags;
    accessor.valueClass = info.fieldClass;
    accessor.valueTypeCode = info.typeCode;

    if (IsArrayOrListClass(info.fieldClass))
    {
        ScriptingFieldInfo element = info;
        ScriptingFieldPtr items = ArrayItemsField(info.field, info.fieldClass);
        if (items == nullptr)
            return;
        accessor.listItemsOffset = scripting_field_get_offset(items);
        element.depth += 1;
        element.elementClass = scripting_type_get_class_or_element_class(scripting_field_get_type(items));
        element.elementTypeCode = TypeCodeOfClass(element.elementClass);
        accessor.valueClass = element.elementClass;
        accessor.valueTypeCode = element.elementTypeCode;
        command.body = &ArrayFieldCommand<T>;
        command.args.shape = kCommandArray;
        command.args.minStreamBytes = 4;
        BodyChoice choice = SelectBody<T, true>(element.elementClass, element.elementTypeCode, info, accessor.metaFlags,
                                                command.args.referenceTypeName);
        if (choice.body != nullptr)
        {
            if (!referencesOnly || choice.holdsReferences)
            {
                command.args.elementBody = choice.body;
                list.commands.push_back(command);
            }
            return;
        }
        if (element.elementTypeCode == kTypeValueType || element.elementTypeCode == kTypeClass)
            AddRecordArrayCommands<T>(element, command, list);
        return;
    }

    BodyChoice choice =
        SelectBody<T, false>(info.fieldClass, info.typeCode, info, accessor.metaFlags, command.args.referenceTypeName);
    if (choice.body != nullptr)
    {
        if (!referencesOnly || choice.holdsReferences)
        {
            command.body = choice.body;
            command.args.minStreamBytes = choice.minBytes;
            command.args.shape = kCommandField;
            command.args.plainSize = choice.plainSize;
            command.args.plainWord = choice.plainWord;
            command.args.alignAfter = choice.alignAfter ? 1 : 0;
            if constexpr (kIsStreamRead<T>)
                if (choice.plainSize != 0)
                {
                    AppendPlainField<T>(list, command);
                    return;
                }
            list.commands.push_back(command);
        }
        return;
    }
    if ((info.typeCode == kTypeValueType || info.typeCode == kTypeClass) && IsSerializableRecordClass(info.fieldClass))
    {
        SerializationCommandList nested;
        nested.depthLimitReported = list.depthLimitReported;
        BuildCommands<T>(
            SerializationCommandBuilder{info.fieldClass, info.fieldClass, info.core, info.depth + 1, info.key}, nested,
            false);
        if (!referencesOnly || !nested.commands.empty())
        {
            command.body = &NestedRecordCommand<T>;
            command.args.shape = kCommandNestedRecord;
            AppendNested<T>(list, command, nested);
        }
        list.depthLimitReported = list.depthLimitReported || nested.depthLimitReported;
    }
}

template <class T>
void AddSerializationCallbackCommand(ScriptingMethodPtr interfaceMethod, ScriptingClassPtr klass,
                                     SerializationCommandList& list, bool after, bool before)
{
    const CoreScriptingClasses& core = GetCoreScriptingClasses();
    if (core.serializationCallbackReceiver == nullptr || interfaceMethod == nullptr ||
        !scripting_class_is_subclass_of(klass, core.serializationCallbackReceiver))
        return;
    ScriptingMethodPtr method = scripting_class_get_virtual_method(klass, interfaceMethod);
    if (method == nullptr)
        return;
    SerializationCommand command{};
    command.body = &HookCommand<T>;
    command.args.shape = kCommandHook;
    command.args.hookMethod = method;
    command.args.hookAfter = after ? 1 : 0;
    command.args.hookBefore = before ? 1 : 0;
    list.commands.push_back(command);
}

bool IsEngineBaseClass(ScriptingClassPtr klass, const CoreScriptingClasses& core)
{
    return klass == core.monoBehaviour || klass == core.scriptableObject || klass == core.engineObject;
}

template <class T>
void BuildCommands(const SerializationCommandBuilder& builder, SerializationCommandList& list, bool isBaseClass)
{
    const CoreScriptingClasses& core = *builder.core;
    if (!isBaseClass)
        AddSerializationCallbackCommand<T>(core.onBeforeSerialize, builder.enumeratedClass, list, false, true);
    ScriptingClassPtr parent = scripting_class_get_parent(builder.enumeratedClass);
    if (parent != nullptr && !IsEngineBaseClass(parent, core))
    {
        SerializationCommandBuilder base = builder;
        base.enumeratedClass = parent;
        BuildCommands<T>(base, list, true);
    }
    std::vector<ScriptingFieldPtr> fields;
    scripting_class_get_fields(builder.enumeratedClass, fields);
    for (ScriptingFieldPtr field : fields)
    {
        ScriptingFieldInfo info{};
        info.field = field;
        info.type = scripting_field_get_type(field);
        info.typeCode = scripting_type_get_type(info.type);
        info.fieldClass = scripting_class_from_type(info.type);
        info.attributeFlags = static_cast<int32_t>(scripting_field_get_flags(field));
        info.name = scripting_field_get_name(field);
        info.key = builder.key;
        info.depth = builder.depth;
        info.core = &core;
        if (ShouldSerializeScriptingField(list, builder.enumeratedClass, builder.depth, info, core))
            AddFieldCommands<T>(info, list);
    }
    if (!isBaseClass)
        AddSerializationCallbackCommand<T>(core.onAfterDeserialize, builder.enumeratedClass, list, true, false);
}

template <class T>
void BuildTopLevel(ScriptingClassPtr klass, SerializationCommandList& list)
{
    BuildCommands<T>(SerializationCommandBuilder{klass, klass, &GetCoreScriptingClasses(), 0, kKeyOf<T>}, list, false);
}

void BuildForKey(ScriptingClassPtr klass, SerializationCommandKey key, SerializationCommandList& list)
{
    switch (key & 0xFF)
    {
    case kScriptTransferStreamRead:
        BuildTopLevel<StreamReadTransfer>(klass, list);
        break;
    case kScriptTransferStreamReadSwapped:
        BuildTopLevel<StreamReadSwappedTransfer>(klass, list);
        break;
    case kScriptTransferStreamWrite:
        BuildTopLevel<StreamWriteTransfer>(klass, list);
        break;
    case kScriptTransferSafeRead:
        BuildTopLevel<SafeReadTransfer>(klass, list);
        break;
    case kScriptTransferTypeTree:
        BuildTopLevel<TypeTreeTransfer>(klass, list);
        break;
    case kScriptTransferPPtrRemap:
        BuildTopLevel<PPtrRemapTransfer>(klass, list);
        break;
    default:
        break;
    }
}
} // namespace

bool IsArrayOrListClass(ScriptingClassPtr klass)
{
    return klass != nullptr && (TypeCodeOfClass(klass) == kTypeSzArray || IsListClass(klass));
}

bool IsSerializableRecordClass(ScriptingClassPtr klass)
{
    return klass != nullptr && (scripting_class_get_flags(klass) & kClassSerializable) != 0 &&
           !scripting_class_is_abstract(klass) && !scripting_class_is_interface(klass) &&
           scripting_class_get_image(klass) != scripting_get_corlib();
}

namespace
{
// The depth-limit message points at the class's script, found on the main
// thread only (the script set belongs to it).
int32_t DepthLimitContextInstanceID(ScriptingClassPtr klass)
{
    ScriptingManager* manager = Thread::IsMainThread() ? GetScriptingManagerPtr() : nullptr;
    MonoScript* script = manager != nullptr ? FindMonoScriptForClass(manager->GetScripts(), klass) : nullptr;
    return script != nullptr ? script->GetInstanceID() : 0;
}
} // namespace

bool ShouldSerializeScriptingField(SerializationCommandList& list, ScriptingClassPtr enumeratedClass, int32_t depth,
                                   ScriptingFieldInfo& info, const CoreScriptingClasses& core)
{
    info.metaFlags = kMetaSelected;
    const uint32_t flags = static_cast<uint32_t>(info.attributeFlags);
    if ((flags & (kFieldStatic | kFieldInitOnly | kFieldNotSerialized)) != 0)
        return false;
    if (info.typeCode == kTypeClass)
    {
        if (core.multicastDelegate != nullptr && scripting_class_has_parent(info.fieldClass, core.multicastDelegate))
            return false;
        if (info.fieldClass == enumeratedClass &&
            (core.engineObject == nullptr || !scripting_class_has_parent(enumeratedClass, core.engineObject)))
            return false;
    }
    if (depth >= kMaxDepth && (info.typeCode == kTypeClass || IsArrayOrListClass(info.fieldClass)))
    {
        if (!list.depthLimitReported)
        {
            const char* nameSpace = scripting_class_get_namespace(enumeratedClass);
            std::string where = nameSpace != nullptr && *nameSpace != 0
                                    ? std::string(nameSpace) + "::" + scripting_class_get_name(enumeratedClass)
                                    : std::string(scripting_class_get_name(enumeratedClass));
            const std::string message = "Serialization depth limit exceeded at '" + where +
                                        "'. There may be an object composition cycle in one or more of your "
                                        "serialized classes.";
            ReportDebugMessage(message.c_str(), 0, "", 65, 1, DepthLimitContextInstanceID(enumeratedClass));
            list.depthLimitReported = true;
        }
        return false;
    }
    if (std::strchr(info.name, '.') != nullptr)
        return false;
    if ((flags & 0xF) == 6)
        return true;
    if (core.serializePrivateVariables != nullptr &&
        scripting_class_has_attribute(enumeratedClass, core.serializePrivateVariables))
        return true;
    return core.serializeField != nullptr &&
           scripting_field_has_attribute(enumeratedClass, info.field, core.serializeField);
}

void BuildSerializationCommandsForKey(ScriptingClassPtr klass, SerializationCommandKey key,
                                      SerializationCommandList& list)
{
    BuildForKey(klass, key, list);
}

SerializationCommandCache* BuildSerializationCommandCache(ScriptingClassPtr klass, bool& depthLimitReported)
{
    static const SerializationCommandKey kKeys[] = {0x0001, 0x0003, 0x0006, 0x0107, 0x0005};
    auto* cache = new SerializationCommandCache();
    for (SerializationCommandKey key : kKeys)
    {
        SerializationCommandCache::Slot& slot = cache->slots[cache->used++];
        slot.key = key;
        slot.list.depthLimitReported = depthLimitReported;
        BuildForKey(klass, key, slot.list);
        depthLimitReported = depthLimitReported || slot.list.depthLimitReported;
    }
    return cache;
}

void DestroySerializationCommandCache(SerializationCommandCache* cache)
{
    delete cache;
}

const SerializationCommandList* GetSerializationCommands(MonoScriptCache* record, SerializationCommandKey key,
                                                         bool& depthLimitReported)
{
    if (record == nullptr)
        return nullptr;
    SerializationCommandCache* cache = record->serializationCommands.load(std::memory_order_acquire);
    while (cache == nullptr)
    {
        SerializationCommandCache* built = BuildSerializationCommandCache(record->klass, depthLimitReported);
        SerializationCommandCache* expected = nullptr;
        if (record->serializationCommands.compare_exchange_strong(expected, built, std::memory_order_seq_cst))
            cache = built;
        else
        {
            DestroySerializationCommandCache(built);
            cache = record->serializationCommands.load(std::memory_order_acquire);
        }
    }
    return cache->Find(key);
}

namespace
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
} // namespace

template <class T>
void TransferScriptingFields(T& transfer, ScriptingObjectPtr object, ScriptingClassPtr klass, MonoScriptCache* cache)
{
    bool depthLimitReported = false;
    const SerializationCommandList* list = GetSerializationCommands(cache, kKeyOf<T>, depthLimitReported);
    SerializationElementBudget elementBudget{~uint64_t(0), false};
    if constexpr (T::kIsReading && !kIsSafeRead<T> && !kIsRemap<T>)
    {
        elementBudget.remaining = StreamElementBudget(transfer);
        if (list != nullptr && object != nullptr)
            PrefetchHeldObjects<T>(*list, object);
    }
    if (list != nullptr)
    {
        RunList(*list, &transfer, ScriptingInstance{true, object, klass}, &elementBudget);
        return;
    }
    SerializationCommandList temporary;
    BuildTopLevel<T>(klass, temporary);
    RunList(temporary, &transfer, ScriptingInstance{true, object, klass}, &elementBudget);
}

template void TransferScriptingFields(StreamReadTransfer&, ScriptingObjectPtr, ScriptingClassPtr, MonoScriptCache*);
template void TransferScriptingFields(StreamReadSwappedTransfer&, ScriptingObjectPtr, ScriptingClassPtr,
                                      MonoScriptCache*);
template void TransferScriptingFields(StreamWriteTransfer&, ScriptingObjectPtr, ScriptingClassPtr, MonoScriptCache*);
template void TransferScriptingFields(SafeReadTransfer&, ScriptingObjectPtr, ScriptingClassPtr, MonoScriptCache*);
template void TransferScriptingFields(TypeTreeTransfer&, ScriptingObjectPtr, ScriptingClassPtr, MonoScriptCache*);
template void TransferScriptingFields(PPtrRemapTransfer&, ScriptingObjectPtr, ScriptingClassPtr, MonoScriptCache*);
