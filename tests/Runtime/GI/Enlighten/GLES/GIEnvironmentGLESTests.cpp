// The data writer's first level booted with graphics: its first GI frame
// captures the level's gradient sky into the kit's environment cube (six
// faces drawn and read back), sends it once, and later frames capture
// nothing more. The cube, unfolded as a cross, is written for
// `make screens`.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Runtime/GI/Enlighten/EnlightenRuntimeManager.h"
#include "Runtime/GI/Enlighten/GIEnvironmentCapture.h"
#include "Runtime/GI/Enlighten/HLRTManager.h"
#include "tests/Runtime/Camera/RenderLoops/FirstFrame/BootedFirstLevel.h"
#include "tests/support/GLESScene/GLESScene.h"
#include "tests/support/sandbox/TemporaryFolder.h"

namespace
{
constexpr int kScale = 16;

// The mean colour of a face (linear).
std::array<float, 3> FaceMean(const float* cube, int n, int face)
{
    std::array<float, 3> mean{0, 0, 0};
    for (int i = 0; i < n * n; ++i)
        for (int c = 0; c < 3; ++c)
            mean[size_t(c)] += cube[(size_t(face) * n * n + size_t(i)) * 4 + size_t(c)] / float(n * n);
    return mean;
}

// +Y above, then -X, +Z, +X, -Z, then -Y below; each texel kScale pixels,
// back in gamma space. Rows bottom first for the writer.
std::vector<uint8_t> UnfoldCube(const float* cube, int n, int& width, int& height)
{
    const int side = n * kScale;
    width = 4 * side;
    height = 3 * side;
    std::vector<uint8_t> pixels(size_t(width) * size_t(height) * 4, 40);
    for (size_t i = 3; i < pixels.size(); i += 4)
        pixels[i] = 255;
    const int place[6][2] = {{2, 1}, {0, 1}, {1, 0}, {1, 2}, {1, 1}, {3, 1}}; // column, row from the top
    for (int face = 0; face < 6; ++face)
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x)
            {
                const float* texel = cube + (size_t(face) * n * n + size_t(y / kScale) * n + size_t(x / kScale)) * 4;
                const int px = place[face][0] * side + x;
                const int pyTop = place[face][1] * side + y;
                uint8_t* p = &pixels[(size_t(height - 1 - pyTop) * width + px) * 4];
                for (int c = 0; c < 3; ++c)
                    p[c] = uint8_t(std::lround(std::min(1.0f, GILinearToGamma(texel[c])) * 255.0f));
                p[3] = 255;
            }
    return pixels;
}
} // namespace

TEST(GIEnvironmentGLESTest, TheFirstFrameAfterALoadCapturesTheSkyOnce)
{
    TemporaryFolder folder("kovex-gi-environment");
    ASSERT_FALSE(folder.path().empty());
    std::string printed;
    ASSERT_TRUE(WriteAndBootFirstLevel(folder.path(), printed)) << printed;
    EnlightenRuntimeManager* manager = EnlightenRuntimeManager::Get();
    ASSERT_NE(manager, nullptr);
    // The level's load created the update manager and asked for the
    // environment again.
    ASSERT_NE(manager->GetUpdateManager(), nullptr);
    EXPECT_EQ(manager->GetEnvironmentCaptureCount(), 0);
    for (int frame = 0; frame < 4; ++frame)
    {
        manager->Update();
        manager->GetUpdateManager()->FlushAndWait();
    }
    EXPECT_EQ(manager->GetEnvironmentCaptureCount(), 1);
    Geo::GeoGuid environment;
    environment.b = 8;
    EXPECT_TRUE(manager->GetUpdateManager()->HasEnvironment(environment));

    const int n = manager->GetEnvironmentResolution();
    const float* cube = manager->GetEnvironmentBuffer();
    ASSERT_NE(cube, nullptr);
    int width = 0, height = 0;
    const std::vector<uint8_t> unfolded = UnfoldCube(cube, n, width, height);
    WriteScreenPNG(unfolded, width, height, "gi-environment-capture.png");

    // The sky's zenith is blue and brighter than the ground below; the
    // sides hold the horizon between them.
    const std::array<float, 3> up = FaceMean(cube, n, 2), down = FaceMean(cube, n, 3), side = FaceMean(cube, n, 4);
    EXPECT_GT(up[2], up[0] + 0.1f);
    EXPECT_GT(up[0] + up[1] + up[2], down[0] + down[1] + down[2]);
    for (int c = 0; c < 3; ++c)
    {
        EXPECT_GE(side[size_t(c)], 0.0f);
        EXPECT_LE(side[size_t(c)], 1.0f);
    }
    EXPECT_TRUE(CleanupBootedPlayer());
}
