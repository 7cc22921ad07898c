// Script fields through every transfer kind: a managed class declared here
// with a field of each role is written, read back natively, swapped and by
// name against stored trees, described as a type tree and walked for
// references; the command lists themselves are checked from one table.
#include "Runtime/Scripting/Serialization/ScriptFieldSerialization.h"

#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/Serialization/MonoScriptCacheStandin.h"
#include "Runtime/Scripting/Serialization/ScriptObjectWrapperStandin.h"
#include "Runtime/Serialize/PPtrRemapTransfer.h"
#include "platform/zarvik/ClassDef.h"
#include "tests/Runtime/Serialize/LogCapture.h"
#include "tests/Runtime/Serialize/TypeTreeTestSupport.h"
#include "tests/support/Serialize/SerializeTestSupport.h"

namespace
{
constexpr uint32_t kSerializableClass = 0x2000;

struct SfEngineObject : ZarvikObject
{
    int32_t m_InstanceID;
    static inline ZarvikClass* zarvik_class;
};
struct SfBehaviour : SfEngineObject
{
    static inline ZarvikClass* zarvik_class;
};
struct SfTexture : SfEngineObject
{
    static inline ZarvikClass* zarvik_class;
};
struct SfPoint
{
    int32_t x;
    float y;
    static inline ZarvikClass* zarvik_class;
};
struct SfItem : ZarvikObject
{
    int32_t count;
    ZarvikString* label;
    SfTexture* icon;
    static inline ZarvikClass* zarvik_class;
};
struct SfList : ZarvikObject
{
    ZarvikArray* _items;
    int32_t _size;
    int32_t _version;
    static inline ZarvikClass* zarvik_class;
};
struct SfEverything : SfBehaviour
{
    bool flag;
    char16_t letter;
    int8_t s8;
    uint8_t u8;
    int16_t s16;
    uint16_t u16;
    int32_t i32;
    uint32_t u32;
    int64_t i64;
    uint64_t u64;
    float f;
    double d;
    ZarvikString* text;
    int32_t mood;
    uint8_t small;
    ZarvikArray* ints;
    ZarvikArray* bytes;
    ZarvikArray* strings;
    SfPoint point;
    SfItem* item;
    ZarvikArray* points;
    ZarvikArray* items;
    SfTexture* texture;
    ZarvikArray* textures;
    SfList* list;
    static inline ZarvikClass* zarvik_class;
};
// Fields the selection rule must leave out, beside a base class's.
struct SfShapesBase : SfBehaviour
{
    int32_t baseValue;
    static inline ZarvikClass* zarvik_class;
};
struct SfShapes : SfShapesBase
{
    int32_t value;
    int32_t hidden;
    int32_t kept;
    int32_t dotted;
    int32_t frozen;
    int64_t wide;
    SfShapes* self;
    ZarvikDelegate* callback;
    int32_t beforeCalls;
    int32_t afterCalls;
    static inline ZarvikClass* zarvik_class;
};
struct SfCycleB;
struct SfCycleA : ZarvikObject
{
    SfCycleB* b;
    static inline ZarvikClass* zarvik_class;
};
struct SfCycleB : ZarvikObject
{
    SfCycleA* a;
    int32_t tail;
    static inline ZarvikClass* zarvik_class;
};
struct SfCycleHolder : SfBehaviour
{
    SfCycleA* a;
    static inline ZarvikClass* zarvik_class;
};

void sf_before(SfShapes* self, const ZarvikMethod*) { ++self->beforeCalls; }
void sf_after(SfShapes* self, const ZarvikMethod*) { ++self->afterCalls; }

// Gives a field declared through its C++ stand-in type its managed type.
void Retype(ZarvikClass* klass, const char* name, ZarvikClass* type)
{
    zarvik_class_get_field_from_name(klass, name)->type = &type->byval_arg;
}
ZarvikClass* ArrayOf(ZarvikClass* element) { return zarvik_array_class_get(element, 1); }

std::map<int32_t, ZarvikObject*>& Registry()
{
    static std::map<int32_t, ZarvikObject*> objects;
    return objects;
}

struct SfImage
{
    ZarvikClass *engineObject, *behaviour, *texture, *point, *item, *list, *everything, *shapes, *cycleHolder;
    ZarvikClass *mood, *small, *wide;
};

const SfImage& Image()
{
    static SfImage image = [] {
        zarvik_init("Script Field Test Domain");
        const zarvik::Corlib& core = zarvik::corlib();
        ZarvikImage* engine = zarvik::register_image("SfKovexEngine.dll");
        ZarvikImage* game = zarvik::register_image("SfGame.dll");
        SfImage made{};
        made.engineObject =
            zarvik::ClassDef<SfEngineObject>(engine, "KovexEngine", "Object").field("m_InstanceID", &SfEngineObject::m_InstanceID, 1).done();
        made.behaviour = zarvik::ClassDef<SfBehaviour>(engine, "KovexEngine", "MonoBehaviour", made.engineObject).done();
        ZarvikClass* serializeField = zarvik::ClassDef<ZarvikObject>(engine, "KovexEngine", "SerializeField").done();
        zarvik::ClassDef<ZarvikObject> receiverDef(engine, "KovexEngine", "ISerializationCallbackReceiver");
        receiverDef.flags(kZarvikClassInterface | kZarvikClassAbstract);
        receiverDef.method_without_code("OnBeforeSerialize", kZarvikMethodVirtual);
        const ZarvikMethod* onBefore = receiverDef.last_method();
        receiverDef.method_without_code("OnAfterDeserialize", kZarvikMethodVirtual);
        const ZarvikMethod* onAfter = receiverDef.last_method();
        ZarvikClass* receiver = receiverDef.done();

        made.texture = zarvik::ClassDef<SfTexture>(game, "", "Texture", made.engineObject).done();
        made.point = zarvik::ClassDef<SfPoint>(game, "Game", "Point")
                         .field("x", &SfPoint::x)
                         .field("y", &SfPoint::y)
                         .flags(kSerializableClass)
                         .done();
        made.item = zarvik::ClassDef<SfItem>(game, "Game", "Item")
                        .field("count", &SfItem::count)
                        .field("label", &SfItem::label)
                        .field("icon", &SfItem::icon)
                        .flags(kSerializableClass)
                        .done();
        made.list = zarvik::ClassDef<SfList>(zarvik_get_corlib(), "System.Collections.Generic", "List`1")
                        .field("_items", &SfList::_items, 1)
                        .field("_size", &SfList::_size, 1)
                        .field("_version", &SfList::_version, 1)
                        .done();
        Retype(made.list, "_items", ArrayOf(core.int32));
        made.mood = zarvik::register_enum(game, "Game", "Mood", core.int32);
        made.small = zarvik::register_enum(game, "Game", "Small", core.byte);
        made.wide = zarvik::register_enum(game, "Game", "Wide", core.int64);

        made.everything = zarvik::ClassDef<SfEverything>(game, "Game", "Everything", made.behaviour)
                              .field("flag", &SfEverything::flag)
                              .field("letter", &SfEverything::letter)
                              .field("s8", &SfEverything::s8)
                              .field("u8", &SfEverything::u8)
                              .field("s16", &SfEverything::s16)
                              .field("u16", &SfEverything::u16)
                              .field("i32", &SfEverything::i32)
                              .field("u32", &SfEverything::u32)
                              .field("i64", &SfEverything::i64)
                              .field("u64", &SfEverything::u64)
                              .field("f", &SfEverything::f)
                              .field("d", &SfEverything::d)
                              .field("text", &SfEverything::text)
                              .field("mood", &SfEverything::mood)
                              .field("small", &SfEverything::small)
                              .field("ints", &SfEverything::ints)
                              .field("bytes", &SfEverything::bytes)
                              .field("strings", &SfEverything::strings)
                              .field("point", &SfEverything::point)
                              .field("item", &SfEverything::item)
                              .field("points", &SfEverything::points)
                              .field("items", &SfEverything::items)
                              .field("texture", &SfEverything::texture)
                              .field("textures", &SfEverything::textures)
                              .field("list", &SfEverything::list)
                              .done();
        Retype(made.everything, "mood", made.mood);
        Retype(made.everything, "small", made.small);
        Retype(made.everything, "ints", ArrayOf(core.int32));
        Retype(made.everything, "bytes", ArrayOf(core.byte));
        Retype(made.everything, "strings", ArrayOf(core.string));
        Retype(made.everything, "points", ArrayOf(made.point));
        Retype(made.everything, "items", ArrayOf(made.item));
        Retype(made.everything, "textures", ArrayOf(made.texture));

        ZarvikClass* shapesBase = zarvik::ClassDef<SfShapesBase>(game, "Game", "ShapesBase", made.behaviour)
                                      .field("baseValue", &SfShapesBase::baseValue)
                                      .done();
        zarvik::ClassDef<SfShapes> shapesDef(game, "Game", "Shapes", shapesBase);
        shapesDef.field("value", &SfShapes::value)
            .field("hidden", &SfShapes::hidden, kZarvikFieldPrivate)
            .field("kept", &SfShapes::kept, kZarvikFieldPrivate)
            .field_attribute(serializeField)
            .field("a.b", &SfShapes::dotted)
            .field("frozen", &SfShapes::frozen, kZarvikFieldPublic | 0x20)
            .field("wide", &SfShapes::wide)
            .field("self", &SfShapes::self)
            .field("callback", &SfShapes::callback)
            .field("beforeCalls", &SfShapes::beforeCalls, kZarvikFieldPublic | 0x80)
            .field("afterCalls", &SfShapes::afterCalls, kZarvikFieldPublic | 0x80);
        shapesDef.virtual_method<&sf_before>("OnBeforeSerialize");
        const ZarvikMethod* before = shapesDef.last_method();
        shapesDef.virtual_method<&sf_after>("OnAfterDeserialize");
        const ZarvikMethod* after = shapesDef.last_method();
        shapesDef.implements(receiver, {before, after});
        made.shapes = shapesDef.done();
        Retype(made.shapes, "wide", made.wide);

        ZarvikClass* cycleA = zarvik::ClassDef<SfCycleA>(game, "Game", "CycleA").flags(kSerializableClass).done();
        ZarvikClass* cycleB = zarvik::ClassDef<SfCycleB>(game, "Game", "CycleB")
                                  .field("a", &SfCycleB::a)
                                  .field("tail", &SfCycleB::tail)
                                  .flags(kSerializableClass)
                                  .done();
        zarvik::add_field(cycleA, "b", &cycleB->byval_arg, static_cast<int32_t>(sizeof(ZarvikObject)), kZarvikFieldPublic);
        made.cycleHolder =
            zarvik::ClassDef<SfCycleHolder>(game, "", "CycleHolder", made.behaviour).field("a", &SfCycleHolder::a).done();

        CoreScriptingClasses classes;
        classes.engineObject = made.engineObject;
        classes.monoBehaviour = made.behaviour;
        classes.serializeField = serializeField;
        classes.serializationCallbackReceiver = receiver;
        classes.onBeforeSerialize = onBefore;
        classes.onAfterDeserialize = onAfter;
        classes.multicastDelegate = zarvik_class_from_name(zarvik_get_corlib(), "System", "MulticastDelegate");
        SetCoreScriptingClasses(classes);

        ScriptObjectWrapperStandin wrappers;
        wrappers.instanceIDOf = [](ScriptingObjectPtr object) {
            return reinterpret_cast<SfEngineObject*>(object)->m_InstanceID;
        };
        wrappers.objectOf = [](int32_t id, ScriptingClassPtr, uint32_t) -> ScriptingObjectPtr {
            auto found = Registry().find(id);
            return found == Registry().end() ? nullptr : found->second;
        };
        SetScriptObjectWrapperStandin(wrappers);
        return made;
    }();
    return image;
}

SfTexture* Texture(int32_t id)
{
    auto* texture = reinterpret_cast<SfTexture*>(zarvik_object_new(Image().texture));
    texture->m_InstanceID = id;
    scripting_gchandle_new(texture);  // the registry lives in native memory
    Registry()[id] = texture;
    return texture;
}

// A managed object seen as a class with a Transfer, for the test helpers.
struct Managed
{
    ScriptingObjectPtr object;
    ScriptingClassPtr klass;
    MonoScriptCache* cache = nullptr;
    static const char* GetTypeString() { return "Everything"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TransferScriptingFields(transfer, object, klass, cache);
    }
};

template <class V>
ZarvikArray* MakeArray(ZarvikClass* element, std::vector<V> values)
{
    ZarvikArray* array = scripting_array_new(element, sizeof(V), static_cast<uint32_t>(values.size()));
    if (!values.empty())
        std::memcpy(scripting_array_element_ptr(array, 0, sizeof(V)), values.data(), values.size() * sizeof(V));
    return array;
}
template <class V>
std::vector<V> Elements(ZarvikArray* array)
{
    if (array == nullptr)
        return {};
    const V* first = static_cast<const V*>(scripting_array_element_ptr(array, 0, sizeof(V)));
    return std::vector<V>(first, first + scripting_array_length(array));
}
std::string Text(ZarvikString* string) { return string ? ScriptingStringToUTF8(string).c_str() : "<null>"; }

SfItem* MakeItem(int32_t count, const char* label, SfTexture* icon)
{
    auto* item = reinterpret_cast<SfItem*>(zarvik_object_new(Image().item));
    item->count = count;
    item->label = scripting_string_new(label);
    item->icon = icon;
    return item;
}

SfEverything* NewEverything() { return reinterpret_cast<SfEverything*>(zarvik_object_new(Image().everything)); }

SfEverything* FilledEverything()
{
    const SfImage& image = Image();
    const zarvik::Corlib& core = zarvik::corlib();
    SfEverything* o = NewEverything();
    o->flag = true;
    o->letter = u'\u00e9';
    o->s8 = -5;
    o->u8 = 200;
    o->s16 = -3000;
    o->u16 = 60000;
    o->i32 = -123456;
    o->u32 = 4000000000u;
    o->i64 = -(int64_t(1) << 40);
    o->u64 = uint64_t(1) << 63;
    o->f = 1.5f;
    o->d = -2.25;
    o->text = scripting_string_new("héllo");
    o->mood = 3;
    o->small = 7;
    o->ints = MakeArray<int32_t>(core.int32, {1, -2, 3});
    o->bytes = MakeArray<uint8_t>(core.byte, {9, 8, 7, 6, 5});
    o->strings = scripting_array_new(core.string, 8, 2);
    scripting_array_set_element(o->strings, 0, reinterpret_cast<ZarvikObject*>(scripting_string_new("a")));
    o->point = SfPoint{4, 0.5f};
    o->item = MakeItem(11, "one", Texture(21));
    o->points = MakeArray<SfPoint>(image.point, {{1, 1.0f}, {2, 2.0f}});
    o->items = scripting_array_new(image.item, 8, 2);
    scripting_array_set_element(o->items, 0, MakeItem(12, "two", nullptr));
    o->texture = Texture(22);
    o->textures = scripting_array_new(image.texture, 8, 2);
    scripting_array_set_element(o->textures, 1, Texture(23));
    o->list = reinterpret_cast<SfList*>(zarvik_object_new(image.list));
    o->list->_items = MakeArray<int32_t>(core.int32, {5, 6, 7, 0, 0, 0, 0, 0});
    o->list->_size = 3;
    return o;
}

void ExpectEverythingEqual(SfEverything* a, SfEverything* b, bool nullsFilled)
{
    EXPECT_EQ(a->flag, b->flag);
    EXPECT_EQ(a->letter, b->letter);
    EXPECT_EQ(a->s8, b->s8);
    EXPECT_EQ(a->u8, b->u8);
    EXPECT_EQ(a->s16, b->s16);
    EXPECT_EQ(a->u16, b->u16);
    EXPECT_EQ(a->i32, b->i32);
    EXPECT_EQ(a->u32, b->u32);
    EXPECT_EQ(a->i64, b->i64);
    EXPECT_EQ(a->u64, b->u64);
    EXPECT_EQ(a->f, b->f);
    EXPECT_EQ(a->d, b->d);
    EXPECT_EQ(Text(a->text), Text(b->text));
    EXPECT_EQ(a->mood, b->mood);
    EXPECT_EQ(a->small, b->small);
    EXPECT_EQ(Elements<int32_t>(a->ints), Elements<int32_t>(b->ints));
    EXPECT_EQ(Elements<uint8_t>(a->bytes), Elements<uint8_t>(b->bytes));
    ASSERT_NE(b->strings, nullptr);
    ASSERT_EQ(scripting_array_length(b->strings), 2u);
    EXPECT_EQ(Text(reinterpret_cast<ZarvikString*>(scripting_array_get_element(b->strings, 0))), "a");
    // A null string is written empty and read as a new empty string.
    EXPECT_EQ(Text(reinterpret_cast<ZarvikString*>(scripting_array_get_element(b->strings, 1))),
              nullsFilled ? "" : "<null>");
    EXPECT_EQ(a->point.x, b->point.x);
    EXPECT_EQ(a->point.y, b->point.y);
    ASSERT_NE(b->item, nullptr);
    EXPECT_EQ(b->item->count, 11);
    EXPECT_EQ(Text(b->item->label), "one");
    EXPECT_EQ(b->item->icon, a->item->icon);
    ASSERT_EQ(scripting_array_length(b->points), 2u);
    EXPECT_EQ(Elements<SfPoint>(b->points)[1].x, 2);
    ASSERT_EQ(scripting_array_length(b->items), 2u);
    auto* second = reinterpret_cast<SfItem*>(scripting_array_get_element(b->items, 1));
    ASSERT_NE(second, nullptr);  // null elements are filled with constructed objects
    EXPECT_EQ(reinterpret_cast<SfItem*>(scripting_array_get_element(b->items, 0))->count, 12);
    EXPECT_EQ(b->texture, a->texture);
    ASSERT_EQ(scripting_array_length(b->textures), 2u);
    EXPECT_EQ(scripting_array_get_element(b->textures, 0), nullptr);
    EXPECT_EQ(scripting_array_get_element(b->textures, 1), scripting_array_get_element(a->textures, 1));
    ASSERT_NE(b->list, nullptr);
    EXPECT_EQ(b->list->_size, 3);
    std::vector<int32_t> listed = Elements<int32_t>(b->list->_items);
    listed.resize(3);
    EXPECT_EQ(listed, (std::vector<int32_t>{5, 6, 7}));
}

dynamic_array<uint8_t> WriteManaged(ZarvikObject* object, ZarvikClass* klass, MonoScriptCache* cache = nullptr)
{
    Managed managed{object, klass, cache};
    return WriteStream(managed);
}
}  // namespace

TEST(ScriptFieldSerialization, EveryRoleRoundTripsThroughStreamAndSafeReads)
{
    const SfImage& image = Image();
    SfEverything* written = FilledEverything();
    MonoScriptCache cache(image.everything);
    const dynamic_array<uint8_t> bytes = WriteManaged(written, image.everything, &cache);
    // The write filled the null element of the record array.
    EXPECT_NE(scripting_array_get_element(written->items, 1), nullptr);

    SfEverything* streamed = NewEverything();
    Managed into{streamed, image.everything, &cache};
    EXPECT_EQ(ReadStream(into, bytes), bytes.size());
    ExpectEverythingEqual(written, streamed, true);

    // A second read into the same object reuses arrays of the stored length.
    ZarvikArray* ints = streamed->ints;
    ZarvikArray* listItems = streamed->list->_items;
    ReadStream(into, bytes);
    EXPECT_EQ(streamed->ints, ints);
    EXPECT_EQ(streamed->list->_items, listItems);

    TypeTree tree;
    Managed describe{written, image.everything, &cache};
    BuildTypeTree(describe, tree);
    SfEverything* safe = NewEverything();
    Managed safeInto{safe, image.everything, nullptr};
    EXPECT_EQ(SafeRead(safeInto, tree, bytes), bytes.size());
    ExpectEverythingEqual(written, safe, true);
}

TEST(ScriptFieldSerialization, StreamLayoutOfSmallFields)
{
    const SfImage& image = Image();
    SfEverything* o = NewEverything();
    o->flag = true;
    o->i32 = 0x01020304;
    o->text = scripting_string_new("ab\0c");
    const dynamic_array<uint8_t> bytes = WriteManaged(o, image.everything);
    const std::vector<uint8_t> v = ToVector(bytes);
    // flag pads to 4; letter, s8, u8, s16, u16 likewise; then i32 in place.
    ASSERT_GE(v.size(), 28u);
    EXPECT_EQ(std::vector<uint8_t>(v.begin(), v.begin() + 4), (std::vector<uint8_t>{1, 0, 0, 0}));
    EXPECT_EQ(std::vector<uint8_t>(v.begin() + 24, v.begin() + 28), (std::vector<uint8_t>{4, 3, 2, 1}));
}
