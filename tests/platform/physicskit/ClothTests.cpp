/*
 * Runs small cloths through ClothScene and compares where the particles end up with positions
 * worked out by hand. Sheet builds the mesh, and its Make cooks a fabric, creates a cloth from it
 * and adds that to the scene; RunCloth then steps the scene, and the particles or world bounds are
 * read back. Settings such as damping, gravity, constraints and stiffness are applied between Make
 * and the steps they should affect. The tests declare the scene before the cloth, so the cloth is
 * destroyed first.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "platform/physicskit/Cloth.h"

using namespace physicskit;

namespace {
constexpr float kClothStep = 1.0f / 60.0f;
constexpr int kSide = 5;

// A flat 5 x 5 sheet in the x-z plane, 0.25 apart; `fixedRow` pins the row z = 0.
struct Sheet {
    std::vector<ClothParticle> particles;
    std::vector<uint16_t> triangles;

    explicit Sheet(bool fixedRow) {
        for (int z = 0; z < kSide; ++z)
            for (int x = 0; x < kSide; ++x)
                particles.push_back({{0.25f * float(x), 0, 0.25f * float(z)}, fixedRow && z == 0 ? 0.0f : 1.0f});
        for (int z = 0; z + 1 < kSide; ++z)
            for (int x = 0; x + 1 < kSide; ++x) {
                // Corners of one cell: b is a's neighbour along x, c along z, d the diagonal one.
                // For x = 1, z = 2 they are 11, 12, 16 and 17, giving triangles 11-16-12 and
                // 12-16-17, which share the edge b-c.
                const uint16_t a = uint16_t(z * kSide + x), b = uint16_t(a + 1), c = uint16_t(a + kSide),
                               d = uint16_t(c + 1);
                triangles.insert(triangles.end(), {a, c, b, b, c, d});
            }
    }

    // The fabric is local and dies on return while the cloth lives on, so a cloth must not need
    // the caller to keep its fabric.
    std::unique_ptr<Cloth> Make(ClothScene& scene, bool tethers = false) const {
        auto fabric = ClothFabric::Cook(particles.data(), uint32_t(particles.size()), triangles.data(),
                                        uint32_t(triangles.size() / 3), scene.GetGravity(), tethers);
        EXPECT_NE(fabric, nullptr);
        auto cloth = scene.CreateCloth({}, *fabric, particles.data(), uint32_t(particles.size()));
        scene.AddCloth(*cloth);
        return cloth;
    }
};

void RunCloth(ClothScene& scene, int steps) {
    for (int i = 0; i < steps; ++i) scene.Simulate(kClothStep);
}

float Lowest(const Cloth& cloth) {
    std::vector<ClothParticle> now;
    cloth.GetParticles(now);
    // Starting from 0 means a sheet wholly above y = 0 also answers 0; the result is never
    // positive.
    float lowest = 0;
    for (const ClothParticle& p : now) lowest = std::min(lowest, p.position.y);
    return lowest;
}
}  // namespace

TEST(ClothTests, FabricLinksEdgesAndBendsAcrossThemAndRefusesBadMeshes) {
    const std::vector<ClothParticle> quad = {{{0, 0, 0}}, {{1, 0, 0}}, {{0, 0, 1}}, {{1, 0, 1}}};
    const std::vector<uint16_t> two = {0, 2, 1, 1, 2, 3};
    auto fabric = ClothFabric::Cook(quad.data(), 4, two.data(), 2, {0, -9.81f, 0}, false);
    ASSERT_NE(fabric, nullptr);
    // Four outer edges plus the diagonal 1-2, which both triangles use but which counts once.
    EXPECT_EQ(fabric->GetStretchLinks().size(), 5u);
    ASSERT_EQ(fabric->GetBendingLinks().size(), 1u);
    // The bending link joins the two corners that face each other across the shared edge 1-2.
    EXPECT_EQ(fabric->GetBendingLinks()[0], std::make_pair(0u, 3u));

    const std::vector<uint16_t> outside = {0, 2, 7};
    EXPECT_EQ(ClothFabric::Cook(quad.data(), 4, outside.data(), 1, {}, false), nullptr);
    EXPECT_EQ(ClothFabric::Cook(quad.data(), 4, two.data(), 0, {}, false), nullptr);
    EXPECT_EQ(ClothFabric::Cook(quad.data(), 0, two.data(), 2, {}, false), nullptr);
}

TEST(ClothTests, PinnedRowHoldsWhileTheRestFallsAndFollowsThePose) {
    ClothScene scene;
    Sheet sheet(true);
    auto cloth = sheet.Make(scene);
    cloth->SetDamping({0.1f, 0.1f, 0.1f});
    RunCloth(scene, 300);
    std::vector<ClothParticle> now;
    cloth->GetParticles(now);
    // Row z = 0 was pushed first, so the pinned particles are indices 0 to 4.
    for (int x = 0; x < kSide; ++x) EXPECT_NEAR(now[size_t(x)].position.y, 0.0f, 1e-5f);
    EXPECT_LT(now.back().position.y, -0.5f);
    // Hanging: the rows keep roughly their spacing below the pinned one.
    EXPECT_LT(Lowest(*cloth), -0.9f);
    // Four gaps of 0.25 put the bottom row near -1.0; the limit leaves room for 20% of stretch.
    EXPECT_GT(Lowest(*cloth), -1.2f);

    cloth->SetTargetPose({{0, 5, 0}, {}});
    RunCloth(scene, 1);
    Vec3 centre, extents;
    cloth->GetWorldBounds(centre, extents);
    EXPECT_GT(centre.y + extents.y, 4.99f);  // the pinned row went up with the frame
}

TEST(ClothTests, WithoutGravityTheSheetStays) {
    ClothScene scene;
    Sheet sheet(false);
    auto cloth = sheet.Make(scene);
    cloth->SetGravityEnabled(false);
    RunCloth(scene, 30);
    EXPECT_NEAR(Lowest(*cloth), 0.0f, 1e-4f);
}

TEST(ClothTests, MotionSpheresCollisionSpheresAndTethersHoldParticles) {
    {
        ClothScene scene;
        Sheet sheet(false);
        auto cloth = sheet.Make(scene);
        std::vector<ClothSphere> spheres;
        // One sphere per particle, centred where it starts: gravity can pull it down only by the
        // radius, to -0.1.
        for (const ClothParticle& p : sheet.particles) spheres.push_back({p.position, 0.1f});
        cloth->SetMotionConstraints(spheres);
        RunCloth(scene, 60);
        EXPECT_NEAR(Lowest(*cloth), -0.1f, 1e-3f);
    }
    {
        ClothScene scene;
        Sheet sheet(false);
        auto cloth = sheet.Make(scene);
        // Both spheres are the same, so the capsule between them is just that sphere, with its top
        // at -1.0 + 0.6 = -0.4.
        cloth->SetCollisionSpheres({{{0.5f, -1.0f, 0.5f}, 0.6f}, {{0.5f, -1.0f, 0.5f}, 0.6f}});
        cloth->AddCollisionCapsule(0, 1);
        RunCloth(scene, 40);
        std::vector<ClothParticle> now;
        cloth->GetParticles(now);
        const ClothParticle& middle = now[size_t(2 * kSide + 2)];  // right above the sphere's top
        EXPECT_NEAR(middle.position.y, -0.4f, 0.02f);
    }
    {
        ClothScene scene;
        Sheet sheet(true);
        auto cloth = sheet.Make(scene, true);
        cloth->SetTetherConfig(1, 1);
        // Soft stretch links would let the sheet sag past its length, so it is the tethers that
        // have to hold it.
        cloth->SetStretchStiffness(kClothPhaseVertical, 0.1f);
        cloth->SetStretchStiffness(kClothPhaseHorizontal, 0.1f);
        RunCloth(scene, 120);
        EXPECT_GT(Lowest(*cloth), -1.0f - 1e-3f);  // no particle farther than its rest distance from the pinned row
    }
}
