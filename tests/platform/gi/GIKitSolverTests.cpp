// The kit's solver over two points worked by hand: an emissive panel point
// (albedo 0) and a wall point beside it (albedo 0.5) that sees the panel
// over a fifth of its hemisphere (the panel sees the wall over a tenth).
// What the wall gathers reaches its output texel one step after it was
// sent; a light changes the wall's light and, bounced, the panel's.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "platform/gi/GIKit.h"
#include "tests/platform/gi/GIKitTestSupport.h"

namespace {
using namespace Enlighten;

// Decodes an RGBM texel of the linear colour space (range 5).
std::array<float, 3> Decode(const uint8_t* texel) {
    const float scale = 5.0f * texel[3] / 255.0f;
    return {scale * texel[0] / 255.0f, scale * texel[1] / 255.0f, scale * texel[2] / 255.0f};
}

class SolverFixture : public testing::Test, protected KitSystemObjects {
protected:
    void SetUp() override {
        uint8_t header[24] = {};
        header[0] = 7;
        int32_t size = 2;  // a 2 x 1 output: texel 0 the panel, texel 1 the wall
        std::memcpy(header + 16, &size, 4);
        size = 1;
        std::memcpy(header + 20, &size, 4);
        core = CreateRadSystemCore(header, 24);
        // The panel at the origin facing +x, the wall point beside it facing +z.
        const float points[12] = {0, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 1};
        const float places[4] = {0.25f, 0.5f, 0.75f, 0.5f};
        workspace = CreateInputWorkspace(header, 16, DataBlock{reinterpret_cast<const uint8_t*>(points), 48},
                                         DataBlock{reinterpret_cast<const uint8_t*>(places), 16});
        const std::vector<uint8_t> links = FormFactorBytes({{{1, 0.1f}}, {{0, 0.2f}}});
        visibility = CreatePrecomputedVisibilityData(links.data(), uint32_t(links.size()));
        ASSERT_TRUE(core != nullptr && workspace != nullptr && visibility != nullptr);

        void* memory = Geo::GeoAlloc(sizeof(MultithreadCpuUpdateManager), 16, __FILE__, __LINE__, "manager");
        manager = new (memory) MultithreadCpuUpdateManager(UpdateManagerProperties(), nullptr);
        system = manager->AllocateSystem(core, workspace, visibility, 1);
        ASSERT_NE(system, nullptr);
        // Per point: the panel black with an orange emission, the wall grey.
        albedo = Buffer({0, 0, 0, 255, 128, 128, 128, 255});
        emission = Buffer({255, 128, 0, 255, 0, 0, 0, 255});
        SystemAlbedoData data;
        data.albedo = albedo;
        data.emissive = emission;
        system->SetAlbedoData(data);
        ASSERT_TRUE(manager->EnqueueAddSystem(system));
        manager->EnqueueSetUpdateCounters(-1);
    }
    // A buffer from a 2 x 1 image whose texels the points' places pick.
    AlbedoBuffer* Buffer(const std::vector<uint8_t>& texels) {
        void* memory = Geo::GeoAlloc(CalcAlbedoBufferSize(workspace), 16, __FILE__, __LINE__, "buffer");
        AlbedoBuffer* buffer = CreateAlbedoBuffer(workspace, memory);
        DynamicMaterialWorkspace materials{};
        uint8_t caw[16] = {};
        ClusterAlbedoWorkspaceMaterialData* data = CreateClusterAlbedoWorkspaceMaterialData(caw, 16);
        CreateDynamicMaterialWorkspace(data, &materials);
        TextureParams image{texels.data(), 2, 1, 8};
        EXPECT_TRUE(InitialiseAlbedoBufferFromTexture(&materials, data, image, 1, buffer));
        ReleaseClusterAlbedoWorkspaceMaterialData(data);
        return buffer;
    }

    std::array<float, 3> Output(int texel) {
        manager->Update();
        IGpuTextureUpdater* updater = system->GetOutputTexture(0, kOutputFormatRGBM)->GetTextureUpdater();
        return Decode(static_cast<const uint8_t*>(updater->GetTextureData()) + texel * 4);
    }

    void SetLight(float r, float g, float b) {
        DirectionalLight light;
        light.kind = kDirectionalLight;
        light.id = GeoGuid{1, 2};
        light.colour[0] = r, light.colour[1] = g, light.colour[2] = b, light.colour[3] = 1;
        light.direction[0] = 0, light.direction[1] = 0, light.direction[2] = -1;  // onto the wall's face
        manager->GetWorker()->UpdateLight(light, sizeof(light));
    }
};

void ExpectColour(const std::array<float, 3>& got, float r, float g, float b, const char* what) {
    // RGBM in 8 bits over a range of 5.
    const float tolerance = 0.012f;
    EXPECT_NEAR(got[0], r, tolerance) << what;
    EXPECT_NEAR(got[1], g, tolerance) << what;
    EXPECT_NEAR(got[2], b, tolerance) << what;
}
}  // namespace

TEST_F(SolverFixture, TheEmissivePanelLightsTheWallBesideIt) {
    // Step 1: nothing was sent yet; the panel starts sending its emission.
    ExpectColour(Output(1), 0, 0, 0, "before anything was sent");
    // Step 2: the wall gathers a fifth of the panel's (1, 128/255, 0).
    ExpectColour(Output(1), 0.2f, 0.2f * 128 / 255, 0, "one step later");
    // The panel sees the wall, which reflects nothing of it yet... and then half of a fifth.
    ExpectColour(Output(0), 0.1f * 0.5f * 0.2f * 128 / 255, 0.1f * 0.5f * 0.2f * 128 / 255 * 128 / 255, 0,
                 "the bounce back");
}

TEST_F(SolverFixture, ALightsColourReachesTheIndirectLightWithinAFewStepsAndOffDarkensIt) {
    for (int step = 0; step < 3; ++step) Output(0);
    const std::array<float, 3> emissionOnly = Output(0);
    // White light on the wall: it sends half of it; the panel gathers a tenth of that.
    SetLight(1, 1, 1);
    std::array<float, 3> lit{};
    for (int step = 0; step < 3; ++step) lit = Output(0);
    const float bounced = 0.1f * 128 / 255;
    ExpectColour(lit, emissionOnly[0] + bounced, emissionOnly[1] + bounced, bounced, "white light bounced");
    // Blue light: the red and green share goes, the blue stays.
    SetLight(0, 0, 1);
    for (int step = 0; step < 3; ++step) lit = Output(0);
    EXPECT_NEAR(lit[0], emissionOnly[0], 0.012f);
    EXPECT_GT(lit[2], 0.05f);
    // Off: back to what the emission alone gives.
    manager->EnqueueRemoveLight(GeoGuid{1, 2});
    for (int step = 0; step < 3; ++step) lit = Output(0);
    ExpectColour(lit, emissionOnly[0], emissionOnly[1], emissionOnly[2], "light off");
}

TEST(GIKitFormFactors, SetsThatBreakTheirBoundsAreRefused) {
    FormFactorSet set;
    const std::vector<uint8_t> good = FormFactorBytes({{{1, 0.5f}}, {{0, 0.25f}, {2, 0.75f}}, {}});
    ASSERT_EQ(ReadFormFactorSet(good.data(), good.size(), 3, set), FormFactorRead::kRead);
    EXPECT_EQ(set.GetPointCount(), 3);
    EXPECT_EQ(set.sources, (std::vector<uint32_t>{1, 0, 2}));
    const uint8_t untagged[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    EXPECT_EQ(ReadFormFactorSet(untagged, sizeof(untagged), 3, set), FormFactorRead::kAbsent);

    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        int points;
    };
    std::vector<uint8_t> hugeCount = good;
    hugeCount[8] = 0xFF, hugeCount[9] = 0xFF, hugeCount[10] = 0xFF, hugeCount[11] = 0x7F;
    std::vector<uint8_t> truncated(good.begin(), good.end() - 1);
    const std::vector<Case> cases = {
        {"another point count", good, 4},
        {"a link count the bytes do not hold", hugeCount, 3},
        {"truncated", truncated, 3},
        {"a source outside the points", FormFactorBytes({{{3, 0.5f}}, {}, {}}), 3},
        {"a point seeing itself", FormFactorBytes({{{0, 0.5f}}, {}, {}}), 3},
        {"a negative weight", FormFactorBytes({{{1, -0.5f}}, {}, {}}), 3},
        {"a weight that is not a number", FormFactorBytes({{{1, std::nanf("")}}, {}, {}}), 3},
        {"more than the whole hemisphere", FormFactorBytes({{{1, 0.6f}, {2, 0.6f}}, {}, {}}), 3},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ReadFormFactorSet(c.bytes.data(), c.bytes.size(), c.points, set), FormFactorRead::kInvalid) << c.what;
        EXPECT_EQ(set.GetPointCount(), 0) << c.what;
    }
    // A system whose visibility holds a broken set is not made.
    uint8_t header[24] = {};
    RadSystemCore* core = CreateRadSystemCore(header, 24);
    const float points[6] = {0, 0, 0, 0, 1, 0};
    InputWorkspace* workspace =
        CreateInputWorkspace(header, 16, DataBlock{reinterpret_cast<const uint8_t*>(points), 24});
    const std::vector<uint8_t> broken = FormFactorBytes({{{1, 0.5f}}});
    PrecomputedVisibilityData* visibility = CreatePrecomputedVisibilityData(broken.data(), uint32_t(broken.size()));
    void* memory = Geo::GeoAlloc(sizeof(MultithreadCpuUpdateManager), 16, __FILE__, __LINE__, "manager");
    auto* manager = new (memory) MultithreadCpuUpdateManager(UpdateManagerProperties(), nullptr);
    EXPECT_EQ(manager->AllocateSystem(core, workspace, visibility, 1), nullptr);
    manager->Release();
    ReleasePrecomputedVisibilityData(visibility);
    ReleaseInputWorkspace(workspace);
    ReleaseRadSystemCore(core);
}

TEST(GIKitFormFactors, PlacesOfAnotherCountOrOutsideTheOutputAreRefused) {
    uint8_t header[16] = {};
    const float points[12] = {0, 0, 0, 0, 1, 0, 1, 0, 0, 0, 1, 0};
    const DataBlock twoPoints{reinterpret_cast<const uint8_t*>(points), 48};
    const float one[2] = {0.5f, 0.5f}, outside[4] = {0.5f, 0.5f, 1.5f, 0.5f}, fine[4] = {0, 0, 1, 1};
    EXPECT_EQ(CreateInputWorkspace(header, 16, twoPoints, DataBlock{reinterpret_cast<const uint8_t*>(one), 8}),
              nullptr);
    EXPECT_EQ(CreateInputWorkspace(header, 16, twoPoints, DataBlock{reinterpret_cast<const uint8_t*>(outside), 16}),
              nullptr);
    InputWorkspace* workspace =
        CreateInputWorkspace(header, 16, twoPoints, DataBlock{reinterpret_cast<const uint8_t*>(fine), 16});
    ASSERT_NE(workspace, nullptr);
    EXPECT_EQ(workspace->texelUVs.size(), 4u);
    ReleaseInputWorkspace(workspace);
}
