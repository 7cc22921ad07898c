/*
 * Exercises cloth from its setters to its simulated vertices, and the capsule scaling its
 * colliders need. Most cloth tests follow one path: make a sheet mesh, give it to the renderer
 * state, initialise the cloth, change its coefficients, and then run frames that feed in the rest
 * pose, simulate and read the result back. The coefficients exist only after a first
 * initialisation, so tests that pin particles initialise twice. The cloth scene belongs to the
 * physics world and is shared, which is why the fixture releases its cloth after each test.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Modules/EngineModuleInterfaces.h"
#include "Runtime/Core/Modules/PhysicsModuleInterface.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Physics/Dynamics/CapsuleGeometry.h"
#include "Runtime/Physics/Dynamics/Cloth.h"
#include "Runtime/Physics/Dynamics/ClothColliders.h"
#include "Runtime/Physics/Dynamics/PhysicsKitGlue.h"
#include "Runtime/Physics/Dynamics/PhysicsWorld.h"
#include "Runtime/Renderers/Skinning.h"
#include "tests/Runtime/Physics/Dynamics/PhysicsTestSupport.h"
#include "tests/support/GfxDevice/RecordingGfxDevice.h"
#include "tests/support/Log/LogCapture.h"

namespace
{
// Five points a side give 25 vertices, 4 x 4 = 16 cells and 32 triangles on a sheet 1 unit wide.
constexpr int kClothSide = 5;
constexpr float kClothFrame = 1.0f / 60.0f;

// A flat 5 x 5 sheet in the x-z plane, 0.25 apart, with its triangles and
// the extra ones given.
Mesh* MakeSheetMesh(const std::vector<uint32_t>& extraTriangles = {})
{
    auto* mesh = dynamic_cast<Mesh*>(Object::Produce(kClassMesh, 0, MemLabel::BaseObject, kCreateObjectDefault));
    mesh->Reset();
    mesh->SetName("sheet");
    std::vector<Vector3f> points;
    for (int z = 0; z < kClothSide; ++z)
        for (int x = 0; x < kClothSide; ++x)
            points.emplace_back(0.25f * float(x), 0.0f, 0.25f * float(z));
    // The extra triangles come first, so a degenerate one sits ahead of the good ones in the index
    // buffer.
    std::vector<uint32_t> triangles = extraTriangles;
    for (int z = 0; z + 1 < kClothSide; ++z)
        for (int x = 0; x + 1 < kClothSide; ++x)
        {
            // The first cell has a = 0, b = 1, c = 5 and d = 6, which gives the triangles (0, 5,
            // 1) and (1, 5, 6). The loops stop one short of the side, so b, c and d stay inside
            // the grid.
            const uint32_t a = uint32_t(z * kClothSide + x), b = a + 1, c = a + kClothSide, d = c + 1;
            triangles.insert(triangles.end(), {a, c, b, b, c, d});
        }
    mesh->SetVertices(points.data(), uint32_t(points.size()));
    mesh->SetIndices(triangles.data(), uint32_t(triangles.size()), 0, kPrimitiveTriangles, 0);
    return mesh;
}

// Holds one cloth together with the renderer state, mesh and root it works from. A test fills in
// the mesh itself and hands the renderer to the cloth before it initialises.
class ClothTests3D : public ::testing::Test
{
protected:
    LogCapture log;
    void SetUp() override
    {
        log.Clear();
        root = MakeBox("ClothRoot", Vector3f(0, 0, 0), Vector3f(1, 1, 1), false);
        renderer.ownTransform = root.transform;
    }
    void TearDown() override
    {
        // The kit's cloth is let go while the root and the mesh it was built from still exist.
        cloth.ReleaseCloth();
        DestroyBody(root);
        // Tests that need no sheet leave the mesh null.
        if (mesh != nullptr)
            DestroySingleObject(mesh);
    }

    // One frame as the cloth step runs it, fed the rest pose as skinned
    // through the physics module, as the renderer's skinning feeds it.
    std::vector<Vector3f> Frame()
    {
        std::vector<Vector3f> vertices = RestPose();
        // With the last argument false the update leaves the vertices as they are. The cloth keeps
        // their address, and the read-back below writes the simulated positions there, so the
        // vector must neither move nor be resized until then.
        GetIPhysics()->UpdateSkinnedCloth(cloth, reinterpret_cast<uint8_t*>(vertices.data()), nullptr, sizeof(Vector3f),
                                          false);
        GetClothScene().Simulate(kClothFrame);
        cloth.ReadBackCloth();
        return vertices;
    }
    // Makes a fresh copy on each call, so that positions written back in one frame are never fed
    // in as the skinned pose of the next.
    std::vector<Vector3f> RestPose() const
    {
        std::vector<Vector3f> vertices(mesh->GetVertexCount());
        mesh->GetVertices(vertices.data());
        return vertices;
    }

    PhysicsBox root;
    SkinnedMeshState renderer;
    Mesh* mesh = nullptr;
    // Declared after the renderer it points to, and therefore destroyed before it.
    Cloth cloth;
};
} // namespace

TEST_F(ClothTests3D, SettersReportAndClampOutOfRangeValues)
{
    // One bad value for one setter: the single message it must log and the value the getter must
    // return afterwards. Lambdas without captures convert to the plain function pointers used
    // here.
    struct Case
    {
        const char* name;
        void (*set)(Cloth&);
        float (*get)(const Cloth&);
        const char* message;
        float stored;
    };
    // Values beyond a bound end up on it: 1.5 becomes 1, -1 becomes 0, and a solver frequency of 0
    // becomes 1. A stretching stiffness of 0 is reported as well, but reads back as 0.
    const Case cases[] = {
        {"stretching 0", [](Cloth& c) { c.SetStretchingStiffness(0); },
         [](const Cloth& c) { return c.GetStretchingStiffness(); }, "value must be greater than 0", 0.0f},
        {"stretching 1.5", [](Cloth& c) { c.SetStretchingStiffness(1.5f); },
         [](const Cloth& c) { return c.GetStretchingStiffness(); }, "value must be smaller than or equal to 1", 1.0f},
        {"bending -1", [](Cloth& c) { c.SetBendingStiffness(-1); },
         [](const Cloth& c) { return c.GetBendingStiffness(); }, "value must be greater than or equal to 0", 0.0f},
        {"friction 2", [](Cloth& c) { c.SetFriction(2); }, [](const Cloth& c) { return c.GetFriction(); },
         "value must be smaller than or equal to 1", 1.0f},
        {"sleep -1", [](Cloth& c) { c.SetSleepThreshold(-1); }, [](const Cloth& c) { return c.GetSleepThreshold(); },
         "value must be greater than or equal to 0", 0.0f},
        {"solver frequency 0", [](Cloth& c) { c.SetSolverFrequency(0); },
         [](const Cloth& c) { return float(c.GetSolverFrequency()); }, "value must be greater than or equal to 1",
         1.0f},
    };
    for (const Case& c : cases)
    {
        // A clean log and a new cloth for each case, since the check expects exactly one message.
        log.Clear();
        Cloth subject;
        c.set(subject);
        EXPECT_EQ(log.Messages(), std::vector<std::string>{c.message}) << c.name;
        EXPECT_EQ(c.get(subject), c.stored) << c.name;
    }
}

TEST_F(ClothTests3D, SettersWithOnlyALowerBoundTakeAnyLargerValue)
{
    const float infinity = std::numeric_limits<float>::infinity();
    // A large value, the largest finite float and infinity: each must be stored unchanged and
    // without a message, so a lower-bound check must not refuse infinity.
    for (float value : {1e30f, 3.4028235e38f, infinity})
    {
        log.Clear();
        Cloth subject;
        subject.SetSleepThreshold(value);
        subject.SetCollisionMassScale(value);
        EXPECT_TRUE(log.Messages().empty()) << value;
        EXPECT_EQ(subject.GetSleepThreshold(), value);
        EXPECT_EQ(subject.GetCollisionMassScale(), value);
    }
}

TEST_F(ClothTests3D, InitialisationRefusesMissingRendererAndAllFixedParticles)
{
    Cloth alone;
    alone.InitCloth();
    EXPECT_EQ(log.Messages(),
              std::vector<std::string>{"Cannot initialize Cloth: Missing SkinnedMeshRenderer component"});

    mesh = MakeSheetMesh();
    renderer.mesh = mesh;
    cloth.SetRenderer(&renderer);
    cloth.InitCloth();
    // The first initialisation succeeds and fills one coefficient per vertex, 25 in all. Only then
    // is there something to pin.
    ASSERT_NE(cloth.GetKitCloth(), nullptr);
    EXPECT_TRUE(renderer.hasCloth);
    ASSERT_EQ(cloth.GetCoefficients().size(), size_t(kClothSide * kClothSide));
    // A maximum distance of 0 fixes a particle to the skinned pose. With all 25 fixed there is
    // nothing left to simulate.
    for (ClothConstrainCoefficients& c : cloth.GetCoefficients())
        c.maxDistance = 0;
    log.Clear();
    cloth.InitCloth();
    EXPECT_EQ(log.Messages(),
              std::vector<std::string>{"All cloth particles are fixed so the Cloth component is not initialized"});
    // The refusal also drops the kit cloth that the first initialisation had made.
    EXPECT_EQ(cloth.GetKitCloth(), nullptr);
}

TEST_F(ClothTests3D, DegenerateTrianglesAreDroppedBeforeCooking)
{
    // The triangle (0, 0, 1) names one vertex twice and so has no area.
    mesh = MakeSheetMesh({0, 0, 1});
    renderer.mesh = mesh;
    cloth.SetRenderer(&renderer);
    cloth.InitCloth();
    ASSERT_NE(cloth.GetKitCloth(), nullptr);
    const std::vector<uint16_t>& triangles = cloth.GetTriangles();
    // Two triangles in each of 16 cells with three indices each make 96. The mesh held 99, so
    // exactly the added triangle is gone.
    EXPECT_EQ(triangles.size(), size_t(2 * 16 * 3));
    // The right count alone would not show that the right triangle went, so each one is checked
    // for three different corners.
    for (size_t t = 0; t < triangles.size(); t += 3)
        EXPECT_TRUE(triangles[t] != triangles[t + 1] && triangles[t + 1] != triangles[t + 2] &&
                    triangles[t] != triangles[t + 2]);
}

TEST_F(ClothTests3D, PinnedRowHangsAndWritesBackIntoTheRenderersVertices)
{
    mesh = MakeSheetMesh();
    renderer.mesh = mesh;
    cloth.SetRenderer(&renderer);
    // This pass only creates the coefficients. The pinned row takes effect with the second one,
    // after which the cloth reports fixed particles.
    cloth.InitCloth();
    for (int x = 0; x < kClothSide; ++x)
        cloth.GetCoefficients()[size_t(x)].maxDistance = 0; // the row z = 0 stays with the skinned pose
    cloth.InitCloth();
    ASSERT_NE(cloth.GetKitCloth(), nullptr);
    EXPECT_TRUE(cloth.HasFixedParticles());
    cloth.SetDamping(0.1f);
    std::vector<Vector3f> vertices;
    // At 60 frames a second this is four seconds, time enough for the damped sheet to swing down
    // and settle.
    for (int frame = 0; frame < 240; ++frame)
        vertices = Frame();
    for (int x = 0; x < kClothSide; ++x)
        EXPECT_NEAR(vertices[size_t(x)].y, 0.0f, 1e-4f);
    // The sheet is 1 long from the pinned row to the last one, so its free edge hangs near y = -1.
    // The box then spans roughly 0 to -1 with its centre near -0.5, and both limits leave room for
    // movement.
    EXPECT_LT(vertices.back().y, -0.8f);
    EXPECT_LT(cloth.GetBounds().m_Center.y, -0.3f);
}

TEST_F(ClothTests3D, AnUpdateThatAsksForItWritesTheSimulatedVerticesBackAtOnce)
{
    mesh = MakeSheetMesh();
    renderer.mesh = mesh;
    cloth.SetRenderer(&renderer);
    cloth.InitCloth();
    // Only corner 0 is held. The last vertex, in the opposite corner, is free to fall.
    cloth.GetCoefficients()[0].maxDistance = 0;
    cloth.InitCloth();
    for (int frame = 0; frame < 30; ++frame)
        Frame();
    // No simulation runs between the two updates. The false case comes back with the untouched
    // rest pose, and the true case with the positions that the 30 frames had already reached.
    for (const bool writeBack : {false, true})
    {
        std::vector<Vector3f> vertices = RestPose();
        GetIPhysics()->UpdateSkinnedCloth(cloth, reinterpret_cast<uint8_t*>(vertices.data()), nullptr, sizeof(Vector3f),
                                          writeBack);
        if (writeBack)
            EXPECT_LT(vertices.back().y, -0.1f) << "the fallen corner, written back";
        else
            EXPECT_EQ(vertices.back().y, 0.0f) << "left for the cloth step";
    }
}

TEST_F(ClothTests3D, TheClothStepHandsTheSimulatedVerticesToTheRenderersBuffer)
{
    // The test installs a device of its own and sets none when it ends, so it must not start with
    // another one in place.
    ASSERT_FALSE(IsGfxDevice());
    RecordingGfxDevice device;
    // Takes the device out again on each way out, including a failed ASSERT, which returns early.
    // Being declared after the device, it is destroyed first, so the global pointer never outlives
    // what it points to.
    struct Current
    {
        explicit Current(GfxDevice& current) { SetGfxDevice(&current); }
        ~Current() { SetGfxDevice(nullptr); }
    } current(device);
    mesh = MakeSheetMesh();
    renderer.mesh = mesh;
    cloth.SetRenderer(&renderer);
    cloth.InitCloth();
    for (int x = 0; x < kClothSide; ++x)
        cloth.GetCoefficients()[size_t(x)].maxDistance = 0;
    cloth.InitCloth();
    ASSERT_TRUE(renderer.hasCloth);
    // The cloth step finds its renderers through this global list. No renderer component exists
    // here to register itself, so the test adds the bare state.
    GetSkinnedMeshList().push_back(&renderer);
    for (int frame = 0; frame < 30; ++frame)
        ClothStep();
    // The list would otherwise keep a pointer to a fixture member after the test.
    GetSkinnedMeshList().clear();
    // The cloth scene steps through the job dispatcher with its own completion task.
    ASSERT_NE(GetPhysicsWorld()->clothScene, nullptr);
    EXPECT_EQ(GetClothCompletionTask().GetTaskManager(), &GetPhysicsWorld()->clothScene->GetTaskManager());
    // Done with no references left means that no work of the last step is still running when the
    // results are read.
    EXPECT_TRUE(GetClothCompletionTask().IsDone());
    EXPECT_EQ(GetClothCompletionTask().GetReference(), 0);

    ASSERT_NE(renderer.skinnedVertexBuffer, nullptr);
    EXPECT_TRUE(renderer.skinnedVerticesReady);
    const uint32_t stride = sizeof(Vector3f);
    // The buffer holds nothing but positions, packed one after another for the 25 vertices.
    ASSERT_EQ(renderer.cpuSkinnedVertices.size(), size_t(stride) * mesh->GetVertexCount());
    Vector3f corner;
    // The last vertex is copied out of the byte buffer, which avoids reading a Vector3f through a
    // pointer of another type.
    std::memcpy(&corner, renderer.cpuSkinnedVertices.data() + renderer.cpuSkinnedVertices.size() - stride, stride);
    EXPECT_LT(corner.y, -0.1f) << "the free corner fell";
    const std::vector<uint8_t>& drawn = RecordedBufferBytes(renderer.skinnedVertexBuffer);
    // The device's buffer may be larger than the vertices, so only its leading bytes are compared.
    ASSERT_GE(drawn.size(), renderer.cpuSkinnedVertices.size());
    EXPECT_EQ(std::memcmp(drawn.data(), renderer.cpuSkinnedVertices.data(), renderer.cpuSkinnedVertices.size()), 0);
    // The root sits at the origin unscaled: the cloth's box as it is.
    EXPECT_TRUE(renderer.skinnedBoundsValid);
    EXPECT_EQ(renderer.skinnedLocalAABB.m_Center, cloth.GetBounds().m_Center);
    EXPECT_EQ(renderer.skinnedLocalAABB.m_Extent, cloth.GetBounds().m_Extent);
    // The buffer has to be deleted while its device still exists, as the device goes away at the
    // end of this test and the renderer state does not.
    device.DeleteBuffer(renderer.skinnedVertexBuffer);
    renderer.skinnedVertexBuffer = nullptr;
}

TEST_F(ClothTests3D, MotionLimitsKeepParticlesNearTheSkinnedPose)
{
    mesh = MakeSheetMesh();
    renderer.mesh = mesh;
    cloth.SetRenderer(&renderer);
    cloth.InitCloth();
    // Unlike pinning, this needs no second initialisation: the frames that follow already keep to
    // the new limits. Without them a free sheet would fall several units in one second.
    for (ClothConstrainCoefficients& c : cloth.GetCoefficients())
        c.maxDistance = 0.05f;
    std::vector<Vector3f> vertices;
    for (int frame = 0; frame < 60; ++frame)
        vertices = Frame();
    // The rest pose lies at y = 0, so 0.05 is the furthest a particle may sink. The extra 1e-4
    // allows for rounding.
    for (const Vector3f& v : vertices)
        EXPECT_GE(v.y, -0.05f - 1e-4f);
}

TEST_F(ClothTests3D, StepReleasesAnEmptyClothScene)
{
    // Asking for the cloth scene creates it. With no cloth in it, the next step must drop it again
    // instead of simulating nothing.
    GetClothScene();
    ASSERT_NE(GetPhysicsWorld()->clothScene, nullptr);
    ClothStep();
    EXPECT_EQ(GetPhysicsWorld()->clothScene, nullptr);
}

namespace
{
// Colliders named by hand-picked IDs, as a player with sphere and capsule
// collider classes would resolve them.
class TableResolver : public ClothColliderResolver
{
public:
    struct Sphere
    {
        int32_t id;
        const Transform* transform;
        // The geometry is in the transform's local space. Position, rotation and scale are applied
        // by the cloth, not by the resolver.
        SphereColliderGeometry geometry;
    };
    struct Capsule
    {
        int32_t id;
        const Transform* transform;
        // Listed as centre, radius, height and axis, where axis 1 is y.
        CapsuleColliderGeometry geometry;
    };
    bool ResolveSphereCollider(int32_t id, const Transform*& transform, SphereColliderGeometry& sphere) const override
    {
        return Find(spheres, id, transform, sphere);
    }
    bool ResolveCapsuleCollider(int32_t id, const Transform*& transform,
                                CapsuleColliderGeometry& capsule) const override
    {
        return Find(capsules, id, transform, capsule);
    }
    // Returns the first entry with the ID. When there is none it returns false and leaves both
    // outputs untouched, so callers must check the result before using them.
    template <class Entry, class Geometry>
    static bool Find(const std::vector<Entry>& list, int32_t id, const Transform*& transform, Geometry& geometry)
    {
        for (const Entry& entry : list)
            if (entry.id == id)
            {
                transform = entry.transform;
                geometry = entry.geometry;
                return true;
            }
        return false;
    }
    std::vector<Sphere> spheres;
    std::vector<Capsule> capsules;
};

// The label is added to failure messages, as several spheres are checked with the same code.
void ExpectSphere(const physicskit::ClothSphere& sphere, Vector3f centre, float radius, const char* what)
{
    EXPECT_NEAR(sphere.centre.x, centre.x, 1e-5f) << what;
    EXPECT_NEAR(sphere.centre.y, centre.y, 1e-5f) << what;
    EXPECT_NEAR(sphere.centre.z, centre.z, 1e-5f) << what;
    EXPECT_NEAR(sphere.radius, radius, 1e-6f) << what;
}
} // namespace

TEST_F(ClothTests3D, IDsThatNameNoSphereOrCapsuleColliderGiveNoCollisionShapes)
{
    // This player registers no sphere or capsule collider class: no ID,
    // whatever object it names, resolves to one.
    mesh = MakeSheetMesh();
    renderer.mesh = mesh;
    cloth.SetRenderer(&renderer);
    // IDs of live objects that are neither sphere nor capsule colliders. The lists below mix them
    // with 0 and with made-up numbers.
    const int32_t box = root.collider->GetInstanceID(), gameObject = root.gameObject->GetInstanceID();
    cloth.SetSphereColliders({box, gameObject, 0, 987654});
    cloth.SetSpherePairs({{box, gameObject}, {0, box}, {987654, 987655}});
    cloth.SetCapsuleColliders({box, root.transform->GetInstanceID(), 0});
    cloth.InitCloth();
    ASSERT_NE(cloth.GetKitCloth(), nullptr);
    // A frame also runs the per-update pass over the colliders, which must find nothing either.
    Frame();
    EXPECT_TRUE(cloth.GetKitCloth()->GetCollisionSpheres().empty());
    EXPECT_TRUE(cloth.GetKitCloth()->GetCollisionCapsules().empty());
}

TEST_F(ClothTests3D, CollisionSetUpListsEachSphereOnceAndJoinsPairsAndCapsules)
{
    // The root at (0, 2, 0) turned a quarter about y: a world offset
    // (x, y, z) from it is (-z, y, x) in its frame.
    root.transform->SetPositionAndRotation(Vector3f(0, 2, 0), Quaternionf(0, 0.70710677f, 0, 0.70710677f));
    PhysicsBox a = MakeBox("A", Vector3f(1, 2, 3), Vector3f(1, 1, 1), false);
    PhysicsBox b = MakeBox("B", Vector3f(0, 2, 1), Vector3f(1, 1, 1), false);
    PhysicsBox c = MakeBox("C", Vector3f(0, 5, 0), Vector3f(1, 1, 1), false);
    // A sphere's radius grows with the largest scale by size, whatever its sign: 0.5 x 3 = 1.5.
    // The centre offset takes the scale of its own axis: 0.1 x 1.
    a.transform->SetLocalScale(Vector3f(1, 2, -3));
    c.transform->SetLocalScale(Vector3f(2, 1, 1));
    TableResolver resolver;
    resolver.spheres = {{1, a.transform, {Vector3f(0.1f, 0, 0), 0.5f}}, {2, b.transform, {Vector3f(0, 0, 0), 0.25f}}};
    // Along y: radius 0.5 x 2 = 1, height 4, cylinder 2.
    resolver.capsules = {{3, c.transform, {Vector3f(0, 0, 0), 0.5f, 4.0f, 1}}};

    mesh = MakeSheetMesh();
    renderer.mesh = mesh;
    cloth.SetRenderer(&renderer);
    cloth.SetColliderResolver(resolver);
    // ID 1 resolves and becomes sphere 0, while the unknown 9 is skipped without taking up an
    // index.
    cloth.SetSphereColliders({1, 9});
    // The same sphere twice and a pair with an unknown side join nothing.
    cloth.SetSpherePairs({{1, 2}, {2, 2}, {9, 1}, {2, 1}});
    // Collider 3 adds its two ends as spheres 2 and 3 and joins them with the pair (2, 3).
    cloth.SetCapsuleColliders({3, 9});
    cloth.InitCloth();
    ASSERT_NE(cloth.GetKitCloth(), nullptr);

    // Sphere B comes in through the pair (1, 2). The pair (2, 1) then reuses both spheres and adds
    // only the join (1, 0), so four spheres and three joins remain.
    const std::vector<physicskit::ClothSphere>& spheres = cloth.GetKitCloth()->GetCollisionSpheres();
    ASSERT_EQ(spheres.size(), 4u);
    // A: (1.1, 2, 3) in the world, radius 0.5 x 3.
    ExpectSphere(spheres[0], Vector3f(-3, 0, 1.1f), 1.5f, "sphere A");
    // B is (0, 0, 1) away from the root in the world, which is (-1, 0, 0) in the root's turned
    // frame.
    ExpectSphere(spheres[1], Vector3f(-1, 0, 0), 0.25f, "sphere B");
    // The capsule's axis turned onto y: its ends at y = 5 -/+ 1 (its x
    // axis points down).
    ExpectSphere(spheres[2], Vector3f(0, 4, 0), 1.0f, "capsule end 0");
    ExpectSphere(spheres[3], Vector3f(0, 2, 0), 1.0f, "capsule end 1");
    using Pair = std::pair<uint32_t, uint32_t>;
    EXPECT_EQ(cloth.GetKitCloth()->GetCollisionCapsules(), (std::vector<Pair>{{0, 1}, {1, 0}, {2, 3}}));

    // Every update follows the colliders.
    a.transform->SetPosition(Vector3f(1, 3, 3));
    Frame();
    ExpectSphere(cloth.GetKitCloth()->GetCollisionSpheres()[0], Vector3f(-3, 1, 1.1f), 1.5f, "sphere A moved");
    EXPECT_EQ(cloth.GetKitCloth()->GetCollisionCapsules().size(), 3u);
    // The fixture destroys only the root, so the test clears away its own boxes.
    DestroyBody(a);
    DestroyBody(b);
    DestroyBody(c);
}

TEST(CapsuleGeometry, ScaledSizeAndCylinderFollowTheAxis)
{
    struct Case
    {
        int direction;
        Vector3f scale;
        // The axis scale stretches the height and the larger of the other two scales the radius.
        // For axis 2 and scale (1, 2, 3) the radius is 2, the height 6 and the cylinder 6 - 2 x 2
        // = 2. For axis 0 the cylinder would be 2 - 6 = -4, so it is held at 1e-5 instead.
        float radius, height, cylinder;
    };
    // Radius 1, height 2.
    const Case cases[] = {
        {0, Vector3f(1, 2, 3), 3.0f, 2.0f, 1e-5f},   {1, Vector3f(1, 2, 3), 3.0f, 4.0f, 1e-5f},
        {2, Vector3f(1, 2, 3), 2.0f, 6.0f, 2.0f},    {2, Vector3f(-1, -2, -3), 2.0f, 6.0f, 2.0f},
        {1, Vector3f(0, 0, 0), 1e-5f, 1e-5f, 1e-5f},
    };
    // Signs do not matter, as the mirrored scale gives the same sizes. A zero scale gives 1e-5 for
    // all three values, never 0.
    for (const Case& c : cases)
    {
        const CapsuleScaledSize size = ScaleCapsule({Vector3f(), 1.0f, 2.0f, c.direction}, c.scale);
        EXPECT_FLOAT_EQ(size.radius, c.radius) << c.direction;
        EXPECT_FLOAT_EQ(size.height, c.height) << c.direction;
        EXPECT_FLOAT_EQ(size.cylinderLength, c.cylinder) << c.direction;
    }
}
