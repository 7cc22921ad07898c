// The base of the back ends' vertex declaration caches: one declaration per
// vertex channel layout, made on first use and kept until Clear.
#pragma once

#include <cstring>
#include <map>

#include "Runtime/GfxDevice/GfxDeviceObjects.h"
#include "Runtime/Core/Memory/LabelAllocator.h"

class VertexDeclarationCache
{
public:
    virtual ~VertexDeclarationCache();

    VertexDeclaration* GetVertexDeclaration(const VertexChannelsLayout& layout);
    // Destroys every declaration; a derived cache calls it from its own
    // destructor, while it can still destroy them.
    void Clear();
    size_t GetCount() const { return m_Declarations.size(); }

protected:
    virtual VertexDeclaration* CreateVertexDeclaration(const VertexChannelsLayout& layout) = 0;
    virtual void DestroyVertexDeclaration(VertexDeclaration* declaration) = 0;

private:
    // Layouts are ordered by their bytes.
    struct LayoutLess
    {
        bool operator()(const VertexChannelsLayout& a, const VertexChannelsLayout& b) const
        {
            return memcmp(&a, &b, sizeof(VertexChannelsLayout)) < 0;
        }
    };
    typedef std::pair<const VertexChannelsLayout, VertexDeclaration*> Entry;
    std::map<VertexChannelsLayout, VertexDeclaration*, LayoutLess, LabelAllocator<Entry, MemLabel::VertexData>>
        m_Declarations;
};
