#include "Runtime/Objects/Standins/RenderingStandins.h"

namespace
{
int32_t g_DefaultMaterial;
}

Material* Material::GetDefaultMaterial()
{
    return dynamic_cast<Material*>(InstanceIDToObject(g_DefaultMaterial));
}

void Material::SetDefaultMaterial(Material* material)
{
    g_DefaultMaterial = material != nullptr ? material->GetInstanceID() : 0;
}

void Renderer::SetMaterial(int32_t materialInstanceID, int index)
{
    if (index >= 0 && index < GetMaterialCount())
        m_Materials[index] = materialInstanceID;
}

int32_t Renderer::GetMaterialInstanceID(int index) const
{
    return index >= 0 && index < GetMaterialCount() ? m_Materials[index] : 0;
}
