// Start-up of the camera library: the Camera class factory and messages,
// its internal calls, and the player loop's camera and renderer-scene steps.
#pragma once

void RegisterCameraClasses();
void RegisterCameraMessages();
// Enters the cameras' internal calls for the scripting bridge (once).
void EnterCameraInternalCalls();
