// The kit's plain native entry points, by the names its script binding
// layer calls, over the shared session (Session.h). Each answers 1 for
// success and 0 for failure.
#pragma once

#include <cstdint>

namespace ar {
class DataSet;
}

extern "C" {
int cameraDeviceInitCamera(int32_t direction);
int cameraDeviceDeinitCamera();
int cameraDeviceStartCamera();
int cameraDeviceStopCamera();
int cameraDeviceSetFlashTorchMode(int on);
int cameraDeviceSetFocusMode(int32_t mode);
int objectTrackerStart();
int objectTrackerStop();
int objectTrackerActivateDataSet(ar::DataSet* dataSet);
int objectTrackerDeactivateDataSet(ar::DataSet* dataSet);
}
