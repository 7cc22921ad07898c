// Script fields through every transfer kind: a managed class declared here
// with a field of each role is written, read back natively, swapped and by
// name against stored trees, described as a type tree and walked for
// references; the command lists themselves are checked from one table.
#include "Runtime/Scripting/Serialization/ScriptFieldSerialization.h"

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Objects/BaseObject.h"
#include "Runtime/Scripting/MonoScriptCache.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "Runtime/Serialize/PPtrRemapTransfer.h"
#include "Runtime/Serialize/SafeReadTables.h"
#include "platform/zarvik/ClassDef.h"
#include "tests/Runtime/Scripting/ScriptFieldTestSupport.h"
#include "tests/Runtime/Scripting/ScriptingTestSupport.h"
#include "tests/support/Serialize/TypeTreeTestSupport.h"
#include "tests/support/Log/LogCapture.h"
#include "tests/support/Scripting/TestEngineAssembly.h"
#include "tests/support/Serialize/SerializeTestSupport.h"

namespace
{
using script_field_test::ArrayOf;
using script_field_test::Managed;
using script_field_test::RecordingFunctor;
using script_field_test::Retype;

// Passed to flags() for the classes meant as serializable records: Point, Item, OldBox, Empty,
// Group, CycleA, CycleB and the tool image's Point. The flag is not enough by itself: the tool
// Point carries it, yet the expected command lists leave its fields out because its image is not
// among those handed to LoadFixtureImages.
constexpr uint32_t kSerializableClass = 0x2000;

// Native mirror of a managed object's memory. Deriving from ZarvikObject puts the runtime's header
// first, so the tests can cast what zarvik_object_new returns and use the members directly.
// Image() registers fields through pointers to these members, so a change of a member's type here
// also changes the managed field the tests describe.
struct SfEngineObject : ZarvikObject
{
    int32_t m_InstanceID;
    void* m_CachedPtr; // the engine object, as every wrapper holds it
    // Each struct declares its own static of this name, which hides the one of its base; without
    // that, a derived struct would share its base's class pointer. Nothing here assigns it by
    // hand, and code that reads it, such as vector3Class(), has to run after Image() has
    // registered the classes.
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
// A value type, so it has no ZarvikObject header: a holder contains its 12 bytes in place, and an
// array stores the elements back to back. The same holds for SfVector2, SfColor32, SfPoint,
// SfToolPoint, SfBounds and SfOldBox, which is why MakeArray and Elements can copy them by sizeof.
struct SfVector3
{
    float x, y, z;
    static inline ZarvikClass* zarvik_class;
};
struct SfVector2
{
    float x, y;
    static inline ZarvikClass* zarvik_class;
};
struct SfColor32
{
    uint8_t r, g, b, a;
    static inline ZarvikClass* zarvik_class;
};
// The value-type record of the tests: eight bytes, an int then a float, which the type tree
// describes as a "Point" node of size 8. SfToolPoint repeats the same fields so that the two
// differ in the image they come from and not in shape.
struct SfPoint
{
    int32_t x;
    float y;
    static inline ZarvikClass* zarvik_class;
};
// A serializable record of an image the player did not load.
struct SfToolPoint
{
    int32_t x;
    float y;
    static inline ZarvikClass* zarvik_class;
};
// A record that is a reference type: the field holds a pointer, but the object's own fields are
// stored in place. Its "next" is typed as its own class, and as an Item is no engine object the
// field is left out; for the references-only key an item therefore counts one nested command,
// "icon".
struct SfItem : ZarvikObject
{
    int32_t count;
    ZarvikString* label;
    SfTexture* icon;
    SfItem* next;
    static inline ZarvikClass* zarvik_class;
};
// Mirrors the runtime's generic list: _items is the backing array with its spare capacity, and
// _size tells how many leading elements count. FilledEverything() gives it eight slots with _size
// 3, so a transfer that took the array's length for the list's would show up.
struct SfList : ZarvikObject
{
    ZarvikArray* _items;
    int32_t _size;
    int32_t _version;
    static inline ZarvikClass* zarvik_class;
};
// One field for each role. The registration in Image() follows this declaration order, and the
// stream follows the registration, so StreamLayoutOfSmallFields depends on it: inserting a field
// ahead of "text" moves the byte offsets 24 and 60 that the test spells out.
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
    // Held as the enum's underlying integer, since C++ has no type for the managed enum; Image()
    // retypes the field to Mood. "small" works the same way over a byte, so the width declared
    // here has to match the type passed to register_enum.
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
    SfVector3 position;
    ZarvikArray* positions;
    SfColor32 tint;
    static inline ZarvikClass* zarvik_class;
};
// Fields the selection rule must leave out, beside a base class's.
struct SfShapesBase : SfBehaviour
{
    int32_t baseValue;
    static inline ZarvikClass* zarvik_class;
};
// Most fields here exist to be refused. "baseValue", "value", "kept" and "self" are the ones that
// appear in the expected lists; "self" survives although it is typed as its own class, because
// Shapes derives from the engine's object and the field is stored as a reference and not expanded
// as a record.
struct SfShapes : SfShapesBase
{
    int32_t value;
    int32_t hidden;
    int32_t kept;
    int32_t dotted;
    int32_t frozen;
    // 64 bits wide to match the Wide enum that Image() retypes it to. An enum over a 64-bit
    // integer is refused with a log message, so each command list built for Shapes adds one such
    // message to the log.
    int64_t wide;
    SfShapes* self;
    ZarvikDelegate* callback;
    // The two counters live in the managed object, so a test can tell how often the callbacks ran
    // on that very instance. They appear in no expected command list; if they were transferred, a
    // read would overwrite the count it is being checked with.
    int32_t beforeCalls;
    int32_t afterCalls;
    static inline ZarvikClass* zarvik_class;
};
// CycleA and CycleB hold each other as records, so following the declared types never ends by
// itself. No field is typed as its own class, so the self-type rule does not stop the recursion
// and the depth limit has to.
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

// A class with a few roles whose bytes the tests spell out.
struct SfTinted : SfBehaviour
{
    SfColor32 tint;
    float weight;
    SfVector2 offset;
    static inline ZarvikClass* zarvik_class;
};
struct SfToolHolder : SfBehaviour
{
    SfPoint point;
    SfToolPoint tool;
    ZarvikArray* tools;
    static inline ZarvikClass* zarvik_class;
};
// The fixture for tests that handle raw bytes. Its stream is "s" padded to 4, "i", the text as a
// count and padded characters, the ints as a count and values, the point's 8 bytes, then the
// points as a count and 8 bytes each. With one point the last 12 bytes are that count and its
// element.
struct SfSmall : SfBehaviour
{
    int16_t s;
    int32_t i;
    ZarvikString* text;
    ZarvikArray* ints;
    SfPoint point;
    ZarvikArray* points;
    static inline ZarvikClass* zarvik_class;
};
// An older layout of SfSmall: fields reordered, renamed, of another type.
struct SfSmallOld : SfBehaviour
{
    SfPoint point;
    int32_t s;
    int32_t gone;
    int16_t i;
    ZarvikString* oldText;
    static inline ZarvikClass* zarvik_class;
};
// Two strings, and an older layout whose second field was a number.
struct SfLabels : SfBehaviour
{
    ZarvikString* first;
    ZarvikString* second;
    static inline ZarvikClass* zarvik_class;
};
struct SfLabelsOld : SfBehaviour
{
    ZarvikString* first;
    int32_t second;
    static inline ZarvikClass* zarvik_class;
};

// An array of an enum whose underlying type no body takes.
struct SfWideHolder : SfBehaviour
{
    ZarvikArray* wides;
    int32_t kept;
    static inline ZarvikClass* zarvik_class;
};

// A reference and an engine value whose declared types changed since the
// data were stored.
struct SfTexture2D : SfTexture
{
    static inline ZarvikClass* zarvik_class;
};
struct SfRetypedOld : SfBehaviour
{
    SfTexture2D* texture;
    SfVector2 offset;
    ZarvikArray* offsets;
    static inline ZarvikClass* zarvik_class;
};
struct SfRetypedNew : SfBehaviour
{
    SfTexture* texture;
    SfVector3 offset;
    ZarvikArray* offsets;
    static inline ZarvikClass* zarvik_class;
};

// A box stored when its field was a record of two 2D points, read back as
// a Bounds: the box's children then name another type than the Bounds'.
struct SfBounds
{
    SfVector3 center, extent;
    static inline ZarvikClass* zarvik_class;
};
struct SfOldBox
{
    SfVector2 m_Center, m_Extent;
    static inline ZarvikClass* zarvik_class;
};
struct SfBoxedOld : SfBehaviour
{
    SfOldBox box;
    ZarvikArray* boxes;
    static inline ZarvikClass* zarvik_class;
};
struct SfBoxedNew : SfBehaviour
{
    SfBounds box;
    ZarvikArray* boxes;
    static inline ZarvikClass* zarvik_class;
};

// Records that store no bytes, in arrays nested in an array.
struct SfEmpty : ZarvikObject
{
    static inline ZarvikClass* zarvik_class;
};
struct SfGroup : ZarvikObject
{
    ZarvikArray* items;
    static inline ZarvikClass* zarvik_class;
};
struct SfGroups : SfBehaviour
{
    ZarvikArray* groups;
    static inline ZarvikClass* zarvik_class;
};

// Has the shape virtual_method expects of native code for a managed method: the object first, then
// the method record, which is not needed here. It counts and does nothing else, so beforeCalls
// equals the number of times the hook ran on the object.
void sf_before(SfShapes* self, const ZarvikMethod*)
{
    ++self->beforeCalls;
}
// Set while a test wants OnAfterDeserialize to throw once it has counted.
bool g_SfAfterThrows = false;
// The count goes up before the throw, so a test can still see that the callback was entered when
// it fails. With the flag set, afterCalls reads 1 and the exception is on its way out of the
// callback; the other order would leave 0 and look like a hook that never ran.
void sf_after(SfShapes* self, const ZarvikMethod*)
{
    ++self->afterCalls;
    if (g_SfAfterThrows)
        RaiseTestException("System", "InvalidOperationException", "after failed");
}

// The classes the tests need after registration. Those used for building others, such as Vector2
// or OldBox, are kept as locals of Image() and reached later through the zarvik_class of their
// struct.
struct SfImage
{
    ZarvikClass *engineObject, *behaviour, *texture, *point, *item, *list, *everything, *shapes, *cycleHolder;
    ZarvikClass *mood, *small, *wide, *smallNew, *smallOld, *groups, *labels, *labelsOld, *toolHolder, *tinted;
    ZarvikClass *wideHolder, *retypedOld, *retypedNew;
    ZarvikClass *boxedOld, *boxedNew;
    CoreScriptingClasses classes;
};

const SfImage& Image()
{
    // The lambda runs once, on the first call, so the domain, images and classes are made a single
    // time for the executable. What follows it runs on each call, because other tests may have
    // replaced that state in between.
    static SfImage image = []
    {
        // Has to come first: the corlib record, the images and the class definitions below all
        // need a started runtime.
        zarvik_init("Script Field Test Domain");
        RegisterSafeReadConversions();
        // Lets a field now named "text" be found under the stored name "oldText".
        // SafeReadAcrossAChangedClass depends on it: without this line SfSmall::text would have no
        // match in the stored tree of SfSmallOld and would keep its null.
        RegisterAllowNameConversion("Script", "oldText", "text");
        const zarvik::Corlib& core = zarvik::corlib();
        ZarvikImage* engine = zarvik::register_image("SfKovexEngine.dll");
        ZarvikImage* game = zarvik::register_image("SfGame.dll");
        SfImage made{};
        made.engineObject = zarvik::ClassDef<SfEngineObject>(engine, "KovexEngine", "Object")
                                .field("m_InstanceID", &SfEngineObject::m_InstanceID, 1)
                                .done();
        made.behaviour =
            zarvik::ClassDef<SfBehaviour>(engine, "KovexEngine", "MonoBehaviour", made.engineObject).done();
        ZarvikClass* serializeField = zarvik::ClassDef<ZarvikObject>(engine, "KovexEngine", "SerializeField").done();
        // The callback interface has two methods without code. last_method() refers to the method
        // added most recently, so each pointer must be taken right after its declaration, before
        // the next one is added. The pair goes into the core classes, and Shapes lists its own
        // implementations in the same order in implements().
        zarvik::ClassDef<ZarvikObject> receiverDef(engine, "KovexEngine", "ISerializationCallbackReceiver");
        receiverDef.flags(kZarvikClassInterface | kZarvikClassAbstract);
        receiverDef.method_without_code("OnBeforeSerialize", kZarvikMethodVirtual);
        const ZarvikMethod* onBefore = receiverDef.last_method();
        receiverDef.method_without_code("OnAfterDeserialize", kZarvikMethodVirtual);
        const ZarvikMethod* onAfter = receiverDef.last_method();
        ZarvikClass* receiver = receiverDef.done();

        ZarvikClass* vector3 = zarvik::ClassDef<SfVector3>(engine, "KovexEngine", "Vector3")
                                   .field("x", &SfVector3::x)
                                   .field("y", &SfVector3::y)
                                   .field("z", &SfVector3::z)
                                   .done();
        ZarvikClass* vector2 = zarvik::ClassDef<SfVector2>(engine, "KovexEngine", "Vector2")
                                   .field("x", &SfVector2::x)
                                   .field("y", &SfVector2::y)
                                   .done();
        ZarvikClass* bounds = zarvik::ClassDef<SfBounds>(engine, "KovexEngine", "Bounds")
                                  .field("m_Center", &SfBounds::center)
                                  .field("m_Extent", &SfBounds::extent)
                                  .done();
        ZarvikClass* color32 = zarvik::ClassDef<SfColor32>(engine, "KovexEngine", "Color32")
                                   .field("r", &SfColor32::r)
                                   .field("g", &SfColor32::g)
                                   .field("b", &SfColor32::b)
                                   .field("a", &SfColor32::a)
                                   .done();
        // Derives from the engine's object class, and this is what makes a Texture field a stored
        // reference of file ID and path ID and not a nested record. It sits in the game image
        // without a namespace; the type tree names such a field "PPtr<$Texture>".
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
                        .field("next", &SfItem::next)
                        .flags(kSerializableClass)
                        .done();
        made.list = zarvik::ClassDef<SfList>(zarvik_get_corlib(), "System.Collections.Generic", "List`1")
                        .field("_items", &SfList::_items, 1)
                        .field("_size", &SfList::_size, 1)
                        .field("_version", &SfList::_version, 1)
                        .done();
        // The C++ member is a bare ZarvikArray*, which says nothing about the elements, so the
        // declared type has to be set separately. The same reason applies to the other Retype
        // calls on arrays below; fields that point to a struct registered here need none.
        Retype(made.list, "_items", ArrayOf(core.int32));
        // The third enum, over a 64-bit integer, is the one no transfer accepts. It serves both as
        // a plain field in Shapes and as an array element in WideHolder.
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
                              .field("position", &SfEverything::position)
                              .field("positions", &SfEverything::positions)
                              .field("tint", &SfEverything::tint)
                              .done();
        Retype(made.everything, "positions", ArrayOf(vector3));
        // For the enums the Retype replaces an integer type and not a missing one: without these
        // two lines the fields would be ordinary numbers, and the enum path would go untested
        // while the values still round-tripped.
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
        // The definition is kept in a named variable because last_method() has to be called on it
        // between the two methods. field_attribute() applies to the field added just before it, so
        // SerializeField lands on "kept"; moving that line would mark another field and change
        // which private one is stored.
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
        Retype(made.shapes, "callback", zarvik_class_from_name(zarvik_get_corlib(), "System", "MulticastDelegate"));

        made.smallNew = zarvik::ClassDef<SfSmall>(game, "Game", "Small", made.behaviour)
                            .field("s", &SfSmall::s)
                            .field("i", &SfSmall::i)
                            .field("text", &SfSmall::text)
                            .field("ints", &SfSmall::ints)
                            .field("point", &SfSmall::point)
                            .field("points", &SfSmall::points)
                            .done();
        Retype(made.smallNew, "ints", ArrayOf(core.int32));
        Retype(made.smallNew, "points", ArrayOf(made.point));
        // Registered in an image of its own that is never passed to LoadFixtureImages. The class
        // carries the serializable flag and the same fields as the game's Point, so its absence
        // from the command lists can come only from the image it belongs to.
        ZarvikClass* toolPoint = zarvik::ClassDef<SfToolPoint>(zarvik::register_image("SfTool.dll"), "Tool", "Point")
                                     .field("x", &SfToolPoint::x)
                                     .field("y", &SfToolPoint::y)
                                     .flags(kSerializableClass)
                                     .done();
        made.tinted = zarvik::ClassDef<SfTinted>(game, "Game", "Tinted", made.behaviour)
                          .field("tint", &SfTinted::tint)
                          .field("weight", &SfTinted::weight)
                          .field("offset", &SfTinted::offset)
                          .done();
        made.toolHolder = zarvik::ClassDef<SfToolHolder>(game, "Game", "ToolHolder", made.behaviour)
                              .field("point", &SfToolHolder::point)
                              .field("tool", &SfToolHolder::tool)
                              .field("tools", &SfToolHolder::tools)
                              .done();
        Retype(made.toolHolder, "tools", ArrayOf(toolPoint));
        made.smallOld = zarvik::ClassDef<SfSmallOld>(game, "Game", "SmallOld", made.behaviour)
                            .field("point", &SfSmallOld::point)
                            .field("s", &SfSmallOld::s)
                            .field("gone", &SfSmallOld::gone)
                            .field("i", &SfSmallOld::i)
                            .field("oldText", &SfSmallOld::oldText)
                            .done();
        made.labels = zarvik::ClassDef<SfLabels>(game, "Game", "Labels", made.behaviour)
                          .field("first", &SfLabels::first)
                          .field("second", &SfLabels::second)
                          .done();
        made.labelsOld = zarvik::ClassDef<SfLabelsOld>(game, "Game", "LabelsOld", made.behaviour)
                             .field("first", &SfLabelsOld::first)
                             .field("second", &SfLabelsOld::second)
                             .done();

        made.wideHolder = zarvik::ClassDef<SfWideHolder>(game, "Game", "WideHolder", made.behaviour)
                              .field("wides", &SfWideHolder::wides)
                              .field("kept", &SfWideHolder::kept)
                              .done();
        Retype(made.wideHolder, "wides", ArrayOf(made.wide));

        // The returned class is not needed, but the registration is: RetypedOld declares its
        // texture field with this type, so that a reference stored as a Texture2D can be read into
        // a field now typed Texture.
        zarvik::ClassDef<SfTexture2D>(game, "", "Texture2D", made.texture).done();
        made.retypedOld = zarvik::ClassDef<SfRetypedOld>(game, "Game", "RetypedOld", made.behaviour)
                              .field("texture", &SfRetypedOld::texture)
                              .field("offset", &SfRetypedOld::offset)
                              .field("offsets", &SfRetypedOld::offsets)
                              .done();
        Retype(made.retypedOld, "offsets", ArrayOf(vector2));
        made.retypedNew = zarvik::ClassDef<SfRetypedNew>(game, "Game", "RetypedNew", made.behaviour)
                              .field("texture", &SfRetypedNew::texture)
                              .field("offset", &SfRetypedNew::offset)
                              .field("offsets", &SfRetypedNew::offsets)
                              .done();
        Retype(made.retypedNew, "offsets", ArrayOf(vector3));
        // A game class and not an engine one, so it needs the serializable flag to be stored at
        // all. Its stored nodes then name Vector2 children where a Bounds has Vector3 ones.
        ZarvikClass* oldBox = zarvik::ClassDef<SfOldBox>(game, "Game", "OldBox")
                                  .field("m_Center", &SfOldBox::m_Center)
                                  .field("m_Extent", &SfOldBox::m_Extent)
                                  .flags(kSerializableClass)
                                  .done();
        made.boxedOld = zarvik::ClassDef<SfBoxedOld>(game, "Game", "BoxedOld", made.behaviour)
                            .field("box", &SfBoxedOld::box)
                            .field("boxes", &SfBoxedOld::boxes)
                            .done();
        Retype(made.boxedOld, "boxes", ArrayOf(oldBox));
        made.boxedNew = zarvik::ClassDef<SfBoxedNew>(game, "Game", "BoxedNew", made.behaviour)
                            .field("box", &SfBoxedNew::box)
                            .field("boxes", &SfBoxedNew::boxes)
                            .done();
        Retype(made.boxedNew, "boxes", ArrayOf(bounds));

        ZarvikClass* empty = zarvik::ClassDef<SfEmpty>(game, "Game", "Empty").flags(kSerializableClass).done();
        ZarvikClass* group = zarvik::ClassDef<SfGroup>(game, "Game", "Group")
                                 .field("items", &SfGroup::items)
                                 .flags(kSerializableClass)
                                 .done();
        Retype(group, "items", ArrayOf(empty));
        made.groups = zarvik::ClassDef<SfGroups>(game, "Game", "Groups", made.behaviour)
                          .field("groups", &SfGroups::groups)
                          .done();
        Retype(made.groups, "groups", ArrayOf(group));

        // The two classes refer to each other, so one has to be registered incomplete. CycleA is
        // made without fields, CycleB is defined with its field of that type, and "b" is then
        // added by hand. Its offset is sizeof(ZarvikObject) because "b" is the first member after
        // the header; a member placed ahead of it in SfCycleA would make that offset wrong.
        ZarvikClass* cycleA = zarvik::ClassDef<SfCycleA>(game, "Game", "CycleA").flags(kSerializableClass).done();
        ZarvikClass* cycleB = zarvik::ClassDef<SfCycleB>(game, "Game", "CycleB")
                                  .field("a", &SfCycleB::a)
                                  .field("tail", &SfCycleB::tail)
                                  .flags(kSerializableClass)
                                  .done();
        zarvik::add_field(cycleA, "b", &cycleB->byval_arg, static_cast<int32_t>(sizeof(ZarvikObject)),
                          kZarvikFieldPublic);
        made.cycleHolder = zarvik::ClassDef<SfCycleHolder>(game, "", "CycleHolder", made.behaviour)
                               .field("a", &SfCycleHolder::a)
                               .done();

        // The classes the serializer recognizes by identity and not by name: the engine object and
        // behaviour bases, the attribute, the callback interface with its methods, the engine
        // values and the delegate base. The delegate class is the same one the "callback" field of
        // Shapes was retyped to.
        CoreScriptingClasses classes;
        classes.engineObject = made.engineObject;
        classes.monoBehaviour = made.behaviour;
        classes.serializeField = serializeField;
        classes.serializationCallbackReceiver = receiver;
        classes.onBeforeSerialize = onBefore;
        classes.onAfterDeserialize = onAfter;
        classes.vector3 = vector3;
        classes.color32 = color32;
        classes.vector2 = vector2;
        classes.bounds = bounds;
        classes.multicastDelegate = zarvik_class_from_name(zarvik_get_corlib(), "System", "MulticastDelegate");
        made.classes = classes;
        return made;
    }();
    // Other tests of this executable install the engine assembly's record
    // and their own image list.
    SetCoreScriptingClasses(image.classes);
    // Names the images that count as loaded. SfTool.dll is left out on purpose; adding it here
    // would make the "tool" and "tools" fields of ToolHolder appear in the lists CommandListShapes
    // expects without them.
    script_field_test::LoadFixtureImages({"SfKovexEngine.dll", "SfGame.dll"});
    return image;
}

ZarvikClass* vector3Class()
{
    return SfVector3::zarvik_class;
}

// A managed texture wrapping an engine object of that instance ID (made
// when absent, of a class this library registers itself; a texture made
// earlier for the ID is unbound).
SfTexture* Texture(int32_t id)
{
    // A fresh wrapper is made on each call, even for an ID used before, and the engine object is
    // never destroyed here, so it persists between tests. Calling this twice with 131 gives two
    // wrappers of which only the second is answered by the object; the remap test uses that to
    // make stale references. FilledEverything() likewise unbinds the textures 21 to 23 of an
    // earlier object.
    auto* texture = reinterpret_cast<SfTexture*>(zarvik_object_new(Image().texture));
    Object* object = FindInstanceIDInMap(id);
    if (object == nullptr)
        object = Object::Produce(kClassTextAsset, id, MemLabel::BaseObject, kCreateObjectDefault);
    // The old wrapper has to be detached before the new one is bound, so that the engine object
    // answers with a single managed object. Pointer comparisons in the tests rest on that: a
    // reference is stored as an ID and comes back as whatever wrapper the object holds at the
    // time.
    if (object->GetCachedScriptingObject() != nullptr)
        object->SetCachedScriptingObject(nullptr);
    BindScriptingWrapper(texture, object);
    return texture;
}

template <class V>
ZarvikArray* MakeArray(ZarvikClass* element, std::vector<V> values)
{
    // The element size is sizeof(V), so V must have exactly the layout of the managed element. The
    // values are copied as raw bytes, which suits numbers and value records; arrays of references
    // are filled through scripting_array_set_element instead.
    ZarvikArray* array = scripting_array_new(element, sizeof(V), static_cast<uint32_t>(values.size()));
    // An empty vector may give a null data(), which must not reach memcpy even with a length of
    // zero.
    if (!values.empty())
        std::memcpy(scripting_array_element_ptr(array, 0, sizeof(V)), values.data(), values.size() * sizeof(V));
    return array;
}
template <class V>
std::vector<V> Elements(ZarvikArray* array)
{
    // Null and empty arrays both come out as an empty vector, so a comparison through Elements()
    // cannot tell them apart; tests that care check the pointer first. It also copies the array's
    // full length, which for a list's backing array includes the spare slots.
    if (array == nullptr)
        return {};
    const V* first = static_cast<const V*>(scripting_array_element_ptr(array, 0, sizeof(V)));
    return std::vector<V>(first, first + scripting_array_length(array));
}
std::string Text(ZarvikString* string)
{
    // Null gets a visible text of its own, so a missing string and an empty one compare as
    // different. The converted string is a temporary that lives until the return value has been
    // built, so the pointer from c_str() is copied in time. The copy ends at the first zero
    // character.
    return string ? ScriptingStringToUTF8(string).c_str() : "<null>";
}

SfItem* MakeItem(int32_t count, const char* label, SfTexture* icon)
{
    auto* item = reinterpret_cast<SfItem*>(zarvik_object_new(Image().item));
    item->count = count;
    item->label = scripting_string_new(label);
    item->icon = icon;
    return item;
}

SfEverything* NewEverything()
{
    return reinterpret_cast<SfEverything*>(zarvik_object_new(Image().everything));
}

SfEverything* FilledEverything()
{
    const SfImage& image = Image();
    const zarvik::Corlib& core = zarvik::corlib();
    // The values are picked so that a wrong width or sign shows. The signed ones are negative, and
    // the unsigned ones exceed the signed maximum of their size: 200 is above 127, 60000 above
    // 32767, 4000000000 above 2147483647, and the 64-bit one is 2 to the 63rd.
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
    // The element size is 8, a pointer, because strings are references. Just slot 0 is filled, so
    // slot 1 stays null and exercises the rule that a null string is stored as an empty one.
    o->strings = scripting_array_new(core.string, 8, 2);
    scripting_array_set_element(o->strings, 0, reinterpret_cast<ZarvikObject*>(scripting_string_new("a")));
    o->point = SfPoint{4, 0.5f};
    o->item = MakeItem(11, "one", Texture(21));
    o->points = MakeArray<SfPoint>(image.point, {{1, 1.0f}, {2, 2.0f}});
    o->items = scripting_array_new(image.item, 8, 2);
    scripting_array_set_element(o->items, 0, MakeItem(12, "two", nullptr));
    o->texture = Texture(22);
    // Here the null comes first and the live reference second, unlike the strings and items above.
    // A null texture reference has to stay null after a read, where a null record gets filled, and
    // the remap tests see the pair as the IDs 0 and 23.
    o->textures = scripting_array_new(image.texture, 8, 2);
    scripting_array_set_element(o->textures, 1, Texture(23));
    o->list = reinterpret_cast<SfList*>(zarvik_object_new(image.list));
    o->list->_items = MakeArray<int32_t>(core.int32, {5, 6, 7, 0, 0, 0, 0, 0});
    o->list->_size = 3;
    o->position = SfVector3{1.0f, 2.0f, 3.0f};
    o->positions = MakeArray<SfVector3>(vector3Class(), {{4.0f, 5.0f, 6.0f}});
    o->tint = SfColor32{10, 20, 30, 40};
    return o;
}

void ExpectEverythingEqual(SfEverything* a, SfEverything* b, bool nullsFilled)
{
    // Object a is the one written and b the one read. Several checks further down use the
    // constants of FilledEverything() and not a's members, so the helper works for that object
    // alone. Its ASSERT lines leave this function when they fail, not the test that called it.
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
    // Compared by pointer: the icon was stored as an instance ID, and the read must give back the
    // very wrapper bound to texture 21, not an equal object.
    EXPECT_EQ(b->item->icon, a->item->icon);
    ASSERT_EQ(scripting_array_length(b->points), 2u);
    EXPECT_EQ(Elements<SfPoint>(b->points)[1].x, 2);
    ASSERT_EQ(scripting_array_length(b->items), 2u);
    auto* second = reinterpret_cast<SfItem*>(scripting_array_get_element(b->items, 1));
    ASSERT_NE(second, nullptr); // null elements are filled with constructed objects
    EXPECT_EQ(reinterpret_cast<SfItem*>(scripting_array_get_element(b->items, 0))->count, 12);
    EXPECT_EQ(b->texture, a->texture);
    ASSERT_EQ(scripting_array_length(b->textures), 2u);
    EXPECT_EQ(scripting_array_get_element(b->textures, 0), nullptr);
    EXPECT_EQ(scripting_array_get_element(b->textures, 1), scripting_array_get_element(a->textures, 1));
    ASSERT_NE(b->list, nullptr);
    EXPECT_EQ(b->list->_size, 3);
    EXPECT_EQ(b->position.z, 3.0f);
    ASSERT_EQ(scripting_array_length(b->positions), 1u);
    EXPECT_EQ(Elements<SfVector3>(b->positions)[0].y, 5.0f);
    EXPECT_EQ(b->tint.a, 40);
    // The backing array may be longer than the list, so it is cut to the three elements that count
    // before the comparison. resize() would also pad a shorter one with zeros, which then fails
    // against 5, 6, 7.
    std::vector<int32_t> listed = Elements<int32_t>(b->list->_items);
    listed.resize(3);
    EXPECT_EQ(listed, (std::vector<int32_t>{5, 6, 7}));
}

dynamic_array<uint8_t> WriteManaged(ZarvikObject* object, ZarvikClass* klass, MonoScriptCache* cache = nullptr)
{
    // Without a cache the command list is built again for this one transfer, so any message from
    // building it is logged once per call. The object is not treated as read-only: a write fills
    // null records in it, which some tests check afterwards.
    Managed managed{object, klass, cache};
    return WriteStream(managed);
}
} // namespace

// The same object goes through two routes. A stream read takes the bytes in order with no
// description, so the command list has to match the writer's exactly. A safe read looks each field
// up by name in a type tree built from the same class. Both must consume as many bytes as were
// written.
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
    ZarvikObject* sameText = scripting_array_get_element(streamed->strings, 0);
    // Changed between the two reads so that they differ in one string and agree in the other. The
    // second read then has to replace "changed" by the stored text while it leaves the "a" in
    // strings[0] as the same object.
    streamed->text = scripting_string_new("changed");
    ZarvikString* changedText = streamed->text;
    ReadStream(into, bytes);
    EXPECT_EQ(streamed->ints, ints);
    EXPECT_EQ(streamed->list->_items, listItems);
    // A string equal to the stored one is kept; another is replaced.
    EXPECT_EQ(scripting_array_get_element(streamed->strings, 0), sameText);
    EXPECT_NE(streamed->text, changedText);
    EXPECT_EQ(Text(streamed->text), "héllo");

    TypeTree tree;
    Managed describe{written, image.everything, &cache};
    BuildTypeTree(describe, tree);
    SfEverything* safe = NewEverything();
    // This read gets no cache while the others share one, so list building is covered both ways in
    // one test.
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
    // The length 4 is passed explicitly, so the managed string really holds 'a', 'b', a zero and
    // 'c'. A literal handed over without its length would end at the zero and the cut would go
    // untested.
    o->text = zarvik_string_new_len("ab\0c", 4);
    const dynamic_array<uint8_t> bytes = WriteManaged(o, image.everything);
    const std::vector<uint8_t> v = ToVector(bytes);
    // flag pads to 4; letter, s8, u8, s16, u16 likewise; then i32 in place.
    ASSERT_GE(v.size(), 28u);
    // Six small fields come first, each taking 4 bytes after padding, so "i32" starts at 24. From
    // there u32 starts at 28, i64 at 32, u64 at 40, f at 48 and d at 52, which puts the text's
    // count at 60 and its padded characters at 64 to 67.
    EXPECT_EQ(std::vector<uint8_t>(v.begin(), v.begin() + 4), (std::vector<uint8_t>{1, 0, 0, 0}));
    EXPECT_EQ(std::vector<uint8_t>(v.begin() + 24, v.begin() + 28), (std::vector<uint8_t>{4, 3, 2, 1}));
    // After u32, i64, u64, f and d: the text, cut at its zero character and
    // padded to 4.
    ASSERT_GE(v.size(), 68u);
    EXPECT_EQ(std::vector<uint8_t>(v.begin() + 60, v.begin() + 68), (std::vector<uint8_t>{2, 0, 0, 0, 'a', 'b', 0, 0}));
}

// Hand-made bytes into an object whose fields hold nothing: a short padded
// to 4, an int, a string of length 0, an int array of none, a record, and
// a record array of none. The empty string and both empty arrays arrive as
// new values, not null, and the read ends at the last byte.
TEST(ScriptFieldSerialization, AStreamReadOfNothingStoredMakesEmptyValuesNotNull)
{
    const SfImage& image = Image();
    const uint8_t stored[] = {
        0xFE, 0xFF, 0, 0,    // s = -2, padded
        7,    0,    0, 0,    // i
        0,    0,    0, 0,    // text: no bytes
        0,    0,    0, 0,    // ints: none
        3,    0,    0, 0,    // point.x
        0,    0,    0, 0x3F, // point.y = 0.5
        0,    0,    0, 0,    // points: none
    };
    dynamic_array<uint8_t> bytes;
    bytes.assign(stored, stored + sizeof(stored));
    auto* read = reinterpret_cast<SfSmall*>(zarvik_object_new(image.smallNew));
    Managed into{read, image.smallNew};
    // The return value is how many bytes the read consumed. Equality with the 28 stored ones shows
    // that empty strings and arrays take exactly their 4-byte count and no padding beyond it.
    EXPECT_EQ(ReadStream(into, bytes), sizeof(stored));
    EXPECT_EQ(read->s, -2);
    EXPECT_EQ(read->i, 7);
    ASSERT_NE(read->text, nullptr);
    EXPECT_EQ(Text(read->text), "");
    ASSERT_NE(read->ints, nullptr);
    EXPECT_EQ(scripting_array_length(read->ints), 0u);
    EXPECT_EQ(read->point.x, 3);
    EXPECT_EQ(read->point.y, 0.5f);
    ASSERT_NE(read->points, nullptr);
    EXPECT_EQ(scripting_array_length(read->points), 0u);
}

// One command per line: its shape, field name and nested count.
std::vector<std::string> Shape(ZarvikClass* klass, SerializationCommandKey key)
{
    // Builds the list afresh with no cache involved, so each call to Shape() repeats any message
    // about a refused field. The tests below count on that when they expect one message per list.
    SerializationCommandList list;
    BuildSerializationCommandsForKey(klass, key, list);
    std::vector<std::string> lines;
    // Indexed directly by the command's shape value, so the order must follow the numbering of the
    // shape constants; a new shape needs an entry here at its own position.
    static const char* const kShapes[] = {"field", "array", "record", "records", "hook", "plain"};
    for (const SerializationCommand& command : list.commands)
    {
        std::string line = kShapes[command.args.shape];
        if (command.args.shape == kCommandHook)
            line += command.args.hookBefore ? " before" : " after";
        else if (command.args.shape == kCommandPlainRun)
            line += "/" + std::to_string(command.args.nestedCount);
        else
            line += std::string(" ") + command.args.accessor.name;
        // The count after the slash tells how many of the following commands belong to the record.
        // "record point/3" is followed by "plain/2", "field x" and "field y": the run command
        // counts as one of the three, so the same record reads "/2" for keys that make no runs.
        if (command.args.shape == kCommandRecordArray || command.args.shape == kCommandNestedRecord)
            line += "/" + std::to_string(command.args.nestedCount);
        lines.push_back(line);
    }
    return lines;
}

TEST(ScriptFieldSerialization, CommandListShapes)
{
    const SfImage& image = Image();
    struct Case
    {
        ZarvikClass* klass;
        SerializationCommandKey key;
        std::vector<std::string> shape;
    };
    // Base-class fields first; private fields only with SerializeField; no
    // static, readonly, dotted, delegate or self-typed fields; an enum over
    // a 64-bit integer is refused; the references-only list keeps only what
    // can hold a reference, records included.
    // A field typed as its own class is kept only as an object reference.
    const std::vector<std::string> shapes = {"hook before", "field baseValue", "field value",
                                             "field kept",  "field self",      "hook after"};
    // The stream reads take each run of plain value fields in one command.
    const std::vector<std::string> readShapes = {"hook before", "plain/3",    "field baseValue", "field value",
                                                 "field kept",  "field self", "hook after"};
    // A plain run stands ahead of the fields it covers, and they stay in the list behind it. In
    // Shapes "plain/3" covers baseValue, value and kept, and the reference "self" ends the run.
    // Under 0x0107 SfSmall gives an empty list: it holds no reference, so the commands of its
    // records go as well.
    const Case cases[] = {
        {image.shapes, 0x0003, shapes},
        {image.shapes, 0x0001, readShapes},
        {image.shapes, 0x0002, readShapes},
        {image.smallNew,
         0x0001,
         {"plain/2", "field s", "field i", "field text", "array ints", "record point/3", "plain/2", "field x",
          "field y", "records points/3", "plain/2", "field x", "field y"}},
        {image.shapes, 0x0005, shapes},
        {image.shapes, 0x0006, shapes},
        {image.shapes, 0x0107, {"hook before", "field self", "hook after"}},
        {image.everything,
         0x0107,
         {"record item/1", "field icon", "records items/1", "field icon", "field texture", "array textures"}},
        {image.smallNew,
         0x0003,
         {"field s", "field i", "field text", "array ints", "record point/2", "field x", "field y", "records points/2",
          "field x", "field y"}},
        {image.smallNew, 0x0107, {}},
        // Records of an image the player did not load are not serialized.
        {image.toolHolder, 0x0003, {"record point/2", "field x", "field y"}},
        {image.toolHolder, 0x0006, {"record point/2", "field x", "field y"}},
    };
    LogCapture log;
    for (const Case& c : cases)
        EXPECT_EQ(Shape(c.klass, c.key), c.shape) << scripting_class_get_name(c.klass) << " key " << c.key;
    // Shapes appears in the table with six different keys, and each list is built once, so the
    // refused "wide" field is reported six times. The capture has to exist before the loop for
    // this count to hold.
    EXPECT_EQ(log.Count("Unsupported enum type 'Game.Wide' used for field 'wide' in class 'Shapes'"), 6u);
}

// The element switch names the enum itself, not the array type holding it.
TEST(ScriptFieldSerialization, AnArrayOfAnUnsupportedEnumIsLeftOutNamingTheEnum)
{
    const SfImage& image = Image();
    LogCapture log;
    for (SerializationCommandKey key : {0x0003, 0x0001, 0x0002, 0x0005, 0x0006, 0x0107})
    {
        // The references-only key leaves nothing, since "kept" is a number. The two stream-read
        // keys put a run command in front even though the run is a single field long, and the
        // other three keys list the field alone.
        const std::vector<std::string> kept = key == 0x0107 ? std::vector<std::string>{}
                                              : key == 0x0001 || key == 0x0002
                                                  ? std::vector<std::string>{"plain/1", "field kept"}
                                                  : std::vector<std::string>{"field kept"};
        EXPECT_EQ(Shape(image.wideHolder, key), kept) << key;
    }
    EXPECT_EQ(log.Count("Unsupported enum type 'Game.Wide' used for field 'wides' in class 'WideHolder'"), 6u);
    EXPECT_EQ(log.Count("Unsupported enum type 'Game.Wide[]'"), 0u);
}

TEST(ScriptFieldSerialization, DepthLimitIsReportedOncePerCacheAndTheDeepFieldIsLeftOut)
{
    // The holder's record "a" is a CycleA at depth 1, its "b" a CycleB at depth 2, and so on in
    // turns down to depth 8. That gives eight nested records, four of each class, and one "tail"
    // for each CycleB.
    const SfImage& image = Image();
    const char* const kMessage = "Serialization depth limit exceeded at 'Game::CycleB'.";
    {
        LogCapture log;
        MonoScriptCache cache(image.cycleHolder);
        bool reported = false;
        const SerializationCommandList* write = GetSerializationCommands(&cache, 0x0003, reported);
        ASSERT_NE(write, nullptr);
        // The flag is passed by reference and comes back set once the limit has been reported. The
        // same variable goes into the later calls for this cache, and the message count is checked
        // again at the end to show that they added none.
        EXPECT_TRUE(reported);
        EXPECT_EQ(log.Count(kMessage), 1u);
        // CycleB at depths 2, 4, 6 and 8 keeps its tail; the 'a' at depth 8 is gone.
        size_t tails = 0, records = 0;
        for (const SerializationCommand& command : write->commands)
        {
            // The comparisons yield bools that are added as 0 or 1, so the loop counts matching
            // commands without branches.
            tails += std::string(command.args.accessor.name) == "tail";
            records += command.args.shape == kCommandNestedRecord;
        }
        EXPECT_EQ(tails, 4u);
        EXPECT_EQ(records, 8u);
        EXPECT_EQ(GetSerializationCommands(&cache, 0x0003, reported), write);   // built once
        EXPECT_EQ(GetSerializationCommands(&cache, 0x0002, reported), nullptr); // never cached
        EXPECT_EQ(log.Count(kMessage), 1u);
    }
    {
        // Without a cache every transfer builds its list and reports again.
        LogCapture log;
        auto* holder = reinterpret_cast<SfCycleHolder*>(zarvik_object_new(image.cycleHolder));
        // Both writes use the same holder. The first one has filled the chain of records, so the
        // second walks objects that already exist, and still reports once because its command list
        // is built anew.
        WriteManaged(holder, image.cycleHolder);
        WriteManaged(holder, image.cycleHolder);
        EXPECT_EQ(log.Count(kMessage), 2u);
        // The write filled the null records down to the limit.
        EXPECT_NE(holder->a, nullptr);
        EXPECT_NE(holder->a->b, nullptr);
    }
}

TEST(ScriptFieldSerialization, CallbacksRunForTheirKinds)
{
    const SfImage& image = Image();
    MonoScriptCache cache(image.shapes);
    auto* shapes = reinterpret_cast<SfShapes*>(zarvik_object_new(image.shapes));
    shapes->baseValue = 1;
    shapes->value = 2;
    shapes->kept = 3;
    shapes->hidden = 4;
    LogCapture log;
    // The three ints take 12 bytes, and the null "self" another 12: a 4-byte file ID and an 8-byte
    // path ID, all zero. The 4 in "hidden" is missing from the bytes, as the field is private and
    // carries no attribute; "kept" is private too but has one.
    const dynamic_array<uint8_t> bytes = WriteManaged(shapes, image.shapes, &cache);
    EXPECT_EQ(ToVector(bytes), (std::vector<uint8_t>{1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0,    // the three ints
                                                     0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0})); // a null self
    EXPECT_EQ(shapes->beforeCalls, 1);
    EXPECT_EQ(shapes->afterCalls, 0);

    auto* back = reinterpret_cast<SfShapes*>(zarvik_object_new(image.shapes));
    Managed into{back, image.shapes, &cache};
    ReadStream(into, bytes);
    // A write runs the before hook alone and a read the after hook alone, so each object ends with
    // one count of 1 and one of 0.
    EXPECT_EQ(back->beforeCalls, 0);
    EXPECT_EQ(back->afterCalls, 1);
    EXPECT_EQ(back->kept, 3);
    EXPECT_EQ(back->hidden, 0);
    TypeTree tree;
    // Describing the class goes through the same command list, hooks included, but must not call
    // them: afterCalls stays at the 1 left by the read.
    BuildTypeTree(into, tree);
    EXPECT_EQ(back->afterCalls, 1);
}

// A callback that throws is reported as the exception it threw, through
// the scripting runtime's exception logging, and the transfer goes on with
// the fields after it.
class ScriptFieldCallbackExceptions : public ScriptingFixture
{
};

TEST_F(ScriptFieldCallbackExceptions, AThrowingCallbackIsLoggedAsItsExceptionAndTheReadGoesOn)
{
    const SfImage& image = Image();
    MonoScriptCache cache(image.shapes);
    auto* shapes = reinterpret_cast<SfShapes*>(zarvik_object_new(image.shapes));
    shapes->value = 7;
    const dynamic_array<uint8_t> bytes = WriteManaged(shapes, image.shapes, &cache);
    auto* back = reinterpret_cast<SfShapes*>(zarvik_object_new(image.shapes));
    Managed into{back, image.shapes, &cache};
    // Raised just around the read and lowered before the first check, so a failing expectation
    // cannot leave it set for tests that run later. The write above is unaffected, as sf_before
    // never looks at it.
    g_SfAfterThrows = true;
    ReadStream(into, bytes);
    g_SfAfterThrows = false;
    EXPECT_EQ(back->value, 7);
    EXPECT_EQ(back->afterCalls, 1);
    // Logged as a managed exception (its text is what this image's engine
    // classes can extract), not as a message of the serializer's own.
    const std::vector<LoggedEntry> entries = Entries();
    // A hard assertion, because the next line takes entries[0]. Exactly one entry also shows that
    // the failure was not logged a second time by the serializer.
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].mode, kLogManagedExceptionMode);
}

TEST(ScriptFieldSerialization, GoldenTypeTreeNodesPerRole)
{
    const SfImage& image = Image();
    TypeTree tree;
    // The object described is newly made, with null strings, arrays and records. The expected
    // nodes are complete all the same, so the tree must come from the declared types and not from
    // the values held.
    Managed describe{NewEverything(), image.everything};
    BuildTypeTree(describe, tree);
    struct Case
    {
        const char* field;
        std::vector<TypeTreeRow> rows;
    };
    // A row gives depth below the field, type name, node name, byte size and flags, and further
    // values where a node needs them. Size -1 marks data of varying length; fixed sizes add up, as
    // in 12 for a reference of 4 and 8. An enum appears as its underlying number, a list exactly
    // like an array, and record elements as "Generic Mono" below a node naming the class.
    const Case cases[] = {
        {"flag", {{0, "UInt8", "flag", 1, 0x4900}}},
        {"letter", {{0, "UInt16", "letter", 2, 0x2004800}}},
        {"i64", {{0, "SInt64", "i64", 8, 0x800}}},
        {"mood", {{0, "int", "mood", 4, 0x800}}},
        {"small", {{0, "UInt8", "small", 1, 0x4800}}},
        {"text",
         {{0, "string", "text", -1, 0x8800},
          {1, "Array", "Array", -1, 0x4801, 1},
          {2, "int", "size", 4, 0x801},
          {2, "char", "data", 1, 0x801}}},
        {"ints",
         {{0, "vector", "ints", -1, 0x800},
          {1, "Array", "Array", -1, 0x800, 1},
          {2, "int", "size", 4, 0x800},
          {2, "int", "data", 4, 0x800}}},
        {"bytes",
         {{0, "vector", "bytes", -1, 0xC800},
          {1, "Array", "Array", -1, 0x4800, 1},
          {2, "int", "size", 4, 0x800},
          {2, "UInt8", "data", 1, 0x800}}},
        {"point", {{0, "Point", "point", 8, 0x800}, {1, "int", "x", 4, 0x800}, {1, "float", "y", 4, 0x800}}},
        {"points",
         {{0, "Point", "points", -1, 0x800},
          {1, "Array", "Array", -1, 0x800, 1},
          {2, "int", "size", 4, 0x800},
          {2, "Generic Mono", "data", 8, 0x800},
          {3, "int", "x", 4, 0x800},
          {3, "float", "y", 4, 0x800}}},
        {"texture",
         {{0, "PPtr<$Texture>", "texture", 12, 0x800},
          {1, "int", "m_FileID", 4, 0x801},
          {1, "SInt64", "m_PathID", 8, 0x801}}},
        {"position",
         {{0, "Vector3f", "position", 12, 0x200800},
          {1, "float", "x", 4, 0x200800},
          {1, "float", "y", 4, 0x200800},
          {1, "float", "z", 4, 0x200800}}},
        {"tint", {{0, "ColorRGBA", "tint", 4, 0x800, 0, 2}, {1, "unsigned int", "rgba", 4, 0x801}}},
        {"list",
         {{0, "vector", "list", -1, 0x800},
          {1, "Array", "Array", -1, 0x800, 1},
          {2, "int", "size", 4, 0x800},
          {2, "int", "data", 4, 0x800}}},
    };
    for (const Case& c : cases)
    {
        // Walks the top-level fields until the name matches or the siblings run out. A field
        // missing from the tree ends the loop with a null node, and the assertion below stops the
        // test before that node is described.
        TypeTreeIterator node = tree.Root().Children();
        while (!node.IsNull() && std::string(node.Name()) != c.field)
            node = node.Next();
        ASSERT_FALSE(node.IsNull()) << c.field;
        EXPECT_EQ(DescribeSubtree(node), c.rows) << c.field;
    }
}

TEST(ScriptFieldSerialization, SafeReadAcrossAChangedClass)
{
    const SfImage& image = Image();
    auto* old = reinterpret_cast<SfSmallOld*>(zarvik_object_new(image.smallOld));
    old->point = SfPoint{7, 2.5f};
    old->s = 300;                                // stored as int, read as short
    old->gone = 99;                              // no longer a field
    old->i = 41;                                 // stored as SInt16, read as int
    old->oldText = scripting_string_new("kept"); // read under its current name
    Managed stored{old, image.smallOld};
    // The bytes and the tree must come from the same class: the safe read finds each field's
    // position through the tree, so a tree of the newer class would send it to the wrong bytes.
    const dynamic_array<uint8_t> bytes = WriteStream(stored);
    TypeTree tree;
    BuildTypeTree(stored, tree);

    auto* now = reinterpret_cast<SfSmall*>(zarvik_object_new(image.smallNew));
    // Filled in advance because the older layout has no "ints". The field can be shown to be left
    // alone only if it holds something a read could have cleared.
    now->ints = MakeArray<int32_t>(zarvik::corlib().int32, {1, 2});
    Managed into{now, image.smallNew};
    LogCapture log;
    SafeRead(into, tree, bytes);
    EXPECT_EQ(now->point.x, 7);
    EXPECT_EQ(now->point.y, 2.5f);
    EXPECT_EQ(now->s, 300);
    EXPECT_EQ(now->i, 41);
    EXPECT_EQ(Text(now->text), "kept");
    // Missing from the stored layout: left as they were.
    EXPECT_EQ(Elements<int32_t>(now->ints), (std::vector<int32_t>{1, 2}));
    EXPECT_EQ(now->points, nullptr);
}

TEST(ScriptFieldSerialization, AStringStoredAsAnotherTypeReadsAsEmptyNotAsTheStringReadBeforeIt)
{
    const SfImage& image = Image();
    auto* old = reinterpret_cast<SfLabelsOld*>(zarvik_object_new(image.labelsOld));
    old->first = scripting_string_new("hello");
    old->second = 7;
    Managed stored{old, image.labelsOld};
    const dynamic_array<uint8_t> bytes = WriteStream(stored);
    TypeTree tree;
    BuildTypeTree(stored, tree);

    auto* now = reinterpret_cast<SfLabels*>(zarvik_object_new(image.labels));
    // The preset text separates three outcomes. "mine" would mean the field was skipped, "hello"
    // that the text of the string read just before was taken over, and the empty string is the
    // expected result of a field that was found but could not be converted.
    now->second = scripting_string_new("mine");
    Managed into{now, image.labels};
    SafeRead(into, tree, bytes);
    EXPECT_EQ(Text(now->first), "hello");
    // No conversion leads from "int" to "string": the field is found, and
    // read as the empty string.
    EXPECT_EQ(Text(now->second), "");
}

// A stored reference or engine value is read whatever type its node names:
// the reference by its halves, the value by its children's names (a child
// missing from the stored one keeps its value).
TEST(ScriptFieldSerialization, SafeReadTakesReferencesAndEngineValuesStoredUnderAnotherType)
{
    const SfImage& image = Image();
    auto* old = reinterpret_cast<SfRetypedOld*>(zarvik_object_new(image.retypedOld));
    // The ID 151 is used by no other test here, so the wrapper made now stays the bound one and
    // the pointer comparison after the read is meaningful.
    SfTexture* referenced = Texture(151);
    old->texture = reinterpret_cast<SfTexture2D*>(referenced); // only its ID is written
    old->offset = SfVector2{1.5f, 2.5f};
    old->offsets = MakeArray<SfVector2>(SfVector2::zarvik_class, {{1.0f, 2.0f}, {3.0f, 4.0f}});
    Managed stored{old, image.retypedOld};
    const dynamic_array<uint8_t> bytes = WriteStream(stored);
    TypeTree tree;
    BuildTypeTree(stored, tree);

    auto* now = reinterpret_cast<SfRetypedNew*>(zarvik_object_new(image.retypedNew));
    // Starting values that differ from the stored 1.5 and 2.5. A Vector2 has no "z", so after the
    // read x and y must have changed while z still holds the 7; had the value been reset first, z
    // would be 0.
    now->offset = SfVector3{9.0f, 9.0f, 7.0f};
    Managed into{now, image.retypedNew};
    SafeRead(into, tree, bytes);
    EXPECT_EQ(now->texture, referenced);
    EXPECT_EQ(now->offset.x, 1.5f);
    EXPECT_EQ(now->offset.y, 2.5f);
    EXPECT_EQ(now->offset.z, 7.0f);
    // The elements' stored type differs too; a new array's "z" stays zero.
    ASSERT_NE(now->offsets, nullptr);
    const std::vector<SfVector3> offsets = Elements<SfVector3>(now->offsets);
    ASSERT_EQ(offsets.size(), 2u);
    EXPECT_EQ(offsets[0].x, 1.0f);
    EXPECT_EQ(offsets[0].y, 2.0f);
    EXPECT_EQ(offsets[0].z, 0.0f);
    EXPECT_EQ(offsets[1].x, 3.0f);
    EXPECT_EQ(offsets[1].y, 4.0f);
}

// A Bounds takes its centre and extent whatever type their stored nodes
// name, in a field and in an array's elements; a component the stored one
// lacks keeps what the new value held.
TEST(ScriptFieldSerialization, ABoundsTakesItsCentreAndExtentStoredUnderAnotherType)
{
    const SfImage& image = Image();
    auto* old = reinterpret_cast<SfBoxedOld*>(zarvik_object_new(image.boxedOld));
    old->box = SfOldBox{{1.5f, 2.5f}, {0.25f, 0.75f}};
    old->boxes = MakeArray<SfOldBox>(SfOldBox::zarvik_class, {{{3.0f, 4.0f}, {5.0f, 6.0f}}});
    Managed stored{old, image.boxedOld};
    const dynamic_array<uint8_t> bytes = WriteStream(stored);
    TypeTree tree;
    BuildTypeTree(stored, tree);

    auto* now = reinterpret_cast<SfBoxedNew*>(zarvik_object_new(image.boxedNew));
    // The two z components start at 7 and 8 and have no counterpart in the stored box, so they
    // must survive the read; different numbers also show that the centre and the extent were not
    // swapped. An element of the new array starts at zero instead, hence the 0 in its z places.
    now->box = SfBounds{{9.0f, 9.0f, 7.0f}, {9.0f, 9.0f, 8.0f}};
    Managed into{now, image.boxedNew};
    SafeRead(into, tree, bytes);
    const float box[] = {now->box.center.x, now->box.center.y, now->box.center.z,
                         now->box.extent.x, now->box.extent.y, now->box.extent.z};
    EXPECT_EQ(std::vector<float>(std::begin(box), std::end(box)),
              (std::vector<float>{1.5f, 2.5f, 7.0f, 0.25f, 0.75f, 8.0f}));
    ASSERT_NE(now->boxes, nullptr);
    const std::vector<SfBounds> boxes = Elements<SfBounds>(now->boxes);
    ASSERT_EQ(boxes.size(), 1u);
    const float element[] = {boxes[0].center.x, boxes[0].center.y, boxes[0].center.z,
                             boxes[0].extent.x, boxes[0].extent.y, boxes[0].extent.z};
    EXPECT_EQ(std::vector<float>(std::begin(element), std::end(element)),
              (std::vector<float>{3.0f, 4.0f, 0.0f, 5.0f, 6.0f, 0.0f}));
}

namespace
{
// SfSmall {s = 0x1234, i = 0x01020304, text "ab", ints {1, 2}, point {5, 1.0},
// points {{6, 2.0}}}, in big-endian order.
std::vector<uint8_t> BigEndianSmall(uint32_t intsCount = 2, uint32_t pointsCount = 1)
{
    // The first 16 bytes in order: s as two bytes with two of padding, i, the text's length 2, and
    // 'a', 'b' with two of padding. The padding keeps the words appended below on 4-byte
    // boundaries.
    std::vector<uint8_t> bytes = {0x12, 0x34, 0, 0, 1, 2, 3, 4, 0, 0, 0, 2, 'a', 'b', 0, 0};
    // Appends the highest byte first, so word(0x3F800000) gives 3F 80 00 00, which is 1.0 as a
    // big-endian float, and word(0x40000000) gives 2.0.
    const auto word = [&bytes](uint32_t value)
    {
        for (int shift = 24; shift >= 0; shift -= 8)
            bytes.push_back(static_cast<uint8_t>(value >> shift));
    };
    // The parameter changes the count alone; the two ints behind it are written in any case. A
    // false count therefore claims more than the data hold, without the data itself changing. The
    // same goes for pointsCount and its single point.
    word(intsCount);
    word(1);
    word(2);
    word(5);
    word(0x3F800000);
    word(pointsCount);
    word(6);
    word(0x40000000);
    return bytes;
}
} // namespace

TEST(ScriptFieldSerialization, BigEndianDataThroughTheSwappedRead)
{
    const SfImage& image = Image();
    auto* read = reinterpret_cast<SfSmall*>(zarvik_object_new(image.smallNew));
    Managed into{read, image.smallNew};
    const dynamic_array<uint8_t> bytes = ToBytes(BigEndianSmall());
    // All 48 bytes must be consumed: 16 of the fixed start and eight words. A count or length left
    // unswapped would read 2 as 0x02000000 and end elsewhere.
    EXPECT_EQ(ReadStreamSwapped(into, bytes), bytes.size());
    EXPECT_EQ(read->s, 0x1234);
    EXPECT_EQ(read->i, 0x01020304);
    EXPECT_EQ(Text(read->text), "ab");
    EXPECT_EQ(Elements<int32_t>(read->ints), (std::vector<int32_t>{1, 2}));
    EXPECT_EQ(read->point.x, 5);
    EXPECT_EQ(read->point.y, 1.0f);
    ASSERT_EQ(scripting_array_length(read->points), 1u);
    EXPECT_EQ(Elements<SfPoint>(read->points)[0].x, 6);
    EXPECT_EQ(Elements<SfPoint>(read->points)[0].y, 2.0f);
}

// Data of the other byte order swaps every number, but a Color32's four
// bytes keep the order they were written in, and a Vector2's floats swap
// one by one.
TEST(ScriptFieldSerialization, SwappedReadKeepsTheBytesOfAColor32AndTheFloatsOfAVector2)
{
    const SfImage& image = Image();
    auto* read = reinterpret_cast<SfTinted*>(zarvik_object_new(image.tinted));
    Managed into{read, image.tinted};
    // After the four tint bytes come three big-endian floats: 3F800000 is 1.0, 40000000 is 2.0 and
    // 40400000 is 3.0. If the colour were swapped as one 32-bit number, r would read 40; if the
    // Vector2 were swapped as one 8-byte unit, x and y would trade places.
    const dynamic_array<uint8_t> bytes =
        ToBytes({10, 20, 30, 40, 0x3F, 0x80, 0x00, 0x00, 0x40, 0x00, 0x00, 0x00, 0x40, 0x40, 0x00, 0x00});
    EXPECT_EQ(ReadStreamSwapped(into, bytes), bytes.size());
    EXPECT_EQ(read->tint.r, 10);
    EXPECT_EQ(read->tint.g, 20);
    EXPECT_EQ(read->tint.b, 30);
    EXPECT_EQ(read->tint.a, 40);
    EXPECT_EQ(read->weight, 1.0f);
    EXPECT_EQ(read->offset.x, 2.0f);
    EXPECT_EQ(read->offset.y, 3.0f);
}

TEST(ScriptFieldSerialization, CorruptCountsAreRefusedBeforeAnythingIsMade)
{
    const SfImage& image = Image();
    struct Case
    {
        const char* what;
        uint32_t intsCount, pointsCount;
    };
    // Each row falsifies one count and leaves the other correct. The large positive values would
    // overflow 32 bits when multiplied by the element size, and the others are negative when taken
    // as signed, so a bound check done carelessly could let either through.
    const Case cases[] = {
        {"value array", 0x7FFFFFFF, 1},
        {"value array, negative", 0xFFFFFFFF, 1},
        {"record array", 2, 0x7FFFFFFF},
        {"record array, negative", 2, 0x80000000},
    };
    for (const Case& c : cases)
    {
        LogCapture log;
        auto* read = reinterpret_cast<SfSmall*>(zarvik_object_new(image.smallNew));
        Managed into{read, image.smallNew};
        ReadStreamSwapped(into, ToBytes(BigEndianSmall(c.intsCount, c.pointsCount)));
        // At least one message and not exactly one, because the read may go on and run past the
        // end again. The lengths are bounded for the same reason: what matters is that no array
        // larger than the honest count was made, not what it contains.
        EXPECT_GE(log.Count("[Position out of bounds!]"), 1u) << c.what;
        EXPECT_LE(read->ints ? scripting_array_length(read->ints) : 0u, 2u) << c.what;
        EXPECT_LE(read->points ? scripting_array_length(read->points) : 0u, 1u) << c.what;
    }

    // The safe read bounds a stored count by its stored elements' sizes.
    auto* small = reinterpret_cast<SfSmall*>(zarvik_object_new(image.smallNew));
    small->points = MakeArray<SfPoint>(image.point, {{1, 1.0f}});
    Managed stored{small, image.smallNew};
    dynamic_array<uint8_t> bytes = WriteStream(stored);
    TypeTree tree;
    BuildTypeTree(stored, tree);
    // At 8 bytes an element this count asks for 2 GiB, far beyond the few bytes left. The array is
    // the last field and holds one point, so its count sits 12 bytes before the end: 4 for itself
    // and 8 for the element.
    const uint32_t huge = 0x10000000;
    std::memcpy(bytes.data() + bytes.size() - 12, &huge, 4); // the points count
    LogCapture log;
    auto* read = reinterpret_cast<SfSmall*>(zarvik_object_new(image.smallNew));
    Managed into{read, image.smallNew};
    SafeRead(into, tree, bytes);
    EXPECT_GE(log.Count("[Position out of bounds!]"), 1u);
    EXPECT_EQ(read->points ? scripting_array_length(read->points) : 0u, 0u);
}

namespace
{
// Groups.groups claiming groupCount groups, each claiming itemCount empty
// records: every count fits the bytes left, as the records take none.
dynamic_array<uint8_t> NestedEmptyRecords(uint32_t groupCount, uint32_t itemCount)
{
    // One word for the number of groups and one per group. The vector starts with itemCount
    // everywhere and the first word is then overwritten, so NestedEmptyRecords(3, 40) gives 3, 40,
    // 40, 40 in 16 bytes. The sum is done in size_t so that adding one cannot wrap.
    std::vector<uint32_t> words(size_t(groupCount) + 1, itemCount);
    words[0] = groupCount;
    dynamic_array<uint8_t> bytes;
    bytes.resize_uninitialized(words.size() * 4);
    std::memcpy(bytes.data(), words.data(), bytes.size());
    return bytes;
}

uint64_t ItemsMade(ZarvikArray* groups)
{
    uint64_t made = 0;
    // Null arrays and null groups count as nothing, so the sum is valid for a read that stopped
    // part of the way. The total is 64 bits wide, as many groups times a large count could exceed
    // 32.
    for (uint32_t i = 0; groups != nullptr && i < scripting_array_length(groups); ++i)
        if (auto* group = reinterpret_cast<SfGroup*>(scripting_array_get_element(groups, i)); group && group->items)
            made += scripting_array_length(group->items);
    return made;
}
} // namespace

// 8 KiB of counts once made millions of empty records (each inner count
// was bounded by the bytes left, which the records never consume), and 1 KiB
// still made 67,000 with a fixed allowance on top of the bytes: every element
// is now charged against one budget per read, at most four per byte of data
// and 64 more, and running out is reported once.
TEST(ScriptFieldSerialization, NestedArraysOfEmptyRecordsAreBoundedByOneBudgetPerRead)
{
    const SfImage& image = Image();
    TypeTree tree;
    {
        // The tree describes the class and holds no counts, so one tree built from an empty object
        // serves each case and both kinds of read.
        Managed describe{zarvik_object_new(image.groups), image.groups};
        BuildTypeTree(describe, tree);
    }
    struct Case
    {
        uint32_t groups, itemsEach;
        uint64_t bytes, mostElements; // worked by hand: 4 x bytes + 64
    };
    // The sizes are 4 times one more than the number of groups: 2049 words are 8196 bytes, 256 are
    // 1024 and 16 are 64. In each case the groups themselves fit the budget and the records
    // claimed inside them do not.
    const Case cases[] = {
        {2048, 4000, 8196, 32848},
        {255, 4000, 1024, 4160},
        {15, 1000, 64, 320},
    };
    // Both kinds of read run on the same bytes and must meet the same limits, so neither can have
    // a looser budget than the other.
    for (const Case& c : cases)
        for (int kind = 0; kind < 2; ++kind)
        {
            SCOPED_TRACE(testing::Message() << c.bytes << " bytes, " << (kind == 0 ? "stream" : "safe") << " read");
            const dynamic_array<uint8_t> bytes = NestedEmptyRecords(c.groups, c.itemsEach);
            ASSERT_EQ(bytes.size(), c.bytes);
            LogCapture log;
            auto* read = reinterpret_cast<SfGroups*>(zarvik_object_new(image.groups));
            Managed into{read, image.groups};
            if (kind == 0)
                ReadStream(into, bytes);
            else
                SafeRead(into, tree, bytes);
            ASSERT_NE(read->groups, nullptr);
            EXPECT_EQ(scripting_array_length(read->groups), c.groups);
            // Groups take whole counts while the budget lasts: the records
            // made fall short of it by less than one group's count.
            const uint64_t elements = c.groups + ItemsMade(read->groups);
            EXPECT_LE(elements, c.mostElements);
            // Worked for the first case: 2048 groups leave 30800 of the budget of 32848, which
            // holds seven whole counts of 4000, so 30048 elements are made and one more group
            // would reach 34048. In the other two cases not even one group's records fit, and the
            // total stays at 255 and 15.
            EXPECT_GT(elements + c.itemsEach, c.mostElements);
            EXPECT_EQ(log.Count("more elements than their data can describe"), 1u);
        }

    // Within the budget, empty records read back as many as were written:
    // 16 bytes hold 3 groups of 40 (123 elements of 128).
    auto* read = reinterpret_cast<SfGroups*>(zarvik_object_new(image.groups));
    Managed into{read, image.groups};
    ReadStream(into, NestedEmptyRecords(3, 40));
    EXPECT_EQ(ItemsMade(read->groups), 120u);
}

namespace
{
// A small-field object holding text.
SfSmall* SmallHolding(const std::u16string& text)
{
    auto* object = reinterpret_cast<SfSmall*>(zarvik_object_new(Image().smallNew));
    // The length is passed in UTF-16 units and nothing is checked or converted, so a lone
    // surrogate reaches the managed string unchanged. The cases with half a pair rest on that.
    object->text = zarvik_string_new_utf16(text.data(), int32_t(text.size()));
    return object;
}

// written's stream bytes read into a new object that holds `held` first.
SfSmall* ReadBackSmall(SfSmall* written, ZarvikString* held)
{
    const dynamic_array<uint8_t> bytes = WriteManaged(written, Image().smallNew);
    auto* read = reinterpret_cast<SfSmall*>(zarvik_object_new(Image().smallNew));
    // Placed before the read, as the read decides by comparing with it whether to keep the string.
    // Null means the field starts empty, so a new string has to be made in any case.
    read->text = held;
    Managed into{read, Image().smallNew};
    ReadStream(into, bytes);
    return read;
}
}

// A lone surrogate (half a pair, as cutting a string leaves it) is written
// as one U+FFFD and reads back as one; everything else survives unchanged.
TEST(ScriptFieldSerialization, StringsSurviveAWriteAndReadAndALoneSurrogateBecomesOneReplacement)
{
    struct Case
    {
        std::u16string written, read;
    };
    // U+1F600 takes two UTF-16 units, D83D and DE00. The first case holds the full pair, the
    // second just the high half at the end of the text, and the third the low half at the start,
    // so both kinds of stray half are covered.
    const Case cases[] = {
        {u"smile \U0001F600 \u00e9", u"smile \U0001F600 \u00e9"},
        {u"cut \xD83D", u"cut \xFFFD"},
        {u"\xDE00 low first", u"\xFFFD low first"},
    };
    for (const Case& c : cases)
    {
        SfSmall* written = SmallHolding(c.written);
        SfSmall* read = ReadBackSmall(written, nullptr);
        ASSERT_NE(read->text, nullptr);
        EXPECT_EQ(std::u16string(read->text->chars, size_t(read->text->length)), c.read);
        // The runtime's own conversion returns a buffer that has to be given back with
        // zarvik_free_utf8. It takes the string as written, lone surrogate included, so both
        // conversions must agree on the replacement bytes and not just on ordinary text.
        char* utf8 = zarvik_string_to_utf8(written->text);
        EXPECT_EQ(std::string(utf8), std::string(ScriptingStringToUTF8(written->text).c_str()))
            << "the runtime and the engine write the same bytes";
        zarvik_free_utf8(utf8);
    }
}

// A stream read into an object that already holds a string keeps that
// string when it holds the text read, and gives it a new one otherwise. The
// texts compare sixteen characters at a time and then one by one, so the
// cases differ in and around the first block, in the tail, and by a
// character the read bytes cannot match (outside ASCII, where the held
// string is replaced even by the same text).
TEST(ScriptFieldSerialization, AStreamReadKeepsAHeldStringOnlyWhenItHoldsTheTextRead)
{
    struct Case
    {
        std::u16string written, held;
    };
    const std::u16string sixteen = u"abcdefghijklmnop";
    // The equal pairs have 4, 15, 16, 17, 33 and 23 characters, so they fall short of a block,
    // fill it exactly and run past one or two. The unequal ones differ at positions 0, 7, 8 and 15
    // of the block and at 16 just behind it. Two pairs have unequal lengths with one text the
    // start of the other.
    const Case cases[] = {
        {u"name", u"name"},
        {u"abcdefghijklmno", u"abcdefghijklmno"},
        {sixteen, sixteen},
        {sixteen + u"q", sixteen + u"q"},
        {sixteen + sixteen + u"z", sixteen + sixteen + u"z"},
        {u"a somewhat longer label", u"a somewhat longer label"},
        {sixteen, u"Xbcdefghijklmnop"},
        {sixteen, u"abcdefgXijklmnop"},
        {sixteen, u"abcdefghXjklmnop"},
        {sixteen, u"abcdefghijklmnoX"},
        {sixteen + u"q", sixteen + u"X"},
        {sixteen, sixteen + u"q"},
        {sixteen + u"q", sixteen},
        {u"caf\u00e9 au lait, bien chaud", u"caf\u00e9 au lait, bien chaud"},
        {u"abcdefghijklmnop", u"abcdefghijklmno\u00e9"},
    };
    for (const Case& c : cases)
    {
        ZarvikString* held = zarvik_string_new_utf16(c.held.data(), int32_t(c.held.size()));
        SfSmall* read = ReadBackSmall(SmallHolding(c.written), held);
        ASSERT_NE(read->text, nullptr);
        const std::u16string text(read->text->chars, size_t(read->text->length));
        EXPECT_EQ(text, c.written);
        // Outside ASCII the read bytes are compared with no held string (a
        // fresh one is made whatever is held).
        const bool ascii = std::all_of(c.written.begin(), c.written.end(), [](char16_t u) { return u < 0x80; });
        // Equal text alone is not enough: the "café" case holds the same characters on both sides
        // and still expects a new string. The last case is ASCII as written and differs in what is
        // held, so it is replaced for the ordinary reason.
        const bool same = c.written == c.held && ascii;
        EXPECT_EQ(read->text == held, same) << std::string(c.written.begin(), c.written.end());
    }
}

TEST(ScriptFieldSerialization, RemapVisitsEveryReference)
{
    const SfImage& image = Image();
    SfEverything* o = FilledEverything();
    // Made before the walk, because a remapped ID is turned into the managed object bound to it.
    // The IDs are those of the filled object plus 100, the amount handed to the functor below.
    ZarvikObject* moved[] = {Texture(121), Texture(122), Texture(123)};
    // The pass without write-back has to come first. It leaves the object as it was, so the second
    // pass sees the same IDs; in the reverse order the second pass would meet 121, 122 and 123.
    for (bool writeBack : {false, true})
    {
        RecordingFunctor functor(100);
        PPtrRemapTransfer remap(0, &functor, writeBack);
        Managed walked{o, image.everything};
        walked.Transfer(remap);
        // item.icon, both items' icons, texture, both textures.
        EXPECT_EQ(functor.seen, (std::vector<int32_t>{21, 0, 0, 22, 0, 23}));
        EXPECT_EQ(o->texture == reinterpret_cast<SfTexture*>(moved[1]), writeBack);
    }
    EXPECT_EQ(o->item->icon, reinterpret_cast<SfTexture*>(moved[0]));
    EXPECT_EQ(scripting_array_get_element(o->textures, 1), moved[2]);
}

// A remap hands every reference field and element back the managed object
// of its ID, whether or not it writes back: a field left holding a wrapper
// the engine object no longer answers with takes the object's own one.
TEST(ScriptFieldSerialization, RemapAssignsTheManagedObjectOfEveryIDAlsoWithoutWriteBack)
{
    const SfImage& image = Image();
    for (bool writeBack : {false, true})
    {
        // A new object for each pass, since the first pass replaces the stale wrappers and would
        // leave the second nothing to repair.
        SfEverything* o = FilledEverything();
        SfTexture* staleField = Texture(131);
        SfTexture* staleElement = Texture(132);
        o->texture = staleField;
        scripting_array_set_element(o->textures, 1, staleElement);
        // New wrappers for the same engine objects: the old ones are unbound.
        SfTexture* field = Texture(131);
        SfTexture* element = Texture(132);
        // Guards the setup: if both calls returned the same wrapper, the later comparison would
        // pass without the remap having assigned anything.
        ASSERT_NE(field, staleField);

        // An offset of 0 maps each ID to itself. Any change in the fields then comes from the
        // lookup of the managed object and not from a changed ID.
        RecordingFunctor same(0);
        PPtrRemapTransfer remap(0, &same, writeBack);
        Managed walked{o, image.everything};
        walked.Transfer(remap);
        // 131 and 132 are read out of the old wrappers, which no engine object answers with any
        // more, so a wrapper has to keep its instance ID after it is unbound.
        EXPECT_EQ(same.seen, (std::vector<int32_t>{21, 0, 0, 131, 0, 132})) << writeBack;
        EXPECT_EQ(o->texture, field) << writeBack;
        EXPECT_EQ(scripting_array_get_element(o->textures, 0), nullptr) << writeBack;
        EXPECT_EQ(scripting_array_get_element(o->textures, 1), element) << writeBack;
    }
}
