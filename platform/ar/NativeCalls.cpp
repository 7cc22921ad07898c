/*
 * Forwards plain C calls to the camera device and object tracker of the shared session, turning
 * their bool answers into 1 or 0. The session is looked up anew on each call, so no pointer to it
 * is kept here.
 */
#include "platform/ar/NativeCalls.h"

#include "platform/ar/Session.h"

namespace {
ar::CameraDevice& camera() { return ar::sharedSession().cameraDevice(); }
ar::ObjectTracker& tracker() { return ar::sharedSession().objectTracker(); }
}

extern "C" {

// The number is cast without a range check, so CameraDevice::init receives whatever value the
// caller passed.
int cameraDeviceInitCamera(int32_t direction) { return camera().init(ar::CameraDirection(direction)); }
int cameraDeviceDeinitCamera() { return camera().deinit(); }
int cameraDeviceStartCamera() { return camera().start(); }
int cameraDeviceStopCamera() { return camera().stop(); }
int cameraDeviceSetFlashTorchMode(int on) { return camera().setFlashTorchMode(on != 0); }
int cameraDeviceSetFocusMode(int32_t mode) { return camera().setFocusMode(mode); }
int objectTrackerStart() { return tracker().start(); }
// Stopping reports no result, so this answers 1 even when the tracker was not running.
int objectTrackerStop() {
    tracker().stop();
    return 1;
}
int objectTrackerActivateDataSet(ar::DataSet* dataSet) { return tracker().activateDataSet(dataSet); }
int objectTrackerDeactivateDataSet(ar::DataSet* dataSet) { return tracker().deactivateDataSet(dataSet); }
}
