/*
 * Hands the current quality level's upload limits to the graphics device, and does nothing while
 * there is no device.
 */
#include "Runtime/Loading/AsyncUploadSettings.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Player/QualitySettings.h"

void ProcessAsyncUploadsWithQualitySettings()
{
    GfxDevice* device = GetUncheckedGfxDevice();
    if (device == nullptr)
        return;
    // Supplies both limits while no quality settings are loaded.
    static const QualitySetting kDefaults;
    const QualitySettings* quality = GetQualitySettingsIfLoaded();
    const QualitySetting& current = quality != nullptr ? quality->GetCurrent() : kDefaults;
    device->ProcessAsyncUploads(current.asyncUploadTimeSlice, current.asyncUploadBufferSize);
}
