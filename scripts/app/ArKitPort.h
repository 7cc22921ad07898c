// The AR kit as the application scripts use it: trackable behaviours that
// report status changes to registered handlers (answering a registration at
// once with the current status; 2, 3 and 4 mean found), the main
// behaviour's initialisation-error, started and pause registrations
// (answered at once when the kit is already in that state), the camera
// device, the object tracker with its data sets, and the state manager's
// trackable behaviours. The scene's managed classes implement it over the
// kit; tests over a recording kit.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace AppScripts
{
constexpr int32_t kCameraDirectionBack = 1;
constexpr int32_t kCameraDirectionFront = 2;
constexpr int32_t kFocusModeNormal = 0;
constexpr int32_t kFocusModeTriggeredAuto = 1;
constexpr int32_t kFocusModeContinuousAuto = 2;

inline bool IsFoundStatus(int32_t status)
{
    return status >= 2 && status <= 4;
}

class TrackableEventHandler
{
public:
    virtual ~TrackableEventHandler() = default;
    virtual void OnTrackingStatusChanged(int32_t previous, int32_t next) = 0;
};

class TrackableBehaviourPort
{
public:
    virtual ~TrackableBehaviourPort() = default;
    virtual std::string TrackableName() = 0;
    virtual void RegisterTrackableEventHandler(TrackableEventHandler* handler) = 0;
    virtual bool UnregisterTrackableEventHandler(TrackableEventHandler* handler) = 0;
    // A destroyed behaviour is not alive.
    virtual bool Alive() = 0;
    // A target of a loaded data set (the only kind that extends tracking).
    virtual bool IsDataSetTrackable() = 0;
    virtual bool StartExtendedTracking() = 0;
    virtual bool StopExtendedTracking() = 0;
};

// A data set as the tracker holds it; the kit's handle.
using DataSetHandle = void*;

class ArKitPort
{
public:
    virtual ~ArKitPort() = default;

    // The main behaviour's registrations; each answers a token for the
    // unregistration.
    virtual int RegisterInitErrorCallback(std::function<void(int32_t code)> callback) = 0;
    virtual int RegisterStartedCallback(std::function<void()> callback) = 0;
    virtual int RegisterPauseCallback(std::function<void(bool paused)> callback) = 0;
    virtual void Unregister(int token) = 0;

    virtual bool CameraInit(int32_t direction) = 0;
    virtual bool CameraDeinit() = 0;
    virtual bool CameraStart() = 0;
    virtual bool CameraStop() = 0;
    virtual bool CameraSetFlashTorchMode(bool on) = 0;
    virtual bool CameraSetFocusMode(int32_t mode) = 0;

    virtual bool TrackerStart() = 0;
    virtual void TrackerStop() = 0;
    virtual bool TrackerIsActive() = 0;
    virtual std::vector<DataSetHandle> ActiveDataSets() = 0;
    virtual std::vector<DataSetHandle> AllDataSets() = 0;
    virtual std::string DataSetPath(DataSetHandle dataSet) = 0;
    virtual bool ActivateDataSet(DataSetHandle dataSet) = 0;
    virtual bool DeactivateDataSet(DataSetHandle dataSet) = 0;

    virtual std::vector<TrackableBehaviourPort*> TrackableBehaviours() = 0;
};
}
