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
};
