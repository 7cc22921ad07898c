// An immediate-mode GUI that records what is drawn (one line per call) and
// answers toggles and buttons as the test scripts them, and the tap
// controller's input on a virtual clock.
#pragma once

#include <cstdio>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "scripts/app/GuiHost.h"

namespace AppScripts::Testing
{
// Formats any four numbers, so scroll positions and scales use it too. %g drops trailing zeros:
// {0, 10.5, 480, 80} becomes "(0, 10.5, 480, 80)", the form that expected lines must have.
inline std::string RectText(Rect r)
{
    char text[96];
    std::snprintf(text, sizeof(text), "(%g, %g, %g, %g)", static_cast<double>(r.x), static_cast<double>(r.y),
                  static_cast<double>(r.width), static_cast<double>(r.height));
    return text;
}

// Drawing calls append to drawn, which is never emptied here, so a test that looks at a single
// pass clears it first. Controls are matched to clicks by their exact text, not by their position.
class RecordingGui : public GuiHost
{
public:
    int32_t ScreenWidth() override { return width; }
    int32_t ScreenHeight() override { return height; }
    float ScreenDpi() override { return dpi; }
    Vector2 TextureSize(const std::string& name) override
    {
        auto found = textures.find(name);
        // A texture the test hasn't entered has size 0 by 0.
        return found != textures.end() ? found->second : Vector2{0, 0};
    }
    void Box(Rect rect, const std::string& text, const ScreenStyle& style) override
    {
        drawn.push_back("box " + RectText(rect) + " '" + text + "' " + style.normalBackground);
    }
    void Label(Rect rect, const std::string& text, const ScreenStyle& style) override
    {
        drawn.push_back("label " + RectText(rect) + " '" + text + "' " + style.font);
    }
    bool Toggle(Rect rect, bool value, const std::string& text, const ScreenStyle&) override
    {
        // The line shows the value passed in, before a click flips it: a clicked toggle that was
        // off is recorded as "off" and answers true.
        drawn.push_back("toggle " + RectText(rect) + " '" + text + "' " + (value ? "on" : "off"));
        // A click on the toggle flips it, as the GUI's toggle does.
        return clicked.erase(text) != 0 ? !value : value;
    }
    bool Button(Rect rect, const std::string& text, const std::string&, const ScreenStyle&) override
    {
        drawn.push_back("button " + RectText(rect) + " '" + text + "'");
        // Erasing uses the click up, so the button answers true once. If two controls share a
        // text, the first one drawn takes the click.
        return clicked.erase(text) != 0;
    }
    bool LeftMouseDownOrUpThisPass() override { return mouseDownOrUp; }
    void BeginArea(Rect rect) override { drawn.push_back("area " + RectText(rect)); }
    void EndArea() override { drawn.push_back("end area"); }
    Vector2 BeginScrollView(Vector2 position, float w, float h) override
    {
        drawn.push_back("scroll " + RectText({position.x, position.y, w, h}));
        // The position comes back unchanged, so the view never scrolls by itself.
        return position;
    }
    void EndScrollView() override { drawn.push_back("end scroll"); }
    void BeginHorizontal() override { drawn.push_back("horizontal"); }
    void EndHorizontal() override { drawn.push_back("end horizontal"); }
    void FlexibleSpace() override { drawn.push_back("space"); }
    void LayoutLabel(const std::string& text, const ScreenStyle& style) override
    {
        drawn.push_back("layout label '" + text + "' " + style.font);
    }
    void ScaleAroundPivot(Vector2 scale, Vector2 pivot) override
    {
        drawn.push_back("scale " + RectText({scale.x, scale.y, pivot.x, pivot.y}));
    }
    void RestoreMatrix() override { drawn.push_back("restore matrix"); }
    void UseSkin(const std::string& skin) override { drawn.push_back("skin " + skin); }
    void RestoreSkin() override { drawn.push_back("end skin"); }
    std::string TextAsset(const std::string& name) override { return "text of " + name; }

    // The controls whose text is clicked in the next pass.
    void Click(const std::string& text) { clicked.insert(text); }

    int32_t width = 480;
    int32_t height = 800;
    float dpi = 200;
    std::map<std::string, Vector2> textures;
    std::vector<std::string> drawn;
    std::set<std::string> clicked;
    bool mouseDownOrUp = false;
};

// Both clocks come from nowMs, so they can't drift apart: 1500 gives a game time of 1.5 seconds.
// Nothing resets the input flags between frames; a release lasts until the test clears it.
class VirtualTapInput : public TapInputHost
{
public:
    float GameTime() override { return static_cast<float>(nowMs) / 1000.0f; }
    int64_t LocalTimeMs() override { return nowMs; }
    bool BackKeyHeld() override { return backHeld; }
    bool LeftMouseReleased() override { return released; }
    Vector3 MousePosition() override { return mouse; }
    Vector2 ScreenSize() override { return screen; }

    int64_t nowMs = 0;
    bool backHeld = false;
    bool released = false;
    Vector3 mouse{0, 0, 0};
    Vector2 screen{480, 800};
};

// Coroutines run on a virtual clock: Advance steps every one whose wait is
// over.
class VirtualBehaviour : public BehaviourHost
{
public:
    void StartCoroutine(std::unique_ptr<ScreenCoroutine> coroutine) override
    {
        Running running{std::move(coroutine), 0};
        float wait = 0;
        // The first step runs at once, inside StartCoroutine. A coroutine that ends in that step
        // is never stored.
        if (running.coroutine->MoveNext(wait))
        {
            // If the step leaves wait at 0, the coroutine is due at the next Advance, whatever its
            // length.
            running.wakeAt = now + wait;
            coroutines.push_back(std::move(running));
        }
    }
    void QuitApplication() override { ++quits; }
    // Each stored coroutine takes at most one step per call, in the order they were started. With
    // waits of 1 second, Advance(3) gives one step, not three, so a test that needs every step
    // advances in small amounts.
    void Advance(float seconds)
    {
        now += seconds;
        for (size_t i = 0; i < coroutines.size();)
        {
            Running& running = coroutines[i];
            float wait = 0;
            // The small tolerance absorbs float rounding when several short advances add up to the
            // wait.
            if (running.wakeAt <= now + 1e-6f)
            {
                if (!running.coroutine->MoveNext(wait))
                {
                    coroutines.erase(coroutines.begin() + static_cast<long>(i));
                    // Erasing moves the next coroutine into index i, so i must stay as it is or
                    // that one would be skipped.
                    continue;
                }
                // The next wait counts from the present time, not from when the coroutine was due:
                // due at 1 but stepped at 3 with a wait of 1, it wakes at 4.
                running.wakeAt = now + wait;
            }
            ++i;
        }
    }

    struct Running
    {
        std::unique_ptr<ScreenCoroutine> coroutine;
        // A point on the now clock, in seconds, not a remaining time.
        float wakeAt;
    };
    std::vector<Running> coroutines;
    float now = 0;
    int quits = 0;
};
}
