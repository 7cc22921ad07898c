#include "Runtime/IMGUI/Module/GUIMaterials.h"

#include <cstdint>

#include "Runtime/GfxDevice/Base/FastPropertyName.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Objects/BaseObject.h"
#include "Runtime/Player/BuiltinResourceManager.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Shaders/Runtime/RuntimeShader.h"
#include "Runtime/Shaders/Runtime/Shader.h"
#include "Runtime/Textures/SharedTextureData.h"
#include "Runtime/Textures/Texture2D.h"

namespace
{
// Hidden, not saved, kept across scene loads.
constexpr int kGUIHideFlags = 61;

// Kept by instance ID: the player's clean-up destroys every object, the
// clip texture among them, before the module cleans up.
int32_t g_ClipTextureID = 0;

// Kept by instance ID so that a material destroyed elsewhere is noticed.
Kovex::Material* KeptMaterial(int32_t& instanceID, const char* shaderName)
{
    if (instanceID != 0)
        if (auto* kept = dynamic_cast<Kovex::Material*>(FindInstanceIDInMap(instanceID)))
            return kept;
    instanceID = 0;
    if (!IsBuiltinResourceManagerInitialized())
        return nullptr;
    auto* shader = dynamic_cast<Shader*>(GetBuiltinResourceManager().GetResource(Shader::kClassID, shaderName));
    if (shader == nullptr)
        return nullptr;
    InitGUIClipTexture();
    Kovex::Material* material = Kovex::Material::CreateMaterial(*shader, kGUIHideFlags);
    instanceID = material != nullptr ? material->GetInstanceID() : 0;
    return material;
}

Texture2D* MakeClipTexture()
{
    Texture2D* texture = KOVEX_NEW(Texture2D, MemLabel::BaseObject)(MemLabel::BaseObject);
    Object::AssignRuntimeInstanceID(texture);
    texture->Reset();
    texture->AwakeAfterLoad(4);
    texture->SetHideFlags(kGUIHideFlags);
    texture->SetName("KovexGUIClip");
    texture->InitTexture(16, 16, kTexFormatAlpha8, 0, 1);
    texture->UnshareTextureData();
    if (uint8_t* pixels = texture->GetTextureData()->GetLevel(0, 0))
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                pixels[y * 16 + x] = (x == 0 || y == 0 || x == 15 || y == 15) ? 0 : 255;
    // Sampled texel by texel: the clip rectangle maps onto texels 1-14, so
    // its edges are texel edges; filtered, the border would fade the inside
    // and let the outside through over half a texel (a fourteenth of the
    // rectangle's size).
    texture->GetSettings().m_FilterMode = 0;
    texture->GetSettings().m_WrapMode = 1;
    texture->ApplySettings();
    texture->UpdateImageDataDontTouchMipmap();
    return texture;
}
} // namespace

Kovex::Material* GetGUIBlitMaterial()
{
    static int32_t blit = 0;
    return KeptMaterial(blit, "Internal-GUITextureBlit.shader");
}

Kovex::Material* GetGUIClipMaterial()
{
    static int32_t clip = 0;
    return KeptMaterial(clip, "Internal-GUITextureClip.shader");
}

Kovex::Material* GetGUIClipTextMaterial()
{
    static int32_t clipText = 0;
    return KeptMaterial(clipText, "Internal-GUITextureClipText.shader");
}

Texture2D* InitGUIClipTexture()
{
    Texture2D* texture =
        g_ClipTextureID != 0 ? dynamic_cast<Texture2D*>(FindInstanceIDInMap(g_ClipTextureID)) : nullptr;
    if (texture == nullptr)
    {
        // A texture needs a device; without one it is made at the first
        // draw, which asks again.
        if (!IsGfxDevice())
            return nullptr;
        texture = MakeClipTexture();
        g_ClipTextureID = texture->GetInstanceID();
    }
    // Set again every time: the global sheet is rebuilt when the engine
    // resets its shader globals.
    static const FastPropertyName clipName(FastPropertyName::GetID("_GUIClipTexture"));
    GetDefaultPassContext().properties.SetTexture(clipName, texture);
    return texture;
}

void DestroyGUIClipTexture()
{
    if (g_ClipTextureID != 0)
        if (auto* texture = dynamic_cast<Texture2D*>(FindInstanceIDInMap(g_ClipTextureID)))
            DestroySingleObject(texture);
    g_ClipTextureID = 0;
}
