// What the engine asks of the realtime global illumination module through
// its slot (GetIEnlighten). Declared here, below the renderers that call
// it; the module implements it. This player publishes none.
#pragma once

#include "Runtime/Core/Math/Color.h"

class Renderer;

class IEnlighten
{
public:
    virtual ~IEnlighten() = default;
    // An animated emission colour of a renderer with a realtime lightmap.
    virtual bool SetRendererEmissiveColor(Renderer& renderer, const ColorRGBAf& color) = 0;
    // After a scene load (the lightmap settings merged or reset their scene
    // mapping): finds the scene's GI data folder and reloads the systems and
    // probe sets of the current mapping.
    virtual void LoadSceneData(int sceneHandle) = 0;
    // After a scene's part of the mapping was removed: brings the loaded
    // systems and probe sets in line with the current mapping; an empty
    // folder means the current one.
    virtual void UpdateFromSceneMapping(const char* dataFolder) = 0;
};
