// KovexEngine.WebCamTexture: a texture showing a camera of the device (here
// the cameras the media layer's capture devices stand for), played and
// stopped by scripts, with the camera list as WebCamDevice records. Every
// member reaches the engine's webcam texture through its internal calls.
#pragma once

#include <cstdint>

#include "scripts/engine/Rendering.h"

namespace KovexEngine
{
struct WebCamTexture : Texture
{
    static inline ZarvikClass* zarvik_class;
};

// A camera: its name, and flags whose bit 0 marks a front-facing camera.
struct WebCamDevice
{
    ZarvikString* m_Name;
    int32_t m_Flags;
    static inline ZarvikClass* zarvik_class;
};

ZarvikString* WebCamDevice_get_name(WebCamDevice* self, const ZarvikMethod*);
bool WebCamDevice_get_isFrontFacing(WebCamDevice* self, const ZarvikMethod*);

// The constructors with their defaults: no device name (the first camera),
// and 0 for a size or rate the script does not ask for.
void WebCamTexture_ctor(WebCamTexture* self, const ZarvikMethod*);
void WebCamTexture_ctor_device(WebCamTexture* self, ZarvikString* deviceName, const ZarvikMethod*);
void WebCamTexture_ctor_size(WebCamTexture* self, int32_t width, int32_t height, const ZarvikMethod*);
void WebCamTexture_ctor_full(WebCamTexture* self, ZarvikString* deviceName, int32_t width, int32_t height, int32_t fps,
                             const ZarvikMethod*);
void WebCamTexture_Play(WebCamTexture* self, const ZarvikMethod*);
void WebCamTexture_Stop(WebCamTexture* self, const ZarvikMethod*);
bool WebCamTexture_get_isPlaying(WebCamTexture* self, const ZarvikMethod*);
void WebCamTexture_set_deviceName(WebCamTexture* self, ZarvikString* value, const ZarvikMethod*);
void WebCamTexture_set_requestedFPS(WebCamTexture* self, float value, const ZarvikMethod*);
void WebCamTexture_set_requestedWidth(WebCamTexture* self, int32_t value, const ZarvikMethod*);
void WebCamTexture_set_requestedHeight(WebCamTexture* self, int32_t value, const ZarvikMethod*);
ZarvikArray* WebCamTexture_get_devices(ZarvikObject*, const ZarvikMethod*);
bool WebCamTexture_get_didUpdateThisFrame(WebCamTexture* self, const ZarvikMethod*);

void RegisterWebCamTexture(ZarvikImage* image);
}
