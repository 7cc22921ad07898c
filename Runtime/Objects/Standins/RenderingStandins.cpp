/*
 * Holds the installed default-material query and bounds-checks access to a renderer's material
 * slots.
 */
#include "Runtime/Objects/Standins/RenderingStandins.h"

namespace
{
DefaultMaterialQuery g_DefaultMaterialQuery = nullptr;
}

void SetDefaultMaterialQuery(DefaultMaterialQuery query)
{
    g_DefaultMaterialQuery = query;
}

int32_t GetDefaultMaterialInstanceID()
{
    return g_DefaultMaterialQuery != nullptr ? g_DefaultMaterialQuery() : 0;
}

void Renderer::SetMaterial(int32_t materialInstanceID, int index)
{
    // With two slots, indices 0 and 1 are written; -1 and 2 change nothing, so setting never grows
    // the list.
    if (index >= 0 && index < GetMaterialCount())
        m_Materials[index] = materialInstanceID;
}

int32_t Renderer::GetMaterialInstanceID(int index) const
{
    return index >= 0 && index < GetMaterialCount() ? m_Materials[index] : 0;
}
