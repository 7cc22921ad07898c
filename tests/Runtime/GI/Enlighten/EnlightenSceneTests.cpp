// The realtime GI runtime against a scene: lightmap settings with a scene
// mapping, GI data files written here into a temporary folder, render
// settings and lights over the render-loop tests' object model and the
// recording device. Checked: the exact kit commands that loading and
// changing the mapping produce, missing data reported, atlas records
// counted and released, the environment sent again only when the ambient
// light changes, light commands, and what a scene without GI data costs per
// frame.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <tuple>
#include <vector>

#include "Runtime/Core/Hash/Hash128.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/GI/Enlighten/EnlightenRuntimeManager.h"
#include "Runtime/GI/Enlighten/GIEnvironmentCapture.h"
#include "Runtime/GI/Enlighten/GILightCommands.h"
#include "Runtime/GI/Enlighten/HLRTManager.h"
#include "Runtime/GfxDevice/Base/GraphicsCaps.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Lighting/Light.h"
#include "Runtime/Lighting/LightmapSettings.h"
#include "Runtime/Lighting/RenderSettings.h"
#include "Runtime/Objects/Lifecycle/DestroyRules.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/Image.h"
#include "Runtime/Textures/RenderBufferManager.h"
#include "tests/Runtime/Camera/RenderLoops/RenderLoopRecordingTest.h"
#include "tests/Runtime/Camera/RenderLoops/RenderLoopTestSupport.h"
#include "tests/support/GfxDevice/RecordingGfxDevice.h"
#include "tests/support/Log/LogCapture.h"
#include "tests/support/sandbox/TemporaryFolder.h"
#include "tools/make-engine-data/GISystemFiles.h"

namespace
{
struct Bytes
{
    std::vector<uint8_t> data;
    Bytes& U32(uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            data.push_back(uint8_t(v >> (8 * i)));
        return *this;
    }
    Bytes& U16(uint16_t v)
    {
        data.push_back(uint8_t(v));
        data.push_back(uint8_t(v >> 8));
        return *this;
    }
    Bytes& Raw(const void* p, size_t n)
    {
        const auto* b = static_cast<const uint8_t*>(p);
        data.insert(data.end(), b, b + n);
        return *this;
    }
    Bytes& Zeros(size_t n)
    {
        data.insert(data.end(), n, 0);
        return *this;
    }
    // Framed: signature, version, the header, then empty blocks 1..count.
    Bytes& Framed(uint32_t version, const std::vector<uint8_t>& header, int blocks)
    {
        U32(0xAD105174u).U32(version).Raw(header.data(), header.size());
        for (int i = 0; i < blocks; ++i)
            U16(uint16_t(i + 1)).U16(0xFFFF).U32(0);
        return *this;
    }
};

std::vector<uint8_t> Header(const Hash128& guid, size_t size, int32_t a = 0, int32_t b = 0)
{
    return MakeGIHeader(guid, size, a, b);
}

// The kit's commands by name and target, in enqueue order.
class CommandLog final : public Enlighten::ICommandListener
{
public:
    void OnCommand(const Enlighten::Command& command) override
    {
        const std::string name = command.GetName();
        if (name == "UpdateStep")
            return;
        entries.push_back(name);
        targets.push_back(ToHash128(command.GetTarget()));
        if (auto* light = dynamic_cast<const Enlighten::UpdateLightCommandGeneric<Enlighten::Spotlight>*>(&command))
            spots.push_back(light->GetLight());
    }
    std::vector<std::string> Take()
    {
        std::vector<std::string> taken;
        taken.swap(entries);
        targets.clear();
        return taken;
    }
    std::vector<std::string> entries;
    std::vector<Hash128> targets;
    std::vector<Enlighten::Spotlight> spots;
};

class EnlightenSceneTest : public RenderLoopTest
{
protected:
    void SetUp() override
    {
        Thread::SetMainThreadID();
        if (GetFileSystem() == nullptr)
        {
            CreateFileSystem();
            createdFileSystem = true;
        }
        SetGfxDevice(&device);
        CreateEnlightenModule();
        manager = EnlightenRuntimeManager::Get();
        manager->SetProcessorCount(4);
        manager->SetCommandListener(&commands);
        settings = dynamic_cast<LightmapSettings*>(
            Object::Produce(LightmapSettings::kClassID, 0, MemLabel::BaseObject, kCreateObjectDefault));
        settings->Reset();
        SetGlobalManager(kLightmapSettings, settings);
    }
    void TearDown() override
    {
        DestroyEnlightenModule();
        RenderLoopTest::TearDown();
        SetGlobalManager(kLightmapSettings, nullptr);
        DestroySingleObject(settings);
        if (renderSettings != nullptr)
        {
            SetGlobalManager(kRenderSettings, nullptr);
            DestroySingleObject(renderSettings);
        }
        SetGfxDevice(nullptr);
        if (createdFileSystem)
            DestroyFileSystem();
    }

    void Write(const Hash128& hash, const std::string& extension, const Bytes& bytes)
    {
        const std::string digits = Hash128ToString(hash).c_str();
        const std::filesystem::path dir = std::filesystem::path(folder.path()) / digits.substr(0, 2);
        std::filesystem::create_directories(dir);
        std::ofstream(dir / (digits + "." + extension), std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data.data()), std::streamsize(bytes.data.size()));
    }

    // A system's six files: radiosity hash r, input hash i, a square
    // output of the side given, with a directionality of the output's size
    // unless another is given.
    void WriteSystem(const Hash128& radiosity, const Hash128& input, int output = 8, int directionalityWidth = -1,
                     int directionalityHeight = -1)
    {
        const int width = directionalityWidth < 0 ? output : directionalityWidth;
        const int height = directionalityHeight < 0 ? output : directionalityHeight;
        Bytes rgb;
        rgb.U32(uint32_t(width)).U32(uint32_t(height));
        for (int texel = 0; texel < width * height; ++texel)
            rgb.U32(texel % 2 == 0 ? 0xFF0000FFu : 0xFF00FF00u);
        Write(radiosity, "iws.neo", Bytes().Framed(16, Header(input, 16), 5));
        Write(radiosity, "vis", Bytes().U32(4).U32(0x01020304));
        Write(radiosity, "caw", Bytes().Framed(11, Header(input, 16), 3));
        Write(radiosity, "rsc.neo", Bytes().Framed(36, Header(input, 48, output, output), 4));
        Write(radiosity, "rgb", rgb);
        Write(radiosity, "ecm", Bytes().U32(0).U32(0));
    }

    // Mapping entries: a system per (radiosity, input) in the atlas given.
    void SetMapping(const std::vector<std::tuple<Hash128, Hash128, int>>& systems, int atlases)
    {
        EnlightenSceneMapping& mapping = settings->GetEnlightenSceneMapping();
        mapping.m_Systems.clear();
        mapping.m_SystemAtlases.clear();
        for (int a = 0; a < atlases; ++a)
        {
            EnlightenSystemAtlasInformation atlas;
            atlas.atlasSize = 32;
            atlas.atlasHash = Hash128(100, uint64_t(a));
            atlas.firstSystemId = -1;
            mapping.m_SystemAtlases.push_back(atlas);
        }
        for (const auto& [radiosity, input, atlas] : systems)
        {
            EnlightenSystemInformation system;
            system.radiositySystemHash = radiosity;
            system.inputSystemHash = input;
            system.atlasIndex = atlas;
            system.atlasOffsetX = 8 * int(mapping.m_Systems.size());
            if (mapping.m_SystemAtlases[size_t(atlas)].firstSystemId < 0)
                mapping.m_SystemAtlases[size_t(atlas)].firstSystemId = int(mapping.m_Systems.size());
            mapping.m_Systems.push_back(system);
        }
        mapping.RebuildRendererIndex();
    }

    // One frame's GI update, then a wait for the solver step it started (a
    // frame finding the worker at its queue depth would do nothing).
    void Frame()
    {
        manager->Update();
        if (manager->GetUpdateManager() != nullptr)
            manager->GetUpdateManager()->FlushAndWait();
    }

    RenderSettings* MakeRenderSettings()
    {
        renderSettings = dynamic_cast<RenderSettings*>(
            Object::Produce(kClassRenderSettings, 0, MemLabel::BaseObject, kCreateObjectDefault));
        renderSettings->Reset();
        SetGlobalManager(kRenderSettings, renderSettings);
        return renderSettings;
    }

    TemporaryFolder folder{"kovex-gi-scene"};
    // Programs are their text, so that a draw shows which pass it took.
    LoopTestDevice device;
    CommandLog commands;
    EnlightenRuntimeManager* manager = nullptr;
    LightmapSettings* settings = nullptr;
    RenderSettings* renderSettings = nullptr;
    bool createdFileSystem = false;
};

const Hash128 kR1(1, 11), kI1(1, 21), kR2(2, 12), kI2(2, 22), kR3(3, 13), kI3(3, 23);
} // namespace

TEST_F(EnlightenSceneTest, LoadingAndChangingTheMappingSendsTheExactAddAndRemoveCommands)
{
    WriteSystem(kR1, kI1);
    WriteSystem(kR2, kI2);
    WriteSystem(kR3, kI3);
    SetMapping({{kR1, kI1, 0}, {kR2, kI2, 0}}, 1);
    LogCapture log;
    manager->LoadGIData(folder.path().c_str());
    // The new update manager's worker properties, then the systems in key
    // order, each with its environment, then the counters once.
    EXPECT_EQ(commands.entries,
              (std::vector<std::string>{"SetWorkerProperties", "SetUpdateCounters", "AddSystem", "SetParameter",
                                        "AddSystem", "SetParameter", "SetUpdateCounters"}));
    ASSERT_EQ(commands.targets.size(), 7u);
    EXPECT_EQ(commands.targets[2], kI1);
    EXPECT_EQ(commands.targets[4], kI2);
    commands.Take();
    EXPECT_EQ(manager->GetSystemCount(), 2u);
    EXPECT_EQ(manager->GetWorkerThreadCountInUse(), 1); // 25 % of 4
    // Both systems in one atlas: one record, counted twice, one RGBM texture.
    ASSERT_EQ(manager->GetAtlasTextureRecords().size(), 1u);
    const GIAtlasTextures* record = manager->GetAtlasTextureRecords().begin()->second;
    EXPECT_EQ(record->useCount.load(), 2);
    EXPECT_NE(record->textures[0], 0);
    EXPECT_EQ(record->textures[1], 0);
    EXPECT_EQ(manager->GetAtlasTexture(kR1, 0), manager->GetAtlasTexture(kR2, 0));
    // Both queued for albedo; the publication found the output.
    EXPECT_EQ(manager->GetAlbedoDirty(), (std::vector<Hash128>{kI1, kI2}));
    EXPECT_EQ(log.Count("is missing"), 0u);

    // The same mapping again: nothing added or removed.
    manager->LoadGIData(folder.path().c_str());
    EXPECT_TRUE(commands.Take().empty());

    // One system leaves, one arrives: the removal first, then the addition.
    SetMapping({{kR2, kI2, 0}, {kR3, kI3, 0}}, 1);
    manager->LoadGIData(folder.path().c_str());
    EXPECT_EQ(commands.entries,
              (std::vector<std::string>{"RemoveSystem", "AddSystem", "SetParameter", "SetUpdateCounters"}));
    EXPECT_EQ(commands.targets[0], kI1);
    EXPECT_EQ(commands.targets[1], kI3);
    commands.Take();
    EXPECT_EQ(manager->GetDataStore().FindSystemData(kR1), nullptr);
    EXPECT_EQ(record->useCount.load(), 2);

    // All leave: the record and its texture go with the next frame.
    SetMapping({}, 0);
    manager->LoadGIData("");
    EXPECT_EQ(commands.entries, (std::vector<std::string>{"RemoveSystem", "RemoveSystem", "SetUpdateCounters"}));
    EXPECT_EQ(record->useCount.load(), 0);
    EXPECT_EQ(manager->GetDataStore().GetSystemRecordCount(), 0u);
    Frame();
    EXPECT_TRUE(manager->GetAtlasTextureRecords().empty());
}

// Output 1 of a system lands in the atlas's second RGBM texture, and brings
// the directionality texture with the system's RGBX image at the system's
// place in the atlas (the second system sits 8 texels to the right).
TEST_F(EnlightenSceneTest, TheSecondOutputBringsTheDirectionalityAtTheSystemsPlace)
{
    WriteSystem(kR1, kI1);
    WriteSystem(kR2, kI2);
    SetMapping({{kR1, kI1, 0}, {kR2, kI2, 0}}, 1);
    manager->LoadGIData(folder.path().c_str());
    GIAtlasTextures* record = nullptr;
    auto* pixels = static_cast<uint8_t*>(manager->CreateSystemTextures(kI2, record, 1, 8, 8));
    ASSERT_NE(pixels, nullptr);
    ASSERT_EQ(record, manager->GetAtlasTextureRecords().begin()->second);
    EXPECT_EQ(record->useCount.load(), 3);
    Texture2D* second = manager->GetAtlasTexture(kR2, 1);
    Texture2D* directionality = manager->GetAtlasTexture(kR2, 2);
    ASSERT_NE(second, nullptr);
    ASSERT_NE(directionality, nullptr);
    EXPECT_EQ(second->GetName(), std::string("Kovex GI SystemTex RGBM"));
    EXPECT_EQ(directionality->GetName(), std::string("Kovex GI SystemTex Directionality"));
    EXPECT_TRUE(record->changed[1].load());
    EXPECT_TRUE(record->changed[2].load());
    ImageRef image;
    ASSERT_TRUE(second->GetWritableImageRef(image, 0, 0));
    EXPECT_EQ(pixels, image.GetImageData() + 8 * 4);
    std::vector<ColorRGBA32> texels(32 * 32);
    ASSERT_TRUE(directionality->GetPixels32(0, texels.data(), 32 * 32));
    // The RGBX image alternates red and green texels; outside the system
    // the texture stays clear.
    for (const auto& [x, y, red, green] : std::vector<std::tuple<int, int, int, int>>{
             {8, 0, 255, 0}, {9, 0, 0, 255}, {15, 7, 0, 255}, {7, 0, 0, 0}, {16, 0, 0, 0}, {8, 8, 0, 0}})
    {
        EXPECT_EQ(texels[size_t(y * 32 + x)].r, red) << x << " " << y;
        EXPECT_EQ(texels[size_t(y * 32 + x)].g, green) << x << " " << y;
    }
    record->useCount.fetch_sub(1);
}

TEST_F(EnlightenSceneTest, ASystemWithoutItsFilesIsReportedOnceAndTheOthersWork)
{
    WriteSystem(kR1, kI1);
    SetMapping({{kR1, kI1, 0}, {kR2, kI2, 0}}, 1);
    LogCapture log;
    manager->LoadGIData(folder.path().c_str());
    EXPECT_EQ(log.CountExactly("Failed loading system data for hash: 0x" + std::string(Hash128ToString(kR2).c_str())),
              1u);
    EXPECT_EQ(log.CountExactly("Error adding system: Data not available."), 1u);
    EXPECT_EQ(manager->GetSystemCount(), 1u);
    EXPECT_NE(manager->GetAtlasTexture(kR1, 0), nullptr);
}

TEST_F(EnlightenSceneTest, TheEnvironmentIsSentAgainOnlyWhenTheAmbientLightChanges)
{
    RenderSettings* ambient = MakeRenderSettings();
    ambient->m_AmbientMode = kAmbientFlat;
    ambient->m_AmbientSkyColor = ColorRGBAf(0.5f, 0.5f, 0.5f, 1);
    manager->LoadGIData("");
    commands.Take();
    auto environmentCommands = [&]
    {
        std::vector<std::string> kept;
        for (const std::string& name : commands.Take())
            if (name == "SetEnvironment" || name == "RemoveEnvironment" || name == "InvalidateAll")
                kept.push_back(name);
        return kept;
    };
    Frame();
    EXPECT_EQ(environmentCommands(), (std::vector<std::string>{"SetEnvironment", "InvalidateAll"}));
    // Flat 0.5: every texel (0.214, 0.214, 0.214, 1).
    const float* texels = manager->GetEnvironmentBuffer();
    ASSERT_NE(texels, nullptr);
    for (int i = 0; i < 8 * 8 * 6; i += 37)
    {
        EXPECT_NEAR(texels[i * 4], 0.214041f, 1e-5f);
        EXPECT_EQ(texels[i * 4 + 3], 1.0f);
    }
    Frame();
    Frame();
    EXPECT_TRUE(environmentCommands().empty());
    ambient->m_AmbientSkyColor = ColorRGBAf(0.5f, 0.25f, 0.5f, 1);
    Frame();
    EXPECT_EQ(environmentCommands(), (std::vector<std::string>{"SetEnvironment", "InvalidateAll"}));
    Frame();
    EXPECT_TRUE(environmentCommands().empty());
    ambient->m_AmbientIntensity = 0.0f;
    Frame();
    EXPECT_EQ(environmentCommands(), (std::vector<std::string>{"RemoveEnvironment", "InvalidateAll"}));
    // Another lighting mode: removed and stays removed.
    ambient->m_AmbientIntensity = 1.0f;
    settings->GetGISettings().m_EnvironmentLightingMode = 1;
    Frame();
    Frame();
    EXPECT_TRUE(environmentCommands().empty());
    EXPECT_EQ(manager->GetEnvironmentKey(), Hash128());
}

TEST_F(EnlightenSceneTest, TrilightFacesTakeTheSkyGroundAndEquatorColours)
{
    RenderSettings* ambient = MakeRenderSettings();
    ambient->m_AmbientMode = kAmbientTrilight;
    ambient->m_AmbientSkyColor = ColorRGBAf(1, 0, 0, 1);
    ambient->m_AmbientEquatorColor = ColorRGBAf(0, 1, 0, 1);
    ambient->m_AmbientGroundColor = ColorRGBAf(0, 0, 1, 1);
    ambient->m_AmbientIntensity = 1.0f;
    std::vector<float> cube(8 * 8 * 6 * 4, -1.0f);
    ASSERT_TRUE(CaptureGIEnvironment(8, cube.data()));
    const float expected[6][3] = {{0, 1, 0}, {0, 1, 0}, {1, 0, 0}, {0, 0, 1}, {0, 1, 0}, {0, 1, 0}};
    for (int face = 0; face < 6; ++face)
        for (int texel = 0; texel < 64; texel += 9)
        {
            const float* t = &cube[(size_t(face) * 64 + size_t(texel)) * 4];
            for (int c = 0; c < 3; ++c)
                EXPECT_FLOAT_EQ(t[c], expected[face][c]) << face << " " << c;
            EXPECT_FLOAT_EQ(t[3], 1.0f);
        }
    // Skybox mode without a skybox material is flat.
    ambient->m_AmbientMode = kAmbientSkybox;
    ambient->m_AmbientSkyColor = ColorRGBAf(0.5f, 0.5f, 0.5f, 1);
    ASSERT_TRUE(CaptureGIEnvironment(8, cube.data()));
    EXPECT_NEAR(cube[0], 0.214041f, 1e-5f);
    EXPECT_FALSE(CaptureGIEnvironment(8, nullptr));
}

TEST_F(EnlightenSceneTest, LightsEnterUnderTheirHashAndAMovedLightIsSentAgain)
{
    MakeRenderSettings();
    manager->LoadGIData("");
    Frame();
    commands.Take();
    Light* spot = MakeDirectionalLight(Quaternionf::identity());
    spot->SetType(kLightSpot);
    spot->SetSpotAngle(90.0f);
    spot->SetRange(5.0f);
    spot->SetIntensity(0.5f);
    spot->SetLightmapping(4);
    Frame();
    EXPECT_EQ(commands.Take(), (std::vector<std::string>{"UpdateLight"}));
    ASSERT_EQ(commands.spots.size(), 1u);
    const Enlighten::Spotlight& sent = commands.spots[0];
    EXPECT_EQ(sent.kind, Enlighten::kSpotLight);
    EXPECT_NEAR(sent.coneAngle, float(M_PI) / 2.0f, 1e-6f);
    EXPECT_NEAR(sent.innerAngle, 2.0f * std::atan(0.71875f), 1e-6f);
    EXPECT_NEAR(sent.innerAngle, 1.2464f, 1e-4f);
    // White at intensity 0.5: linear 0.214 in r, g, b, alpha 0.5 unconverted.
    EXPECT_NEAR(sent.colour[0], 0.214041f, 1e-5f);
    EXPECT_FLOAT_EQ(sent.colour[3], 0.5f);
    EXPECT_EQ(sent.range, 5.0f);
    EXPECT_EQ(sent.falloff, manager->GetLightFalloffTable());
    Frame();
    EXPECT_TRUE(commands.Take().empty());
    SetPosition(*spot, Vector3f(1, 2, 3));
    Frame();
    EXPECT_EQ(commands.Take(), (std::vector<std::string>{"RemoveLight", "UpdateLight"}));
    // A bounce intensity of 0 sends nothing; 0.5 scales the colour first.
    spot->SetBounceIntensity(0.0f);
    EXPECT_FALSE(SendLightToGI(Hash128(9, 9), *spot, manager->GetUpdateManager()));
    spot->SetBounceIntensity(0.5f);
    EXPECT_NEAR(GetGILightColour(*spot).r, 0.0508761f, 1e-5f); // L(0.25)
    EXPECT_TRUE(SendLightToGI(Hash128(9, 9), *spot, manager->GetUpdateManager()));
    // Type 3 has no kind in the kit.
    EXPECT_EQ(GetGILightKind(3), -1);
    EXPECT_EQ(GetGILightKind(1), Enlighten::kDirectionalLight);
    EXPECT_EQ(GetGILightKind(2), Enlighten::kPointLight);
}

// The first frame after each load of a scene without GI data captures the
// environment once (six faces drawn into the cube's target); later frames
// only compare keys and draw nothing.
TEST_F(EnlightenSceneTest, ASceneWithoutGIDataCostsOneCaptureAfterEachLoad)
{
    RenderSettings* ambient = MakeRenderSettings();
    ambient->m_AmbientMode = kAmbientSkybox;
    Kovex::Material* sky = MakeMaterial(*MakeShader("Shader \"Test/Sky\" { SubShader { Pass { } } }"));
    ambient->m_SkyboxMaterial.SetInstanceID(sky->GetInstanceID());
    GraphicsCaps& caps = GetGraphicsCaps();
    const GraphicsCaps saved = caps;
    caps.hasRenderToTexture = true;
    for (bool& supported : caps.supportsRenderTextureFormat)
        supported = true;
    for (int load = 0; load < 2; ++load)
    {
        manager->LoadGIData("");
        device.ClearCalls();
        const int before = manager->GetEnvironmentCaptureCount();
        Frame();
        EXPECT_EQ(manager->GetEnvironmentCaptureCount(), before + 1);
        EXPECT_EQ(device.CallsNamed("Clear").size(), 6u);
        device.ClearCalls();
        for (int frame = 0; frame < 5; ++frame)
            Frame();
        EXPECT_EQ(manager->GetEnvironmentCaptureCount(), before + 1);
        EXPECT_TRUE(device.CallsNamed("Clear").empty());
        EXPECT_TRUE(device.CallsNamed("SetRenderTargets").empty());
    }
    // Without render textures the capture fails and the environment is
    // removed from the kit.
    caps.hasRenderToTexture = false;
    ambient->m_AmbientIntensity = 0.75f;
    commands.Take();
    Frame();
    EXPECT_EQ(commands.Take(), (std::vector<std::string>{"RemoveEnvironment", "InvalidateAll"}));
    caps = saved;
}

// The skybox capture renders into its own small target and then gives back
// the target it found active (here one a script left) with its viewport.
TEST_F(EnlightenSceneTest, TheSkyboxCaptureRestoresTheTargetAndViewportItFound)
{
    RenderSettings* ambient = MakeRenderSettings();
    ambient->m_AmbientMode = kAmbientSkybox;
    Kovex::Material* sky = MakeMaterial(*MakeShader("Shader \"Test/Sky\" { SubShader { Pass { } } }"));
    ambient->m_SkyboxMaterial.SetInstanceID(sky->GetInstanceID());
    GraphicsCaps& caps = GetGraphicsCaps();
    const GraphicsCaps saved = caps;
    caps.hasRenderToTexture = true;
    for (bool& supported : caps.supportsRenderTextureFormat)
        supported = true;
    RenderTexture* scripts = GetRenderBufferManager()->GetTempBuffer(64, 32, 1, kRTFormatDefault, 0, 1, 1);
    ASSERT_NE(scripts, nullptr);
    ASSERT_TRUE(RenderTexture::SetActive(scripts));
    device.SetViewport(RectInt{4, 2, 40, 20});
    manager->LoadGIData("");
    const int before = manager->GetEnvironmentCaptureCount();
    Frame();
    ASSERT_EQ(manager->GetEnvironmentCaptureCount(), before + 1);
    EXPECT_EQ(RenderTexture::GetActive(0), scripts);
    const RectInt viewport = device.GetViewport();
    EXPECT_EQ(viewport.x, 4);
    EXPECT_EQ(viewport.y, 2);
    EXPECT_EQ(viewport.width, 40);
    EXPECT_EQ(viewport.height, 20);
    RenderTexture::SetActive(nullptr);
    GetRenderBufferManager()->ReleaseTempBuffer(scripts);
    caps = saved;
}

// A six-sided skybox draws one pass per face: the faces +X, -X, +Y, -Y, +Z
// and -Z take passes 2, 3, 4, 5, 0 and 1 (each pass draws its own six
// vertices of the sky cube).
TEST_F(EnlightenSceneTest, ASixSidedSkyboxDrawsEachFacesOwnPass)
{
    GraphicsCaps& caps = GetGraphicsCaps();
    const GraphicsCaps saved = caps;
    caps.gles.glLevel = kGfxLevelES3;
    caps.hasRenderToTexture = true;
    for (bool& supported : caps.supportsRenderTextureFormat)
        supported = true;
    RenderSettings* ambient = MakeRenderSettings();
    ambient->m_AmbientMode = kAmbientSkybox;
    std::string text = "Shader \"Test/SixSided\" {\nSubShader {\n";
    for (int pass = 0; pass < 6; ++pass)
        text += " Pass {\n  Program \"vp\" { SubProgram { \"VS\" } }\n  Program \"fp\" { SubProgram { \"FS" +
                std::to_string(pass) + "\" } }\n }\n";
    text += "}\n}\n";
    Kovex::Material* sky = MakeMaterial(*MakeShader(text));
    ASSERT_EQ(sky->GetPassCount(), 6);
    ambient->m_SkyboxMaterial.SetInstanceID(sky->GetInstanceID());
    manager->LoadGIData("");
    device.ClearDraws();
    device.ClearCalls();
    Frame();
    std::vector<std::string> passes;
    for (const std::string& call : device.Calls())
        if (call.compare(0, 5, "Pass ") == 0)
            passes.push_back(call.substr(5));
    EXPECT_EQ(passes, (std::vector<std::string>{"FS2", "FS3", "FS4", "FS5", "FS0", "FS1"}));
    std::vector<uint32_t> firstVertices;
    for (const RecordedDraw& draw : device.Draws())
        for (const DrawBuffersRange& range : draw.ranges)
            firstVertices.push_back(range.firstVertex);
    EXPECT_EQ(firstVertices, (std::vector<uint32_t>{12, 18, 24, 30, 0, 6}));
    caps = saved;
}

// The GI textures made on request: none for the kinds without content, the
// lit input points one per pixel (10 points: 3 x 4, the last two black and
// clear), the atlas rectangle of the system, and a version that changes with
// the uploads.
TEST_F(EnlightenSceneTest, GITexturesByTypeHoldTheirContentAtTheirSize)
{
    MakeRenderSettings();
    WriteSystem(kR1, kI1);
    // Ten points for the first system.
    Bytes iws;
    iws.U32(0xAD105174u).U32(16);
    const std::vector<uint8_t> header = Header(kI1, 16);
    iws.Raw(header.data(), header.size()).U16(1).U16(0xFFFF).U32(10 * 24).Zeros(10 * 24);
    for (int i = 2; i <= 5; ++i)
        iws.U16(uint16_t(i)).U16(0xFFFF).U32(0);
    Write(kR1, "iws.neo", iws);
    SetMapping({{kR1, kI1, 0}}, 1);
    manager->LoadGIData(folder.path().c_str());
    Frame();
    Frame();
    for (int type : {0, 5, 6})
        EXPECT_EQ(manager->CreateOutputTextures(kI1, type), nullptr) << type;
    Texture2D* points = manager->CreateOutputTextures(kI1, 7);
    ASSERT_NE(points, nullptr);
    EXPECT_EQ(points->GetDataWidth(), 3);
    EXPECT_EQ(points->GetDataHeight(), 4);
    EXPECT_EQ(points->GetName(), std::string("Kovex GI textype:7 (3x4)"));
    std::vector<ColorRGBA32> texels(12);
    ASSERT_TRUE(points->GetPixels32(0, texels.data(), 12));
    EXPECT_EQ(texels[9].a, 255);
    EXPECT_EQ(texels[10].a, 0);
    EXPECT_EQ(texels[11].r, 0);
    Texture2D* irradiance = manager->CreateOutputTextures(kI1, 3);
    ASSERT_NE(irradiance, nullptr);
    EXPECT_EQ(irradiance->GetDataWidth(), 8);
    const Hash128 version = manager->GetOutputTextureVersion(kI1, 3);
    EXPECT_EQ(version, manager->GetOutputTextureVersion(kI1, 3));
    EXPECT_NE(version, manager->GetOutputTextureVersion(kI1, 4));
    EXPECT_NE(version, manager->GetOutputTextureVersion(kI2, 3));
    DestroySingleObject(points);
    DestroySingleObject(irradiance);
}

// A terrain of 2 x 2 chunk systems of 16 x 16 output texels stands as one
// GI texture: its atlas rectangle is 31 x 31 (neighbouring chunks share
// their edge texels) and its albedo, 8 x 8 texels a chunk, is 16 x 16 with
// each chunk at its place in the terrain.
TEST_F(EnlightenSceneTest, ATerrainsChunksMakeOneGITexture)
{
    MakeRenderSettings();
    const Hash128 radiosity[4] = {kR1, kR2, kR3, Hash128(4, 14)};
    const Hash128 input[4] = {kI1, kI2, kI3, Hash128(4, 24)};
    for (int i = 0; i < 4; ++i)
        WriteSystem(radiosity[i], input[i], 16);
    SetMapping({{radiosity[0], input[0], 0},
                {radiosity[1], input[1], 0},
                {radiosity[2], input[2], 0},
                {radiosity[3], input[3], 0}},
               1);
    EnlightenSceneMapping& mapping = settings->GetEnlightenSceneMapping();
    for (int i = 0; i < 4; ++i)
    {
        mapping.m_Systems[size_t(i)].atlasOffsetX = 15 * (i % 2);
        mapping.m_Systems[size_t(i)].atlasOffsetY = 15 * (i / 2);
    }
    EnlightenRendererInformation terrain;
    terrain.renderer.SetInstanceID(4242);
    mapping.m_Renderers.push_back(terrain);
    mapping.m_Systems[0].rendererIndex = 0;
    mapping.m_Systems[0].rendererSize = 1;
    EnlightenTerrainChunksInformation chunks;
    chunks.firstSystemId = 0;
    chunks.numChunksInX = 2;
    chunks.numChunksInY = 2;
    mapping.m_TerrainChunks.push_back(chunks);
    mapping.RebuildRendererIndex();
    manager->LoadGIData(folder.path().c_str());
    Frame();
    Frame();

    Texture2D* irradiance = manager->CreateOutputTextures(input[0], 3);
    ASSERT_NE(irradiance, nullptr);
    EXPECT_EQ(irradiance->GetDataWidth(), 31);
    EXPECT_EQ(irradiance->GetDataHeight(), 31);
    EXPECT_EQ(irradiance->GetName(), std::string("Kovex GI textype:3 (31x31)"));

    for (int i = 0; i < 4; ++i)
    {
        uint8_t* albedo = manager->GetDataStore().FindSystemData(radiosity[i])->GetAlbedoTextureData();
        ASSERT_NE(albedo, nullptr);
        for (int texel = 0; texel < 8 * 8; ++texel)
            std::memcpy(albedo + texel * 4, std::vector<uint8_t>{uint8_t(10 * (i + 1)), 0, 0, 255}.data(), 4);
    }
    Texture2D* albedo = manager->CreateOutputTextures(input[0], 1);
    ASSERT_NE(albedo, nullptr);
    ASSERT_EQ(albedo->GetDataWidth(), 16);
    ASSERT_EQ(albedo->GetDataHeight(), 16);
    std::vector<ColorRGBA32> texels(16 * 16);
    ASSERT_TRUE(albedo->GetPixels32(0, texels.data(), 16 * 16));
    // Chunk j sits at column j % 2 and row j / 2 of the terrain.
    for (const auto& [x, y, chunk] : std::vector<std::tuple<int, int, int>>{
             {0, 0, 0}, {7, 7, 0}, {8, 0, 1}, {15, 7, 1}, {0, 8, 2}, {7, 15, 2}, {8, 8, 3}, {15, 15, 3}})
        EXPECT_EQ(texels[size_t(y * 16 + x)].r, 10 * (chunk + 1)) << x << " " << y;
    // Any other system of the terrain is a chunk alone.
    Texture2D* single = manager->CreateOutputTextures(input[1], 1);
    ASSERT_NE(single, nullptr);
    EXPECT_EQ(single->GetDataWidth(), 8);
    DestroySingleObject(irradiance);
    DestroySingleObject(albedo);
    DestroySingleObject(single);
}

// Sixteen probes in two probe sets whose first probes are 0 and 10, the
// scene's light-probe asset, under a flat sky of 0.5: every probe's realtime
// output is the sky's linear colour (0.214041) as irradiance, within 1 %,
// and the lightmap settings' probe lookups add it to the baked light.
// Unloading the asset before the runtime leaves
// the runtime nothing to detach.
TEST_F(EnlightenSceneTest, ProbesUnderAUniformSkyGetTheSkysColour)
{
    RenderSettings* ambient = MakeRenderSettings();
    ambient->m_AmbientMode = kAmbientFlat;
    ambient->m_AmbientSkyColor = ColorRGBAf(0.5f, 0.5f, 0.5f, 1);
    auto* probes = dynamic_cast<LightProbes*>(
        Object::Produce(LightProbes::kClassID, 0, MemLabel::BaseObject, kCreateObjectDefault));
    ASSERT_NE(probes, nullptr);
    probes->m_Positions.resize_initialized(16, Vector3f(0, 0, 0));
    const Hash128 setA(7, 1), setB(7, 2), guidA(8, 1), guidB(8, 2);
    ProbeSetRecord a, b;
    a.hash = setA;
    a.firstProbe = 0;
    a.probeCount = 10;
    b.hash = setB;
    b.firstProbe = 10;
    b.probeCount = 6;
    probes->m_ProbeSets.push_back(a);
    probes->m_ProbeSets.push_back(b);
    for (const auto& [hash, guid, count] : {std::tuple{setA, guidA, 10}, std::tuple{setB, guidB, 6}})
    {
        Write(hash, "rpc.neo", Bytes().Framed(29, Header(guid, 128, count), 6));
        Write(hash, "pos", Bytes().U32(uint32_t(count)).Zeros(size_t(count) * 16));
    }
    settings->SetLightProbes(probes);
    manager->LoadGIData(folder.path().c_str());
    EXPECT_EQ(manager->GetProbeSetCount(), 2u);
    for (int frame = 0; frame < 3; ++frame)
        Frame();
    const dynamic_array<RealtimeProbeCoefficients>& output = manager->GetProbeOutput();
    ASSERT_EQ(output.size(), 16u);
    for (size_t i = 0; i < output.size(); ++i)
        for (int c = 0; c < 3; ++c)
        {
            EXPECT_NEAR(output[i].rows[c][0], 0.214041f, 0.214041f * 0.01f) << i << " " << c;
            EXPECT_NEAR(output[i].rows[c][1], 0.0f, 1e-4f);
        }
    SphericalHarmonicsL2 sh;
    ASSERT_TRUE(settings->GetIndexedLightProbe(12, sh));
    EXPECT_NEAR(sh.GetCoefficient(0, 0), 0.214041f, 0.214041f * 0.01f);
    DestroySingleObject(probes);
    EXPECT_EQ(settings->GetLightProbes(), nullptr);
    SetGlobalManager(kLightmapSettings, nullptr);
    DestroyEnlightenModule();
}

// A new worker count (here: more processors) rebuilds the update manager on
// the next frame: every system leaves the old one and enters the new one
// from the data still in the store, and the atlas record carries on.
TEST_F(EnlightenSceneTest, ANewWorkerCountRebuildsTheUpdateManagerAndReaddsEverySystem)
{
    WriteSystem(kR1, kI1);
    WriteSystem(kR2, kI2);
    SetMapping({{kR1, kI1, 0}, {kR2, kI2, 0}}, 1);
    manager->LoadGIData(folder.path().c_str());
    Frame();
    commands.Take();
    Texture2D* atlas = manager->GetAtlasTexture(kR1, 0);
    manager->SetProcessorCount(16);
    Frame();
    EXPECT_EQ(commands.Take(),
              (std::vector<std::string>{"RemoveSystem", "RemoveSystem", "SetUpdateCounters", "SetWorkerProperties",
                                        "SetUpdateCounters", "AddSystem", "SetParameter", "AddSystem", "SetParameter",
                                        "SetUpdateCounters"}));
    EXPECT_EQ(manager->GetWorkerThreadCountInUse(), 4);
    EXPECT_EQ(manager->GetSystemCount(), 2u);
    ASSERT_EQ(manager->GetAtlasTextureRecords().size(), 1u);
    EXPECT_EQ(manager->GetAtlasTextureRecords().begin()->second->useCount.load(), 2);
    EXPECT_EQ(manager->GetAtlasTexture(kR1, 0), atlas);
    Frame();
    EXPECT_TRUE(commands.Take().empty());
}

// Albedo sent to the kit for a system with its data, refused for one the
// kit does not hold; renderers without a realtime-GI entry queue nothing.
TEST_F(EnlightenSceneTest, AlbedoUpdatesGoToTheSystemsTheKitHolds)
{
    WriteSystem(kR1, kI1);
    SetMapping({{kR1, kI1, 0}}, 1);
    manager->LoadGIData(folder.path().c_str());
    Frame();
    commands.Take();
    EXPECT_TRUE(manager->IssueAlbedoUpdate(kI1));
    EXPECT_EQ(commands.entries, std::vector<std::string>{"SetParameter"});
    EXPECT_EQ(commands.targets[0], kI1);
    commands.Take();
    EXPECT_FALSE(manager->IssueAlbedoUpdate(kI2));
    EXPECT_TRUE(commands.Take().empty());
    MeshRenderer* renderer = MakeMeshRenderer(
        *MakeCube(), *MakeMaterial(*MakeShader("Shader \"T\" { SubShader { Pass { } } }")), Vector3f(0, 0, 0));
    EXPECT_FALSE(manager->MarkRendererAlbedoDirty(renderer->GetInstanceID()));
    EXPECT_FALSE(manager->SetRendererEmissiveColor(*renderer, ColorRGBAf(1, 1, 1, 1)));
    EXPECT_TRUE(manager->GetAlbedoReady().empty());
    // The fast emissive path on the system's data: the kit's dynamic colour
    // is the linear form of the gamma colour.
    RadiosityData* data = manager->GetDataStore().FindSystemData(kR1);
    ASSERT_NE(data, nullptr);
    ASSERT_TRUE(SetSystemEmissiveColour(Hash128(5, 5), *data, ColorRGBAf(0.5f, 1, 0, 0.5f)));
    ASSERT_EQ(data->dynamicMaterialWorkspace->dynamicCount, 1);
    EXPECT_NEAR(data->dynamicMaterialWorkspace->dynamic[0].colour[0], 0.214041f, 1e-5f);
    EXPECT_EQ(data->dynamicMaterialWorkspace->dynamic[0].colour[1], 1.0f);
    EXPECT_EQ(data->dynamicMaterialWorkspace->dynamic[0].colour[3], 0.5f);
}

// The texture allocator gives the kit no cube map, whether or not the
// engine's could be made.
TEST_F(EnlightenSceneTest, TheTextureAllocatorGivesTheKitNoCubeMap)
{
    KovexGPUTextureAllocator allocator;
    LogCapture log;
    EXPECT_EQ(allocator.CreateCubeMapTexture(8, 5), nullptr);
    EXPECT_EQ(allocator.CreateSystemTexture(8, 8, 5), nullptr);
    EXPECT_EQ(log.Count("Error allocating texture for dynamic cubemap."), 0u);
}

// The data store by kind: a missing "rgb" takes the whole record with it, a
// probe set's "pos" of no probes is fine and one promising more than the
// file holds is refused, commits keep each hash once and unloading keeps
// what is wanted.
TEST_F(EnlightenSceneTest, TheDataStoreLoadsByKindAndRollsFailedGroupsBack)
{
    const std::string root = folder.path();
    GIDataStore store;
    WriteSystem(kR1, kI1);
    WriteSystem(kR2, kI2);
    const std::string digits = Hash128ToString(kR2).c_str();
    std::filesystem::remove(std::filesystem::path(root) / digits.substr(0, 2) / (digits + ".rgb"));
    LogCapture log;
    EXPECT_TRUE(store.LoadSystemInputWorkspace(root, kR2));
    EXPECT_TRUE(store.LoadSystemVisibility(root, kR2));
    EXPECT_FALSE(store.LoadSystemCore(root, kR2));
    EXPECT_EQ(store.FindSystemData(kR2), nullptr);
    EXPECT_EQ(store.GetNewlyLoadedSystems().Size(), 0u);
    EXPECT_EQ(log.Count("Failed opening GI file"), 1u);
    EXPECT_EQ(log.Count(".ecm"), 0u);

    ASSERT_TRUE(store.LoadSystemInputWorkspace(root, kR1));
    ASSERT_TRUE(store.LoadSystemCore(root, kR1));
    ASSERT_TRUE(store.LoadSystemCore(root, kR1));
    store.CommitLoaded();
    EXPECT_EQ(store.GetLoadedSystems().Size(), 1u);
    RadiosityData* data = store.FindSystemData(kR1);
    ASSERT_NE(data, nullptr);
    ASSERT_NE(data->rgbxTexture, nullptr);
    EXPECT_EQ(data->rgbxTexture->GetWidth(), 8);
    // Without albedo material data the working buffers are not made.
    EXPECT_EQ(data->GetAlbedoBuffer(), nullptr);
    ASSERT_TRUE(store.LoadSystemAlbedoWorkspace(root, kR1));
    EXPECT_NE(data->GetAlbedoBuffer(), nullptr);
    int w = 0, h = 0;
    ASSERT_TRUE(data->GetAlbedoTextureSize(w, h));
    EXPECT_EQ(w, 4);
    EXPECT_EQ(h, 4);

    const Hash128 empty(9, 1), promising(9, 2);
    Write(empty, "rpc.neo", Bytes().Framed(29, Header(empty, 128, 0), 6));
    Write(empty, "pos", Bytes().U32(0));
    Write(promising, "rpc.neo", Bytes().Framed(29, Header(promising, 128, 3), 6));
    Write(promising, "pos", Bytes().U32(3).Zeros(16));
    log.Clear();
    EXPECT_TRUE(store.LoadProbeSet(root, empty));
    ASSERT_NE(store.FindProbeSetData(empty), nullptr);
    EXPECT_EQ(store.FindProbeSetData(empty)->positions->positions.size(), 0u);
    EXPECT_FALSE(store.LoadProbeSet(root, promising));
    EXPECT_EQ(store.FindProbeSetData(promising), nullptr);
    EXPECT_EQ(log.Count("Failed reading from: '"), 1u);

    Hash128Set wanted;
    wanted.Insert({kR1});
    store.UnloadSystemsNotIn(wanted);
    EXPECT_NE(store.FindSystemData(kR1), nullptr);
    Hash128Set none;
    store.UnloadSystemsNotIn(none);
    store.CommitLoaded();
    store.UnloadProbeSetsNotIn(none);
    EXPECT_EQ(store.GetSystemRecordCount(), 0u);
    EXPECT_EQ(store.GetProbeSetRecordCount(), 0u);
    EXPECT_EQ(MakeGIKindFileName(Hash128(0x7766554433221100ull, 0xffeeddccbbaa9988ull), "iws", -1),
              "00/00112233445566778899aabbccddeeff.iws.neo");
    EXPECT_EQ(MakeGIKindFileName(Hash128(0x7766554433221100ull, 0xffeeddccbbaa9988ull), "vis", -1),
              "00/00112233445566778899aabbccddeeff.vis");
}

// Three 8 x 8 systems in one 32 x 32 atlas under a flat sky: one at (0, 0)
// that fits, one over the right edge at (28, 4) (its rows would run on
// into the next ones, over the first system's column) and one over the
// bottom edge at (16, 28) (past the end of the texture). The two that do
// not fit are refused with a message each and get no output; the atlas
// holds the first system's texels and nothing anywhere else.
TEST_F(EnlightenSceneTest, ASystemIsPlacedOnlyWhereItFitsWhollyInItsAtlas)
{
    RenderSettings* ambient = MakeRenderSettings();
    ambient->m_AmbientMode = kAmbientFlat;
    ambient->m_AmbientSkyColor = ColorRGBAf(0.5f, 0.5f, 0.5f, 1);
    WriteSystem(kR1, kI1);
    WriteSystem(kR2, kI2);
    WriteSystem(kR3, kI3);
    SetMapping({{kR1, kI1, 0}, {kR2, kI2, 0}, {kR3, kI3, 0}}, 1);
    EnlightenSceneMapping& mapping = settings->GetEnlightenSceneMapping();
    const int offsets[3][2] = {{0, 0}, {28, 4}, {16, 28}};
    for (int i = 0; i < 3; ++i)
    {
        mapping.m_Systems[size_t(i)].atlasOffsetX = offsets[i][0];
        mapping.m_Systems[size_t(i)].atlasOffsetY = offsets[i][1];
    }
    LogCapture log;
    manager->LoadGIData(folder.path().c_str());
    for (const Hash128& refused : {kI2, kI3})
        EXPECT_EQ(
            log.Count("GI system " + std::string(Hash128ToString(refused).c_str()) + " does not fit in its atlas"), 1u);
    EXPECT_EQ(log.Count("output 8x8 at (28, 4) in an atlas of 32."), 1u);
    for (int frame = 0; frame < 3; ++frame)
        Frame();
    Texture2D* atlas = manager->GetAtlasTexture(kR1, 0);
    ASSERT_NE(atlas, nullptr);
    EXPECT_EQ(manager->GetAtlasTexture(kR2, 0), nullptr);
    EXPECT_EQ(manager->GetAtlasTexture(kR3, 0), nullptr);
    std::vector<ColorRGBA32> texels(32 * 32);
    ASSERT_TRUE(atlas->GetPixels32(0, texels.data(), int(texels.size())));
    const ColorRGBA32 lit = texels[0];
    EXPECT_NE(lit.a, 0);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
        {
            const ColorRGBA32& texel = texels[size_t(y) * 32 + size_t(x)];
            const ColorRGBA32 expected = x < 8 && y < 8 ? lit : ColorRGBA32(0, 0, 0, 0);
            ASSERT_TRUE(texel.r == expected.r && texel.g == expected.g && texel.b == expected.b &&
                        texel.a == expected.a)
                << x << ", " << y;
        }
}

// The GI files of a system claiming a 4096 x 4096 output in 232 bytes (a
// 2 x 1 directionality) are refused at load, before anything of the
// output's size exists: no record, no system in the kit, no atlas texture.
// An atlas far larger than its systems' outputs can fill is refused too.
TEST_F(EnlightenSceneTest, SizesTheGIFilesDoNotHoldAreRefusedBeforeAnythingIsMade)
{
    WriteSystem(kR1, kI1, 4096, 2, 1);
    uint64_t bytes = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder.path()))
        if (entry.is_regular_file())
            bytes += entry.file_size();
    EXPECT_EQ(bytes, 232u);
    SetMapping({{kR1, kI1, 0}}, 1);
    settings->GetEnlightenSceneMapping().m_SystemAtlases[0].atlasSize = 4096;
    LogCapture log;
    manager->LoadGIData(folder.path().c_str());
    EXPECT_EQ(log.Count("GI system output of 4096x4096 is not described by its 2x1 directionality"), 1u);
    EXPECT_EQ(log.CountExactly("Failed loading system data for hash: 0x" + std::string(Hash128ToString(kR1).c_str())),
              1u);
    // The loads after the core's still leave what they read, but nothing
    // of the output's size can be made from it.
    RadiosityData* data = manager->GetDataStore().FindSystemData(kR1);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->radiosityCore, nullptr);
    EXPECT_EQ(data->GetAlbedoTextureData(), nullptr);
    EXPECT_EQ(manager->GetSystemCount(), 0u);
    EXPECT_TRUE(manager->GetAtlasTextureRecords().empty());

    // An 8 x 8 system alone in an atlas of 4096: no texture of 64 MiB.
    WriteSystem(kR2, kI2);
    SetMapping({{kR2, kI2, 0}}, 1);
    settings->GetEnlightenSceneMapping().m_SystemAtlases[0].atlasSize = 4096;
    log.Clear();
    manager->LoadGIData(folder.path().c_str());
    EXPECT_EQ(log.Count("GI atlas of 4096 for system " + std::string(Hash128ToString(kI2).c_str()) +
                        " is larger than its systems' data can fill."),
              1u);
    EXPECT_EQ(manager->GetSystemCount(), 1u);
    EXPECT_TRUE(manager->GetAtlasTextureRecords().empty());
}
