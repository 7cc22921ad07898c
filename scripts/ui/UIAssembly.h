// The UI assembly's entry from the engine: the canvases' will-render
// notification, which runs every subscriber (the canvas update registry
// first of all) in subscription order.
#pragma once

namespace KovexEngine::UI
{
void SendWillRenderCanvases();
}
