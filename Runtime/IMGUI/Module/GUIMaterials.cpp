#include "Runtime/IMGUI/Module/GUIMaterials.h"

#include <cstdint>

#include "Runtime/Objects/BaseObject.h"
#include "Runtime/Player/BuiltinResourceManager.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Shaders/Runtime/Shader.h"

namespace
{
// Hidden, not saved, kept across scene loads.
constexpr int kGUIMaterialHideFlags = 61;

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
    Kovex::Material* material = Kovex::Material::CreateMaterial(*shader, kGUIMaterialHideFlags);
    instanceID = material != nullptr ? material->GetInstanceID() : 0;
    return material;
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
