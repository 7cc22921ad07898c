#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/physicskit/CharacterController.h"

using namespace physicskit;

namespace {
struct RecordingReport : ControllerHitReport {
    std::vector<ControllerShapeHit> shapes;
    std::vector<ControllersHit> controllers;
    void OnShapeHit(const ControllerShapeHit& hit) override { shapes.push_back(hit); }
    void OnControllerHit(const ControllersHit& hit) override { controllers.push_back(hit); }
    void OnObstacleHit(const ControllerHit&) override {}
};

struct AnswerFilter : ControllerFilterCallback {
    bool answer = true;
    int asked = 0;
    bool Filter(const Controller&, const Controller&) override {
        ++asked;
        return answer;
    }
};

struct ControllerScene {
    Scene scene;
    ControllerManager manager{scene};
    std::vector<std::unique_ptr<Actor>> statics;
    RecordingReport report;

    Shape& AddStaticBox(Vec3 position, Vec3 halfExtents, uint32_t flags = kShapeSimulation | kShapeSceneQuery) {
        statics.push_back(scene.CreateStatic({position, {}}));
        Shape& shape = statics.back()->CreateShape(Geometry::Box(halfExtents), {}, flags);
        scene.AddActor(*statics.back());
        return shape;
    }

    Controller& AddController(ExtendedVec3 position) {
        CapsuleControllerDesc desc;
        desc.position = position;
        desc.radius = 0.5f;
        desc.height = 1.0f;
        desc.reportCallback = &report;
        Controller* made = manager.CreateController(desc);
        EXPECT_NE(made, nullptr);
        return *made;
    }
};
}  // namespace

TEST(CharacterControllerTests, StopsAtAWallAndReportsTheShape) {
    ControllerScene s;
    Shape& wall = s.AddStaticBox({3, 0, 0}, {0.5f, 3, 3});
    Controller& controller = s.AddController({0, 0, 0});
    const uint32_t flags = controller.Move({4, 0, 0}, 0.001f);
    EXPECT_EQ(flags, kControllerCollisionSides);
    EXPECT_NEAR(controller.GetPosition().x, 2.0, 0.05);  // the wall's face at 2.5 less the radius
    ASSERT_EQ(s.report.shapes.size(), 1u);
    EXPECT_EQ(s.report.shapes[0].shape, &wall);
    EXPECT_EQ(s.report.shapes[0].controller, &controller);
    EXPECT_NEAR(s.report.shapes[0].worldNormal.x, -1.0f, 1e-3f);
    EXPECT_NEAR(s.report.shapes[0].worldPosition.x, 2.5, 0.05);
    EXPECT_NEAR(s.report.shapes[0].direction.x, 1.0f, 1e-5f);
    EXPECT_NEAR(s.report.shapes[0].length, 4.0f, 1e-5f);
}

TEST(CharacterControllerTests, SlidesAlongTheGroundAndIgnoresTriggers) {
    ControllerScene s;
    s.AddStaticBox({0, -0.5f, 0}, {10, 0.5f, 10});
    s.AddStaticBox({2, 1, 0}, {0.5f, 0.5f, 0.5f}, kShapeSceneQuery | kShapeTrigger);
    Controller& controller = s.AddController({0, 1.1, 0});
    const uint32_t flags = controller.Move({4, -1, 0}, 0.001f);
    EXPECT_EQ(flags, kControllerCollisionDown);
    EXPECT_NEAR(controller.GetPosition().y, 1.0, 0.05);  // standing: half height plus radius
    EXPECT_NEAR(controller.GetPosition().x, 4.0, 0.05);
    EXPECT_EQ(s.report.shapes.size(), 1u);  // the ground only
}

TEST(CharacterControllerTests, FilterDecidesWhetherControllersBlockEachOther) {
    for (const bool block : {true, false}) {
        ControllerScene s;
        Controller& mover = s.AddController({0, 0, 0});
        Controller& other = s.AddController({3, 0, 0});
        AnswerFilter filter;
        filter.answer = block;
        mover.Move({5, 0, 0}, 0.001f, &filter);
        EXPECT_GT(filter.asked, 0);
        if (block) {
            EXPECT_NEAR(mover.GetPosition().x, 2.0, 0.05);
            ASSERT_EQ(s.report.controllers.size(), 1u);
            EXPECT_EQ(s.report.controllers[0].other, &other);
        } else {
            EXPECT_NEAR(mover.GetPosition().x, 5.0, 1e-5);
            EXPECT_TRUE(s.report.controllers.empty());
        }
        EXPECT_TRUE(s.report.shapes.empty());
    }
}

TEST(CharacterControllerTests, ManagerRefusesBadCapsulesAndReleasesItsControllers) {
    Scene scene;
    {
        ControllerManager manager(scene);
        CapsuleControllerDesc bad;
        bad.radius = 0;
        EXPECT_EQ(manager.CreateController(bad), nullptr);
        bad.radius = 0.5f;
        bad.position.y = std::nan("");
        EXPECT_EQ(manager.CreateController(bad), nullptr);
        Controller* a = manager.CreateController(CapsuleControllerDesc());
        Controller* b = manager.CreateController(CapsuleControllerDesc());
        ASSERT_TRUE(a && b);
        EXPECT_EQ(scene.GetActorCount(true), 2);
        EXPECT_EQ(manager.ControllerOf(a->GetActor()), a);
        manager.ReleaseController(*a);
        EXPECT_EQ(manager.GetControllerCount(), 1u);
        EXPECT_EQ(scene.GetActorCount(true), 1);
    }
    EXPECT_EQ(scene.GetActorCount(true), 0);
}
