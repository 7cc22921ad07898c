// The scripts' view of the AR kit (ArKitPort.h) over the device's kit: its
// session's camera device, object tracker, data sets and callbacks, and a
// trackable behaviour per image target of the scene, found by the
// trackable's name among the loaded data sets' trackables.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "platform/ar/Session.h"
#include "scripts/app/ArKitPort.h"

namespace AppScripts
{
class SessionTrackable : public TrackableBehaviourPort
{
public:
    SessionTrackable(ar::Session& session, std::string name) : m_Session(session), m_Name(std::move(name)) {}
    ~SessionTrackable() override;

    std::string TrackableName() override { return m_Name; }
    void RegisterTrackableEventHandler(TrackableEventHandler* handler) override;
    bool UnregisterTrackableEventHandler(TrackableEventHandler* handler) override;
    // Alive while the kit holds a trackable of that name.
    bool Alive() override { return Find() != nullptr; }
    bool IsDataSetTrackable() override { return Find() != nullptr && Find()->dataSet() != nullptr; }
    bool StartExtendedTracking() override;
    bool StopExtendedTracking() override;

    // The kit's trackable of that name; null when no data set holds it.
    ar::Trackable* Find() const;

private:
    // Hands the kit's reports to a scripts' handler.
    struct Relay : ar::TrackableEventHandler
    {
        explicit Relay(AppScripts::TrackableEventHandler* target) : target(target) {}
        void onTrackingStatusChanged(int32_t previous, int32_t next) override
        {
            target->OnTrackingStatusChanged(previous, next);
        }
        AppScripts::TrackableEventHandler* target;
        ar::Trackable* registeredWith = nullptr;
    };

    ar::Session& m_Session;
    std::string m_Name;
    std::map<AppScripts::TrackableEventHandler*, std::unique_ptr<Relay>> m_Relays;
};

class SessionKit : public ArKitPort
{
public:
    explicit SessionKit(ar::Session& session) : m_Session(session) {}

    int RegisterInitErrorCallback(std::function<void(int32_t)> callback) override;
    int RegisterStartedCallback(std::function<void()> callback) override;
    int RegisterPauseCallback(std::function<void(bool)> callback) override;
    void Unregister(int token) override;

    bool CameraInit(int32_t direction) override;
    bool CameraDeinit() override { return m_Session.cameraDevice().deinit(); }
    bool CameraStart() override { return m_Session.cameraDevice().start(); }
    bool CameraStop() override { return m_Session.cameraDevice().stop(); }
    bool CameraSetFlashTorchMode(bool on) override { return m_Session.cameraDevice().setFlashTorchMode(on); }
    bool CameraSetFocusMode(int32_t mode) override { return m_Session.cameraDevice().setFocusMode(mode); }

    bool TrackerStart() override { return m_Session.objectTracker().start(); }
    void TrackerStop() override { m_Session.objectTracker().stop(); }
    bool TrackerIsActive() override { return m_Session.objectTracker().isActive(); }
    std::vector<DataSetHandle> ActiveDataSets() override;
    std::vector<DataSetHandle> AllDataSets() override;
    std::string DataSetPath(DataSetHandle dataSet) override;
    bool ActivateDataSet(DataSetHandle dataSet) override;
    bool DeactivateDataSet(DataSetHandle dataSet) override;

    std::vector<TrackableBehaviourPort*> TrackableBehaviours() override;
    // The scene's behaviour of a target, made on first use.
    SessionTrackable& Trackable(const std::string& name);

private:
    enum class Kind
    {
        InitError,
        Started,
        Pause,
    };

    ar::Session& m_Session;
    std::map<int, std::pair<Kind, ar::CallbackId>> m_Registrations;
    int m_LastToken = 0;
    std::map<std::string, std::unique_ptr<SessionTrackable>> m_Trackables;
};
}
