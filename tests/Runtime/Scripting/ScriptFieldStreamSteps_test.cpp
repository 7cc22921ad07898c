// The steps an unswapped stream read runs read exactly what the class's
// command list reads: the same values (compared by writing both objects
// back), the same strings and arrays kept or replaced, the same end
// position, error flag and messages. Checked over classes with a field of
// every kind, nested value and class records, references, data written by
// another layout (fields missing, fields extra), every truncation, corrupt
// words at every place, and the object starting at every offset of a block
// so that each field is cut by a block end in each way.
#include "Runtime/Scripting/Serialization/ScriptFieldStreamSteps.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Scripting/MonoScriptCache.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/Serialization/ScriptFieldCommandBodies.h"
#include "Runtime/Serialize/MemoryCacheReader.h"
#include "platform/zarvik/ClassDef.h"
#include "tests/Runtime/Scripting/ScriptFieldTestSupport.h"
#include "tests/support/Log/LogCapture.h"
#include "tests/support/Serialize/SerializeTestSupport.h"

// Named, not anonymous: the test sources of this folder build as one unit.
namespace stream_steps_test
{
using script_field_test::ArrayOf;
using script_field_test::Managed;
using script_field_test::Retype;

// Set on Tag, Point and Item, the game records that All and Few hold by value, by reference or in
// arrays. Vector3, Texture and the behaviours are registered without it.
constexpr uint32_t kSerializableClass = 0x2000;

struct SsEngineObject : ZarvikObject
{
    int32_t m_InstanceID;
    void* m_CachedPtr;
    // Each struct declares its own static. An inherited one would be a single variable shared with
    // the base, so registering a derived class could not be told apart from registering its base.
    static inline ZarvikClass* zarvik_class;
};
struct SsBehaviour : SsEngineObject
{
    static inline ZarvikClass* zarvik_class;
};
struct SsTexture : SsEngineObject
{
    static inline ZarvikClass* zarvik_class;
};
struct SsVector3
{
    float x, y, z;
    static inline ZarvikClass* zarvik_class;
};
// A value record inside a value record.
struct SsTag
{
    int16_t code;
    ZarvikString* name;
    static inline ZarvikClass* zarvik_class;
};
// Stored inline in its owner, both as a field and as an array element, so a read fills its string,
// array and nested tag in place at some offset inside a larger object.
struct SsPoint
{
    int32_t x;
    float y;
    ZarvikString* label;
    ZarvikArray* ints;
    SsTag tag;
    static inline ZarvikClass* zarvik_class;
};
// Derives from ZarvikObject, so All holds it through a pointer. A read can therefore keep or
// replace the whole record, which is not possible for the inline SsPoint.
struct SsItem : ZarvikObject
{
    int32_t count;
    ZarvikString* label;
    static inline ZarvikClass* zarvik_class;
};
// Members and the registration list in Image() go together: a field added here is also registered
// there, given a value in Filled, and retyped if its C++ type does not say enough.
struct SsAll : SsBehaviour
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
    SsVector3 position;
    ZarvikArray* ints;
    ZarvikArray* bytes;
    ZarvikArray* shorts;
    ZarvikArray* positions;
    ZarvikArray* strings;
    SsPoint point;
    SsItem* item;
    ZarvikArray* items;
    ZarvikArray* points;
    SsTexture* texture;
    ZarvikArray* textures;
    // Comes after all the variable-length fields, so a read that loses its place in an earlier one
    // is likely to show up as a wrong string here.
    ZarvikString* last;
    static inline ZarvikClass* zarvik_class;
};
// Another layout of some of the same fields, in another order.
struct SsFew : SsBehaviour
{
    ZarvikString* text;
    SsPoint point;
    int32_t i32;
    ZarvikArray* ints;
    double d;
    static inline ZarvikClass* zarvik_class;
};

// The registered classes that the helpers compare against by address, plus the set of core classes
// that is installed on each call of Image().
struct SsImage
{
    ZarvikClass *all, *few, *item, *point, *tag, *vector3, *texture;
    CoreScriptingClasses classes;
};

// Registers the fixture's classes once, in the static's initialiser, and returns the same record
// from then on. Helpers call it freely, both to get classes and to decide which filler or cache
// belongs to a class.
const SsImage& Image()
{
    static SsImage image = []
    {
        zarvik_init("Script Field Step Test Domain");
        const zarvik::Corlib& core = zarvik::corlib();
        ZarvikImage* engine = zarvik::register_image("SsKovexEngine.dll");
        ZarvikImage* game = zarvik::register_image("SsGame.dll");
        // Value-initialised, because only three entries of classes are assigned below and the
        // others must not hold indeterminate values.
        SsImage made{};
        ZarvikClass* engineObject = zarvik::ClassDef<SsEngineObject>(engine, "KovexEngine", "Object")
                                        .field("m_InstanceID", &SsEngineObject::m_InstanceID, 1)
                                        .done();
        ZarvikClass* behaviour =
            zarvik::ClassDef<SsBehaviour>(engine, "KovexEngine", "MonoBehaviour", engineObject).done();
        made.vector3 = zarvik::ClassDef<SsVector3>(engine, "KovexEngine", "Vector3")
                           .field("x", &SsVector3::x)
                           .field("y", &SsVector3::y)
                           .field("z", &SsVector3::z)
                           .done();
        made.texture = zarvik::ClassDef<SsTexture>(game, "", "Texture", engineObject).done();
        made.tag = zarvik::ClassDef<SsTag>(game, "Game", "Tag")
                       .field("code", &SsTag::code)
                       .field("name", &SsTag::name)
                       .flags(kSerializableClass)
                       .done();
        made.point = zarvik::ClassDef<SsPoint>(game, "Game", "Point")
                         .field("x", &SsPoint::x)
                         .field("y", &SsPoint::y)
                         .field("label", &SsPoint::label)
                         .field("ints", &SsPoint::ints)
                         .field("tag", &SsPoint::tag)
                         .flags(kSerializableClass)
                         .done();
        // The member is a plain ZarvikArray*, which does not name an element class, so the field's
        // type is set afterwards. The same holds for the array fields of All and Few.
        Retype(made.point, "ints", ArrayOf(core.int32));
        made.item = zarvik::ClassDef<SsItem>(game, "Game", "Item")
                        .field("count", &SsItem::count)
                        .field("label", &SsItem::label)
                        .flags(kSerializableClass)
                        .done();
        ZarvikClass* mood = zarvik::register_enum(game, "Game", "Mood", core.int32);
        made.all = zarvik::ClassDef<SsAll>(game, "Game", "All", behaviour)
                       .field("flag", &SsAll::flag)
                       .field("letter", &SsAll::letter)
                       .field("s8", &SsAll::s8)
                       .field("u8", &SsAll::u8)
                       .field("s16", &SsAll::s16)
                       .field("u16", &SsAll::u16)
                       .field("i32", &SsAll::i32)
                       .field("u32", &SsAll::u32)
                       .field("i64", &SsAll::i64)
                       .field("u64", &SsAll::u64)
                       .field("f", &SsAll::f)
                       .field("d", &SsAll::d)
                       .field("text", &SsAll::text)
                       .field("mood", &SsAll::mood)
                       .field("position", &SsAll::position)
                       .field("ints", &SsAll::ints)
                       .field("bytes", &SsAll::bytes)
                       .field("shorts", &SsAll::shorts)
                       .field("positions", &SsAll::positions)
                       .field("strings", &SsAll::strings)
                       .field("point", &SsAll::point)
                       .field("item", &SsAll::item)
                       .field("items", &SsAll::items)
                       .field("points", &SsAll::points)
                       .field("texture", &SsAll::texture)
                       .field("textures", &SsAll::textures)
                       .field("last", &SsAll::last)
                       .done();
        // The member is an int32_t, so without this the field would be an ordinary integer and no
        // enum field would be tested.
        Retype(made.all, "mood", mood);
        Retype(made.all, "ints", ArrayOf(core.int32));
        Retype(made.all, "bytes", ArrayOf(core.byte));
        Retype(made.all, "shorts", ArrayOf(core.int16));
        Retype(made.all, "positions", ArrayOf(made.vector3));
        Retype(made.all, "strings", ArrayOf(core.string));
        Retype(made.all, "items", ArrayOf(made.item));
        Retype(made.all, "points", ArrayOf(made.point));
        Retype(made.all, "textures", ArrayOf(made.texture));
        made.few = zarvik::ClassDef<SsFew>(game, "Game", "Few", behaviour)
                       .field("text", &SsFew::text)
                       .field("point", &SsFew::point)
                       .field("i32", &SsFew::i32)
                       .field("ints", &SsFew::ints)
                       .field("d", &SsFew::d)
                       .done();
        Retype(made.few, "ints", ArrayOf(core.int32));
        made.classes.engineObject = engineObject;
        made.classes.monoBehaviour = behaviour;
        made.classes.vector3 = made.vector3;
        return made;
    }();
    // Runs on each call, not just the first, so this fixture's core classes are the installed ones
    // on return even if another fixture has put its own in place since.
    SetCoreScriptingClasses(image.classes);
    script_field_test::LoadFixtureImages({"SsKovexEngine.dll", "SsGame.dll"});
    return image;
}

ZarvikString* Text(const std::string& text)
{
    // The length comes from the std::string, not from a terminator. Letters yields only a to z, so
    // each byte becomes one character of the managed string.
    return scripting_string_new_len(text.data(), static_cast<uint32_t>(text.size()));
}

template <class V>
ZarvikArray* ArrayOfValues(ZarvikClass* element, const std::vector<V>& values)
{
    // sizeof(V) serves as the element stride, so V must have exactly the layout of the element
    // class; the values are then copied in as one block.
    ZarvikArray* array = scripting_array_new(element, sizeof(V), static_cast<uint32_t>(values.size()));
    // An empty vector may return a null data pointer, and an empty array has no element 0 to point
    // at, so both are left alone for length 0.
    if (!values.empty())
        std::memcpy(scripting_array_element_ptr(array, 0, sizeof(V)), values.data(), values.size() * sizeof(V));
    return array;
}

// Text of each length from none to past two 16-character groups.
std::string Letters(int length, int seed)
{
    // The seed rotates the starting letter, so strings of equal length still differ between nearby
    // seeds: Letters(3, 25) is "zab". The seed must not be negative, or the remainder would step
    // below 'a'.
    std::string text;
    for (int i = 0; i < length; ++i)
        text += static_cast<char>('a' + (i + seed) % 26);
    return text;
}

SsPoint Point(int seed)
{
    const zarvik::Corlib& core = zarvik::corlib();
    // The vector is built with parentheses, meaning a count and a value; braces would make a
    // two-element list. For seed 7 the label is "hijklmn", ints is three sevens, the tag's code is
    // -7 and its name has length 7 % 7, which is 0.
    return SsPoint{seed, 0.25f * seed, Text(Letters(seed % 19, seed)),
                   ArrayOfValues<int32_t>(core.int32, std::vector<int32_t>(seed % 4, seed)),
                   SsTag{static_cast<int16_t>(-seed), Text(Letters(seed % 7, seed + 1))}};
}

SsItem* Item(int seed)
{
    auto* item = reinterpret_cast<SsItem*>(zarvik_object_new(Image().item));
    item->count = seed;
    // Lengths cycle through 0 to 4, so a seed divisible by 5 gives an empty label; Item(8) gets
    // "ijk".
    item->label = Text(Letters(seed % 5, seed));
    return item;
}

// Values of every field that depend on seed (string and array lengths too).
SsAll* Filled(int seed)
{
    const SsImage& image = Image();
    const zarvik::Corlib& core = zarvik::corlib();
    auto* o = reinterpret_cast<SsAll*>(zarvik_object_new(image.all));
    o->flag = (seed & 1) != 0;
    o->letter = static_cast<char16_t>(u'A' + seed);
    o->s8 = static_cast<int8_t>(-seed);
    // Starts in the upper half of the range, as u16, u32 and u64 do below, so a read that treated
    // the value as signed would produce a different number.
    o->u8 = static_cast<uint8_t>(200 + seed);
    o->s16 = static_cast<int16_t>(-300 * seed);
    o->u16 = static_cast<uint16_t>(60000 + seed);
    o->i32 = -123456 * seed;
    o->u32 = 4000000000u + seed;
    // Needs more than 32 bits for any seed but 0, so losing the upper half of the value would be
    // noticed.
    o->i64 = -(int64_t(1) << 40) * seed;
    o->u64 = (uint64_t(1) << 63) + seed;
    o->f = 1.5f * seed;
    o->d = -2.25 * seed;
    // The length is (seed * 3) % 41, so it moves by three per seed: 21, 24 and 27 letters for
    // seeds 7, 8 and 9, and 36 for seed 12.
    o->text = Text(Letters(seed * 3 % 41, seed));
    o->mood = seed % 3;
    o->position = SsVector3{1.0f * seed, 2.0f, 3.0f};
    // A seed divisible by 6 gives an empty array. The arrays below use other divisors, so for most
    // seeds their lengths differ from one another.
    o->ints = ArrayOfValues<int32_t>(core.int32, std::vector<int32_t>(seed % 6, -seed));
    o->bytes = ArrayOfValues<uint8_t>(core.byte, std::vector<uint8_t>(seed % 7, static_cast<uint8_t>(seed)));
    o->shorts = ArrayOfValues<int16_t>(core.int16, std::vector<int16_t>(seed % 5, static_cast<int16_t>(seed)));
    o->positions = ArrayOfValues<SsVector3>(image.vector3, std::vector<SsVector3>(seed % 3, SsVector3{1, 2, 3}));
    // Two slots are made and only the first is set, so the array also carries an element that was
    // never assigned a string.
    o->strings = scripting_array_new(core.string, sizeof(void*), 2);
    scripting_array_set_element(o->strings, 0, reinterpret_cast<ZarvikObject*>(Text(Letters(seed % 9, seed))));
    o->point = Point(seed);
    o->item = Item(seed + 1);
    o->items = scripting_array_new(image.item, sizeof(void*), 1);
    scripting_array_set_element(o->items, 0, Item(seed + 2));
    // Elements with different seeds differ in size in the stream: for seed 7 they are Point(10)
    // and Point(11), with two and three ints, so the second is found only if the first was
    // consumed exactly.
    o->points = ArrayOfValues<SsPoint>(image.point, {Point(seed + 3), Point(seed + 4)});
    // The slot is not filled, and the texture field is not assigned either, so both kinds of
    // reference are written without a target.
    o->textures = scripting_array_new(image.texture, sizeof(void*), 1);
    o->last = Text(Letters(seed * 5 % 37, seed + 2));
    return o;
}

SsFew* FilledFew(int seed)
{
    auto* o = reinterpret_cast<SsFew*>(zarvik_object_new(Image().few));
    o->text = Text(Letters(seed % 23, seed));
    o->point = Point(seed);
    o->i32 = seed;
    // The length is seed % 3, giving 1, 2 and 0 elements for the seeds 7, 8 and 9 that the first
    // test writes.
    o->ints = ArrayOfValues<int32_t>(zarvik::corlib().int32, std::vector<int32_t>(seed % 3, seed));
    o->d = seed * 0.5;
    return o;
}

dynamic_array<uint8_t> Written(ZarvikObject* object, ZarvikClass* klass)
{
    // Wraps the object for the shared WriteStream helper. Test input and the check after a read
    // both go through here, so their bytes can be compared directly.
    Managed managed{object, klass, nullptr};
    return WriteStream(managed);
}

// Where an object holds strings, arrays and class records (value records
// looked into), so that a read's keeping or replacing them can be seen.
void HeldPointers(const uint8_t* data, ZarvikClass* klass, int32_t adjust, std::vector<const void*>& out)
{
    std::vector<ScriptingFieldPtr> fields;
    scripting_class_get_fields(klass, fields);
    for (ScriptingFieldPtr field : fields)
    {
        // adjust is 0 for fields of the object itself. For a nested record it turns the record's
        // own field offsets into offsets from data.
        const int32_t offset = adjust + scripting_field_get_offset(field);
        const int32_t type = scripting_type_get_type(scripting_field_get_type(field));
        // Enums and Vector3 are not descended into; a Vector3 is three floats and holds no
        // pointer. Field offsets of a value class count from a boxed object, 16 bytes before its
        // data, hence the subtraction. With point at P, its label is reported at 24 and found at P
        // - 16 + 24, which is P + 8.
        ZarvikClass* fieldClass = scripting_class_from_type(scripting_field_get_type(field));
        // One entry is pushed per such field even when it is null, so the number and order of
        // entries depend on the class alone. Array elements are not looked into; changes there
        // show in the rewritten bytes.
        if (type == 14 || type == 18 || type == 29) // string, class, array
            out.push_back(*reinterpret_cast<const void* const*>(data + offset));
        else if (type == 17 && !scripting_class_is_enum(fieldClass) && fieldClass != Image().vector3)
            HeldPointers(data, fieldClass, offset - 16, out);
    }
}
std::vector<const void*> HeldPointers(ZarvikObject* object, ZarvikClass* klass)
{
    std::vector<const void*> out;
    // Goes from the class up to its root, so the class's own fields come first in the result. The
    // first test relies on this when it takes entry 0 as All's text.
    for (ZarvikClass* c = klass; c != nullptr; c = scripting_class_get_parent(c))
        HeldPointers(reinterpret_cast<const uint8_t*>(object), c, 0, out);
    return out;
}

// All that one read leaves behind to be observed. Two reads count as the same when every member
// matches, messages and their order included.
struct ReadOutcome
{
    // Comparing bytes instead of field values matters for corrupt input: a word of all ones in a
    // float is a NaN, which would not equal itself.
    std::vector<uint8_t> rewritten;
    // Per held pointer: 0 null, 1 kept, 2 another.
    std::vector<int> held;
    size_t end;
    bool error;
    std::vector<std::string> messages;

    bool operator==(const ReadOutcome&) const = default;
};

// Lets a failed EXPECT_EQ print something readable. It gives only the number of rewritten bytes,
// so two outcomes that print alike may still differ in their content.
std::ostream& operator<<(std::ostream& out, const ReadOutcome& outcome)
{
    out << "end " << outcome.end << (outcome.error ? " with error" : "") << ", " << outcome.rewritten.size()
        << " bytes rewritten, held";
    for (int kept : outcome.held)
        out << ' ' << kept;
    for (const std::string& message : outcome.messages)
        out << "\n  " << message;
    return out;
}

enum class Path
{
    kSteps,
    kCommands,
};

// Reads size bytes from start of bytes into each object in turn, by the
// steps (the read every stream read of the class takes) or by running the
// class's command list.
ReadOutcome Read(Path path, ZarvikClass* klass, const std::vector<ZarvikObject*>& objects,
                 const dynamic_array<uint8_t>& bytes, size_t start, size_t size)
{
    static MonoScriptCache* caches[2] = {};
    // One cache per class for the life of the process: slot 0 for All, slot 1 for any other class.
    // Read is therefore usable only with All and Few, since a third class would get Few's cache.
    MonoScriptCache*& cache = caches[klass == Image().all ? 0 : 1];
    if (cache == nullptr)
        cache = new MonoScriptCache(klass);
    SerializationCommandList commands;
    // Done before the log capture starts, as is creating the cache, so messages from this
    // preparation cannot enter the comparison.
    BuildSerializationCommandsForKey(klass, 0x0001, commands);

    // Taken before anything is read, as one flat list over the objects in order; the loop after
    // the read walks it in the same order.
    std::vector<const void*> before;
    for (ZarvikObject* object : objects)
        for (const void* held : HeldPointers(object, klass))
            before.push_back(held);
    LogCapture log;
    MemoryCacheReader source(bytes);
    StreamReadTransfer transfer;
    transfer.GetCachedReader().InitRead(source, start, size);
    // One transfer serves all objects, so each starts where the one before it stopped. An object
    // that consumes too much or too little disturbs the rest, and an error carries on to them.
    for (ZarvikObject* object : objects)
    {
        if (path == Path::kSteps)
        {
            TransferScriptingFields(transfer, object, klass, cache);
            continue;
        }
        // A new budget for each object, computed from the transfer as it stands when that object
        // begins.
        SerializationElementBudget budget{ScriptFields::StreamElementBudget(transfer), false};
        ScriptFields::RunList(commands, &transfer, ScriptingInstance{true, object, klass}, &budget);
    }
    ReadOutcome outcome;
    outcome.end = transfer.GetCachedReader().End();
    outcome.error = transfer.GetCachedReader().HasError();
    // Copied before the objects are written back below, so anything logged by writing is not
    // counted as a message of the read.
    outcome.messages = log.Messages();
    // Not reset between objects, because before is one flat list. The two stay in step since a
    // class yields the same number of entries whatever its values are.
    size_t i = 0;
    for (ZarvikObject* object : objects)
    {
        // The comma keeps the step of i inside the single-statement loop. A pointer that is null
        // now counts as 0 whatever it was before, and one that was null and is now set counts as
        // 2.
        for (const void* held : HeldPointers(object, klass))
            outcome.held.push_back(held == nullptr ? 0 : held == before[i] ? 1 : 2), ++i;
        const std::vector<uint8_t> rewritten = ToVector(Written(object, klass));
        outcome.rewritten.insert(outcome.rewritten.end(), rewritten.begin(), rewritten.end());
    }
    return outcome;
}

// The objects a read goes into: new ones, or ones holding seed's values;
// pinned while they live here (the collector does not scan native memory).
struct Targets
{
    Targets(ZarvikClass* klass, size_t count, int seed)
    {
        // Object i gets seed + i, the same progression the tests use for their written parts, so a
        // matching seed makes every target hold exactly what it is about to read.
        for (size_t i = 0; i < count; ++i)
        {
            if (seed < 0)
                objects.push_back(zarvik_object_new(klass));
            else if (klass == Image().all)
                objects.push_back(Filled(seed + static_cast<int>(i)));
            else
                objects.push_back(FilledFew(seed + static_cast<int>(i)));
            // Pinned before the next iteration allocates, since that allocation could start a
            // collection while the object is known only to the vector.
            pins.push_back(scripting_gchandle_new(objects.back()));
        }
    }
    ~Targets()
    {
        for (ScriptingGCHandle pin : pins)
            scripting_gchandle_free(pin);
    }
    // A copy would hold the same handles, and each would then be freed twice.
    Targets(const Targets&) = delete;
    Targets& operator=(const Targets&) = delete;

    std::vector<ZarvikObject*> objects;
    std::vector<ScriptingGCHandle> pins;
};

// Both paths on objects made alike; the steps' outcome, for more checks.
ReadOutcome ExpectSameRead(ZarvikClass* klass, size_t count, int heldSeed, const dynamic_array<uint8_t>& bytes,
                           size_t start, size_t size, const std::string& what)
{
    // Each path gets targets of its own, because a read overwrites them. The temporary lives until
    // the end of the full expression, so its pins cover the whole of Read, including the writing
    // back.
    const ReadOutcome steps = Read(Path::kSteps, klass, Targets(klass, count, heldSeed).objects, bytes, start, size);
    const ReadOutcome commands =
        Read(Path::kCommands, klass, Targets(klass, count, heldSeed).objects, bytes, start, size);
    // Non-fatal, so a loop over offsets or cuts goes on and reports each place that differs, with
    // what telling them apart.
    EXPECT_EQ(steps, commands) << what;
    return steps;
}

dynamic_array<uint8_t> Concatenated(const std::vector<dynamic_array<uint8_t>>& parts, size_t lead)
{
    dynamic_array<uint8_t> bytes;
    // The lead is filled with a non-zero value, so bytes taken from before the start would not
    // pass for zeros.
    bytes.resize_initialized(lead, 0xA5);
    for (const dynamic_array<uint8_t>& part : parts)
    {
        const size_t at = bytes.size();
        bytes.resize_initialized(at + part.size(), 0);
        // The data pointer is fetched after the resize, which may have moved the storage. Parts
        // follow each other without padding, so a later part reads back as written only if the
        // earlier ones end on the stream's alignment.
        std::memcpy(bytes.data() + at, part.data(), part.size());
    }
    return bytes;
}
} // namespace stream_steps_test

namespace sst = stream_steps_test;

TEST(ScriptFieldStreamSteps, ReadWhatTheCommandsReadIntoNewAndHeldObjects)
{
    const sst::SsImage& image = sst::Image();
    struct Case
    {
        const char* what;
        ZarvikClass* written;
        ZarvikClass* read;
        int heldSeed; // -1: new objects
        // Set where the data was written from the class that reads it. The rewritten bytes must
        // then equal the input; for the two cases across layouts only agreement between the paths
        // is required.
        bool sameValues;
    };
    // Read as written, into new objects and into objects holding the same
    // or other values; then across layouts, with fields missing from the
    // data (the read runs out and reports) and extra in it.
    const Case cases[] = {
        {"new objects", image.all, image.all, -1, true},
        {"holding the same values", image.all, image.all, 7, true},
        {"holding other values", image.all, image.all, 12, true},
        {"fields missing", image.few, image.all, 3, false},
        {"fields extra", image.all, image.few, -1, false},
    };
    for (const Case& c : cases)
    {
        std::vector<dynamic_array<uint8_t>> parts;
        std::vector<dynamic_array<uint8_t>> expected;
        // The objects use seeds 7, 8 and 9. Targets with held seed 7 thus hold the same values
        // part by part, while held seed 12 gives 12, 13 and 14, with text of other lengths.
        for (int seed = 7; seed < 10; ++seed)
            parts.push_back(c.written == image.all ? sst::Written(sst::Filled(seed), image.all)
                                                   : sst::Written(sst::FilledFew(seed), image.few));
        const dynamic_array<uint8_t> bytes = sst::Concatenated(parts, 0);
        const sst::ReadOutcome outcome =
            sst::ExpectSameRead(c.read, parts.size(), c.heldSeed, bytes, 0, bytes.size(), c.what);
        if (c.sameValues)
        {
            EXPECT_EQ(outcome.rewritten, ToVector(bytes)) << c.what;
            EXPECT_FALSE(outcome.error) << c.what;
        }
    }
    // The values were read, not left: the held strings equal to the stored
    // ones were kept.
    const dynamic_array<uint8_t> bytes = sst::Written(sst::Filled(7), image.all);
    const sst::ReadOutcome same =
        sst::Read(sst::Path::kSteps, image.all, sst::Targets(image.all, 1, 7).objects, bytes, 0, bytes.size());
    // Entry 0 is text, the first string, array or class field of All, and 1 means the pointer did
    // not change. Matching bytes alone would not show this, since a new string with equal content
    // is written the same way.
    EXPECT_EQ(same.held[0], 1) << "text";
}

TEST(ScriptFieldStreamSteps, EveryFieldCutByABlockEndAtEveryOffset)
{
    const sst::SsImage& image = sst::Image();
    const std::vector<dynamic_array<uint8_t>> parts = {sst::Written(sst::Filled(1), image.all),
                                                       sst::Written(sst::Filled(2), image.all)};
    // The start passes through every position within a block, so each field boundary meets a block
    // end for some lead. The objects are read one after the other, so the second is shifted too.
    for (size_t lead = 0; lead < kMemoryCacheBlockSize + 8; ++lead)
    {
        const dynamic_array<uint8_t> bytes = sst::Concatenated(parts, lead);
        // Held seed 1 makes the targets equal to the two parts, so held strings and arrays are
        // also matched against data that is split by a block end.
        for (int held : {-1, 1})
        {
            const std::string what = "lead " + std::to_string(lead) + " held " + std::to_string(held);
            const sst::ReadOutcome outcome =
                sst::ExpectSameRead(image.all, parts.size(), held, bytes, lead, bytes.size() - lead, what);
            // Alignment counts from the source's start: a lead of a
            // multiple of 4 keeps the layout the bytes were written in.
            if (lead % 4 == 0)
            {
                EXPECT_FALSE(outcome.error) << what;
                // Compared with the parts joined without a lead, because the rewritten bytes start
                // at 0. At other leads padding falls elsewhere and fields may be read differently,
                // so only agreement between the paths counts.
                EXPECT_EQ(outcome.rewritten, ToVector(sst::Concatenated(parts, 0))) << what;
            }
        }
    }
}

TEST(ScriptFieldStreamSteps, TruncatedDataIsReportedAsTheCommandsReportIt)
{
    const sst::SsImage& image = sst::Image();
    const dynamic_array<uint8_t> bytes = sst::Written(sst::Filled(5), image.all);
    // Stops short of the full size, where the read would succeed. The whole buffer is passed each
    // time and only the size is cut, so a read that ignored the limit would find the real values
    // and fail the error check.
    for (size_t size = 0; size < bytes.size(); ++size)
    {
        for (int held : {-1, 5})
        {
            const std::string what = "cut at " + std::to_string(size) + " held " + std::to_string(held);
            const sst::ReadOutcome outcome = sst::ExpectSameRead(image.all, 1, held, bytes, 0, size, what);
            EXPECT_TRUE(outcome.error) << what;
            EXPECT_GE(outcome.messages.size(), 1u) << what;
            for (const std::string& message : outcome.messages)
                EXPECT_NE(message.find(kCorruptedMessage), std::string::npos) << what << ": " << message;
        }
    }
}

TEST(ScriptFieldStreamSteps, CorruptWordsReadAsTheCommandsReadThem)
{
    const sst::SsImage& image = sst::Image();
    const dynamic_array<uint8_t> written = sst::Written(sst::Filled(4), image.all);
    // Counts and lengths beyond the data, negative ones, and small ones
    // that shift everything after them.
    for (uint32_t word : {0x7FFFFFF0u, 0xFFFFFFFFu, 3u})
    {
        // Replaces one aligned word at a time, in a fresh copy, whether it belongs to a number, a
        // count, a length or text. Many results are valid data, so no error is demanded, only the
        // same outcome on both paths.
        for (size_t at = 0; at + 4 <= written.size(); at += 4)
        {
            dynamic_array<uint8_t> bytes = written;
            std::memcpy(bytes.data() + at, &word, 4);
            for (int held : {-1, 4})
                sst::ExpectSameRead(image.all, 1, held, bytes, 0, bytes.size(),
                                    "word " + std::to_string(word) + " at " + std::to_string(at) + " held " +
                                        std::to_string(held));
        }
    }
}

// The comparison that keeps held strings: against a plain reference for
// every length across the 4-, 8- and 16-character groups, with a difference,
// a zero or a non-ASCII byte at every place, and lengths that differ.
TEST(ScriptFieldStreamSteps, HeldStringComparisonAtEveryLengthAndPlace)
{
    // Called for its effect: the domain must be initialised before Text can create a string.
    sst::Image();
    const auto reference = [](ZarvikString* held, const std::string& bytes)
    {
        // The held length is in characters and the probe's in bytes. They can be compared because
        // any byte that is not ASCII makes the answer false further down.
        if (held == nullptr || held->length != static_cast<int32_t>(bytes.size()))
            return false;
        for (size_t i = 0; i < bytes.size(); ++i)
        {
            // Plain char may be signed, in which case 0xC3 would be negative and the test against
            // 0x80 would miss it.
            const auto byte = static_cast<unsigned char>(bytes[i]);
            if (byte == 0 || byte >= 0x80 || held->chars[i] != byte)
                return false;
        }
        return true;
    };
    for (int length = 0; length <= 40; ++length)
    {
        const std::string text = sst::Letters(length, length);
        ZarvikString* held = sst::Text(text);
        // Equal, one longer and one shorter. For length 0 the last is again the empty string,
        // which has to match.
        std::vector<std::string> probes = {text, text + "x", text.substr(0, text.empty() ? 0 : text.size() - 1)};
        for (int at = 0; at < length; ++at)
            for (char replaced : {'#', '\0', '\xC3'})
            {
                // '#' does not occur in what Letters produces, so this always makes a real
                // difference. The probe with a zero byte keeps its full length, because
                // std::string and the size passed on do not stop at a terminator.
                std::string probe = text;
                probe[at] = replaced;
                probes.push_back(probe);
            }
        for (const std::string& probe : probes)
            EXPECT_EQ(ScriptFields::ManagedStringEquals(held, probe.data(), probe.size()), reference(held, probe))
                << "length " << length << " probe '" << probe << "'";
        // A null string never matches, not even empty text at length 0, so null and empty stay
        // distinct.
        EXPECT_FALSE(ScriptFields::ManagedStringEquals(nullptr, text.data(), text.size()));
    }
}
