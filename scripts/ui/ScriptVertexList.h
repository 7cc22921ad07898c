// A script's List<UIVertex> copied whole into a native vertex list and
// back: the stream operations and the shadows work on the native copy.
#pragma once

#include <vector>

#include "platform/zarvik/Layout.h"
#include "platform/zarvik/ManagedCode.h"
#include "scripts/engine/UIVertex.h"

namespace KovexEngine::UI
{
inline void CopyFromScriptList(UIVertexList* list, std::vector<UIVertex>& into)
{
    into.clear();
    for (int32_t i = 0; i < list->_size; ++i)
        into.push_back(zarvik::ArrayAt<UIVertex>(list->_items, i));
}

// Replaces the list's contents; its item array grows when too small.
inline void CopyToScriptList(const std::vector<UIVertex>& from, UIVertexList* list)
{
    const auto count = static_cast<int32_t>(from.size());
    if (list->_items == nullptr || zarvik_array_length32(list->_items) < count)
        list->_items = zarvik_array_new(UIVertex::zarvik_class, from.size());
    for (int32_t i = 0; i < count; ++i)
        zarvik::ArrayAt<UIVertex>(list->_items, i) = from[static_cast<size_t>(i)];
    list->_size = count;
    ++list->_version;
}
}
