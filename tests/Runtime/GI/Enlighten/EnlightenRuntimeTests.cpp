// The realtime GI runtime over the GI kit layer, checked against values
// worked out here: the thread group's hand-over, the kit's command order and
// busy test, the probe output under a uniform sky, the captured trilight and
// flat environments, the falloff table, the hash sets' differences, the GI
// stream's page window and the scene's GI folder.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Files/FileAccessor.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/GI/Enlighten/EnlightenRuntimeManager.h"
#include "Runtime/GI/Enlighten/GIDebugOverlay.h"
#include "Runtime/Camera/RenderLoops/CameraDebugOverlayHooks.h"
#include "Runtime/GI/Enlighten/GIEnvironmentCapture.h"
#include "Runtime/GI/Enlighten/HLRTManager.h"
#include "Runtime/GI/Enlighten/HashKeyedSet.h"
#include "Runtime/GI/Enlighten/KovexGPUTexture.h"
#include "tests/support/Log/LogCapture.h"
#include "tests/support/sandbox/TemporaryFolder.h"

namespace
{
// Counts the steps each worker ran and on which thread.
class CountingProcessor final : public Enlighten::ITaskProcessor
{
public:
    explicit CountingProcessor(int stepsPerWorker) : m_Steps(stepsPerWorker) {}
    // True asks for another step. With 5 steps per worker, calls one to four answer true and the
    // fifth false. A worker touches just its own slot of counts, so plain ints do; the main-thread
    // tally can be shared and is atomic.
    bool ExecuteTaskStep(int workerIndex) override
    {
        if (Thread::IsMainThread())
            onMainThread.fetch_add(1);
        const int done = ++counts[size_t(workerIndex)];
        return done < m_Steps;
    }
    // A worker index must stay below 8; the tests here go up to 2.
    std::vector<int> counts = std::vector<int>(8, 0);
    std::atomic<int> onMainThread{0};

private:
    int m_Steps;
};

// Since the test below expects one step per task under this limiter, it must be asked after a step
// and not before the first.
class StopAtOnce final : public Enlighten::ITaskLimiter
{
public:
    bool ShouldStop() const override { return true; }
};

// The kit's commands by name and target, in enqueue order.
class CommandLog final : public Enlighten::ICommandListener
{
public:
    void OnCommand(const Enlighten::Command& command) override
    {
        // Solver steps are left out, so that the log can be compared with exactly the commands the
        // test enqueued.
        if (std::string(command.GetName()) != "UpdateStep")
            names.push_back(command.GetName());
    }
    std::vector<std::string> names;
};

// The group travels into the manager with the properties. The test using it releases just the
// manager and then expects no unjoined thread.
Enlighten::UpdateManagerProperties Threaded(int workers)
{
    Enlighten::UpdateManagerProperties properties;
    properties.threadGroup = HLRTThreadGroup::Create(workers);
    return properties;
}

uint8_t g_Header[128];

// The id goes into bytes 0 to 7 and the probe count into bytes 16 to 19, in the machine's byte
// order. Clearing first matters because the buffer is shared with MakeSystemCore, whose height at
// byte 20 would otherwise remain. The result is null when the kit refuses the count.
Enlighten::RadProbeSetCore* MakeProbeSetCore(uint64_t guid, int probes)
{
    std::memset(g_Header, 0, sizeof(g_Header));
    std::memcpy(g_Header, &guid, 8);
    std::memcpy(g_Header + 16, &probes, 4);
    return Enlighten::CreateRadProbeSetCore(g_Header, 128);
}

// Same start as a probe set's header, but with the width at byte 16, the height at byte 20 and a
// size of 48 bytes.
Enlighten::RadSystemCore* MakeSystemCore(uint64_t guid, int width, int height)
{
    std::memset(g_Header, 0, sizeof(g_Header));
    std::memcpy(g_Header, &guid, 8);
    std::memcpy(g_Header + 16, &width, 4);
    std::memcpy(g_Header + 20, &height, 4);
    return Enlighten::CreateRadSystemCore(g_Header, 48);
}

// Six faces of n x n texels, four floats each: n = 8 gives 384 texels and 1536 floats. Alpha is 1
// throughout.
std::vector<float> UniformCube(int n, float r, float g, float b)
{
    std::vector<float> texels(size_t(n) * n * 6 * 4);
    for (size_t i = 0; i < texels.size(); i += 4)
    {
        texels[i] = r;
        texels[i + 1] = g;
        texels[i + 2] = b;
        texels[i + 3] = 1.0f;
    }
    return texels;
}
} // namespace

TEST(HLRTThreadGroupTest, StartsRunsEveryTaskOnItsWorkerAndStopsAndJoins)
{
    // CountingProcessor asks Thread::IsMainThread, which needs this thread registered as the main
    // one first.
    Thread::SetMainThreadID();
    for (int workers : {1, 3})
    {
        HLRTThreadGroup* group = HLRTThreadGroup::Create(workers);
        LogCapture log;
        group->StartThreads();
        ASSERT_EQ(group->GetThreadEntryCount(), size_t(workers));
        for (size_t i = 0; i < size_t(workers); ++i)
            EXPECT_STREQ(group->GetThread(i)->GetName(), "EnlightenWorker");
        // Three rounds on the same threads show that the hand-over can be repeated without a
        // restart.
        for (int round = 0; round < 3; ++round)
        {
            CountingProcessor processor(5);
            std::vector<Enlighten::Task> tasks(static_cast<size_t>(workers));
            for (int i = 0; i < workers; ++i)
                tasks[size_t(i)] = {&processor, nullptr, i};
            // The run must not return before the tasks are done: processor and tasks are locals of
            // this round, and the counts are read straight afterwards without a lock.
            group->ParallelRun(tasks.data(), L"Enlighten Solvers");
            for (int i = 0; i < workers; ++i)
                EXPECT_EQ(processor.counts[size_t(i)], 5) << workers << " " << i;
            // The calling thread waits and takes no step itself.
            EXPECT_EQ(processor.onMainThread.load(), 0);
        }
        // A limiter that asks to stop ends each task after one step.
        CountingProcessor limited(5);
        StopAtOnce stop;
        std::vector<Enlighten::Task> tasks(static_cast<size_t>(workers));
        for (int i = 0; i < workers; ++i)
            tasks[size_t(i)] = {&limited, &stop, i};
        group->ParallelRun(tasks.data(), L"Enlighten Solvers");
        for (int i = 0; i < workers; ++i)
            EXPECT_EQ(limited.counts[size_t(i)], 1);
        // Starting again replaces the workers and says so again.
        group->StartThreads();
        group->StopThreads();
        // A second stop must find nothing left to do. The entries are emptied by then, so
        // GetThread(0) answers null.
        group->StopThreads();
        EXPECT_EQ(group->GetThread(0), nullptr);
        const std::vector<std::string> lines = log.ConsoleLines();
        size_t setUp = 0;
        // The comparison adds 1 for a matching line. StartThreads ran twice for this group, hence
        // 2; the capture is new for each worker count, so the earlier group's lines do not add up
        // with these.
        for (const std::string& line : lines)
            setUp += line.find("Setting up " + std::to_string(workers) + " worker threads for Enlighten.") !=
                     std::string::npos;
        EXPECT_EQ(setUp, 2u);
        group->Release();
    }
    EXPECT_EQ(Thread::GetUnjoinedThreadCount(), 0);
}

TEST(HLRTThreadGroupTest, ARunWithNoWorkersReturnsAtOnce)
{
    HLRTThreadGroup* group = HLRTThreadGroup::Create(0);
    group->StartThreads();
    // With no workers there are no tasks to point at, so null is passed. Nothing is asserted: the
    // test would hang here if the run waited for a worker's signal.
    group->ParallelRun(nullptr, L"Enlighten Solvers");
    group->Release();
}

// The kit's update thread starts the group, runs queued commands in order,
// counts outstanding steps against the queue depth and lights a probe set
// under a uniform environment with the sky's colour as irradiance.
TEST(GIKitTest, AProbeUnderAUniformSkyGetsTheSkysColourThroughTheWorkerThreads)
{
    Thread::SetMainThreadID();
    struct Manager final : Enlighten::MultithreadCpuUpdateManager
    {
        using MultithreadCpuUpdateManager::MultithreadCpuUpdateManager;
    };
    // The manager is built by placement new in the kit's own 16-byte aligned memory, and is ended
    // by Release below and not by delete.
    void* memory = Geo::GeoAlloc(sizeof(Manager), 16, __FILE__, __LINE__, "test manager");
    auto* manager = new (memory) Manager(Threaded(2), nullptr);
    CommandLog log;
    // The listener must be in place before the first Enqueue, or the log would lack the opening
    // commands.
    manager->SetCommandListener(&log);
    Enlighten::RadProbeSetCore* core = MakeProbeSetCore(42, 3);
    // The kit writes its results straight into this vector, three records for three probes, so it
    // must outlive the probe set.
    std::vector<Enlighten::ProbeRecord> output(3);
    Enlighten::BaseProbeSet* probes = manager->AllocateProbeSet(core, 0, nullptr, 4, output.data());
    ASSERT_NE(probes, nullptr);
    ASSERT_TRUE(manager->EnqueueAddProbeSet(probes));
    Geo::GeoGuid environment;
    // The key that ties the two commands together: the probe set is told to use it, and the sky is
    // then stored under it. Different keys would leave the probes without this sky.
    environment.b = 8;
    manager->Enqueue(std::make_unique<Enlighten::SetParameterCommand<Enlighten::BaseProbeSet, Geo::GeoGuid>>(
        probes->GetId(), &Enlighten::BaseProbeSet::SetEnvironmentId, environment));
    const std::vector<float> sky = UniformCube(8, 0.25f, 0.5f, 0.75f);
    manager->EnqueueSetEnvironment({environment, 8, sky.data()});
    Enlighten::UpdateManagerWorkerProperties properties;
    properties.queueDepth = 2;
    manager->EnqueueSetWorkerProperties(properties);
    manager->EnqueueSetUpdateCounters(-1);
    manager->Update();
    // Update starts one step on other threads. Waiting here makes the checks below exact: one
    // completed step, nothing outstanding, and the queued commands carried out.
    manager->FlushAndWait();
    EXPECT_FALSE(manager->IsBusy());
    EXPECT_EQ(manager->GetCompletedSteps(), 1);
    EXPECT_EQ(manager->GetProbeSetCount(), 1u);
    EXPECT_TRUE(manager->HasEnvironment(environment));
    EXPECT_EQ(log.names, (std::vector<std::string>{"AddProbeSet", "SetParameter", "SetEnvironment",
                                                   "SetWorkerProperties", "SetUpdateCounters"}));
    const float expected[3] = {0.25f, 0.5f, 0.75f};
    {
        // Output records are shared with the solver, so they are read under the manager's output
        // mutex.
        std::lock_guard<std::mutex> lock(manager->GetOutputMutex());
        for (const Enlighten::ProbeRecord& record : output)
            for (int c = 0; c < 3; ++c)
            {
                // Row c is a colour channel and column 0 its constant term. The margin is 1 % of
                // the value, 0.0025 for red. Columns 1 to 3 are directional and cancel out under a
                // uniform sky.
                EXPECT_NEAR(record.rows[c][0], expected[c], expected[c] * 0.01f) << c;
                for (int k = 1; k < 4; ++k)
                    EXPECT_NEAR(record.rows[c][k], 0.0f, 1e-4f);
            }
    }
    // Removal is a queued command too, so the count drops only once the queue has been flushed.
    manager->EnqueueRemoveProbeSet(probes->GetId(), 0);
    manager->FlushAndWait();
    EXPECT_EQ(manager->GetProbeSetCount(), 0u);
    manager->Release();
    // The probe set was made from this core, so the core goes last.
    Enlighten::ReleaseRadProbeSetCore(core);
    EXPECT_EQ(Thread::GetUnjoinedThreadCount(), 0);
}

// A sky brighter above than below: the projection's constant is the mean,
// and its upward term points up, against the numbers worked here.
TEST(GIKitTest, TheIrradianceProjectionOfASkyAndGroundHasTheirMeanAndAnUpwardTerm)
{
    const int n = 8;
    std::vector<float> cube = UniformCube(n, 0.5f, 0.5f, 0.5f);
    // +Y face white, -Y face black.
    for (int i = 0; i < n * n; ++i)
        for (int c = 0; c < 3; ++c)
        {
            // Faces follow one another, so with n = 8 face 2 starts at texel 128 (float 512) and
            // face 3 at texel 192 (float 768).
            cube[(size_t(2) * n * n + i) * 4 + c] = 1.0f;
            cube[(size_t(3) * n * n + i) * 4 + c] = 0.0f;
        }
    Enlighten::ProbeRecord record{};
    Enlighten::ComputeEnvironmentIrradianceSH(cube.data(), n, record);
    float mean[3];
    Enlighten::ComputeEnvironmentMean(cube.data(), n, mean);
    // Each face covers 4 pi / 6: the mean is (4 x 0.5 + 1 + 0) / 6 = 0.5.
    EXPECT_NEAR(mean[0], 0.5f, 1e-5f);
    EXPECT_NEAR(record.rows[0][0], 0.5f, 1e-4f);
    EXPECT_GT(record.rows[0][2], 0.2f); // y
    // The cube is symmetric around the vertical axis, so the two sideways terms vanish.
    EXPECT_NEAR(record.rows[0][1], 0.0f, 1e-4f);
    EXPECT_NEAR(record.rows[0][3], 0.0f, 1e-4f);
}

TEST(GIKitTest, RGBMDecodesBackToTheIrradianceInBothColourSpaces)
{
    // Space 1 keeps linear values. In space 0 the result is compared in gamma form, value^(1 /
    // 2.2): 0.214 becomes about 0.496.
    for (int space : {0, 1})
        for (float value : {0.0f, 0.05f, 0.214f, 1.0f, 3.7f})
        {
            const float linear[3] = {value, value * 0.5f, value * 0.25f};
            uint8_t rgbm[4];
            Enlighten::EncodeRGBM(linear, space, rgbm);
            const float power = space == 1 ? 1.0f : 1.0f / 2.2f;
            // Alpha carries a shared multiplier of up to 5. In space 1, a red of 3.7 needs alpha
            // of at least 3.7 / 5 x 255, so 189, for the red byte to fit in 255.
            const float multiplier = 5.0f * std::pow(rgbm[3] / 255.0f, power);
            const float decoded = multiplier * rgbm[0] / 255.0f;
            const float expected = space == 1 ? value : std::pow(value, power);
            // The margin is 2 % plus 0.001, which leaves room for byte rounding near zero.
            EXPECT_NEAR(decoded, expected, 0.02f * (expected + 0.05f)) << space << " " << value;
        }
}

TEST(GIKitTest, DataObjectsRefuseShortHeadersAndSizesOutOfRange)
{
    // The height sits at byte 20, so a header of 20 bytes ends just before it.
    EXPECT_EQ(Enlighten::CreateRadSystemCore(g_Header, 20), nullptr);
    EXPECT_EQ(MakeSystemCore(1, -1, 4), nullptr);
    EXPECT_EQ(MakeSystemCore(1, 5000, 4), nullptr);
    EXPECT_EQ(MakeProbeSetCore(1, 70000), nullptr);
    Enlighten::RadSystemCore* core = MakeSystemCore(7, 16, 9);
    ASSERT_NE(core, nullptr);
    EXPECT_EQ(core->systemId.a, 7u);
    int w = 0, h = 0;
    // Asked with 1, each side is halved and rounded up: 16 gives 8 and 9 gives 5.
    ASSERT_TRUE(Enlighten::GetTextureSize(core, 1, w, h));
    EXPECT_EQ(w, 8);
    EXPECT_EQ(h, 5);
    Enlighten::ReleaseRadSystemCore(core);
}

TEST(GIEnvironmentCaptureTest, FaceConversionAndTheColourCurves)
{
    const int n = 2;
    // The filler of -1 is a value the conversion does not produce, so a face written by mistake
    // would show.
    std::vector<float> output(size_t(n) * n * 6 * 4, -1.0f);
    // Four bytes a texel with alpha first: 9 is dropped, red is 255, green 0 and blue 128. The
    // output puts red first and sets alpha to 1.
    const uint8_t face[] = {9, 255, 0, 128, 9, 255, 0, 128, 9, 255, 0, 128, 9, 255, 0, 128};
    ConvertEnvironmentFace(output.data(), 1.0f, face, n, 1);
    // Face 1 begins after the 2 x 2 texels of face 0, at float 16.
    const float* texel = &output[size_t(n) * n * 4];
    EXPECT_FLOAT_EQ(texel[0], 1.0f);
    EXPECT_FLOAT_EQ(texel[1], 0.0f);
    // 128 / 255 = 0.50196 to linear: ((0.50196 + 0.055) / 1.055)^2.4.
    EXPECT_NEAR(texel[2], std::pow((128.0 / 255.0 + 0.055) / 1.055, 2.4), 1e-6);
    EXPECT_FLOAT_EQ(texel[3], 1.0f);
    EXPECT_FLOAT_EQ(output[0], -1.0f); // face 0 untouched
    // Four floats: in linear space through the gamma curve and back, so a
    // scale of 1 keeps the value; in gamma space taken as gamma.
    const float floats[] = {1, 0.214041f, 1.0f, 0.5f, 1, 0.214041f, 1.0f, 0.5f,
                            1, 0.214041f, 1.0f, 0.5f, 1, 0.214041f, 1.0f, 0.5f};
    ConvertEnvironmentFaceFloat(output.data(), 1.0f, floats, n, 2, true);
    EXPECT_NEAR(output[size_t(2) * n * n * 4], 0.214041f, 1e-5f);
    EXPECT_FLOAT_EQ(output[size_t(2) * n * n * 4 + 1], 1.0f);
    ConvertEnvironmentFaceFloat(output.data(), 1.0f, floats, n, 3, false);
    EXPECT_NEAR(output[size_t(3) * n * n * 4 + 2], 0.214041f, 1e-5f);
    // The scale applies before the curve: 0.5 x 2 = 1, which stays 1. Scaling afterwards would
    // give 0.428.
    ConvertEnvironmentFaceFloat(output.data(), 2.0f, floats, n, 3, false);
    EXPECT_NEAR(output[size_t(3) * n * n * 4 + 2], 1.0f, 1e-6f);
    EXPECT_NEAR(GIGammaToLinear(0.5f), 0.214041f, 1e-5f);
    // The curve has three parts: a straight line near zero, the sRGB power up to 1, and a plain
    // power of 2.2 above it, where 2 becomes about 4.595. The inverse clamps negative input to 0.
    EXPECT_FLOAT_EQ(GIGammaToLinear(0.04f), 0.04f / 12.92f);
    EXPECT_NEAR(GIGammaToLinear(2.0f), std::pow(2.0f, 2.2f), 1e-5f);
    EXPECT_FLOAT_EQ(GILinearToGamma(0.002f), 12.92f * 0.002f);
    EXPECT_NEAR(GILinearToGamma(GIGammaToLinear(0.7f)), 0.7f, 1e-5f);
    EXPECT_FLOAT_EQ(GILinearToGamma(-1.0f), 0.0f);
}

TEST(GIKitTest, TheFalloffTableHasZeroesFirstAndTheAttenuationAtEachDistance)
{
    CreateEnlightenModule();
    ASSERT_TRUE(EnlightenRuntimeManager::Exists());
    const Enlighten::LightFalloffTable* table = EnlightenRuntimeManager::Get()->GetLightFalloffTable();
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->values[0], 0.0f);
    EXPECT_EQ(table->values[1], 0.0f);
    // Entry 8 stands for distance 0.25: 1 + 25 x 0.0625 = 2.5625, so about 0.390. From entry 2 on,
    // the distance falls as the index rises, down to 0 at entry 15, where the light is at full
    // strength.
    EXPECT_NEAR(table->values[8], 1.0f / 2.5625f, 1e-6f);
    // Distance 0.6813852: x = 0.464286, 1 / (1 + 25 x) = 0.0793.
    EXPECT_NEAR(table->values[2], 1.0f / (1.0f + 25.0f * 0.6813852f * 0.6813852f), 1e-6f);
    EXPECT_EQ(table->values[15], 1.0f);
    // Repeated calls must return the same table, as the lights sent to the kit carry its address.
    EXPECT_EQ(table, EnlightenRuntimeManager::Get()->GetLightFalloffTable());
    DestroyEnlightenModule();
    EXPECT_FALSE(EnlightenRuntimeManager::Exists());
}

TEST(EnlightenRuntimeManagerTest, WorkerCountsFollowTheCpuShare)
{
    // Without lightmap settings the share is 25 %.
    EXPECT_EQ(EnlightenRuntimeManager::GetWorkerThreadCount(4), 1);
    // 25 % of 8 processors is 2 workers. A single processor would come to a quarter of a worker,
    // and the result is raised to 1.
    EXPECT_EQ(EnlightenRuntimeManager::GetWorkerThreadCount(8), 2);
    EXPECT_EQ(EnlightenRuntimeManager::GetWorkerThreadCount(16), 4);
    EXPECT_EQ(EnlightenRuntimeManager::GetWorkerThreadCount(1), 1);
}

TEST(EnlightenRuntimeManagerTest, TheSceneGIFolderSitsBesideTheScene)
{
    // "GI" goes in after the last slash and the extension is dropped. The cases cover a scene at
    // the root, one without any folder and one without an extension.
    const std::pair<const char*, const char*> cases[] = {
        {"Assets/Scenes/Level.unity", "Assets/Scenes/GI/Level"},
        {"/Level.unity", "/GI/Level"},
        {"Level.unity", "GI/Level"},
        {"Assets/Scenes/Level", "Assets/Scenes/GI/Level"},
    };
    for (const auto& [path, folder] : cases)
        EXPECT_EQ(GetSceneGIFolder(path), folder) << path;
}

TEST(HashKeyedSetTest, DifferencesAreAdditionsAndRemovalsInKeyOrder)
{
    Hash128Set have, want;
    for (uint64_t k : {5u, 1u, 3u, 3u})
        have.Insert({Hash128(0, k)});
    EXPECT_EQ(have.Size(), 3u); // the duplicate dropped
    for (uint64_t k : {4u, 3u, 1u})
        want.Insert({Hash128(0, k)});
    std::vector<Hash128> add;
    std::vector<HashRecord> remove;
    // have holds 1, 3, 5 and want holds 1, 3, 4: key 4 is to be added and key 5 removed, and the
    // return value counts both.
    EXPECT_EQ(have.Difference(want, add, remove), 2u);
    ASSERT_EQ(add.size(), 1u);
    EXPECT_EQ(add[0], Hash128(0, 4));
    ASSERT_EQ(remove.size(), 1u);
    EXPECT_EQ(remove[0].key, Hash128(0, 5));
    // Equal content: nothing to do, whatever the insertion order.
    Hash128Set same;
    for (uint64_t k : {3u, 5u, 1u})
        same.Insert({Hash128(0, k)});
    EXPECT_EQ(have.Difference(same, add, remove), 0u);
    // An empty set hashes to the default, all-zero hash.
    EXPECT_EQ(Hash128Set().GetContentHash(), Hash128());
    // Erase tells whether the key was there, so the second call answers false and the size drops
    // just once, from 3 to 2.
    EXPECT_TRUE(have.Erase(Hash128(0, 3)));
    EXPECT_FALSE(have.Erase(Hash128(0, 3)));
    EXPECT_EQ(have.Size(), 2u);
}

TEST(GPUTextureAdaptersTest, UpdatersAnswerTheirValuesAndTexturesOwnThem)
{
    EXPECT_EQ(CreateGpuTexture(nullptr), nullptr);
    uint8_t pixels[64];
    KovexGPUTextureUpdater* updater = CreateGpuTextureUpdater(5, 32, pixels + 8, 2, 2, 1, 5, 1);
    ASSERT_NE(updater, nullptr);
    // The updater hands back the very address it was given, so pixels must outlive it.
    EXPECT_EQ(updater->GetTextureData(), pixels + 8);
    EXPECT_EQ(updater->GetRowPitch(), 32);
    EXPECT_EQ(updater->QueryZero(), 0);
    EXPECT_TRUE(updater->QueryTrue());
    EXPECT_TRUE(updater->IsFormat(5));
    EXPECT_FALSE(updater->IsFormat(4));
    KovexGPUTexture* texture = CreateGpuTexture(updater);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->GetTextureUpdater(), updater);
    // Releasing the texture also ends the updater it took over, so the updater gets no Release of
    // its own here.
    texture->Release();
    KovexGPUTexture* empty = CreateGpuTexture(CreateGpuTextureUpdater(5, 4, pixels, 1, 1, 0, 5, 0));
    // TakeUpdater passes the updater back to the caller, who then has to release it separately
    // from the emptied texture.
    empty->TakeUpdater()->Release();
    empty->Release();
}

TEST(GIDebugOverlayTest, ExistsWithTheModuleAndDrawsNothingWithoutATarget)
{
    EXPECT_FALSE(GIDebugOverlay::Exists());
    CreateEnlightenModule();
    ASSERT_TRUE(GIDebugOverlay::Exists());
    GIDebugOverlay& overlay = *GIDebugOverlay::Get();
    EXPECT_EQ(overlay.target, 0);
    EXPECT_EQ(overlay.textureType, 3);
    EXPECT_EQ(overlay.interval, 2.0f);
    EXPECT_FALSE(overlay.autoCycle);
    // With target 0 there is no system to show, so the call leaves the texture null.
    GIDebugOverlay::Draw(overlay);
    EXPECT_EQ(overlay.texture, nullptr);
    // The camera rendering reaches the overlay through its hooks while the
    // record exists, and not after.
    const CameraDebugOverlayHooks& hooks = GetCameraDebugOverlayHooks();
    ASSERT_NE(hooks.exists, nullptr);
    ASSERT_NE(hooks.drawAfterCamera, nullptr);
    EXPECT_TRUE(hooks.exists());
    DestroyEnlightenModule();
    EXPECT_FALSE(GIDebugOverlay::Exists());
    // Both hooks must be null again once the module is gone, or the camera code would call into an
    // overlay that no longer exists.
    EXPECT_EQ(GetCameraDebugOverlayHooks().exists, nullptr);
    EXPECT_EQ(GetCameraDebugOverlayHooks().drawAfterCamera, nullptr);
}

// The GI stream over a file of 8192 bytes (byte i holds i mod 251): reads
// inside one 4096-byte page come from the window, a read across a page
// boundary goes to the file directly, a short read clears the ok flag.
TEST(KovexGeoStreamTest, ReadsWithinAPageUseTheWindowAndOthersGoDirect)
{
    TemporaryFolder folder("kovex-gi-stream");
    ASSERT_FALSE(folder.path().empty());
    const std::string path = folder.path() + "/data.bin";
    std::vector<uint8_t> bytes(8192);
    // 251 does not divide the page size: 4096 % 251 = 80, so bytes one page apart differ and a
    // read from the wrong page is noticed.
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = uint8_t(i % 251);
    std::FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
    // The file system is process-wide. The test creates one only when there is none, and destroys
    // only what it created.
    const bool created = GetFileSystem() == nullptr;
    if (created)
        CreateFileSystem();
    {
        // The inner scope ends the accessor and the stream before the file system may be
        // destroyed.
        FileAccessor accessor;
        ASSERT_TRUE(accessor.Open(path.c_str(), 0, 3));
        KovexGeoStream stream(accessor);
        uint8_t out[16];
        // 10 bytes at 4090 cross the page: read directly, the window stays empty.
        stream.SetPosition(4090);
        // Read takes an element size and a count and returns whole elements: one of 10 bytes here,
        // five of 2 bytes below.
        ASSERT_EQ(stream.Read(out, 10, 1), 1u);
        EXPECT_EQ(out[0], uint8_t(4090 % 251));
        EXPECT_EQ(stream.GetWindowLength(), 0u);
        // 10 bytes at 4100: the page from 4096 fills the window.
        stream.SetPosition(4100);
        ASSERT_EQ(stream.Read(out, 2, 5), 5u);
        EXPECT_EQ(out[9], uint8_t(4109 % 251));
        // 4100 rounded down to a multiple of 4096 is 4096. The window then holds the file's whole
        // second page, while the position moves by just the 10 bytes read, to 4110.
        EXPECT_EQ(stream.GetWindowStart(), 4096u);
        EXPECT_EQ(stream.GetWindowLength(), 4096u);
        EXPECT_EQ(stream.GetPosition(), 4110u);
        // Nothing asked: nothing read and still fine.
        EXPECT_EQ(stream.Read(out, 4, 0), 0u);
        EXPECT_TRUE(stream.IsOk());
        EXPECT_FALSE(stream.IsAtEnd());
        // Beyond the end: positioning succeeds, the read fails.
        EXPECT_TRUE(stream.SetPosition(9000));
        EXPECT_EQ(stream.Read(out, 4, 1), 0u);
        EXPECT_FALSE(stream.IsOk());
        accessor.Close();
    }
    if (created)
        DestroyFileSystem();
}
