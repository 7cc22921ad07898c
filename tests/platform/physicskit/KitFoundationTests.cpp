// The foundation: the kit's memory through the application's allocator and
// its errors through the application's callback.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/physicskit/CharacterController.h"
#include "platform/physicskit/Cloth.h"
#include "platform/physicskit/Foundation.h"
#include "platform/physicskit/Physics.h"
#include "platform/physicskit/PhysicsKit.h"
#include "platform/physicskit/Vehicle.h"

namespace {
using namespace physicskit;

class CountingAllocator : public AllocatorCallback {
public:
    void* Allocate(size_t size, const char*, const char*, int) override {
        ++allocations;
        // std::aligned_alloc expects a size that is a multiple of the alignment, so the size is
        // rounded up to 16: 20 becomes 32, and 32 stays 32.
        return std::aligned_alloc(16, (size + 15) & ~size_t(15));
    }
    void Deallocate(void* ptr) override {
        ++frees;
        std::free(ptr);
    }
    // Blocks handed out and not yet returned. Tests compare this before and after an action, so an
    // object freed elsewhere shows up as a count that does not move.
    int Live() const { return allocations - frees; }
    // Atomic, so that calls arriving on several threads are all counted.
    std::atomic<int> allocations{0}, frees{0};
};

struct Report {
    ErrorCode code;
    // Copies of the callback's text, so a report stays readable after ReportError returns.
    std::string message, file;
    int line;
};

class RecordingErrors : public ErrorCallback {
public:
    void ReportError(ErrorCode code, const char* message, const char* file, int line) override {
        reports.push_back({code, message, file, line});
    }
    std::vector<Report> reports;
};

// Gives each test a fresh allocator, error list and foundation. The allocator and the error list
// are members, so they outlive the test body and are still there when TearDown releases the
// foundation.
class KitFoundation : public ::testing::Test {
protected:
    void SetUp() override {
        foundation = CreateFoundation(kKitVersion, allocator, errors);
        ASSERT_NE(foundation, nullptr);
    }
    // A test that releases the foundation itself sets the pointer to null, and TearDown then
    // passes that null on.
    void TearDown() override { ReleaseFoundation(foundation); }
    CountingAllocator allocator;
    RecordingErrors errors;
    Foundation* foundation = nullptr;
};
}  // namespace

TEST_F(KitFoundation, SceneAndActorMemoryComesFromTheAllocatorAndGoesBack) {
    // Taken with the foundation already up, so its own blocks are part of the baseline.
    const int before = allocator.Live();
    {
        Scene scene;
        EXPECT_GT(allocator.Live(), before);
        // A second baseline, so that the actor and its shape must add memory beyond what the scene
        // took.
        const int withScene = allocator.Live();
        std::unique_ptr<Actor> actor = scene.CreateDynamic({});
        actor->CreateShape(Geometry::Box({1, 1, 1}));
        scene.AddActor(*actor);
        EXPECT_GT(allocator.Live(), withScene);
        scene.Simulate(0.02f);
        scene.RemoveActor(*actor);
    }
    EXPECT_EQ(allocator.Live(), before);
}

TEST_F(KitFoundation, ObjectsOutlivingOrPredatingTheFoundationFreeWhereTheyCameFrom) {
    // The fixture's foundation has to go first, so that the next scene is made while there is
    // none.
    ReleaseFoundation(foundation);
    auto older = std::make_unique<Scene>();  // from the C heap
    foundation = CreateFoundation(kKitVersion, allocator, errors);
    ASSERT_NE(foundation, nullptr);
    auto newer = std::make_unique<Scene>();
    // Counts the new foundation's blocks as well as the newer scene's.
    const int live = allocator.Live();
    EXPECT_GT(live, 0);
    older.reset();
    // Had the older scene been returned to this allocator, the count would have dropped below
    // live.
    EXPECT_EQ(allocator.Live(), live);
    ReleaseFoundation(foundation);
    foundation = nullptr;
    newer.reset();  // after the foundation: still back to its allocator
    // Zero covers everything the allocator ever gave in this test, including both foundations.
    EXPECT_EQ(allocator.Live(), 0);
}

TEST_F(KitFoundation, InvalidDataIsReportedAsAnInvalidParameterWithTheKitsLocation) {
    const uint8_t garbage[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    EXPECT_EQ(CreateTriangleMesh(garbage, sizeof garbage), nullptr);
    EXPECT_EQ(CreateConvexMesh(garbage, sizeof garbage), nullptr);
    EXPECT_EQ(CreateHeightField({1, 1, nullptr}), nullptr);
    // One report per refused call, in call order. This is an ASSERT because the loop below indexes
    // three entries.
    ASSERT_EQ(errors.reports.size(), 3u);
    const char* messages[] = {"Triangle mesh data is invalid", "Convex mesh data is invalid",
                              "Height field description is invalid"};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(errors.reports[i].code, kErrorInvalidParameter);
        EXPECT_EQ(errors.reports[i].message, messages[i]);
        // Searches for the file name only, so a directory in front of it does not matter.
        EXPECT_NE(errors.reports[i].file.find("KitMeshes.cpp"), std::string::npos);
        EXPECT_GT(errors.reports[i].line, 0);
    }
}

TEST_F(KitFoundation, ASecondFoundationOrAnotherVersionIsRefusedAndSaysWhy) {
    CountingAllocator otherAllocator;
    RecordingErrors otherErrors;
    // The fixture's foundation is still alive, which is the reason for this refusal. The report
    // goes to the callback passed in this call, not to the one the living foundation uses.
    EXPECT_EQ(CreateFoundation(kKitVersion, otherAllocator, otherErrors), nullptr);
    // With no foundation left, the next refusal can only come from the version.
    ReleaseFoundation(foundation);
    foundation = nullptr;
    // The major number sits from bit 24 and the minor from bit 16, so this asks for 3.4, the text
    // the message must contain.
    EXPECT_EQ(CreateFoundation((3u << 24) | (4u << 16), otherAllocator, otherErrors), nullptr);
    ASSERT_EQ(otherErrors.reports.size(), 2u);
    EXPECT_EQ(otherErrors.reports[0].code, kErrorInvalidOperation);
    EXPECT_EQ(otherErrors.reports[1].code, kErrorInvalidParameter);
    EXPECT_NE(otherErrors.reports[1].message.find("3.4"), std::string::npos);
    // The patch number does not matter.
    foundation = CreateFoundation(kKitVersion | 1u, otherAllocator, otherErrors);
    EXPECT_NE(foundation, nullptr);
}

namespace {
// Knows the live blocks it gave, to tell whether an object lies in one.
class BlockRecordingAllocator : public AllocatorCallback {
public:
    void* Allocate(size_t size, const char*, const char*, int) override {
        void* block = std::aligned_alloc(16, (size + 15) & ~size_t(15));
        std::lock_guard<std::mutex> lock(mutex);
        // Keeps the size asked for, not the rounded one, so Holds does not accept an object that
        // reaches into the padding.
        blocks[static_cast<char*>(block)] = size;
        return block;
    }
    void Deallocate(void* ptr) override {
        {
            std::lock_guard<std::mutex> lock(mutex);
            // The entry goes before the memory does. Freed first, the address could be handed to
            // another thread and recorded again, and this erase would then drop the new block's
            // entry.
            blocks.erase(static_cast<char*>(ptr));
        }
        std::free(ptr);
    }
    // The whole object lies inside one live block.
    bool Holds(const void* object, size_t size) {
        std::lock_guard<std::mutex> lock(mutex);
        const char* at = static_cast<const char*>(object);
        // Finds the first block starting beyond the address; the one before it is the only
        // candidate. With blocks at 100 (size 40) and 200, an object at 120 leads to the block at
        // 100: 16 bytes end at 136 and fit, 24 end at 144 and do not.
        auto it = blocks.upper_bound(const_cast<char*>(at));
        // No block starts at or below the address, so there is nothing to step back to.
        if (it == blocks.begin()) return false;
        --it;
        return at >= it->first && at + size <= it->first + it->second;
    }
    std::mutex mutex;
    // Start address to requested size. Holds relies on the map being ordered by address.
    std::map<char*, size_t> blocks;
};
}  // namespace

TEST(KitRecords, EveryKitObjectIsMadeInTheFoundationsMemory) {
    BlockRecordingAllocator allocator;
    RecordingErrors errors;
    Foundation* foundation = CreateFoundation(kKitVersion, allocator, errors);
    ASSERT_NE(foundation, nullptr);
    Physics* physics = CreatePhysics(kKitVersion, foundation, {});
    Cooking* cooking = CreateCooking(kKitVersion, foundation, {});
    ASSERT_NE(physics, nullptr);
    ASSERT_NE(cooking, nullptr);
    {
        // Smart pointers in this block are destroyed in reverse order of declaration, so the actor
        // goes before its scene, and all of them before the physics object and the foundation are
        // released.
        std::unique_ptr<Scene> scene = CreateScene(*physics, {});
        // The test never releases the material itself, so the empty check at the end also requires
        // the kit to give it back.
        Material* material = CreateMaterial(*physics, 1, 1, 0.01f);
        std::unique_ptr<Actor> actor = scene->CreateDynamic({});
        Shape& shape = actor->CreateShape(Geometry::Box({1, 1, 1}));
        scene->AddActor(*actor);

        const float cube[] = {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 1, 1, 1};
        const uint16_t triangle[] = {0, 1, 2};
        std::vector<uint8_t> hullBytes, triangleBytes;
        ASSERT_TRUE(CookConvexMesh(*cooking, cube, 5, hullBytes));
        // Uses just the first three of the five points, enough for its single triangle.
        ASSERT_TRUE(CookTriangleMesh(*cooking, cube, 3, triangle, 1, false, triangleBytes));
        ConvexMesh* hull = CreateConvexMesh(*physics, hullBytes.data(), hullBytes.size());
        TriangleMesh* triangles = CreateTriangleMesh(*physics, triangleBytes.data(), triangleBytes.size());
        const int16_t samples[4] = {};
        HeightField* field = CreateHeightField(*physics, {2, 2, samples});
        ASSERT_NE(hull, nullptr);
        ASSERT_NE(triangles, nullptr);
        ASSERT_NE(field, nullptr);

        // std::make_unique runs an ordinary new expression, so for these types the memory is
        // chosen by operator new and not by a Create function.
        auto controllers = std::make_unique<ControllerManager>(*scene);
        Controller* controller = controllers->CreateController({});
        ASSERT_NE(controller, nullptr);
        auto vehicle = std::make_unique<Vehicle>(*actor, 4);
        auto friction = std::make_unique<TyreFrictionTable>(1, 1);
        auto batch = std::make_unique<VehicleRaycastBatch>(*scene, 8, nullptr);
        std::unique_ptr<ClothScene> clothScene = CreateClothScene(*physics, {});
        const ClothParticle particles[3] = {{{0, 0, 0}, 0}, {{1, 0, 0}, 1}, {{0, 0, 1}, 1}};
        std::unique_ptr<ClothFabric> fabric = ClothFabric::Cook(particles, 3, triangle, 1, {0, -1, 0}, false);
        ASSERT_NE(fabric, nullptr);
        std::unique_ptr<Cloth> cloth = clothScene->CreateCloth({}, *fabric, particles, 3);
        ASSERT_NE(cloth, nullptr);

        struct Case {
            const char* what;
            const void* object;
            size_t size;
        };
        // A size of 1 checks only that the object's first byte lies in a live block; with a sizeof
        // the whole object has to fit inside one.
        const Case cases[] = {
            {"physics object", physics, 1},
            {"cooking object", cooking, 1},
            {"scene", scene.get(), sizeof(Scene)},
            {"scene's Bullet world", &scene->GetImpl(), 1},
            {"material", material, sizeof(Material)},
            {"actor", actor.get(), sizeof(Actor)},
            {"actor's body", &actor->GetImpl(), 1},
            {"shape", &shape, sizeof(Shape)},
            {"convex mesh", hull, 1},
            {"triangle mesh", triangles, 1},
            {"height field", field, 1},
            {"controller manager", controllers.get(), sizeof(ControllerManager)},
            {"controller", controller, sizeof(Controller)},
            {"vehicle", vehicle.get(), sizeof(Vehicle)},
            {"tyre friction table", friction.get(), sizeof(TyreFrictionTable)},
            {"suspension ray batch", batch.get(), sizeof(VehicleRaycastBatch)},
            {"cloth scene", clothScene.get(), sizeof(ClothScene)},
            {"cloth fabric", fabric.get(), sizeof(ClothFabric)},
            {"cloth", cloth.get(), sizeof(Cloth)},
        };
        // Runs while everything is still alive, since Holds knows only live blocks. EXPECT lets
        // the loop go on and name every object that fails.
        for (const Case& c : cases) EXPECT_TRUE(allocator.Holds(c.object, c.size)) << c.what;

        cloth.reset();
        // The meshes are raw pointers, so they need a release by hand, unlike the objects held in
        // smart pointers.
        ReleaseMesh(AsMeshObject(hull));
        ReleaseMesh(AsMeshObject(triangles));
        ReleaseMesh(AsMeshObject(field));
        vehicle.reset();
        // The controller goes back through its manager, so this has to come before the manager is
        // reset.
        controllers->ReleaseController(*controller);
        controllers.reset();
        scene->RemoveActor(*actor);
    }
    // Cooking and physics were created from the foundation, so both are released ahead of it.
    ReleaseCooking(cooking);
    ReleasePhysics(physics);
    ReleaseFoundation(foundation);
    // Checked after the foundation is gone, so its own blocks must have come back too.
    EXPECT_TRUE(allocator.blocks.empty()) << allocator.blocks.size() << " blocks left";
    EXPECT_TRUE(errors.reports.empty());
}
