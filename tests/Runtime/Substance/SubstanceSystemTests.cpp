// Procedural materials through the substance system: linked and generated
// on the processing thread, uploaded on the main thread, regenerated only
// where an input reaches, kept inside the memory budget, waited for, and
// shut down with work in flight.
#include <atomic>
#include <chrono>
#include <cstring>
#include <map>
#include <thread>
#include <vector>

#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Substance/SubstanceClasses.h"
#include "Runtime/Substance/SubstanceLinkedData.h"
#include "Runtime/Textures/Image.h"
#include "Runtime/Textures/SharedTextureData.h"
#include "Runtime/Textures/Texture2D.h"
#include "platform/substance/SubstanceKit.h"
#include "tests/Runtime/Substance/SubstanceTestSupport.h"
#include "tests/support/Log/LogCapture.h"
#include "tests/support/Substance/SubstancePackageWriter.h"

namespace
{
// A package linked with a straight RGBA copy of one output selected, and a
// handle on the blob that renders it into `pixels`.
class StraightKitRender
{
public:
    StraightKitRender(const std::vector<uint8_t>& bytes, uint32_t outputUID, int mipmaps)
    {
        substanceLinkerContextInit(&m_LinkerContext, kSubstanceLinkerAPIVersion, 27);
        substanceLinkerHandleInit(&m_Linker, m_LinkerContext);
        substanceLinkerHandlePushAssemblyMemory(m_Linker, bytes.data(), bytes.size());
        SubstanceOutputFormatDesc description;
        for (uint32_t c = 0; c < 4; ++c)
            description.entries[c] = {outputUID, c, 0, 1};
        substanceLinkerHandleCreateOutput(m_Linker, &m_UID, 0, mipmaps, 2, &description);
        substanceLinkerHandleSelectOutputs(m_Linker, 1, m_UID);
        const void* blob = nullptr;
        size_t size = 0;
        substanceLinkerHandleLink(m_Linker, &blob, &size);
        substanceContextInit(
            &m_Context,
            [](void* out, SubstanceHandle*, uint32_t, const SubstanceRenderedTexture& texture)
            { static_cast<std::vector<uint8_t>*>(out)->assign(texture.pixels, texture.pixels + texture.size); },
            &pixels);
        substanceHandleInit(&handle, m_Context, blob, size, nullptr);
    }
    ~StraightKitRender()
    {
        substanceHandleRelease(handle);
        substanceContextRelease(m_Context);
        substanceLinkerHandleRelease(m_Linker);
        substanceLinkerContextRelease(m_LinkerContext);
    }
    // The start's result; the pixels are delivered at completion.
    int Render()
    {
        substanceHandlePushOutputs(handle, kSubstanceOutputsRender, &m_UID, 1, 0);
        const int code = substanceHandleStart(handle, 0);
        substanceHandleWaitForCompletion(handle);
        return code;
    }

    SubstanceHandle* handle = nullptr;
    std::vector<uint8_t> pixels;

private:
    SubstanceLinkerContext* m_LinkerContext = nullptr;
    SubstanceLinkerHandle* m_Linker = nullptr;
    SubstanceContext* m_Context = nullptr;
    uint32_t m_UID = 0;
};

// What the kit itself renders for a straight RGBA copy of one output of
// the tests' package at its default inputs, full mip chain: the reference
// the uploads are compared with.
std::vector<uint8_t> KitReference(uint32_t outputUID, const float* bumpiness = nullptr)
{
    StraightKitRender render(WriteTestSubstancePackage(), outputUID, 0);
    if (bumpiness != nullptr)
    {
        const float value[4] = {*bumpiness, 0, 0, 0};
        substanceHandleSetInput(render.handle, 0, 3, 0, value, nullptr);
    }
    render.Render();
    return render.pixels;
}

bool ListHolds(const SubstanceSystem& system, uint32_t opcode)
{
    for (const SubstanceCommand& command : system.GetCommandList())
        if (command.opcode == opcode)
            return true;
    return false;
}

void ExpectIdle(const SubstanceSystem& system)
{
    EXPECT_FALSE(system.IsProcessing());
    EXPECT_EQ(system.GetPendingCommandCount(), 0);
    EXPECT_EQ(system.GetPendingResultCount(), 0);
    EXPECT_EQ(system.GetPendingFenceCount(), 0);
}
}

TEST_F(SubstanceTest, WithoutAnInstanceEveryCallerSkips)
{
    DestroySubstanceSystem();
    system = nullptr;
    EXPECT_EQ(GetSubstanceSystem(), nullptr);
    UpdateSubstanceSystemForFrame();
    WaitForSubstanceProcessingAfterLoad();
    EXPECT_FALSE(IsSubstanceProcessing());
    ProceduralMaterial* material = MakeMaterial();
    ProceduralMaterial::ReloadAll(true, true);
    EXPECT_EQ(TextureOf(*material, 0)->GetOutputInfo().uploadState, kProceduralPlaceholderUploaded);
    system = CreateSubstanceSystem();
}

TEST_F(SubstanceTest, AMaterialIsLinkedAndGeneratedOnTheProcessingThreadAndUploadedOnTheMainThread)
{
    ProceduralMaterial* material = MakeMaterial();
    // Woken: the placeholder is up, one generation is wanted, the link waits
    // on the command list for the next Update.
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(TextureOf(*material, i)->GetOutputInfo().uploadState, kProceduralPlaceholderUploaded);
        EXPECT_EQ(TextureOf(*material, i)->GetDataWidth(), 0);
    }
    EXPECT_EQ(material->GetPendingGenerationCount(), 1);
    EXPECT_TRUE(ListHolds(*system, kSubstanceQueueLinkSnapshot));
    EXPECT_EQ(system->GetPendingCommandCount(), 1);
    EXPECT_EQ(material->GetSubstanceHandle(), nullptr);

    Finish();
    ExpectIdle(*system);
    EXPECT_EQ(material->GetPendingGenerationCount(), 0);
    ASSERT_NE(material->GetSubstanceHandle(), nullptr);
    EXPECT_FALSE(material->GetData().HasFlag(kProceduralHoldsUser));
    EXPECT_EQ(material->GetData().GetLinkedData()->userCount.load(), 0);
    EXPECT_EQ(system->GetDeliveredOutputCount(), 3);
    EXPECT_EQ(system->GetDeliveredOffMainThreadCount(), 3);
    const uint32_t uids[3] = {kDiffuseUID, kNormalUID, kHeightUID};
    for (int i = 0; i < 3; ++i)
    {
        ProceduralTexture* texture = TextureOf(*material, i);
        EXPECT_EQ(texture->GetOutputInfo().uploadState, kProceduralGeneratedUploaded);
        EXPECT_EQ(texture->GetDataWidth(), 64);
        EXPECT_EQ(texture->GetDataHeight(), 64);
        EXPECT_EQ(texture->CountMipmaps(), 7);
        const std::vector<std::vector<uint8_t>> uploads = UploadsOf(*texture);
        ASSERT_EQ(uploads.size(), 2u) << "the placeholder, then the generated output";
        EXPECT_EQ(uploads[0], (std::vector<uint8_t>{0xFF, 0, 0, 0xFF}));
        EXPECT_EQ(uploads[1], KitReference(uids[i])) << "output " << uids[i];
    }
}

TEST_F(SubstanceTest, ChangingAnInputRegeneratesOnlyTheOutputsItAlters)
{
    ProceduralMaterial* material = MakeMaterial();
    Finish();
    ASSERT_EQ(StatsOf(*material).outputsRendered, 3u);
    const size_t diffuseUploads = UploadsOf(*TextureOf(*material, 0)).size();
    const size_t heightUploads = UploadsOf(*TextureOf(*material, 2)).size();

    SetInput(*material, "bumpiness", {4});
    material->RequestGeneration();
    Finish();
    ExpectIdle(*system);
    EXPECT_EQ(StatsOf(*material).outputsRendered, 4u) << "only the normal map again";
    EXPECT_EQ(UploadsOf(*TextureOf(*material, 0)).size(), diffuseUploads);
    EXPECT_EQ(UploadsOf(*TextureOf(*material, 2)).size(), heightUploads);
    const float four = 4;
    EXPECT_EQ(UploadsOf(*TextureOf(*material, 1)).back(), KitReference(kNormalUID, &four));
    EXPECT_EQ(material->GetPendingGenerationCount(), 0);

    // The present value again changes nothing: no computation, and the
    // generation still counts as done.
    SetInput(*material, "bumpiness", {4});
    material->RequestGeneration();
    Finish();
    EXPECT_EQ(StatsOf(*material).outputsRendered, 4u);
    EXPECT_EQ(material->GetPendingGenerationCount(), 0);
    ExpectIdle(*system);
}

TEST_F(SubstanceTest, TwoRequestsInOneFrameLeaveOneGenerationQueued)
{
    ProceduralMaterial* material = MakeMaterial();
    Finish();
    const int32_t before = material->GetPendingGenerationCount();
    material->RequestGeneration();
    material->RequestGeneration();
    int generations = 0;
    for (const SubstanceCommand& command : system->GetCommandList())
        generations += command.opcode == kSubstanceGenerate ? 1 : 0;
    EXPECT_EQ(generations, 1);
    EXPECT_EQ(material->GetPendingGenerationCount(), before + 1);
    Finish();
    EXPECT_EQ(material->GetPendingGenerationCount(), 0);
}

TEST_F(SubstanceTest, TheMemoryBudgetGoesToTheMaterialBeingGenerated)
{
    // Linked in separate passes: two handles.
    ProceduralMaterial* first = MakeMaterial({}, "First");
    Finish();
    ProceduralMaterial* second = MakeMaterial({}, "Second");
    Finish();
    ASSERT_NE(first->GetSubstanceHandle(), second->GetSubstanceHandle());
    // A link pass ends by giving its handle the idle budget (one byte) once
    // its first generation is done: nothing is kept.
    for (ProceduralMaterial* material : {first, second})
    {
        EXPECT_EQ(StatsOf(*material).memoryBudget, 1u);
        EXPECT_EQ(StatsOf(*material).cachedBytes, 0u);
    }

    SetInput(*first, "tint", {0.1f, 0.9f, 0.1f});
    first->RequestGeneration();
    Finish();
    EXPECT_EQ(StatsOf(*first).memoryBudget, 64u << 20);
    EXPECT_GT(StatsOf(*first).cachedBytes, 0u);
    EXPECT_LE(StatsOf(*first).cachedBytes, size_t(64) << 20);
    EXPECT_EQ(StatsOf(*first).coresAllowed, 32) << "CPU use mode 0: every core";
    EXPECT_EQ(StatsOf(*second).memoryBudget, 1u);

    // The budget moves with the generation: the first handle goes idle.
    SetInput(*second, "tint", {0.1f, 0.9f, 0.1f});
    second->RequestGeneration();
    Finish();
    EXPECT_EQ(StatsOf(*second).memoryBudget, 64u << 20);
    EXPECT_GT(StatsOf(*second).cachedBytes, 0u);
    EXPECT_EQ(StatsOf(*first).memoryBudget, 1u);
    EXPECT_EQ(StatsOf(*first).cachedBytes, 0u);

    system->SetCPUUseMode(1);
    SetInput(*first, "tint", {0.5f, 0.5f, 0.1f});
    first->RequestGeneration();
    Finish();
    EXPECT_EQ(StatsOf(*first).coresAllowed, 1);
}

TEST(SubstanceBudget, TheHardwareRecordByCpuModeAndLevel)
{
    struct Case
    {
        int mode, processors, usable;
    };
    const Case cases[] = {{0, 8, 32}, {1, 8, 1}, {2, 8, 4}, {2, 1, 1}, {2, 0, 1}, {2, 7, 3}, {5, 8, 32}};
    for (const Case& c : cases)
    {
        uint8_t record[112];
        SubstanceSystem::FillHardwareRecord(record, c.mode, c.processors, 0x0102030405060708ull);
        for (int core = 0; core < 32; ++core)
            EXPECT_EQ(record[4 + core], core < c.usable ? 9 : 1) << "mode " << c.mode << " core " << core;
        EXPECT_EQ(record[0], 0);
        EXPECT_EQ(record[72], 0x08);
        EXPECT_EQ(record[79], 0x01);
        EXPECT_EQ(record[80], 0);
    }
    const uint64_t levels[6] = {64u << 20, 128u << 20, 256u << 20, 0, 1, 1};
    for (int level = 0; level < 6; ++level)
        EXPECT_EQ(SubstanceSystem::BudgetOfLevel(level), levels[level]) << level;
}

namespace
{
struct KitOutcome
{
    int code = -1;
    std::vector<uint8_t> pixels;
    size_t peakHeldBytes = 0;
};

// A noise levelled twice at 1024 x 1024 (16 MiB of RGBA floats a node,
// two held at once) rendered by the kit under the record the system sends
// for a CPU use mode, processor count and budget.
KitOutcome RenderChainUnderRecord(int cpuUseMode, int processors, uint64_t budget)
{
    SubstancePackageWriter writer(10, 10);
    int node = writer.Noise(KitParameter::Of(8), KitParameter::Of(1), KitParameter::Of(3));
    for (int i = 0; i < 2; ++i)
        node = writer.Levels(node, 0, 1, 1, 0, 1);
    writer.Output(300, node);
    StraightKitRender render(writer.Bytes(), 300, 1);
    uint8_t record[kSubstanceHardwareRecordSize];
    SubstanceSystem::FillHardwareRecord(record, cpuUseMode, processors, budget);
    substanceHandleSetHardwareResources(render.handle, 0, record, nullptr, 0);
    KitOutcome outcome;
    outcome.code = render.Render();
    outcome.pixels = render.pixels;
    SubstanceHandleStats stats;
    substanceHandleGetStats(render.handle, &stats);
    outcome.peakHeldBytes = stats.peakHeldBytes;
    return outcome;
}
} // namespace

// The processor count reaches the kit only as the cores it may use (CPU
// use mode 2): a render fits its budget, or is refused, alike on one
// processor and on several.
TEST(SubstanceBudget, ARendersOutcomeDoesNotDependOnTheProcessorCount)
{
    constexpr uint64_t kMiB = uint64_t(1) << 20;
    for (uint64_t budget : {32 * kMiB, 32 * kMiB - 1})
    {
        const KitOutcome reference = RenderChainUnderRecord(0, 0, budget);
        EXPECT_EQ(reference.code, budget == 32 * kMiB ? kSubstanceOK : kSubstanceErrorOutOfMemory) << budget;
        EXPECT_EQ(reference.pixels.size(), budget == 32 * kMiB ? size_t(1024) * 1024 * 4 : 0u) << budget;
        for (int processors : {1, 2, 15})
        {
            const KitOutcome outcome = RenderChainUnderRecord(2, processors, budget);
            EXPECT_EQ(outcome.code, reference.code) << processors << " processors, budget " << budget;
            EXPECT_TRUE(outcome.pixels == reference.pixels) << processors << " processors, budget " << budget;
            EXPECT_EQ(outcome.peakHeldBytes, reference.peakHeldBytes) << processors << " processors";
        }
    }
}

TEST_F(SubstanceTest, WaitingFromTheLoadPathReturnsOnlyWhenEverythingIsUploaded)
{
    ProceduralMaterial* first = MakeMaterial({}, "First");
    ProceduralMaterial* second = MakeMaterial({}, "Second");
    EXPECT_TRUE(IsSubstanceProcessing());
    WaitForSubstanceProcessingAfterLoad();
    EXPECT_FALSE(IsSubstanceProcessing());
    ExpectIdle(*system);
    for (ProceduralMaterial* material : {first, second})
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(TextureOf(*material, i)->GetOutputInfo().uploadState, kProceduralGeneratedUploaded);
    // Linked in one pass: one handle for both.
    EXPECT_EQ(first->GetSubstanceHandle(), second->GetSubstanceHandle());

    // The progress record ends at its scale.
    MakeMaterial({}, "Third");
    float shown = -1;
    SubstanceProgress progress;
    progress.output = &shown;
    progress.scale = 0.5f;
    system->WaitForAllProcessing(&progress);
    EXPECT_FLOAT_EQ(shown, 1.0f) << "no links were pending at the start: total 0 shows 1";
}

TEST_F(SubstanceTest, AMaterialDestroyedWhileItsGenerationRunsHasItsResultsFreed)
{
    ProceduralMaterial* material = MakeMaterial();
    ProceduralMaterial* other = MakeMaterial({}, "Other");
    Finish();
    SetInput(*material, "bumpiness", {3});
    material->RequestGeneration();
    SetInput(*other, "bumpiness", {3});
    other->RequestGeneration();
    system->Update(false); // handed to the processing thread
    DestroyMaterial(material);
    Finish();
    ExpectIdle(*system);
    EXPECT_EQ(other->GetPendingGenerationCount(), 0);
}

TEST_F(SubstanceTest, ShutdownWithWorkInFlightLosesNothing)
{
    const int threadsBefore = Thread::GetUnjoinedThreadCount();
    std::vector<ProceduralMaterial*> materials;
    for (int i = 0; i < 4; ++i)
        materials.push_back(MakeMaterial({}, "InFlight"));
    system->Update(false);
    SetInput(*materials[0], "tint", {0, 0, 1});
    materials[0]->RequestGeneration();
    DestroySubstanceSystem();
    system = nullptr;
    EXPECT_EQ(GetSubstanceSystem(), nullptr);
    EXPECT_LT(Thread::GetUnjoinedThreadCount(), threadsBefore) << "the processing thread is joined";
    for (ProceduralMaterial* material : materials)
    {
        EXPECT_EQ(material->GetPendingGenerationCount(), 0);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(TextureOf(*material, i)->GetOutputInfo().uploadState, kProceduralGeneratedUploaded);
    }
    // The materials outlive the system; their linked data goes with them.
    system = CreateSubstanceSystem();
}

TEST_F(SubstanceTest, AKitFailureIsReportedAndTheMaterialIsNeverLinkedAgain)
{
    LogCapture log;
    MaterialOptions compressed;
    compressed.textureFormat = 10; // DXT1, which the kit does not render
    ProceduralMaterial* material = MakeMaterial(compressed, "Compressed");
    Finish();
    EXPECT_TRUE(material->GetData().HasFlag(kProceduralFailed));
    EXPECT_EQ(log.CountExactly("Failed to pack substance (ShuffleOutputs, 4) Material(Compressed) Error Code (4)"), 1u)
        << testing::PrintToString(log.Messages());
    EXPECT_EQ(TextureOf(*material, 0)->GetOutputInfo().uploadState, kProceduralPlaceholderUploaded);
    material->RequestGeneration();
    EXPECT_TRUE(system->GetCommandList().empty());
    Finish();
    ExpectIdle(*system);
}

// Outputs of 2048 x 2048 need two node results of 64 MiB at once, more
// than the active budget of 64 MiB: the kit refuses the render whole, the
// refusal is reported, the textures keep what they had, and the handle
// never held more than its budget. A size the budget holds renders again.
TEST_F(SubstanceTest, ARenderBeyondTheBudgetIsReportedAndTheTexturesKeepTheirPixels)
{
    ProceduralMaterial* material = MakeMaterial();
    Finish();
    const std::vector<uint8_t> before = UploadsOf(*TextureOf(*material, 0)).back();
    LogCapture log;
    SetInput(*material, "$outputsize", {11, 11});
    material->RequestGeneration();
    Finish();
    ExpectIdle(*system);
    EXPECT_EQ(log.Count("Failed to start substance computation"), 1u) << testing::PrintToString(log.Messages());
    EXPECT_EQ(log.Count("Error Code (5)"), 1u);
    EXPECT_EQ(StatsOf(*material).rendersRefused, 1u);
    EXPECT_LE(StatsOf(*material).peakHeldBytes, size_t(64) << 20);
    EXPECT_EQ(TextureOf(*material, 0)->GetDataWidth(), 64);
    EXPECT_EQ(UploadsOf(*TextureOf(*material, 0)).back(), before);
    EXPECT_EQ(material->GetPendingGenerationCount(), 0);

    SetInput(*material, "$outputsize", {7, 7});
    material->RequestGeneration();
    Finish();
    EXPECT_EQ(TextureOf(*material, 0)->GetDataWidth(), 128);
    EXPECT_EQ(StatsOf(*material).rendersRefused, 1u);
}

TEST_F(SubstanceTest, AnimatedMaterialsFollowTheirUpdateRateOnlyInPlayMode)
{
    MaterialOptions animated;
    animated.flags = kProceduralAnimated;
    ProceduralMaterial* material = MakeMaterial(animated);
    ProceduralMaterial* still = MakeMaterial();
    Finish();
    ASSERT_EQ(system->GetAnimatedList().size(), 1u);
    EXPECT_EQ(system->GetAnimatedList()[0], material->GetInstanceID());
    (void)still;
    // "$time" is not an input of this package: the update asks for a
    // generation that changes nothing, at most once per 42 ms of game time.
    material->UpdateAnimation(0.01f);
    EXPECT_EQ(material->GetPendingGenerationCount(), 0);
    material->UpdateAnimation(0.05f);
    EXPECT_EQ(material->GetPendingGenerationCount(), 1);
    material->UpdateAnimation(0.07f);
    EXPECT_EQ(material->GetPendingGenerationCount(), 1);
    material->UpdateAnimation(0.01f); // time went back: asked again, still one generation queued
    EXPECT_EQ(material->GetPendingGenerationCount(), 1);
    Finish();
    material->SetAnimationUpdateRate(0);
    material->UpdateAnimation(10.0f);
    EXPECT_EQ(material->GetPendingGenerationCount(), 0);
    DestroyMaterial(material);
    system->Update(false);
    EXPECT_TRUE(system->GetAnimatedList().empty() || !IsPlayModeActive());
}

// A copy of an animated material (renderer.material makes one) is animated
// as well: it keeps the flag, joins the animated list and follows "$time"
// on its own.
TEST_F(SubstanceTest, ACopyOfAnAnimatedMaterialIsAnimatedToo)
{
    MaterialOptions animated;
    animated.flags = kProceduralAnimated;
    ProceduralMaterial* source = MakeMaterial(animated);
    Finish();
    ProceduralMaterial* copy = source->Clone();
    made.push_back(copy);
    EXPECT_TRUE(copy->GetData().HasFlag(kProceduralAnimated));
    EXPECT_FALSE(copy->GetData().HasFlag(kProceduralFailed));
    const dynamic_array<int32_t>& list = system->GetAnimatedList();
    EXPECT_EQ(std::vector<int32_t>(list.begin(), list.end()),
              (std::vector<int32_t>{source->GetInstanceID(), copy->GetInstanceID()}));
    // Its first generation (the first "$time" step) clones its textures.
    copy->UpdateAnimation(0.05f);
    EXPECT_EQ(copy->GetPendingGenerationCount(), 1);
    EXPECT_EQ(source->GetPendingGenerationCount(), 0);
    for (int32_t id : copy->GetTextures())
        made.push_back(InstanceIDToObject(id));
    EXPECT_NE(copy->GetTextures(), source->GetTextures());
    Finish();
    EXPECT_EQ(copy->GetPendingGenerationCount(), 0);
}

TEST_F(SubstanceTest, TwoMaterialsOfOnePrototypeGetTheirOwnCopyAndBothRenderRight)
{
    // Linked in one pass: the second copy of the package is pushed with
    // renamed UIDs, and each material renders through its own.
    ProceduralMaterial* first = MakeMaterial({}, "First");
    ProceduralMaterial* second = MakeMaterial({}, "Second");
    Finish();
    ASSERT_EQ(first->GetSubstanceHandle(), second->GetSubstanceHandle());
    EXPECT_NE(second->GetData().outputs[0].CurrentUID(), first->GetData().outputs[0].CurrentUID());
    EXPECT_NE(second->GetData().m_Inputs[3].currentUID, first->GetData().m_Inputs[3].currentUID);
    EXPECT_NE(second->GetData().m_Inputs[3].internalIndex, first->GetData().m_Inputs[3].internalIndex);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(UploadsOf(*TextureOf(*second, i)).back(), UploadsOf(*TextureOf(*first, i)).back());

    // An input of one reaches only its own outputs.
    SetInput(*second, "bumpiness", {4});
    second->RequestGeneration();
    Finish();
    const float four = 4;
    EXPECT_EQ(UploadsOf(*TextureOf(*second, 1)).back(), KitReference(kNormalUID, &four));
    EXPECT_EQ(UploadsOf(*TextureOf(*first, 1)).back(), KitReference(kNormalUID));
}

TEST_F(SubstanceTest, MaterialsOfTwoPrototypesShareOneCopyOfThePackage)
{
    ProceduralMaterial* first = MakeMaterial({}, "First");
    MaterialOptions cobbles;
    cobbles.prototype = "cobbles";
    ProceduralMaterial* second = MakeMaterial(cobbles, "Second");
    Finish();
    ASSERT_EQ(first->GetSubstanceHandle(), second->GetSubstanceHandle());
    // One copy: the inputs keep their package UIDs and indices.
    for (size_t k = 0; k < 4; ++k)
    {
        EXPECT_EQ(second->GetData().m_Inputs[k].currentUID, first->GetData().m_Inputs[k].currentUID);
        EXPECT_EQ(second->GetData().m_Inputs[k].internalIndex, uint32_t(k));
    }
    SubstanceInputDesc description;
    EXPECT_NE(substanceHandleGetInputDesc(first->GetSubstanceHandle(), 4, &description), kSubstanceOK);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(UploadsOf(*TextureOf(*second, i)).back(), UploadsOf(*TextureOf(*first, i)).back());
}

TEST_F(SubstanceTest, ANewMasterTextureLimitRegeneratesProceduralTextures)
{
    ProceduralMaterial* material = MakeMaterial();
    Finish();
    const size_t uploads = UploadsOf(*TextureOf(*material, 0)).size();
    Texture::SetMasterTextureLimit(1);
    ExpectIdle(*system);
    EXPECT_EQ(UploadsOf(*TextureOf(*material, 0)).size(), uploads + 1);
    EXPECT_EQ(TextureOf(*material, 0)->GetOutputInfo().uploadState, kProceduralGeneratedUploaded);
    EXPECT_EQ(material->GetPendingGenerationCount(), 0);
    Texture::SetMasterTextureLimit(0);
}

// The device's resources are recreated through the texture reload: the
// procedural textures go with the others and are generated again, and a
// reload that keeps the device textures regenerates nothing.
TEST_F(SubstanceTest, ReloadingAllTexturesRegeneratesProceduralTextures)
{
    ProceduralMaterial* material = MakeMaterial();
    Finish();
    const size_t uploads = UploadsOf(*TextureOf(*material, 0)).size();
    Texture::ReloadAll(true, true, false);
    ExpectIdle(*system);
    EXPECT_EQ(UploadsOf(*TextureOf(*material, 0)).size(), uploads + 1);
    EXPECT_EQ(TextureOf(*material, 0)->GetOutputInfo().uploadState, kProceduralGeneratedUploaded);
    EXPECT_EQ(material->GetPendingGenerationCount(), 0);
    Texture::ReloadAll(false, false, false);
    ExpectIdle(*system);
    EXPECT_EQ(UploadsOf(*TextureOf(*material, 0)).size(), uploads + 1);
}

TEST_F(SubstanceTest, ATextureInputRequestIsServedByTheMainThread)
{
    auto* source =
        dynamic_cast<Texture2D*>(Object::Produce(Texture2D::kClassID, 0, MemLabel::BaseObject, kCreateObjectDefault));
    made.push_back(source);
    ASSERT_TRUE(source->InitTexture(2, 2, kTexFormatRGBA32, 0));
    const uint8_t texels[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    std::memcpy(source->GetTextureData()->GetLevel(0, 0), texels, sizeof texels);

    struct Request
    {
        int32_t texture;
        uint8_t pixels[16] = {};
    };
    for (int32_t id : {source->GetInstanceID(), int32_t(-424242)})
    {
        Request request{id};
        ImageRef image(2, 2, 8, kTexFormatRGBA32, request.pixels);
        std::atomic<bool> done{false};
        std::thread processing(
            [&]
            {
                system->RequestTextureInput(0, request.texture, image);
                done.store(true);
            });
        // The frames go on until the request is served, whatever the count
        // a loaded machine needs.
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!done.load() && std::chrono::steady_clock::now() < giveUp)
        {
            system->Update(false);
            std::this_thread::yield();
        }
        processing.join();
        ASSERT_TRUE(done.load());
        if (id == source->GetInstanceID())
        {
            // Rows flipped: the second row first.
            const uint8_t flipped[16] = {9, 10, 11, 12, 13, 14, 15, 16, 1, 2, 3, 4, 5, 6, 7, 8};
            EXPECT_EQ(0, std::memcmp(request.pixels, flipped, 16));
        }
        else
            for (int texel = 0; texel < 4; ++texel)
                EXPECT_EQ((std::vector<uint8_t>(request.pixels + texel * 4, request.pixels + texel * 4 + 4)),
                          (std::vector<uint8_t>{255, 0, 0, 255}))
                    << "a missing texture reads as opaque red";
    }
}

namespace
{
// Materials of the image package: output 200 (4 x 4) shows the picture of
// a texture.
class ImageInputTest : public SubstanceTest
{
protected:
    // 4 x 4 RGBA32: red 10 x, green 10 y, blue 3.
    Texture2D* MakePatternTexture()
    {
        auto* source = dynamic_cast<Texture2D*>(
            Object::Produce(Texture2D::kClassID, 0, MemLabel::BaseObject, kCreateObjectDefault));
        made.push_back(source);
        EXPECT_TRUE(source->InitTexture(4, 4, kTexFormatRGBA32, 0));
        uint8_t* texels = source->GetTextureData()->GetLevel(0, 0);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
            {
                uint8_t* texel = texels + (y * 4 + x) * 4;
                texel[0] = uint8_t(10 * x);
                texel[1] = uint8_t(10 * y);
                texel[2] = 3;
                texel[3] = 255;
            }
        return source;
    }

    // Woken, which queues its generation.
    ProceduralMaterial* MakePicturedMaterial(Texture2D* source, ProceduralTexture*& output)
    {
        if (imagePackage == nullptr)
            imagePackage = MakePackage(WriteImageSubstancePackage());
        output = ProceduralTexture::Create(0, MemLabel::BaseObject);
        made.push_back(output);
        output->SetName("picture");
        output->GetOutputInfo().outputUID = uint64_t(200) << 32;
        output->GetOutputInfo().format = 1;
        output->GetOutputInfo().alphaIsGrayscale = false;
        output->ResolveFormat();
        auto* material = dynamic_cast<ProceduralMaterial*>(
            Object::Produce(ProceduralMaterial::kClassID, 0, MemLabel::BaseObject, kCreateObjectDefault));
        made.push_back(material);
        material->SetName("Pictured");
        material->SetPackage(imagePackage);
        material->SetTextures({output->GetInstanceID()});
        ProceduralMaterialData& data = material->GetData();
        data.m_PrototypeName = "pictured";
        data.m_Hash.hashData.bytes[0] = 3;
        SubstanceInput size, pattern;
        size.name = "$outputsize";
        size.internalType = 8;
        size.internalIndex = 0;
        size.value.scalar[0] = size.value.scalar[1] = 2;
        pattern.name = "pattern";
        pattern.type = 8; // a texture
        pattern.internalType = kSubstanceInternalTypeImage;
        pattern.internalIndex = 1;
        pattern.value.texture = source->GetInstanceID();
        for (SubstanceInput* input : {&size, &pattern})
        {
            input->alteredTexturesUID = {200};
            input->flags = kSubstanceInputDirty;
        }
        data.m_Inputs = {size, pattern};
        material->AwakeAfterLoad(0);
        return material;
    }

    SubstanceArchive* imagePackage = nullptr;
};
}

TEST_F(ImageInputTest, AnImageInputShowsItsTextureFetchedOnTheMainThread)
{
    Texture2D* source = MakePatternTexture();
    ProceduralTexture* output = nullptr;
    ProceduralMaterial* material = MakePicturedMaterial(source, output);
    const ProceduralMaterialData& data = material->GetData();
    Finish();

    ASSERT_FALSE(data.HasFlag(kProceduralFailed));
    ASSERT_EQ(output->GetOutputInfo().uploadState, kProceduralGeneratedUploaded);
    ASSERT_EQ(output->GetDataWidth(), 4);
    const std::vector<std::vector<uint8_t>> uploads = UploadsOf(*output);
    ASSERT_FALSE(uploads.empty());
    const std::vector<uint8_t>& pixels = uploads.back();
    ASSERT_GE(pixels.size(), size_t(4 * 4 * 4));
    // The texture's rows reach the kit flipped: its last row first.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
        {
            const uint8_t* texel = pixels.data() + (y * 4 + x) * 4;
            EXPECT_EQ(texel[0], 10 * x) << x << ", " << y;
            EXPECT_EQ(texel[1], 10 * (3 - y)) << x << ", " << y;
            EXPECT_EQ(texel[2], 3);
        }
}

TEST_F(ImageInputTest, ShutdownWhileARenderWaitsForAPictureServesItFirst)
{
    Texture2D* source = MakePatternTexture();
    std::vector<ProceduralTexture*> outputs(4);
    for (ProceduralTexture*& output : outputs)
        MakePicturedMaterial(source, output);
    system->Update(false); // hands the work to the processing thread
    DestroySubstanceSystem();
    system = nullptr;
    for (ProceduralTexture* output : outputs)
    {
        EXPECT_EQ(output->GetOutputInfo().uploadState, kProceduralGeneratedUploaded);
        const std::vector<std::vector<uint8_t>> uploads = UploadsOf(*output);
        ASSERT_FALSE(uploads.empty());
        EXPECT_EQ(uploads.back()[4], 10) << "texel (1, 0) red";
    }
    system = CreateSubstanceSystem();
}
