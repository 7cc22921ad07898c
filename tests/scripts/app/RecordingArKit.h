// An AR kit that records what the scripts ask of it and answers as the
// test sets it up: camera operations accepted or refused per direction and
// focus mode, a tracker with data sets by path, and trackable behaviours
// whose status the test changes (each change reported to the registered
// handlers, a registration answered at once with the current status). The
// main behaviour's callbacks fire when the test says the kit started,
// paused or failed, and at once on registration when it already did.
#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "scripts/app/ArKitPort.h"

namespace AppScripts::Testing
{
class RecordingTrackable : public TrackableBehaviourPort
{
public:
    RecordingTrackable(std::string name, bool dataSetTrackable = true)
        : name(std::move(name)), dataSetTrackable(dataSetTrackable)
    {
    }

    std::string TrackableName() override { return name; }
    void RegisterTrackableEventHandler(TrackableEventHandler* handler) override;
    bool UnregisterTrackableEventHandler(TrackableEventHandler* handler) override;
    bool Alive() override { return alive; }
    bool IsDataSetTrackable() override { return dataSetTrackable; }
    bool StartExtendedTracking() override;
    bool StopExtendedTracking() override;

    // Reports the change to every handler.
    void SetStatus(int32_t next);

    std::string name;
    bool dataSetTrackable;
    bool alive = true;
    bool extendedTrackingAccepted = true;
    bool extendedTrackingOn = false;
    int32_t status = 0;
    std::vector<TrackableEventHandler*> handlers;
    std::vector<std::string> calls;
};

class RecordingArKit : public ArKitPort
{
public:
    int RegisterInitErrorCallback(std::function<void(int32_t)> callback) override;
    int RegisterStartedCallback(std::function<void()> callback) override;
    int RegisterPauseCallback(std::function<void(bool)> callback) override;
    void Unregister(int token) override;

    bool CameraInit(int32_t direction) override;
    bool CameraDeinit() override;
    bool CameraStart() override;
    bool CameraStop() override;
    bool CameraSetFlashTorchMode(bool on) override;
    bool CameraSetFocusMode(int32_t mode) override;

    bool TrackerStart() override;
    void TrackerStop() override;
    bool TrackerIsActive() override { return trackerRunning; }
    std::vector<DataSetHandle> ActiveDataSets() override;
    std::vector<DataSetHandle> AllDataSets() override;
    std::string DataSetPath(DataSetHandle dataSet) override;
    bool ActivateDataSet(DataSetHandle dataSet) override;
    bool DeactivateDataSet(DataSetHandle dataSet) override;

    std::vector<TrackableBehaviourPort*> TrackableBehaviours() override;

    // The kit's side.
    void Started();
    void Paused(bool paused);
    void InitError(int32_t code);
    // Adds a data set by its path; answers its index.
    size_t AddDataSet(const std::string& path, bool active);
    std::vector<std::string> ActiveDataSetPaths() const;

    std::set<int32_t> refusedDirections;
    std::set<int32_t> refusedFocusModes;
    bool torchAccepted = true;
    bool trackerRunning = true;
    int32_t direction = kCameraDirectionBack;
    int32_t focusMode = kFocusModeNormal;
    bool torchOn = false;
    std::vector<std::unique_ptr<RecordingTrackable>> trackables;
    std::vector<std::string> calls;

    bool started = false;
    int32_t initError = 0;

private:
    struct DataSetRecord
    {
        std::string path;
        bool active = false;
    };
    std::vector<std::unique_ptr<DataSetRecord>> m_DataSets;
    int m_LastToken = 0;
    std::map<int, std::function<void(int32_t)>> m_InitError;
    std::map<int, std::function<void()>> m_Started;
    std::map<int, std::function<void(bool)>> m_Pause;
};
}
