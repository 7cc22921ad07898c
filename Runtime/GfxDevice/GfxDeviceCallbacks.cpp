#include "Runtime/GfxDevice/GfxDeviceCallbacks.h"

GfxDeviceCallbacks& GetGfxDeviceCallbacks()
{
    // Zero-initialised static storage: usable before any constructor runs.
    static GfxDeviceCallbacks callbacks;
    return callbacks;
}
