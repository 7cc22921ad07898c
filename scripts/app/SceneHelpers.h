// The small behaviours around the AR scene's player: a video quad kept
// fitted to the screen, an object that takes the player's current texture,
// a panel that fades out, the pause panel, and a fixed rotation. What each
// reads and writes of the engine is given as functions; the managed
// components fill them from the engine, tests by hand.
#pragma once

#include <functional>

#include "scripts/app/TargetVideoPlayback.h"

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
}
