#include "scripts/engine/WebCamTexture.h"

#include "platform/zarvik/ClassDef.h"
#include "scripts/engine/ICall.h"

namespace KovexEngine
{
namespace
{
ZarvikString* Empty()
{
    return zarvik_string_new("");
}
}

#include "scripts/engine/WebCamDevice.bindings.inc"
#include "scripts/engine/WebCamTexture.bindings.inc"

bool WebCamDevice_get_isFrontFacing(WebCamDevice* self, const ZarvikMethod*)
{
    return (self->m_Flags & 1) != 0;
}

void WebCamTexture_ctor(WebCamTexture* self, const ZarvikMethod*)
{
    WebCamTexture_ctor_full(zarvik::NullCheck(self), Empty(), 0, 0, 0, nullptr);
}
void WebCamTexture_ctor_size(WebCamTexture* self, int32_t width, int32_t height, const ZarvikMethod*)
{
    WebCamTexture_ctor_full(zarvik::NullCheck(self), Empty(), width, height, 0, nullptr);
}

void RegisterWebCamTexture(ZarvikImage* image)
{
    DeclareWebCamDeviceClass(image);
    RegisterWebCamDeviceMethods();
    DeclareWebCamTextureClass(image);
    RegisterWebCamTextureMethods();
}
}
