// The small behaviours around the AR scene's player: a video quad kept
// fitted to the screen, an object that takes the player's current texture,
// a panel that fades out, the pause panel, a fixed rotation, and the rules
// of the camera fitted between two corners, the mirrored mesh and the
// billboard. What each reads and writes of the engine is given as
// functions or values; the managed components (SceneBehaviours.h) fill
// them from the engine, tests by hand.
#pragma once

#include <functional>
#include <optional>

#include "scripts/app/TargetVideoPlayback.h"
#include "scripts/engine/Math/Rect.h"

namespace AppScripts
{
// Fits the quad to the screen at start and whenever the screen's width or
// height changes (each tested on its own, so a change of both fits twice):
// a scale of 20 / (H / W) in x and y, then the player's resize to its video.
class ScreenFit
{
public:
    std::function<Vector2()> screenSize;
    std::function<void(Vector3)> setQuadScale;
    TargetVideoPlayback* quadPlayback = nullptr;

    void Start() { Fit(); }
    void Update();

    int32_t lastWidth = 0;
    int32_t lastHeight = 0;

private:
    void Fit();
};

// Shows the player's current texture on its own renderer while the player
// plays or is paused.
class TextureFollower
{
public:
    std::function<bool(Object*)> alive;
    std::function<Object*()> ownTexture;
    std::function<void(Object*)> setOwnTexture;
    TargetVideoPlayback* videoPlayback = nullptr;

    void Update();
};

// Dims a panel every frame and deactivates it once nearly transparent.
class PanelFadeOut
{
public:
    std::function<float()> getAlpha;
    std::function<void(float)> setAlpha;
    std::function<void()> deactivate;

    void Update(float deltaTime);
    void Reset() { setAlpha(1.0f); }
};

class PausePanel
{
public:
    std::function<void(bool)> setPanelActive;
    TargetVideoPlayback* videoPlayback = nullptr;

    void ShowPausePanel();
    void HidePausePanel() { setPanelActive(false); }
};

class FixedRotation
{
public:
    std::function<void(Vector3)> setLocalEulerAngles;
    bool active = true;

    void Update()
    {
        if (active)
            setLocalEulerAngles({0, 180, 180});
    }
};

// The viewport and orthographic size of a camera fitted between the screen
// points of two corners (top left pA, bottom right pB) on a screen of that
// size: (pA.x / W, pB.y / H, (pB.x - pA.x) / W, (pA.y - pB.y) / H), and
// sizeFactor times that rectangle's height. None on a screen without a
// size, whose division would hand the camera NaN.
struct FittedViewport
{
    KovexEngine::Rect rect;
    float orthographicSize;
};
std::optional<FittedViewport> FitViewport(Vector3 topLeft, Vector3 bottomRight, Vector2 screen, float sizeFactor);

// A mesh's texture coordinate mirrored horizontally: (1 - u, v).
inline Vector2 MirroredUV(Vector2 uv)
{
    return {1.0f - uv.x, uv.y};
}

// The point a billboard looks at: the camera's x and z at its own height,
// so that it turns about the vertical axis only.
inline Vector3 BillboardLookPoint(Vector3 camera, Vector3 own)
{
    return {camera.x, own.y, camera.z};
}
}
