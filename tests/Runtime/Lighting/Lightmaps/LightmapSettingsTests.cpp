// The lightmap settings: the limit on appended lightmaps, additive scene
// loads moving the loaded renderers' indices up and unloads moving the
// remaining ones down, the scene callbacks reaching the realtime GI module,
// the stored layout with its older versions, the decode values, and the
// render loops' binding of a renderer's lightmaps by its index.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Camera/Callbacks/GlobalCallbacks.h"
#include "Runtime/Camera/Culling/CullResults.h"
#include "Runtime/Camera/RenderLoops/PerObjectDraw.h"
#include "Runtime/Core/Modules/EngineModuleInterfaces.h"
#include "Runtime/Core/Modules/IEnlighten.h"
#include "Runtime/GfxDevice/Base/BuiltinShaderParamNames.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Lighting/LightProbeLookup.h"
#include "Runtime/Lighting/LightmapSettings.h"
#include "Runtime/Objects/Lifecycle/DestroyRules.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Renderers/MeshRenderer.h"
#include "Runtime/Serialize/Persistent/LoadedObjectQueue.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Shaders/Runtime/RuntimeShader.h"
#include "Runtime/Textures/BuiltinTextures.h"
#include "Runtime/Textures/Texture2D.h"
#include "tests/Runtime/Camera/RenderLoops/RenderLoopTestSupport.h"
#include "tests/support/GfxDevice/RecordingGfxDevice.h"
#include "tests/support/Log/LogCapture.h"
#include "tests/support/Serialize/SerializeTestSupport.h"

namespace
{
class RecordingGI final : public IEnlighten
{
public:
    bool SetRendererEmissiveColor(Renderer&, const ColorRGBAf&) override { return false; }
    bool MarkRendererAlbedoDirty(int32_t) override { return false; }
    void LoadSceneGI(int sceneHandle) override { loaded.push_back(sceneHandle); }
    void LoadGIData(const char* folder) override { updated.push_back(folder); }
    void MarkAllAlbedoDirty() override {}
    std::vector<int> loaded;
    std::vector<std::string> updated;
};

int32_t g_ColorSpace = 0;
int32_t TestColorSpace()
{
    return g_ColorSpace;
}

class LightmapSettingsTest : public RenderLoopTest
{
protected:
    void SetUp() override
    {
        SetGfxDevice(&device);
        SetIEnlighten(&gi);
    }
    void TearDown() override
    {
        RenderLoopTest::TearDown();
        for (auto it = settings.rbegin(); it != settings.rend(); ++it)
            DestroySingleObject(*it);
        SetGlobalManager(kLightmapSettings, nullptr);
        SetIEnlighten(nullptr);
        SetActiveColorSpaceSource(nullptr);
        SetGfxDevice(nullptr);
    }

    LightmapSettings* MakeSettings(int lightmaps, int atlases = 0)
    {
        auto* made = dynamic_cast<LightmapSettings*>(
            Object::Produce(LightmapSettings::kClassID, 0, MemLabel::BaseObject, kCreateObjectDefault));
        made->Reset();
        made->SetLightmaps(dynamic_array<LightmapData>(size_t(lightmaps), LightmapData()));
        EnlightenSceneMapping& mapping = made->GetEnlightenSceneMapping();
        for (int a = 0; a < atlases; ++a)
        {
            EnlightenSystemInformation system;
            system.atlasIndex = a;
            system.inputSystemHash = Hash128(uint64_t(settings.size() + 1), uint64_t(a));
            mapping.m_Systems.push_back(system);
            EnlightenSystemAtlasInformation atlas;
            atlas.firstSystemId = a;
            mapping.m_SystemAtlases.push_back(atlas);
        }
        mapping.RebuildRendererIndex();
        settings.push_back(made);
        return made;
    }

    // A single load makes the settings current for the scene.
    LightmapSettings* LoadSingle(int sceneHandle, int lightmaps, int atlases = 0)
    {
        LightmapSettings* current = MakeSettings(lightmaps, atlases);
        SetGlobalManager(kLightmapSettings, current);
        LightmapSettings::OnSceneLoaded(sceneHandle, nullptr, 0);
        return current;
    }

    // An additive load of a scene with its settings and renderers at the
    // given (baked, realtime) indices.
    std::vector<MeshRenderer*> LoadAdditive(int sceneHandle, LightmapSettings& loaded,
                                            const std::vector<std::pair<uint16_t, uint16_t>>& indices)
    {
        LoadedObjectQueue queue(MemLabel::TempAlloc);
        queue.Add(loaded);
        std::vector<MeshRenderer*> renderers;
        for (auto [baked, realtime] : indices)
        {
            MeshRenderer* renderer = MakeMeshRenderer(Cube(), Material(), Vector3f(0, 0, 0));
            renderer->SetLightmapIndices(baked, realtime);
            queue.Add(*renderer);
            renderers.push_back(renderer);
        }
        LightmapSettings::OnSceneLoaded(sceneHandle, &queue, 1);
        Renderer::ProcessPendingSceneUpdates(true);
        return renderers;
    }

    Mesh& Cube()
    {
        if (cube == nullptr)
            cube = MakeCube();
        return *cube;
    }
    Kovex::Material& Material()
    {
        if (material == nullptr)
            material = MakeMaterial(*MakeShader("Shader \"Test/Lightmapped\" { SubShader { Pass { } } }"));
        return *material;
    }

    RecordingGfxDevice device;
    RecordingGI gi;
    std::vector<LightmapSettings*> settings;
    Mesh* cube = nullptr;
    Kovex::Material* material = nullptr;
};

std::vector<int> BakedIndices(const std::vector<MeshRenderer*>& renderers)
{
    std::vector<int> indices;
    for (const MeshRenderer* renderer : renderers)
        indices.push_back(renderer->GetLightmapIndex());
    return indices;
}
} // namespace

TEST_F(LightmapSettingsTest, AppendingStopsAtTheLightmapLimit)
{
    struct Case
    {
        int present, appended;
        bool accepted;
    };
    for (const Case& c : {Case{65530, 10, false}, Case{65530, 3, true}, Case{65530, 4, false}, Case{0, 0, true}})
    {
        LightmapSettings* current = MakeSettings(c.present);
        LogCapture capture;
        EXPECT_EQ(current->AppendLightmaps(9, dynamic_array<LightmapData>(size_t(c.appended), LightmapData())),
                  c.accepted);
        EXPECT_EQ(current->GetLightmaps().size(), size_t(c.present + (c.accepted ? c.appended : 0)));
        EXPECT_EQ(current->GetLightmapTextureIDs().size(), current->GetLightmaps().size() * 2);
        if (c.accepted)
            EXPECT_TRUE(capture.Messages().empty());
        else
            EXPECT_EQ(capture.Messages(), std::vector<std::string>{"Can't append " + std::to_string(c.appended) +
                                                                   " lightmaps, since that would exceed the 65533 "
                                                                   "lightmaps limit. "});
        EXPECT_EQ(current->GetLightmapSceneRanges().size(), c.accepted && c.appended > 0 ? 1u : 0u);
    }
}

TEST_F(LightmapSettingsTest, AnAdditiveSceneMovesItsRenderersPastWhatWasLoaded)
{
    LightmapSettings* current = LoadSingle(1, 4, 2);
    ASSERT_EQ(gi.loaded, std::vector<int>{1});
    LightmapSettings* loaded = MakeSettings(3, 1);
    const std::vector<MeshRenderer*> renderers = LoadAdditive(2, *loaded, {{1, 0}, {0xFFFF, 0xFFFE}, {0xFFFD, 3}});
    EXPECT_EQ(renderers[0]->GetLightmapIndex(), 5);
    EXPECT_EQ(renderers[0]->GetDynamicLightmapIndex(), 2);
    EXPECT_EQ(renderers[1]->GetLightmapIndex(), 0xFFFF);
    EXPECT_EQ(renderers[1]->GetDynamicLightmapIndex(), 0xFFFE);
    // 0xFFFD is a lightmap index and moves (kept to 16 bits).
    EXPECT_EQ(renderers[2]->GetLightmapIndex(), (0xFFFD + 4) & 0xFFFF);
    EXPECT_EQ(renderers[2]->GetDynamicLightmapIndex(), 5);
    EXPECT_EQ(current->GetLightmaps().size(), 7u);
    EXPECT_EQ(current->GetEnlightenSceneMapping().GetSystemAtlasCount(), 3);
    EXPECT_EQ(gi.loaded, (std::vector<int>{1, 2}));
    // The loaded scene's own settings are left as they were.
    EXPECT_EQ(loaded->GetLightmaps().size(), 3u);
}

TEST_F(LightmapSettingsTest, UnloadingAMiddleSceneMovesTheLaterRenderersDown)
{
    LightmapSettings* current = LoadSingle(1, 2);
    const std::vector<MeshRenderer*> a = LoadAdditive(1, *MakeSettings(0), {});
    const std::vector<MeshRenderer*> b = LoadAdditive(2, *MakeSettings(3), {{0, 0xFFFF}, {2, 0xFFFF}});
    const std::vector<MeshRenderer*> c =
        LoadAdditive(3, *MakeSettings(4), {{0, 0xFFFF}, {1, 0xFFFF}, {2, 0xFFFF}, {3, 0xFFFF}});
    ASSERT_EQ(BakedIndices(c), (std::vector<int>{5, 6, 7, 8}));
    ASSERT_EQ(current->GetLightmaps().size(), 9u);

    LightmapSettings::OnSceneUnloading(2);
    EXPECT_EQ(current->GetLightmaps().size(), 6u);
    ASSERT_EQ(current->GetLightmapSceneRanges().size(), 2u);
    EXPECT_EQ(current->GetLightmapSceneRanges()[1].sceneHandle, 3);
    EXPECT_EQ(current->GetLightmapSceneRanges()[1].firstIndex, 2);
    EXPECT_EQ(BakedIndices(c), (std::vector<int>{2, 3, 4, 5}));
    // Scene 2's renderers lay below the shifted range; they go with the scene.
    EXPECT_EQ(BakedIndices(b), (std::vector<int>{2, 4}));

    // The last range: exactly its lightmaps go, nothing moves.
    LightmapSettings::OnSceneUnloading(3);
    EXPECT_EQ(current->GetLightmaps().size(), 2u);
    EXPECT_EQ(BakedIndices(c), (std::vector<int>{2, 3, 4, 5}));
    // A scene without a range changes nothing.
    LightmapSettings::OnSceneUnloading(77);
    EXPECT_EQ(current->GetLightmaps().size(), 2u);
    EXPECT_TRUE(gi.updated.empty()) << "no realtime systems were mapped";
}

TEST_F(LightmapSettingsTest, UnloadingASceneWithSystemsMovesRealtimeIndicesAndTellsTheRuntime)
{
    LoadSingle(1, 0, 1);
    const std::vector<MeshRenderer*> b = LoadAdditive(2, *MakeSettings(0, 2), {{0xFFFF, 0}, {0xFFFF, 1}});
    const std::vector<MeshRenderer*> c = LoadAdditive(3, *MakeSettings(0, 1), {{0xFFFF, 0}});
    EXPECT_EQ(c[0]->GetDynamicLightmapIndex(), 3);
    LightmapSettings::OnSceneUnloading(2);
    EXPECT_EQ(c[0]->GetDynamicLightmapIndex(), 1);
    EXPECT_EQ(gi.updated, std::vector<std::string>{""});
    EXPECT_EQ(GetLightmapSettings()->GetEnlightenSceneMapping().GetSystemAtlasCount(), 2);
}

TEST_F(LightmapSettingsTest, TheMergedStateStaysCurrentWhenAnotherSceneBecomesActive)
{
    LightmapSettings* first = LoadSingle(1, 2, 1);
    first->GetGISettings().m_AlbedoBoost = 2.5f;
    LightmapSettings* second = MakeSettings(1, 1);
    const std::vector<MeshRenderer*> b = LoadAdditive(2, *second, {{0, 0}});
    ASSERT_EQ(BakedIndices(b), std::vector<int>{2});
    // Making scene 2 active installs its own settings; they take over what
    // the first held, so scene 2's renderers still find their lightmaps.
    SetGlobalManager(kLightmapSettings, second);
    LightmapSettings::OnActiveSceneChanged(1, 2);
    EXPECT_EQ(second->GetLightmaps().size(), 3u);
    EXPECT_EQ(second->GetLightmapSceneRanges().size(), 2u);
    EXPECT_EQ(second->GetEnlightenSceneMapping().GetSystemAtlasCount(), 2);
    EXPECT_FLOAT_EQ(second->GetGISettings().m_AlbedoBoost, 2.5f);
    EXPECT_EQ(GetSceneLightmaps()->bakedCount, 3);
    // Unloading the first scene then removes its share and moves scene 2's
    // renderers down.
    LightmapSettings::OnSceneUnloading(1);
    EXPECT_EQ(second->GetLightmaps().size(), 1u);
    EXPECT_EQ(BakedIndices(b), std::vector<int>{0});
    EXPECT_EQ(b[0]->GetDynamicLightmapIndex(), 0);
    EXPECT_EQ(second->GetEnlightenSceneMapping().GetSystemAtlasCount(), 1);
    // A later single load starts from the loaded scene's own settings.
    LightmapSettings* third = LoadSingle(3, 4);
    EXPECT_EQ(third->GetLightmaps().size(), 4u);
    LightmapSettings::OnActiveSceneChanged(2, 3);
    EXPECT_EQ(third->GetLightmaps().size(), 4u);
}

TEST_F(LightmapSettingsTest, ADifferentLightmapsModeIsReportedAndTheCurrentOneKept)
{
    LightmapSettings* current = LoadSingle(1, 1);
    LightmapSettings* loaded = MakeSettings(1);
    loaded->SetLightmapsMode(2);
    LogCapture capture;
    LoadAdditive(2, *loaded, {});
    EXPECT_EQ(capture.Messages(), std::vector<std::string>{"The loaded level has a different lightmaps mode than the "
                                                           "current one. Current: 1. Loaded: 2. Will use: 1."});
    EXPECT_EQ(current->GetLightmapsMode(), 1);
    EXPECT_EQ(current->GetLightmaps().size(), 2u);
}

TEST_F(LightmapSettingsTest, OlderStoredVersionsAreUpgraded)
{
    LightmapSettings* stored = MakeSettings(2);
    stored->SetLightmapsMode(2);
    stored->GetGISettings().m_EnableBakedLightmaps = false;
    const dynamic_array<uint8_t> bytes = WriteStream(*stored);
    TypeTree tree;
    BuildTypeTree(*stored, tree);
    struct Case
    {
        int16_t version;
        int mode;
        bool baked, realtime;
    };
    for (const Case& c :
         {Case{6, 2, false, true}, Case{4, 2, false, true}, Case{3, 1, false, true}, Case{1, 1, true, false}})
    {
        tree.GetNodes()[0].version = c.version;
        LightmapSettings* read = MakeSettings(0);
        EXPECT_EQ(SafeRead(*read, tree, bytes), bytes.size()) << c.version;
        EXPECT_EQ(read->GetLightmapsMode(), c.mode) << c.version;
        EXPECT_EQ(read->GetGISettings().m_EnableBakedLightmaps, c.baked) << c.version;
        EXPECT_EQ(read->GetGISettings().m_EnableRealtimeLightmaps, c.realtime) << c.version;
        EXPECT_EQ(read->GetLightmaps().size(), 2u);
    }
    // The binary form reads back as written.
    LightmapSettings* plain = MakeSettings(0);
    EXPECT_EQ(ReadStream(*plain, bytes), bytes.size());
    EXPECT_EQ(plain->GetLightmapsMode(), 2);
    EXPECT_EQ(plain->GetRuntimeCPUUsage(), 25);
}

namespace
{
// The GI settings as version 1 stored them: a bool for the environment.
struct GISettingsVersion1
{
    float m_BounceScale = 2.0f, m_IndirectOutputScale = 1.0f, m_AlbedoBoost = 1.0f, m_TemporalCoherenceThreshold = 1.0f;
    bool m_DynamicEnv = false;
    static const char* GetTypeString() { return "GISettings"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(1);
        TRANSFER(m_BounceScale);
        TRANSFER(m_IndirectOutputScale);
        TRANSFER(m_AlbedoBoost);
        TRANSFER(m_TemporalCoherenceThreshold);
        TRANSFER(m_DynamicEnv);
        transfer.Align();
    }
};
} // namespace

TEST(GISettingsVersions, TheOldEnvironmentFlagBecomesTheLightingMode)
{
    for (bool dynamic : {false, true})
    {
        GISettingsVersion1 old;
        old.m_DynamicEnv = dynamic;
        TypeTree tree;
        BuildTypeTree(old, tree);
        const dynamic_array<uint8_t> bytes = WriteStream(old);
        GISettings read;
        read.m_EnvironmentLightingMode = 7;
        SafeRead(read, tree, bytes);
        EXPECT_EQ(read.m_EnvironmentLightingMode, dynamic ? 0u : 1u);
        EXPECT_EQ(read.m_BounceScale, 2.0f);
        EXPECT_TRUE(read.m_EnableBakedLightmaps) << "absent fields keep their values";
    }
}

TEST_F(LightmapSettingsTest, DecodeValuesFollowTheColourSpaceAndTheFirstLightmap)
{
    SetActiveColorSpaceSource(&TestColorSpace);
    g_ColorSpace = 0;
    const Vector4f gamma = LightmapSettings::GetDynamicLightmapHDRDecodeValues();
    EXPECT_EQ(gamma.x, 5.0f);
    EXPECT_EQ(gamma.y, 0.45454547f);
    g_ColorSpace = 1;
    EXPECT_EQ(LightmapSettings::GetDynamicLightmapHDRDecodeValues().y, 1.0f);

    // Without lightmaps, and without any lightmap settings, the baked decode
    // vector the loops publish is usage mode 0's: (1, 0.01, 0, 0).
    const FastPropertyName baked(FastPropertyName::GetID("kovex_Lightmap_HDR"));
    auto published = [&](const SceneLightmaps* tables)
    {
        ShaderPassContext context;
        SetLightmapDecodeValues(tables, context);
        const int offset = context.properties.FindVectorOffset(baked);
        Vector4f value(-1, -1, -1, -1);
        if (offset >= 0)
            std::memcpy(&value.x, context.properties.GetValueBuffer() + offset, sizeof(float) * 4);
        return value;
    };
    const Vector4f modeZero(1.0f, 0.01f, 0, 0);
    EXPECT_EQ(published(nullptr), modeZero) << "no lightmap settings";
    LightmapSettings* current = MakeSettings(0);
    EXPECT_EQ(current->GetLightmapHDRDecodeValues(), modeZero);
    EXPECT_EQ(published(&current->GetSceneLightmaps()), modeZero) << "settings without lightmaps";
    // An unresolved lightmap binds the black texture.
    LightmapSettings* unresolved = MakeSettings(1);
    ASSERT_EQ(unresolved->GetLightmapTextureIDs().size(), 2u);
    EXPECT_EQ(unresolved->GetLightmapTextureIDs()[0], GetBuiltinBlackTextureID());
}

TEST_F(LightmapSettingsTest, ARendererBindsTheLightmapsOfItsIndices)
{
    const ColorRGBAf grey[1] = {ColorRGBAf(0.5f, 0.5f, 0.5f, 1)};
    Texture2D* lightmap = MakePointTexture(1, 1, grey);
    Texture2D* indirect = MakePointTexture(1, 1, grey);
    LightmapSettings* current = MakeSettings(0);
    dynamic_array<LightmapData> lightmaps(MemLabel::TempAlloc);
    LightmapData data;
    data.m_Lightmap = PPtr<Texture2D>(lightmap);
    data.m_IndirectLightmap = PPtr<Texture2D>(indirect);
    lightmaps.push_back(data);
    current->SetLightmaps(lightmaps);
    current->SetLightmapsMode(2);
    const TextureID realtime[1][3] = {{101, 102, 103}};
    current->SetRealtimeLightmapTextureIDs(realtime, 1);
    SetGlobalManager(kLightmapSettings, current);
    ASSERT_TRUE(InitializeLightmapSettingsClass());
    const SceneLightmaps* tables = GetSceneLightmaps();
    ASSERT_NE(tables, nullptr);

    BuiltinShaderParamValues& builtins = device.GetBuiltinParamValues();
    auto bound = [&](const char* name) { return builtins.textures[FindBuiltinTextureParam(name)].texture; };
    for (const char* name : {"kovex_Lightmap", "kovex_LightmapInd", "kovex_DynamicLightmap",
                             "kovex_DynamicDirectionality", "kovex_DynamicNormal"})
        builtins.textures[FindBuiltinTextureParam(name)].texture = 0;
    ShaderPassContext context;
    auto on = [&](int keyword) { return context.keywords.IsEnabled(keyword); };

    // (0xFFFF, 0xFFFF): every group off, nothing bound.
    SetupObjectLightmaps(tables, 0xFFFFFFFFu, context);
    EXPECT_TRUE(on(13) && on(15) && on(18));
    EXPECT_FALSE(on(14) || on(16) || on(17) || on(19));
    EXPECT_EQ(bound("kovex_Lightmap"), 0);

    // (0, 0xFFFF): lightmap 0's pair, separate directional in mode 2.
    SetupObjectLightmaps(tables, 0xFFFF0000u, context);
    EXPECT_TRUE(on(14) && on(17) && on(18));
    EXPECT_FALSE(on(13) || on(15));
    EXPECT_EQ(bound("kovex_Lightmap"), lightmap->GetTextureID());
    EXPECT_EQ(bound("kovex_LightmapInd"), indirect->GetTextureID());

    // (0xFFFE, 0): no baked lightmap, the realtime triple of atlas 0.
    SetupObjectLightmaps(tables, 0x0000FFFEu, context);
    EXPECT_TRUE(on(13) && on(17) && on(19));
    EXPECT_EQ(bound("kovex_DynamicLightmap"), 101);
    EXPECT_EQ(bound("kovex_DynamicDirectionality"), 102);
    EXPECT_EQ(bound("kovex_DynamicNormal"), 103);

    // Indices beyond the tables bind the black texture.
    SetupObjectLightmaps(tables, 0x00030007u, context);
    EXPECT_EQ(bound("kovex_Lightmap"), GetBuiltinBlackTextureID());
    EXPECT_EQ(bound("kovex_DynamicLightmap"), GetBuiltinBlackTextureID());
    CleanupLightmapSettingsClass();
    EXPECT_EQ(GetSceneLightmaps(), nullptr);
}

namespace
{
// A probe set of one cell over the given probes (each with the hull ray, for
// open cells); probe k's harmonics are the constant k + 1 in red only, or in
// every coefficient.
LightProbes* MakeOneCellProbes(std::initializer_list<Vector3f> positions, const Tetrahedron& cell,
                               bool everyCoefficient, const Vector3f& hullRay = Vector3f(0, 0, 0))
{
    auto* probes = dynamic_cast<LightProbes*>(
        Object::Produce(LightProbes::kClassID, 0, MemLabel::BaseObject, kCreateObjectDefault));
    if (probes == nullptr)
        return nullptr;
    for (const Vector3f& p : positions)
    {
        probes->m_Positions.push_back(p);
        if (cell.indices[3] < 0)
            probes->m_HullRays.push_back(hullRay);
    }
    probes->m_Tetrahedra.push_back(cell);
    for (int k = 0; k < int(positions.size()); ++k)
    {
        SphericalHarmonicsL2 sh;
        for (float& coefficient : sh.sh)
            if (everyCoefficient || &coefficient == &sh.GetCoefficient(0, 0))
                coefficient = float(k + 1);
        probes->m_BakedCoefficients.push_back(sh);
    }
    return probes;
}

// One closed cell over probes at the unit axes and the origin (its weight
// matrix the identity); probe k's harmonics are the constant k + 1 in red.
LightProbes* MakeOneCellProbes()
{
    Tetrahedron cell{};
    for (int k = 0; k < 4; ++k)
    {
        cell.indices[k] = k;
        cell.neighbours[k] = -1;
    }
    cell.matrix[0] = cell.matrix[4] = cell.matrix[8] = 1.0f;
    return MakeOneCellProbes({Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(0, 0, 1), Vector3f(0, 0, 0)}, cell, false);
}
} // namespace

// The light-probe set is an asset of its own, stored after its name in the
// order cells, hull rays, probe sets, positions, baked harmonics; the
// current lightmap settings name it, and renderers that use probes are lit
// from it: by position (blending the cell's corners) or by probe index.
// Once the asset is gone nothing resolves and no renderer is lit from it.
TEST_F(LightmapSettingsTest, TheLightProbeSetItNamesLightsTheRenderersThatUseProbes)
{
    LightProbes* probes = MakeOneCellProbes();
    ASSERT_NE(probes, nullptr);
    TypeTree tree;
    BuildTypeTree(*probes, tree);
    std::vector<std::string> fields;
    for (TypeTreeIterator field = tree.Root().Children(); field; field = field.Next())
        fields.push_back(field.Name());
    EXPECT_EQ(fields, (std::vector<std::string>{"m_Name", "m_Tetrahedra", "m_HullRays", "m_ProbeSets", "m_Positions",
                                                "m_BakedCoefficients"}));
    EXPECT_STREQ(tree.Root().Type(), "LightProbes");

    LightmapSettings* current = LoadSingle(1, 0);
    MeshRenderer* byPosition = MakeMeshRenderer(Cube(), Material(), Vector3f(0, 0, 0));
    byPosition->SetLightProbeUsage(1);
    MeshRenderer* byIndex = MakeMeshRenderer(Cube(), Material(), Vector3f(0, 0, 0));
    byIndex->SetLightProbeUsage(2);
    byIndex->SetLightProbeSlot(2);
    SphericalHarmonicsL2 sh;
    EXPECT_EQ(GetLightProbes(), nullptr);
    EXPECT_FALSE(current->HasPositionLightProbes());
    EXPECT_FALSE(GetRendererLightProbeSH(*byPosition, Vector3f(0.5f, 0.25f, 0.25f), sh));

    current->SetLightProbes(probes);
    EXPECT_EQ(current->GetLightProbes(), probes);
    EXPECT_EQ(GetLightProbes(), probes);
    EXPECT_TRUE(current->HasPositionLightProbes());
    EXPECT_TRUE(current->HasIndexedLightProbes());
    EXPECT_TRUE(RendererUsesLightProbes(*byPosition, true, true));
    // Weights (0.5, 0.25, 0.25, 0) of the constants 1, 2, 3, 4: 2.
    ASSERT_TRUE(GetRendererLightProbeSH(*byPosition, Vector3f(0.5f, 0.25f, 0.25f), sh));
    EXPECT_FLOAT_EQ(sh.GetCoefficient(0, 0), 0.5f * 1 + 0.25f * 2 + 0.25f * 3);
    EXPECT_EQ(byPosition->GetLightProbeSlot(), 0);
    ASSERT_TRUE(GetRendererLightProbeSH(*byIndex, Vector3f(0, 0, 0), sh));
    EXPECT_FLOAT_EQ(sh.GetCoefficient(0, 0), 3.0f);

    // The stored settings keep naming the set.
    const dynamic_array<uint8_t> bytes = WriteStream(*current);
    LightmapSettings* read = MakeSettings(0);
    ReadStream(*read, bytes);
    EXPECT_EQ(read->GetLightProbes(), probes);

    DestroySingleObject(probes);
    EXPECT_EQ(GetLightProbes(), nullptr);
    EXPECT_FALSE(current->HasPositionLightProbes());
    EXPECT_FALSE(GetRendererLightProbeSH(*byPosition, Vector3f(0.5f, 0.25f, 0.25f), sh));
}

namespace
{
// Only the renderer's probe anchor, as a stored renderer names it.
struct StoredProbeAnchor
{
    PPtr<Transform> m_ProbeAnchor;
    static const char* GetTypeString() { return "MeshRenderer"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_ProbeAnchor);
    }
};

void SetProbeAnchor(MeshRenderer& renderer, Transform* anchor)
{
    StoredProbeAnchor stored;
    stored.m_ProbeAnchor = PPtr<Transform>(anchor);
    LoadStoredForm(renderer, stored);
}
} // namespace

// A renderer with any lightmap is never lit from probes; a probe-lit one
// takes the set's harmonics at its probe anchor while that exists and at
// the given position once it is gone; an indexed lookup that fails leaves
// the scene's default in place. The indirect output scale weighs only the
// realtime part, which this set has none of.
TEST_F(LightmapSettingsTest, RendererProbeLightingFollowsModeLightmapsAndAnchor)
{
    LightProbes* probes = MakeOneCellProbes();
    ASSERT_NE(probes, nullptr);
    LightmapSettings* current = LoadSingle(1, 0);
    current->SetLightProbes(probes);
    current->GetGISettings().m_IndirectOutputScale = 2.0f;

    MeshRenderer* renderer = MakeMeshRenderer(Cube(), Material(), Vector3f(0, 0, 0));
    struct UsesCase
    {
        int mode;
        uint16_t baked, realtime;
        bool uses;
    };
    for (const UsesCase& c :
         {UsesCase{1, 0xFFFF, 0xFFFF, true}, UsesCase{1, 0xFFFE, 0xFFFF, true}, UsesCase{2, 0xFFFF, 0xFFFE, true},
          UsesCase{1, 0, 0xFFFF, false}, UsesCase{2, 0xFFFD, 0xFFFF, false}, UsesCase{1, 0xFFFF, 3, false},
          UsesCase{0, 0xFFFF, 0xFFFF, false}, UsesCase{3, 0xFFFF, 0xFFFF, false}})
    {
        renderer->SetLightProbeUsage(c.mode);
        renderer->SetLightmapIndices(c.baked, c.realtime);
        EXPECT_EQ(RendererUsesLightProbes(*renderer, true, true), c.uses) << c.mode << " " << c.baked;
    }
    renderer->SetLightmapIndices(0xFFFF, 0xFFFF);
    renderer->SetLightProbeUsage(1);
    EXPECT_FALSE(RendererUsesLightProbes(*renderer, false, true));
    renderer->SetLightProbeUsage(2);
    EXPECT_FALSE(RendererUsesLightProbes(*renderer, true, false));

    // Weights (x, y, z, 1 - x - y - z) of the constants 1, 2, 3, 4.
    const Vector3f given(0.5f, 0.25f, 0.25f);
    const float atGiven = 0.5f * 1 + 0.25f * 2 + 0.25f * 3;
    const float atAnchor = 0.25f * 1 + 0.25f * 2 + 0.25f * 3 + 0.25f * 4;
    Kovex::GameObject* anchorObject = MakeGameObject({"Transform"});
    auto* anchor = dynamic_cast<Transform*>(anchorObject->GetTransform());
    anchor->SetPosition(Vector3f(0.25f, 0.25f, 0.25f));
    SetProbeAnchor(*renderer, anchor);
    ASSERT_EQ(renderer->GetProbeAnchorInstanceID(), anchor->GetInstanceID());
    renderer->SetLightProbeUsage(1);
    SphericalHarmonicsL2 sh;
    ASSERT_TRUE(GetRendererLightProbeSH(*renderer, given, sh));
    EXPECT_FLOAT_EQ(sh.GetCoefficient(0, 0), atAnchor);
    made.erase(std::find(made.begin(), made.end(), anchorObject));
    DestroyObjectImmediateChecked(anchorObject, true);
    ASSERT_TRUE(GetRendererLightProbeSH(*renderer, given, sh));
    EXPECT_FLOAT_EQ(sh.GetCoefficient(0, 0), atGiven);

    SphericalHarmonicsL2 ambient;
    ambient.GetCoefficient(0, 0) = 0.125f;
    ambient.GetCoefficient(2, 8) = -0.5f;
    VisibleNode node;
    node.renderer = renderer;
    node.worldAABB = AABB(given, Vector3f(1, 1, 1));
    SphericalHarmonicsL2 filled;
    FillRendererLightProbeSH(node, ambient, true, filled);
    EXPECT_FLOAT_EQ(filled.GetCoefficient(0, 0), atGiven);
    FillRendererLightProbeSH(node, ambient, false, filled);
    EXPECT_EQ(filled.GetCoefficient(0, 0), 0.125f);

    renderer->SetLightProbeUsage(2);
    renderer->SetLightProbeSlot(2);
    ASSERT_TRUE(GetRendererLightProbeSH(*renderer, given, sh));
    EXPECT_FLOAT_EQ(sh.GetCoefficient(0, 0), 3.0f);
    renderer->SetLightProbeSlot(9);
    sh.GetCoefficient(0, 0) = 42.0f;
    EXPECT_FALSE(GetRendererLightProbeSH(*renderer, given, sh));
    EXPECT_EQ(sh.GetCoefficient(0, 0), 42.0f);
    FillRendererLightProbeSH(node, ambient, true, filled);
    EXPECT_EQ(filled.GetCoefficient(0, 0), 0.125f);
    EXPECT_EQ(filled.GetCoefficient(2, 8), -0.5f);

    renderer->SetLightProbeUsage(0);
    EXPECT_FALSE(GetRendererLightProbeSH(*renderer, given, sh));
    EXPECT_EQ(sh.GetCoefficient(0, 0), 42.0f);
    DestroySingleObject(probes);
}

namespace
{
// One open cell under the triangle (0,0,0) (1,0,0) (0,1,0) with its rays
// pointing down, whose cubic in t is (t - 1)^3 wherever the point is; probe k's
// harmonics are k + 1 in every coefficient.
LightProbes* MakeTripleRootOpenCellProbes()
{
    Tetrahedron cell{};
    for (int k = 0; k < 4; ++k)
    {
        cell.indices[k] = k < 3 ? k : -1;
        cell.neighbours[k] = -1;
    }
    cell.matrix[9] = -3.0f;
    cell.matrix[10] = 3.0f;
    cell.matrix[11] = -1.0f;
    return MakeOneCellProbes({Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0)}, cell, true, Vector3f(0, 0, -1));
}
} // namespace

// Below the hull a renderer is lit from the open cell at the root of its
// cubic; a triple root (t = 1) gives every coefficient its blend, not NaN.
TEST_F(LightmapSettingsTest, ARendererBelowTheHullIsLitFiniteWhereTheCellsCubicHasATripleRoot)
{
    LightProbes* probes = MakeTripleRootOpenCellProbes();
    ASSERT_NE(probes, nullptr);
    LightmapSettings* current = LoadSingle(1, 0);
    current->SetLightProbes(probes);
    MeshRenderer* renderer = MakeMeshRenderer(Cube(), Material(), Vector3f(0, 0, 0));
    renderer->SetLightProbeUsage(1);
    SphericalHarmonicsL2 sh;
    // Weights (0.25, 0.25, 0.5) of the constants 1, 2, 3.
    ASSERT_TRUE(GetRendererLightProbeSH(*renderer, Vector3f(0.25f, 0.5f, -1), sh));
    for (int i = 0; i < SphericalHarmonicsL2::kFloatCount; ++i)
        EXPECT_FLOAT_EQ(sh.sh[i], 0.25f * 1 + 0.25f * 2 + 0.5f * 3) << i;
    DestroySingleObject(probes);
}

// Inside its system a renderer's realtime-lightmap UVs take the entry's
// scale and offset; one drawn from a statically combined mesh already
// carries its own tiling in the mesh's UVs, so that part is taken out.
TEST_F(LightmapSettingsTest, CombinedRenderersTakeTheirOwnTilingOutOfTheSystemScaleOffset)
{
    EnlightenRendererInformation entry;
    entry.dynamicLightmapSTInSystem = Vector4f(0.5f, 0.25f, 0.125f, 0.75f);
    MeshRenderer* renderer = MakeMeshRenderer(Cube(), Material(), Vector3f(0, 0, 0));
    renderer->SetDynamicLightmapST(Vector4f(2.0f, 4.0f, 0.5f, 0.25f));
    auto equal = [](const Vector4f& a, const Vector4f& b)
    { return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w; };
    EXPECT_TRUE(equal(GetRendererDynamicLightmapST(nullptr, entry), entry.dynamicLightmapSTInSystem));
    EXPECT_TRUE(equal(GetRendererDynamicLightmapST(renderer, entry), entry.dynamicLightmapSTInSystem));
    renderer->SetSubsetIndex(0, 0);
    ASSERT_NE(renderer->GetStaticBatchKey(), 0);
    // (0.5 / 2, 0.25 / 4, 0.125 - 0.5 * 0.5 / 2, 0.75 - 0.25 * 0.25 / 4)
    EXPECT_TRUE(equal(GetRendererDynamicLightmapST(renderer, entry), Vector4f(0.25f, 0.0625f, 0.0f, 0.734375f)));
    // A zero tiling is not divided by.
    renderer->SetDynamicLightmapST(Vector4f(0.0f, 4.0f, 0.5f, 0.25f));
    EXPECT_TRUE(equal(GetRendererDynamicLightmapST(renderer, entry), entry.dynamicLightmapSTInSystem));
}

// A scene loaded additively whose settings name a probe set hands it to the
// current settings; one naming none leaves the current set.
TEST_F(LightmapSettingsTest, AnAdditiveSceneWithProbesBringsItsSet)
{
    LightProbes* first = MakeOneCellProbes();
    LightProbes* second = MakeOneCellProbes();
    ASSERT_NE(second, nullptr);
    LightmapSettings* current = LoadSingle(1, 1);
    current->SetLightProbes(first);
    LightmapSettings* without = MakeSettings(1);
    LoadAdditive(2, *without, {});
    EXPECT_EQ(GetLightProbes(), first);
    LightmapSettings* with = MakeSettings(1);
    with->SetLightProbes(second);
    LoadAdditive(3, *with, {});
    EXPECT_EQ(GetLightProbes(), second);
    DestroySingleObject(first);
    DestroySingleObject(second);
}
