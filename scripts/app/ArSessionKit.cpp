/*
 * Forwards camera, tracker, data set and callback calls to an ar::Session, which it holds by
 * reference and which must outlive it. A SessionTrackable keeps a name rather than a pointer: its
 * tracking calls look the trackable up again through Find(), so it stays usable while data sets
 * come and go. Script handlers are reached through relays the behaviour owns, and a relay has to
 * be unregistered before it is destroyed.
 */
#include "scripts/app/ArSessionKit.h"

#include <algorithm>

namespace AppScripts
{
SessionTrackable::~SessionTrackable()
{
    // registeredWith may name a trackable the session has since dropped, so it is compared with
    // the one found now and called only when the two are equal.
    for (auto& entry : m_Relays)
        if (entry.second->registeredWith != nullptr && entry.second->registeredWith == Find())
            entry.second->registeredWith->unregisterHandler(entry.second.get());
}

ar::Trackable* SessionTrackable::Find() const
{
    return m_Session.stateManager().trackable(m_Name);
}

void SessionTrackable::RegisterTrackableEventHandler(TrackableEventHandler* handler)
{
    ar::Trackable* trackable = Find();
    if (trackable == nullptr || handler == nullptr)
        return;
    // A handler has one relay however often it registers; when the name leads to another trackable
    // later, the same relay is registered there.
    std::unique_ptr<Relay>& relay = m_Relays[handler];
    if (relay == nullptr)
        relay = std::make_unique<Relay>(handler);
    relay->registeredWith = trackable;
    trackable->registerHandler(relay.get());
}

bool SessionTrackable::UnregisterTrackableEventHandler(TrackableEventHandler* handler)
{
    auto found = m_Relays.find(handler);
    if (found == m_Relays.end())
        return false;
    ar::Trackable* trackable = Find();
    const bool removed = trackable != nullptr && found->second->registeredWith == trackable &&
                         trackable->unregisterHandler(found->second.get());
    // Erased last, because this destroys the relay. The entry goes even when its trackable is no
    // longer found, and the answer is then false.
    m_Relays.erase(found);
    return removed;
}

bool SessionTrackable::StartExtendedTracking()
{
    ar::Trackable* trackable = Find();
    return trackable != nullptr && trackable->startExtendedTracking();
}

bool SessionTrackable::StopExtendedTracking()
{
    ar::Trackable* trackable = Find();
    return trackable != nullptr && trackable->stopExtendedTracking();
}

// The three kinds share one counter, whose first token is 1, so a token alone picks its entry.
int SessionKit::RegisterInitErrorCallback(std::function<void(int32_t)> callback)
{
    // The token goes in first: the session may answer at once.
    const int token = ++m_LastToken;
    m_Registrations[token] = {Kind::InitError, m_Session.registerInitErrorCallback(std::move(callback))};
    return token;
}

int SessionKit::RegisterStartedCallback(std::function<void()> callback)
{
    const int token = ++m_LastToken;
    m_Registrations[token] = {Kind::Started, m_Session.registerStartedCallback(std::move(callback))};
    return token;
}

int SessionKit::RegisterPauseCallback(std::function<void(bool)> callback)
{
    const int token = ++m_LastToken;
    m_Registrations[token] = {Kind::Pause, m_Session.registerPauseCallback(std::move(callback))};
    return token;
}

void SessionKit::Unregister(int token)
{
    auto found = m_Registrations.find(token);
    if (found == m_Registrations.end())
        return;
    // Copied out before the erase destroys the entry. As the entry goes first, a second call with
    // the same token does nothing.
    const auto [kind, id] = found->second;
    m_Registrations.erase(found);
    switch (kind)
    {
    case Kind::InitError:
        m_Session.unregisterInitErrorCallback(id);
        break;
    case Kind::Started:
        m_Session.unregisterStartedCallback(id);
        break;
    case Kind::Pause:
        m_Session.unregisterPauseCallback(id);
        break;
    }
}

bool SessionKit::CameraInit(int32_t direction)
{
    return m_Session.cameraDevice().init(static_cast<ar::CameraDirection>(direction));
}

std::vector<DataSetHandle> SessionKit::ActiveDataSets()
{
    const auto active = m_Session.objectTracker().activeDataSets();
    return {active.begin(), active.end()};
}

std::vector<DataSetHandle> SessionKit::AllDataSets()
{
    const auto all = m_Session.objectTracker().dataSets();
    return {all.begin(), all.end()};
}

std::string SessionKit::DataSetPath(DataSetHandle dataSet)
{
    // Only handles the tracker holds are asked about.
    const auto all = m_Session.objectTracker().dataSets();
    auto found = std::find(all.begin(), all.end(), static_cast<ar::DataSet*>(dataSet));
    return found != all.end() ? (*found)->path() : std::string();
}

bool SessionKit::ActivateDataSet(DataSetHandle dataSet)
{
    return m_Session.objectTracker().activateDataSet(static_cast<ar::DataSet*>(dataSet));
}

bool SessionKit::DeactivateDataSet(DataSetHandle dataSet)
{
    return m_Session.objectTracker().deactivateDataSet(static_cast<ar::DataSet*>(dataSet));
}

SessionTrackable& SessionKit::Trackable(const std::string& name)
{
    // Nothing erases from this map, so the reference stays valid as long as the kit. The name need
    // not be loaded yet.
    std::unique_ptr<SessionTrackable>& trackable = m_Trackables[name];
    if (trackable == nullptr)
        trackable = std::make_unique<SessionTrackable>(m_Session, name);
    return *trackable;
}

std::vector<TrackableBehaviourPort*> SessionKit::TrackableBehaviours()
{
    // Gives each loaded trackable a behaviour first. The result also holds behaviours made earlier
    // by name: with "a" and "b" loaded and "c" asked for before, it has three.
    for (ar::Trackable* trackable : m_Session.stateManager().trackables())
        Trackable(trackable->name());
    std::vector<TrackableBehaviourPort*> all;
    for (auto& entry : m_Trackables)
        all.push_back(entry.second.get());
    return all;
}
}
