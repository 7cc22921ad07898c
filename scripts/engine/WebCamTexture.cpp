#include "scripts/engine/WebCamTexture.h"

#include "platform/zarvik/ClassDef.h"
#include "scripts/engine/ICall.h"

namespace KovexEngine
{
namespace
{
#define WEBCAM_KEY(name, args) "KovexEngine.WebCamTexture::" name "(" args ")"
KOVEX_ICALL(kCreate,
            WEBCAM_KEY("Internal_CreateWebCamTexture",
                       "KovexEngine.WebCamTexture,System.String,System.Int32,System.Int32,System.Int32"),
            void (*)(WebCamTexture*, ZarvikString*, int32_t, int32_t, int32_t));
KOVEX_ICALL(kPlay, WEBCAM_KEY("INTERNAL_CALL_Play", "KovexEngine.WebCamTexture"), void (*)(WebCamTexture*));
KOVEX_ICALL(kStop, WEBCAM_KEY("INTERNAL_CALL_Stop", "KovexEngine.WebCamTexture"), void (*)(WebCamTexture*));
KOVEX_ICALL(kIsPlaying, WEBCAM_KEY("get_isPlaying", ""), bool (*)(WebCamTexture*));
KOVEX_ICALL(kSetDeviceName, WEBCAM_KEY("set_deviceName", "System.String"), void (*)(WebCamTexture*, ZarvikString*));
KOVEX_ICALL(kSetFPS, WEBCAM_KEY("set_requestedFPS", "System.Single"), void (*)(WebCamTexture*, float));
KOVEX_ICALL(kSetWidth, WEBCAM_KEY("set_requestedWidth", "System.Int32"), void (*)(WebCamTexture*, int32_t));
KOVEX_ICALL(kSetHeight, WEBCAM_KEY("set_requestedHeight", "System.Int32"), void (*)(WebCamTexture*, int32_t));
KOVEX_ICALL(kDevices, WEBCAM_KEY("get_devices", ""), ZarvikArray* (*)());
KOVEX_ICALL(kDidUpdate, WEBCAM_KEY("get_didUpdateThisFrame", ""), bool (*)(WebCamTexture*));
#undef WEBCAM_KEY

ZarvikString* Empty()
{
    return zarvik_string_new("");
}
}

ZarvikString* WebCamDevice_get_name(WebCamDevice* self, const ZarvikMethod*)
{
    return self->m_Name;
}
bool WebCamDevice_get_isFrontFacing(WebCamDevice* self, const ZarvikMethod*)
{
    return (self->m_Flags & 1) != 0;
}

void WebCamTexture_ctor(WebCamTexture* self, const ZarvikMethod*)
{
    kCreate.Get()(zarvik::NullCheck(self), Empty(), 0, 0, 0);
}
void WebCamTexture_ctor_device(WebCamTexture* self, ZarvikString* deviceName, const ZarvikMethod*)
{
    kCreate.Get()(zarvik::NullCheck(self), deviceName, 0, 0, 0);
}
void WebCamTexture_ctor_size(WebCamTexture* self, int32_t width, int32_t height, const ZarvikMethod*)
{
    kCreate.Get()(zarvik::NullCheck(self), Empty(), width, height, 0);
}
void WebCamTexture_ctor_full(WebCamTexture* self, ZarvikString* deviceName, int32_t width, int32_t height, int32_t fps,
                             const ZarvikMethod*)
{
    kCreate.Get()(zarvik::NullCheck(self), deviceName, width, height, fps);
}
void WebCamTexture_Play(WebCamTexture* self, const ZarvikMethod*)
{
    kPlay.Get()(self);
}
void WebCamTexture_Stop(WebCamTexture* self, const ZarvikMethod*)
{
    kStop.Get()(self);
}
bool WebCamTexture_get_isPlaying(WebCamTexture* self, const ZarvikMethod*)
{
    return kIsPlaying.Get()(self);
}
void WebCamTexture_set_deviceName(WebCamTexture* self, ZarvikString* value, const ZarvikMethod*)
{
    kSetDeviceName.Get()(self, value);
}
void WebCamTexture_set_requestedFPS(WebCamTexture* self, float value, const ZarvikMethod*)
{
    kSetFPS.Get()(self, value);
}
void WebCamTexture_set_requestedWidth(WebCamTexture* self, int32_t value, const ZarvikMethod*)
{
    kSetWidth.Get()(self, value);
}
void WebCamTexture_set_requestedHeight(WebCamTexture* self, int32_t value, const ZarvikMethod*)
{
    kSetHeight.Get()(self, value);
}
ZarvikArray* WebCamTexture_get_devices(ZarvikObject*, const ZarvikMethod*)
{
    return kDevices.Get()();
}
bool WebCamTexture_get_didUpdateThisFrame(WebCamTexture* self, const ZarvikMethod*)
{
    return kDidUpdate.Get()(self);
}

void RegisterWebCamTexture(ZarvikImage* image)
{
    zarvik::ClassDef<WebCamDevice>(image, "KovexEngine", "WebCamDevice")
        .flags(kZarvikClassSealed)
        .field("m_Name", &WebCamDevice::m_Name, kZarvikFieldPrivate)
        .field("m_Flags", &WebCamDevice::m_Flags, kZarvikFieldPrivate)
        .method<&WebCamDevice_get_name>("get_name")
        .method<&WebCamDevice_get_isFrontFacing>("get_isFrontFacing")
        .done();
    zarvik::ClassDef<WebCamTexture>(image, "KovexEngine", "WebCamTexture", Texture::zarvik_class)
        .flags(kZarvikClassSealed)
        .method<&WebCamTexture_ctor>(".ctor")
        .method<&WebCamTexture_ctor_device>(".ctor")
        .method<&WebCamTexture_ctor_size>(".ctor")
        .method<&WebCamTexture_ctor_full>(".ctor")
        .method<&WebCamTexture_Play>("Play")
        .method<&WebCamTexture_Stop>("Stop")
        .method<&WebCamTexture_get_isPlaying>("get_isPlaying")
        .method<&WebCamTexture_set_deviceName>("set_deviceName")
        .method<&WebCamTexture_set_requestedFPS>("set_requestedFPS")
        .method<&WebCamTexture_set_requestedWidth>("set_requestedWidth")
        .method<&WebCamTexture_set_requestedHeight>("set_requestedHeight")
        .static_method<&WebCamTexture_get_devices>("get_devices")
        .method<&WebCamTexture_get_didUpdateThisFrame>("get_didUpdateThisFrame")
        .done();
}
}
