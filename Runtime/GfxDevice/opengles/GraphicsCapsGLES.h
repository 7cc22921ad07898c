// What the OpenGL ES back end learns of its context once, when the call
// layer starts: the GL level, the driver strings and family, limits,
// optional features and which texture and render-texture formats work. The
// rest of the back end reads GraphicsCaps instead of asking GL (or the
// driver strings) again.
#pragma once

#include "Runtime/GfxDevice/Base/GraphicsCaps.h"

class CallLayerGLES;

// The GLES part of the record being filled; published when detection starts.
GraphicsCapsGLES* GetGraphicsCapsGLES();

// Fills caps from the layer's current context. level is the requested GL
// level in and the level the context supports out (desktop requests are
// lowered to what the context version offers).
void DetectCapsGLES(CallLayerGLES& layer, GraphicsCaps& caps, int& level);
// Which render-texture formats can be rendered to; runs after the layer's
// format rows exist. Probes the context with a small texture per format.
void DetectRenderTextureFormatsGLES(CallLayerGLES& layer, GraphicsCaps& caps);
// Whether a 16x16 texture of the render-texture format makes a complete
// framebuffer.
bool TestRenderTextureFormatGLES(CallLayerGLES& layer, int renderTextureFormat);

// The rules that several fields share. clamped: extensions of the clamped
// rows count as absent.
bool HasTextureRG(const CallLayerGLES& layer, int level, bool clamped);
bool HasMultisampledRenderToTexture(const CallLayerGLES& layer, bool clamped);
bool HasS3TC(const CallLayerGLES& layer, bool clamped);
bool HasTextureStorage(const CallLayerGLES& layer, const GraphicsCaps& caps, int level, bool clamped);
bool HasMRT(const CallLayerGLES& layer, int level);
bool HasMapBufferRange(const CallLayerGLES& layer, int level, bool clamped);

// The GL level a requested level comes to on a context of that version:
// ES requests stay as they are; desktop requests are capped by the version.
int GLLevelForContextVersion(int requested, int major, int minor);
