// The raycast-result order, the graphic raycaster over overlay, camera
// and world-space canvases, and the physics raycasters, with distances
// and orders worked by hand.
#include <gtest/gtest.h>

#include <climits>

#include "scripts/ui/PhysicsRaycaster.h"
#include "tests/scripts/ui/EventTestScene.h"

namespace KovexEngine::UI::Testing
{
namespace
{
// Checks which objects a pointer hits and in which order, from the bare comparison of two results
// up to casts through whole scenes. Raycasters register when they become enabled,
// EventSystem::RaycastAll collects the hits of the registered ones and sorts them, and the tests
// compare the resulting names or distances. The sorting-layer lookup and the physics queries are
// replaceable functions shared by all tests. A test that replaces one puts a plain one back at its
// end, since the replacement may refer to the test's locals.
class FixedRaycaster : public BaseRaycaster
{
public:
    using BaseRaycaster::BaseRaycaster;
    // Adds no hits: the class exists to give the comparer and the registry chosen priorities.
    void Raycast(const PointerEventData&, std::vector<RaycastResult>&) override {}
    EventCamera* eventCamera() const override { return camera; }
    int sortOrderPriority() const override { return sortOrder; }
    int renderOrderPriority() const override { return renderOrder; }
    EventCamera* camera = nullptr;
    int sortOrder = INT_MIN;
    int renderOrder = INT_MIN;
};

class RaycastOrderTest : public EventSceneTest
{
protected:
    std::vector<std::string> Names(const std::vector<RaycastResult>& results)
    {
        std::vector<std::string> names;
        for (const RaycastResult& r : results)
            names.push_back(r.gameObject->name);
        return names;
    }
    // Takes the same path as real input, so the hits come back sorted and from each registered
    // raycaster.
    std::vector<RaycastResult> CastAt(EventSystem& system, Vector2 at)
    {
        PointerEventData data(&system);
        data.position = at;
        std::vector<RaycastResult> results;
        system.RaycastAll(data, results);
        return results;
    }
};

TEST_F(RaycastOrderTest, ComparerAppliesTheRulesInOrder)
{
    UIGameObject& cameras = Add("Cameras");
    EventCamera& shallow = cameras.AddComponent<EventCamera>();
    EventCamera& deep = cameras.AddComponent<EventCamera>();
    shallow.depth = 0;
    deep.depth = 1;
    UIGameObject& raycasters = Add("Raycasters");
    FixedRaycaster& a = raycasters.AddComponent<FixedRaycaster>();
    FixedRaycaster& b = raycasters.AddComponent<FixedRaycaster>();
    // The values run against the IDs: layer 7 becomes -1 and layer 3 becomes 2. Comparing the IDs
    // themselves would give the opposite order.
    EventSystem::sortingLayerValue() = [](int id) { return id == 7 ? -1 : id == 3 ? 2 : 0; };

    struct Case
    {
        const char* what;
        // Run just before the comparison, because the cases share the same two raycasters and
        // cameras.
        std::function<void()> arrange;
        RaycastResult lhs, rhs;
        // -1 when lhs comes first, 1 when rhs does, and 0 for a tie.
        int expected;
    };
    auto result = [](BaseRaycaster* module, int layer, int order, int depth, float distance, float index)
    {
        RaycastResult r;
        r.module = module;
        r.sortingLayer = layer;
        r.sortingOrder = order;
        r.depth = depth;
        r.distance = distance;
        r.index = index;
        return r;
    };
    auto cameras_ = [&](EventCamera* ca, EventCamera* cb, int sa, int sb, int ra, int rb)
    {
        // The parameters are captured by value because they are gone when the returned function
        // runs. The raycasters belong to the test body and may be captured by reference.
        return [&, ca, cb, sa, sb, ra, rb]
        {
            a.camera = ca;
            b.camera = cb;
            a.sortOrder = sa;
            b.sortOrder = sb;
            a.renderOrder = ra;
            b.renderOrder = rb;
        };
    };
    // A case lets later rules point the other way, so that a rule applied too early shows. In the
    // first, b has the higher sort priority, order and depth and the shorter distance, yet a's
    // camera depth of 1 beats 0 and the answer is -1.
    const std::vector<Case> cases = {
        {"the deeper camera wins over a higher sort priority", cameras_(&deep, &shallow, 0, 9, 0, 0),
         result(&a, 0, 0, 0, 9, 0), result(&b, 0, 9, 9, 0, 1), -1},
        {"same camera depth: the higher sort priority", cameras_(&shallow, &shallow, 0, 5, 0, 0),
         result(&a, 0, 9, 9, 0, 0), result(&b, 0, 0, 0, 9, 1), 1},
        {"a missing camera skips the depth rule", cameras_(nullptr, &deep, INT_MIN, INT_MIN, 3, 1),
         result(&a, 0, 0, 0, 0, 1), result(&b, 0, 0, 0, 0, 0), -1},
        {"sorting layers compare by their values, not their ids", cameras_(nullptr, nullptr, 0, 0, 0, 0),
         result(&a, 7, 9, 9, 0, 0), result(&a, 3, 0, 0, 9, 1), 1},
        {"then the sorting order", cameras_(nullptr, nullptr, 0, 0, 0, 0), result(&a, 0, 1, 0, 9, 1),
         result(&a, 0, 0, 9, 0, 0), -1},
        {"then the depth", cameras_(nullptr, nullptr, 0, 0, 0, 0), result(&a, 0, 0, 3, 0, 0), result(&a, 0, 0, 5, 9, 1),
         1},
        {"then the nearer", cameras_(nullptr, nullptr, 0, 0, 0, 0), result(&a, 0, 0, 0, 1, 1),
         result(&a, 0, 0, 0, 2, 0), -1},
        {"then the earlier appended", cameras_(nullptr, nullptr, 0, 0, 0, 0), result(&a, 0, 0, 0, 1, 4),
         result(&a, 0, 0, 0, 1, 2), 1},
        {"nothing separates them", cameras_(nullptr, nullptr, 0, 0, 0, 0), result(&a, 0, 0, 0, 1, 2),
         result(&a, 0, 0, 0, 1, 2), 0},
        {"module rules apply only between raycasters", cameras_(&deep, &shallow, 0, 9, 0, 0), result(&a, 0, 0, 0, 5, 0),
         result(&a, 0, 0, 0, 1, 1), 1},
    };
    for (const Case& c : cases)
    {
        c.arrange();
        EXPECT_EQ(EventSystem::RaycastComparer(c.lhs, c.rhs), c.expected) << c.what;
        // Swapping the sides must flip the sign, as sorting needs a consistent order; a tie stays
        // 0.
        EXPECT_EQ(EventSystem::RaycastComparer(c.rhs, c.lhs), -c.expected) << c.what << " (swapped)";
    }
    // The lookup is shared, so layers go back to comparing by their own IDs for whatever test runs
    // next.
    EventSystem::sortingLayerValue() = [](int id) { return id; };
}

TEST_F(RaycastOrderTest, OverlayCanvasesOrderBySortOrderThenGraphicDepth)
{
    EventSystem& system = MakeEventSystem();
    CanvasView& back = MakeCanvas("Back");
    CanvasView& front = MakeCanvas("Front");
    front.sortingOrder = 5;
    MakeGraphicObject("BackLow", back.gameObject(), {0, 0, 100, 100}, 1);
    MakeGraphicObject("BackHigh", back.gameObject(), {0, 0, 100, 100}, 2);
    MakeGraphicObject("FrontLow", front.gameObject(), {50, 50, 100, 100}, 1);
    MakeGraphicObject("FrontHigh", front.gameObject(), {50, 50, 100, 100}, 2);
    MakeGraphicObject("Elsewhere", front.gameObject(), {300, 300, 10, 10}, 9);

    // The point lies in all four overlapping graphics, 0 to 100 on the back canvas and 50 to 150
    // on the front one, but not in Elsewhere.
    const std::vector<RaycastResult> results = CastAt(system, {60, 60});
    EXPECT_EQ(Names(results), (std::vector<std::string>{"FrontHigh", "FrontLow", "BackHigh", "BackLow"}));
    // Each raycaster appends its hits deepest first, the indices continuing
    // the list's count.
    std::vector<float> indices;
    for (const RaycastResult& r : results)
        indices.push_back(r.index);
    // The back canvas was cast first and took indices 0 and 1, the front one 2 and 3. Sorting then
    // moved the front pair ahead without renumbering them.
    EXPECT_EQ(indices, (std::vector<float>{2, 3, 0, 1}));
    for (const RaycastResult& r : results)
        EXPECT_EQ(r.distance, 0) << "overlay hits have no distance";

    // Just the sort order changes, so the canvases swap places while each keeps its deeper graphic
    // first.
    front.sortingOrder = -1;
    EXPECT_EQ(Names(CastAt(system, {60, 60})),
              (std::vector<std::string>{"BackHigh", "BackLow", "FrontHigh", "FrontLow"}));
    // At (20, 20) the front graphics, which start at 50, are missed.
    EXPECT_EQ(Names(CastAt(system, {20, 20})), (std::vector<std::string>{"BackHigh", "BackLow"}));
}

TEST_F(RaycastOrderTest, CameraCanvasesOrderByCameraDepthBeforeEverythingElse)
{
    EventSystem& system = MakeEventSystem();
    UIGameObject& nearCameraObject = Add("NearCamera");
    nearCameraObject.position = {0, 0, -10};
    EventCamera& nearCamera = nearCameraObject.AddComponent<EventCamera>();
    UIGameObject& farCameraObject = Add("FarCamera");
    farCameraObject.position = {0, 0, -10};
    EventCamera& farCamera = farCameraObject.AddComponent<EventCamera>();
    // Both cameras stand at the same place, so this depth alone puts FarGraphic before
    // NearGraphic, against the other canvas's higher sorting order and graphic depth.
    farCamera.depth = 3;

    CanvasView& overlay = MakeCanvas("Overlay");
    overlay.sortingOrder = 100;
    CanvasView& first = MakeCanvas("First", RenderMode::ScreenSpaceCamera, &nearCamera);
    first.sortingOrder = 50;
    CanvasView& second = MakeCanvas("Second", RenderMode::ScreenSpaceCamera, &farCamera);
    // Overlay rects are in screen pixels, and this one surrounds the centre (320, 240). The camera
    // canvases' rects are in world units around the axis, which the same centre ray follows.
    MakeGraphicObject("OverlayGraphic", overlay.gameObject(), {300, 220, 40, 40});
    MakeGraphicObject("NearGraphic", first.gameObject(), {-1, -1, 2, 2}, 7);
    MakeGraphicObject("FarGraphic", second.gameObject(), {-1, -1, 2, 2}, 1);

    // An overlay canvas has no camera, so only priorities separate it from
    // the camera canvases: its sort order beats their lowest priority.
    EXPECT_EQ(Names(CastAt(system, {320, 240})),
              (std::vector<std::string>{"OverlayGraphic", "FarGraphic", "NearGraphic"}));
}

TEST_F(RaycastOrderTest, WorldCanvasHitsCarryTheirDistanceAndVanishBehindTheCamera)
{
    EventSystem& system = MakeEventSystem();
    UIGameObject& cameraObject = Add("Camera");
    cameraObject.position = {0, 0, -10};
    EventCamera& camera = cameraObject.AddComponent<EventCamera>();
    CanvasView& world = MakeCanvas("World", RenderMode::WorldSpace, &camera);
    UIGameObject& panel = MakeGraphicObject("Panel", world.gameObject(), {-1, -1, 2, 2});

    std::vector<RaycastResult> results = CastAt(system, {320, 240});
    // A fatal check, because the lines below read the first result.
    ASSERT_EQ(results.size(), 1u);
    // The centre ray starts on the near plane (z -9.7) and meets z 0.
    EXPECT_NEAR(results[0].distance, 9.7f, 1e-4f);
    EXPECT_EQ(results[0].module->eventCamera(), &camera);

    // The camera is at z -10 and looks towards greater z, so the panel is now 10 behind it.
    panel.position = {0, 0, -20};
    EXPECT_TRUE(CastAt(system, {320, 240}).empty());
    panel.position = {0, 0, 0};
    EXPECT_TRUE(CastAt(system, {-1, 240}).empty()) << "off the camera's view";
    // The ray through the corner is about 7.7 across and 5.8 up when it reaches the panel's plane,
    // far outside a panel that ends at 1.
    EXPECT_EQ(CastAt(system, {640, 480}).size(), 0u) << "inside the view, outside the panel";

    // At x 480 of 640 the ray leaves the camera at tan(30 deg) * 4/3 * 0.5
    // = 0.3849 across per unit ahead: 3.849 at the panel, 10 ahead.
    panel.rect = {3.84f, -1, 0.1f, 2};
    // The graphic's host holds its own rect, so it has to be changed along with the object's.
    panel.GetComponent<GraphicComponent>()->graphic().host.rect = panel.rect;
    EXPECT_EQ(CastAt(system, {480, 240}).size(), 1u);
    // The ray arrives at x 3.849, inside the strip that started at 3.84 and just left of this one
    // at 3.86. The two strips pin the projection to within 0.02 units.
    panel.rect = {3.86f, -1, 0.1f, 2};
    panel.GetComponent<GraphicComponent>()->graphic().host.rect = panel.rect;
    EXPECT_EQ(CastAt(system, {480, 240}).size(), 0u);
}

TEST_F(RaycastOrderTest, ReversedGraphicsAreSkippedOnlyWhileTheFlagIsSet)
{
    EventSystem& system = MakeEventSystem();
    UIGameObject& cameraObject = Add("Camera");
    cameraObject.position = {0, 0, -10};
    EventCamera& camera = cameraObject.AddComponent<EventCamera>();
    CanvasView& world = MakeCanvas("World", RenderMode::WorldSpace, &camera);
    UIGameObject& panel = MakeGraphicObject("Panel", world.gameObject(), {-50, -50, 100, 100});
    // The panel is centred on the axis and still covers the ray after turning, so its facing is
    // the one reason to skip it.
    panel.rotation = {0, 1, 0, 0}; // half a turn about y

    EXPECT_TRUE(CastAt(system, {320, 240}).empty());
    world.gameObject().GetComponent<GraphicRaycaster>()->ignoreReversedGraphics = false;
    std::vector<RaycastResult> results = CastAt(system, {320, 240});
    ASSERT_EQ(results.size(), 1u);
    EXPECT_NEAR(results[0].distance, 9.7f, 1e-4f);
}

TEST_F(RaycastOrderTest, GraphicsThatAreNotTargetsOrNotPlacedAreNeverHit)
{
    EventSystem& system = MakeEventSystem();
    CanvasView& canvas = MakeCanvas("Canvas");
    UIGameObject& quiet = MakeGraphicObject("Quiet", canvas.gameObject(), {0, 0, 100, 100});
    quiet.GetComponent<GraphicComponent>()->graphic().set_raycastTarget(false);
    // A depth of -1 marks a graphic that has not been given a place in the canvas's drawing order.
    MakeGraphicObject("Unplaced", canvas.gameObject(), {0, 0, 100, 100}, -1);
    UIGameObject& hidden = MakeGraphicObject("Hidden", canvas.gameObject(), {0, 0, 100, 100});
    hidden.SetActive(false);
    MakeGraphicObject("Seen", canvas.gameObject(), {0, 0, 100, 100});
    EXPECT_EQ(Names(CastAt(system, {10, 10})), (std::vector<std::string>{"Seen"}));
    canvas.gameObject().GetComponent<GraphicRaycaster>()->set_enabled(false);
    EXPECT_TRUE(CastAt(system, {10, 10}).empty()) << "a disabled raycaster leaves the registry";
}

TEST_F(RaycastOrderTest, BlockingCollidersHideTheCanvasBehindThem)
{
    EventSystem& system = MakeEventSystem();
    UIGameObject& cameraObject = Add("Camera");
    cameraObject.position = {0, 0, -10};
    EventCamera& camera = cameraObject.AddComponent<EventCamera>();
    CanvasView& world = MakeCanvas("World", RenderMode::WorldSpace, &camera);
    MakeGraphicObject("Panel", world.gameObject(), {-50, -50, 100, 100});
    GraphicRaycaster& raycaster = *world.gameObject().GetComponent<GraphicRaycaster>();

    float askedLength = 0;
    int askedMask = 0;
    // Reports a collider at distance 5, nearer than the panel at 9.7, and notes what the raycaster
    // asked for.
    PhysicsQueries::current().raycast3D = [&](const Ray&, float length, int mask, PhysicsHit& hit)
    {
        askedLength = length;
        askedMask = mask;
        hit.distance = 5;
        return true;
    };
    raycaster.blockingMask = 1 << 4;
    // Just the 3D query is replaced with one that hits, so TwoD finds no blocker and the panel
    // remains. ThreeD and All both ask the 3D query and lose the panel.
    const std::vector<std::pair<BlockingObjects, size_t>> cases = {{BlockingObjects::None, 1},
                                                                   {BlockingObjects::TwoD, 1},
                                                                   {BlockingObjects::ThreeD, 0},
                                                                   {BlockingObjects::All, 0}};
    for (auto [blocking, hits] : cases)
    {
        raycaster.blockingObjects = blocking;
        EXPECT_EQ(CastAt(system, {320, 240}).size(), hits) << static_cast<int>(blocking);
    }
    // The ray begins on the near plane, 0.3 ahead of the camera, so its length is 1000 - 0.3 =
    // 999.7.
    EXPECT_NEAR(askedLength, 999.7f, 1e-3f);
    EXPECT_EQ(askedMask, 1 << 4);
    // The replaced query refers to locals of this test and must not be called after they are gone.
    PhysicsQueries::current() = PhysicsQueries{};
}

TEST_F(RaycastOrderTest, OverlayCanvasesNeverAskTheBlockingColliders)
{
    EventSystem& system = MakeEventSystem();
    CanvasView& canvas = MakeCanvas("Canvas");
    MakeGraphicObject("Panel", canvas.gameObject(), {0, 0, 100, 100});
    canvas.gameObject().GetComponent<GraphicRaycaster>()->blockingObjects = BlockingObjects::All;
    int asked = 0;
    // The comma counts the call and then reports a hit. If either query were asked, it would both
    // raise the count and hide the panel.
    PhysicsQueries::current().raycast3D = [&](const Ray&, float, int, PhysicsHit&) { return ++asked, true; };
    PhysicsQueries::current().raycast2D = [&](Vector2, Vector2, float, int, PhysicsHit&) { return ++asked, true; };
    EXPECT_EQ(CastAt(system, {10, 10}).size(), 1u);
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(canvas.gameObject().GetComponent<GraphicRaycaster>()->sortOrderPriority(), 0);
    canvas.renderMode = RenderMode::WorldSpace;
    // The same canvas loses its sort priority when it is no longer an overlay, dropping to the
    // lowest value. The priority is read from the canvas at the time of the call.
    EXPECT_EQ(canvas.gameObject().GetComponent<GraphicRaycaster>()->sortOrderPriority(), INT_MIN);
    PhysicsQueries::current() = PhysicsQueries{};
}

TEST_F(RaycastOrderTest, PhysicsHitsComeNearestFirstAndAfterAHigherPriorityCanvas)
{
    EventSystem& system = MakeEventSystem();
    UIGameObject& cameraObject = Add("Camera");
    EventCamera& camera = cameraObject.AddComponent<EventCamera>();
    camera.cullingMask = 0b0110;
    PhysicsRaycaster& physics = cameraObject.AddComponent<PhysicsRaycaster>();
    physics.set_eventMask(0b0011);
    UIGameObject& farCube = Add("FarCube");
    UIGameObject& nearCube = Add("NearCube");
    int askedMask = 0;
    PhysicsQueries::current().raycastAll3D = [&](const Ray&, float, int mask)
    {
        askedMask = mask;
        // The farther cube is returned first on purpose: the expected order has to come from the
        // distances, 3 before 7, not from the query.
        return std::vector<PhysicsHit>{{&farCube, 7}, {&nearCube, 3}};
    };
    CanvasView& canvas = MakeCanvas("Canvas");
    MakeGraphicObject("Hud", canvas.gameObject(), {0, 0, 100, 100});

    EXPECT_EQ(Names(CastAt(system, {10, 10})), (std::vector<std::string>{"Hud", "NearCube", "FarCube"}));
    // Both masks have to allow a layer: 0110 and 0011 share just the bit 0010.
    EXPECT_EQ(askedMask, 0b0010) << "the camera's culling mask and the event mask";
    EXPECT_EQ(physics.depth(), 0);
    PhysicsQueries::current() = PhysicsQueries{};
}

TEST_F(RaycastOrderTest, PhysicsRaycasterWithoutACameraUsesTheMainCameraOrNothing)
{
    UIGameObject& holder = Add("Holder");
    PhysicsRaycaster& physics = holder.AddComponent<PhysicsRaycaster>();
    EXPECT_EQ(physics.eventCamera(), nullptr);
    // With no camera to supply a culling mask, the result has all bits set.
    EXPECT_EQ(physics.finalEventMask(), -1);
    EXPECT_EQ(physics.depth(), 16777215);
    int asked = 0;
    PhysicsQueries::current().raycastAll3D = [&](const Ray&, float, int) { return ++asked, std::vector<PhysicsHit>{}; };
    EventSystem& system = MakeEventSystem();
    CastAt(system, {1, 1});
    // The cast ran with the raycaster registered, but without a camera there is no ray, so the
    // physics query is never reached.
    EXPECT_EQ(asked, 0);

    UIGameObject& mainObject = Add("Main");
    EventCamera& main = mainObject.AddComponent<EventCamera>();
    main.depth = 2;
    EventCamera::main() = &main;
    // The raycaster was created before this camera existed, so it cannot have settled on having
    // none: the main camera is looked up when needed.
    EXPECT_EQ(physics.eventCamera(), &main);
    EXPECT_EQ(physics.depth(), 2);
    CastAt(system, {1, 1});
    EXPECT_EQ(asked, 1);
    PhysicsQueries::current() = PhysicsQueries{};
}

TEST_F(RaycastOrderTest, TwoDimensionalHitsTakeTheirSpriteSortingAndBodyDistance)
{
    EventSystem& system = MakeEventSystem();
    UIGameObject& cameraObject = Add("Camera");
    cameraObject.position = {0, 0, -10};
    cameraObject.AddComponent<EventCamera>();
    cameraObject.AddComponent<Physics2DRaycaster>();
    UIGameObject& sprite = Add("Sprite");
    UIGameObject& plain = Add("Plain");
    // The hits carry no distance of their own, so the distances checked below have to come from
    // the body positions and the camera.
    PhysicsQueries::current().raycastAll2D = [&](Vector2, Vector2, float, int)
    {
        PhysicsHit front{&plain};
        // Across by 3 and up by 4 at the camera's own z makes 5.
        front.bodyPosition = {3, 4, -10}; // 5 from the camera
        PhysicsHit back{&sprite};
        back.bodyPosition = {0, 0, 0}; // 10 from the camera
        back.hasSpriteRenderer = true;
        // The plain hit keeps the default order, so the sprite's 2 puts it first although it is
        // twice as far away.
        back.sortingOrder = 2;
        return std::vector<PhysicsHit>{front, back};
    };
    const std::vector<RaycastResult> results = CastAt(system, {320, 240});
    ASSERT_EQ(Names(results), (std::vector<std::string>{"Sprite", "Plain"})) << "sorting order before distance";
    EXPECT_FLOAT_EQ(results[0].distance, 10);
    EXPECT_FLOAT_EQ(results[1].distance, 5);
    PhysicsQueries::current() = PhysicsQueries{};
}

TEST_F(RaycastOrderTest, RegistryKeepsOneEntryPerRaycaster)
{
    // The registry is shared, so the test compares against the count at its start rather than
    // against 0.
    const size_t before = RaycasterManager::GetRaycasters().size();
    UIGameObject& holder = Add("Holder");
    FixedRaycaster& raycaster = holder.AddComponent<FixedRaycaster>();
    // Adding the component has already registered it. This second entry must be ignored, or the
    // count would rise by 2.
    RaycasterManager::AddRaycaster(&raycaster);
    EXPECT_EQ(RaycasterManager::GetRaycasters().size(), before + 1);
    raycaster.set_enabled(false);
    // Disabling has already taken the raycaster out, so this removal finds nothing and must leave
    // the other entries as they are.
    RaycasterManager::RemoveRaycasters(&raycaster);
    EXPECT_EQ(RaycasterManager::GetRaycasters().size(), before);
}
}
}
