// The realtime GI kit the engine lights its scenes through: systems (groups
// of surfaces sharing one output), probe sets, realtime lights and one
// distant environment, registered with an update manager whose own update
// thread executes queued commands in order and runs solver steps, handing
// the parallel part of each step to the engine's thread group.
//
// The solver gathers light over form factors the data writer precomputed
// for each system (which of the system's points each point sees, and how
// much of its hemisphere each covers; stored in the system's visibility
// file). Each update it lights every point with the realtime lights' direct
// light (no shadowing: the lights are not traced) on the point's albedo,
// adds the point's emission, and gathers once over the form factors what the
// points sent in the previous update (times the bounce scale), plus the
// environment's mean radiance over the share of the hemisphere no point
// covers; a change therefore spreads over a few updates. A system's output
// texel holds the light gathered at its point (times the indirect output
// scale): the indirect light, without the direct light the realtime lights
// draw themselves. A system without form factors gets the environment
// alone, one colour over its output. A probe's output is the environment's
// spherical-harmonics projection (bands 0 and 1) turned into irradiance and
// expressed so that a uniform environment gives its own colour: probes see
// no light the systems send.
//
// The data objects (input workspaces, radiosity cores, probe-set cores,
// cluster albedo material data, visibility) are built from the framed files'
// fixed headers and blocks (see CreateRadSystemCore and friends); everything
// is allocated through the kit's allocator, which the engine installs.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace Geo {

struct GeoGuid {
    uint64_t a = 0, b = 0;
    friend bool operator==(const GeoGuid& x, const GeoGuid& y) { return x.a == y.a && x.b == y.b; }
    friend bool operator!=(const GeoGuid& x, const GeoGuid& y) { return !(x == y); }
    friend bool operator<(const GeoGuid& x, const GeoGuid& y) { return x.a != y.a ? x.a < y.a : x.b < y.b; }
};

// Objects the kit destroys: Release is the first virtual operation.
class IGeoReleasable {
public:
    virtual void Release() = 0;

protected:
    virtual ~IGeoReleasable() = default;
};

class NonCopyable {
public:
    NonCopyable() = default;
    NonCopyable(const NonCopyable&) = delete;
    NonCopyable& operator=(const NonCopyable&) = delete;
};

class IGeoStream {
public:
    virtual ~IGeoStream() = default;
    // Whole elements written / read.
    virtual size_t Write(const void* data, size_t elementSize, size_t count) = 0;
    virtual size_t Read(void* data, size_t elementSize, size_t count) = 0;
    virtual uint64_t GetPosition() const = 0;
    virtual bool SetPosition(uint64_t position) = 0;
    virtual bool IsAtEnd() const = 0;
    virtual bool IsOk() const = 0;
};

// The allocation entry of the kit. Every kit object and buffer goes through
// the installed allocator; alignment is a power of two.
class IGeoMemoryAllocator {
public:
    virtual ~IGeoMemoryAllocator() = default;
    virtual void* Allocate(size_t size, size_t alignment, const char* file, int line, const char* description) = 0;
    virtual void Free(void* pointer, const char* file, int line, const char* description) = 0;
};

// Plain aligned allocation from the C library.
class AnsiAllocator final : public IGeoMemoryAllocator {
public:
    void* Allocate(size_t size, size_t alignment, const char* file, int line, const char* description) override;
    void Free(void* pointer, const char* file, int line, const char* description) override;
};

// Null uninstalls; without an installed allocator a plain one is used.
void SetMemoryAllocator(IGeoMemoryAllocator* allocator);
IGeoMemoryAllocator* GetMemoryAllocator();
void* GeoAlloc(size_t size, size_t alignment, const char* file, int line, const char* description);
void GeoFree(void* pointer, const char* file, int line, const char* description);

// Constructs T in kit memory; GeoDelete destroys and frees it.
template <class T, class... Args>
T* GeoNew(const char* file, const char* description, Args&&... args) {
    void* memory = GeoAlloc(sizeof(T), alignof(T) < 8 ? 8 : alignof(T), file, 0, description);
    return memory != nullptr ? new (memory) T(static_cast<Args&&>(args)...) : nullptr;
}
template <class T>
void GeoDelete(T* object, const char* description) {
    if (object == nullptr) return;
    object->~T();
    GeoFree(object, __FILE__, __LINE__, description);
}

// An RGBA8 image of the kit's "rgb" kind: width (int32), height (int32),
// then width x height texels of 4 bytes, little-endian.
class GeoRGBXTexture final : public IGeoReleasable {
public:
    static GeoRGBXTexture* Create();
    // False on a short stream or a size outside 0..8192; the texels grow
    // with what the stream delivers, never ahead of it.
    bool Load(IGeoStream& stream);
    void Release() override;
    int GetWidth() const { return m_Width; }
    int GetHeight() const { return m_Height; }
    const uint8_t* GetTexels() const { return m_Texels.data(); }

private:
    int m_Width = 0, m_Height = 0;
    std::vector<uint8_t> m_Texels;
};

}  // namespace Geo

namespace Enlighten {

using Geo::GeoGuid;

// ---- Data objects ---------------------------------------------------------

struct DataBlock {
    const uint8_t* data = nullptr;
    uint32_t length = 0;
};

// Radiosity core: header bytes 0-15 the system's GUID, 16-19 output width,
// 20-23 output height (int32, 0..4096).
struct RadSystemCore {
    GeoGuid systemId;
    int32_t outputWidth = 0, outputHeight = 0;
};
// Input workspace: header bytes 0-15 the GUID; its first block the input
// points, 24 bytes each (position x, y, z, normal x, y, z as floats); an
// optional second block the place of each point in the system's output, 8
// bytes each (u, v as floats in 0..1).
struct InputWorkspace {
    GeoGuid systemId;
    std::vector<float> points;    // 6 floats per point
    std::vector<float> texelUVs;  // 2 floats per point, or none
};
// Cluster albedo workspace material data: header bytes 0-15 the GUID.
struct ClusterAlbedoWorkspaceMaterialData {
    GeoGuid systemId;
};
// Probe-set core: header bytes 0-15 the GUID, 16-19 the probe count
// (int32, 0..65536).
struct RadProbeSetCore {
    GeoGuid probeSetId;
    int32_t probeCount = 0;
};
struct PrecomputedVisibilityData {
    std::vector<uint8_t> bytes;
};

// A system's form factors, as the visibility file stores them (little-
// endian): the tag kFormFactorTag, the point count N and the link count L
// (uint32 each), N link counts (uint32, summing to L), then L links of a
// source point (uint32, below N and not the receiver) and a weight (float,
// finite, at least 0). The links of point i are its count's run, in order;
// the weights of one point sum to at most 1. Held as compressed rows.
constexpr uint32_t kFormFactorTag = 0x4646474Bu;  // "KGFF"
struct FormFactorSet {
    std::vector<uint32_t> rowStart;  // N + 1
    std::vector<uint32_t> sources;   // L
    std::vector<float> weights;      // L
    int GetPointCount() const { return rowStart.empty() ? 0 : int(rowStart.size() - 1); }
};
enum class FormFactorRead { kAbsent, kRead, kInvalid };
// kAbsent for bytes without the tag (the system has no form factors);
// kInvalid, with out empty, for a set that breaks its bounds or does not
// have pointCount points. Work and memory are bounded by the bytes.
FormFactorRead ReadFormFactorSet(const uint8_t* bytes, size_t length, int pointCount, FormFactorSet& out);

// One gathering pass: gathered[i] = sum over point i's links of weight x
// sent[source] (3 floats per point), and coverage[i] the sum of its
// weights.
void GatherOverFormFactors(const FormFactorSet& set, const float* sent, float* gathered, float* coverage);

// Null for a header too short or values out of range.
RadSystemCore* CreateRadSystemCore(const uint8_t* header, int headerSize);
// Null also for texel places of another count than the points' or outside 0..1.
InputWorkspace* CreateInputWorkspace(const uint8_t* header, int headerSize, DataBlock points,
                                     DataBlock texelUVs = DataBlock());
ClusterAlbedoWorkspaceMaterialData* CreateClusterAlbedoWorkspaceMaterialData(const uint8_t* header, int headerSize);
RadProbeSetCore* CreateRadProbeSetCore(const uint8_t* header, int headerSize);
PrecomputedVisibilityData* CreatePrecomputedVisibilityData(const uint8_t* bytes, uint32_t length);
void ReleaseRadSystemCore(RadSystemCore* core);
void ReleaseInputWorkspace(InputWorkspace* workspace);
void ReleaseClusterAlbedoWorkspaceMaterialData(ClusterAlbedoWorkspaceMaterialData* data);
void ReleaseRadProbeSetCore(RadProbeSetCore* core);
void ReleasePrecomputedVisibilityData(PrecomputedVisibilityData* data);

// A core's output size is its header's claim alone; the system's RGBX
// texture ("rgb", its directionality) holds one texel per output texel, so
// a core is used only with an RGBX texture of its output's size.
bool IsOutputDescribedBy(const RadSystemCore* core, const Geo::GeoRGBXTexture* directionality);

// The output size shifted down (rounded up, at least 1 for a non-empty
// output); false without a core.
bool GetTextureSize(const RadSystemCore* core, int shift, int& width, int& height);
int GetNumberOfPointsInInputWorkspace(const InputWorkspace* workspace);
// Point i's position and normal; false outside the points.
bool GetInputWorkspaceDebugPoint(const InputWorkspace* workspace, int i, float position[3], float normal[3]);
// Point i's lit colour (linear RGBA) from a copy of the system's input
// lighting (4 floats per point); false outside the copy.
bool GetInputWorkspaceLitDebugPoint(const InputWorkspace* workspace, int i, const float* inputLighting, int count,
                                    float colour[4]);

// ---- Albedo and emission input -------------------------------------------

struct TextureParams {
    const uint8_t* pixels = nullptr;
    int32_t width = 0, height = 0, rowBytes = 0;
};
// The kit's buffers: a material workspace with the dynamic emissive colours
// by instance, and per-system albedo and emissive colours (linear RGB
// means over the covered texels).
struct DynamicMaterialWorkspace {
    uint32_t magic;
    int32_t dynamicCount;
    struct Entry {
        uint64_t instance[2];
        float colour[4];
    } dynamic[4];
};
// Followed in its memory by pointCount linear RGBA colours (one per input
// point, from the image texel at the point's place; the mean where the
// workspace gives no places or the texel is not covered) and the places.
struct AlbedoBuffer {
    uint32_t magic;
    float mean[4];
    int32_t pointCount;
    float* PointColours() { return reinterpret_cast<float*>(this + 1); }
    const float* PointColours() const { return reinterpret_cast<const float*>(this + 1); }
    float* PointUVs() { return PointColours() + size_t(pointCount) * 4; }
};
using EmissiveBuffer = AlbedoBuffer;

size_t CalcDynamicMaterialWorkspaceSize(const ClusterAlbedoWorkspaceMaterialData* data);
DynamicMaterialWorkspace* CreateDynamicMaterialWorkspace(const ClusterAlbedoWorkspaceMaterialData* data, void* memory);
size_t CalcAlbedoBufferSize(const InputWorkspace* workspace);
AlbedoBuffer* CreateAlbedoBuffer(const InputWorkspace* workspace, void* memory);
size_t CalcEmissiveBufferSize(const InputWorkspace* workspace);
EmissiveBuffer* CreateEmissiveBuffer(const InputWorkspace* workspace, void* memory);
bool InitialiseAlbedoBufferFromTexture(DynamicMaterialWorkspace* workspace,
                                       const ClusterAlbedoWorkspaceMaterialData* data, const TextureParams& image,
                                       int flags, AlbedoBuffer* buffer);
bool InitialiseEmissiveBufferFromTexture(DynamicMaterialWorkspace* workspace,
                                         const ClusterAlbedoWorkspaceMaterialData* data, const TextureParams& image,
                                         int flags, EmissiveBuffer* buffer, float fixedPointMaximum);
bool UpdateAlbedoBuffer(DynamicMaterialWorkspace* workspace, const ClusterAlbedoWorkspaceMaterialData* data,
                        AlbedoBuffer* buffer);
bool UpdateEmissiveBuffer(DynamicMaterialWorkspace* workspace, const ClusterAlbedoWorkspaceMaterialData* data,
                          EmissiveBuffer* buffer);
size_t CalcMaterialGuidsLookupWorkspaceSize(const ClusterAlbedoWorkspaceMaterialData* data);
bool InitialiseMaterialEmissiveAsDynamic(DynamicMaterialWorkspace* workspace,
                                         const ClusterAlbedoWorkspaceMaterialData* data, const GeoGuid& instance,
                                         const GeoGuid& mesh, const GeoGuid& material, void* lookupWorkspace);
bool SetMaterialEmissiveColour(DynamicMaterialWorkspace* workspace, const ClusterAlbedoWorkspaceMaterialData* data,
                               const GeoGuid& instance, const GeoGuid& mesh, const GeoGuid& material,
                               const float colour[4], void* lookupWorkspace);

struct SystemAlbedoData {
    uint64_t reserved[2] = {0, 0};
    AlbedoBuffer* albedo = nullptr;
    EmissiveBuffer* emissive = nullptr;
    void* transparency = nullptr;
    bool ownsNothing = true;
};

// ---- Output textures ------------------------------------------------------

class IGpuTextureUpdater : public Geo::IGeoReleasable {
public:
    virtual void* GetTextureData() = 0;
    virtual int GetRowPitch() const = 0;
    virtual int QueryZero() const = 0;
    virtual bool QueryTrue() const = 0;
    virtual void BeginUpdate() = 0;
    virtual void EndUpdate() = 0;
    virtual void BeginCommit() = 0;
    virtual void EndCommit() = 0;
    virtual bool IsFormat(int format) const = 0;
};

class IGpuTexture : public Geo::IGeoReleasable {
public:
    virtual IGpuTextureUpdater* GetTextureUpdater() = 0;
};

class IGpuTextureAllocator : public Geo::NonCopyable {
public:
    virtual ~IGpuTextureAllocator() = default;
    virtual IGpuTexture* CreateSystemTexture(int width, int height, int format) = 0;
    virtual IGpuTexture* CreateProbeTexture(int width, int height, int format) = 0;
    virtual IGpuTexture* CreateCubeMapTexture(int resolution, int format) = 0;
    virtual IGpuTexture* CreateVolumeTexture(int width, int height, int depth, int format) = 0;
};

// Output formats: RGBM irradiance over the range 5 (decode 5 a^g rgb with g
// 1 in linear space and 1/2.2 in gamma space).
enum : int {
    kOutputFormatRGBM = 5,
};
constexpr int kMaxSystemOutputs = 5;

// ---- Lights --------------------------------------------------------------

struct LightFalloffTable {
    float values[16];
    LightFalloffTable();
};

enum : int {
    kSpotLight = 0,
    kPointLight = 1,
    kDirectionalLight = 2,
};

struct BaseLight {
    int32_t kind = 0;
    GeoGuid id;
    float colour[4] = {0, 0, 0, 0};
};
struct PointLight : BaseLight {
    float position[4] = {0, 0, 0, 1};
    float range = 0;
    const LightFalloffTable* falloff = nullptr;
};
struct Spotlight : PointLight {
    float direction[4] = {0, 0, 1, 0};
    float coneAngle = 0, innerAngle = 0;
};
struct DirectionalLight : BaseLight {
    float direction[4] = {0, 0, 1, 0};
};

// ---- Systems and probe sets ----------------------------------------------

class IUpdateManagerWorker;

// A system in the solver: its data, its environment, its albedo and its
// outputs. The solver asks it for output textures and tells it after it
// wrote one; a subclass places the outputs where it wants them.
class BaseSystem {
public:
    BaseSystem() = default;
    virtual ~BaseSystem() = default;
    BaseSystem(const BaseSystem&) = delete;
    BaseSystem& operator=(const BaseSystem&) = delete;

    // False without a core, or with visibility data holding a form-factor
    // set that is invalid for the workspace's points.
    bool Initialise(const RadSystemCore* core, const InputWorkspace* workspace,
                    const PrecomputedVisibilityData* visibility, int flags);
    const FormFactorSet& GetFormFactors() const { return m_FormFactors; }
    // The point lit last update (3 floats per point), before any scale.
    std::vector<float>& GetSentLight() { return m_Sent; }
    // The solver's working space for the system (gathered light, coverage).
    std::vector<float>& GetGatherScratch() { return m_Gathered; }
    std::vector<float>& GetCoverageScratch() { return m_Coverage; }
    const GeoGuid& GetId() const { return m_Id; }
    const RadSystemCore* GetCore() const { return m_Core; }
    const InputWorkspace* GetInputWorkspace() const { return m_Workspace; }

    // Parameter setters (run on the worker).
    void SetEnvironmentId(const GeoGuid& id);
    const GeoGuid& GetEnvironmentId() const { return m_EnvironmentId; }
    void SetAlbedoData(const SystemAlbedoData& data);
    const SystemAlbedoData& GetAlbedoData() const { return m_Albedo; }
    bool InputsChanged() const { return m_InputsChanged; }
    void ClearInputsChanged() { m_InputsChanged = false; }
    void MarkInputsChanged() { m_InputsChanged = true; }
    // The kit's copy of the input lighting (one linear RGBA per point).
    const std::vector<float>& GetInputLighting() const { return m_InputLighting; }
    std::vector<float>& GetInputLightingForWriting() { return m_InputLighting; }

    // Output i in the format, made on first request; null when none.
    virtual IGpuTexture* GetOutputTexture(int index, int format) = 0;
    // After the solver wrote output i.
    virtual void OnOutputWritten(int index) = 0;
    // The colour space the outputs are encoded for (0 gamma, 1 linear).
    virtual int GetOutputColourSpace() const { return 1; }

private:
    GeoGuid m_Id;
    GeoGuid m_EnvironmentId;
    const RadSystemCore* m_Core = nullptr;
    const InputWorkspace* m_Workspace = nullptr;
    const PrecomputedVisibilityData* m_Visibility = nullptr;
    SystemAlbedoData m_Albedo;
    FormFactorSet m_FormFactors;
    std::vector<float> m_Sent, m_Gathered, m_Coverage;
    std::vector<float> m_InputLighting;
    bool m_InputsChanged = true;
};

// The plain system: outputs in memory of its own.
class CpuSystem : public BaseSystem {
public:
    ~CpuSystem() override;
    IGpuTexture* GetOutputTexture(int index, int format) override;
    void OnOutputWritten(int) override {}

private:
    IGpuTexture* m_Outputs[kMaxSystemOutputs] = {};
};

// A probe set writes one record per probe, three channels of (constant,
// x, y, z), into the caller's memory.
struct ProbeRecord {
    float rows[3][4];
};

class BaseProbeSet {
public:
    BaseProbeSet(const RadProbeSetCore* core, int flags, const void* positions, int positionStride,
                 ProbeRecord* output);
    const GeoGuid& GetId() const { return m_Core->probeSetId; }
    int GetProbeCount() const { return m_Core->probeCount; }
    ProbeRecord* GetOutput() const { return m_Output; }
    void SetEnvironmentId(const GeoGuid& id) { m_EnvironmentId = id; }
    const GeoGuid& GetEnvironmentId() const { return m_EnvironmentId; }

private:
    const RadProbeSetCore* m_Core;
    const void* m_Positions;
    int m_PositionStride;
    ProbeRecord* m_Output;
    GeoGuid m_EnvironmentId;
};

// ---- The worker's thread group -------------------------------------------

// What a worker runs: steps of a task processor until it has no more work
// or the limiter asks it to stop.
class ITaskProcessor {
public:
    virtual ~ITaskProcessor() = default;
    // True while more work remains for this worker.
    virtual bool ExecuteTaskStep(int workerIndex) = 0;
};
class ITaskLimiter {
public:
    virtual ~ITaskLimiter() = default;
    virtual bool ShouldStop() const = 0;
};
struct Task {
    ITaskProcessor* processor = nullptr;
    const ITaskLimiter* limiter = nullptr;
    int32_t workerIndex = 0;
};
// The kit's task step.
bool ExecuteTaskStep(ITaskProcessor* processor, int workerIndex);
bool ShouldStop(const ITaskLimiter* limiter);

class IThreadGroup : public Geo::IGeoReleasable {
public:
    virtual void StartThreads() = 0;
    virtual void StopThreads() = 0;
    virtual int GetNumThreads() const = 0;
    virtual void ParallelRun(Task* tasks, const wchar_t* label) = 0;
};

// ---- Commands and the update manager -------------------------------------

struct UpdateManagerWorkerProperties {
    int32_t queueDepth = 1;
    float indirectOutputScale = 1.0f;
    float bounceScale = 0.9f;
    float temporalCoherenceThreshold = 1.0f;
    float probeInterpolationEpsilon = 0.0625f;
    float irradianceScale = 1.0f;
    int32_t reserved = 0;
    bool flag0 = false, flag1 = true, flag2 = true, flag3 = true, flag4 = false;
};

struct UpdateManagerProperties {
    IGpuTextureAllocator* textureAllocator = nullptr;
    void* reserved = nullptr;
    int32_t values[5] = {6, 6, 1, 1, 4};
    IThreadGroup* threadGroup = nullptr;  // null: no update thread, commands run at once
    int32_t zero = 0;
    int64_t allMinusOne = -1;
    int32_t zero2 = 0;
    bool flag = false;
};

struct UpdateEnvironmentInfo {
    GeoGuid id;
    int32_t resolution = 0;
    const float* texels = nullptr;  // resolution^2 x 6 x 4 floats, copied at enqueue
};

class Command {
public:
    virtual ~Command() = default;
    virtual void Execute(IUpdateManagerWorker* worker) = 0;
    // For listeners: a short name of the command and its target.
    virtual const char* GetName() const = 0;
    virtual GeoGuid GetTarget() const { return GeoGuid(); }
};

// Observes every command as it is enqueued (on the enqueuing thread).
class ICommandListener {
public:
    virtual ~ICommandListener() = default;
    virtual void OnCommand(const Command& command) = 0;
};

class IUpdateManagerWorker {
public:
    virtual ~IUpdateManagerWorker() = default;
    // True when commands go through the worker's ring to its thread.
    virtual bool IsThreaded() const = 0;
    // Takes the command: queued for the thread, or executed at once.
    virtual void EnqueueCommand(std::unique_ptr<Command> command) = 0;
    virtual BaseSystem* FindSystem(const GeoGuid& id) = 0;
    virtual BaseProbeSet* FindProbeSet(const GeoGuid& id) = 0;
    virtual void UpdateLight(const BaseLight& light, size_t size) = 0;
};

template <class T, class V>
class SetParameterCommand final : public Command {
public:
    typedef void (T::*Setter)(const V&);
    SetParameterCommand(const GeoGuid& target, Setter setter, const V& value)
        : m_Target(target), m_Setter(setter), m_Value(value) {}
    void Execute(IUpdateManagerWorker* worker) override;
    const char* GetName() const override;
    GeoGuid GetTarget() const override { return m_Target; }
    const V& GetValue() const { return m_Value; }

private:
    GeoGuid m_Target;
    Setter m_Setter;
    V m_Value;
};

// A copy of a system's input lighting into memory the kit allocates; the
// caller frees it through the kit's allocator.
struct CopyInputLightingBufferInfo {
    float** destination = nullptr;
    int32_t* count = nullptr;
    static void Run(BaseSystem& system, const CopyInputLightingBufferInfo& info);
};

template <class Info>
class WorkerFunctionParameterCommand final : public Command {
public:
    WorkerFunctionParameterCommand(const GeoGuid& target, const Info& info) : m_Target(target), m_Info(info) {}
    void Execute(IUpdateManagerWorker* worker) override {
        if (BaseSystem* system = worker->FindSystem(m_Target)) Info::Run(*system, m_Info);
    }
    const char* GetName() const override { return "WorkerFunction"; }
    GeoGuid GetTarget() const override { return m_Target; }

private:
    GeoGuid m_Target;
    Info m_Info;
};

template <class LightT>
class UpdateLightCommandGeneric final : public Command {
public:
    explicit UpdateLightCommandGeneric(const LightT& light) : m_Light(light) {}
    void Execute(IUpdateManagerWorker* worker) override { worker->UpdateLight(m_Light, sizeof(LightT)); }
    const char* GetName() const override { return "UpdateLight"; }
    GeoGuid GetTarget() const override { return m_Light.id; }
    const LightT& GetLight() const { return m_Light; }

private:
    LightT m_Light;
};

class IUpdateManager : public Geo::IGeoReleasable {};

// The kit's CPU update manager with its own update thread (when the
// properties carry a thread group) and its registries.
class BaseUpdateManager : public IUpdateManager, protected IUpdateManagerWorker {
public:
    // A solver step: queued for the thread or run at once.
    virtual void Update();
    // Returns when every command queued so far has run.
    void FlushAndWait();
    // True while the thread has as many steps outstanding as the queue depth.
    bool IsBusy() const;
    // Ends and joins the update thread (commands still queued run first).
    void ShutdownWorker();

    BaseSystem* AllocateSystem(const RadSystemCore* core, const InputWorkspace* workspace,
                               const PrecomputedVisibilityData* visibility, int flags);
    BaseProbeSet* AllocateProbeSet(const RadProbeSetCore* core, int flags, const void* positions, int stride,
                                   ProbeRecord* output);
    // Frees a probe set the kit refused.
    void DestroyProbeSet(BaseProbeSet* probeSet);
    bool EnqueueAddSystem(BaseSystem* system);
    void EnqueueRemoveSystem(const GeoGuid& id, int flags);
    bool EnqueueAddProbeSet(BaseProbeSet* probeSet);
    void EnqueueRemoveProbeSet(const GeoGuid& id, int flags);
    void EnqueueSetEnvironment(const UpdateEnvironmentInfo& info);
    void EnqueueRemoveEnvironment(const GeoGuid& id);
    void EnqueueRemoveLight(const GeoGuid& id);
    void EnqueueInvalidateAll();
    void EnqueueSetUpdateCounters(int32_t counter);
    void EnqueueSetWorkerProperties(const UpdateManagerWorkerProperties& properties);
    void Enqueue(std::unique_ptr<Command> command) { EnqueueCommand(std::move(command)); }

    IUpdateManagerWorker* GetWorker() { return this; }
    // Held by the solver while it writes outputs (texture pixels, probe
    // records); a reader of those outputs on another thread holds it too.
    std::mutex& GetOutputMutex() { return m_OutputMutex; }
    void SetCommandListener(ICommandListener* listener) { m_Listener = listener; }

    // What the worker holds (for the engine's checks and tests; call after a
    // flush).
    size_t GetSystemCount() const { return m_Systems.size(); }
    size_t GetProbeSetCount() const { return m_ProbeSets.size(); }
    size_t GetLightCount() const { return m_Lights.size(); }
    bool HasEnvironment(const GeoGuid& id) const { return m_Environments.count(id) != 0; }
    int GetCompletedSteps() const { return m_CompletedSteps.load(); }
    const UpdateManagerWorkerProperties& GetWorkerProperties() const { return m_Properties; }
    int32_t GetUpdateCounter() const { return m_UpdateCounter; }

    // IUpdateManagerWorker
    bool IsThreaded() const override { return m_Threaded; }
    void EnqueueCommand(std::unique_ptr<Command> command) override;
    BaseSystem* FindSystem(const GeoGuid& id) override;
    BaseProbeSet* FindProbeSet(const GeoGuid& id) override;
    void UpdateLight(const BaseLight& light, size_t size) override;

protected:
    explicit BaseUpdateManager(const UpdateManagerProperties& properties);
    ~BaseUpdateManager() override;
    // The system factory.
    virtual BaseSystem* CreateSystem() = 0;

private:
    friend class SolverStep;
    friend struct UpdateManagerCommands;
    void ThreadMain();
    void RunSolverStep();
    void ExecuteOne(Command& command);

    UpdateManagerProperties m_CreationProperties;
    UpdateManagerWorkerProperties m_Properties;
    IThreadGroup* m_ThreadGroup;
    bool m_Threaded;
    ICommandListener* m_Listener = nullptr;

    // Worker-side state.
    std::map<GeoGuid, BaseSystem*> m_Systems;
    std::map<GeoGuid, BaseProbeSet*> m_ProbeSets;
    std::map<GeoGuid, std::vector<uint8_t>> m_Lights;
    struct Environment {
        int resolution = 0;
        std::vector<float> texels;
    };
    std::map<GeoGuid, Environment> m_Environments;
    int32_t m_UpdateCounter = 0;
    bool m_Invalidated = true;

    // The ring between the enqueuing thread and the update thread.
    mutable std::mutex m_Mutex;
    std::mutex m_OutputMutex;
    std::condition_variable m_Wake, m_Done;
    std::deque<std::unique_ptr<Command>> m_Queue;
    uint64_t m_Enqueued = 0, m_Executed = 0;
    std::atomic<int> m_OutstandingSteps{0};
    std::atomic<int> m_CompletedSteps{0};
    bool m_Quit = false;
    std::thread m_Thread;
};

class CpuUpdateManager : public BaseUpdateManager {
public:
    void Update() override { BaseUpdateManager::Update(); }

protected:
    using BaseUpdateManager::BaseUpdateManager;
    BaseSystem* CreateSystem() override;
};

class MultithreadCpuUpdateManager : public CpuUpdateManager {
public:
    // The manager with its worker, built in memory the caller allocated
    // through the kit's allocator; Release destroys it.
    MultithreadCpuUpdateManager(const UpdateManagerProperties& properties, void* reserved);
    void Release() override;

protected:
    ~MultithreadCpuUpdateManager() override = default;
};

// The solver's arithmetic, for the engine's checks: the mean radiance of a
// cube of resolution^2 x 6 texels (faces +X, -X, +Y, -Y, +Z, -Z, rows of
// each face top first as read back), weighted by each texel's solid angle,
// and its irradiance in the probes' form.
void ComputeEnvironmentMean(const float* texels, int resolution, float mean[3]);
void ComputeEnvironmentIrradianceSH(const float* texels, int resolution, ProbeRecord& out);
// Encodes linear irradiance as RGBM (range 5) for the colour space (0
// gamma, 1 linear).
void EncodeRGBM(const float linear[3], int colourSpace, uint8_t out[4]);

inline BaseSystem* FindParameterTarget(IUpdateManagerWorker* worker, const GeoGuid& id, BaseSystem*) {
    return worker->FindSystem(id);
}
inline BaseProbeSet* FindParameterTarget(IUpdateManagerWorker* worker, const GeoGuid& id, BaseProbeSet*) {
    return worker->FindProbeSet(id);
}

template <class T, class V>
void SetParameterCommand<T, V>::Execute(IUpdateManagerWorker* worker) {
    if (T* target = FindParameterTarget(worker, m_Target, static_cast<T*>(nullptr))) (target->*m_Setter)(m_Value);
}

template <class T, class V>
const char* SetParameterCommand<T, V>::GetName() const {
    return "SetParameter";
}

}  // namespace Enlighten
