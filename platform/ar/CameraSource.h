// Where the AR camera's frames come from. This machine has no camera, so a
// camera is a source named by a setting:
//
//   "sequence"            the kit's own target picture (TargetPicture.h)
//                         shown under a moving perspective
//   "sequence:FILE.png"   the same for a picture of the caller's
//   "video:FILE"          a video file's frames, from its start again at its end
//   "capture"             the video file of the media layer's capture device
//                         facing the camera's way (AVCaptureDevice.h)
//
// A source hands out one frame each time it is asked, as a camera filming
// at the rate its frames are taken.
#pragma once

#include "platform/ar/ArTypes.h"
#include "platform/ar/PerspectiveSequence.h"

#include <memory>
#include <string>

namespace ar {

class CameraSource {
public:
    virtual ~CameraSource() = default;
    // The next frame; false when none can be had (a damaged file).
    virtual bool nextFrame(Image& frame) = 0;
    virtual CameraIntrinsics intrinsics() const = 0;
};

// The source the setting names, facing the direction (for "capture");
// null, with a sentence in error, when it cannot be opened. A video source
// takes its intrinsics from the field of view given.
std::unique_ptr<CameraSource> openCameraSource(const std::string& setting, CameraDirection direction,
                                               double horizontalFieldOfViewDegrees, std::string& error);

// A generated sequence as a source: its frames in order, from the first
// again after the last.
std::unique_ptr<CameraSource> makeSequenceSource(PerspectiveSequence sequence);

}
