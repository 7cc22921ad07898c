// The immediate-mode GUI as the AR scene's screens draw with it, and the
// input its tap controller reads. The managed components fill both from
// the engine (GUI, GUILayout, GUIStyle, Input, Screen, Time); tests record
// what is drawn and script the answers.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "scripts/engine/Math/Rect.h"
#include "scripts/engine/Math/Vector2.h"
#include "scripts/engine/Math/Vector3.h"

namespace AppScripts
{
using KovexEngine::Rect;
using KovexEngine::Vector2;
using KovexEngine::Vector3;

enum class TextAnchor : int32_t
{
    UpperLeft = 0,
    MiddleLeft = 3,
    MiddleCenter = 4,
};

// A GUI style by the names of what it draws with.
struct ScreenStyle
{
    std::string normalBackground;
    // The pressed (active) and on-normal backgrounds; empty for none.
    std::string activeBackground;
    std::string onNormalBackground;
    TextAnchor alignment = TextAnchor::UpperLeft;
    Vector2 contentOffset{0, 0};
    std::string font;
    bool whiteText = false;
    bool wordWrap = false;
};

class GuiHost
{
public:
    virtual ~GuiHost() = default;
    virtual int32_t ScreenWidth() = 0;
    virtual int32_t ScreenHeight() = 0;
    virtual float ScreenDpi() = 0;
    // The pixel size of a fixed texture of the scripts; 0 when missing.
    virtual Vector2 TextureSize(const std::string& name) = 0;

    virtual void Box(Rect rect, const std::string& text, const ScreenStyle& style) = 0;
    virtual void Label(Rect rect, const std::string& text, const ScreenStyle& style) = 0;
    virtual bool Toggle(Rect rect, bool value, const std::string& text, const ScreenStyle& style) = 0;
    // With an image name the button shows the image instead of the text.
    virtual bool Button(Rect rect, const std::string& text, const std::string& image, const ScreenStyle& style) = 0;
    // The left mouse button went down or up during this GUI pass.
    virtual bool LeftMouseDownOrUpThisPass() = 0;

    // Layout of the about page and the error dialog.
    virtual void BeginArea(Rect rect) = 0;
    virtual void EndArea() = 0;
    virtual Vector2 BeginScrollView(Vector2 position, float width, float height) = 0;
    virtual void EndScrollView() = 0;
    virtual void BeginHorizontal() = 0;
    virtual void EndHorizontal() = 0;
    virtual void FlexibleSpace() = 0;
    virtual void LayoutLabel(const std::string& text, const ScreenStyle& style) = 0;
    // Scales what follows about a pivot, composed with the current matrix;
    // the matrix before is given back by RestoreMatrix.
    virtual void ScaleAroundPivot(Vector2 scale, Vector2 pivot) = 0;
    virtual void RestoreMatrix() = 0;
    // Draws with a fixed skin of the scripts until RestoreSkin.
    virtual void UseSkin(const std::string& skin) = 0;
    virtual void RestoreSkin() = 0;
    // A fixed text asset of the scripts; empty when missing.
    virtual std::string TextAsset(const std::string& name) = 0;
};

class TapInputHost
{
public:
    virtual ~TapInputHost() = default;
    // The game time in seconds.
    virtual float GameTime() = 0;
    // The local date and time in milliseconds.
    virtual int64_t LocalTimeMs() = 0;
    // The back key (Escape, key code 27) is held.
    virtual bool BackKeyHeld() = 0;
    virtual bool LeftMouseReleased() = 0;
    virtual Vector3 MousePosition() = 0;
    virtual Vector2 ScreenSize() = 0;
};

// A coroutine of the scenes' behaviours: each step may ask to wait a number
// of seconds of game time before the next.
class ScreenCoroutine
{
public:
    virtual ~ScreenCoroutine() = default;
    // One step; false when finished. waitSeconds is what to wait before the
    // next step.
    virtual bool MoveNext(float& waitSeconds) = 0;
};

// What a screen behaviour asks of the engine besides drawing.
class BehaviourHost
{
public:
    virtual ~BehaviourHost() = default;
    virtual void StartCoroutine(std::unique_ptr<ScreenCoroutine> coroutine) = 0;
    virtual void QuitApplication() = 0;
};
}
