#pragma once

// Start-up of the shadows: installs the forward loop's shadow hooks.
void RegisterShadows();
