// What object creation, asset unloading and the colliders ask of the
// renderer components, whose library sits above the object model: a mesh
// filter's mesh and a renderer's material slots, reached through calls the
// renderers install when their classes are registered. Materials are the
// shader library's; the default one comes through the query it installs.
#pragma once

#include <cstdint>

#include "Runtime/Objects/GameObject.h"

struct RendererLinks
{
    int32_t (*getFilterMesh)(const Kovex::Component& filter);
    void (*setFilterMesh)(Kovex::Component& filter, int32_t meshInstanceID);
    int (*getMaterialCount)(const Kovex::Component& renderer);
    // 0 for an index outside the list.
    int32_t (*getMaterial)(const Kovex::Component& renderer, int index);
    void (*setMaterialCount)(Kovex::Component& renderer, int count);
    // An index outside the list is ignored.
    void (*setMaterial)(Kovex::Component& renderer, int32_t materialInstanceID, int index);
    // What a renderer uses beside its materials, kept loaded with it: its
    // probe anchor and a mesh renderer's additional vertex streams (0 = none).
    int32_t (*getProbeAnchor)(const Kovex::Component& renderer);
    int32_t (*getAdditionalVertexStreams)(const Kovex::Component& renderer);
};

void SetRendererLinks(const RendererLinks* links);
// Answers 0 / does nothing until the renderers installed their links.
int32_t GetMeshFilterMesh(const Kovex::Component& filter);
void SetMeshFilterMesh(Kovex::Component& filter, int32_t meshInstanceID);
int GetRendererMaterialCount(const Kovex::Component& renderer);
int32_t GetRendererMaterial(const Kovex::Component& renderer, int index);
void SetRendererMaterialCount(Kovex::Component& renderer, int count);
void SetRendererMaterial(Kovex::Component& renderer, int32_t materialInstanceID, int index);
int32_t GetRendererProbeAnchor(const Kovex::Component& renderer);
int32_t GetRendererAdditionalVertexStreams(const Kovex::Component& renderer);

// The instance ID of the default material (0 = none); null until the
// material code installs it.
typedef int32_t (*DefaultMaterialQuery)();
void SetDefaultMaterialQuery(DefaultMaterialQuery query);
int32_t GetDefaultMaterialInstanceID();
