/*
 * Looks up declarations by layout and leaves making and destroying them to the derived cache's
 * virtual methods.
 */
#include "Runtime/GfxDevice/VertexDeclarationCache.h"

VertexDeclarationCache::~VertexDeclarationCache() = default;

VertexDeclaration* VertexDeclarationCache::GetVertexDeclaration(const VertexChannelsLayout& layout)
{
    auto found = m_Declarations.find(layout);
    if (found != m_Declarations.end())
        return found->second;
    VertexDeclaration* declaration = CreateVertexDeclaration(layout);
    // A failed creation is not stored, so the next request for that layout tries again.
    if (declaration != nullptr)
        m_Declarations.emplace(layout, declaration);
    return declaration;
}

void VertexDeclarationCache::Clear()
{
    // The map holds plain pointers, so each declaration must be destroyed before the entries go.
    for (auto& entry : m_Declarations)
        DestroyVertexDeclaration(entry.second);
    m_Declarations.clear();
}
