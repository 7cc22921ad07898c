// Stand-in for the one question the player settings ask of the graphics
// capabilities record until it lands: whether the device renders in linear
// colour space. False, the conservative default, until a back end says so.
// The real capabilities record replaces this file.
#pragma once

bool GetGraphicsCapsHasLinearRendering();
void SetGraphicsCapsHasLinearRendering(bool supported);
