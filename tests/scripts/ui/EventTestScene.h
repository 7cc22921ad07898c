// A small UI scene for the event tests: a scripted input source on a
// virtual frame clock, an event system with a standalone module, canvases
// with graphic raycasters, and graphics placed on game objects with
// renderers that record their colour and carry a draw depth.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "scripts/ui/CanvasUpdateRegistry.h"
#include "scripts/ui/EventHandlers.h"
#include "scripts/ui/EventSystem.h"
#include "scripts/ui/FrameTasks.h"
#include "scripts/ui/GraphicComponent.h"
#include "scripts/ui/GraphicRaycaster.h"
#include "scripts/ui/StandaloneInputModule.h"
#include "tests/scripts/ui/UITestLog.h"

namespace KovexEngine::UI::Testing
{
// Input for one frame; the per-frame edges are cleared after each frame.
class ScriptedInput : public UIInput
{
public:
    bool mousePresent() const override { return true; }
    Vector2 mousePosition() const override { return mouse; }
    Vector2 mouseScrollDelta() const override { return scroll; }
    bool GetMouseButton(int b) const override { return held.count(b) != 0; }
    bool GetMouseButtonDown(int b) const override { return down.count(b) != 0; }
    bool GetMouseButtonUp(int b) const override { return up.count(b) != 0; }
    bool touchSupported() const override { return true; }
    int touchCount() const override { return static_cast<int>(touches.size()); }
    Touch GetTouch(int index) const override { return touches.at(static_cast<size_t>(index)); }
    float GetAxisRaw(const std::string& axis) const override
    {
        auto found = axes.find(axis);
        return found == axes.end() ? 0.0f : found->second;
    }
    bool GetButtonDown(const std::string& button) const override { return buttonsDown.count(button) != 0; }
    float unscaledTime() const override { return time; }
    float unscaledDeltaTime() const override { return delta; }
    float deltaTime() const override { return delta * timeScale; }
    float realtimeSinceStartup() const override { return realtime; }

    void EndFrame()
    {
        down.clear();
        up.clear();
        buttonsDown.clear();
        scroll = {0, 0};
    }

    Vector2 mouse{-1000, -1000};
    Vector2 scroll{0, 0};
    std::set<int> held, down, up;
    std::vector<Touch> touches;
    std::map<std::string, float> axes;
    std::set<std::string> buttonsDown;
    float time = 0;
    float realtime = 0; // moves with time; a test may add time spent inside a frame
    float delta = 0;
    float timeScale = 1;
};

inline Touch Finger(int id, Vector2 position, int phase)
{
    Touch touch{};
    touch.m_FingerId = id;
    touch.m_Position = position;
    touch.m_Phase = phase;
    return touch;
}

class RecordingRenderer : public CanvasRendererTarget
{
public:
    explicit RecordingRenderer(int depth = 0) : depth(depth) {}
    void SetMesh(const MeshStreams&) override {}
    void SetMaterial(Object*, int) override {}
    void SetTexture(Object*) override {}
    void Clear() override {}
    void SetColor(Color c) override { color = c; }
    Color GetColor() const override { return color; }
    int absoluteDepth() const override { return depth; }

    int depth;
    Color color{1, 1, 1, 1};
};

class EventSceneTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CanvasUpdateRegistry::instance().Reset();
        GraphicRegistry::instance().Reset();
        FrameTasks::Reset();
        EventSystem::set_current(nullptr);
        UIInput::SetCurrent(&input);
        ScreenView::current() = ScreenView{};
        EventCamera::main() = nullptr;
    }
    void TearDown() override
    {
        // Every object is disabled while all are still there, then freed,
        // before the graphics they point at.
        for (const auto& go : objects)
            go->Destroy();
        objects.clear();
        FrameTasks::Reset();
        UIInput::SetCurrent(nullptr);
        EventSystem::set_current(nullptr);
        CanvasUpdateRegistry::instance().Reset();
        GraphicRegistry::instance().Reset();
    }

    UIGameObject& Add(const std::string& name, UIGameObject* parent = nullptr)
    {
        objects.push_back(std::make_unique<UIGameObject>(name, parent));
        return *objects.back();
    }

    // An event system with a standalone module, made current.
    EventSystem& MakeEventSystem()
    {
        UIGameObject& go = Add("EventSystem");
        EventSystem& system = go.AddComponent<EventSystem>();
        module = &go.AddComponent<StandaloneInputModule>();
        return system;
    }

    // A canvas with a graphic raycaster at the screen's origin.
    CanvasView& MakeCanvas(const std::string& name, RenderMode mode = RenderMode::ScreenSpaceOverlay,
                           EventCamera* camera = nullptr)
    {
        UIGameObject& go = Add(name);
        CanvasView& canvas = go.AddComponent<CanvasView>();
        canvas.renderMode = mode;
        canvas.worldCamera = camera;
        go.AddComponent<GraphicRaycaster>();
        return canvas;
    }

    // A graphic over the rectangle (screen pixels for an overlay canvas),
    // drawn at the depth.
    UIGameObject& MakeGraphicObject(const std::string& name, UIGameObject& parent, Rect rect, int depth = 1)
    {
        UIGameObject& go = Add(name, &parent);
        go.hasRect = true;
        go.rect = rect;
        renderers.push_back(std::make_unique<RecordingRenderer>(depth));
        graphics.push_back(std::make_unique<Graphic>());
        Graphic& graphic = *graphics.back();
        graphic.host.name = name;
        graphic.host.renderer = renderers.back().get();
        go.AddComponent<GraphicComponent>(graphic);
        return go;
    }
    RecordingRenderer& RendererOf(const UIGameObject& go)
    {
        return static_cast<RecordingRenderer&>(*go.GetComponent<GraphicComponent>()->graphic().host.renderer);
    }

    // One frame of dt seconds: the clock moves, the event system and the
    // frame tasks run, then the frame's input edges are cleared.
    void Frame(float dt = 1.0f / 60)
    {
        input.delta = dt;
        input.time += dt;
        input.realtime += dt;
        if (EventSystem* system = EventSystem::current())
            system->Update();
        FrameTasks::RunFrame();
        input.EndFrame();
    }

    ScriptedInput input;
    StandaloneInputModule* module = nullptr;
    UITestLog log;
    std::vector<std::string> trace; // what Recorders note; outlives the scene
    std::deque<std::unique_ptr<RecordingRenderer>> renderers;
    std::deque<std::unique_ptr<Graphic>> graphics;
    std::deque<std::unique_ptr<UIGameObject>> objects; // destroyed first
};

// A component that records the events it receives as "<object>.<event>".
class Recorder : public SceneComponent,
                 public IPointerEnterHandler,
                 public IPointerExitHandler,
                 public IPointerDownHandler,
                 public IPointerUpHandler,
                 public IPointerClickHandler,
                 public ISelectHandler,
                 public IDeselectHandler
{
public:
    Recorder(UIGameObject& go, std::vector<std::string>& trace) : SceneComponent(go), m_Trace(&trace) {}
    void OnPointerEnter(PointerEventData&) override { Note("enter"); }
    void OnPointerExit(PointerEventData&) override { Note("exit"); }
    void OnPointerDown(PointerEventData&) override { Note("down"); }
    void OnPointerUp(PointerEventData&) override { Note("up"); }
    void OnPointerClick(PointerEventData& data) override { Note("click" + std::to_string(data.clickCount)); }
    void OnSelect(BaseEventData&) override { Note("select"); }
    void OnDeselect(BaseEventData&) override { Note("deselect"); }

private:
    void Note(const std::string& what) { m_Trace->push_back(gameObject().name + "." + what); }
    std::vector<std::string>* m_Trace;
};

// Drag, drop and scroll handlers, recorded the same way.
class DragRecorder : public SceneComponent,
                     public IInitializePotentialDragHandler,
                     public IBeginDragHandler,
                     public IDragHandler,
                     public IEndDragHandler,
                     public IDropHandler
{
public:
    DragRecorder(UIGameObject& go, std::vector<std::string>& trace) : SceneComponent(go), m_Trace(&trace) {}
    void OnInitializePotentialDrag(PointerEventData& data) override
    {
        Note("potential");
        if (disableThreshold)
            data.useDragThreshold = false;
    }
    void OnBeginDrag(PointerEventData&) override { Note("begin"); }
    void OnDrag(PointerEventData&) override { Note("drag"); }
    void OnEndDrag(PointerEventData&) override { Note("end"); }
    void OnDrop(PointerEventData&) override { Note("drop"); }
    bool disableThreshold = false;

private:
    void Note(const std::string& what) { m_Trace->push_back(gameObject().name + "." + what); }
    std::vector<std::string>* m_Trace;
};
}
