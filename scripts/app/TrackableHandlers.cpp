/*
 * Turns the tracking changes of an image target into what its children show and what the player
 * plays. Start registers a handler with its trackable, and each status change is then sorted by
 * IsFoundStatus into the found or the lost path. The video handler drives a player it does not
 * own, so it asks the host whether that player is alive before each use. The content handler
 * switches renderers and colliders by object name and enters itself in a file-wide list, which All
 * hands out.
 */
#include "scripts/app/TrackableHandlers.h"

#include <algorithm>

#include "scripts/app/AppLog.h"
#include "scripts/app/ArOptionsMenu.h"
#include "scripts/app/ArSceneState.h"
#include "scripts/app/PluginBindings.h"

namespace AppScripts
{
namespace
{
constexpr const char* kLogPrefix = "Trackable ";
constexpr const char* kFoundSuffix = " found";
constexpr const char* kLostSuffix = " lost";

std::vector<TargetContentTrackableHandler*>& ContentHandlers()
{
    // Built on the first call, so a handler made during static initialisation still finds a
    // constructed list.
    static std::vector<TargetContentTrackableHandler*> handlers;
    return handlers;
}

std::string NameOf(TrackableBehaviourPort* trackable)
{
    // The trackable can be gone by the time a change is logged; its name is then empty.
    return trackable != nullptr && trackable->Alive() ? trackable->TrackableName() : std::string();
}
}

TargetVideoTrackableHandler::~TargetVideoTrackableHandler()
{
    // The trackable holds this handler's address, so it must let go of it before the handler ends.
    if (trackable != nullptr && trackable->Alive())
        trackable->UnregisterTrackableEventHandler(this);
}

void TargetVideoTrackableHandler::Start()
{
    // The player must be settled before registering: the trackable answers with the current status
    // at once, so OnTrackingFound can run before Start returns.
    if (videoPlayback == nullptr)
        videoPlayback = m_Host.FindScenePlayer();
    trackable = m_Host.OwnTrackable();
    if (trackable != nullptr)
        trackable->RegisterTrackableEventHandler(this);
}

void TargetVideoTrackableHandler::OnTrackingStatusChanged(int32_t, int32_t next)
{
    if (IsFoundStatus(next))
        OnTrackingFound();
    else
        OnTrackingLost();
}

void TargetVideoTrackableHandler::UnloadPlayer(TargetVideoPlayback& player)
{
    player.Unload();
    player.videoPath.clear();
}

TargetVideoPlayback* TargetVideoTrackableHandler::Player()
{
    // Asked again on every event, because the player may be destroyed between two of them.
    return m_Host.PlayerAlive(videoPlayback) ? videoPlayback : nullptr;
}

void TargetVideoTrackableHandler::OnTrackingFound()
{
    // With this switch on, finding a target only stops and empties the player: isTracked keeps its
    // value and no renderer is enabled.
    if (ArSceneState::StopVideoOnFound)
    {
        if (TargetVideoPlayback* player = Player())
        {
            player->Stop();
            UnloadPlayer(*player);
        }
        return;
    }
    isTracked = true;
    for (const TargetPart& part : m_Host.ChildRenderers())
        if (part.gameObjectName == kVideoObjectName)
            m_Host.SetEnabled(part.component, true);
    if (TargetVideoPlayback* player = Player())
    {
        TargetZoom::targetScale = 1.0f;
        // The surface is set before Load and Play, since the player may still point at another
        // target's surface.
        player->videoTarget = videoSurface;
        std::string path = videoName;
        // videoName itself stays the path when no URL comes back or the URL is empty.
        if (UseDownloadedResources)
        {
            const std::optional<std::string> url = Bridge::GetArResourceFileUrl(videoName);
            if (url && !url->empty())
                path = *url;
        }
        player->videoPath = path;
        player->Load(path);
        player->loop = false;
        player->autoPlay = true;
        player->Play();
    }
    LogInfo(kLogPrefix + NameOf(trackable) + kFoundSuffix);
}

void TargetVideoTrackableHandler::OnTrackingLost()
{
    isTracked = false;
    // Unlike the found path, this takes every child renderer, whatever its name.
    for (const TargetPart& part : m_Host.ChildRenderers())
        m_Host.SetEnabled(part.component, false);
    if (TargetVideoPlayback* player = Player())
    {
        player->Stop();
        UnloadPlayer(*player);
    }
    LogInfo(kLogPrefix + NameOf(trackable) + kLostSuffix);
}

TargetContentTrackableHandler::TargetContentTrackableHandler(TargetObjectHost& host) : m_Host(host)
{
    ContentHandlers().push_back(this);
}

TargetContentTrackableHandler::~TargetContentTrackableHandler()
{
    auto& handlers = ContentHandlers();
    // Removing the entry keeps the others in the order they were made.
    handlers.erase(std::remove(handlers.begin(), handlers.end(), this), handlers.end());
    if (trackable != nullptr && trackable->Alive())
        trackable->UnregisterTrackableEventHandler(this);
}

const std::vector<TargetContentTrackableHandler*>& TargetContentTrackableHandler::All()
{
    // This is the live list, not a copy: making or destroying a handler while looping over it
    // invalidates the loop's iterators.
    return ContentHandlers();
}

void TargetContentTrackableHandler::Start()
{
    trackable = m_Host.OwnTrackable();
    if (trackable != nullptr)
        trackable->RegisterTrackableEventHandler(this);
}

void TargetContentTrackableHandler::OnTrackingStatusChanged(int32_t, int32_t next)
{
    if (IsFoundStatus(next))
        OnTrackingFound();
    else
        OnTrackingLost();
}

void TargetContentTrackableHandler::OnTrackingFound()
{
    isTracked = true;
    // The switch is read at the moment of finding. A later change reaches the parts only with the
    // next found status or a ShowVariant call.
    const char* shown = ArOptionsMenu::ExtendedTrackingOn ? kExtendedContentName : kNormalContentName;
    for (const TargetPart& part : m_Host.ChildRenderers())
        if (part.gameObjectName == shown)
            m_Host.SetEnabled(part.component, true);
    for (const TargetPart& part : m_Host.ChildColliders())
        if (part.gameObjectName == shown)
            m_Host.SetEnabled(part.component, true);
    LogInfo(kLogPrefix + NameOf(trackable) + kFoundSuffix);
}

void TargetContentTrackableHandler::OnTrackingLost()
{
    isTracked = false;
    for (const TargetPart& part : m_Host.ChildRenderers())
        m_Host.SetEnabled(part.component, false);
    for (const TargetPart& part : m_Host.ChildColliders())
        m_Host.SetEnabled(part.component, false);
    LogInfo(kLogPrefix + NameOf(trackable) + kLostSuffix);
}

void TargetContentTrackableHandler::ShowVariant(bool extended)
{
    // Both lists are copied into the loop. With extended true, ExtendedContent goes on and Content
    // off; parts of any other name keep their state. isTracked is not consulted.
    for (const auto& parts : {m_Host.ChildRenderers(), m_Host.ChildColliders()})
        for (const TargetPart& part : parts)
        {
            if (part.gameObjectName == kExtendedContentName)
                m_Host.SetEnabled(part.component, extended);
            else if (part.gameObjectName == kNormalContentName)
                m_Host.SetEnabled(part.component, !extended);
        }
}
}
