// The one synchronous round trip between the threads: the processing
// thread asks for a texture's pixels as an image input and waits; the main
// thread extracts them in Update (or fills the image with opaque red when
// it cannot) and wakes it. The kit asks through its image-input callback,
// which names the texture and the material in the input's description.
#include <cstdio>

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Objects/BaseObject.h"
#include "Runtime/Substance/ProceduralMaterial.h"
#include "Runtime/Substance/SubstanceSystem.h"
#include "Runtime/Textures/Image.h"
#include "Runtime/Textures/Texture2D.h"

void SubstanceSystem::RequestTextureInput(int32_t materialInstanceID, int32_t textureInstanceID, ImageRef& destination)
{
    m_TextureInputRequest.materialInstanceID = materialInstanceID;
    m_TextureInputRequest.textureInstanceID = textureInstanceID;
    m_TextureInputRequest.destination = &destination;
    m_TextureInputRequest.pending.store(1);
    while (m_TextureInputRequest.pending.load() != 0 || m_TextureInputServed.exchange(0) == 0)
        m_IntegrationSemaphore.WaitForSignal(10);
}

bool SubstanceSystem::SupplyInputImage(void* self, SubstanceHandle*, const uint8_t* description, int width, int height,
                                       uint8_t* rgba)
{
    auto& system = *static_cast<SubstanceSystem*>(self);
    ImageRef destination(width, height, width * 4, kTexFormatRGBA32, rgba);
    const int32_t material = SubstanceInputImage::MaterialOf(description);
    const int32_t texture = SubstanceInputImage::TextureOf(description);
    if (Thread::IsMainThread())
    {
        // Nobody else would serve it: the request is answered here.
        system.m_TextureInputRequest.materialInstanceID = material;
        system.m_TextureInputRequest.textureInstanceID = texture;
        system.m_TextureInputRequest.destination = &destination;
        system.m_TextureInputRequest.pending.store(1);
        system.ServeTextureInputRequest();
        system.m_TextureInputServed.store(0);
        return true;
    }
    system.RequestTextureInput(material, texture, destination);
    return true;
}

void SubstanceSystem::ServeTextureInputRequest()
{
    int32_t pending = 1;
    if (!m_TextureInputRequest.pending.compare_exchange_strong(pending, 0))
        return;
    ImageRef& destination = *m_TextureInputRequest.destination;
    Object* object = InstanceIDToObject(m_TextureInputRequest.textureInstanceID);
    Texture* texture = dynamic_cast<Texture*>(object);
    if (texture != nullptr && texture->ExtractImage(&destination, 2, true, 0))
        destination.FlipImageY();
    else
    {
        if (texture != nullptr)
        {
            ProceduralMaterial* material =
                dynamic_cast<ProceduralMaterial*>(InstanceIDToObject(m_TextureInputRequest.materialInstanceID));
            const char* name = material != nullptr ? material->GetName() : "";
            const Texture2D* texture2D = dynamic_cast<const Texture2D*>(texture);
            char message[512];
            if (texture2D != nullptr && texture2D->GetTextureData() == nullptr)
                std::snprintf(message, sizeof message,
                              "ProceduralMaterial(%s): Unexpected error (Texture input is not in RAM), try a reimport",
                              name);
            else
                std::snprintf(message, sizeof message,
                              "ProceduralMaterial(%s): Texture input is compressed in undecompressable format, you "
                              "should switch it to RAW, then reimport the material",
                              name);
            ErrorStringObject(message, texture);
        }
        destination.ClearImage(ColorRGBAf(1, 0, 0, 1).ToColorRGBA32(), kClearColorAndAlpha);
    }
    m_TextureInputServed.store(1);
    m_IntegrationSemaphore.Signal();
}
