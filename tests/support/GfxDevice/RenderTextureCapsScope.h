// Graphics caps under which render textures of every format and size up to
// 4096 can be made; the caps before are back when the scope ends.
#pragma once

#include "Runtime/GfxDevice/Base/GraphicsCaps.h"

struct RenderTextureCapsScope
{
    RenderTextureCapsScope() : saved(GetGraphicsCaps())
    {
        GraphicsCaps& caps = GetGraphicsCaps();
        caps.hasRenderToTexture = true;
        caps.maxRenderTextureSize = 4096;
        for (bool& supported : caps.supportsRenderTextureFormat)
            supported = true;
    }
    ~RenderTextureCapsScope() { GetGraphicsCaps() = saved; }
    RenderTextureCapsScope(const RenderTextureCapsScope&) = delete;
    RenderTextureCapsScope& operator=(const RenderTextureCapsScope&) = delete;

    const GraphicsCaps saved;
};
