#pragma once

// Hands the forward render loop the lighting it draws with: per-object light
// blocks, base and additive light set-up, vertex lights, the ambient and the
// skybox material and its drawing.
void InstallForwardLoopLighting();
