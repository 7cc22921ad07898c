// The bytes of the kit's RGBM outputs: the encoders of both colour spaces
// against a plain reference encoder (a power per channel, lround), and a
// small scene's output texels after a few updates, in both colour spaces,
// with and without an emission buffer.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "platform/gi/GIKit.h"
#include "platform/gi/KitRGBM.h"
#include "tests/platform/gi/GIKitTestSupport.h"

namespace {
using namespace Enlighten;

// RGBM over 5 written straight from its definition: the decode is
// 5 a^g rgb (g 1 in linear space, 1/2.2 in gamma space), a the smallest
// byte whose multiplier covers the largest channel.
void ReferenceRGBM(const float linear[3], int colourSpace, uint8_t out[4]) {
    const bool linearSpace = colourSpace == 1;
    const float power = linearSpace ? 1.0f : 1.0f / 2.2f;
    float value[3];
    float largest = 0.0f;
    for (int c = 0; c < 3; ++c) {
        const float v = linear[c] > 0.0f ? linear[c] : 0.0f;
        value[c] = linearSpace ? v : std::pow(v, power);
        largest = std::max(largest, value[c]);
    }
    const float multiplier = std::min(1.0f, largest / 5.0f);
    const float a = multiplier > 0.0f ? (linearSpace ? multiplier : std::pow(multiplier, 1.0f / power)) : 0.0f;
    const int alpha = std::clamp(int(std::ceil(a * 255.0f)), 1, 255);
    const float scale = 5.0f * (linearSpace ? float(alpha) / 255.0f : std::pow(float(alpha) / 255.0f, power));
    for (int c = 0; c < 3; ++c) out[c] = uint8_t(std::lround(std::min(1.0f, value[c] / scale) * 255.0f));
    out[3] = uint8_t(alpha);
}

std::string Hex(const uint8_t* bytes, size_t count) {
    std::string text;
    char digits[3];
    for (size_t i = 0; i < count; ++i) {
        std::snprintf(digits, sizeof(digits), "%02x", bytes[i]);
        text += digits;
        if (i % 4 == 3 && i + 1 < count) text += ' ';
    }
    return text;
}

using Colour = std::array<float, 3>;

std::string Describe(int space, const Colour& colour) {
    return "space " + std::to_string(space) + " colour " + std::to_string(colour[0]) + " " + std::to_string(colour[1]) +
           " " + std::to_string(colour[2]);
}

// Each colour one at a time, and four at a time in every lane of the
// space's encoder (windows of four consecutive colours).
template <class Encoder>
void ExpectSameAsReference(const std::vector<Colour>& colours, int space) {
    uint8_t ours[16], reference[4];
    for (const Colour& colour : colours) {
        EncodeRGBM(colour.data(), space, ours);
        ReferenceRGBM(colour.data(), space, reference);
        EXPECT_EQ(Hex(ours, 4), Hex(reference, 4)) << Describe(space, colour);
    }
    for (size_t first = 0; first + 4 <= colours.size(); ++first) {
        RGBMTexels4 texels;
        for (size_t k = 0; k < 4; ++k) {
            texels.red[k] = colours[first + k][0];
            texels.green[k] = colours[first + k][1];
            texels.blue[k] = colours[first + k][2];
        }
        Encoder()(texels, ours);
        for (size_t k = 0; k < 4; ++k) {
            ReferenceRGBM(colours[first + k].data(), space, reference);
            EXPECT_EQ(Hex(ours + 4 * k, 4), Hex(reference, 4)) << Describe(space, colours[first + k]) << " lane " << k;
        }
    }
}

void ExpectSameAsReference(const std::vector<Colour>& colours) {
    ExpectSameAsReference<GammaRGBMEncoder>(colours, 0);
    ExpectSameAsReference<LinearRGBMEncoder>(colours, 1);
}
}  // namespace

TEST(GIKitRGBM, BothColourSpacesEncodeAsTheReferenceForEdgeColours) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float infinity = std::numeric_limits<float>::infinity();
    const float tiny = std::numeric_limits<float>::denorm_min();
    const std::vector<Colour> colours = {
        {0, 0, 0},
        {-0.0f, 0, 0},
        {tiny, tiny, tiny},
        {1e-30f, 0, 1e-20f},
        {1e-6f, 2e-6f, 3e-6f},
        {1, 1, 1},
        {1, 0.5f, 0.25f},
        {5, 5, 5},  // the top of the range
        {5.0001f, 1, 0},
        {7, 1, 0.01f},  // above the range: the largest channel saturates
        {1e30f, 2, 0.5f},
        {infinity, 0.5f, 0},
        {-1, 0.5f, 2},  // negative channels encode as 0
        {-infinity, -1e-10f, 0.3f},
        {nan, 1, 0.3f},  // as do channels that are not numbers
        {nan, nan, nan},
        // Channels whose bytes fall half-way: 127.5 / 255 at the full multiplier.
        {2.5f, 0.5f * 5.0f / 255.0f, 5.0f * 127.5f / 255.0f},
    };
    ExpectSameAsReference(colours);
}

TEST(GIKitRGBM, BothColourSpacesEncodeAsTheReferenceOverTheRange) {
    // Every channel ratio crosses many byte and alpha boundaries on the way.
    std::vector<Colour> colours;
    for (int step = 0; step <= 6000; ++step) {
        const float v = float(step) * 0.001f;
        colours.push_back({v, v * 0.37f, v * 0.0031f});
        colours.push_back({v * 0.5f, 6.0f - v, 0.02f});
    }
    ExpectSameAsReference(colours);
}

namespace {
class GammaSystem final : public CpuSystem {
public:
    int GetOutputColourSpace() const override { return 0; }
};
class GammaUpdateManager final : public MultithreadCpuUpdateManager {
public:
    GammaUpdateManager() : MultithreadCpuUpdateManager(UpdateManagerProperties(), nullptr) {}

protected:
    BaseSystem* CreateSystem() override { return Geo::GeoNew<GammaSystem>(__FILE__, "GammaSystem"); }
};

// Four points on a 3 x 2 output: a wall of two points facing the light, a
// bright panel facing them whose red and green are above the RGBM range,
// and a floor point with a negative red emission; texels (1, 1) and (2, 1)
// hold no point and see the environment alone. A directional and a point
// light light them; the environment is a uniform blue sky.
struct Scene : KitSystemObjects {
    Scene(int colourSpace, bool withEmission) {
        uint8_t header[24] = {};
        const int32_t size[2] = {3, 2};
        std::memcpy(header + 16, size, 8);
        core = CreateRadSystemCore(header, 24);
        const float points[4][6] = {
            {0, 0, 0, 0, 0, 1}, {1, 0, 0, 0, 0, 1}, {0.5f, 0, 1, 0, 0, -1}, {0.5f, -0.5f, 0.3f, 0, 1, 0}};
        const float places[8] = {0.1f, 0.2f, 0.5f, 0.2f, 0.9f, 0.2f, 0.1f, 0.8f};
        workspace =
            CreateInputWorkspace(header, 16, DataBlock{reinterpret_cast<const uint8_t*>(points), sizeof(points)},
                                 DataBlock{reinterpret_cast<const uint8_t*>(places), 32});
        const std::vector<uint8_t> links = FormFactorBytes(
            {{{2, 0.3f}, {1, 0.1f}}, {{2, 0.3f}, {0, 0.1f}}, {{0, 0.2f}, {1, 0.2f}, {3, 0.1f}}, {{2, 0.4f}}});
        visibility = CreatePrecomputedVisibilityData(links.data(), uint32_t(links.size()));
        void* memory = Geo::GeoAlloc(sizeof(GammaUpdateManager), 16, __FILE__, __LINE__, "manager");
        manager = colourSpace == 0 ? static_cast<MultithreadCpuUpdateManager*>(new (memory) GammaUpdateManager())
                                   : new (memory) MultithreadCpuUpdateManager(UpdateManagerProperties(), nullptr);
        system = manager->AllocateSystem(core, workspace, visibility, 1);
        if (system == nullptr) return;
        const float albedos[16] = {0.6f, 0.6f, 0.6f, 1, 0.7f, 0.5f, 0.4f, 1, 0.1f, 0.1f, 0.1f, 1, 0.3f, 0.8f, 0.3f, 1};
        const float emissions[16] = {0, 0, 0, 1, 0, 0, 0, 1, 20, 6, 0.5f, 1, -0.2f, 0.1f, 0, 1};
        albedo = Buffer(albedos);
        SystemAlbedoData data;
        data.albedo = albedo;
        if (withEmission) data.emissive = emission = Buffer(emissions);
        system->SetAlbedoData(data);
        const GeoGuid sky{3, 3};
        system->SetEnvironmentId(sky);
        manager->EnqueueAddSystem(system);
        std::vector<float> texels(size_t(2) * 2 * 6 * 4);
        for (size_t i = 0; i < texels.size(); i += 4) {
            texels[i] = 0.3f, texels[i + 1] = 0.5f, texels[i + 2] = 0.8f, texels[i + 3] = 1;
        }
        manager->EnqueueSetEnvironment({sky, 2, texels.data()});
        manager->EnqueueSetUpdateCounters(-1);
        DirectionalLight sun;
        sun.kind = kDirectionalLight;
        sun.id = GeoGuid{1, 1};
        sun.colour[0] = sun.colour[1] = sun.colour[2] = 1;
        sun.direction[2] = -1;
        manager->GetWorker()->UpdateLight(sun, sizeof(sun));
        PointLight lamp;
        lamp.kind = kPointLight;
        lamp.id = GeoGuid{1, 2};
        lamp.colour[0] = 0.5f, lamp.colour[1] = 0.4f, lamp.colour[2] = 0.3f;
        lamp.position[0] = 0.5f, lamp.position[1] = 0.5f, lamp.position[2] = 0.6f;
        lamp.range = 3;
        manager->GetWorker()->UpdateLight(lamp, sizeof(lamp));
    }
    AlbedoBuffer* Buffer(const float colours[16]) {
        AlbedoBuffer* buffer = CreateAlbedoBuffer(
            workspace, Geo::GeoAlloc(CalcAlbedoBufferSize(workspace), 16, __FILE__, __LINE__, "buffer"));
        std::memcpy(buffer->PointColours(), colours, 16 * sizeof(float));
        return buffer;
    }
    std::string UpdateAndRead() {
        manager->Update();
        IGpuTextureUpdater* updater = system->GetOutputTexture(0, kOutputFormatRGBM)->GetTextureUpdater();
        return Hex(static_cast<const uint8_t*>(updater->GetTextureData()), 3 * 2 * 4);
    }
};
}  // namespace

// The bytes pin the scene's output: a change in the solver's arithmetic or
// in its encoding that moves any byte shows here.
TEST(GIKitRGBM, TheSceneOutputKeepsItsBytesInBothColourSpaces) {
    struct Case {
        int colourSpace;
        bool withEmission;
        const char* updates[3];  // texels in rows, RGBM bytes each
    };
    const Case cases[] = {
        {1,
         true,
         {"5e9cfa19 5e9cfa19 5d9bf815 5e9cfa19 5f9ffe29 5f9ffe29",
          "ff6f24ff ff7026ff a5d1fe25 ff8a24ff 5f9ffe29 5f9ffe29",
          "ff7425ff ff7627ff fe895d6c ff8b24ff 5f9ffe29 5f9ffe29"}},
        {1,
         false,
         {"5e9cfa19 5e9cfa19 5d9bf815 5e9cfa19 5f9ffe29 5f9ffe29",
          "7daaf91d 73abfe1e accdfe25 609dfa1a 5f9ffe29 5f9ffe29",
          "7faaf71e 75abfc1f afcefd26 629df61b 5f9ffe29 5f9ffe29"}},
        {0,
         true,
         {"9bc3f104 9bc3f104 a2cdfd03 9bc3f104 a2cdfd06 a2cdfd06",
          "fe9d5e2f fd9d602f c7ddf206 fe9a533d a2cdfd06 a2cdfd06",
          "fd9b5c32 ff9e5f31 fcbfa010 fe9a543d a2cdfd06 a2cdfd06"}},
        {0,
         false,
         {"9bc3f104 9bc3f104 a2cdfd03 9bc3f104 a2cdfd06 a2cdfd06",
          "aac4e905 a7c7ef05 cbdcf206 9fc7f604 a2cdfd06 a2cdfd06",
          "aec7ec05 abcaf105 cfdff506 a4cbf804 a2cdfd06 a2cdfd06"}},
    };
    for (const Case& c : cases) {
        Scene scene(c.colourSpace, c.withEmission);
        ASSERT_NE(scene.system, nullptr);
        for (int update = 0; update < 3; ++update)
            EXPECT_EQ(scene.UpdateAndRead(), c.updates[update])
                << "space " << c.colourSpace << (c.withEmission ? " with" : " without") << " emission, update "
                << update + 1;
    }
}
