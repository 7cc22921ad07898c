// The engine-wide state of the GI debug overlay and the hook the camera
// rendering calls after each camera (installed while the record exists).
// Nothing in this player sets a target, so the hook returns without
// drawing.
#pragma once

#include <cstdint>

#include "Runtime/Core/Hash/Hash128.h"

class Texture2D;

struct GIDebugOverlay
{
    int32_t target = 0;
    int32_t textureType = 3;
    Hash128 systemHash;
    Hash128 textureVersion;
    Texture2D* texture = nullptr;
    int32_t filterMode = 0;
    bool autoCycle = false;
    bool paused = false;
    int32_t currentIndex = 0;
    float interval = 2.0f;
    double nextStepTime = 0.0;

    static bool Exists();
    static GIDebugOverlay* Get();
    static void Draw(GIDebugOverlay& overlay);
    // Made and freed with the GI module.
    static void Create();
    static void Destroy();
};
