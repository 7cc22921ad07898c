/*
 * Works out what a few scene behaviours do, reaching the engine through functions their owner
 * fills in. Those functions are called without a test for being set, so they have to be filled
 * before the first update, while a null player is skipped. Of the classes here the screen fit
 * alone keeps state between frames, the size it last fitted.
 */
#include "scripts/app/SceneHelpers.h"

#include <algorithm>

namespace AppScripts
{
void ScreenFit::Update()
{
    const Vector2 screen = screenSize();
    const bool widthChanged = static_cast<int32_t>(screen.x) != lastWidth;
    const bool heightChanged = static_cast<int32_t>(screen.y) != lastHeight;
    if (widthChanged)
        Fit();
    if (heightChanged)
        Fit();
}

void ScreenFit::Fit()
{
    const Vector2 screen = screenSize();
    // A screen without a size gives no scale (its division would give the
    // quad NaN); the next sized screen counts as a change.
    if (!(screen.x > 0 && screen.y > 0))
        return;
    lastWidth = static_cast<int32_t>(screen.x);
    lastHeight = static_cast<int32_t>(screen.y);
    // Twenty times width over height: a 1000 by 2000 screen gives 10, a 2000 by 1000 one 40.
    const float scale = 20.0f / (screen.y / screen.x);
    setQuadScale({scale, scale, 1.0f});
    if (quadPlayback != nullptr)
        quadPlayback->ResizeToVideo();
}

void TextureFollower::Update()
{
    if (videoPlayback == nullptr)
        return;
    const VideoState state = videoPlayback->GetState();
    if (state != VideoState::Playing && state != VideoState::Paused)
        return;
    Object* texture = videoPlayback->GetCurrentTexture();
    if (alive(texture) && ownTexture() != texture)
        setOwnTexture(texture);
}

void PanelFadeOut::Update(float deltaTime)
{
    const float alpha = getAlpha();
    // Moves alpha toward 0 by twice the frame time, so 1 becomes 0.9 after 0.05 s; the clamp ends
    // a frame of half a second or longer at 0 instead of below it.
    const float faded = alpha + (0.0f - alpha) * std::clamp(2.0f * deltaTime, 0.0f, 1.0f);
    setAlpha(faded);
    if (faded < 0.1f)
        deactivate();
}

void PausePanel::ShowPausePanel()
{
    if (videoPlayback != nullptr)
        videoPlayback->Pause();
    setPanelActive(true);
}

std::optional<FittedViewport> FitViewport(Vector3 topLeft, Vector3 bottomRight, Vector2 screen, float sizeFactor)
{
    if (!(screen.x > 0 && screen.y > 0))
        return std::nullopt;
    const KovexEngine::Rect rect{topLeft.x / screen.x, bottomRight.y / screen.y, (bottomRight.x - topLeft.x) / screen.x,
                                 (topLeft.y - bottomRight.y) / screen.y};
    return FittedViewport{rect, sizeFactor * rect.height};
}
}
