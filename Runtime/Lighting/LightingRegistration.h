// Start-up of the lighting library: the Light and RenderSettings classes,
// light culling inside the cameras' culling, the scripts' light calls.
#pragma once

// From the class-registration hook of the start-up.
void RegisterLightingClasses();
// From the message-registration hook.
void RegisterLightingMessages();
