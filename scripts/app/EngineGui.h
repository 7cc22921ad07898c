// The AR scene's screens over the engine: the immediate-mode GUI (GUI,
// GUILayout, GUIStyle, the current event) with the scene's own textures
// and text assets found by name among the loaded objects, the tap input
// read from the engine's Input, Screen and Time, and the coroutines of a
// screen behaviour stepped by its own frame update.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "scripts/app/GuiHost.h"

namespace KovexEngine
{
struct GUIStyle;
struct Object;
}

namespace AppScripts
{
// A fixed font of the scripts as a pixel size of the engine's built-in
// font; 0 (the style's default size) for an unknown name.
int32_t FontPixelSize(const std::string& font);

// A 4 x 4 GUI matrix scaling by scale about pivot, applied before current.
struct GuiMatrix
{
    float m[16];
};
GuiMatrix ScaleAboutPivot(const GuiMatrix& current, Vector2 scale, Vector2 pivot);

class EngineGui : public GuiHost
{
public:
    EngineGui() = default;
    ~EngineGui() override;
    EngineGui(const EngineGui&) = delete;
    EngineGui& operator=(const EngineGui&) = delete;

    int32_t ScreenWidth() override;
    int32_t ScreenHeight() override;
    float ScreenDpi() override;
    Vector2 TextureSize(const std::string& name) override;

    void Box(Rect rect, const std::string& text, const ScreenStyle& style) override;
    void Label(Rect rect, const std::string& text, const ScreenStyle& style) override;
    bool Toggle(Rect rect, bool value, const std::string& text, const ScreenStyle& style) override;
    bool Button(Rect rect, const std::string& text, const std::string& image, const ScreenStyle& style) override;
    bool LeftMouseDownOrUpThisPass() override;

    void BeginArea(Rect rect) override;
    void EndArea() override;
    Vector2 BeginScrollView(Vector2 position, float width, float height) override;
    void EndScrollView() override;
    void BeginHorizontal() override;
    void EndHorizontal() override;
    void FlexibleSpace() override;
    void LayoutLabel(const std::string& text, const ScreenStyle& style) override;
    void ScaleAroundPivot(Vector2 scale, Vector2 pivot) override;
    void RestoreMatrix() override;
    // The scene carries no skins of its own: the styles carry the fonts,
    // so a skin name changes nothing.
    void UseSkin(const std::string&) override {}
    void RestoreSkin() override {}
    std::string TextAsset(const std::string& name) override;

private:
    // The loaded object of the class and name, kept alive by a handle.
    KovexEngine::Object* Named(const std::string& name, void* klass);
    KovexEngine::GUIStyle* StyleFor(const ScreenStyle& style);

    std::map<std::string, uint32_t> m_Objects; // "class/name" -> GC handle, 0 when missing
    std::map<std::string, uint32_t> m_Styles;  // style key -> GC handle
    std::vector<GuiMatrix> m_Matrices;
};

class EngineTapInput : public TapInputHost
{
public:
    float GameTime() override;
    // The monotonic clock of the device (only differences are read).
    int64_t LocalTimeMs() override;
    bool BackKeyHeld() override;
    bool LeftMouseReleased() override;
    Vector3 MousePosition() override;
    Vector2 ScreenSize() override;
};

// A screen behaviour's coroutines, stepped by Step() from its frame update
// in game time; quitting is the return to the application through the
// scene controller (the engine runs inside the application, which takes
// its screens back), or the engine's quit without one.
class BehaviourCoroutines : public BehaviourHost
{
public:
    void StartCoroutine(std::unique_ptr<ScreenCoroutine> coroutine) override;
    void QuitApplication() override;
    // Runs every coroutine whose wait is over, at the game time now.
    void Step(float now);
    size_t Running() const { return m_Running.size(); }

private:
    struct Waiting
    {
        std::unique_ptr<ScreenCoroutine> coroutine;
        float resumeAt = -1; // negative: at the next step
    };
    std::vector<Waiting> m_Running;
};
}
