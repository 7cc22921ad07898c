/*
 * Forwards mesh, material and renderer queries through a table of functions installed from
 * outside, so callers need not know the renderer classes. Without a table, reads give 0 and writes
 * do nothing. The default material comes through a separate query that is set on its own.
 */
#include "Runtime/Objects/RendererLinks.h"

namespace
{
// Only the pointer is kept, so the table must outlive its use here.
const RendererLinks* g_RendererLinks = nullptr;
DefaultMaterialQuery g_DefaultMaterialQuery = nullptr;
}

void SetRendererLinks(const RendererLinks* links)
{
    g_RendererLinks = links;
}

int32_t GetMeshFilterMesh(const Kovex::Component& filter)
{
    // An installed table must fill this function and the other mesh and material ones, as only the
    // table itself is tested.
    return g_RendererLinks != nullptr ? g_RendererLinks->getFilterMesh(filter) : 0;
}

void SetMeshFilterMesh(Kovex::Component& filter, int32_t meshInstanceID)
{
    if (g_RendererLinks != nullptr)
        g_RendererLinks->setFilterMesh(filter, meshInstanceID);
}

int GetRendererMaterialCount(const Kovex::Component& renderer)
{
    return g_RendererLinks != nullptr ? g_RendererLinks->getMaterialCount(renderer) : 0;
}

int32_t GetRendererMaterial(const Kovex::Component& renderer, int index)
{
    return g_RendererLinks != nullptr ? g_RendererLinks->getMaterial(renderer, index) : 0;
}

void SetRendererMaterialCount(Kovex::Component& renderer, int count)
{
    if (g_RendererLinks != nullptr)
        g_RendererLinks->setMaterialCount(renderer, count);
}

void SetRendererMaterial(Kovex::Component& renderer, int32_t materialInstanceID, int index)
{
    if (g_RendererLinks != nullptr)
        g_RendererLinks->setMaterial(renderer, materialInstanceID, index);
}

int32_t GetRendererProbeAnchor(const Kovex::Component& renderer)
{
    // This function may be left null in an installed table, and 0 is then the answer, the same as
    // for no table.
    return g_RendererLinks != nullptr && g_RendererLinks->getProbeAnchor != nullptr
               ? g_RendererLinks->getProbeAnchor(renderer)
               : 0;
}

int32_t GetRendererAdditionalVertexStreams(const Kovex::Component& renderer)
{
    return g_RendererLinks != nullptr && g_RendererLinks->getAdditionalVertexStreams != nullptr
               ? g_RendererLinks->getAdditionalVertexStreams(renderer)
               : 0;
}

void SetDefaultMaterialQuery(DefaultMaterialQuery query)
{
    g_DefaultMaterialQuery = query;
}

int32_t GetDefaultMaterialInstanceID()
{
    // Asked afresh on each call, so the result follows whatever the query returns at that time.
    return g_DefaultMaterialQuery != nullptr ? g_DefaultMaterialQuery() : 0;
}
