// The update manager: its command ring and update thread, the registries the
// commands change and the solver step that lights systems and probe sets
// from their environment, spread over the thread group.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "platform/gi/GIKit.h"
#include "platform/gi/KitRGBM.h"

namespace Enlighten {

// ---- Systems and probe sets ----------------------------------------------

bool BaseSystem::Initialise(const RadSystemCore* core, const InputWorkspace* workspace,
                            const PrecomputedVisibilityData* visibility, int) {
    if (core == nullptr) return false;
    const int points = GetNumberOfPointsInInputWorkspace(workspace);
    // Only kInvalid refuses the system. With kAbsent the set stays empty, and the solver then
    // lights the points without any gathering.
    if (visibility != nullptr && ReadFormFactorSet(visibility->bytes.data(), visibility->bytes.size(), points,
                                                   m_FormFactors) == FormFactorRead::kInvalid)
        return false;
    m_Core = core;
    m_Workspace = workspace;
    m_Visibility = visibility;
    m_Id = core->systemId;
    // Input lighting has four floats per point and sent light three. Starting the sent light at
    // zero means the first step gathers black and bounces build up over later steps.
    m_InputLighting.assign(size_t(points) * 4, 0.0f);
    m_Sent.assign(size_t(points) * 3, 0.0f);
    return true;
}

void BaseSystem::SetEnvironmentId(const GeoGuid& id) {
    // Setting the same id again must not mark the system, or it would be solved again for nothing.
    if (id == m_EnvironmentId) return;
    m_EnvironmentId = id;
    m_InputsChanged = true;
}

void BaseSystem::SetAlbedoData(const SystemAlbedoData& data) {
    m_Albedo = data;
    // The flag puts this system into the next solver step even when nothing else was invalidated.
    m_InputsChanged = true;
}

namespace {
// A plain output in kit memory.
class CpuTextureUpdater final : public IGpuTextureUpdater {
public:
    // Four bytes per texel whatever the format, with rows packed: a width of 8 gives a pitch of
    // 32. The format is only remembered for IsFormat.
    CpuTextureUpdater(int width, int height, int format)
        : m_Pixels(size_t(width) * size_t(height) * 4), m_Pitch(width * 4), m_Format(format) {}
    // The object frees itself here, so the pointer is dead once this returns.
    void Release() override { Geo::GeoDelete(this, "CpuTextureUpdater"); }
    void* GetTextureData() override { return m_Pixels.data(); }
    int GetRowPitch() const override { return m_Pitch; }
    int QueryZero() const override { return 0; }
    bool QueryTrue() const override { return true; }
    void BeginUpdate() override {}
    void EndUpdate() override {}
    void BeginCommit() override {}
    void EndCommit() override {}
    bool IsFormat(int format) const override { return format == m_Format; }

private:
    std::vector<uint8_t> m_Pixels;
    int m_Pitch;
    int m_Format;
};

class CpuTexture final : public IGpuTexture {
public:
    explicit CpuTexture(IGpuTextureUpdater* updater) : m_Updater(updater) {}
    void Release() override {
        // The texture owns its updater, so the two go together and a caller must not release the
        // updater on its own.
        if (m_Updater != nullptr) m_Updater->Release();
        Geo::GeoDelete(this, "CpuTexture");
    }
    IGpuTextureUpdater* GetTextureUpdater() override { return m_Updater; }

private:
    IGpuTextureUpdater* m_Updater;
};
}  // namespace

CpuSystem::~CpuSystem() {
    for (IGpuTexture*& texture : m_Outputs)
        if (texture != nullptr) {
            texture->Release();
            texture = nullptr;
        }
}

// Creates the output on first request and returns the same texture afterwards, so the format of
// the first call is the one that sticks. The CpuSystem keeps ownership and releases it in its
// destructor.
IGpuTexture* CpuSystem::GetOutputTexture(int index, int format) {
    if (index < 0 || index >= kMaxSystemOutputs || GetCore() == nullptr) return nullptr;
    if (m_Outputs[index] == nullptr) {
        auto* updater = Geo::GeoNew<CpuTextureUpdater>(__FILE__, "CpuTextureUpdater", GetCore()->outputWidth,
                                                       GetCore()->outputHeight, format);
        if (updater == nullptr) return nullptr;
        m_Outputs[index] = Geo::GeoNew<CpuTexture>(__FILE__, "CpuTexture", updater);
        // Without a texture the updater has no owner yet, so it is released here; the slot stays
        // null and a later call tries again.
        if (m_Outputs[index] == nullptr) updater->Release();
    }
    return m_Outputs[index];
}

// The solver writes GetProbeCount records through output on later steps, so the array must stay
// valid until the set is destroyed.
BaseProbeSet::BaseProbeSet(const RadProbeSetCore* core, int, const void* positions, int positionStride,
                           ProbeRecord* output)
    : m_Core(core), m_Positions(positions), m_PositionStride(positionStride), m_Output(output) {}

// Hands the caller a fresh allocation to free through Geo. Empty lighting or a failed allocation
// gives a null pointer and a count of 0.
void CopyInputLightingBufferInfo::Run(BaseSystem& system, const CopyInputLightingBufferInfo& info) {
    const std::vector<float>& lighting = system.GetInputLighting();
    float* copy = nullptr;
    if (!lighting.empty()) {
        copy = static_cast<float*>(
            Geo::GeoAlloc(lighting.size() * sizeof(float), 16, __FILE__, __LINE__, "InputLightingBuffer copy"));
        if (copy != nullptr) std::memcpy(copy, lighting.data(), lighting.size() * sizeof(float));
    }
    // With nowhere to put the pointer nobody could free the copy, so it is released at once.
    if (info.destination != nullptr) *info.destination = copy;
    else Geo::GeoFree(copy, __FILE__, __LINE__, "InputLightingBuffer copy");
    // The count is in points, not floats: 12 floats are 3 points.
    if (info.count != nullptr) *info.count = copy != nullptr ? int32_t(lighting.size() / 4) : 0;
}

bool ExecuteTaskStep(ITaskProcessor* processor, int workerIndex) {
    // A null processor answers false, which a caller's loop reads as no work left.
    return processor != nullptr && processor->ExecuteTaskStep(workerIndex);
}

bool ShouldStop(const ITaskLimiter* limiter) { return limiter != nullptr && limiter->ShouldStop(); }

// ---- Commands ------------------------------------------------------------

struct UpdateManagerCommands {
    // Turns any callable into a Command. The name is kept as a pointer, so it must outlive the
    // command; the callers here pass string literals.
    template <class F>
    class Lambda final : public Command {
    public:
        Lambda(const char* name, const GeoGuid& target, F function)
            : m_Name(name), m_Target(target), m_Function(std::move(function)) {}
        void Execute(IUpdateManagerWorker*) override { m_Function(); }
        const char* GetName() const override { return m_Name; }
        GeoGuid GetTarget() const override { return m_Target; }

    private:
        const char* m_Name;
        GeoGuid m_Target;
        F m_Function;
    };

    template <class F>
    static std::unique_ptr<Command> Make(const char* name, const GeoGuid& target, F function) {
        return std::unique_ptr<Command>(new Lambda<F>(name, target, std::move(function)));
    }
};

namespace {
// Destruction and freeing are separate steps because the storage came from Geo's allocator, which
// a plain delete would bypass.
template <class T>
void DestroyKitObject(T* object) {
    if (object == nullptr) return;
    object->~T();
    Geo::GeoFree(object, __FILE__, __LINE__, "kit object");
}
}  // namespace

// ---- The update manager ----------------------------------------------------

BaseUpdateManager::BaseUpdateManager(const UpdateManagerProperties& properties)
    : m_CreationProperties(properties), m_ThreadGroup(properties.threadGroup),
      m_Threaded(properties.threadGroup != nullptr) {
    // The thread starts in the body, after m_ThreadGroup and m_Threaded are set, since ThreadMain
    // uses the group at once. Without a group there is no thread and commands run on the caller's.
    if (m_Threaded) m_Thread = std::thread([this] { ThreadMain(); });
}

BaseUpdateManager::~BaseUpdateManager() {
    // The worker is joined before anything is destroyed, so the registries can be emptied without
    // a lock and ThreadMain has made its last call on the thread group.
    ShutdownWorker();
    for (auto& entry : m_Systems) DestroyKitObject(entry.second);
    for (auto& entry : m_ProbeSets) DestroyKitObject(entry.second);
    m_Systems.clear();
    m_ProbeSets.clear();
    if (m_ThreadGroup != nullptr) m_ThreadGroup->Release();
    m_ThreadGroup = nullptr;
}

// Runs commands in the order they were queued, one at a time. That order is what lets the command
// bodies change the registries without locking them.
void BaseUpdateManager::ThreadMain() {
    m_ThreadGroup->StartThreads();
    for (;;) {
        std::unique_ptr<Command> command;
        {
            std::unique_lock<std::mutex> lock(m_Mutex);
            m_Wake.wait(lock, [this] { return m_Quit || !m_Queue.empty(); });
            // Leaves only on an empty queue: commands still queued when m_Quit is set are executed
            // first, so systems handed over to them reach the registry and get destroyed with it.
            if (m_Queue.empty()) break;
            command = std::move(m_Queue.front());
            m_Queue.pop_front();
        }
        // Runs outside the lock, so callers can go on queueing during a long solver step, and a
        // command such as SetWorkerProperties can take m_Mutex itself.
        ExecuteOne(*command);
        // The command is destroyed before it is counted, so whatever it captured is gone by the
        // time FlushAndWait returns.
        command.reset();
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            // Raised under the mutex: otherwise a waiter could test the old count, miss the
            // notification and sleep on.
            ++m_Executed;
        }
        m_Done.notify_all();
    }
    m_ThreadGroup->StopThreads();
}

void BaseUpdateManager::ExecuteOne(Command& command) { command.Execute(this); }

void BaseUpdateManager::EnqueueCommand(std::unique_ptr<Command> command) {
    if (command == nullptr) return;
    // The listener is told on the caller's thread, before the command runs or is queued, while
    // this function still owns it.
    if (m_Listener != nullptr) m_Listener->OnCommand(*command);
    if (!m_Threaded) {
        ExecuteOne(*command);
        return;
    }
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Queue.push_back(std::move(command));
        ++m_Enqueued;
    }
    m_Wake.notify_one();
}

// Without a worker the step runs here and is complete on return. With one, the step takes its
// place behind the commands queued before it and therefore sees their changes.
void BaseUpdateManager::Update() {
    if (!m_Threaded) {
        RunSolverStep();
        return;
    }
    // Counted before queueing, so IsBusy reports the step at once and the subtraction in the
    // command cannot come first.
    m_OutstandingSteps.fetch_add(1);
    EnqueueCommand(UpdateManagerCommands::Make("UpdateStep", GeoGuid(), [this] {
        RunSolverStep();
        m_OutstandingSteps.fetch_sub(1);
    }));
}

void BaseUpdateManager::FlushAndWait() {
    if (!m_Threaded) return;
    std::unique_lock<std::mutex> lock(m_Mutex);
    // Waits for what was queued up to now, not for later commands: with 7 queued and 5 executed it
    // returns once 7 are done. A command must not call this, as it would wait for its own
    // completion.
    const uint64_t target = m_Enqueued;
    m_Done.wait(lock, [&] { return m_Executed >= target; });
}

bool BaseUpdateManager::IsBusy() const {
    if (!m_Threaded) return false;
    // The lock is for m_Properties, which SetWorkerProperties replaces on the update thread. The
    // depth counts as at least 1: with a queueDepth of 2 the manager is busy from the second
    // outstanding step on, with 0 from the first.
    std::lock_guard<std::mutex> lock(m_Mutex);
    const int depth = m_Properties.queueDepth > 0 ? m_Properties.queueDepth : 1;
    return m_OutstandingSteps.load() >= depth;
}

// May be called again, since a joined thread is no longer joinable; Release and the destructor
// both rely on that. Once m_Threaded is cleared, further commands run directly on the caller.
void BaseUpdateManager::ShutdownWorker() {
    if (!m_Thread.joinable()) return;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Quit = true;
    }
    m_Wake.notify_one();
    m_Thread.join();
    m_Threaded = false;
}

// The new system is not registered yet: it belongs to the caller until EnqueueAddSystem takes it
// over. The result is null for a null core, a failed allocation or visibility data whose form
// factors are invalid.
BaseSystem* BaseUpdateManager::AllocateSystem(const RadSystemCore* core, const InputWorkspace* workspace,
                                              const PrecomputedVisibilityData* visibility, int flags) {
    if (core == nullptr) return nullptr;
    BaseSystem* system = CreateSystem();
    if (system != nullptr && !system->Initialise(core, workspace, visibility, flags)) {
        DestroyKitObject(system);
        system = nullptr;
    }
    // The outputs the solver writes are asked for now, on the caller's
    // thread, so that a system can make them where it must.
    if (system != nullptr && core->outputWidth > 0 && core->outputHeight > 0)
        system->GetOutputTexture(0, kOutputFormatRGBM);
    return system;
}

BaseProbeSet* BaseUpdateManager::AllocateProbeSet(const RadProbeSetCore* core, int flags, const void* positions,
                                                  int stride, ProbeRecord* output) {
    // A set with probes needs somewhere to write them; a null output is accepted only when the
    // probe count is not positive.
    if (core == nullptr || (output == nullptr && core->probeCount > 0)) return nullptr;
    return Geo::GeoNew<BaseProbeSet>(__FILE__, "BaseProbeSet", core, flags, positions, stride, output);
}

// Destroys at once on the calling thread. A set that is registered has to go through
// EnqueueRemoveProbeSet instead, or the registry would keep a dangling pointer.
void BaseUpdateManager::DestroyProbeSet(BaseProbeSet* probeSet) { DestroyKitObject(probeSet); }

// Passes ownership to the manager. When the command runs, a system registered earlier under the
// same id is destroyed and its place taken, so callers must not hold on to the replaced pointer.
bool BaseUpdateManager::EnqueueAddSystem(BaseSystem* system) {
    if (system == nullptr) return false;
    EnqueueCommand(UpdateManagerCommands::Make("AddSystem", system->GetId(), [this, system] {
        auto found = m_Systems.find(system->GetId());
        if (found != m_Systems.end()) DestroyKitObject(found->second);
        m_Systems[system->GetId()] = system;
        // Invalidation makes the next step solve the whole registry, probe sets included, rather
        // than just the systems whose inputs changed.
        m_Invalidated = true;
    }));
    return true;
}

// The system is destroyed when the command runs, not on return. An unknown id does nothing, and
// the rest is not invalidated because systems gather only over their own points.
void BaseUpdateManager::EnqueueRemoveSystem(const GeoGuid& id, int) {
    EnqueueCommand(UpdateManagerCommands::Make("RemoveSystem", id, [this, id] {
        auto found = m_Systems.find(id);
        if (found == m_Systems.end()) return;
        DestroyKitObject(found->second);
        m_Systems.erase(found);
    }));
}

// Ownership and replacement follow EnqueueAddSystem: the registry destroys the set on removal, on
// replacement or with the manager.
bool BaseUpdateManager::EnqueueAddProbeSet(BaseProbeSet* probeSet) {
    if (probeSet == nullptr) return false;
    EnqueueCommand(UpdateManagerCommands::Make("AddProbeSet", probeSet->GetId(), [this, probeSet] {
        auto found = m_ProbeSets.find(probeSet->GetId());
        if (found != m_ProbeSets.end()) DestroyKitObject(found->second);
        // Probe sets have no changed flag of their own, so without the invalidation that follows a
        // new set would stay unlit.
        m_ProbeSets[probeSet->GetId()] = probeSet;
        m_Invalidated = true;
    }));
    return true;
}

void BaseUpdateManager::EnqueueRemoveProbeSet(const GeoGuid& id, int) {
    EnqueueCommand(UpdateManagerCommands::Make("RemoveProbeSet", id, [this, id] {
        auto found = m_ProbeSets.find(id);
        if (found == m_ProbeSets.end()) return;
        DestroyKitObject(found->second);
        m_ProbeSets.erase(found);
    }));
}

void BaseUpdateManager::EnqueueSetEnvironment(const UpdateEnvironmentInfo& info) {
    // The texels are copied now: the caller may rewrite its buffer later.
    Environment environment;
    // An unusable resolution or null texels still queue a command, with resolution 0.
    // EnvironmentOf treats that as no environment, so the old one under this id is replaced by
    // black.
    if (info.resolution > 0 && info.resolution <= 256 && info.texels != nullptr) {
        environment.resolution = info.resolution;
        // Six faces of four floats per texel: resolution 16 copies 16 x 16 x 6 x 4 = 6144 floats.
        environment.texels.assign(info.texels, info.texels + size_t(info.resolution) * info.resolution * 6 * 4);
    }
    const GeoGuid id = info.id;
    // The lambda is mutable so that its copy of the texels can be moved into the registry instead
    // of copied again.
    EnqueueCommand(UpdateManagerCommands::Make("SetEnvironment", id, [this, id, environment]() mutable {
        m_Environments[id] = std::move(environment);
        m_Invalidated = true;
    }));
}

void BaseUpdateManager::EnqueueRemoveEnvironment(const GeoGuid& id) {
    EnqueueCommand(UpdateManagerCommands::Make("RemoveEnvironment", id, [this, id] {
        // Systems and probe sets may still name this id; they find nothing and are lit as if the
        // environment were black.
        m_Environments.erase(id);
        m_Invalidated = true;
    }));
}

void BaseUpdateManager::EnqueueRemoveLight(const GeoGuid& id) {
    EnqueueCommand(UpdateManagerCommands::Make("RemoveLight", id, [this, id] {
        // Removing a light that was not stored changes nothing, so it does not cost a full solve.
        if (m_Lights.erase(id) != 0) m_Invalidated = true;
    }));
}

void BaseUpdateManager::EnqueueInvalidateAll() {
    EnqueueCommand(UpdateManagerCommands::Make("InvalidateAll", GeoGuid(), [this] { m_Invalidated = true; }));
}

// The counter gates RunSolverStep: 0 stops solving, 3 allows three more steps, and a negative
// value runs without limit because only positive values count down.
void BaseUpdateManager::EnqueueSetUpdateCounters(int32_t counter) {
    EnqueueCommand(
        UpdateManagerCommands::Make("SetUpdateCounters", GeoGuid(), [this, counter] { m_UpdateCounter = counter; }));
}

void BaseUpdateManager::EnqueueSetWorkerProperties(const UpdateManagerWorkerProperties& properties) {
    EnqueueCommand(UpdateManagerCommands::Make("SetWorkerProperties", GeoGuid(), [this, properties] {
        {
            // Guards against IsBusy reading on another thread. The solver's workers read
            // m_Properties without the lock, since steps and this command run one after the other.
            std::lock_guard<std::mutex> lock(m_Mutex);
            m_Properties = properties;
        }
        // The bounce and output scales enter the results, so outputs made with the old properties
        // are stale.
        m_Invalidated = true;
    }));
}

// The registry changes as commands execute, so with a worker thread a system just queued may not
// be found until FlushAndWait has returned.
BaseSystem* BaseUpdateManager::FindSystem(const GeoGuid& id) {
    auto found = m_Systems.find(id);
    return found != m_Systems.end() ? found->second : nullptr;
}

BaseProbeSet* BaseUpdateManager::FindProbeSet(const GeoGuid& id) {
    auto found = m_ProbeSets.find(id);
    return found != m_ProbeSets.end() ? found->second : nullptr;
}

// Keeps the light as raw bytes under its id. The light must be the start of a record of size
// bytes, with size covering the derived light type; TakeLights later uses kind and size to decode
// it.
void BaseUpdateManager::UpdateLight(const BaseLight& light, size_t size) {
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&light);
    std::vector<uint8_t>& stored = m_Lights[light.id];
    // Identical bytes leave the solver idle, so a light may be sent again every frame without
    // cost. A new id starts with an empty buffer and fails the size test.
    if (stored.size() == size && std::memcmp(stored.data(), bytes, size) == 0) return;
    stored.assign(bytes, bytes + size);
    m_Invalidated = true;
}

// ---- The solver step -------------------------------------------------------

// One step's work items, taken one at a time by the workers.
class SolverStep final : public ITaskProcessor {
public:
    // Takes its lists before any worker starts, on the thread that runs the step. The workers then
    // share them without a lock, apart from the result slot each item owns.
    SolverStep(BaseUpdateManager& manager, bool all) : m_Manager(manager), m_All(all) {
        for (auto& entry : manager.m_Systems)
            if (all || entry.second->InputsChanged()) m_Systems.push_back(entry.second);
        for (auto& entry : manager.m_ProbeSets) m_ProbeSets.push_back(entry.second);
        m_Settling.assign(m_Systems.size(), 0);
        TakeLights();
    }

    // Items are numbered with systems first, then probe sets. With 3 systems and 2 sets, item 3 is
    // probe set 0, and item 4 returns false because it is the last. Workers arriving later draw
    // numbers past the end and do nothing.
    bool ExecuteTaskStep(int) override {
        // Probe sets count only in a full step: their light depends on the environment and the
        // scale, and changes to those invalidate everything.
        const size_t total = m_Systems.size() + (m_All ? m_ProbeSets.size() : 0);
        const size_t item = m_Next.fetch_add(1);
        if (item < m_Systems.size()) m_Settling[item] = LightSystem(*m_Systems[item]) ? 1 : 0;
        else if (item < total) LightProbeSet(*m_ProbeSets[item - m_Systems.size()]);
        return item + 1 < total;
    }

    size_t GetItemCount() const { return m_Systems.size() + (m_All ? m_ProbeSets.size() : 0); }
    const std::vector<BaseSystem*>& GetSystems() const { return m_Systems; }
    // Whether system i of the step still changed its light.
    bool IsSettling(size_t i) const { return m_Settling[i] != 0; }

private:
    const BaseUpdateManager::Environment* EnvironmentOf(const GeoGuid& id) const {
        // Uses find, not operator[], because a lookup that inserts would alter the map while other
        // workers read it.
        auto found = m_Manager.m_Environments.find(id);
        return found != m_Manager.m_Environments.end() && found->second.resolution > 0 ? &found->second : nullptr;
    }

    // Gathers once over the system's form factors what its points sent last
    // update, lights the points anew and writes the gathered light as the
    // output; true while the points' light still changes.
    bool LightSystem(BaseSystem& system) {
        float environment[3] = {0, 0, 0};
        if (const BaseUpdateManager::Environment* found = EnvironmentOf(system.GetEnvironmentId()))
            ComputeEnvironmentMean(found->texels.data(), found->resolution, environment);
        const int points = GetNumberOfPointsInInputWorkspace(system.GetInputWorkspace());
        // The order matters: Gather needs last step's sent light before LightPoints overwrites it,
        // and both later calls read the scratch buffers that Gather fills.
        Gather(system, points);
        const bool settling = LightPoints(system, points, environment);
        WriteOutput(system, points, environment);
        return settling;
    }

    // What each point gathers of the light sent last update and how much of
    // its hemisphere the system's points cover; without form factors the
    // points gather nothing and see the whole environment.
    static void Gather(BaseSystem& system, int points) {
        const FormFactorSet& formFactors = system.GetFormFactors();
        std::vector<float>& sent = system.GetSentLight();
        std::vector<float>& gathered = system.GetGatherScratch();
        std::vector<float>& coverage = system.GetCoverageScratch();
        gathered.resize(size_t(points) * 3);
        coverage.resize(size_t(points));
        // The gather writes every point: the buffers are cleared only where it does not run.
        if (formFactors.GetPointCount() == points && sent.size() == size_t(points) * 3)
            GatherOverFormFactors(formFactors, sent.data(), gathered.data(), coverage.data());
        else {
            std::fill(gathered.begin(), gathered.end(), 0.0f);
            std::fill(coverage.begin(), coverage.end(), 0.0f);
        }
        // Resized only after the gather, because the old size is what shows whether last step's
        // light fits these points. Any floats added are zero, which LightPoints then compares
        // with.
        sent.resize(size_t(points) * 3);
    }

    // Each point sends its emission and its albedo times the direct, gathered
    // and environment light; the input lighting keeps a copy. True while a
    // point's light still moves.
    bool LightPoints(BaseSystem& system, int points, const float environment[3]) const {
        const float bounce = m_Manager.m_Properties.bounceScale;
        const float* gathered = system.GetGatherScratch().data();
        const float* coverage = system.GetCoverageScratch().data();
        float* sent = system.GetSentLight().data();
        std::vector<float>& lighting = system.GetInputLightingForWriting();
        lighting.resize(size_t(points) * 4);
        // A missing buffer reads as black: a stride of 0 over one black colour.
        static constexpr float kBlack[4] = {0, 0, 0, 0};
        const SystemAlbedoData& albedo = system.GetAlbedoData();
        const float* albedos = PointColoursOf(albedo.albedo, points);
        const float* emissions = PointColoursOf(albedo.emissive, points);
        const size_t albedoStride = albedos != nullptr ? 4 : 0, emissionStride = emissions != nullptr ? 4 : 0;
        albedos = albedos != nullptr ? albedos : kBlack;
        emissions = emissions != nullptr ? emissions : kBlack;
        // The workspace is touched only when it has points; with none the loop does not run and
        // the null pointer is never read.
        const float* positions = points > 0 ? system.GetInputWorkspace()->points.data() : nullptr;
        float largestChange = 0.0f;
        for (size_t i = 0; i < size_t(points); ++i) {
            float direct[3];
            // Six floats per point, the position followed by the normal.
            DirectLight(positions + i * 6, direct);
            // The share of the hemisphere not covered by other points sees the environment:
            // coverage 0.25 leaves 0.75. The clamp matters because the reader accepts coverage
            // slightly above 1.
            const float open = std::max(0.0f, 1.0f - coverage[i]);
            for (size_t c = 0; c < 3; ++c) {
                // With direct 0.2, bounce 1, gathered 0.1, open 0.5 and environment 0.4, incoming
                // is 0.5; an albedo of 0.5 without emission then sends 0.25.
                const float incoming = direct[c] + bounce * gathered[i * 3 + c] + open * environment[c];
                const float out = emissions[i * emissionStride + c] + albedos[i * albedoStride + c] * incoming;
                // Must come before the assignment below, as sent still holds the previous step's
                // value here.
                largestChange = std::max(largestChange, std::fabs(out - sent[i * 3 + c]));
                sent[i * 3 + c] = out;
                lighting[i * 4 + c] = out;
            }
            lighting[i * 4 + 3] = 1.0f;
        }
        // A point is settled when no channel moved by more than 0.0001. While this is true
        // RunSolverStep marks the system again, so bounces go on without new input.
        return largestChange > 1e-4f;
    }

    // The gathered light (times the output scale) into each point's output
    // texel, and the environment's alone into the texels no point lies in.
    void WriteOutput(BaseSystem& system, int points, const float environment[3]) {
        const RadSystemCore* core = system.GetCore();
        IGpuTexture* texture = system.GetOutputTexture(0, kOutputFormatRGBM);
        IGpuTextureUpdater* updater = texture != nullptr ? texture->GetTextureUpdater() : nullptr;
        uint8_t* pixels = updater != nullptr ? static_cast<uint8_t*>(updater->GetTextureData()) : nullptr;
        // Without a texture to write, the system's lighting is still up to date; only the output
        // is skipped.
        if (pixels == nullptr || core == nullptr) return;
        // One mutex serves the outputs of systems and probe sets alike, so their writes take turns
        // even when the lighting ran in parallel.
        std::lock_guard<std::mutex> lock(m_Manager.m_OutputMutex);
        updater->BeginUpdate();
        // The colour space is chosen once per output, not per texel, which lets the linear encoder
        // inline into the loop.
        if (system.GetOutputColourSpace() == 1)
            WriteTexels(LinearRGBMEncoder(), system, points, environment, pixels, updater->GetRowPitch());
        else WriteTexels(GammaRGBMEncoder(), system, points, environment, pixels, updater->GetRowPitch());
        updater->EndUpdate();
        // Called with m_OutputMutex held, so an override must not lock that mutex again.
        system.OnOutputWritten(0);
    }

    // The texels four at a time through the colour space's encoder.
    template <class Encoder>
    void WriteTexels(const Encoder& encode, BaseSystem& system, int points, const float environment[3], uint8_t* pixels,
                     int pitch) const {
        const int width = system.GetCore()->outputWidth, height = system.GetCore()->outputHeight;
        const float scale = m_Manager.m_Properties.indirectOutputScale;
        // Only lane 0 carries the environment; the first four bytes of the result are then copied
        // to every texel as background.
        RGBMTexels4 texels = {{environment[0] * scale}, {environment[1] * scale}, {environment[2] * scale}};
        uint8_t encoded[16];
        encode(texels, encoded);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) std::memcpy(pixels + size_t(y) * size_t(pitch) + size_t(x) * 4, encoded, 4);
        if (points == 0 || width <= 0 || height <= 0) return;
        const InputWorkspace& workspace = *system.GetInputWorkspace();
        // Points hold six floats each and UVs two, so a full set of UVs is a third as long: 10
        // points have 60 floats and need 20. Any other length falls back to row order.
        const bool placed = workspace.texelUVs.size() == workspace.points.size() / 3;
        // Points without places fill the rows in order, as far as the output goes.
        const int written = placed ? points : int(std::min(int64_t(points), int64_t(width) * height));
        auto texelOf = [&](int i) {
            int x = 0, y = 0;
            if (placed) {
                // Truncation picks the texel, and the clamp catches the far edge: at width 8, u =
                // 0.5 gives 4, while u = 1 gives 8 and is pulled back to 7.
                x = std::min(int(workspace.texelUVs[size_t(i) * 2] * float(width)), width - 1);
                y = std::min(int(workspace.texelUVs[size_t(i) * 2 + 1] * float(height)), height - 1);
            } else {
                // At width 4, point 10 lands at x 2, y 2.
                x = i % width;
                y = i / width;
            }
            return pixels + size_t(y) * size_t(pitch) + size_t(x) * 4;
        };
        const float* gathered = system.GetGatherScratch().data();
        const float* coverage = system.GetCoverageScratch().data();
        for (int first = 0; first < written; first += 4) {
            // The last group may be short: 6 points make groups of 4 and 2. Its unused lanes keep
            // old values, which are encoded but not copied out.
            const int count = std::min(4, written - first);
            for (int k = 0; k < count; ++k) {
                const size_t i = size_t(first + k);
                const float uncovered = std::max(0.0f, 1.0f - coverage[i]);
                // The output holds what arrives indirectly, so direct light, emission and the
                // bounce scale stay out of it.
                texels.red[k] = scale * (gathered[i * 3] + uncovered * environment[0]);
                texels.green[k] = scale * (gathered[i * 3 + 1] + uncovered * environment[1]);
                texels.blue[k] = scale * (gathered[i * 3 + 2] + uncovered * environment[2]);
            }
            encode(texels, encoded);
            // When two points fall in the same texel the later one overwrites the earlier; they
            // are not averaged.
            for (int k = 0; k < count; ++k) std::memcpy(texelOf(first + k), encoded + 4 * k, 4);
        }
    }

    // A buffer's per-point colours when it has one per point.
    static const float* PointColoursOf(const AlbedoBuffer* buffer, int points) {
        // A buffer made for another point count yields null, which LightPoints reads as black, so
        // its stride is never applied to the wrong number of points.
        return buffer != nullptr && buffer->pointCount == points ? buffer->PointColours() : nullptr;
    }

    // The realtime lights' light on a point (position, normal), unshadowed.
    void DirectLight(const float* point, float out[3]) const {
        out[0] = out[1] = out[2] = 0.0f;
        const float* n = point + 3;
        for (const StepLight& light : m_Lights) {
            // A directional light's direction is the way the light travels, hence the minus:
            // normal (0, 1, 0) under direction (0, -1, 0) gives 1. Surfaces facing away are
            // clamped to 0.
            const float amount =
                light.kind == kDirectionalLight
                    ? std::max(0.0f, -(n[0] * light.record.direction[0] + n[1] * light.record.direction[1] +
                                       n[2] * light.record.direction[2]))
                    : LocalLightAmount(light.record, light.kind == kSpotLight, point);
            for (int c = 0; c < 3; ++c) out[c] += light.record.colour[c] * amount;
        }
    }

    // The lights as the step reads them: every kind in a spotlight's record
    // (a directional light's direction in the spot's).
    struct StepLight {
        // Selects which fields of the record count; a directional light uses just the colour and
        // direction, and its range stays 0.
        int kind;
        Spotlight record;
    };
    // Decodes the stored bytes once per step, so the per-point loops work on typed records. The
    // size is checked against the type before each copy, and records that are too short or of
    // another kind are skipped.
    void TakeLights() {
        for (const auto& entry : m_Manager.m_Lights) {
            const std::vector<uint8_t>& bytes = entry.second;
            if (bytes.size() < sizeof(BaseLight)) continue;
            StepLight light{};
            BaseLight base;
            std::memcpy(&base, bytes.data(), sizeof(BaseLight));
            light.kind = base.kind;
            if (base.kind == kDirectionalLight && bytes.size() >= sizeof(DirectionalLight)) {
                DirectionalLight directional;
                std::memcpy(&directional, bytes.data(), sizeof(directional));
                std::memcpy(light.record.colour, directional.colour, sizeof(directional.colour));
                std::memcpy(light.record.direction, directional.direction, sizeof(directional.direction));
            } else if ((base.kind == kPointLight && bytes.size() >= sizeof(PointLight)) ||
                       (base.kind == kSpotLight && bytes.size() >= sizeof(Spotlight))) {
                // A point light is copied over the front of the spotlight's record, which relies
                // on both types starting with the same layout. The spot's remaining fields stay
                // zero and are not read for this kind.
                std::memcpy(&light.record, bytes.data(),
                            base.kind == kSpotLight ? sizeof(Spotlight) : sizeof(PointLight));
            } else continue;
            m_Lights.push_back(light);
        }
    }

    // Lambert times the forward path's fall-off (zero beyond the range), in a spot's cone.
    static float LocalLightAmount(const Spotlight& light, bool spot, const float* point) {
        const float l[3] = {light.position[0] - point[0], light.position[1] - point[1], light.position[2] - point[2]};
        const float distance2 = l[0] * l[0] + l[1] * l[1] + l[2] * l[2];
        const float range = light.range;
        // Written as a negation so that a not-a-number range is refused too. The lower limit on
        // distance2 avoids dividing by zero when the light sits on the point.
        if (!(range > 0.0f) || distance2 >= range * range || distance2 <= 1e-12f) return 0.0f;
        const float distance = std::sqrt(distance2);
        const float* n = point + 3;
        const float lambert = std::max(0.0f, (n[0] * l[0] + n[1] * l[1] + n[2] * l[2]) / distance);
        // At half the range the divisor is 1 + 25 x 0.25 = 7.25. Just inside the range it
        // approaches 26, and the test above cuts the remainder to zero.
        float amount = lambert / (1.0f + 25.0f * distance2 / (range * range));
        if (spot) {
            // The vector l runs from the point to the light, so negating it gives the cosine
            // between the light's axis and the ray to the point. This needs a direction of unit
            // length.
            const float along =
                -(l[0] * light.direction[0] + l[1] * light.direction[1] + l[2] * light.direction[2]) / distance;
            // Both angles are full cone angles in radians, so they are halved. A cone of 60
            // degrees with an inner 30 gives cosines 0.866 and 0.966, and a point at 0.916 gets
            // about half the light.
            const float outer = std::cos(light.coneAngle * 0.5f), inner = std::cos(light.innerAngle * 0.5f);
            // When the inner cone is not narrower than the outer one there is no ramp to divide
            // by, and the edge becomes a hard step.
            const float t = inner > outer ? (along - outer) / (inner - outer) : (along >= outer ? 1.0f : 0.0f);
            amount *= std::min(1.0f, std::max(0.0f, t));
        }
        return amount;
    }

    void LightProbeSet(BaseProbeSet& probeSet) {
        // The whole set shares one record, because the environment is the same from any position.
        // Without an environment the zeroed record is still written, which turns the probes black.
        ProbeRecord record{};
        if (const BaseUpdateManager::Environment* environment = EnvironmentOf(probeSet.GetEnvironmentId()))
            ComputeEnvironmentIrradianceSH(environment->texels.data(), environment->resolution, record);
        const float scale = m_Manager.m_Properties.indirectOutputScale;
        for (auto& row : record.rows)
            for (float& value : row) value *= scale;
        ProbeRecord* output = probeSet.GetOutput();
        std::lock_guard<std::mutex> lock(m_Manager.m_OutputMutex);
        for (int i = 0; output != nullptr && i < probeSet.GetProbeCount(); ++i) output[i] = record;
    }

    BaseUpdateManager& m_Manager;
    bool m_All;
    // These are borrowed pointers. They stay valid because removals are commands, and no command
    // runs while a step is in progress.
    std::vector<BaseSystem*> m_Systems;
    std::vector<BaseProbeSet*> m_ProbeSets;
    // One whole byte per system, so that workers finishing different systems write to separate
    // memory locations.
    std::vector<uint8_t> m_Settling;
    std::vector<StepLight> m_Lights;
    // The shared cursor: fetch_add hands each item to exactly one worker.
    std::atomic<size_t> m_Next{0};
};

void BaseUpdateManager::RunSolverStep() {
    // Returns before m_Invalidated is touched, so changes made while the counter is 0 are kept and
    // solved once it is set again.
    if (m_UpdateCounter == 0) return;
    SolverStep step(*this, m_Invalidated);
    if (step.GetItemCount() > 0) {
        const int threads = m_ThreadGroup != nullptr && m_Threaded ? m_ThreadGroup->GetNumThreads() : 0;
        // Each task points at the same step and they draw from its cursor, so a slow system holds
        // up one worker while the rest go on. Without threads, the loop further down drains the
        // items on this thread.
        if (threads > 0) {
            std::vector<Task> tasks(static_cast<size_t>(threads));
            for (int i = 0; i < threads; ++i) {
                tasks[size_t(i)].processor = &step;
                tasks[size_t(i)].workerIndex = i;
            }
            // The step and tasks live on this stack and the results are read right after, so this
            // call has to return only when the tasks are finished.
            m_ThreadGroup->ParallelRun(tasks.data(), L"Enlighten Solvers");
        } else
            while (step.ExecuteTaskStep(0)) {
            }
    }
    // A system whose light still moves is solved again next step.
    for (size_t i = 0; i < step.GetSystems().size(); ++i) {
        // Marks survive the step only for systems still settling, so later steps solve those alone
        // and the work dies out once the light is steady.
        if (step.IsSettling(i)) step.GetSystems()[i]->MarkInputsChanged();
        else step.GetSystems()[i]->ClearInputsChanged();
    }
    // Cleared only now because the step object was built from it; a settling system is carried on
    // by its own flag.
    m_Invalidated = false;
    if (m_UpdateCounter > 0) --m_UpdateCounter;
    m_CompletedSteps.fetch_add(1);
}

// AllocateSystem obtains its object here. It must come from Geo's allocator, as DestroyKitObject
// returns it there.
BaseSystem* CpuUpdateManager::CreateSystem() { return Geo::GeoNew<CpuSystem>(__FILE__, "CpuSystem"); }

MultithreadCpuUpdateManager::MultithreadCpuUpdateManager(const UpdateManagerProperties& properties, void*)
    : CpuUpdateManager(properties) {}

void MultithreadCpuUpdateManager::Release() {
    // The worker has to stop before destruction begins, or a command could run on an object whose
    // derived part is already gone. The base destructor's own shutdown then finds nothing to join.
    ShutdownWorker();
    this->~MultithreadCpuUpdateManager();
    Geo::GeoFree(this, __FILE__, __LINE__, "MultithreadCpuUpdateManager this");
}

// ---- Arithmetic --------------------------------------------------------------

namespace {
// The direction through texel (x, y) of a face (rows top first), as the
// capture's face views look.
void TexelDirection(int face, int x, int y, int n, float d[3]) {
    // Samples texel centres: for n = 4, x = 0 gives -0.75 and x = 3 gives 0.75.
    const float s = (2.0f * (float(x) + 0.5f) / float(n)) - 1.0f;
    const float t = (2.0f * (float(y) + 0.5f) / float(n)) - 1.0f;
    // Faces 0 to 5 look along +x, -x, +y, -y, +z and -z; the default branch is face 5.
    switch (face) {
    case 0:
        d[0] = 1;
        d[1] = -t;
        d[2] = -s;
        break;
    case 1:
        d[0] = -1;
        d[1] = -t;
        d[2] = s;
        break;
    case 2:
        d[0] = s;
        d[1] = 1;
        d[2] = t;
        break;
    case 3:
        d[0] = s;
        d[1] = -1;
        d[2] = -t;
        break;
    case 4:
        d[0] = s;
        d[1] = -t;
        d[2] = 1;
        break;
    default:
        d[0] = -s;
        d[1] = -t;
        d[2] = -1;
        break;
    }
    // One component is always 1 or -1, so the length is at least 1 and the division is sound.
    const float length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    for (int i = 0; i < 3; ++i) d[i] /= length;
}

// The solid angle of a texel of a unit cube face of n x n texels.
float TexelSolidAngle(int x, int y, int n) {
    // The signed solid angle of the rectangle from the face's centre to (a, b). Combining the four
    // corners leaves just the texel: for n = 1 each corner contributes pi / 6, and the sum 2 pi /
    // 3 is a sixth of the sphere.
    auto area = [](float a, float b) { return std::atan2(a * b, std::sqrt(a * a + b * b + 1.0f)); };
    const float step = 2.0f / float(n);
    const float x0 = -1.0f + float(x) * step, x1 = x0 + step;
    const float y0 = -1.0f + float(y) * step, y1 = y0 + step;
    return area(x0, y0) - area(x0, y1) - area(x1, y0) + area(x1, y1);
}

template <class F>
void ForEachTexel(const float* texels, int n, F function) {
    for (int face = 0; face < 6; ++face)
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x) {
                float direction[3];
                TexelDirection(face, x, y, n, direction);
                // Texels lie face by face, row by row, four floats each: with n = 4, face 1, row
                // 2, column 3 is texel 16 + 8 + 3 = 27, at float 108.
                function(texels + (size_t(face) * n * n + size_t(y) * n + x) * 4, direction, TexelSolidAngle(x, y, n));
            }
}
}  // namespace

// Weights each texel by its solid angle, since texels near a face's corners cover less of the
// sphere than those at its centre. A resolution of 0 visits nothing and gives black.
void ComputeEnvironmentMean(const float* texels, int resolution, float mean[3]) {
    double sum[3] = {0, 0, 0}, weight = 0;
    ForEachTexel(texels, resolution, [&](const float* texel, const float*, float solidAngle) {
        for (int c = 0; c < 3; ++c) sum[c] += double(texel[c]) * solidAngle;
        weight += solidAngle;
    });
    for (int c = 0; c < 3; ++c) mean[c] = weight > 0 ? float(sum[c] / weight) : 0.0f;
}

void ComputeEnvironmentIrradianceSH(const float* texels, int resolution, ProbeRecord& out) {
    // Radiance projected on Y00 = 0.282095 and Y1 = 0.488603 (x, y, z);
    // irradiance bands scale by pi and 2 pi / 3, and dividing by pi gives
    // the colour a surface of albedo 1 reflects: a uniform environment of
    // colour c gives (c, 0, 0, 0).
    constexpr double kY0 = 0.28209479177387814, kY1 = 0.4886025119029199;
    double coefficients[3][4] = {};
    ForEachTexel(texels, resolution, [&](const float* texel, const float* d, float solidAngle) {
        for (int c = 0; c < 3; ++c) {
            const double radiance = double(texel[c]) * solidAngle;
            // Column 0 is the constant band and columns 1 to 3 follow x, y and z; readers of the
            // ProbeRecord depend on this order.
            coefficients[c][0] += radiance * kY0;
            coefficients[c][1] += radiance * kY1 * d[0];
            coefficients[c][2] += radiance * kY1 * d[1];
            coefficients[c][3] += radiance * kY1 * d[2];
        }
    });
    for (int c = 0; c < 3; ++c) {
        out.rows[c][0] = float(coefficients[c][0] * kY0);
        // The factor 2 / 3 is the band's 2 pi / 3 over pi. Light from +x whose radiance times
        // solid angle is pi gives the row (0.25, 0.5, 0, 0).
        for (int k = 1; k < 4; ++k) out.rows[c][k] = float(coefficients[c][k] * kY1 * (2.0 / 3.0));
    }
}

}  // namespace Enlighten
