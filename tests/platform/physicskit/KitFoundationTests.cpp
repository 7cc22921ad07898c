// The foundation: the kit's memory through the application's allocator and
// its errors through the application's callback.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/physicskit/Foundation.h"
#include "platform/physicskit/PhysicsKit.h"

namespace {
using namespace physicskit;

class CountingAllocator : public AllocatorCallback {
public:
    void* Allocate(size_t size, const char*, const char*, int) override {
        ++allocations;
        return std::aligned_alloc(16, (size + 15) & ~size_t(15));
    }
    void Deallocate(void* ptr) override {
        ++frees;
        std::free(ptr);
    }
    int Live() const { return allocations - frees; }
    std::atomic<int> allocations{0}, frees{0};
};

struct Report {
    ErrorCode code;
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

class KitFoundation : public ::testing::Test {
protected:
    void SetUp() override {
        foundation = CreateFoundation(kKitVersion, allocator, errors);
        ASSERT_NE(foundation, nullptr);
    }
    void TearDown() override { ReleaseFoundation(foundation); }
    CountingAllocator allocator;
    RecordingErrors errors;
    Foundation* foundation = nullptr;
};
}  // namespace

TEST_F(KitFoundation, SceneAndActorMemoryComesFromTheAllocatorAndGoesBack) {
    const int before = allocator.Live();
    {
        Scene scene;
        EXPECT_GT(allocator.Live(), before);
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
    ReleaseFoundation(foundation);
    auto older = std::make_unique<Scene>();  // from the C heap
    foundation = CreateFoundation(kKitVersion, allocator, errors);
    ASSERT_NE(foundation, nullptr);
    auto newer = std::make_unique<Scene>();
    const int live = allocator.Live();
    EXPECT_GT(live, 0);
    older.reset();
    EXPECT_EQ(allocator.Live(), live);
    ReleaseFoundation(foundation);
    foundation = nullptr;
    newer.reset();  // after the foundation: still back to its allocator
    EXPECT_EQ(allocator.Live(), 0);
}

TEST_F(KitFoundation, InvalidDataIsReportedAsAnInvalidParameterWithTheKitsLocation) {
    const uint8_t garbage[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    EXPECT_EQ(CreateTriangleMesh(garbage, sizeof garbage), nullptr);
    EXPECT_EQ(CreateConvexMesh(garbage, sizeof garbage), nullptr);
    EXPECT_EQ(CreateHeightField({1, 1, nullptr}), nullptr);
    ASSERT_EQ(errors.reports.size(), 3u);
    const char* messages[] = {"Triangle mesh data is invalid", "Convex mesh data is invalid",
                              "Height field description is invalid"};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(errors.reports[i].code, kErrorInvalidParameter);
        EXPECT_EQ(errors.reports[i].message, messages[i]);
        EXPECT_NE(errors.reports[i].file.find("KitMeshes.cpp"), std::string::npos);
        EXPECT_GT(errors.reports[i].line, 0);
    }
}

TEST_F(KitFoundation, ASecondFoundationOrAnotherVersionIsRefusedAndSaysWhy) {
    CountingAllocator otherAllocator;
    RecordingErrors otherErrors;
    EXPECT_EQ(CreateFoundation(kKitVersion, otherAllocator, otherErrors), nullptr);
    ReleaseFoundation(foundation);
    foundation = nullptr;
    EXPECT_EQ(CreateFoundation((3u << 24) | (4u << 16), otherAllocator, otherErrors), nullptr);
    ASSERT_EQ(otherErrors.reports.size(), 2u);
    EXPECT_EQ(otherErrors.reports[0].code, kErrorInvalidOperation);
    EXPECT_EQ(otherErrors.reports[1].code, kErrorInvalidParameter);
    EXPECT_NE(otherErrors.reports[1].message.find("3.4"), std::string::npos);
    // The patch number does not matter.
    foundation = CreateFoundation(kKitVersion | 1u, otherAllocator, otherErrors);
    EXPECT_NE(foundation, nullptr);
}
