// The graphics layer's callback lists for modules that keep data of their
// own on the device: one for what rebuilds such data, one for what drops
// what was made from it. Empty from static initialisation; no device event
// of this player runs them yet (a device that lost its resources would).
#pragma once

#include "Runtime/Core/Startup/CallbackArray.h"

struct GfxDeviceCallbacks
{
    CallbackArray rebuildDeviceData; // the dynamic fonts' glyph textures
    CallbackArray dropDerivedData;   // the text layouts cached over them
};

GfxDeviceCallbacks& GetGfxDeviceCallbacks();
