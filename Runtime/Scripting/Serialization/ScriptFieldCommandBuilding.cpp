// Building the command list of a script class for a transfer kind: which
// fields are serialized, the body each field's type takes, plain value
// fields joined into runs for stream reads, nested records and arrays of
// records inlined behind their command, the serialization callbacks around
// them; and the lists cached per script class, built once.
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Modules/EngineModuleInterfaces.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/IMGUI/IMGUIModule.h"
#include "Runtime/Scripting/MonoScript.h"
#include "Runtime/Scripting/MonoScriptCache.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/Serialization/ScriptBounds.h"
#include "Runtime/Scripting/Serialization/ScriptFieldCommandBodies.h"

namespace ScriptFields
{
namespace
{
// Answer of the type switch for one field or array element. A null body means the type has no
// direct command, and the caller then tries it as a serializable record or drops the field.
struct BodyChoice
{
    // The remaining members mean something only when this is set, so callers test it first.
    SerializationCommandBody body = nullptr;
    uint16_t minBytes = 0;
    bool holdsReferences = false;
    // A value stored as its own bytes, words in stream order.
    uint8_t plainSize = 0;
    // Read together with plainSize: a plainSize of 0 marks the value as not plain, whatever word
    // size stands here.
    uint8_t plainWord = 0;
    bool alignAfter = false;
    // An array element a stream read copies as raw bytes: its size.
    uint8_t rawElementSize = 0;
};

// Picks the body for a value type V. kAlign is passed on to the body and is true for types
// narrower than four bytes, such as bool, char and short; kElements chooses between the array body
// and the single field body.
template <class T, class V, bool kAlign, bool kElements>
BodyChoice Value()
{
    if constexpr (kElements)
    {
        BodyChoice choice{&ValueElementsCommand<T, V, kAlign>, 4, false};
        // Only a stream read of raw copyable elements fills in rawElementSize; other transfers
        // leave it 0. The size is kept in one byte, which is why the assertion caps it at 255.
        if constexpr (kIsStreamRead<T> && kIsRawCopyableElement<V>)
        {
            // The in-place read checks counts at the element's own size.
            static_assert(SerializeTraits<V>::kMinStreamSize == sizeof(V) && sizeof(V) <= 255);
            choice.rawElementSize = sizeof(V);
            choice.alignAfter = kAlign;
        }
        return choice;
    }
    else
    {
        // Arithmetic types are their own word. Others take kPlainStreamWordSize, where 0 means the
        // type cannot be read as plain bytes. An int32_t gives minBytes 4, plainSize 4, plainWord
        // 4 and no alignment; a bool, handled as uint8_t, gives 1, 1, 1 and alignment after it.
        constexpr size_t kWord = std::is_arithmetic_v<V> ? sizeof(V) : kPlainStreamWordSize<V>;
        constexpr bool kPlain = kWord != 0 && sizeof(V) <= kMaxPlainFieldBytes;
        return BodyChoice{&ValueFieldCommand<T, V, kAlign>,         sizeof(V),      false,
                          kPlain ? uint8_t(sizeof(V)) : uint8_t(0), uint8_t(kWord), kAlign};
    }
}

// For types that go through a native V rather than plain bytes. plainSize stays 0, so these fields
// never enter a plain run.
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
    // Primitive type codes are settled first, without looking at the class. Bool and char use the
    // same bodies as byte and ushort; only the bit added to metaFlags tells them apart later.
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
    // From here on the choice depends on the class, so a missing class ends with an empty choice.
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
        return Value<T, ScriptBounds, false, kElements>();
    if (klass == core.color)
        return Value<T, ColorRGBAf, false, kElements>();
    if (klass == core.color32)
        return Value<T, ColorRGBA32, false, kElements>();
    if (klass == core.layerMask)
        return Value<T, BitField, false, kElements>();
    // An enum is stored as its underlying integer. Only int and byte bases have a body; another
    // base, such as short, is reported and gets an empty choice.
    if (scripting_class_is_enum(klass))
    {
        switch (TypeCodeOfClass(scripting_class_enum_basetype(klass)))
        {
        case kTypeI4:
            return Value<T, int32_t, false, kElements>();
        case kTypeU1:
            return Value<T, uint8_t, true, kElements>();
        default:
            // Named after the enum, also for an array or list of it.
            ReportDebugMessage(FormatUnsupportedEnumFieldMessage(info.field, klass).c_str(), 0, "", 195, 1, 0);
            return BodyChoice{};
        }
    }
    if (klass == core.animationCurve)
        return Wrapped<T, AnimationCurve, kElements>(false);
    if (klass == core.gradient)
        return Wrapped<T, Gradient, kElements>(false);
    if (klass == core.rectOffset)
        return Wrapped<T, RectOffset, kElements>(false);
    // The IMGUI module may be absent, in which case no class matches here. GUIStyle is the one
    // wrapped type flagged as holding references, so it stays in reference-only lists.
    if (IIMGUI* imgui = GetIIMGUI(); imgui != nullptr && klass == imgui->GetGUIStyleClass())
        return Wrapped<T, GUIStyle, kElements>(true);
    // A field typed as an engine object or a class derived from it is stored as a reference. This
    // test has to come before the caller's record handling, which would otherwise be offered the
    // class for inlining.
    if (typeCode == kTypeClass && core.engineObject != nullptr && scripting_class_has_parent(klass, core.engineObject))
    {
        // The concatenated string dies at the end of this statement while the command keeps a bare
        // pointer, so the name is interned. A class called Enemy gives PPtr<$Enemy>.
        referenceTypeName = InternTypeName(std::string("PPtr<$") + scripting_class_get_name(klass) + ">");
        return BodyChoice{kElements ? &ReferenceElementsCommand<T> : &ReferenceFieldCommand<T>, kElements ? 4 : 12,
                          true};
    }
    // Not an error: the caller reads the empty choice as a hint to try the class as a record.
    return BodyChoice{};
}

// Declared ahead because the builders are mutually recursive: a class's fields can lead to
// records, whose fields are built by this same function.
template <class T>
void BuildCommands(const SerializationCommandBuilder& builder, SerializationCommandList& list, bool isBaseClass);

// Puts a command in front of the commands it governs. The nested list is already flat, so
// nestedCount covers deeper levels too, and 1 + nestedCount steps from the command to its next
// sibling. A record whose own list holds three commands adds four here, with nestedCount 3.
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
    // The run is still open only if its fields reach exactly to the end of the list. A run at
    // index 0 with two fields needs size 3; once a string command is pushed the size is 4, and the
    // next plain field starts a new run.
    const bool runOpen = open >= 0 && open < size && open + 1 + list.commands[open].args.nestedCount == size;
    if (!runOpen)
    {
        SerializationCommand run{};
        run.body = &PlainRunCommand<T>;
        run.args.shape = kCommandPlainRun;
        run.args.accessor.name = "";
        open = list.openPlainRun = size;
        // The old span belongs to the closed run, and a field must not be joined to it across the
        // commands in between.
        list.openPlainSpan = -1;
        list.commands.push_back(run);
    }
    // Counted before the field is pushed. Both paths below push exactly one command, which keeps
    // the open-run test true for the next field.
    ++list.commands[open].args.nestedCount;

    const int32_t spanIndex = list.openPlainSpan;
    // Fails right after a new run is started, when the span index is -1, so the first field of a
    // run begins a span.
    if (spanIndex > open)
    {
        SerializationCommandArgs& span = list.commands[spanIndex].args;
        const SerializationCommandArgs& previous = list.commands.back().args;
        // An int at offset 16 followed by a float at 20 joins, as 16 + 4 = 20, and the span grows
        // to 8 bytes. A byte at 24 may still join, but a second byte at 25 may not: the stream
        // aligns after the first one while memory does not, so one copy could not cover both.
        const bool joins = !previous.alignAfter &&
                           previous.accessor.offset + previous.plainSize == field.args.accessor.offset &&
                           span.spanBytes + field.args.plainSize <= kMaxPlainSpanBytes;
        if (joins)
        {
            // The span must be updated before the push below, because push_back can reallocate the
            // vector and leave the references span and previous dangling.
            span.spanBytes = static_cast<uint16_t>(span.spanBytes + field.args.plainSize);
            ++span.nestedCount;
            // Zero bytes and a zero count mark a field already covered by the span before it. The
            // field keeps its own command, so the run's nestedCount counts fields, not spans.
            field.args.spanBytes = 0;
            field.args.nestedCount = 0;
            list.commands.push_back(field);
            return;
        }
    }
    // The first field of a span carries the totals for the whole span: its own size and a count of
    // 1 to begin with, raised as later fields join.
    field.args.spanBytes = field.args.plainSize;
    field.args.nestedCount = 1;
    list.openPlainSpan = static_cast<int32_t>(list.commands.size());
    list.commands.push_back(field);
}

// Handles an array or list whose elements are serializable records. The caller has already raised
// info.depth by one for the element level, so it is passed on unchanged.
template <class T>
void AddRecordArrayCommands(ScriptingFieldInfo& info, SerializationCommand command, SerializationCommandList& list)
{
    ScriptingClassPtr element = info.elementClass;
    if (!IsSerializableRecordClass(element))
        return;
    // Each list built for an array of records keeps its depth flag to itself.
    SerializationCommandList nested;
    BuildCommands<T>(SerializationCommandBuilder{element, element, info.core, info.depth, info.key}, nested, false);
    // In a reference-only list an array whose records yield no commands is dropped. Callback
    // commands count as well, so a record type with callbacks keeps its array even without
    // reference fields.
    if ((info.key & 0x100) != 0 && nested.commands.empty())
        return;
    command.args.elementBody = &RecordArrayElementsCommand<T>;
    command.args.elementClassName = scripting_class_get_name(element);
    command.args.shape = kCommandRecordArray;
    AppendNested<T>(list, command, nested);
}

// Turns one accepted field into commands: array or list first, then a type with a direct body,
// then a nested record. A field that fits none of these adds nothing and raises no error here.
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
    // For a plain field the value is the field itself; the array branch below replaces both value
    // entries with those of the element.
    accessor.valueClass = info.fieldClass;
    accessor.valueTypeCode = info.typeCode;

    if (IsArrayOrListClass(info.fieldClass))
    {
        // A copy, so that the element's class and depth do not overwrite the field's own.
        // SelectBody still receives the original info, and an enum message therefore names the
        // declared field.
        ScriptingFieldInfo element = info;
        ScriptingFieldPtr items = ArrayItemsField(info.field, info.fieldClass);
        // Without a backing items field there is nothing to reach the elements through, so the
        // field is left out.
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
            // With a direct element body the array is a single command, with nothing nested behind
            // it. In a reference-only list an int array is dropped here, while an array of engine
            // objects stays.
            if (!referencesOnly || choice.holdsReferences)
            {
                command.args.elementBody = choice.body;
                command.args.rawElementSize = choice.rawElementSize;
                command.args.alignAfter = choice.alignAfter ? 1 : 0;
                list.commands.push_back(command);
            }
            return;
        }
        // Elements that are themselves arrays fail this test, so a field of type int[][] gets no
        // command.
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
            // Plain runs exist only for stream reads. Other transfers push one command per field,
            // with plainSize filled in but no run around it.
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
        // The flag goes in with the nested list and is merged back below, so a depth limit hit in
        // one nested record is not reported again by a sibling field.
        nested.depthLimitReported = list.depthLimitReported;
        BuildCommands<T>(
            SerializationCommandBuilder{info.fieldClass, info.fieldClass, info.core, info.depth + 1, info.key}, nested,
            false);
        // An empty record is kept in a full list, so the field is still represented there, but is
        // dropped from a reference-only one.
        if (!referencesOnly || !nested.commands.empty())
        {
            command.body = &NestedRecordCommand<T>;
            command.args.shape = kCommandNestedRecord;
            AppendNested<T>(list, command, nested);
        }
        list.depthLimitReported = list.depthLimitReported || nested.depthLimitReported;
    }
}

// Adds a callback command if the class implements the receiver interface. The interface method is
// resolved to the class's own implementation now, so the command holds the method to call.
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

// Marks where the walk up the parents stops: fields declared by these classes and above are not
// treated as script fields.
bool IsEngineBaseClass(ScriptingClassPtr klass, const CoreScriptingClasses& core)
{
    return klass == core.monoBehaviour || klass == core.scriptableObject || klass == core.engineObject;
}

// Emits, in order, the before callback, the fields of the base classes, the fields of this class
// and the after callback. With B deriving from A, A's x comes before B's y; a stream read can put
// both in one plain run, since the levels share one list.
template <class T>
void BuildCommands(const SerializationCommandBuilder& builder, SerializationCommandList& list, bool isBaseClass)
{
    const CoreScriptingClasses& core = *builder.core;
    // Base class passes emit no callbacks. The outermost pass does it once, with the most derived
    // class, so virtual lookup finds an override there.
    if (!isBaseClass)
        AddSerializationCallbackCommand<T>(core.onBeforeSerialize, builder.enumeratedClass, list, false, true);
    ScriptingClassPtr parent = scripting_class_get_parent(builder.enumeratedClass);
    if (parent != nullptr && !IsEngineBaseClass(parent, core))
    {
        // Only the enumerated class changes. Inheritance does not nest data, so the depth stays
        // the same.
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
        // Must run before AddFieldCommands: besides deciding, it sets info.metaFlags, which is
        // then copied into the accessor.
        if (ShouldSerializeScriptingField(list, builder.enumeratedClass, builder.depth, info, core))
            AddFieldCommands<T>(info, list);
    }
    if (!isBaseClass)
        AddSerializationCallbackCommand<T>(core.onAfterDeserialize, builder.enumeratedClass, list, true, false);
}

// Starts a class at depth 0. The key comes from the transfer type, so the reference-only bit
// tested during building is the one in kKeyOf<T>, not the one in the caller's key.
template <class T>
void BuildTopLevel(ScriptingClassPtr klass, SerializationCommandList& list)
{
    BuildCommands<T>(SerializationCommandBuilder{klass, klass, &GetCoreScriptingClasses(), 0, kKeyOf<T>}, list, false);
}

void BuildForKey(ScriptingClassPtr klass, SerializationCommandKey key, SerializationCommandList& list)
{
    // The low byte alone picks the transfer type. A value without a case leaves the list as it
    // was.
    switch (key & 0xFF)
    {
    case kScriptTransferStreamRead:
        BuildTopLevel<StreamReadTransfer>(klass, list);
        // Runs last because the steps are made from the finished list, and is skipped for
        // reference-only keys.
        if ((key & 0x100) == 0)
            BuildStreamReadSteps(list);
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
} // namespace ScriptFields

// A null class counts as neither, so callers need no check of their own.
bool IsArrayOrListClass(ScriptingClassPtr klass)
{
    using namespace ScriptFields;
    return klass != nullptr && (TypeCodeOfClass(klass) == kTypeSzArray || IsListClass(klass));
}

namespace
{
// Only the images the player loaded hold script records; a serializable class
// of any other image is not nested. Without a manager no image counts as
// loaded.
bool IsLoadedScriptImage(ScriptingImagePtr image)
{
    const MonoManager* manager = GetMonoManagerPtr();
    return image != scripting_get_corlib() && manager != nullptr && manager->GetAssemblyIndex(image) != -1;
}
} // namespace

// Decides whether a class or struct may be inlined as a record. Abstract classes and interfaces
// are refused because no instance of exactly that type can exist.
bool IsSerializableRecordClass(ScriptingClassPtr klass)
{
    using namespace ScriptFields;
    return klass != nullptr && (scripting_class_get_flags(klass) & kClassSerializable) != 0 &&
           !scripting_class_is_abstract(klass) && !scripting_class_is_interface(klass) &&
           IsLoadedScriptImage(scripting_class_get_image(klass));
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

// Decides whether a field is serialized; exclusions come first, then the grounds for inclusion. It
// also resets info.metaFlags and may report the depth limit through the list's flag.
bool ShouldSerializeScriptingField(SerializationCommandList& list, ScriptingClassPtr enumeratedClass, int32_t depth,
                                   ScriptingFieldInfo& info, const CoreScriptingClasses& core)
{
    using namespace ScriptFields;
    info.metaFlags = kMetaSelected;
    const uint32_t flags = static_cast<uint32_t>(info.attributeFlags);
    // Checked before any attribute, so marking a static or readonly field for serialization does
    // not bring it in.
    if ((flags & (kFieldStatic | kFieldInitOnly | kFieldNotSerialized)) != 0)
        return false;
    if (info.typeCode == kTypeClass)
    {
        if (core.multicastDelegate != nullptr && scripting_class_has_parent(info.fieldClass, core.multicastDelegate))
            return false;
        // A class Node with a field of type Node would inline itself without end, so the field is
        // skipped. Engine objects are exempt, as such a field is stored as a reference. A list of
        // Node is not caught here and ends at the depth limit instead.
        if (info.fieldClass == enumeratedClass &&
            (core.engineObject == nullptr || !scripting_class_has_parent(enumeratedClass, core.engineObject)))
            return false;
    }
    // Stops cycles that pass through several classes or through arrays. Numbers and structs still
    // pass at the limit: a struct cannot contain itself by value, and any class or array field
    // inside it meets this same test.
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
    // The attribute on the declaring class admits its remaining fields; otherwise the field needs
    // its own. If the scripting side did not supply an attribute class, that route is closed
    // rather than open.
    if (core.serializePrivateVariables != nullptr &&
        scripting_class_has_attribute(enumeratedClass, core.serializePrivateVariables))
        return true;
    return core.serializeField != nullptr &&
           scripting_field_has_attribute(enumeratedClass, info.field, core.serializeField);
}

// Builds one list straight into the caller's storage, without reading or filling the per-class
// cache.
void BuildSerializationCommandsForKey(ScriptingClassPtr klass, SerializationCommandKey key,
                                      SerializationCommandList& list)
{
    using namespace ScriptFields;
    BuildForKey(klass, key, list);
}

// Builds the lists for all keys in kKeys in one go. The caller owns the result until it is
// published on a script record.
SerializationCommandCache* BuildSerializationCommandCache(ScriptingClassPtr klass, bool& depthLimitReported)
{
    using namespace ScriptFields;
    static const SerializationCommandKey kKeys[] = {0x0001, 0x0003, 0x0006, 0x0107, 0x0005};
    auto* cache = new SerializationCommandCache();
    for (SerializationCommandKey key : kKeys)
    {
        // Each key takes the next slot, so the slot array must have room for every entry added to
        // kKeys.
        SerializationCommandCache::Slot& slot = cache->slots[cache->used++];
        slot.key = key;
        // The flag is handed from list to list and back to the caller, so one composition cycle
        // does not repeat its message for every transfer kind.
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

// Returns the list for a key, building the class's cache on first use without a lock. Lookup
// covers the keys built into that cache; asking for another key does not build its list.
const SerializationCommandList* GetSerializationCommands(MonoScriptCache* record, SerializationCommandKey key,
                                                         bool& depthLimitReported)
{
    if (record == nullptr)
        return nullptr;
    // The acquire load pairs with the exchange below, so a thread that sees the pointer also sees
    // the finished lists behind it.
    SerializationCommandCache* cache = record->serializationCommands.load(std::memory_order_acquire);
    while (cache == nullptr)
    {
        SerializationCommandCache* built = BuildSerializationCommandCache(record->klass, depthLimitReported);
        SerializationCommandCache* expected = nullptr;
        // Several threads may build at once, but only the first to swap out the null pointer
        // publishes. The pointer is stored after the cache is complete, so readers cannot meet a
        // half-built one.
        if (record->serializationCommands.compare_exchange_strong(expected, built, std::memory_order_seq_cst))
            cache = built;
        else
        {
            // The losing thread frees its own copy, which no other thread has seen, and takes the
            // published one.
            DestroySerializationCommandCache(built);
            cache = record->serializationCommands.load(std::memory_order_acquire);
        }
    }
    return cache->Find(key);
}
