// The script call that keeps an object across scene loads, registered with
// the bridge's other internal calls (the scene manager sits above it).
#pragma once

// Enters the registrar; called once by the player's class registration.
void RegisterSceneObjectInternalCalls();
