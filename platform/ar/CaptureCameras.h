// The AR kit's cameras as the media layer's capture devices, so that what
// films through AVCaptureDevice (a script's webcam texture) sees what the
// kit's camera sees: each camera's frame source, opened from its setting,
// hands its frames to the capture session as they are asked for.
#pragma once

#include "platform/ar/CameraDevice.h"
#include "platform/media/AVCaptureDevice.h"

#include <string>
#include <vector>

namespace ar {

// One capture camera per camera of the settings whose source opens
// ("Back Camera", "Front Camera"), filming at framesPerSecond; a camera
// whose source does not open is left out, with its reason in error.
std::vector<AVCaptureCameraDescription> captureCamerasOf(const CameraSettings& settings, double framesPerSecond,
                                                         std::string& error);

}
