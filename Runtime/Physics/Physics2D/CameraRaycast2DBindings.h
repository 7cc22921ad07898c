// The camera's 2D pointer test as scripts call it (Camera.RaycastTry2D),
// kept with 2D physics, which it asks; entered before the bridge starts.
#pragma once

void RegisterCameraRaycast2DInternalCalls();
