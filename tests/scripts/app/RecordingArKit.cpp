/*
 * Plays the AR kit's side for script tests: most requests are appended to a list of calls, then
 * answered from fields that the test sets. A refused request is still recorded but leaves the
 * state as it was. Status changes, start, pause and init errors go the other way, from the test to
 * the registered handlers and callbacks. The kit remembers a start or an init error, so a callback
 * registered later is called during its registration. Notifications run over a copy of the list,
 * so a callback may register or unregister while one is under way.
 */
#include "tests/scripts/app/RecordingArKit.h"

#include <algorithm>

namespace AppScripts::Testing
{
// A handler registered twice is stored once, so a later change reaches it once, but each
// registration is answered with the current status. The answer gives 0 as the previous status,
// whatever came before.
void RecordingTrackable::RegisterTrackableEventHandler(TrackableEventHandler* handler)
{
    calls.push_back("register");
    if (std::find(handlers.begin(), handlers.end(), handler) == handlers.end())
        handlers.push_back(handler);
    handler->OnTrackingStatusChanged(0, status);
}

// Answers false for a handler that isn't registered; the call is recorded either way.
bool RecordingTrackable::UnregisterTrackableEventHandler(TrackableEventHandler* handler)
{
    calls.push_back("unregister");
    auto found = std::find(handlers.begin(), handlers.end(), handler);
    if (found == handlers.end())
        return false;
    handlers.erase(found);
    return true;
}

bool RecordingTrackable::StartExtendedTracking()
{
    calls.push_back("start extended");
    // A refusal doesn't switch off extended tracking that is already on.
    if (extendedTrackingAccepted)
        extendedTrackingOn = true;
    return extendedTrackingAccepted;
}

bool RecordingTrackable::StopExtendedTracking()
{
    calls.push_back("stop extended");
    extendedTrackingOn = false;
    return true;
}

void RecordingTrackable::SetStatus(int32_t next)
{
    const int32_t previous = status;
    // The new status is stored before the handlers hear of it, so one that registers during the
    // round is answered with the new value.
    status = next;
    // A handler removed during the round is still called from this copy, so it must outlive the
    // round. Setting the same status again is reported too.
    const auto copy = handlers;
    for (TrackableEventHandler* handler : copy)
        handler->OnTrackingStatusChanged(previous, next);
}

int RecordingArKit::RegisterInitErrorCallback(std::function<void(int32_t)> callback)
{
    calls.push_back("register init error");
    // One counter serves all three kinds of callback, so a token belongs to one map only. The
    // first token is 1.
    m_InitError[++m_LastToken] = callback;
    // 0 stands for no error; any other code is passed on before the caller has its token.
    if (initError != 0)
        callback(initError);
    return m_LastToken;
}

int RecordingArKit::RegisterStartedCallback(std::function<void()> callback)
{
    calls.push_back("register started");
    m_Started[++m_LastToken] = callback;
    if (started)
        callback();
    return m_LastToken;
}

int RecordingArKit::RegisterPauseCallback(std::function<void(bool)> callback)
{
    calls.push_back("register pause");
    // Unlike the other two registrations, this one isn't answered at once, even when a pause was
    // reported earlier.
    m_Pause[++m_LastToken] = std::move(callback);
    return m_LastToken;
}

void RecordingArKit::Unregister(int token)
{
    // The sum makes all three erases run, and at most one finds the token. An unknown or already
    // removed token changes nothing and isn't recorded.
    if (m_InitError.erase(token) + m_Started.erase(token) + m_Pause.erase(token) > 0)
        calls.push_back("unregister");
}

bool RecordingArKit::CameraInit(int32_t wanted)
{
    calls.push_back("camera init " + std::to_string(wanted));
    // A refused direction leaves the last accepted one in place, so a test can tell the request
    // from the result.
    if (refusedDirections.count(wanted) != 0)
        return false;
    direction = wanted;
    return true;
}

bool RecordingArKit::CameraDeinit()
{
    calls.push_back("camera deinit");
    return true;
}

bool RecordingArKit::CameraStart()
{
    calls.push_back("camera start");
    return true;
}

bool RecordingArKit::CameraStop()
{
    calls.push_back("camera stop");
    return true;
}

bool RecordingArKit::CameraSetFlashTorchMode(bool on)
{
    calls.push_back(std::string("torch ") + (on ? "on" : "off"));
    if (!torchAccepted)
        return false;
    torchOn = on;
    return true;
}

bool RecordingArKit::CameraSetFocusMode(int32_t mode)
{
    calls.push_back("focus " + std::to_string(mode));
    if (refusedFocusModes.count(mode) != 0)
        return false;
    focusMode = mode;
    return true;
}

bool RecordingArKit::TrackerStart()
{
    calls.push_back("tracker start");
    trackerRunning = true;
    return true;
}

void RecordingArKit::TrackerStop()
{
    calls.push_back("tracker stop");
    trackerRunning = false;
}

std::vector<DataSetHandle> RecordingArKit::ActiveDataSets()
{
    std::vector<DataSetHandle> active;
    for (const auto& dataSet : m_DataSets)
        if (dataSet->active)
            active.push_back(dataSet.get());
    return active;
}

std::vector<DataSetHandle> RecordingArKit::AllDataSets()
{
    std::vector<DataSetHandle> all;
    for (const auto& dataSet : m_DataSets)
        all.push_back(dataSet.get());
    return all;
}

std::string RecordingArKit::DataSetPath(DataSetHandle dataSet)
{
    // The cast is unchecked: the handle must come from this kit's own lists.
    return static_cast<DataSetRecord*>(dataSet)->path;
}

bool RecordingArKit::ActivateDataSet(DataSetHandle dataSet)
{
    auto* record = static_cast<DataSetRecord*>(dataSet);
    calls.push_back("activate " + record->path);
    // Activating one data set doesn't deactivate the others, and repeating it is recorded and
    // accepted again.
    record->active = true;
    return true;
}

bool RecordingArKit::DeactivateDataSet(DataSetHandle dataSet)
{
    auto* record = static_cast<DataSetRecord*>(dataSet);
    calls.push_back("deactivate " + record->path);
    record->active = false;
    return true;
}

std::vector<TrackableBehaviourPort*> RecordingArKit::TrackableBehaviours()
{
    std::vector<TrackableBehaviourPort*> all;
    for (const auto& trackable : trackables)
        all.push_back(trackable.get());
    return all;
}

void RecordingArKit::Started()
{
    // Set before the callbacks run, so one registered from inside a callback, and thus absent from
    // the copy, is still called at once.
    started = true;
    const auto copy = m_Started;
    for (const auto& entry : copy)
        entry.second();
}

void RecordingArKit::Paused(bool paused)
{
    const auto copy = m_Pause;
    for (const auto& entry : copy)
        entry.second(paused);
}

void RecordingArKit::InitError(int32_t code)
{
    // The code is kept for later registrations. A code of 0 reaches the current callbacks but
    // isn't repeated to later ones.
    initError = code;
    const auto copy = m_InitError;
    for (const auto& entry : copy)
        entry.second(code);
}

size_t RecordingArKit::AddDataSet(const std::string& path, bool active)
{
    m_DataSets.push_back(std::make_unique<DataSetRecord>(DataSetRecord{path, active}));
    // The index follows the order of adding, which is also the order of AllDataSets.
    return m_DataSets.size() - 1;
}

std::vector<std::string> RecordingArKit::ActiveDataSetPaths() const
{
    std::vector<std::string> paths;
    for (const auto& dataSet : m_DataSets)
        if (dataSet->active)
            paths.push_back(dataSet->path);
    return paths;
}
}
