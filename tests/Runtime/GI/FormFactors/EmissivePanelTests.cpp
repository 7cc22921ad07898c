// The data writer's GI system of a grey wall (16 x 8 patches) and a small
// panel standing in front of its left part, facing it (4 x 4 patches): its
// files written, read back through the engine's GI data store, and lit by
// the kit's solver. The orange panel's emission lights the wall behind it in
// the realtime lightmap and hardly the far end of the wall; a white light on
// the wall comes back from the panel as indirect light within a few updates,
// a blue one turns that light blue, and the light turned off darkens it
// until only the panel's own light is left.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "Runtime/Files/FileSystem.h"
#include "Runtime/GI/Enlighten/GIDataStore.h"
#include "platform/gi/GIKit.h"
#include "tests/support/GLESScene/GLESScene.h"
#include "tests/support/sandbox/TemporaryFolder.h"
#include "tools/make-engine-data/GISystemFiles.h"

namespace
{
using namespace Enlighten;

constexpr int kWidth = 20, kHeight = 8;
const Hash128 kRadiosity(0x51, 0x52), kInput(0x61, 0x62);

GISystemDescription WallAndPanel()
{
    GISystemDescription system;
    system.radiosityHash = kRadiosity;
    system.inputHash = kInput;
    system.outputWidth = kWidth;
    system.outputHeight = kHeight;
    // The wall in z = 0 facing +z; the panel 0.3 in front of it facing back.
    system.surfaces.push_back({Vector3f(0, 0, 0), Vector3f(2, 0, 0), Vector3f(0, 1, 0), 16, 8, 0, 0});
    system.surfaces.push_back({Vector3f(0.2f, 0.2f, 0.3f), Vector3f(0, 0.6f, 0), Vector3f(0.6f, 0, 0), 4, 4, 16, 0});
    return system;
}

bool IsPanelTexel(int x)
{
    return x >= 16;
}

std::array<float, 3> Decode(const uint8_t* texel)
{
    const float scale = 5.0f * texel[3] / 255.0f;
    return {scale * texel[0] / 255.0f, scale * texel[1] / 255.0f, scale * texel[2] / 255.0f};
}

class EmissivePanelTest : public testing::Test
{
protected:
    void SetUp() override
    {
        if (GetFileSystem() == nullptr)
        {
            CreateFileSystem();
            createdFileSystem = true;
        }
        for (const auto& [name, bytes] : MakeGISystemFiles(WallAndPanel()))
        {
            const std::filesystem::path path = std::filesystem::path(folder.path()) / name;
            std::filesystem::create_directories(path.parent_path());
            std::ofstream(path, std::ios::binary)
                .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        }
    }
    void TearDown() override
    {
        if (manager != nullptr)
            manager->Release();
        for (AlbedoBuffer* buffer : {albedo, emission})
            Geo::GeoFree(buffer, __FILE__, __LINE__, "buffer");
        store.reset();
        if (createdFileSystem)
            DestroyFileSystem();
    }

    // The kit's buffer from an image of the output's size (RGBA8).
    AlbedoBuffer* Buffer(const InputWorkspace* workspace, const ClusterAlbedoWorkspaceMaterialData* data,
                         const std::array<uint8_t, 4>& wall, const std::array<uint8_t, 4>& panel)
    {
        std::vector<uint8_t> image;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                for (uint8_t byte : IsPanelTexel(x) ? panel : wall)
                    image.push_back(byte);
        void* memory = Geo::GeoAlloc(CalcAlbedoBufferSize(workspace), 16, __FILE__, __LINE__, "buffer");
        AlbedoBuffer* buffer = CreateAlbedoBuffer(workspace, memory);
        DynamicMaterialWorkspace materials{};
        CreateDynamicMaterialWorkspace(data, &materials);
        EXPECT_TRUE(InitialiseAlbedoBufferFromTexture(
            &materials, data, TextureParams{image.data(), kWidth, kHeight, kWidth * 4}, 1, buffer));
        return buffer;
    }

    // Loads the written files and puts the system in a kit of its own.
    bool LoadSystem()
    {
        store = std::make_unique<GIDataStore>();
        const std::string at = folder.path();
        if (!store->LoadSystemInputWorkspace(at, kRadiosity) || !store->LoadSystemVisibility(at, kRadiosity) ||
            !store->LoadSystemCore(at, kRadiosity) || !store->LoadSystemAlbedoWorkspace(at, kRadiosity))
            return false;
        store->CommitLoaded();
        RadiosityData* record = store->FindSystemData(kRadiosity);
        if (record == nullptr)
            return false;
        void* memory = Geo::GeoAlloc(sizeof(MultithreadCpuUpdateManager), 16, __FILE__, __LINE__, "manager");
        manager = new (memory) MultithreadCpuUpdateManager(UpdateManagerProperties(), nullptr);
        system = manager->AllocateSystem(record->radiosityCore, record->inputWorkspace, record->visibility, 1);
        if (system == nullptr)
            return false;
        // Grey wall, white panel sending orange light.
        albedo = Buffer(record->inputWorkspace, record->albedoMaterial, {153, 153, 153, 255}, {204, 204, 204, 255});
        emission = Buffer(record->inputWorkspace, record->albedoMaterial, {0, 0, 0, 255}, {255, 140, 40, 255});
        SystemAlbedoData data;
        data.albedo = albedo;
        data.emissive = emission;
        system->SetAlbedoData(data);
        manager->EnqueueAddSystem(system);
        manager->EnqueueSetUpdateCounters(-1);
        return true;
    }

    const uint8_t* Step(int steps)
    {
        for (int i = 0; i < steps; ++i)
            manager->Update();
        return static_cast<const uint8_t*>(
            system->GetOutputTexture(0, kOutputFormatRGBM)->GetTextureUpdater()->GetTextureData());
    }

    void SetLight(float r, float g, float b)
    {
        DirectionalLight light;
        light.kind = kDirectionalLight;
        light.id = GeoGuid{3, 4};
        light.colour[0] = r, light.colour[1] = g, light.colour[2] = b, light.colour[3] = 1;
        light.direction[2] = -1; // onto the wall's face
        manager->GetWorker()->UpdateLight(light, sizeof(light));
    }

    TemporaryFolder folder{"kovex-gi-form-factors"};
    bool createdFileSystem = false;
    std::unique_ptr<GIDataStore> store;
    MultithreadCpuUpdateManager* manager = nullptr;
    BaseSystem* system = nullptr;
    AlbedoBuffer* albedo = nullptr;
    AlbedoBuffer* emission = nullptr;
};

// The output decoded, each texel 16 x 16 pixels, rows bottom first for the
// picture writer (texel row 0, the wall's bottom, at the bottom).
std::vector<uint8_t> Picture(const uint8_t* texels)
{
    constexpr int kScale = 16;
    std::vector<uint8_t> pixels(size_t(kWidth * kScale) * kHeight * kScale * 4);
    for (int y = 0; y < kHeight * kScale; ++y)
        for (int x = 0; x < kWidth * kScale; ++x)
        {
            const std::array<float, 3> c = Decode(texels + (size_t(y / kScale) * kWidth + x / kScale) * 4);
            uint8_t* p = &pixels[(size_t(y) * kWidth * kScale + x) * 4];
            for (int k = 0; k < 3; ++k)
                p[k] = uint8_t(std::min(255.0f, c[size_t(k)] * 4.0f * 255.0f)); // brightened four times
            p[3] = 255;
        }
    return pixels;
}
} // namespace

TEST_F(EmissivePanelTest, TheWritersFilesLoadWithTheirFormFactors)
{
    ASSERT_TRUE(LoadSystem());
    RadiosityData* record = store->FindSystemData(kRadiosity);
    EXPECT_EQ(GetNumberOfPointsInInputWorkspace(record->inputWorkspace), 16 * 8 + 4 * 4);
    EXPECT_EQ(record->inputWorkspace->texelUVs.size(), size_t(2 * (16 * 8 + 4 * 4)));
    const FormFactorSet& formFactors = system->GetFormFactors();
    ASSERT_EQ(formFactors.GetPointCount(), 16 * 8 + 4 * 4);
    // The wall sees only the panel, the panel only the wall; none sees more than its hemisphere.
    for (int i = 0; i < formFactors.GetPointCount(); ++i)
    {
        float sum = 0;
        for (uint32_t k = formFactors.rowStart[size_t(i)]; k < formFactors.rowStart[size_t(i) + 1]; ++k)
        {
            EXPECT_NE(formFactors.sources[k] >= 128, i >= 128) << i;
            sum += formFactors.weights[k];
        }
        EXPECT_LE(sum, 1.0f);
    }
}

TEST_F(EmissivePanelTest, TheEmissivePanelLightsTheWallBehindItAndALightComesBackFromIt)
{
    ASSERT_TRUE(LoadSystem());
    // Wall texels: behind the panel's middle, and at the wall's far end.
    auto texel = [](const uint8_t* output, int x, int y) { return Decode(output + (size_t(y) * kWidth + x) * 4); };
    // Settled: the light going back and forth between wall and panel has faded.
    const uint8_t* output = Step(12);
    WriteScreenPNG(Picture(output), kWidth * 16, kHeight * 16, "gi-emissive-panel.png");
    const std::array<float, 3> behind = texel(output, 4, 4), far = texel(output, 15, 4);
    EXPECT_GT(behind[0], 0.05f) << "the panel's light reached the wall behind it";
    EXPECT_GT(behind[0], behind[1]);
    EXPECT_GT(behind[1], behind[2]);
    EXPECT_LT(far[0], 0.25f * behind[0]) << far[0] << " " << behind[0];
    // The panel's own texels gather the little the wall sends back.
    EXPECT_LT(texel(output, 17, 2)[0], behind[0]);

    // A white light on the wall: the panel sends some of it back.
    SetLight(1, 1, 1);
    output = Step(3);
    const std::array<float, 3> white = texel(output, 4, 4);
    WriteScreenPNG(Picture(output), kWidth * 16, kHeight * 16, "gi-emissive-panel-white-light.png");
    EXPECT_GT(white[2], behind[2] + 0.02f) << white[2] << " " << behind[2];
    EXPECT_GT(white[1], behind[1] + 0.02f);
    // Blue light: within three updates the bounced light turns blue.
    SetLight(0, 0, 1);
    output = Step(3);
    const std::array<float, 3> blue = texel(output, 4, 4);
    EXPECT_GT(blue[2], white[2] - 0.015f);
    EXPECT_LT(blue[1], white[1] - 0.015f);
    // Off: darker within three updates, and once settled the panel's own light alone again.
    manager->EnqueueRemoveLight(GeoGuid{3, 4});
    EXPECT_LT(texel(Step(3), 4, 4)[2], blue[2] - 0.02f);
    output = Step(12);
    const std::array<float, 3> off = texel(output, 4, 4);
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(off[size_t(c)], behind[size_t(c)], 0.012f) << c;
}
