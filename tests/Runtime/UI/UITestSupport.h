// What the UI tests share: the render-loop test environment with the UI
// classes, a fixed 1024 x 768 screen, a recording device (or the test's own),
// canvases and image elements (a RectTransform, a canvas renderer and a quad
// mesh of the element's rectangle), and one frame of the UI's hook steps.
#pragma once

#include <vector>

#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Player/ScreenManager.h"
#include "Runtime/UI/Canvas.h"
#include "Runtime/UI/CanvasRenderer.h"
#include "tests/Runtime/Camera/RenderLoops/RenderLoopTestSupport.h"
#include "tests/support/GfxDevice/RecordingGfxDevice.h"

class Texture;

class FixedScreen : public ScreenManager
{
public:
    int GetWidth() const override { return width; }
    int GetHeight() const override { return height; }
    int width = 1024;
    int height = 768;
};

// A recording device that accepts any program text, so that UI materials
// set their passes and their draws are recorded.
class UIRecordingDevice : public RecordingGfxDevice
{
public:
    GpuProgram* CreateGpuProgram(int, const char* source, CreatedGpuProgramData&) override;
};

class UITest : public RenderLoopTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    UI::Canvas* MakeCanvas(UI::RenderMode mode, Transform* parent = nullptr);
    // An element whose quad spans rect in its parent's space (the element at
    // the parent's origin), drawn with material and texture.
    UI::CanvasRenderer* MakeImage(Transform& parent, const Rectf& rect, Kovex::Material* material,
                                  Texture* texture = nullptr, const ColorRGBAf& vertexColour = ColorRGBAf(1, 1, 1, 1));
    Mesh* MakeQuadMesh(const Rectf& rect, const ColorRGBAf& vertexColour);
    Kovex::Material* MakeUIMaterial(const char* name);
    // Slots 14, 15 and 16 of the player loop, then the builds finished.
    void Frame();
    static Transform& TransformOf(Kovex::Component& component);

    FixedScreen screen;
    UIRecordingDevice device;
    bool useRecordingDevice = true;
};
