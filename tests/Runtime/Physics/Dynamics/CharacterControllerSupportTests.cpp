/*
 * Checks the engine's side of the kit's capsule controllers: which hits are recorded, which
 * controllers block each other, whose scene the manager uses, and what a body landing on a
 * controller does. The tests that move something build boxes as owners or obstacles, attach
 * controllers to the owners and then read the global hit report or the message log. The hit report
 * and the manager's layer settings outlive a single test, so the fixture restores both.
 */
#include <gtest/gtest.h>

#include "Runtime/Physics/Dynamics/CharacterControllerSupport.h"
#include "Runtime/Physics/Dynamics/Collider.h"
#include "Runtime/Physics/Dynamics/PhysicsManager.h"
#include "Runtime/Physics/Dynamics/PhysicsWorld.h"
#include "Runtime/Physics/Dynamics/Rigidbody.h"
#include "tests/Runtime/Physics/Dynamics/PhysicsTestSupport.h"

namespace
{
// Owners stand far from the controllers they own: only the controllers move.
const Vector3f kOwnerPlace(100, 100, 100);

// The owner's recorder goes into userData, and a hit between two controllers hands this same
// object back as hitObject.
physicskit::Controller* MakeController(PhysicsBox& owner, double x)
{
    physicskit::CapsuleControllerDesc desc;
    desc.position = {x, 0, 0};
    desc.reportCallback = &GetControllerHitReport();
    desc.userData = static_cast<Kovex::Component*>(owner.recorder);
    return GetControllerManager()->CreateController(desc);
}

class CharacterControllerSupportTests : public ::testing::Test
{
protected:
    void TearDown() override
    {
        // Controllers go first, because their userData points at recorders that belong to the
        // boxes destroyed next.
        for (physicskit::Controller* controller : controllers)
            GetControllerManager()->ReleaseController(*controller);
        for (PhysicsBox* box : {&wall, &player, &other})
            DestroyBody(*box);
        // Left-over hits or ignored layer pairs would change the counts and filter results of the
        // next test.
        GetControllerHitReport().hits.clear();
        GetPhysicsManagerPtr()->Reset();
    }

    PhysicsBox wall, player, other;
    std::vector<physicskit::Controller*> controllers;
};
} // namespace

TEST_F(CharacterControllerSupportTests, RecordsShapeHitsOnlyForOwnersThatHandleThem)
{
    wall = MakeBox("Wall", Vector3f(3, 0, 0), Vector3f(1, 6, 6), false);
    player = MakeBox("Player", kOwnerPlace, Vector3f(1, 1, 1), false);
    controllers.push_back(MakeController(player, 0));
    ASSERT_NE(controllers[0], nullptr);

    // The wall's near face is at x = 3 - 0.5 = 2.5, so a move of 4 must run into it. Nothing is
    // recorded while the owner's flag is off.
    controllers[0]->Move({4, 0, 0}, 0.001f);
    EXPECT_TRUE(GetControllerHitReport().hits.empty());

    player.recorder->handlesControllerHits = true;
    controllers[0]->SetPosition({0, 0, 0});
    controllers[0]->Move({4, 0, 0}, 0.001f);
    ASSERT_EQ(GetControllerHitReport().hits.size(), 1u);
    const ControllerHitRecord& hit = GetControllerHitReport().hits[0];
    EXPECT_EQ(hit.hitObject, wall.collider);
    // The point lies on the wall's near face and the normal points back at the mover. The length
    // is the 4 that was asked for, not the shorter way actually travelled.
    EXPECT_NEAR(hit.point.x, 2.5f, 0.05f);
    EXPECT_NEAR(hit.normal.x, -1.0f, 1e-3f);
    EXPECT_NEAR(hit.moveDirection.x, 1.0f, 1e-5f);
    EXPECT_NEAR(hit.moveLength, 4.0f, 1e-5f);
}

TEST_F(CharacterControllerSupportTests, ControllersBlockEachOtherOnlyInCollidingLayers)
{
    player = MakeBox("Player", kOwnerPlace, Vector3f(1, 1, 1), false, 0, false, 8);
    other = MakeBox("Other", kOwnerPlace + Vector3f(5, 0, 0), Vector3f(1, 1, 1), false, 0, false, 9);
    player.recorder->handlesControllerHits = true;
    controllers.push_back(MakeController(player, 0));
    controllers.push_back(MakeController(other, 3));
    physicskit::Controller& mover = *controllers[0];
    ControllerFilterCallback& filter = GetControllerFilterCallback();
    PhysicsManager& manager = *GetPhysicsManagerPtr();

    EXPECT_TRUE(filter.Filter(mover, *controllers[1]));
    mover.Move({5, 0, 0}, 0.001f, &filter);
    // The other capsule stands at x = 3 and the two radii add up to 1, which stops the mover at 2.
    EXPECT_NEAR(mover.GetPosition().x, 2.0, 0.05);
    ASSERT_EQ(GetControllerHitReport().hits.size(), 1u);
    EXPECT_EQ(GetControllerHitReport().hits[0].hitObject, other.recorder);

    manager.IgnoreLayerCollision(8, 9, true);
    EXPECT_FALSE(filter.Filter(mover, *controllers[1]));
    mover.SetPosition({0, 0, 0});
    mover.Move({5, 0, 0}, 0.001f, &filter);
    EXPECT_NEAR(mover.GetPosition().x, 5.0, 1e-4);
    // Still the one hit from the first move: the report was not cleared in between, and the free
    // move adds none.
    EXPECT_EQ(GetControllerHitReport().hits.size(), 1u);

    // The layers the controllers' shapes carry are tested as well.
    manager.IgnoreLayerCollision(8, 9, false);
    // Layers 8 and 9 collide again by now, so a refusal can come only from the layers on the
    // shapes.
    manager.IgnoreLayerCollision(12, 13, true);
    mover.GetActor().GetShapes()[0]->SetQueryFilter({12, 0, 0, 0});
    controllers[1]->GetActor().GetShapes()[0]->SetQueryFilter({13, 0, 0, 0});
    EXPECT_FALSE(filter.Filter(mover, *controllers[1]));
}

TEST_F(CharacterControllerSupportTests, ManagerFollowsThePhysicsScene)
{
    ASSERT_NE(GetControllerManager(), nullptr);
    EXPECT_EQ(&GetControllerManager()->GetScene(), GetPhysicsWorld()->scene.get());
}

TEST_F(CharacterControllerSupportTests, ABodyLandingOnAControllerRestsWithoutMessages)
{
    constexpr uint32_t kHandlesEnterExit = 2;
    player = MakeBox("Player", kOwnerPlace, Vector3f(1, 1, 1), false);
    controllers.push_back(MakeController(player, 0));
    other = MakeBox("Falling", Vector3f(0, 2.5f, 0), Vector3f(1, 1, 1), true, kHandlesEnterExit);
    MessageLog3D().clear();
    // The box's underside starts at y = 2 and drops about 1 before it meets the capsule.
    StepPhysics(100);
    // The capsule reaches y = 1 (half height and radius): the box rests on it.
    EXPECT_NEAR(other.rigidbody->GetPosition().y, 1.5f, 0.1f);
    EXPECT_TRUE(MessageLog3D().empty());
}
