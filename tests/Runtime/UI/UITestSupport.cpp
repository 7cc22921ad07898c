/*
 * Puts a test screen and, unless a fixture opts out, a recording device in place of the real ones,
 * and builds canvases, images and materials for the UI tests. A test first makes its objects, then
 * calls Frame, which runs the UI hooks in order and waits for the batch builds, and only then
 * reads batches or calls a drawing hook.
 */
#include "tests/Runtime/UI/UITestSupport.h"

#include <string>

#include "Runtime/Core/Memory/MemoryMacros.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/Objects/Lifecycle/AddComponent.h"
#include "Runtime/Objects/Transform/RectTransform.h"
#include "Runtime/Player/Loop/PlayerLoop.h"
#include "Runtime/UI/UIRegistration.h"
#include "Runtime/UI/UISystem.h"
#include "tests/support/Log/LogCapture.h"

namespace
{
// The comma expression runs the registration during static initialisation, before main and so
// before any test starts; the bool only gives it a place to run.
const bool g_UIClassesAdded = (AddRenderLoopTestClasses(&RegisterUIClasses), true);

class AnyProgram : public GpuProgram
{
};
} // namespace

// Ignores the source and hands out a new empty program, so shaders can load without a compiler.
GpuProgram* UIRecordingDevice::CreateGpuProgram(int, const char*, CreatedGpuProgramData&)
{
    return KOVEX_NEW(AnyProgram, MemLabel::GfxDevice)();
}

// Reads the screen and the device flag as they stand, so a derived fixture must set them before
// calling this.
void UITest::SetUp()
{
    SetScreenManager(&screen);
    if (useRecordingDevice)
    {
        SetGfxDevice(&device);
        SetRealGfxDevice(&device);
    }
}

void UITest::TearDown()
{
    // The base teardown runs while the device and the screen are still set; they are then unset in
    // the reverse order of SetUp.
    RenderLoopTest::TearDown();
    if (useRecordingDevice)
    {
        SetRealGfxDevice(nullptr);
        SetGfxDevice(nullptr);
    }
    SetScreenManager(nullptr);
}

Transform& UITest::TransformOf(Kovex::Component& component)
{
    return *static_cast<Transform*>(component.GetGameObject().GetTransform());
}

UI::Canvas* UITest::MakeCanvas(UI::RenderMode mode, Transform* parent)
{
    Kovex::GameObject* gameObject = CreateGameObject("Canvas", {"RectTransform"});
    // Children go with their root.
    if (parent == nullptr)
        made.push_back(gameObject);
    else
        static_cast<Transform*>(gameObject->GetTransform())->SetParent(parent, kLocalPositionStays);
    auto* canvas = static_cast<UI::Canvas*>(AddComponent(*gameObject, UI::Canvas::kClassID, nullptr, nullptr));
    // As loaded: the mode is there before the canvas joins the UI system.
    canvas->SetEnabled(false);
    canvas->SetRenderMode(mode);
    canvas->SetEnabled(true);
    // Brings the rect up to date at once, so a test can read it without running a frame.
    UI::Canvas::UpdateCanvasRectTransform(*canvas, true);
    return canvas;
}

Mesh* UITest::MakeQuadMesh(const Rectf& rect, const ColorRGBAf& vertexColour)
{
    const float x0 = rect.x, y0 = rect.y, x1 = rect.x + rect.width, y1 = rect.y + rect.height;
    const std::vector<Vector3f> positions{{x0, y0, 0}, {x1, y0, 0}, {x1, y1, 0}, {x0, y1, 0}};
    const std::vector<float> uvs{0, 0, 1, 0, 1, 1, 0, 1};
    // The corners run counter-clockwise from the lower left, and both triangles share the diagonal
    // 0-2. Rectf(10, -120, 100, 100) spans x 10 to 110 and y -120 to -20.
    Mesh* mesh = MakeMesh(positions, {0, 1, 2, 0, 2, 3}, nullptr, &uvs);
    const std::vector<ColorRGBA32> colours(4, vertexColour.ToColorRGBA32());
    mesh->SetColors32(colours.data(), uint32_t(colours.size()));
    return mesh;
}

UI::CanvasRenderer* UITest::MakeImage(Transform& parent, const Rectf& rect, Kovex::Material* material, Texture* texture,
                                      const ColorRGBAf& vertexColour)
{
    Kovex::GameObject* gameObject = CreateGameObject("Image", {"RectTransform", "CanvasRenderer"});
    auto* transform = static_cast<Transform*>(gameObject->GetTransform());
    transform->SetParent(&parent, kLocalPositionStays);
    if (UI::RectTransform* rectTransform = AsRectTransform(transform))
    {
        // Both anchors at the parent's centre and no offset, so the mesh coordinates count from
        // there.
        rectTransform->SetAnchorMin(Vector2f(0.5f, 0.5f));
        rectTransform->SetAnchorMax(Vector2f(0.5f, 0.5f));
        rectTransform->SetAnchoredPosition(Vector2f(0, 0));
    }
    auto* renderer =
        static_cast<UI::CanvasRenderer*>(gameObject->QueryComponentExactClassID(UI::CanvasRenderer::kClassID));
    renderer->SetMesh(MakeQuadMesh(rect, vertexColour));
    // The slot count comes first, so that slot 0 exists when the material is set.
    renderer->SetMaterialCount(1);
    renderer->SetMaterial(material, 0);
    renderer->SetTexture(texture);
    return renderer;
}

Kovex::Material* UITest::MakeUIMaterial(const char* name)
{
    const std::string text = std::string("Shader \"") + name +
                             "\" {\nSubShader {\n Tags { \"Queue\" = \"Transparent\" }\n Pass {\n"
                             "  Program \"vp\" { SubProgram { \"VS\" } }\n  Program \"fp\" { SubProgram { \"FS\" } }\n"
                             " }\n}\n}\n";
    // The recording device draws no programs: the shader's warnings about
    // them are not what these tests look at.
    LogCapture quiet;
    return MakeMaterial(*MakeShader(text));
}

// Rects are updated first, then camera canvases are placed, then records and batches are built.
// Drawing and the hand-over to cameras are left to the test.
void UITest::Frame()
{
    CallPlayerLoopHook(kUIBatchUpdateHook);
    CallPlayerLoopHook(kUIBatchSyncHook);
    CallPlayerLoopHook(kUIWillRenderCanvasesHook);
    struct Finish
    {
        static void Down(UI::Canvas& canvas)
        {
            UI::CanvasBatchBuilder::Wait(canvas.GetBatchData());
            // Canvases in a parent's nested list are not in the system's list, so they are reached
            // through their parent, at any depth.
            for (UI::Canvas* nested : canvas.GetNestedCanvases())
                Down(*nested);
        }
    };
    if (UI::UISystem* system = UI::GetUISystem())
        for (UI::Canvas* canvas : system->GetCanvases())
            Finish::Down(*canvas);
}
