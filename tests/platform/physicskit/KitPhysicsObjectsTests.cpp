// The kit's process-wide objects after the foundation and their refusals.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/physicskit/Foundation.h"
#include "platform/physicskit/Physics.h"
#include "tests/platform/physicskit/HeapKitAllocator.h"

namespace {
using namespace physicskit;

class Messages : public ErrorCallback {
public:
    void ReportError(ErrorCode code, const char* message, const char*, int) override {
        codes.push_back(code);
        texts.push_back(message);
    }
    std::vector<ErrorCode> codes;
    std::vector<std::string> texts;
};

class KitPhysicsObjects : public ::testing::Test {
protected:
    void SetUp() override { foundation = CreateFoundation(kKitVersion, allocator, errors); }
    void TearDown() override { ReleaseFoundation(foundation); }
    HeapKitAllocator allocator;
    Messages errors;
    Foundation* foundation = nullptr;
};
}  // namespace

TEST_F(KitPhysicsObjects, StartUpInOrderKeepsTheGivenValuesAndShutsDownInReverse) {
    ASSERT_NE(foundation, nullptr);
    Physics* physics = CreatePhysics(kKitVersion, foundation, {});
    ASSERT_NE(physics, nullptr);
    EXPECT_EQ(GetTolerances(*physics).length, 1.0f);
    EXPECT_EQ(GetTolerances(*physics).mass, 1000.0f);
    EXPECT_EQ(GetTolerances(*physics).speed, 10.0f);
    EXPECT_TRUE(InitExtensions(*physics));
    Cooking* cooking = CreateCooking(kKitVersion, foundation, {});
    ASSERT_NE(cooking, nullptr);
    EXPECT_EQ(GetCookingParams(*cooking).skinWidth, 0.025f);
    EXPECT_EQ(GetCookingParams(*cooking).areaTestEpsilon, 0.06f);
    EXPECT_EQ(GetCookingParams(*cooking).meshSizePerformanceTradeOff, 0.55f);
    EXPECT_TRUE(InitVehicleSdk(*physics));
    EXPECT_TRUE(errors.codes.empty());
    ReleaseCooking(cooking);
    CloseExtensions();
    CloseVehicleSdk();
    ReleasePhysics(physics);
    EXPECT_FALSE(ExtensionsOpen());
    EXPECT_FALSE(VehicleSdkOpen());
    // All of them may be made again.
    physics = CreatePhysics(kKitVersion, foundation, {});
    EXPECT_NE(physics, nullptr);
    ReleasePhysics(physics);
}

TEST_F(KitPhysicsObjects, CreationIsRefusedWithAReasonWhereItCannotWork) {
    ASSERT_NE(foundation, nullptr);
    EXPECT_EQ(CreatePhysics(kKitVersion, nullptr, {}), nullptr);
    EXPECT_EQ(CreateCooking(kKitVersion, nullptr, {}), nullptr);
    EXPECT_TRUE(errors.codes.empty());  // no foundation: nowhere to say it
    struct Case {
        uint32_t version;
        TolerancesScale scale;
    };
    const Case refused[] = {
        {(2u << 24) | (8u << 16), {}},
        {kKitVersion, {0.0f, 1000.0f, 10.0f}},
        {kKitVersion, {1.0f, -1.0f, 10.0f}},
        {kKitVersion, {1.0f, 1000.0f, 0.0f}},
    };
    for (const Case& c : refused) EXPECT_EQ(CreatePhysics(c.version, foundation, c.scale), nullptr);
    EXPECT_EQ(errors.codes, std::vector<ErrorCode>(4, kErrorInvalidParameter));
    errors.codes.clear();

    Physics* physics = CreatePhysics(kKitVersion, foundation, {});
    ASSERT_NE(physics, nullptr);
    Cooking* cooking = CreateCooking(kKitVersion, foundation, {});
    ASSERT_NE(cooking, nullptr);
    EXPECT_EQ(CreatePhysics(kKitVersion, foundation, {}), nullptr);
    EXPECT_EQ(CreateCooking(kKitVersion, foundation, {}), nullptr);
    EXPECT_TRUE(InitExtensions(*physics));
    EXPECT_FALSE(InitExtensions(*physics));
    EXPECT_TRUE(InitVehicleSdk(*physics));
    EXPECT_FALSE(InitVehicleSdk(*physics));
    EXPECT_EQ(errors.codes, std::vector<ErrorCode>(4, kErrorInvalidOperation));
    const std::vector<std::string> texts = {"A physics object exists already", "A cooking object exists already",
                                            "The kit extensions are open already",
                                            "The vehicle library is open already"};
    EXPECT_EQ(errors.texts.size() >= 4 ? std::vector<std::string>(errors.texts.end() - 4, errors.texts.end())
                                       : errors.texts,
              texts);
    CloseVehicleSdk();
    CloseExtensions();
    ReleaseCooking(cooking);
    ReleasePhysics(physics);
}
