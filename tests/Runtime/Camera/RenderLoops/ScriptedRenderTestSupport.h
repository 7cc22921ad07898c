// Script components for the rendering tests, in "RenderScripts.dll": one
// whose "OnRenderObject" counts its calls with the camera being rendered,
// and ones whose "OnRenderImage" (plain, opaque-only or tone-mapping) hands
// its source and destination to a function the test chooses.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/Objects/GameObject.h"
#include "platform/zarvik/Zarvik.h"

class MonoBehaviour;
class RenderTexture;

struct RenderTestScripts
{
    ZarvikClass* renderObjectCounter;
    ZarvikClass* imageFilter;
    // The same "OnRenderImage" marked "ImageEffectOpaque", and marked
    // "ImageEffectTransformsToLDR".
    ZarvikClass* opaqueImageFilter;
    ZarvikClass* toLDRImageFilter;
    // A plain image filter with "Start"; both methods note their calls in
    // RenderScriptEvents().
    ZarvikClass* startingImageFilter;
};

// Defines the classes once and starts scripting with them.
const RenderTestScripts& StartRenderTestScripts();

// AddComponent with the script class's type, as a script does it.
MonoBehaviour* AddScriptComponent(Kovex::GameObject& gameObject, ZarvikClass* klass);
// A counter's calls so far, and the render manager's current camera at the
// last one.
int32_t RenderObjectCalls(MonoBehaviour& counter);
int32_t LastRenderObjectCameraID(MonoBehaviour& counter);

// What every image-filter script's "OnRenderImage" runs; null: nothing.
typedef void (*RenderImageBody)(RenderTexture* source, RenderTexture* destination);
void SetRenderImageBody(RenderImageBody body);

// The calls the starting image filter noted, oldest first.
std::vector<std::string>& RenderScriptEvents();
