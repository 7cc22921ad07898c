// Loading a whole serialized file of small objects (10,000 and 100,000,
// so that a cost growing faster than the file shows) through the
// persistent manager (open, read the tables, produce each object by class,
// stream-read it, register and awake the group) beside the floor of any
// loader of those bytes: pread of the file and a memcpy of each object's
// data. Prints objects per second of both and the ratio; the target is
// within 5x of the raw read (a printed ratio of at least 0.2).
//
// After each timed load every object written must be there once, with the
// name, position, rotation, scale, layer and flag it was written with; after
// the raw side's timed loop every object's copied bytes must be the file's
// bytes of that object, as read again outside the timing; or that side
// fails.
//
// Where it stands (2027-01-01, one core of a machine shared with other
// builds, medians of three runs): 10,000 objects load in 3.3 ms beside
// 72 us for the raw read (0.024x), 100,000 in 60 ms beside 1.1 ms (0.020x);
// at a quieter hour the same code took 1.7 ms and 37 ms. The target is
// missed. What remains is what every loaded object needs: producing it by
// class and its name's counted copy (two heap blocks, each recorded by the
// engine's heap), its entry in the instance-ID map, reading it through the
// file's 7,168-byte block cache, and awakening it: about 2,600 instructions
// an object, where the raw side copies 64 bytes. At 100,000 objects they
// outgrow the caches, and each allocation and each pass over them waits
// on memory.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Files/AsyncRead/AsyncReadManager.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/NamedObject.h"
#include "Runtime/Objects/ObjectModelStartup.h"
#include "Runtime/Objects/ObjectSerialize.h"
#include "Runtime/Player/Startup/RegisteredClasses.h"
#include "Runtime/Serialize/Persistent/PersistentManager.h"
#include "Runtime/Serialize/SafeReadTables.h"
#include "Runtime/Serialize/SerializeTraitsMath.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/Serialize/SerializedFileWriter.h"
#include "bench/support/RatioReporter.h"
#include "tests/support/sandbox/TemporaryFolder.h"

namespace
{
constexpr int kClassBenchObject = 262;

// A small asset: a name, a transform and a few flags.
class BenchObject : public NamedObject
{
public:
    static constexpr int kClassID = kClassBenchObject;
    explicit BenchObject(MemLabel label) : NamedObject(label) {}
    int GetClassID() const override { return kClassID; }
    static const char* GetClassStringStatic() { return "BenchObject"; }
    DECLARE_OBJECT_SERIALIZE()
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        NamedObject::Transfer(transfer);
        TRANSFER(m_Position);
        TRANSFER(m_Rotation);
        TRANSFER(m_Scale);
        TRANSFER(m_Layer);
        TRANSFER(m_Enabled);
        transfer.Align();
    }

    Vector3f m_Position;
    Quaternionf m_Rotation;
    float m_Scale = 1;
    uint8_t m_Layer = 0;
    bool m_Enabled = false;
};
IMPLEMENT_OBJECT_SERIALIZE(BenchObject)

Object* ProduceBenchObject(MemLabel label, ObjectCreationMode)
{
    return KOVEX_NEW(BenchObject, label)(label);
}

void RegisterBenchClasses()
{
    Object::RegisterClass(kClassBenchObject, kClassNamedObject, "BenchObject", sizeof(BenchObject), &ProduceBenchObject,
                          false);
}

void EnterBenchClasses()
{
    RegisterClassCallbacks(kClassBenchObject, &RegisterBenchClasses, nullptr, nullptr, nullptr);
}

void StartEngine()
{
    Thread::SetMainThreadID();
    GetMemoryManager().ThreadInitialize();
    RegisterSafeReadConversions();
    ObjectModelStartupHooks hooks;
    hooks.registerClassList = &RegisterAllClasses;
    hooks.registerClasses = &EnterBenchClasses;
    InitializeObjectModel(hooks);
    CreateFileSystem();
    AsyncReadManager::Initialize();
}

// One file of a given number of objects.
struct Environment
{
    // Removed with the environment at exit.
    TemporaryFolder temporary{"kovex_bench"};
    int count;
    std::string folder;
    std::string path;
    std::vector<std::pair<uint32_t, uint32_t>> ranges; // each object's data

    explicit Environment(int objectCount) : count(objectCount)
    {
        folder = temporary.path();
        path = folder + "/sharedassets0.assets";
        SerializedFileWriter writer;
        BenchObject* object = static_cast<BenchObject*>(ProduceBenchObject(MemLabel::BaseObject, kCreateObjectDefault));
        for (int i = 1; i <= count; ++i)
        {
            object->SetName(("object " + std::to_string(i)).c_str());
            object->m_Position = Vector3f(float(i), 1, 2);
            object->m_Layer = uint8_t(i);
            object->m_Enabled = (i & 1) != 0;
            writer.WriteObject(i, kClassBenchObject, *object, "BenchObject", 0);
        }
        KOVEX_DELETE(object, MemLabel::BaseObject);
        writer.WriteToFile(path.c_str());

        SerializedFile* file = new SerializedFile();
        file->OpenForReading(path.c_str(), 7168, 2, 0);
        for (const auto& entry : file->GetObjects())
            ranges.push_back({entry.second.dataStart, entry.second.dataSize});
        file->Release();
    }
};

Environment& GetEnvironment(int count)
{
    static const bool started = (StartEngine(), true);
    (void)started;
    static std::map<int, std::unique_ptr<Environment>> environments;
    std::unique_ptr<Environment>& environment = environments[count];
    if (environment == nullptr)
        environment = std::make_unique<Environment>(count);
    return *environment;
}

void SetObjectRate(benchmark::State& state, int count)
{
    state.counters["objects/s"] = benchmark::Counter(double(count), benchmark::Counter::kIsIterationInvariantRate);
}

// Whether the loaded objects are those written, each once: object i named
// "object i" with its position (i, 1, 2), layer i and flag set for odd i.
bool LoadedAsWritten(const dynamic_array<Object*>& loaded, int count)
{
    std::vector<bool> seen(size_t(count) + 1, false);
    for (Object* object : loaded)
    {
        const auto* read = dynamic_cast<const BenchObject*>(object);
        const char* name = read != nullptr ? read->GetName() : "";
        const int i = std::strncmp(name, "object ", 7) == 0 ? std::atoi(name + 7) : 0;
        if (i < 1 || i > count || seen[size_t(i)] || name != "object " + std::to_string(i))
            return false;
        seen[size_t(i)] = true;
        const Quaternionf identity;
        if (!(read->m_Position == Vector3f(float(i), 1, 2)) || read->m_Rotation.x != identity.x ||
            read->m_Rotation.y != identity.y || read->m_Rotation.z != identity.z || read->m_Rotation.w != identity.w ||
            read->m_Scale != 1 || read->m_Layer != uint8_t(i) || read->m_Enabled != ((i & 1) != 0))
            return false;
    }
    return loaded.size() == size_t(count);
}

void LoadWholeFile(benchmark::State& state)
{
    Environment& environment = GetEnvironment(int(state.range(0)));
    for (auto _ : state)
    {
        InitPersistentManager();
        const bool read = GetPersistentManager().LoadWholeFile(environment.path.c_str()) == 0;
        state.PauseTiming();
        dynamic_array<Object*> loaded(MemLabel::TempAlloc);
        Object::FindObjectsOfType(kClassBenchObject, loaded);
        // The benchmark library takes no error while the timing is paused.
        const char* error = !read                                         ? "the file did not load"
                            : loaded.size() != size_t(environment.count)  ? "not every object loaded"
                            : !LoadedAsWritten(loaded, environment.count) ? "a loaded object is not as it was written"
                                                                          : nullptr;
        for (Object* object : loaded)
            DestroySingleObject(object);
        CleanupPersistentManager();
        state.ResumeTiming();
        if (error != nullptr)
        {
            state.SkipWithError(error);
            break;
        }
    }
    SetObjectRate(state, environment.count);
}

struct RawObject
{
    uint8_t bytes[64];
};

void PreadAndCopy(benchmark::State& state)
{
    Environment& environment = GetEnvironment(int(state.range(0)));
    std::vector<uint8_t> buffer;
    std::vector<RawObject> objects(size_t(environment.count));
    for (auto _ : state)
    {
        const int fd = ::open(environment.path.c_str(), O_RDONLY);
        const off_t size = ::lseek(fd, 0, SEEK_END);
        buffer.resize(size_t(size));
        if (::pread(fd, buffer.data(), buffer.size(), 0) != size)
            state.SkipWithError("short read");
        ::close(fd);
        for (size_t i = 0; i < environment.ranges.size(); ++i)
        {
            const auto& [start, length] = environment.ranges[i];
            std::memcpy(objects[i].bytes, buffer.data() + start, std::min<size_t>(length, sizeof(RawObject)));
        }
        benchmark::DoNotOptimize(objects.data());
        benchmark::ClobberMemory();
    }
    SetObjectRate(state, environment.count);
    std::ifstream in(environment.path, std::ios::binary);
    const std::vector<uint8_t> file{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const bool wholeFile = buffer == file;
    if (!wholeFile)
        state.SkipWithError("the timed read differs from the file");
    for (size_t i = 0; wholeFile && i < environment.ranges.size(); ++i)
    {
        const auto& [start, length] = environment.ranges[i];
        const size_t copied = std::min<size_t>(length, sizeof(RawObject));
        if (size_t(start) + copied > file.size() || std::memcmp(objects[i].bytes, file.data() + start, copied) != 0)
        {
            state.SkipWithError("an object's copied bytes differ from the file's");
            break;
        }
    }
}
}

BENCHMARK(LoadWholeFile)->Name("Load/ours")->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(PreadAndCopy)->Name("Load/pread_memcpy")->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

BENCH_MAIN_WITH_RATIOS()
