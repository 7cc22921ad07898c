// What the engine asks of the realtime global illumination module through
// its slot (GetIEnlighten). Declared here, below the renderers and the
// lightmap settings that call it; the realtime GI runtime implements it.
#pragma once

#include <cstdint>

#include "Runtime/Core/Math/Color.h"

class Renderer;

class IEnlighten
{
public:
    virtual ~IEnlighten() = default;
    // An animated emission colour of a renderer with a realtime lightmap.
    virtual bool SetRendererEmissiveColor(Renderer& renderer, const ColorRGBAf& color) = 0;
    // Queues the renderer's system for an albedo update; false when the
    // renderer has no system.
    virtual bool MarkRendererAlbedoDirty(int32_t rendererInstanceID) = 0;
    // After a scene load (the lightmap settings merged or reset their scene
    // mapping): finds the scene's GI data folder and loads from it.
    virtual void LoadSceneGI(int sceneHandle) = 0;
    // Brings the loaded systems and probe sets in line with the current
    // mapping and light probes, loading what is missing from the folder
    // (empty after a scene's part of the mapping was removed).
    virtual void LoadGIData(const char* dataFolder) = 0;
    // Queues every system for an albedo update.
    virtual void MarkAllAlbedoDirty() = 0;
};
