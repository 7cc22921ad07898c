// The script calls of meshes, mesh filters, renderers, materials and
// shaders, registered with the bridge's other internal calls (these classes
// sit above it).
#pragma once

// Enters the registrar; called once before the bridge starts.
void RegisterRenderingInternalCalls();
bool RenderingInternalCallsEntered();
