/*
 * Instantiates the mesh's transfer templates for the engine's transfer kinds.
 */
#include "Runtime/Meshes/MeshTransfer.h"

#include "Runtime/Objects/ObjectSerialize.h"

IMPLEMENT_OBJECT_SERIALIZE(Mesh)
INSTANTIATE_OBJECT_TRANSFER(Mesh)
