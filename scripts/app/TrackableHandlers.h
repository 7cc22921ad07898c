// The two handlers an image target of the AR scene carries. Both register
// with the kit's trackable behaviour on their own object, which answers at
// once with the current status and then reports every change: a next
// status of 2, 3 or 4 is found, any other lost. The video handler shows
// its target's video surface and plays the target's video (from the
// downloaded AR resource pack) on the scene's player; the content handler
// shows one of two content variants, chosen by the options menu's
// extended-tracking switch.
#pragma once

#include <string>
#include <vector>

#include "scripts/app/ArKitPort.h"
#include "scripts/app/TargetVideoPlayback.h"

namespace AppScripts
{
// The fixed names of the children a found target shows.
constexpr const char* kVideoObjectName = "VideoSurface";
constexpr const char* kNormalContentName = "Content";
constexpr const char* kExtendedContentName = "ExtendedContent";

// A renderer or collider among a target's children, inactive ones too.
struct TargetPart
{
    Object* component = nullptr;
    std::string gameObjectName;
};

class TargetObjectHost
{
public:
    virtual ~TargetObjectHost() = default;
    // The trackable behaviour on the handler's own object; null when none.
    virtual TrackableBehaviourPort* OwnTrackable() = 0;
    // The scene's one player, for a handler that was given none.
    virtual TargetVideoPlayback* FindScenePlayer() = 0;
    // False once the player's object is destroyed: its logic is gone too.
    virtual bool PlayerAlive(const TargetVideoPlayback* player) { return player != nullptr; }
    virtual std::vector<TargetPart> ChildRenderers() = 0;
    virtual std::vector<TargetPart> ChildColliders() = 0;
    virtual void SetEnabled(Object* component, bool enabled) = 0;
};

class TargetVideoTrackableHandler : public TrackableEventHandler
{
public:
    explicit TargetVideoTrackableHandler(TargetObjectHost& host) : m_Host(host) {}
    ~TargetVideoTrackableHandler() override;

    void Start();
    void OnTrackingStatusChanged(int32_t previous, int32_t next) override;

    bool isTracked = false;
    // Stored in the scene.
    TargetVideoPlayback* videoPlayback = nullptr;
    std::string videoName;
    Object* videoSurface = nullptr;

    TrackableBehaviourPort* trackable = nullptr;
    static inline bool UseDownloadedResources = true;

private:
    void OnTrackingFound();
    void OnTrackingLost();
    void UnloadPlayer(TargetVideoPlayback& player);
    // videoPlayback while it is alive, else null.
    TargetVideoPlayback* Player();
    std::string TrackableName();

    TargetObjectHost& m_Host;
};

class TargetContentTrackableHandler : public TrackableEventHandler
{
public:
    explicit TargetContentTrackableHandler(TargetObjectHost& host);
    ~TargetContentTrackableHandler() override;

    void Start();
    void OnTrackingStatusChanged(int32_t previous, int32_t next) override;
    // Enables the children of the variant (extended or normal content) and
    // disables the other's.
    void ShowVariant(bool extended);

    bool isTracked = false;
    TrackableBehaviourPort* trackable = nullptr;

    // Every content handler that exists, in the order they were made.
    static const std::vector<TargetContentTrackableHandler*>& All();

private:
    void OnTrackingFound();
    void OnTrackingLost();

    TargetObjectHost& m_Host;
};
}
