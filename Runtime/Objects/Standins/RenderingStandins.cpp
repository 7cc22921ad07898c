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

Object* BuiltinResourceManager::GetResource(int classID, const std::string& name) const
{
    auto found = m_Resources.find({classID, name});
    if (found == m_Resources.end())
        return nullptr;
    Object* object = InstanceIDToObject(found->second);
    return object != nullptr && object->IsDerivedFromClassID(classID) ? object : nullptr;
}

void BuiltinResourceManager::RegisterResource(int classID, const std::string& name, int32_t instanceID)
{
    m_Resources[{classID, name}] = instanceID;
}

BuiltinResourceManager& GetBuiltinResourceManager()
{
    static BuiltinResourceManager manager;
    return manager;
}
