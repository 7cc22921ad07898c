// The kit's process-wide objects after the foundation and their refusals.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/physicskit/Foundation.h"
#include "platform/physicskit/KitInternal.h"
#include "platform/physicskit/Physics.h"
#include "tests/platform/physicskit/HeapKitAllocator.h"

namespace {
using namespace physicskit;

// Keeps every report in two parallel vectors in order of arrival, so a test can compare codes and
// wordings separately. The last two arguments of a report are ignored.
class Messages : public ErrorCallback {
public:
    void ReportError(ErrorCode code, const char* message, const char*, int) override {
        codes.push_back(code);
        texts.push_back(message);
    }
    std::vector<ErrorCode> codes;
    std::vector<std::string> texts;
};

// The foundation is handed the allocator and the error callback, so both have to outlive it:
// TearDown releases the foundation while the fixture's members are still alive. The pointer is
// null until SetUp has succeeded, hence the ASSERT at the head of each test.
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
    // Empty braces ask for the default tolerances, which the three checks below pin at 1, 1000 and
    // 10.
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
    // The extensions and the vehicle library were opened on the physics object, so both are closed
    // before it is released.
    ReleaseCooking(cooking);
    CloseExtensions();
    CloseVehicleSdk();
    ReleasePhysics(physics);
    EXPECT_FALSE(ExtensionsOpen());
    EXPECT_FALSE(VehicleSdkOpen());
    // All of them may be made again.
    physics = CreatePhysics(kKitVersion, foundation, {});
    // A second physics object is refused while one lives, so a non-null result here shows that the
    // release really gave up the process-wide place.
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
    // Each row has one thing wrong: the first a version that differs from kKitVersion, the others
    // one of the default tolerances 1, 1000 and 10 turned to zero or below.
    const Case refused[] = {
        {(2u << 24) | (8u << 16), {}},
        {kKitVersion, {0.0f, 1000.0f, 10.0f}},
        {kKitVersion, {1.0f, -1.0f, 10.0f}},
        {kKitVersion, {1.0f, 1000.0f, 0.0f}},
    };
    for (const Case& c : refused) EXPECT_EQ(CreatePhysics(c.version, foundation, c.scale), nullptr);
    // The whole vector is compared, so a refusal that reported twice or not at all fails as well.
    EXPECT_EQ(errors.codes, std::vector<ErrorCode>(4, kErrorInvalidParameter));
    // Only the codes are cleared. The four messages of the refusals above stay in texts, which
    // matters for the comparison further down.
    errors.codes.clear();

    // With good arguments creation works at once: the refused calls left no half-made object to
    // stand in the way.
    Physics* physics = CreatePhysics(kKitVersion, foundation, {});
    ASSERT_NE(physics, nullptr);
    Cooking* cooking = CreateCooking(kKitVersion, foundation, {});
    ASSERT_NE(cooking, nullptr);
    // From here the arguments are good and the state is what forbids the call, so the code
    // expected is kErrorInvalidOperation instead of kErrorInvalidParameter.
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
    // By now texts should hold eight entries, four from the bad parameters and four from the
    // repeated calls, and only the last four are compared. With fewer than four, end() - 4 would
    // point before the start, so the whole list is compared and printed instead.
    EXPECT_EQ(errors.texts.size() >= 4 ? std::vector<std::string>(errors.texts.end() - 4, errors.texts.end())
                                       : errors.texts,
              texts);
    CloseVehicleSdk();
    CloseExtensions();
    ReleaseCooking(cooking);
    ReleasePhysics(physics);
}

namespace {
// Runs a task on the calling thread before SubmitTask returns, so a scene using it has finished
// its step when Simulate comes back. Release follows Run because it ends the task's turn.
class NoDispatcher : public CpuDispatcher {
public:
    void SubmitTask(BaseTask& task) override {
        task.Run();
        task.Release();
    }
    uint32_t GetWorkerCount() const override { return 0; }
};

// Gathers values from two places: the static friction comes from the scene's default material, the
// other two from the Bullet body.
struct Frictions {
    float staticFriction, dynamicFriction, restitution;
};

// What an actor the scene makes now collides with.
Frictions ActorMaterial(Scene& scene) {
    // The actor exists only to show what CreateDynamic gives its body. It gets no shape, never
    // enters the scene and is destroyed on return.
    std::unique_ptr<Actor> actor = scene.CreateDynamic({});
    const btRigidBody& body = *actor->GetImpl().body;
    // Bullet keeps one friction: the kit's dynamic one.
    return {scene.DefaultMaterial().staticFriction, float(body.getFriction()), float(body.getRestitution())};
}
}  // namespace

TEST_F(KitPhysicsObjects, AScenesDescriptionSetsItUp) {
    ASSERT_NE(foundation, nullptr);
    Physics* physics = CreatePhysics(kKitVersion, foundation, {});
    ASSERT_NE(physics, nullptr);
    NoDispatcher dispatcher;
    SceneDesc desc;
    desc.gravity = {0, -3, 1};
    // Refuses every pair, so whatever contact shows up later means the shader was not asked.
    desc.filterShader = [](const Shape&, const Shape&) { return false; };
    desc.cpuDispatcher = &dispatcher;
    desc.flags = kSceneContinuousCollision | kSceneAdaptiveForce;
    std::unique_ptr<Scene> scene = CreateScene(*physics, desc);
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(scene->GetGravity().y, -3.0f);
    EXPECT_EQ(scene->GetGravity().z, 1.0f);
    EXPECT_EQ(scene->GetCpuDispatcher(), &dispatcher);
    // The literal pins the numeric value of the two flags together; comparing with the same
    // constants would not notice if they were renumbered.
    EXPECT_EQ(scene->GetFlags(), 20u);
    // The description named no continuous filter, and asking for continuous collision does not
    // fill one in.
    EXPECT_FALSE(scene->GetContinuousFilter());

    // Two overlapping dynamic boxes the filter keeps apart: no pair, and
    // neither pushes the other.
    std::unique_ptr<Actor> a = scene->CreateDynamic({{0, 0, 0}, {}});
    // With half extents of 1 the boxes span x = -1 .. 1 and -0.5 .. 1.5, an overlap of 1.5 that a
    // solved contact would push apart along x.
    std::unique_ptr<Actor> b = scene->CreateDynamic({{0.5f, 0, 0}, {}});
    for (Actor* actor : {a.get(), b.get()}) {
        actor->CreateShape(Geometry::Box({1, 1, 1}));
        // Without gravity only a contact could move the boxes, so the position can be compared
        // exactly.
        actor->SetGravityEnabled(false);
        scene->AddActor(*actor);
    }
    scene->Simulate(0.02f);
    scene->FetchResults();
    EXPECT_TRUE(scene->GetContactPairs().empty());
    EXPECT_EQ(a->GetGlobalPose().position.x, 0.0f);
    // Taken down from the inside out: actors leave the scene and are destroyed, then the scene
    // goes, then the physics object it was made from.
    scene->RemoveActor(*a);
    scene->RemoveActor(*b);
    a.reset();
    b.reset();
    scene.reset();
    ReleasePhysics(physics);
}

TEST_F(KitPhysicsObjects, TheFirstMaterialIsTheDefaultOfThePhysicsObjectsScenes) {
    ASSERT_NE(foundation, nullptr);
    Physics* physics = CreatePhysics(kKitVersion, foundation, {});
    ASSERT_NE(physics, nullptr);
    EXPECT_EQ(GetDefaultMaterial(*physics), nullptr);
    EXPECT_EQ(GetMaterialCount(*physics), 0u);
    std::unique_ptr<Scene> first = CreateScene(*physics, {});
    // Before any material a scene's actors take the kit's own values.
    Frictions before = ActorMaterial(*first);
    EXPECT_EQ(before.dynamicFriction, 1.0f);
    EXPECT_FLOAT_EQ(before.restitution, 0.01f);

    Material* made = CreateMaterial(*physics, 0.6f, 0.4f, 0.2f);
    ASSERT_NE(made, nullptr);
    // Differs from the first material in every value, so a default wrongly taken from the latest
    // material would show as 0.1 or 0.9 below.
    Material* other = CreateMaterial(*physics, 0.1f, 0.1f, 0.9f);
    EXPECT_NE(other, made);
    EXPECT_EQ(GetDefaultMaterial(*physics), made);
    EXPECT_EQ(GetMaterialCount(*physics), 2u);
    // Scenes made before and after it share it, changes included.
    std::unique_ptr<Scene> second = CreateScene(*physics, {});
    // The first scene is older than the material and still returns its address, so the default is
    // looked up and not fixed when the scene is made.
    EXPECT_EQ(&first->DefaultMaterial(), made);
    EXPECT_EQ(&second->DefaultMaterial(), made);
    // Written straight into the shared material: 0.4 becomes 0.3, and the actor made next has to
    // collide with 0.3.
    made->dynamicFriction = 0.3f;
    const Frictions after = ActorMaterial(*second);
    EXPECT_EQ(after.staticFriction, 0.6f);
    EXPECT_FLOAT_EQ(after.dynamicFriction, 0.3f);
    EXPECT_FLOAT_EQ(after.restitution, 0.2f);
    // A scene of its own keeps its own default.
    Scene alone;
    EXPECT_NE(&alone.DefaultMaterial(), made);
    // Actors the physics object makes take its default too, of either kind.
    for (bool dynamic : {false, true}) {
        std::unique_ptr<Actor> actor =
            dynamic ? CreateRigidDynamic(*physics, {{1, 2, 3}, {}}) : CreateRigidStatic(*physics, {{1, 2, 3}, {}});
        ASSERT_NE(actor, nullptr);
        EXPECT_EQ(actor->IsDynamic(), dynamic);
        EXPECT_EQ(actor->GetGlobalPose().position.y, 2.0f);
        EXPECT_FLOAT_EQ(float(actor->GetImpl().body->getFriction()), 0.3f);
        EXPECT_FLOAT_EQ(float(actor->GetImpl().body->getRestitution()), 0.2f);
        // The physics object makes actors that stand in no scene yet. Each is taken out again
        // before the end of the round destroys it.
        second->AddActor(*actor);
        EXPECT_TRUE(actor->IsInScene());
        second->RemoveActor(*actor);
    }
    first.reset();
    second.reset();
    ReleasePhysics(physics);

    // A new physics object starts without materials.
    physics = CreatePhysics(kKitVersion, foundation, {});
    ASSERT_NE(physics, nullptr);
    // Neither material was released by hand, yet the count is back at zero: materials do not carry
    // over from one physics object to the next.
    EXPECT_EQ(GetMaterialCount(*physics), 0u);
    ReleasePhysics(physics);
}

TEST_F(KitPhysicsObjects, TheCookingObjectCooksWhatThePhysicsObjectMakesMeshesOf) {
    ASSERT_NE(foundation, nullptr);
    Physics* physics = CreatePhysics(kKitVersion, foundation, {});
    Cooking* cooking = CreateCooking(kKitVersion, foundation, {});
    ASSERT_NE(physics, nullptr);
    ASSERT_NE(cooking, nullptr);
    EXPECT_EQ(GetCookingParams(*cooking).targetPlatform, CookingPlatform::kDesktop);
    // A copy: the edits below reach the cooking object only through SetCookingParams.
    CookingParams params = GetCookingParams(*cooking);
    params.targetPlatform = CookingPlatform::kArm;
    params.skinWidth = 0.5f;
    SetCookingParams(*cooking, params);
    EXPECT_EQ(GetCookingParams(*cooking).targetPlatform, CookingPlatform::kArm);
    EXPECT_EQ(GetCookingParams(*cooking).skinWidth, 0.5f);

    // A unit tetrahedron and a point inside it: a hull of four corners.
    const float points[] = {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0.1f, 0.1f, 0.1f};
    const uint16_t triangles[] = {0, 1, 2, 0, 0, 1};  // the second has no area
    std::vector<uint8_t> hullBytes, meshBytes;
    ASSERT_TRUE(CookConvexMesh(*cooking, points, 5, hullBytes));
    // Uses only the first three points, the corners (0,0,0), (1,0,0) and (0,1,0). The flat second
    // triangle is dropped without failing the call, which leaves a count of one.
    ASSERT_TRUE(CookTriangleMesh(*cooking, points, 3, triangles, 2, false, meshBytes));
    ConvexMesh* hull = CreateConvexMesh(*physics, hullBytes.data(), hullBytes.size());
    TriangleMesh* mesh = CreateTriangleMesh(*physics, meshBytes.data(), meshBytes.size());
    ASSERT_NE(hull, nullptr);
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(GetConvexVertexCount(*hull), 4u);
    EXPECT_EQ(GetTriangleCount(*mesh), 1u);
    // Bytes of the other kind, or none to cook from: refused.
    EXPECT_EQ(CreateConvexMesh(*physics, meshBytes.data(), meshBytes.size()), nullptr);
    EXPECT_EQ(CreateTriangleMesh(*physics, hullBytes.data(), hullBytes.size()), nullptr);
    // Three points span no volume. The failed call also empties the output, which still held the
    // bytes of the good hull.
    EXPECT_FALSE(CookConvexMesh(*cooking, points, 3, hullBytes));
    EXPECT_TRUE(hullBytes.empty());
    // Starting at triangles + 3 passes the flat triangle alone. Nothing remains once it is
    // dropped, so this time the call fails.
    EXPECT_FALSE(CookTriangleMesh(*cooking, points, 3, triangles + 3, 1, false, meshBytes));
    const int16_t samples[6] = {0, 1, 2, 3, 4, 5};
    HeightField* field = CreateHeightField(*physics, {2, 3, samples});
    EXPECT_NE(field, nullptr);
    // One row of samples has no cell between rows to make a surface of, while 2 x 3 samples above
    // use all six values.
    EXPECT_EQ(CreateHeightField(*physics, {1, 3, samples}), nullptr);
    ReleaseConvexMesh(hull);
    ReleaseTriangleMesh(mesh);
    ReleaseHeightField(field);
    ReleaseCooking(cooking);
    ReleasePhysics(physics);
}
