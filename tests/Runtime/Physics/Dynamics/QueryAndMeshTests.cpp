/*
 * Checks ray casts, batched segment queries, mesh colliders, mesh cooking and height fields of the
 * 3D physics. The fixture's helpers put boxes and mesh colliders into the scene, and the tests
 * read the outcome back through PhysicsRaycast, the raycast and physics module interfaces, a
 * collider's shape, or the captured log. What the helpers make is kept in the fixture and
 * destroyed after each test, and the manager is then reset so that changed gravity or trigger
 * rules don't reach the next test. Some collider errors are logged only at the next physics step,
 * so tests that expect them step before they look at the log.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Memory/MemoryMacros.h"
#include "Runtime/Core/Modules/EngineModuleInterfaces.h"
#include "Runtime/Core/Modules/PhysicsModuleInterface.h"
#include "Runtime/Core/Modules/RaycastModuleInterface.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Physics/Dynamics/Collider.h"
#include "Runtime/Physics/Dynamics/PhysicsManager.h"
#include "Runtime/Physics/Dynamics/PhysicsModule.h"
#include "Runtime/Physics/Dynamics/PhysicsWorld.h"
#include "Runtime/Physics/Dynamics/Rigidbody.h"
#include "Runtime/Physics/Dynamics/SceneQueries.h"
#include "Runtime/Renderers/MeshRenderer.h"
#include "tests/Runtime/Physics/Dynamics/PhysicsTestSupport.h"
#include "tests/support/Log/LogCapture.h"
#include "tests/support/Serialize/SerializeTestSupport.h"
#include "platform/physicskit/Physics.h"
#include "platform/physicskit/PhysicsKit.h"

namespace
{
// A flat square of two triangles, 10 wide, at y = 0.
Mesh* MakeGroundMesh(int topology = kPrimitiveTriangles)
{
    // The caller owns the mesh: tests push it to the fixture's `objects` or destroy it themselves,
    // but not both.
    auto* mesh = dynamic_cast<Mesh*>(Object::Produce(kClassMesh, 0, MemLabel::BaseObject, kCreateObjectDefault));
    mesh->Reset();
    mesh->SetName("ground mesh");
    const Vector3f points[4] = {{-5, 0, -5}, {5, 0, -5}, {5, 0, 5}, {-5, 0, 5}};
    mesh->SetVertices(points, 4);
    // Wound so that the faces point up, towards the rays that come from above. For 0, 2, 1 the
    // first two edges give (10, 0, 10) x (10, 0, 0) = (0, 100, 0). The order matters to the tests
    // too: the second triangle, 0, 3, 2, is the one reported as face 1.
    const uint32_t triangles[6] = {0, 2, 1, 0, 3, 2};
    const uint32_t quad[4] = {0, 3, 2, 1};
    // The quad variant covers the same square but is a topology the cooking refuses, so tests use
    // it to provoke the extraction error.
    if (topology == kPrimitiveQuads)
        mesh->SetIndices(quad, 4, 0, kPrimitiveQuads, 0);
    else
        mesh->SetIndices(triangles, 6, 0, kPrimitiveTriangles, 0);
    return mesh;
}

// Holds the scene a test builds and takes it down again. Needs an existing physics world; a test
// that destroys the world has to create it again before it ends.
class PhysicsQueries3D : public ::testing::Test
{
protected:
    LogCapture log;
    void SetUp() override
    {
        ASSERT_NE(GetPhysicsWorld(), nullptr);
        // Drops whatever was captured before the test body, so that checks such as "one message"
        // count from zero.
        log.Clear();
    }
    void TearDown() override
    {
        // Bodies go before the meshes in `objects`, so the colliders are gone when the meshes they
        // refer to are deleted. Deleting a mesh under a live collider reaches into that collider
        // and takes its shape away, as a test below relies on.
        for (PhysicsBox& body : bodies)
            DestroyBody(body);
        for (Object* object : objects)
            DestroySingleObject(object);
        // Errors about concave colliders wait for a step, so one more step here keeps pending work
        // inside the test that caused it.
        StepPhysics();
        // Gravity and the trigger rule belong to the manager, not to a test's objects, so
        // destroying the bodies doesn't undo them.
        GetPhysicsManagerPtr()->Reset();
        GetPhysicsManagerPtr()->SetQueriesHitTriggers(true);
    }
    PhysicsBox& Box(const char* name, Vector3f position, bool dynamic = false, bool trigger = false, int layer = 0)
    {
        // Unit boxes: the faces lie half a unit from `position`, which is where distances such as
        // 4.5 for a box at z = 5 come from.
        bodies.push_back(MakeBox(name, position, {1, 1, 1}, dynamic, 0, trigger, layer));
        return bodies.back();
    }
    // A GameObject with a mesh collider over `mesh`, under a kinematic or
    // moving body when asked.
    MeshCollider* MeshColliderOn(Mesh* mesh, bool convex, int body)
    {
        // `body` picks the Rigidbody: 0 for none, 1 for a moving one, 2 for a kinematic one.
        PhysicsBox& holder = Box("holder", {0, 0, 0}, body != 0);
        // The box that comes with the holder is switched off, so rays and falling boxes meet the
        // mesh collider alone.
        holder.collider->SetEnabled(false);
        if (holder.rigidbody != nullptr)
        {
            // Without this a moving holder would fall during StepPhysics.
            holder.rigidbody->SetUseGravity(false);
            holder.rigidbody->SetIsKinematic(body == 2);
        }
        auto* collider = dynamic_cast<MeshCollider*>(
            Object::Produce(kClassMeshCollider, 0, MemLabel::BaseObject, kCreateObjectDefault));
        collider->Reset();
        holder.gameObject->AddComponentInternal(collider);
        // Convexity goes in before the mesh, because assigning the mesh makes the shape. The other
        // order would first try whatever kind Reset left, and a concave one under a moving body is
        // an error.
        collider->SetConvex(convex);
        collider->SetSharedMesh(mesh->GetInstanceID());
        return collider;
    }
    // A deque, since Box returns references and tests hold several at once: push_back on a deque
    // leaves references to its elements valid, where a growing vector would move them.
    std::deque<PhysicsBox> bodies;
    // Destroyed in TearDown. A mesh the test deletes itself must stay out of here, or it would be
    // destroyed twice.
    std::vector<Object*> objects;
};

Ray RayAlongZ()
{
    return Ray{Vector3f(0, 0, 0), Vector3f(0, 0, 1)};
}
} // namespace

TEST_F(PhysicsQueries3D, RaysSkipTheBoxTheyStartInAndFindTheRest)
{
    // Spans z from -0.5 to 0.5, so the ray's origin lies inside it; the first hit must be the next
    // box along.
    Box("inside", {0, 0, 0});
    Box("near", {0, 0, 5});
    Box("far", {0, 0, 10});
    RaycastHit hit;
    ASSERT_TRUE(PhysicsRaycast(RayAlongZ(), hit, ~0u, kQueryTriggersUseGlobal, INFINITY));
    EXPECT_STREQ(hit.collider->GetGameObject().GetName(), "near");
    // The near box's front face: 5 - 0.5.
    EXPECT_NEAR(hit.distance, 4.5f, 1e-3f);
    EXPECT_NEAR(hit.normal.z, -1.0f, 1e-3f);
    // A box has no triangles to name, so the face is -1; a triangle mesh gives an index.
    EXPECT_EQ(hit.faceID, -1);

    std::vector<RaycastHit> all;
    ASSERT_NE(GetIRaycast(), nullptr);
    GetIRaycast()->RaycastAll(RayAlongZ(), ~0u, kQueryTriggersUseGlobal, all, FLT_MAX);
    ASSERT_EQ(all.size(), 2u);
    // Compared by sorted name, so the test doesn't depend on the order in which RaycastAll fills
    // the vector.
    std::vector<std::string> names;
    for (const RaycastHit& h : all)
        names.push_back(h.collider->GetGameObject().GetName());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"far", "near"}));
    // A length of 5 reaches the near box's face at 4.5 but not the far one's at 9.5.
    EXPECT_EQ(PhysicsRaycastAll(RayAlongZ(), ~0u, kQueryTriggersUseGlobal, 5.0f).size(), 1u);
}

TEST_F(PhysicsQueries3D, LayerMaskAndTriggerRuleFilterHits)
{
    // The trigger stands in front of the wall, so the name that is hit tells whether triggers
    // counted: "zone" if they did, "wall" if they were passed through.
    Box("zone", {0, 0, 3}, false, true);
    Box("wall", {0, 0, 6}, false, false, 31);
    struct Case
    {
        uint32_t mask;
        int interaction;
        bool globalHitsTriggers;
        const char* expected; // null: no hit
    };
    // Ignore and Collide each override the manager's setting, which only UseGlobal consults. The
    // last two rows test bit 31: 0x7FFFFFFF has each layer but 31, so the wall is masked out and
    // the ignored trigger leaves nothing to hit, while 0x80000000 has layer 31 alone and finds the
    // wall.
    const Case cases[] = {
        {~0u, kQueryTriggersUseGlobal, true, "zone"},       {~0u, kQueryTriggersUseGlobal, false, "wall"},
        {~0u, kQueryTriggersIgnore, true, "wall"},          {~0u, kQueryTriggersCollide, false, "zone"},
        {0x7FFFFFFFu, kQueryTriggersIgnore, true, nullptr}, {0x80000000u, kQueryTriggersIgnore, true, "wall"},
    };
    for (const Case& c : cases)
    {
        // Set again for each row, because the setting stays in the manager from one row to the
        // next.
        GetPhysicsManagerPtr()->SetQueriesHitTriggers(c.globalHitsTriggers);
        RaycastHit hit;
        const bool found = GetIRaycast()->Raycast(RayAlongZ(), c.mask, c.interaction, hit, 100.0f);
        ASSERT_EQ(found, c.expected != nullptr) << c.mask << " " << c.interaction;
        if (found)
        {
            EXPECT_STREQ(hit.collider->GetGameObject().GetName(), c.expected) << c.mask << " " << c.interaction;
        }
    }
}

TEST_F(PhysicsQueries3D, HitOnAChildColliderReportsTheBodysGameObject)
{
    // Placed behind the ray's origin, so the child is the only collider in the ray's way.
    PhysicsBox& parent = Box("parent", {0, 0, -20}, true);
    parent.rigidbody->SetUseGravity(false);
    // Built directly because Box takes no parent. `parent` stays valid across this push_back, as
    // `bodies` is a deque.
    bodies.push_back(MakeBox("child", {0, 0, 5}, {1, 1, 1}, false, 0, false, 0, parent.transform));
    RaycastHit hit;
    ASSERT_TRUE(GetIRaycast()->Raycast(RayAlongZ(), ~0u, 0, hit, 100.0f));
    EXPECT_STREQ(hit.collider->GetGameObject().GetName(), "child");
    // The hit keeps the collider it met, while GetHitGameObject goes on to the body that collider
    // belongs to, here the parent's.
    EXPECT_EQ(GetIRaycast()->GetHitGameObject(hit), parent.gameObject);
    // A default hit has no collider, and the answer is null.
    EXPECT_EQ(GetIRaycast()->GetHitGameObject(RaycastHit()), nullptr);
}

// Segments along z towards a row of unit boxes at z = 5 (faces at 4.5):
// a static wall with another box behind it, a moving crate, a trigger
// zone and a wall on layer 31.
TEST_F(PhysicsQueries3D, BatchIntersectFindsEachSegmentsNearestCollider)
{
    PhysicsBox& wall = Box("wall", {0, 0, 5});
    Box("behind", {0, 0, 8});
    PhysicsBox& crate = Box("crate", {3, 0, 5}, true);
    crate.rigidbody->SetUseGravity(false);
    Box("zone", {-3, 0, 5}, false, true);
    PhysicsBox& high = Box("high", {6, 0, 5}, false, false, 31);
    // By index: 0 meets the wall, 1 the moving crate, 2 the trigger, 3 has no length, 4 starts at
    // the wall's centre, 5 stops at z = 2 short of the wall, and 6 meets the box on layer 31.
    const BatchSegment segments[] = {
        {0, {0, 0, 0}, {0, 0, 10}, 0}, {0, {3, 0, 0}, {3, 0, 10}, 0}, {0, {-3, 0, 0}, {-3, 0, 10}, 0},
        {0, {0, 0, 0}, {0, 0, 0}, 0},  {0, {0, 0, 5}, {0, 0, 6}, 0},  {0, {0, 0, 0}, {0, 0, 2}, 0},
        {0, {6, 0, 0}, {6, 0, 10}, 0},
    };
    struct Expected
    {
        int segment;
        const PhysicsBox* box;
        float z;
    };
    struct Case
    {
        const char* name;
        bool includeDynamic;
        uint32_t mask;
        bool hitAtZero;
        std::vector<Expected> hits;
    };
    // Segment 2 is expected in no row, though triggers are asked for: the batch leaves trigger
    // colliders out. Segment 4 appears only when hits at zero are wanted, and is then reported at
    // its own start, z = 5. The box at z = 8 appears nowhere, since the wall is nearer on segment
    // 0.
    const Case cases[] = {
        {"static only", false, ~0u, false, {{0, &wall, 4.5f}, {6, &high, 4.5f}}},
        {"with moving bodies", true, ~0u, false, {{0, &wall, 4.5f}, {1, &crate, 4.5f}, {6, &high, 4.5f}}},
        {"without layer 31", true, 0x7FFFFFFFu, false, {{0, &wall, 4.5f}, {1, &crate, 4.5f}}},
        {"hits at zero", false, ~0u, true, {{0, &wall, 4.5f}, {4, &wall, 5.0f}, {6, &high, 4.5f}}},
    };
    for (const Case& c : cases)
    {
        std::vector<BatchSegmentHit> hits;
        const int written = GetIRaycast()->BatchIntersect(segments, hits, c.mask, c.includeDynamic, 64,
                                                          kQueryTriggersCollide, c.hitAtZero);
        // Misses write no entry: the count returned equals the size of the vector, and the hits
        // come in the order of their segments.
        ASSERT_EQ(written, int(c.hits.size())) << c.name;
        ASSERT_EQ(hits.size(), c.hits.size()) << c.name;
        for (size_t i = 0; i < hits.size(); ++i)
        {
            const Expected& expected = c.hits[i];
            const Rigidbody* body = expected.box->rigidbody;
            EXPECT_EQ(hits[i].segment, expected.segment) << c.name;
            EXPECT_EQ(hits[i].colliderInstanceID, expected.box->collider->GetInstanceID()) << c.name << " " << i;
            // A collider without a Rigidbody gives its own ID as the body's, so the field is
            // filled for static hits too.
            EXPECT_EQ(hits[i].bodyInstanceID,
                      body != nullptr ? body->GetInstanceID() : expected.box->collider->GetInstanceID())
                << c.name << " " << i;
            EXPECT_NEAR(hits[i].position.z, expected.z, 1e-4f) << c.name << " " << i;
            // 5.0 marks the one hit that starts inside a box, where there is no entry face whose
            // normal could be checked.
            if (expected.z != 5.0f)
            {
                EXPECT_NEAR(hits[i].normal.z, -1.0f, 1e-4f) << c.name << " " << i;
            }
        }
    }
    std::vector<BatchSegmentHit> hits;
    // With room for 0 candidates the query finds nothing, though several of these segments cross
    // boxes.
    EXPECT_EQ(GetIRaycast()->BatchIntersect(segments, hits, ~0u, true, 0, 0, false), 0) << "no room for colliders";
    EXPECT_TRUE(hits.empty());
    EXPECT_EQ(GetIRaycast()->BatchIntersect({}, hits, ~0u, true, 64, 0, false), 0);
}

// A flat height field at y = -1 over x 20 to 30 and z 0 to 10, on layer 31,
// standing for the collider "holder" far away, beside the wall at z = 5:
// height fields join the candidates whatever the layer mask, and take the
// last places when there is no room for every candidate.
TEST_F(PhysicsQueries3D, BatchIntersectTakesHeightFieldsUnfilteredAndFirst)
{
    PhysicsBox& wall = Box("wall", {0, 0, 5});
    // Its own box sits far from both segments, so a hit that carries this collider's ID can only
    // have come from the height field.
    PhysicsBox& holder = Box("holder", {100, 100, 100});
    const int16_t samples[4] = {};
    void* made = GetIPhysics()->CreateHeightField({2, 2, samples});
    ASSERT_NE(made, nullptr);
    physicskit::Scene& scene = *GetPhysicsWorld()->scene;
    // The test keeps ownership through the unique_ptr: the actor is destroyed when the test body
    // ends, before TearDown runs.
    std::unique_ptr<physicskit::Actor> ground = scene.CreateStatic({{20, -1, 0}, {}});
    // The numbers are the height scale, the row spacing along x and the column spacing along z.
    // Two samples each way make a single cell of 10 by 10, which the actor's position puts at x 20
    // to 30.
    physicskit::Shape& field = ground->CreateShape(physicskit::Geometry::HeightFieldGrid(
        physicskit::AsHeightField(static_cast<physicskit::MeshObject*>(made)), 1, 10, 10));
    // The shape holds the field itself from here on, so the module's handle can go.
    GetIPhysics()->ReleaseMesh(made);
    // A query finds the engine's collider through the shape's userData; this is what makes the hit
    // report `holder`.
    field.userData = holder.collider;
    field.SetQueryFilter({31, 0, 0, 0});
    scene.AddActor(*ground);

    // The first segment runs into the wall; the second drops through the middle of the field from
    // y = 5 to -5 and crosses it at -1.
    const BatchSegment segments[] = {{0, {0, 0, 0}, {0, 0, 10}, 0}, {0, {25, 5, 5}, {25, -5, 5}, 0}};
    struct Case
    {
        const char* name;
        uint32_t mask;
        int maxShapes;
        std::vector<int> segmentsHit;
    };
    // The mask in the second row drops layer 31, yet the field on that layer is still hit. In the
    // third row the single place goes to the field, so the wall is lost and only segment 1 hits.
    const Case cases[] = {
        {"every layer", ~0u, 64, {0, 1}},
        {"without layer 31", 0x7FFFFFFFu, 64, {0, 1}},
        {"room for one", ~0u, 1, {1}},
    };
    for (const Case& c : cases)
    {
        std::vector<BatchSegmentHit> hits;
        const int written =
            GetIRaycast()->BatchIntersect(segments, hits, c.mask, false, c.maxShapes, kQueryTriggersCollide, false);
        ASSERT_EQ(written, int(c.segmentsHit.size())) << c.name;
        for (size_t i = 0; i < hits.size(); ++i)
        {
            EXPECT_EQ(hits[i].segment, c.segmentsHit[i]) << c.name;
            const PhysicsBox& box = hits[i].segment == 0 ? wall : holder;
            EXPECT_EQ(hits[i].colliderInstanceID, box.collider->GetInstanceID()) << c.name;
            if (hits[i].segment == 1)
            {
                EXPECT_NEAR(hits[i].position.y, -1, 1e-4f) << c.name;
                EXPECT_NEAR(hits[i].normal.y, 1, 1e-4f) << c.name;
            }
        }
    }
}

TEST_F(PhysicsQueries3D, TriangleMeshColliderHoldsUpABoxAndReportsFaces)
{
    Mesh* mesh = MakeGroundMesh();
    objects.push_back(mesh);
    MeshCollider* ground = MeshColliderOn(mesh, false, 0);
    ASSERT_NE(ground->GetShape(), nullptr);
    EXPECT_EQ(ground->GetShape()->GetGeometry().type, physicskit::GeometryType::kTriangleMesh);
    // Off to one side at x = 1, z = 1, so that once at rest it isn't under the ray cast below at x
    // = -2, z = 2.
    PhysicsBox& box = Box("box", {1, 3, 1}, true);
    StepPhysics(150);
    // At rest the centre is half a box above the ground at y = 0.
    EXPECT_NEAR(box.transform->GetPosition().y, 0.5f, 0.05f);

    RaycastHit hit;
    ASSERT_TRUE(PhysicsRaycast(Ray{Vector3f(-2, 5, 2), Vector3f(0, -1, 0)}, hit, ~0u, 0, 100.0f));
    EXPECT_EQ(hit.collider, ground);
    EXPECT_NEAR(hit.distance, 5.0f, 1e-3f);
    // The square is split along x = z. The point (-2, 2) has z greater than x, which puts it in
    // the second triangle, 0, 3, 2.
    EXPECT_EQ(hit.faceID, 1);
    // (-2, 0, 2) in the triangle (-5, 0, -5), (-5, 0, 5), (5, 0, 5), worked by hand.
    EXPECT_NEAR(hit.barycentric[0], 0.4f, 1e-4f);
    // The two values are the weights of the triangle's second and third corners: x = -5 + 10 * 0.3
    // = -2 and z = -5 + 10 * (0.4 + 0.3) = 2. The first corner has the remaining 0.3.
    EXPECT_NEAR(hit.barycentric[1], 0.3f, 1e-4f);
}

TEST_F(PhysicsQueries3D, ConcaveMeshColliderErrorsAreDeferredToTheNextStep)
{
    Mesh* mesh = MakeGroundMesh();
    objects.push_back(mesh);
    MeshCollider* moving = MeshColliderOn(mesh, false, 1);
    // The shape is refused at once, but the message waits for the step, so the log must still be
    // empty here.
    EXPECT_EQ(moving->GetShape(), nullptr);
    EXPECT_TRUE(log.Empty());
    StepPhysics(1);
    ASSERT_EQ(log.Size(), 1u);
    // rfind with position 0 tests whether the message starts with this text, leaving the rest of
    // its wording open.
    EXPECT_EQ(log.Messages()[0].rfind("Non-convex MeshCollider with non-kinematic Rigidbody is no longer supported", 0),
              0u);
    EXPECT_NE(log.Messages()[0].find(" Scene hierarchy path \"holder\", Mesh asset path \"\" Mesh name \"ground "
                                     "mesh\""),
              std::string::npos)
        << log.Messages()[0];
    StepPhysics(1);
    EXPECT_EQ(log.Size(), 1u) << "reported once";

    // A kinematic body may carry a concave mesh, so the shape is there without a step.
    MeshCollider* kinematic = MeshColliderOn(mesh, false, 2);
    EXPECT_NE(kinematic->GetShape(), nullptr);
    log.Clear();
    // Refused on the spot: the flag stays false and, unlike the error above, the message doesn't
    // wait for a step.
    kinematic->SetIsTrigger(true);
    EXPECT_FALSE(kinematic->GetIsTrigger());
    EXPECT_EQ(log.Messages(), std::vector<std::string>{"Triggers on concave MeshColliders are not supported"});

    // A convex hull of the same mesh is accepted under a moving body; only the concave kind is
    // refused there.
    MeshCollider* convex = MeshColliderOn(mesh, true, 1);
    ASSERT_NE(convex->GetShape(), nullptr);
    EXPECT_EQ(convex->GetShape()->GetGeometry().type, physicskit::GeometryType::kConvexMesh);
}

TEST_F(PhysicsQueries3D, CookingRefusesMeshesItCannotUse)
{
    Mesh* quads = MakeGroundMesh(kPrimitiveQuads);
    objects.push_back(quads);
    // Has neither points nor indices. Refusing it is no error worth a message, unlike the quads.
    Mesh* empty = dynamic_cast<Mesh*>(Object::Produce(kClassMesh, 0, MemLabel::BaseObject, kCreateObjectDefault));
    empty->Reset();
    objects.push_back(empty);
    IPhysics* physics = GetIPhysics();
    ASSERT_NE(physics, nullptr);

    EXPECT_EQ(physics->CreateSharedMesh(*empty, false, Matrix4x4f(), 0), nullptr);
    EXPECT_TRUE(log.Empty()) << "an empty mesh fails silently";
    EXPECT_EQ(physics->CreateSharedMesh(*quads, false, Matrix4x4f(), 0), nullptr);
    // Exactly one message in total, which also shows that the empty mesh before it added none.
    ASSERT_EQ(log.Size(), 1u);
    EXPECT_EQ(log.Messages()[0],
              "Failed to extract collision data: Submesh 0 uses unsupported primitive type \"Quads\". Please use "
              "either \"TriangleStrip\" or \"Triangles\". Please make sure you have unchecked \"Keep Quads\" on "
              "your model's Import Settings. Mesh asset path \"\" Mesh name \"ground mesh\"");

    // A mesh made for a filter names where that filter sits.
    log.Clear();
    PhysicsBox& holder = Box("holder", {0, 0, 0});
    // The collider's ID serves as the owner here; the message then gains the hierarchy path of its
    // GameObject, "holder".
    quads->SetOwnerFilter(holder.collider->GetInstanceID());
    EXPECT_EQ(physics->CreateSharedMesh(*quads, false, Matrix4x4f(), 0), nullptr);
    ASSERT_EQ(log.Size(), 1u);
    EXPECT_NE(log.Messages()[0].find("Import Settings. Scene hierarchy path \"holder\", Mesh asset path \"\" Mesh name "
                                     "\"ground mesh\""),
              std::string::npos)
        << log.Messages()[0];

    Mesh* ground = MakeGroundMesh();
    objects.push_back(ground);
    std::vector<uint8_t> cooked;
    ASSERT_TRUE(CookMeshData(*ground, false, Matrix4x4f(), 0, cooked));
    // The uncut bytes must load first; otherwise the refusals below would prove nothing about the
    // changes made to them.
    void* made = physics->CreateMeshFromBakedData(false, cooked.data(), cooked.size());
    ASSERT_NE(made, nullptr);
    physics->ReleaseTriangleMesh(made);
    // Cut, grown, or of the other kind: refused.
    EXPECT_EQ(physics->CreateMeshFromBakedData(false, cooked.data(), cooked.size() - 1), nullptr);
    // One byte too many is refused just as one too few is. The pop_back below restores the true
    // size for the next check.
    cooked.push_back(0);
    EXPECT_EQ(physics->CreateMeshFromBakedData(false, cooked.data(), cooked.size()), nullptr);
    cooked.pop_back();
    // The bytes are whole, but they describe a triangle mesh and are asked for as a convex one.
    EXPECT_EQ(physics->CreateMeshFromBakedData(true, cooked.data(), cooked.size()), nullptr);
    // Comes last because it spoils the data itself, while the checks before it need the bytes
    // intact.
    cooked[cooked.size() - 2] = 0xFF; // an index past the points
    EXPECT_EQ(physics->CreateMeshFromBakedData(false, cooked.data(), cooked.size()), nullptr);
}

TEST_F(PhysicsQueries3D, ThePhysicsModuleCooksReleasesAndAnswersForCollidersAndGravity)
{
    IPhysics* physics = GetIPhysics();
    ASSERT_NE(physics, nullptr);
    // Set through the manager and read through the module, to show that both speak of the same
    // gravity.
    GetPhysicsManagerPtr()->SetGravity(Vector3f(0, -3, 1));
    EXPECT_EQ(physics->GetGravity(), Vector3f(0, -3, 1));

    Mesh* ground = MakeGroundMesh();
    objects.push_back(ground);
    MeshCollider* collider = MeshColliderOn(ground, false, 0);
    PhysicsBox& box = Box("box", {0, 5, 0});
    // Both getters answer with instance IDs, and 0 stands for "none": also for a collider of
    // another kind or a component that is no collider.
    EXPECT_EQ(physics->GetMeshColliderMesh(*collider), ground->GetInstanceID());
    EXPECT_EQ(physics->GetMeshColliderMesh(*box.collider), 0) << "not a mesh collider";
    EXPECT_EQ(physics->GetColliderMaterial(*collider), 0) << "no material";
    EXPECT_EQ(physics->GetColliderMaterial(*box.transform), 0) << "not a collider";

    // Cooked for a platform: the bytes of a cook without a transform.
    std::vector<uint8_t> cooked, expected;
    physics->CookMesh(*ground, false, kRuntimePlatformIPhonePlayer, cooked);
    // Cooked a second time with the same options by the direct call. Comparing the vectors byte by
    // byte also requires that cooking gives the same result each time.
    ASSERT_TRUE(CookMeshData(*ground, false, Matrix4x4f(), kCookNoScale, expected));
    EXPECT_EQ(cooked, expected);
    void* triangles = physics->CreateMeshFromBakedData(false, cooked.data(), cooked.size());
    ASSERT_NE(triangles, nullptr);
    // Reuses `cooked`; `triangles`, made from the earlier bytes, is still released below.
    physics->CookMesh(*ground, true, kRuntimePlatformIPhonePlayer, cooked);
    EXPECT_FALSE(cooked.empty()) << "a flat square still has a hull of its four corners";
    void* hull = physics->CreateSharedMesh(*ground, true, Matrix4x4f(), kCookNoScale);
    // Either kind goes through the one release (the sanitizer build catches
    // a mesh left behind or released as the wrong kind).
    physics->ReleaseMesh(triangles);
    physics->ReleaseMesh(hull);

    Mesh* quads = MakeGroundMesh(kPrimitiveQuads);
    objects.push_back(quads);
    log.Clear();
    // `cooked` still holds the hull's bytes, so finding it empty afterwards shows that a failed
    // cook clears the output. CookMesh returns nothing, and the empty vector is how a caller
    // learns of the failure.
    physics->CookMesh(*quads, false, kRuntimePlatformIPhonePlayer, cooked);
    EXPECT_TRUE(cooked.empty());
    EXPECT_EQ(log.Size(), 1u) << "the extraction's message";

    // No value to check: the calls only have to accept a block from the Default label and a null
    // pointer.
    physics->FreeBuffer(KOVEX_MALLOC(MemLabel::Default, 64));
    physics->FreeBuffer(nullptr);
}

namespace
{
// The height a ray straight down from y = 10 meets a collider at, or NaN.
float GroundHeightAt(float x, float z)
{
    // Returns the first collider under the point, whichever it is. NaN for a miss makes
    // EXPECT_NEAR fail, since comparisons with NaN are false; tests that want a miss ask
    // std::isnan.
    RaycastHit hit;
    if (!PhysicsRaycast(Ray{Vector3f(x, 10, z), Vector3f(0, -1, 0)}, hit, ~0u, 0, 100.0f))
        return NAN;
    return 10.0f - hit.distance;
}

void RaiseGround(Mesh& mesh, float height)
{
    // The same four corners in the same order as MakeGroundMesh, so the indices already in the
    // mesh stay right and only the height changes.
    const Vector3f points[4] = {{-5, height, -5}, {5, height, -5}, {5, height, 5}, {-5, height, 5}};
    mesh.SetVertices(points, 4);
}
} // namespace

TEST_F(PhysicsQueries3D, MeshColliderTakesTheChangedMeshWhenItIsAssignedAgain)
{
    Mesh* mesh = MakeGroundMesh();
    objects.push_back(mesh);
    MeshCollider* ground = MeshColliderOn(mesh, false, 0);
    ASSERT_NE(ground->GetShape(), nullptr);
    // An unscaled collider uses the cooked data kept with the mesh rather than a copy of its own.
    EXPECT_TRUE(ground->UsesSharedKitMesh());
    EXPECT_NEAR(GroundHeightAt(1, 1), 0.0f, 1e-4f);

    RaiseGround(*mesh, 2);
    EXPECT_TRUE(ground->IsMeshChanged()) << "the mesh told its collider";
    // Assigning the ID it already has is not skipped: the change noted above makes the collider
    // build its shape again.
    ground->SetSharedMesh(mesh->GetInstanceID());
    EXPECT_FALSE(ground->IsMeshChanged());
    EXPECT_FALSE(ground->UsesSharedKitMesh()) << "the mesh's shared data is out of date";
    // The ray from y = 10 now travels 8 before it meets the ground.
    EXPECT_NEAR(GroundHeightAt(1, 1), 2.0f, 1e-4f);
}

TEST_F(PhysicsQueries3D, MeshColliderLetsGoOfADeletedMesh)
{
    // Not pushed to `objects`, because the test deletes it itself.
    Mesh* mesh = MakeGroundMesh();
    MeshCollider* ground = MeshColliderOn(mesh, false, 0);
    ASSERT_NE(ground->GetShape(), nullptr);
    DestroySingleObject(mesh);
    // The shape goes with the mesh immediately, without a step or a call on the collider.
    EXPECT_EQ(ground->GetShape(), nullptr);
    EXPECT_TRUE(std::isnan(GroundHeightAt(1, 1)));
}

TEST_F(PhysicsQueries3D, MeshColliderFollowsItsTransformsScale)
{
    Mesh* mesh = MakeGroundMesh();
    objects.push_back(mesh);
    MeshCollider* ground = MeshColliderOn(mesh, false, 0);
    Transform& transform = *dynamic_cast<Transform*>(ground->GetGameObject().GetTransform());
    // The square reaches x = 5, so a ray at 8 misses until the scale doubles that to 10.
    EXPECT_TRUE(std::isnan(GroundHeightAt(8, 0)));
    transform.SetLocalScale(Vector3f(2, 1, 2));
    EXPECT_TRUE(ground->UsesSharedKitMesh()) << "an axis-aligned scale goes on the shape";
    EXPECT_NEAR(GroundHeightAt(8, 0), 0.0f, 1e-4f) << "20 wide now";

    log.Clear();
    // A zero axis would flatten the shape. The request is refused and the shape keeps (2, 1, 2),
    // so the ray at x = 8 still hits.
    transform.SetLocalScale(Vector3f(0, 1, 2));
    EXPECT_EQ(log.Messages(),
              std::vector<std::string>{
                  "Setting scale failed, ignoring request. Please check all scaling axes are non-zero."});
    ASSERT_NE(ground->GetShape(), nullptr);
    EXPECT_NEAR(GroundHeightAt(8, 0), 0.0f, 1e-4f) << "the last good scale stays";
}

// Turned 45 degrees about z under a parent stretched 3 times along y, the
// flat square becomes the slope y = 3x: a skew no per-axis scale can give.
TEST_F(PhysicsQueries3D, MeshColliderUnderSkewCooksItsOwnMesh)
{
    Mesh* mesh = MakeGroundMesh();
    objects.push_back(mesh);
    PhysicsBox& stretched = Box("stretched", {0, 0, 0});
    stretched.collider->SetEnabled(false);
    stretched.transform->SetLocalScale(Vector3f(1, 3, 1));
    MeshCollider* slope = MeshColliderOn(mesh, false, 0);
    Transform& transform = *dynamic_cast<Transform*>(slope->GetGameObject().GetTransform());
    // Keeping the world pose may rewrite the local one, so the local position and rotation are set
    // afterwards.
    transform.SetParent(stretched.transform, kWorldPositionStays);
    transform.SetLocalPosition(Vector3f(0, 0, 0));
    // A quaternion takes half the angle: 0.3926991 is 22.5 degrees in radians, for a turn of 45.
    transform.SetLocalRotation(Quaternionf(0, 0, std::sin(0.3926991f), std::cos(0.3926991f)));
    slope->SetConvex(false); // made again under its new parent
    ASSERT_NE(slope->GetShape(), nullptr);
    EXPECT_FALSE(slope->UsesSharedKitMesh());
    // The turn sends a point x along the square to equal x and y, and the parent then triples y.
    // At x = 1 that is height 3, well within the slope, which reaches x = 5 * cos 45, about 3.5.
    EXPECT_NEAR(GroundHeightAt(1, 0), 3.0f, 1e-3f);
}

TEST_F(PhysicsQueries3D, ConcaveMeshColliderWithoutUsableMeshReportsNothing)
{
    Mesh* empty = dynamic_cast<Mesh*>(Object::Produce(kClassMesh, 0, MemLabel::BaseObject, kCreateObjectDefault));
    empty->Reset();
    objects.push_back(empty);
    // A concave collider under a moving body, which with a usable mesh would be an error. With an
    // empty mesh there is nothing to refuse.
    MeshCollider* moving = MeshColliderOn(empty, false, 1);
    EXPECT_EQ(moving->GetShape(), nullptr);
    // The error would be a deferred one, so the log proves nothing until a step has run.
    StepPhysics(1);
    EXPECT_TRUE(log.Empty()) << "the mesh is looked at before the body";
}

// Data read over a live mesh collider (its convexity and mesh) makes its
// shape again at the after-load.
TEST_F(PhysicsQueries3D, MeshColliderReadOverALiveOneTakesTheReadMeshAndConvexity)
{
    Mesh* low = MakeGroundMesh();
    Mesh* high = MakeGroundMesh();
    RaiseGround(*high, 2);
    objects.push_back(low);
    objects.push_back(high);
    MeshCollider* ground = MeshColliderOn(low, false, 0);
    // Taken while the collider is concave and on the low mesh; this is the state the read must
    // bring back.
    const dynamic_array<uint8_t> stored = WriteStream(*ground);
    ground->SetSharedMesh(high->GetInstanceID());
    ground->SetConvex(true);
    // Confirms that the live collider differs from the stored one in both kind and height, so the
    // checks after the read can't pass on leftovers.
    ASSERT_EQ(ground->GetShape()->GetGeometry().type, physicskit::GeometryType::kConvexMesh);
    ASSERT_NEAR(GroundHeightAt(1, 1), 2.0f, 0.1f);

    ReadStream(*ground, stored);
    ground->AwakeAfterLoad(0);
    ASSERT_NE(ground->GetShape(), nullptr);
    EXPECT_EQ(ground->GetShape()->GetGeometry().type, physicskit::GeometryType::kTriangleMesh);
    EXPECT_NEAR(GroundHeightAt(1, 1), 0.0f, 1e-4f);
}

// The fit measures what the renderer draws: here the second submesh only,
// a triangle spanning (2..4, 0..1, 0), not the whole mesh.
TEST_F(PhysicsQueries3D, BoxColliderFitsTheRenderersBounds)
{
    auto* mesh = dynamic_cast<Mesh*>(Object::Produce(kClassMesh, 0, MemLabel::BaseObject, kCreateObjectDefault));
    mesh->Reset();
    objects.push_back(mesh);
    // The first three points lie on the other side of x = 0. Were the whole mesh measured, the
    // size would be (8, 2, 0) around (0, 0, 0).
    const Vector3f points[6] = {{-4, -1, 0}, {-2, -1, 0}, {-3, 0, 0}, {2, 0, 0}, {4, 0, 0}, {3, 1, 0}};
    mesh->SetVertices(points, 6);
    // Comes before the indices, since the second SetIndices fills submesh 1.
    mesh->SetSubMeshCount(2, false);
    const uint32_t first[3] = {0, 1, 2}, second[3] = {3, 4, 5};
    mesh->SetIndices(first, 3, 0, kPrimitiveTriangles, 0);
    mesh->SetIndices(second, 3, 1, kPrimitiveTriangles, 0);

    PhysicsBox& drawn = Box("drawn", {0, 0, 0});
    auto* renderer = dynamic_cast<MeshRenderer*>(
        Object::Produce(MeshRenderer::kClassID, 0, MemLabel::BaseObject, kCreateObjectDefault));
    renderer->Reset();
    drawn.gameObject->AddComponentInternal(renderer);
    renderer->SetSharedMesh(mesh->GetInstanceID());
    renderer->SetMaterialCount(1);
    // Makes the renderer's only material slot draw submesh 1; the slot has to exist first, hence
    // the count above.
    renderer->SetSubsetIndex(0, 1);

    drawn.collider->ResetToContextDefaults();
    // x from 2 to 4 and y from 0 to 1 give size (2, 1, 0) and centre (3, 0.5, 0). These values are
    // exact in a float, so plain equality will do.
    EXPECT_EQ(drawn.collider->GetSize(), Vector3f(2, 1, 0));
    EXPECT_EQ(drawn.collider->GetCenter(), Vector3f(3, 0.5f, 0));
}

// Turning the body kinematic makes every collider of its hierarchy again:
// the concave one refused under the moving body now gets its shape.
TEST_F(PhysicsQueries3D, AConcaveMeshColliderGetsItsShapeWhenItsBodyTurnsKinematic)
{
    Mesh* mesh = MakeGroundMesh();
    objects.push_back(mesh);
    MeshCollider* ground = MeshColliderOn(mesh, false, 1);
    ASSERT_EQ(ground->GetShape(), nullptr);
    auto* body = dynamic_cast<Rigidbody*>(ground->GetGameObject().QueryComponentExactClassID(kClassRigidbody));
    ASSERT_NE(body, nullptr);
    body->SetIsKinematic(true);
    ASSERT_NE(ground->GetShape(), nullptr);
    EXPECT_EQ(ground->GetShape()->GetGeometry().type, physicskit::GeometryType::kTriangleMesh);
    // The new shape must belong to the same body, not stand as a static one.
    EXPECT_EQ(ground->GetAttachedRigidbody(), body);

    log.Clear();
    body->SetIsKinematic(false);
    EXPECT_EQ(ground->GetShape(), nullptr);
    StepPhysics(1);
    // One message, though the collider was refused twice: no step ran between the first refusal
    // and the turn to kinematic, so that one wasn't reported on its own.
    ASSERT_EQ(log.Size(), 1u);
    EXPECT_EQ(log.Messages()[0].rfind("Non-convex MeshCollider with non-kinematic Rigidbody", 0), 0u);
}

// A slope of three rows by two columns: heights 0, 1 and 2 (samples of 10 at
// a height scale of 0.1) at x = 0, 2 and 4, so the ground is y = x / 2 over
// z 0 to 3, raised by the actor's 5.
TEST_F(PhysicsQueries3D, TheModulesHeightFieldTakesRaysOnItsSlope)
{
    IPhysics* physics = GetIPhysics();
    ASSERT_NE(physics, nullptr);
    // Stored row by row, two columns to a row: each pair is one height across z, and the pairs
    // climb along x.
    const int16_t samples[6] = {0, 0, 10, 10, 20, 20};
    void* made = physics->CreateHeightField({3, 2, samples});
    ASSERT_NE(made, nullptr);
    // The module hands out its meshes as void*. The pointer goes back to MeshObject first, and
    // AsHeightField then narrows it.
    physicskit::HeightField* field = physicskit::AsHeightField(static_cast<physicskit::MeshObject*>(made));
    ASSERT_NE(field, nullptr);

    // A scene of the kit's own, apart from the engine's world. It is declared before `ground`, so
    // the actor is destroyed first.
    physicskit::Scene scene;
    std::unique_ptr<physicskit::Actor> ground = scene.CreateStatic({{0, 5, 0}, {}});
    physicskit::Shape& shape = ground->CreateShape(physicskit::Geometry::HeightFieldGrid(field, 0.1f, 2, 3));
    scene.AddActor(*ground);
    // The shape holds the field of its own.
    physics->ReleaseMesh(made);

    struct Case
    {
        float x, z;
        bool hits;
        float height;
    };
    // With the ground at 5 + x / 2: x = 3 gives 6.5, 0.5 gives 5.25 and 3.9 gives 6.95. The last
    // two miss, as x = 5 is past the end at 4 and z = 3.5 past the end at 3.
    for (const Case& c : {Case{3, 1.5f, true, 6.5f}, Case{0.5f, 2.9f, true, 5.25f}, Case{3.9f, 0.1f, true, 6.95f},
                          Case{5, 1.5f, false, 0}, Case{2, 3.5f, false, 0}})
    {
        physicskit::RayHit hit;
        const bool hits = scene.Raycast({c.x, 20, c.z}, {0, -1, 0}, 100, hit);
        ASSERT_EQ(hits, c.hits) << c.x << ", " << c.z;
        if (!hits)
            continue;
        EXPECT_EQ(hit.shape, &shape);
        EXPECT_NEAR(hit.point.y, c.height, 1e-4f) << c.x << ", " << c.z;
        EXPECT_NEAR(hit.distance, 20 - c.height, 1e-4f);
        // The slope's normal: (-1/2, 1, 0) made unit.
        EXPECT_NEAR(hit.normal.x, -0.5f / std::sqrt(1.25f), 1e-4f);
        EXPECT_NEAR(hit.normal.y, 1 / std::sqrt(1.25f), 1e-4f);
        EXPECT_NEAR(hit.normal.z, 0, 1e-4f);
        // A height field reports no face index, unlike a triangle mesh.
        EXPECT_EQ(hit.faceIndex, -1);
    }
}

TEST_F(PhysicsQueries3D, TheModuleRefusesHeightFieldsThatMakeNoGrid)
{
    IPhysics* physics = GetIPhysics();
    ASSERT_NE(physics, nullptr);
    const int16_t samples[4] = {};
    // The count of 4 matches the samples in this case and the next; it is the single row or column
    // that is refused, since a cell needs two of each.
    EXPECT_EQ(physics->CreateHeightField({1, 4, samples}), nullptr);
    EXPECT_EQ(physics->CreateHeightField({4, 1, samples}), nullptr);
    EXPECT_EQ(physics->CreateHeightField({2, 2, nullptr}), nullptr);
    // Refused by its count before a sample is read.
    EXPECT_EQ(physics->CreateHeightField({1u << 12, 1u << 11, samples}), nullptr);
    // The product is 2 to the 62nd, which in 32 bits wraps to 0. A count taken that way would look
    // small and pass the limit.
    EXPECT_EQ(physics->CreateHeightField({1u << 31, 1u << 31, samples}), nullptr);
    void* smallest = physics->CreateHeightField({2, 2, samples});
    EXPECT_NE(smallest, nullptr);
    physics->ReleaseMesh(smallest);
}

TEST_F(PhysicsQueries3D, WithPhysicsOffTheModuleMakesNoKitMeshesAndCooksNothing)
{
    IPhysics* physics = GetIPhysics();
    ASSERT_NE(physics, nullptr);
    Mesh* ground = MakeGroundMesh();
    objects.push_back(ground);
    std::vector<uint8_t> cooked;
    // Cooked while physics still runs, so the bytes are known to be good when the module refuses
    // them below and takes them again at the end.
    ASSERT_TRUE(CookMeshData(*ground, false, Matrix4x4f(), kCookNoScale, cooked));
    const int16_t samples[4] = {};

    // Until CreatePhysicsWorld the results are only collected, not checked: a failing ASSERT
    // returns from the test, and TearDown would then run without a world.
    DestroyPhysicsWorld();
    // Filled beforehand, so that an empty vector afterwards shows the call cleared it rather than
    // left it alone.
    std::vector<uint8_t> offCooked = {1, 2, 3};
    physics->CookMesh(*ground, false, kRuntimePlatformIPhonePlayer, offCooked);
    std::vector<uint8_t> offData;
    struct Case
    {
        const char* what;
        void* made;
    };
    const Case off[] = {
        {"triangle mesh from bytes", physics->CreateMeshFromBakedData(false, cooked.data(), cooked.size())},
        {"cooked mesh", physics->CreateSharedMesh(*ground, false, Matrix4x4f(), kCookNoScale)},
        {"cooked hull", physics->CreateSharedMesh(*ground, true, Matrix4x4f(), kCookNoScale)},
        {"height field", physics->CreateHeightField({2, 2, samples})},
    };
    const bool offCooks = CookMeshData(*ground, false, Matrix4x4f(), kCookNoScale, offData);
    CreatePhysicsWorld();
    ASSERT_NE(GetPhysicsWorld(), nullptr);
    GetPhysicsManagerPtr()->AwakeAfterLoad(0);
    for (const Case& c : off)
    {
        EXPECT_EQ(c.made, nullptr) << c.what;
        // Expected to be null, which ReleaseMesh has to accept; if a case did make a mesh, this
        // releases it.
        physics->ReleaseMesh(c.made);
    }
    EXPECT_FALSE(offCooks);
    EXPECT_TRUE(offCooked.empty());
    EXPECT_TRUE(log.Empty()) << "nothing to say: physics is off";

    // Running again, the same calls make them.
    void* triangles = physics->CreateMeshFromBakedData(false, cooked.data(), cooked.size());
    // The `physics` pointer from before the world was destroyed is still the one in use: the
    // module outlives the world.
    void* field = physics->CreateHeightField({2, 2, samples});
    EXPECT_NE(triangles, nullptr);
    EXPECT_NE(field, nullptr);
    physics->ReleaseMesh(triangles);
    physics->ReleaseMesh(field);
}

TEST_F(PhysicsQueries3D, CookingForAPlatformLeavesTheCookerAsItWas)
{
    IPhysics* physics = GetIPhysics();
    ASSERT_NE(physics, nullptr);
    ASSERT_NE(GetKitCooking(), nullptr);
    // Copied by value, so that cooking can't change what the later values are compared with.
    const physicskit::CookingParams before = physicskit::GetCookingParams(*GetKitCooking());
    EXPECT_EQ(before.targetPlatform, physicskit::CookingPlatform::kArm);
    Mesh* ground = MakeGroundMesh();
    Mesh* quads = MakeGroundMesh(kPrimitiveQuads);
    objects.push_back(ground);
    objects.push_back(quads);
    // The ground cooks and the quads are refused, so the parameters are checked after a success
    // and after a failure.
    for (Mesh* mesh : {ground, quads})
    {
        std::vector<uint8_t> cooked;
        physics->CookMesh(*mesh, false, 0, cooked);
        EXPECT_EQ(cooked.empty(), mesh == quads);
        // Read again after each cook: a target platform set for the cook and not put back would
        // show here.
        const physicskit::CookingParams& after = physicskit::GetCookingParams(*GetKitCooking());
        EXPECT_EQ(after.targetPlatform, physicskit::CookingPlatform::kArm);
        EXPECT_EQ(after.skinWidth, before.skinWidth);
    }
}
