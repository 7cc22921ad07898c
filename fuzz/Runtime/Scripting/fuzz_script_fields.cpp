// Feeds arbitrary bytes to the readers of script fields: the stream read,
// the byte-swapped stream read and the safe read (through the class's own
// tree) of a managed class with a field of every role. Bad data must come
// out as reported errors, never as a crash, a read outside the data, a huge
// managed allocation or work out of proportion to the input.
#include <cstdarg>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <vector>

#include "Runtime/Core/Log/Log.h"
#include "Runtime/IMGUI/IMGUIModule.h"
#include "Runtime/Core/Modules/EngineModuleInterfaces.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/Serialization/ScriptFieldSerialization.h"
#include "Runtime/Serialize/SafeReadTables.h"
#include "Runtime/Serialize/SerializeTraitsCurves.h"
#include "Runtime/IMGUI/SerializeTraitsGUIStyle.h"
#include "platform/zarvik/ClassDef.h"
#include "tests/Runtime/Scripting/ScriptFieldTestSupport.h"
#include "tests/support/Serialize/SerializeTestSupport.h"
#include "fuzz/support/QuietConsole.h"

namespace
{
using script_field_test::ArrayOf;
using script_field_test::Managed;
using script_field_test::Retype;

// Set on Point, Item, Empty and Group, the classes of namespace Game that are neither an enum nor
// derived from Object. Vector3, the list and the wrappers are registered without it.
constexpr uint32_t kSerializableClass = 0x2000;

// The structs from here on are the memory layout of managed objects: RegisterClasses hands their
// member pointers to ClassDef, so a member added, removed or retyped here needs the same change
// there.
struct FzEngineObject : ZarvikObject
{
    int32_t m_InstanceID;
    static inline ZarvikClass* zarvik_class;
};
// Without a ZarvikObject base this is a plain value: FzEveryRole holds its point inline, where an
// FzItem is held through a pointer.
struct FzPoint
{
    int32_t x;
    float y;
    static inline ZarvikClass* zarvik_class;
};
struct FzVector3
{
    float x, y, z;
    static inline ZarvikClass* zarvik_class;
};
struct FzItem : ZarvikObject
{
    int32_t count;
    ZarvikString* label;
    // The class refers to itself, so a walk that follows field types alone finds no end here.
    FzItem* next;
    static inline ZarvikClass* zarvik_class;
};
// Registered under the name of the generic list, with _items retyped to an array of int32, so it
// stands for a list of integers. _size is kept apart from the length of the array.
struct FzList : ZarvikObject
{
    ZarvikArray* _items;
    int32_t _size;
    int32_t _version;
    static inline ZarvikClass* zarvik_class;
};
// Records that store no bytes, in arrays nested in an array: the cheap way
// to multiply work.
struct FzEmpty : ZarvikObject
{
    static inline ZarvikClass* zarvik_class;
};
// EveryRole has an array of these, which gives two levels of counts. A thousand groups of a
// thousand empty records are a million records, though only the counts take up input.
struct FzGroup : ZarvikObject
{
    ZarvikArray* items;
    static inline ZarvikClass* zarvik_class;
};
// The managed side of a native record: the object itself holds just the pointer, which FzConstruct
// fills from the pool of V and FzFinalize gives back.
template <class V>
struct FzWrapper : ZarvikObject
{
    void* m_Ptr;
    static inline ZarvikClass* zarvik_class;
};
// Derives from FzEngineObject, as the class is registered with Object as its parent. A ZarvikArray
// pointer does not tell its element class; RegisterClasses supplies that by Retype, so a new array
// member needs both a field line and a Retype line.
struct FzEveryRole : FzEngineObject
{
    bool flag;
    char16_t letter;
    int64_t wide;
    double number;
    ZarvikString* text;
    // A plain integer in memory; its registered type is changed to the enum Mood.
    int32_t mood;
    ZarvikArray* ints;
    ZarvikArray* bytes;
    ZarvikArray* strings;
    FzPoint point;
    ZarvikArray* points;
    FzItem* item;
    ZarvikArray* items;
    FzEngineObject* reference;
    ZarvikArray* references;
    FzList* list;
    FzVector3 position;
    ZarvikArray* positions;
    FzWrapper<AnimationCurve>* curve;
    FzWrapper<Gradient>* gradient;
    ZarvikArray* offsets;
    FzWrapper<GUIStyle>* style;
    ZarvikArray* styles;
    ZarvikArray* groups;
    static inline ZarvikClass* zarvik_class;
};

// A wrapper owns its native record from construction to finalisation. The
// records come from a pool that the leak checker can see (it does not scan
// the managed heap, where the wrappers keep their pointers).
template <class V>
struct FzRecordPool
{
    // Guards both lists, so that wrappers may be constructed and finalised on different threads.
    std::mutex mutex;
    // Owns the records and never shrinks. It grows only when no unused record is left, so its size
    // is the largest number that were in use at once.
    std::vector<std::unique_ptr<V>> records;
    // Borrowed pointers into records. They stay valid when that vector grows, because growing
    // moves the unique_ptrs and not what they point to.
    std::vector<V*> unused;

    static FzRecordPool& Get()
    {
        // A static of a template's member, hence one separate pool for each V.
        static FzRecordPool pool;
        return pool;
    }
};

template <class V>
void FzConstruct(FzWrapper<V>* self, const ZarvikMethod*)
{
    FzRecordPool<V>& pool = FzRecordPool<V>::Get();
    std::lock_guard<std::mutex> lock(pool.mutex);
    V* record;
    if (pool.unused.empty())
    {
        pool.records.push_back(std::make_unique<V>());
        record = pool.records.back().get();
    }
    else
    {
        // Takes the record returned last and resets it to a default V, so that values read for an
        // earlier input do not show up in a new wrapper.
        record = pool.unused.back();
        pool.unused.pop_back();
        *record = V();
    }
    self->m_Ptr = record;
}
// Puts the record back without destroying it; its contents stay until FzConstruct resets them.
// This must happen once per wrapper: a pointer listed twice would later be given to two wrappers
// at the same time.
template <class V>
void FzFinalize(FzWrapper<V>* self, const ZarvikMethod*)
{
    FzRecordPool<V>& pool = FzRecordPool<V>::Get();
    std::lock_guard<std::mutex> lock(pool.mutex);
    pool.unused.push_back(static_cast<V*>(self->m_Ptr));
}

template <class V>
ZarvikClass* RegisterWrapper(ZarvikImage* image, const char* name)
{
    return zarvik::ClassDef<FzWrapper<V>>(image, "KovexEngine", name)
        .field("m_Ptr", &FzWrapper<V>::m_Ptr, kZarvikFieldPrivate)
        .template method<&FzConstruct<V>>(".ctor")
        .template virtual_method<&FzFinalize<V>>("Finalize")
        .done();
}

// Answers for the GUIStyle class, which is not among the classes set in CoreScriptingClasses.
class FzIMGUI : public IIMGUI
{
public:
    ScriptingClassPtr GetGUIStyleClass() override { return FzWrapper<GUIStyle>::zarvik_class; }
};

// Order matters: the domain is initialised first, element classes exist before ArrayOf names them,
// and Object is registered before EveryRole takes it as parent. Returns the EveryRole class.
ZarvikClass* RegisterClasses()
{
    zarvik_init("Script Field Fuzz Domain");
    const zarvik::Corlib& core = zarvik::corlib();
    ZarvikImage* engine = zarvik::register_image("FzKovexEngine.dll");
    ZarvikClass* engineObject = zarvik::ClassDef<FzEngineObject>(engine, "KovexEngine", "Object")
                                    .field("m_InstanceID", &FzEngineObject::m_InstanceID, 1)
                                    .done();
    ZarvikClass* vector3 = zarvik::ClassDef<FzVector3>(engine, "KovexEngine", "Vector3")
                               .field("x", &FzVector3::x)
                               .field("y", &FzVector3::y)
                               .field("z", &FzVector3::z)
                               .done();
    ZarvikClass* point = zarvik::ClassDef<FzPoint>(engine, "Game", "Point")
                             .field("x", &FzPoint::x)
                             .field("y", &FzPoint::y)
                             .flags(kSerializableClass)
                             .done();
    ZarvikClass* item = zarvik::ClassDef<FzItem>(engine, "Game", "Item")
                            .field("count", &FzItem::count)
                            .field("label", &FzItem::label)
                            .field("next", &FzItem::next)
                            .flags(kSerializableClass)
                            .done();
    ZarvikClass* empty = zarvik::ClassDef<FzEmpty>(engine, "Game", "Empty").flags(kSerializableClass).done();
    ZarvikClass* group = zarvik::ClassDef<FzGroup>(engine, "Game", "Group")
                             .field("items", &FzGroup::items)
                             .flags(kSerializableClass)
                             .done();
    // The member is declared as a bare ZarvikArray, so its element class has to be given here.
    Retype(group, "items", ArrayOf(empty));
    ZarvikClass* list = zarvik::ClassDef<FzList>(zarvik_get_corlib(), "System.Collections.Generic", "List`1")
                            .field("_items", &FzList::_items, 1)
                            .field("_size", &FzList::_size, 1)
                            .field("_version", &FzList::_version, 1)
                            .done();
    Retype(list, "_items", ArrayOf(core.int32));
    ZarvikClass* mood = zarvik::register_enum(engine, "Game", "Mood", core.int32);
    ZarvikClass* curve = RegisterWrapper<AnimationCurve>(engine, "AnimationCurve");
    ZarvikClass* gradient = RegisterWrapper<Gradient>(engine, "Gradient");
    ZarvikClass* offset = RegisterWrapper<RectOffset>(engine, "RectOffset");
    ZarvikClass* style = RegisterWrapper<GUIStyle>(engine, "GUIStyle");

    ZarvikClass* every = zarvik::ClassDef<FzEveryRole>(engine, "Game", "EveryRole", engineObject)
                             .field("flag", &FzEveryRole::flag)
                             .field("letter", &FzEveryRole::letter)
                             .field("wide", &FzEveryRole::wide)
                             .field("number", &FzEveryRole::number)
                             .field("text", &FzEveryRole::text)
                             .field("mood", &FzEveryRole::mood)
                             .field("ints", &FzEveryRole::ints)
                             .field("bytes", &FzEveryRole::bytes)
                             .field("strings", &FzEveryRole::strings)
                             .field("point", &FzEveryRole::point)
                             .field("points", &FzEveryRole::points)
                             .field("item", &FzEveryRole::item)
                             .field("items", &FzEveryRole::items)
                             .field("reference", &FzEveryRole::reference)
                             .field("references", &FzEveryRole::references)
                             .field("list", &FzEveryRole::list)
                             .field("position", &FzEveryRole::position)
                             .field("positions", &FzEveryRole::positions)
                             .field("curve", &FzEveryRole::curve)
                             .field("gradient", &FzEveryRole::gradient)
                             .field("offsets", &FzEveryRole::offsets)
                             .field("style", &FzEveryRole::style)
                             .field("styles", &FzEveryRole::styles)
                             .field("groups", &FzEveryRole::groups)
                             .done();
    Retype(every, "mood", mood);
    Retype(every, "ints", ArrayOf(core.int32));
    Retype(every, "bytes", ArrayOf(core.byte));
    Retype(every, "strings", ArrayOf(core.string));
    Retype(every, "points", ArrayOf(point));
    Retype(every, "items", ArrayOf(item));
    Retype(every, "references", ArrayOf(engineObject));
    Retype(every, "positions", ArrayOf(vector3));
    Retype(every, "offsets", ArrayOf(offset));
    Retype(every, "styles", ArrayOf(style));
    Retype(every, "groups", ArrayOf(group));

    CoreScriptingClasses classes;
    classes.engineObject = engineObject;
    classes.vector3 = vector3;
    classes.animationCurve = curve;
    classes.gradient = gradient;
    classes.rectOffset = offset;
    SetCoreScriptingClasses(classes);
    // Static because its address is passed on and has to outlive this function.
    static FzIMGUI imgui;
    SetIIMGUI(&imgui);
    return every;
}

// Set once at initialisation, before the first call of OwnTree, which builds its tree from it.
ZarvikClass* g_EveryRole = nullptr;

// Describes EveryRole by building a type tree from a fresh object. The tree is built on the first
// call and shared by later ones.
const TypeTree& OwnTree()
{
    static const TypeTree tree = []
    {
        Managed describe{zarvik_object_new(g_EveryRole), g_EveryRole};
        TypeTree generated;
        BuildTypeTree(describe, generated);
        return generated;
    }();
    return tree;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz_support::SilenceConsole();
    RegisterSafeReadConversions();
    g_EveryRole = RegisterClasses();
    // Builds the static tree now, so that its cost does not fall on the first input that takes the
    // safe read.
    OwnTree();
    return 0;
}

// Byte 0 picks the reader by its remainder and the rest is the data: 5 gives 5 % 3 = 2, the safe
// read. An input of one byte still runs a reader, on empty data.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    dynamic_array<uint8_t> bytes;
    bytes.assign(data + 1, data + size);
    // A new object for each input, so no field keeps a value from the one before.
    Managed into{zarvik_object_new(g_EveryRole), g_EveryRole};
    // Where the reader stopped. With 5 bytes of data, aligning to 4 may carry it to 8, which is
    // just the 5 + 3 allowed below; 9 would abort.
    size_t end = 0;
    switch (data[0] % 3)
    {
    case 0:
        end = ReadStream(into, bytes);
        break;
    case 1:
        end = ReadStreamSwapped(into, bytes);
        break;
    default:
        // The tree matches the class exactly, so here the input varies the stored values and not
        // the layout they are read by.
        end = SafeRead(into, OwnTree(), bytes);
        break;
    }
    // A reader never moves past its data, but for the padding of a last Align.
    if (end > bytes.size() + 3)
        abort();
    return 0;
}
