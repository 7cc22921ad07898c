// 10,000 objects of a class with 20 mixed fields (eight int32, four float,
// two double, two bool, two strings, an int array and a Vector3), stream-
// read from one buffer: as a script class through the read steps made from
// its cached command list into managed objects ("ours"), and as an engine
// class through its compiled Transfer into native objects ("engine"). Both
// read the same bytes. The re-read reads into objects that already hold the
// same strings and arrays; the first load reads into new objects, so both
// sides allocate every string and array.
//
// After each side's timed reads, every object of its last read must hold the
// values the buffer was written from and the read must have ended at the
// buffer's end, or that side fails. Before the last re-read (outside the
// timing) every number and array element the objects hold is overwritten,
// so that a re-read that skipped a field cannot pass on the previous one.
//
// The goal is ours at the engine's throughput on the re-read (1.0x). It is
// not reached: ours reads at about 0.89x. What bounds it, from profiles:
// ours runs six steps an object through one loop and a switch where the
// engine's Transfer is straight-line code; each held string is compared
// with the text read, a load from the string's own memory that mostly
// misses the cache and that the comparison waits on, where the engine's
// copy into its buffer is stores that do not wait (the loop with these
// comparisons is two thirds of our time); about half the objects cross a
// 256-byte block end, and a span or string cut by it goes through the
// reader's out-of-line read across blocks (with the block locks, which the
// engine pays too, a sixth of our time); and an object's read passes two
// calls (the script-field transfer and its steps, a tenth) the engine does
// not.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

#include "Runtime/Core/Strings/EngineString.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/MonoScriptCache.h"
#include "Runtime/Scripting/Serialization/ScriptFieldSerialization.h"
#include "Runtime/Serialize/MemoryCacheReader.h"
#include "Runtime/Serialize/SerializeTraitsMath.h"
#include "Runtime/Serialize/StreamReadTransfer.h"
#include "Runtime/Serialize/StreamWriteTransfer.h"
#include "bench/support/LastIteration.h"
#include "bench/support/RatioReporter.h"
#include "platform/zarvik/ClassDef.h"
#include "platform/zarvik/StringText.h"
#include "tests/Runtime/Scripting/ScriptFieldTestSupport.h"

namespace
{
using script_field_test::ArrayOf;
using script_field_test::Managed;
using script_field_test::Retype;

constexpr int kObjectCount = 10000;

struct BenchVector3
{
    float x, y, z;
    static inline ZarvikClass* zarvik_class;
};
struct BenchScript : ZarvikObject
{
    int32_t a0, a1, a2, a3, a4, a5, a6, a7;
    float f0, f1, f2, f3;
    double d0, d1;
    bool b0, b1;
    ZarvikString* s0;
    ZarvikString* s1;
    ZarvikArray* ints;
    BenchVector3 position;
    static inline ZarvikClass* zarvik_class;
};

// The engine class: the same fields in the same stream layout (the script
// serializer aligns after every bool).
struct EngineObject
{
    int32_t a0 = 0, a1 = 0, a2 = 0, a3 = 0, a4 = 0, a5 = 0, a6 = 0, a7 = 0;
    float f0 = 0, f1 = 0, f2 = 0, f3 = 0;
    double d0 = 0, d1 = 0;
    bool b0 = false, b1 = false;
    EngineString s0, s1;
    dynamic_array<int32_t> ints;
    Vector3f position;

    static const char* GetTypeString() { return "EngineObject"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(a0);
        TRANSFER(a1);
        TRANSFER(a2);
        TRANSFER(a3);
        TRANSFER(a4);
        TRANSFER(a5);
        TRANSFER(a6);
        TRANSFER(a7);
        TRANSFER(f0);
        TRANSFER(f1);
        TRANSFER(f2);
        TRANSFER(f3);
        TRANSFER(d0);
        TRANSFER(d1);
        TRANSFER(b0);
        transfer.Align();
        TRANSFER(b1);
        transfer.Align();
        TRANSFER(s0);
        TRANSFER(s1);
        TRANSFER(ints);
        TRANSFER(position);
    }
};

ZarvikClass* ScriptClass()
{
    static ZarvikClass* klass = []
    {
        zarvik_init("Script Field Bench Domain");
        ZarvikImage* image = zarvik::register_image("BenchGame.dll");
        ZarvikClass* vector3 = zarvik::ClassDef<BenchVector3>(image, "KovexEngine", "Vector3")
                                   .field("x", &BenchVector3::x)
                                   .field("y", &BenchVector3::y)
                                   .field("z", &BenchVector3::z)
                                   .done();
        ZarvikClass* script = zarvik::ClassDef<BenchScript>(image, "Game", "Script")
                                  .field("a0", &BenchScript::a0)
                                  .field("a1", &BenchScript::a1)
                                  .field("a2", &BenchScript::a2)
                                  .field("a3", &BenchScript::a3)
                                  .field("a4", &BenchScript::a4)
                                  .field("a5", &BenchScript::a5)
                                  .field("a6", &BenchScript::a6)
                                  .field("a7", &BenchScript::a7)
                                  .field("f0", &BenchScript::f0)
                                  .field("f1", &BenchScript::f1)
                                  .field("f2", &BenchScript::f2)
                                  .field("f3", &BenchScript::f3)
                                  .field("d0", &BenchScript::d0)
                                  .field("d1", &BenchScript::d1)
                                  .field("b0", &BenchScript::b0)
                                  .field("b1", &BenchScript::b1)
                                  .field("s0", &BenchScript::s0)
                                  .field("s1", &BenchScript::s1)
                                  .field("ints", &BenchScript::ints)
                                  .field("position", &BenchScript::position)
                                  .done();
        Retype(script, "ints", ArrayOf(zarvik::corlib().int32));
        CoreScriptingClasses classes;
        classes.vector3 = vector3;
        SetCoreScriptingClasses(classes);
        return script;
    }();
    return klass;
}

// Object i of the buffer: the fields not set stay zero.
EngineObject WrittenObject(int i)
{
    EngineObject object;
    object.a0 = i;
    object.a7 = -i;
    object.f2 = float(i) * 0.5f;
    object.d1 = double(i) / 3;
    object.b1 = (i & 1) != 0;
    object.s0 = "name";
    object.s1 = "a somewhat longer label";
    const int32_t ints[] = {i, i + 1, i + 2};
    object.ints.assign(ints, ints + 3);
    object.position = Vector3f(float(i), 1, 2);
    return object;
}

const dynamic_array<uint8_t>& Stream()
{
    static const dynamic_array<uint8_t> bytes = []
    {
        dynamic_array<uint8_t> out;
        MemoryCacheWriter sink(out);
        StreamWriteTransfer writer;
        writer.GetCachedWriter().InitWrite(sink);
        for (int i = 0; i < kObjectCount; ++i)
        {
            EngineObject object = WrittenObject(i);
            writer.Transfer(object, "Base");
        }
        writer.GetCachedWriter().CompleteWriting();
        return out;
    }();
    return bytes;
}

MonoScriptCache& Cache()
{
    static MonoScriptCache cache(ScriptClass());
    return cache;
}

// The script class must read and write exactly the engine class's bytes,
// or the comparison means nothing.
void CheckSameLayout()
{
    EngineObject first;
    {
        MemoryCacheReader source(Stream());
        StreamReadTransfer reader;
        reader.GetCachedReader().InitRead(source, 0, Stream().size());
        reader.Transfer(first, "Base");
    }
    auto* script = reinterpret_cast<BenchScript*>(zarvik_object_new(ScriptClass()));
    Managed managed{script, ScriptClass(), &Cache()};
    MemoryCacheReader source(Stream());
    StreamReadTransfer reader;
    reader.GetCachedReader().InitRead(source, 0, Stream().size());
    reader.Transfer(managed, "Base");
    const size_t scriptEnd = reader.GetCachedReader().End();
    dynamic_array<uint8_t> rewritten;
    MemoryCacheWriter sink(rewritten);
    StreamWriteTransfer writer;
    writer.GetCachedWriter().InitWrite(sink);
    writer.Transfer(first, "Base");
    writer.GetCachedWriter().CompleteWriting();
    if (scriptEnd != rewritten.size() || script->a0 != 0 || script->position.x != 0 || script->ints == nullptr ||
        scripting_array_length(script->ints) != 3)
        abort();
}

// The fields both classes share, as one reads them from the other.
struct Fields
{
    int32_t a[8];
    float f[4];
    double d[2];
    bool b[2];
    std::string s[2];
    std::vector<int32_t> ints;
    float position[3];
    bool operator==(const Fields&) const = default;
};

Fields FieldsOf(const EngineObject& o)
{
    return Fields{{o.a0, o.a1, o.a2, o.a3, o.a4, o.a5, o.a6, o.a7},
                  {o.f0, o.f1, o.f2, o.f3},
                  {o.d0, o.d1},
                  {o.b0, o.b1},
                  {o.s0.c_str(), o.s1.c_str()},
                  std::vector<int32_t>(o.ints.begin(), o.ints.end()),
                  {o.position.x, o.position.y, o.position.z}};
}

Fields FieldsOf(const BenchScript& o)
{
    std::vector<int32_t> ints;
    for (uint32_t k = 0; o.ints != nullptr && k < scripting_array_length(o.ints); ++k)
        ints.push_back(reinterpret_cast<const int32_t*>(zarvik_array_data(o.ints))[k]);
    return Fields{{o.a0, o.a1, o.a2, o.a3, o.a4, o.a5, o.a6, o.a7},
                  {o.f0, o.f1, o.f2, o.f3},
                  {o.d0, o.d1},
                  {o.b0, o.b1},
                  {zarvik::Utf8Of(o.s0), zarvik::Utf8Of(o.s1)},
                  ints,
                  {o.position.x, o.position.y, o.position.z}};
}

// Every number and array element changed, the strings and arrays kept.
template <class Object>
void SpoilNumbers(Object& o)
{
    o.a0 = o.a1 = o.a2 = o.a3 = o.a4 = o.a5 = o.a6 = o.a7 = -7;
    o.f0 = o.f1 = o.f2 = o.f3 = -7;
    o.d0 = o.d1 = -7;
    o.b0 = !o.b0;
    o.b1 = !o.b1;
}

void Spoil(EngineObject& o)
{
    SpoilNumbers(o);
    o.position = Vector3f(-7, -7, -7);
    for (int32_t& element : o.ints)
        element = -7;
}

void Spoil(BenchScript& o)
{
    SpoilNumbers(o);
    o.position = BenchVector3{-7, -7, -7};
    for (uint32_t k = 0; o.ints != nullptr && k < scripting_array_length(o.ints); ++k)
        reinterpret_cast<int32_t*>(zarvik_array_data(o.ints))[k] = -7;
}

// What is wrong with the last timed read, or null: it must have ended at
// the buffer's end, and objectAt(i) hold, for every i, the fields object i
// was written with. (The state is told after the timing resumes: it takes
// no error while paused.)
template <class ObjectAt>
const char* LastReadError(bool wholeBuffer, ObjectAt&& objectAt)
{
    if (!wholeBuffer)
        return "the last timed read did not end at the buffer's end";
    for (int i = 0; i < kObjectCount; ++i)
        if (!(FieldsOf(objectAt(i)) == FieldsOf(WrittenObject(i))))
        {
            std::printf("object %d of the last timed read holds other values than were written\n", i);
            return "an object of the last timed read differs from the one written";
        }
    return nullptr;
}

// In the last of a side's first loads (counted by done), its objects checked
// with LastReadError outside the timing.
template <class ObjectAt>
void CheckLastFirstLoad(benchmark::State& state, benchmark::IterationCount& done, bool wholeBuffer, ObjectAt&& objectAt)
{
    if (++done != state.max_iterations)
        return;
    state.PauseTiming();
    const char* error = LastReadError(wholeBuffer, objectAt);
    state.ResumeTiming();
    if (error != nullptr)
        state.SkipWithError(error);
}

// One stream read of the whole buffer, the objects read by readObjects;
// whether it ended at the buffer's end.
template <class ReadObjects>
bool ReadAll(const dynamic_array<uint8_t>& bytes, ReadObjects&& readObjects)
{
    MemoryCacheReader source(bytes);
    StreamReadTransfer reader;
    reader.GetCachedReader().InitRead(source, 0, bytes.size());
    readObjects(reader);
    const size_t end = reader.GetCachedReader().End();
    benchmark::DoNotOptimize(end);
    return end == bytes.size();
}

// One side's re-read: the same objects read again each iteration, every
// number in them changed before the last (outside the timing);
// objectOf(element) is the object an element reads into.
template <class Element, class ObjectOf>
void ReadAgain(benchmark::State& state, std::vector<Element>& objects, ObjectOf&& objectOf)
{
    const dynamic_array<uint8_t>& bytes = Stream();
    bool wholeBuffer = false;
    RunSpoilingBeforeLast(
        state,
        [&]
        {
            wholeBuffer = ReadAll(bytes,
                                  [&](StreamReadTransfer& reader)
                                  {
                                      for (Element& object : objects)
                                          reader.Transfer(object, "Base");
                                  });
        },
        [&]
        {
            for (Element& object : objects)
                Spoil(objectOf(object));
        });
    state.SetItemsProcessed(int64_t(state.iterations()) * kObjectCount);
    if (const char* error = LastReadError(
            wholeBuffer, [&](int i) -> const auto& { return objectOf(objects[size_t(i)]); }))
        state.SkipWithError(error);
}

void ScriptRead(benchmark::State& state)
{
    CheckSameLayout();
    std::vector<Managed> objects;
    std::vector<ScriptingGCHandle> pins; // native memory is not scanned by the collector
    for (int i = 0; i < kObjectCount; ++i)
    {
        objects.push_back(Managed{zarvik_object_new(ScriptClass()), ScriptClass(), &Cache()});
        pins.push_back(scripting_gchandle_new(objects.back().object));
    }
    ReadAgain(state, objects,
              [](Managed& object) -> BenchScript& { return *static_cast<BenchScript*>(object.object); });
    for (ScriptingGCHandle pin : pins)
        scripting_gchandle_free(pin);
}

// New objects each round, kept by one managed array (the collector does
// not scan native memory) that one handle holds.
void ScriptFirstLoad(benchmark::State& state)
{
    const dynamic_array<uint8_t>& bytes = Stream();
    ZarvikClass* klass = ScriptClass();
    benchmark::IterationCount done = 0;
    for (auto _ : state)
    {
        ZarvikArray* objects = zarvik_array_new(zarvik::corlib().object, kObjectCount);
        const ScriptingGCHandle pin = scripting_gchandle_new(reinterpret_cast<ZarvikObject*>(objects));
        const bool wholeBuffer = ReadAll(bytes,
                                         [&](StreamReadTransfer& reader)
                                         {
                                             for (int i = 0; i < kObjectCount; ++i)
                                             {
                                                 ZarvikObject* object = zarvik_object_new(klass);
                                                 scripting_array_set_element(objects, i, object);
                                                 Managed managed{object, klass, &Cache()};
                                                 reader.Transfer(managed, "Base");
                                             }
                                         });
        auto* last = reinterpret_cast<BenchScript*>(scripting_array_get_element(objects, kObjectCount - 1));
        if (last->a0 != kObjectCount - 1 || last->s1 == nullptr || last->ints == nullptr)
            abort();
        CheckLastFirstLoad(state, done, wholeBuffer,
                           [&](int i) -> const BenchScript&
                           { return *reinterpret_cast<BenchScript*>(scripting_array_get_element(objects, i)); });
        scripting_gchandle_free(pin);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kObjectCount);
}

void EngineFirstLoad(benchmark::State& state)
{
    const dynamic_array<uint8_t>& bytes = Stream();
    benchmark::IterationCount done = 0;
    for (auto _ : state)
    {
        std::vector<EngineObject> objects(kObjectCount);
        const bool wholeBuffer = ReadAll(bytes,
                                         [&](StreamReadTransfer& reader)
                                         {
                                             for (EngineObject& object : objects)
                                                 reader.Transfer(object, "Base");
                                         });
        if (objects.back().a0 != kObjectCount - 1 || objects.back().ints.size() != 3)
            abort();
        CheckLastFirstLoad(state, done, wholeBuffer, [&](int i) -> const EngineObject& { return objects[size_t(i)]; });
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kObjectCount);
}

void EngineRead(benchmark::State& state)
{
    std::vector<EngineObject> objects(kObjectCount);
    ReadAgain(state, objects, [](EngineObject& object) -> EngineObject& { return object; });
}
} // namespace

BENCHMARK(ScriptRead)->Name("StreamRead10k/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(EngineRead)->Name("StreamRead10k/engine")->Unit(benchmark::kMillisecond);
BENCHMARK(ScriptFirstLoad)->Name("FirstLoad10k/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(EngineFirstLoad)->Name("FirstLoad10k/engine")->Unit(benchmark::kMillisecond);

BENCH_MAIN_WITH_RATIOS_INTERLEAVED()
