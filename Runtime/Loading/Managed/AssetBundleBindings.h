// The bundle's asset loads for scripts, registered with the bridge's other
// internal calls.
#pragma once

// Enters the registrar; called once by the player's class registration.
void RegisterAssetBundleInternalCalls();
