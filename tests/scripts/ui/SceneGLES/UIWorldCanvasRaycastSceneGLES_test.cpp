// A level whose canvases are seen through the engine's main camera (at the
// origin, looking along +z, a 60 degree view over the 240 by 360 screen),
// booted with graphics on llvmpipe, asked through the canvases' graphic
// raycasters. A world-space canvas without a camera of its own, 200 units
// ahead, holds a 40 by 40 image with a Mask and a 100 by 100 image under
// it: at that distance a unit is 180 / (200 tan 30) = 1.5588 pixels, so the
// mask covers 31.2 pixels and the child 77.9 pixels each way of the
// screen's middle (120, 180). A camera-space canvas of that camera, 100
// units ahead, holds a 40 by 40 image in its middle: 20 pixels each way.
// Either canvas's rects are far from the screen's pixel coordinates in the
// world, so only a test through the camera finds what lies under a pointer.
#include <algorithm>
#include <string>
#include <vector>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "Runtime/UI/Canvas.h"
#include "scripts/ui/EngineScene.h"
#include "scripts/ui/EventBinding.h"
#include "scripts/ui/EventCamera.h"
#include "scripts/ui/EventData.h"
#include "scripts/ui/EventSystem.h"
#include "scripts/ui/GraphicRaycaster.h"
#include "scripts/ui/UIObjects.h"
#include "tests/support/UIScene/BootedUILevel.h"
#include "tests/support/UIScene/LevelBuilding.h"
#include "tests/support/UIScene/LevelObjects.h"

namespace KovexEngine::UI
{
namespace
{
using namespace Testing;

constexpr uint16_t kMainCameraTag = 5;

// An image of the size in the middle of its parent.
LevelEntry CentredImage(const char* name, const char* parent, float size, Rgb colour)
{
    LevelEntry image = ColouredImage(name, parent, colour);
    image.componentFields = [size](Kovex::GameObject& gameObject)
    {
        ::UI::RectTransform* rect = RectOf(gameObject);
        rect->SetAnchorMin(Vector2f(0.5f, 0.5f));
        rect->SetAnchorMax(Vector2f(0.5f, 0.5f));
        rect->SetSizeDelta(Vector2f(size, size));
        rect->SetAnchoredPosition(Vector2f(0, 0));
    };
    return image;
}

// A canvas with a graphic raycaster, set up by the fields.
LevelEntry RaycastCanvas(const char* name, std::function<void(Kovex::GameObject&)> fields)
{
    LevelEntry canvas = Entry(name, "KovexEngine.UI", "GraphicRaycaster");
    canvas.components = {"RectTransform", "Canvas"};
    canvas.componentFields = std::move(fields);
    return canvas;
}

std::vector<LevelEntry> Objects()
{
    LevelEntry camera = ClearingCamera({64, 64, 64});
    const auto clearing = camera.componentFields;
    camera.componentFields = [clearing](Kovex::GameObject& gameObject)
    {
        clearing(gameObject);
        gameObject.SetTag(kMainCameraTag);
    };
    LevelEntry world = RaycastCanvas("World Canvas",
                                     [](Kovex::GameObject& gameObject)
                                     {
                                         On<::UI::Canvas>(gameObject)->SetRenderMode(::UI::kWorldSpace);
                                         ::UI::RectTransform* rect = RectOf(gameObject);
                                         rect->SetSizeDelta(Vector2f(100, 100));
                                         rect->SetPosition(Vector3f(0, 0, 200));
                                     });
    LevelEntry inCamera = RaycastCanvas("Camera Canvas",
                                        [](Kovex::GameObject& gameObject)
                                        {
                                            auto* canvas = On<::UI::Canvas>(gameObject);
                                            canvas->SetRenderMode(::UI::kScreenSpaceCamera);
                                            canvas->SetCamera(On<::Camera>(*Named("Camera")));
                                            canvas->SetPlaneDistance(100);
                                        });
    return {camera,
            Entry("EventSystem", "KovexEngine.EventSystems", "EventSystem"),
            Entry("EventSystem", "KovexEngine.EventSystems", "StandaloneInputModule"),
            world,
            CentredImage("World Mask", "World Canvas", 40, {40, 160, 60}),
            Entry("World Mask", "KovexEngine.UI", "Mask"),
            CentredImage("World Child", "World Mask", 100, {230, 200, 40}),
            inCamera,
            CentredImage("Camera Picture", "Camera Canvas", 40, {200, 40, 40})};
}

class UIWorldCanvasRaycastSceneGLESTest : public BootedUILevelTest
{
protected:
    UIWorldCanvasRaycastSceneGLESTest() : BootedUILevelTest({"ui-world-canvas-gles", UIScriptAssemblies(), &Objects}) {}

    static GraphicRaycaster* RaycasterOn(const char* name)
    {
        return GraphicRaycasterOf(Stored<GraphicRaycasterObject>(name));
    }
    // The names of what the raycaster hits at the screen point (pixels,
    // bottom left origin), in its order.
    static std::vector<std::string> HitsAt(GraphicRaycaster& raycaster, Vector2 point)
    {
        PointerEventData pointer(EventSystem::current());
        pointer.position = point;
        std::vector<RaycastResult> results;
        raycaster.Raycast(pointer, results);
        std::vector<std::string> names;
        for (const RaycastResult& result : results)
            names.push_back(result.gameObject->name);
        return names;
    }
    static Camera* EngineCamera()
    {
        return reinterpret_cast<Camera*>(GetOrCreateScriptingWrapper(On<::Camera>(*Named("Camera"))));
    }
};

// Without a camera of its own, the world-space canvas is seen through the
// main camera; the mask under the pointer tests it through that camera
// too, so a point over the child but outside the mask's projected square
// does not reach the child. A camera-space canvas's event camera is the
// engine camera it renders with, and its graphics' rects are tested
// through it. (One test: the player boots once a program.)
TEST_F(UIWorldCanvasRaycastSceneGLESTest, CanvasesAreRaycastThroughTheirEngineCameras)
{
    // The engine places the camera's canvas in front of it after the
    // behaviours' updates of the first frame: the second reads it there.
    Frame();
    Frame();
    {
        SCOPED_TRACE("the world-space canvas");
        GraphicRaycaster* raycaster = RaycasterOn("World Canvas");
        ASSERT_NE(raycaster, nullptr);
        EventCamera* camera = raycaster->eventCamera();
        ASSERT_NE(camera, nullptr) << "the main camera";
        EXPECT_EQ(camera, EventCamera::main());
        EXPECT_EQ(EngineCameraOf(camera), EngineCamera());

        struct Case
        {
            Vector2 point;
            std::vector<std::string> hits;
        };
        const Case cases[] = {
            {{130, 190}, {"World Child", "World Mask"}}, // inside the mask's square
            {{175, 180}, {}},                            // over the child, 55 pixels right: masked
            {{120, 240}, {}},                            // 60 pixels up: masked
            {{220, 180}, {}},                            // beyond the child
        };
        for (const Case& c : cases)
            EXPECT_EQ(HitsAt(*raycaster, c.point), c.hits) << c.point.x << ", " << c.point.y;
    }
    SCOPED_TRACE("the camera-space canvas");
    GraphicRaycaster* raycaster = RaycasterOn("Camera Canvas");
    ASSERT_NE(raycaster, nullptr);
    EventCamera* camera = raycaster->eventCamera();
    ASSERT_NE(camera, nullptr) << "the canvas's camera";
    EXPECT_EQ(EngineCameraOf(camera), EngineCamera());
    EXPECT_EQ(camera->pixelWidth, float(kScreenWidth));
    EXPECT_EQ(camera->pixelHeight, float(kScreenHeight));

    struct Case
    {
        Vector2 point;
        bool hit;
    };
    for (const Case& c :
         {Case{{120, 180}, true}, Case{{137, 195}, true}, Case{{145, 180}, false}, Case{{120, 155}, false}})
    {
        const std::vector<std::string> hits = HitsAt(*raycaster, c.point);
        EXPECT_EQ(std::count(hits.begin(), hits.end(), "Camera Picture"), c.hit ? 1 : 0)
            << c.point.x << ", " << c.point.y;
    }
}
}
}
