// Start-up of the camera library: the Camera class factory and messages,
// and the player loop's camera and renderer-scene steps.
#pragma once

void RegisterCameraClasses();
void RegisterCameraMessages();
