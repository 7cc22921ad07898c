// What a renderer that draws a mesh hears of it: the mesh's changes (its
// bounds or its data) and its deletion, routed to the renderer class's
// OnMeshChanged and OnMeshDeleted.
#pragma once

#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Objects/MessageIdentifiers.h"

template <class RendererClass>
void RegisterMeshUserMessages()
{
    const MessageCallback changed = [](Object* receiver, int, MessageData&)
    { static_cast<RendererClass*>(receiver)->OnMeshChanged(); };
    const MessageCallback deleted = [](Object* receiver, int, MessageData&)
    { static_cast<RendererClass*>(receiver)->OnMeshDeleted(); };
    MessageHandler& handler = GetMessageHandler();
    handler.RegisterMessageCallback(RendererClass::kClassID, kOnDidModifyMeshBounds, changed, 0);
    handler.RegisterMessageCallback(RendererClass::kClassID, kOnDidModifyMesh, changed, 0);
    handler.RegisterMessageCallback(RendererClass::kClassID, kOnDidModifyMeshDelete, deleted, kClassMesh);
}
