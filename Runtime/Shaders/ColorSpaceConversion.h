// Gamma <-> linear conversion of one colour component, as property sheets
// store colours when the project renders in linear space. Values above 1
// (HDR colours) use the plain 2.2 power both ways, so they round-trip.
#pragma once

float GammaToLinearSpace(float value);
float LinearToGammaSpace(float value);
