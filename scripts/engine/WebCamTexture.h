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

void RegisterWebCamTexture(ZarvikImage* image);
}

// WebCamDevice's and WebCamTexture's members (their .bindings tables).
#include "scripts/engine/WebCamDevice.bindings.h"
#include "scripts/engine/WebCamTexture.bindings.h"
