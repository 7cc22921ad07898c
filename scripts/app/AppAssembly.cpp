/*
 * Connects the app's plain C++ logic to the script classes the engine runs. For the player, the
 * trackable handlers and the scene state, a script object keeps a native peer in m_Peer, which
 * pairs an adapter that makes engine calls with the logic that decides what to do. The engine's
 * callbacks find or build that peer, forward to its logic, and delete it on destruction. The
 * camera behaviour drives the one shared AR session, while the targets read their trackables by
 * name through SceneKit, which wraps that same session. RegisterAppAssembly publishes it all to
 * the runtime and has to run before any of these classes can be used by name.
 */
#include "scripts/app/AppAssembly.h"

#include <chrono>
#include <ctime>
#include <filesystem>
#include <memory>
#include <sstream>

#include "platform/ar/Session.h"
#include "platform/zarvik/ClassDef.h"
#include "platform/zarvik/StringText.h"
#include "scripts/app/ArSceneState.h"
#include "scripts/app/ArSceneSurfaces.h"
#include "scripts/app/ArScreenComponents.h"
#include "scripts/app/ArSessionKit.h"
#include "scripts/app/DataFiles.h"
#include "scripts/app/EngineValues.h"
#include "scripts/app/ManagedVideoStaging.h"
#include "scripts/app/SceneBehaviours.h"
#include "scripts/app/TapInput.h"
#include "scripts/app/TargetVideoPlayback.h"
#include "scripts/app/TrackableHandlers.h"
#include "scripts/engine/Camera.h"
#include "scripts/engine/Component.h"
#include "scripts/engine/KovexEngineAssembly.h"
#include "scripts/engine/Logging.h"
#include "scripts/engine/Physics.h"
#include "scripts/engine/Rendering.h"
#include "scripts/engine/Services.h"
#include "scripts/engine/Transform.h"
#include "scripts/ui/UIAssembly.h"
#include "scripts/ui/UIObjects.h"

namespace AppScripts
{
namespace
{
using namespace KovexEngine;

// Gives a live component or null, so callers need a single null test. The cast to GameObject is
// unchecked: the object passed in must really be a game object, not a component.
template <class T>
T* ComponentOn(KovexEngine::Object* gameObject)
{
    // Tested first because the component lookup needs a live object; the result is tested again
    // below, since a component can be dead while its pointer is not null.
    if (!IsAlive(gameObject))
        return nullptr;
    T* component = GameObject_GetComponentT<T>(reinterpret_cast<GameObject*>(gameObject));
    return IsAlive(component) ? component : nullptr;
}

// The player's scene through the engine's script API.
class EngineVideoScene : public VideoSceneHost
{
public:
    bool Alive(KovexEngine::Object* object) override { return IsAlive(object); }
    // Mirrors the picture by rewriting each texture coordinate as 1 - y, so 0.25 becomes 0.75 and
    // 0 becomes 1. A second call undoes the first, so the caller has to keep count of the flips.
    // False means that there was no live mesh to change.
    bool FlipMeshVertically(KovexEngine::Object* target) override
    {
        MeshFilter* filter = ComponentOn<MeshFilter>(target);
        Mesh* mesh = filter != nullptr ? MeshFilter_get_mesh(filter, nullptr) : nullptr;
        if (!IsAlive(mesh))
            return false;
        ZarvikArray* uv = Mesh_get_uv(mesh, nullptr);
        // The null test sits in the loop condition so that the length of a missing array is never
        // read; a mesh without coordinates then passes through with nothing flipped.
        for (int32_t i = 0; uv != nullptr && i < zarvik_array_length32(uv); ++i)
        {
            Vector2& point = zarvik::ArrayAt<Vector2>(uv, i);
            point.y = 1.0f - point.y;
        }
        // The edits above were made in the array, so it is handed back to the mesh for them to
        // take effect there.
        Mesh_set_uv(mesh, uv, nullptr);
        return true;
    }
    bool FlipRawImageVertically(KovexEngine::Object* target) override
    {
        auto* image = ComponentOn<UI::RawImageObject>(target);
        if (image == nullptr)
            return false;
        // Starting at y = 1 with height -1 makes the picture run from 1 down to 0, which is upside
        // down. The rectangle is set outright, so unlike the mesh flip, repeating this call
        // changes nothing.
        image->m_UVRect = {0.0f, 1.0f, 1.0f, -1.0f};
        return true;
    }
    // Returns false when the target has no live renderer or material, which lets the caller tell a
    // missing surface from a texture that was set. The texture must be a Texture or null, as the
    // cast does not check it.
    bool SetRendererTexture(KovexEngine::Object* target, KovexEngine::Object* texture) override
    {
        Renderer* renderer = ComponentOn<Renderer>(target);
        Material* material = renderer != nullptr ? Renderer_get_material(renderer, nullptr) : nullptr;
        if (!IsAlive(material))
            return false;
        Material_set_mainTexture(material, static_cast<Texture*>(texture), nullptr);
        return true;
    }
    bool SetRawImageTexture(KovexEngine::Object* target, KovexEngine::Object* texture) override
    {
        auto* image = ComponentOn<UI::RawImageObject>(target);
        if (image == nullptr)
            return false;
        image->m_Texture = texture;
        return true;
    }
    // Wraps a texture that already exists on the graphics side; the integer handle is only turned
    // back into the pointer the engine expects. Returns null if the engine gives no live texture,
    // and filter and wrap modes are set only after that check.
    KovexEngine::Object* CreateExternalTexture(int32_t width, int32_t height, int32_t format, bool mipmap, bool linear,
                                               intptr_t handle, int32_t filterMode, int32_t wrapMode) override
    {
        Texture2D* texture = Texture2D_CreateExternalTexture(nullptr, width, height, format, mipmap, linear,
                                                             reinterpret_cast<void*>(handle), nullptr);
        if (!IsAlive(texture))
            return nullptr;
        Texture_set_filterMode(texture, filterMode, nullptr);
        Texture_set_wrapMode(texture, wrapMode, nullptr);
        return texture;
    }
    // Points an existing wrapper at another native texture, so the surface that shows it need not
    // be given a new one. A destroyed wrapper is ignored.
    void UpdateExternalTexture(KovexEngine::Object* texture, intptr_t handle) override
    {
        if (IsAlive(texture))
            Texture2D_UpdateExternalTexture(static_cast<Texture2D*>(texture), reinterpret_cast<void*>(handle), nullptr);
    }
    void DestroyTexture(KovexEngine::Object* texture) override { Object_Destroy(nullptr, texture, 0.0f, nullptr); }
    Vector3 GetLocalScale(KovexEngine::Object* gameObject) override
    {
        return Transform_get_localScale(GameObject_get_transform(static_cast<GameObject*>(gameObject), nullptr),
                                        nullptr);
    }
    void SetLocalScale(KovexEngine::Object* gameObject, Vector3 scale) override
    {
        Transform_set_localScale(GameObject_get_transform(static_cast<GameObject*>(gameObject), nullptr), scale,
                                 nullptr);
    }
    Vector2 ScreenSize() override
    {
        return {static_cast<float>(Screen_get_width(nullptr, nullptr)),
                static_cast<float>(Screen_get_height(nullptr, nullptr))};
    }
    bool FileExists(const std::string& path) override
    {
        // With an error code the query reports failure as false instead of throwing, which keeps
        // exceptions out of the engine's callbacks. A directory at this path also counts as no
        // file.
        std::error_code error;
        return std::filesystem::is_regular_file(path, error);
    }
};

// The member order matters: members are built in the order declared, and logic is constructed from
// scene. Destruction runs the other way, so scene outlives logic.
struct PlaybackPeer
{
    EngineVideoScene scene;
    TargetVideoPlayback logic{scene};
};

// Builds the peer on first use, whichever call comes first: the player's own Awake or another
// object asking through PlaybackOf. The settings are copied from the script object just that once,
// so changing a field later does not reach a peer that already exists.
PlaybackPeer& PeerOf(TargetVideoPlaybackObject* self)
{
    zarvik::NullCheck(self);
    if (self->m_Peer == nullptr)
    {
        auto* peer = new PlaybackPeer();
        peer->logic.videoTarget = self->videoTarget;
        peer->logic.fitToScreen = self->fitToScreen;
        peer->logic.scaleAxis = self->scaleAxis;
        peer->logic.resizeTarget = self->resizeTarget;
        peer->logic.loop = self->loop;
        peer->logic.autoPlay = self->autoPlay;
        // Stored only after the settings are copied, so no one can obtain a peer through the field
        // with its settings half filled.
        self->m_Peer = peer;
    }
    return *static_cast<PlaybackPeer*>(self->m_Peer);
}

void Playback_ctor(TargetVideoPlaybackObject* self, const ZarvikMethod*)
{
    MonoBehaviour_ctor(self, nullptr);
    // The default for a newly constructed component; PeerOf reads the field later, so a value
    // written in between wins.
    self->autoPlay = true;
}
void Playback_Awake(TargetVideoPlaybackObject* self, const ZarvikMethod*)
{
    PeerOf(self).logic.Awake();
}
void Playback_Start(TargetVideoPlaybackObject* self, const ZarvikMethod*)
{
    PeerOf(self).logic.Start();
}
void Playback_Update(TargetVideoPlaybackObject* self, const ZarvikMethod*)
{
    PeerOf(self).logic.Update();
}
void Playback_OnApplicationPause(TargetVideoPlaybackObject* self, bool paused, const ZarvikMethod*)
{
    PeerOf(self).logic.OnApplicationPause(paused);
}
// Lets the logic shut down while its scene adapter still exists, then frees both. Clearing m_Peer
// is what tells PlayerAlive that pointers to this logic are no longer valid.
void Playback_OnDestroy(TargetVideoPlaybackObject* self, const ZarvikMethod*)
{
    // Without this return, PeerOf would build a peer for a player that was never used, just to
    // tear it down.
    if (self->m_Peer == nullptr)
        return;
    PeerOf(self).logic.OnDestroy();
    delete static_cast<PlaybackPeer*>(self->m_Peer);
    self->m_Peer = nullptr;
}
void Playback_Play(TargetVideoPlaybackObject* self, const ZarvikMethod*)
{
    PeerOf(self).logic.Play();
}
void Playback_Pause(TargetVideoPlaybackObject* self, const ZarvikMethod*)
{
    PeerOf(self).logic.Pause();
}
void Playback_Stop(TargetVideoPlaybackObject* self, const ZarvikMethod*)
{
    PeerOf(self).logic.Stop();
}
void Playback_Load(TargetVideoPlaybackObject* self, ZarvikString* path, const ZarvikMethod*)
{
    PeerOf(self).logic.Load(zarvik::Utf8Of(path));
}
// Scripts receive the state as a plain integer, so the numeric values of the logic's enum are part
// of what they depend on.
int32_t Playback_GetState(TargetVideoPlaybackObject* self, const ZarvikMethod*)
{
    return static_cast<int32_t>(PeerOf(self).logic.GetState());
}

// A target's object: its kit behaviour, its children's renderers and
// colliders.
class EngineTargetObject : public TargetObjectHost
{
public:
    explicit EngineTargetObject(Component* owner) : m_Owner(owner) {}
    // Resolves the target by the name held in the behaviour on the same object. Null means that
    // the object has no live target behaviour; a name the session does not know still yields a
    // port.
    TrackableBehaviourPort* OwnTrackable() override
    {
        auto* target = Component_GetComponentT<ImageTargetBehaviourObject>(m_Owner);
        return IsAlive(target) ? &SceneKit().Trackable(zarvik::Utf8Of(target->trackableName)) : nullptr;
    }
    // Remembers the script object as well as returning its logic: PlayerAlive checks against it,
    // and VideoHandler_Start copies it back into the handler's field. PlaybackOf builds the peer
    // if needed, so this works even before the found player's own Awake.
    TargetVideoPlayback* FindScenePlayer() override
    {
        auto* found = Object_FindObjectOfTypeT<TargetVideoPlaybackObject>();
        player = IsAlive(found) ? found : nullptr;
        return player != nullptr ? &PlaybackOf(player) : nullptr;
    }
    // The pointer passed in is only compared, never followed, so it may already be stale. The
    // order of the tests matters: m_Peer has to be checked before PlaybackOf, which would
    // otherwise build a new peer for a player whose logic is gone.
    bool PlayerAlive(const TargetVideoPlayback* logic) override
    {
        return IsAlive(player) && player->m_Peer != nullptr && &PlaybackOf(player) == logic;
    }
    std::vector<TargetPart> ChildRenderers() override { return Parts(Renderer::zarvik_class); }
    std::vector<TargetPart> ChildColliders() override { return Parts(Collider::zarvik_class); }
    // One entry point serves both kinds of part, so the class is tested at run time before the
    // cast. Dead components and those of any other class are left alone.
    void SetEnabled(KovexEngine::Object* component, bool enabled) override
    {
        if (!IsAlive(component))
            return;
        if (ZarvikIsInst(component, Renderer::zarvik_class) != nullptr)
            Renderer_set_enabled(static_cast<Renderer*>(component), enabled, nullptr);
        else if (ZarvikIsInst(component, Collider::zarvik_class) != nullptr)
            Collider_set_enabled(static_cast<Collider*>(component), enabled, nullptr);
    }

private:
    // Pairs each component with the name of the game object it sits on, so the logic can choose
    // parts by name without calling the engine. No array from the engine gives an empty list.
    std::vector<TargetPart> Parts(ZarvikClass* klass)
    {
        std::vector<TargetPart> parts;
        ZarvikArray* found = Component_GetComponentsInChildren(m_Owner, TypeOf(klass), true, nullptr);
        for (int32_t i = 0; found != nullptr && i < zarvik_array_length32(found); ++i)
        {
            auto* component = zarvik::ArrayAt<Component*>(found, i);
            parts.push_back(
                {component, zarvik::Utf8Of(Object_get_name(Component_get_gameObject(component, nullptr), nullptr))});
        }
        return parts;
    }
    // Borrowed, not owned: the adapter lives in the peer of this very component, which frees the
    // peer in its OnDestroy.
    Component* m_Owner;

public:
    // The player's object the handler's logic was given or found.
    TargetVideoPlaybackObject* player = nullptr;
};

bool HasChild(Component* owner, const char* name)
{
    return IsAlive(Transform_Find(Component_get_transform(owner, nullptr), zarvik_string_new(name), nullptr));
}

// The target's child that shows its video: the one of that name, else a
// quad over the target's picture (null when the kit does not know it).
GameObject* TargetsVideoSurface(Component* handler)
{
    Transform* target = Component_get_transform(handler, nullptr);
    if (Transform* child = Transform_Find(target, zarvik_string_new(kVideoObjectName), nullptr); IsAlive(child))
        return Component_get_gameObject(child, nullptr);
    auto* kitTarget = Component_GetComponentT<ImageTargetBehaviourObject>(handler);
    // Two things can be missing here, the target behaviour on the object and the trackable in the
    // session; both end as null and no quad is made.
    ar::Trackable* trackable =
        IsAlive(kitTarget) ? SceneKit().Trackable(zarvik::Utf8Of(kitTarget->trackableName)).Find() : nullptr;
    if (trackable == nullptr)
        return nullptr;
    // The size is passed as a width and a height-to-width ratio, not as two lengths: 0.2 with a
    // ratio of 0.5 describes a picture 0.1 high.
    return MakeVideoSurface(target, kVideoObjectName, trackable->width(), trackable->heightOverWidth());
}

// As with the player's peer, target has to be declared before logic, which is constructed from it.
struct VideoHandlerPeer
{
    explicit VideoHandlerPeer(Component* owner) : target(owner) {}
    EngineTargetObject target;
    TargetVideoTrackableHandler logic{target};
    bool madeSurface = false; // the surface is the handler's own
};

// Settles the surface, then the player, then hands both to the logic and starts it. The logic's
// Start comes last because it works with the fields set here, and it may look for a player itself
// when none was assigned.
void VideoHandler_Start(VideoTrackableHandlerObject* self, const ZarvikMethod*)
{
    // A repeated Start must not replace the peer, as the old one would leak along with its record
    // of who made the surface.
    if (self->m_Peer != nullptr)
        return;
    // Has to be worked out before the surface is looked up, because once the quad is made the
    // child exists and HasChild would say true. An assigned surface or an existing child of that
    // name gives false; with neither, the handler makes its own and this is true.
    const bool madeSurface = !IsAlive(self->videoSurface) && !HasChild(self, kVideoObjectName);
    if (!IsAlive(self->videoSurface))
        self->videoSurface = TargetsVideoSurface(self);
    auto* peer = new VideoHandlerPeer(self);
    peer->madeSurface = madeSurface;
    self->m_Peer = peer;
    if (IsAlive(self->videoPlayback))
    {
        // The script object and its logic are set as a pair: PlayerAlive compares the two and
        // would report the player dead if only the logic were given.
        peer->target.player = self->videoPlayback;
        peer->logic.videoPlayback = &PlaybackOf(self->videoPlayback);
    }
    peer->logic.videoName = zarvik::Utf8Of(self->videoName);
    peer->logic.videoSurface = self->videoSurface;
    peer->logic.Start();
    // The scene's player it found is the handler's from now on.
    self->videoPlayback = peer->target.player;
}
// Frees the quad's assets only if this handler made the surface; one that was assigned or found in
// the scene belongs to others. The flag is read before the peer that holds it is deleted. If Start
// never ran, deleting null does nothing.
void VideoHandler_OnDestroy(VideoTrackableHandlerObject* self, const ZarvikMethod*)
{
    if (self->m_Peer != nullptr && static_cast<VideoHandlerPeer*>(self->m_Peer)->madeSurface)
        DestroyQuadAssets(self->videoSurface, false);
    delete static_cast<VideoHandlerPeer*>(self->m_Peer);
    self->m_Peer = nullptr;
}
// Reads false before Start and after destruction, so scripts can ask at any time without a peer
// being built.
bool VideoHandler_get_isTracked(VideoTrackableHandlerObject* self, const ZarvikMethod*)
{
    return self->m_Peer != nullptr && static_cast<VideoHandlerPeer*>(self->m_Peer)->logic.isTracked;
}

struct ContentHandlerPeer
{
    explicit ContentHandlerPeer(Component* owner) : target(owner) {}
    EngineTargetObject target;
    TargetContentTrackableHandler logic{target};
};

void ContentHandler_Start(ContentTrackableHandlerObject* self, const ZarvikMethod*)
{
    // Keeps the first peer if Start is called again, so its state is not lost or leaked.
    if (self->m_Peer != nullptr)
        return;
    auto* peer = new ContentHandlerPeer(self);
    self->m_Peer = peer;
    peer->logic.Start();
}
void ContentHandler_OnDestroy(ContentTrackableHandlerObject* self, const ZarvikMethod*)
{
    delete static_cast<ContentHandlerPeer*>(self->m_Peer);
    self->m_Peer = nullptr;
}

// The scene controller's engine: indicators, the main camera's picture as
// PNG, files under the persistent data path, the local time.
class EngineSceneController : public SceneControllerHost
{
public:
    bool Alive(KovexEngine::Object* object) override { return IsAlive(object); }
    void SetActive(KovexEngine::Object* gameObject, bool active) override
    {
        GameObject_SetActive(static_cast<GameObject*>(gameObject), active, nullptr);
    }
    // Draws the main camera once more into a temporary target of the screen's size, reads that
    // back and encodes it. Returns no bytes when there is no live main camera, the screen has no
    // area, or the encoder gives nothing, so the caller should take an empty result as failure.
    std::vector<uint8_t> CaptureScreenPng() override
    {
        const int32_t width = Screen_get_width(nullptr, nullptr);
        const int32_t height = Screen_get_height(nullptr, nullptr);
        Camera* camera = Camera_get_main(nullptr, nullptr);
        if (!IsAlive(camera) || width <= 0 || height <= 0)
            return {};
        auto* target = reinterpret_cast<RenderTexture*>(zarvik_object_new(RenderTexture::zarvik_class));
        RenderTexture_ctor(target, width, height, 24, nullptr);
        Camera_set_targetTexture(camera, target, nullptr);
        auto* picture = reinterpret_cast<Texture2D*>(zarvik_object_new(Texture2D::zarvik_class));
        Texture2D_ctor(picture, width, height, nullptr);
        Camera_Render(camera, nullptr);
        // The read below takes its pixels from the active render target, so the target has to be
        // made active after the camera has drawn into it and before ReadPixels.
        RenderTexture_set_active(nullptr, target, nullptr);
        Texture2D_ReadPixels(picture, {0, 0, static_cast<float>(width), static_cast<float>(height)}, 0, 0, nullptr);
        Texture2D_Apply(picture, nullptr);
        // The camera and the active slot let go of the target before it is destroyed, so neither
        // is left pointing at it and the camera draws to the screen again.
        Camera_set_targetTexture(camera, nullptr, nullptr);
        RenderTexture_set_active(nullptr, nullptr, nullptr);
        Object_DestroyImmediate(nullptr, target, false, nullptr);
        ZarvikArray* png = Texture2D_EncodeToPNG(picture, nullptr);
        std::vector<uint8_t> bytes;
        if (png != nullptr)
        {
            const auto* data = reinterpret_cast<const uint8_t*>(zarvik_array_data(png));
            // The bytes are copied out of the managed array, so the result stays valid whatever
            // the runtime does with that array.
            bytes.assign(data, data + zarvik_array_length32(png));
        }
        Object_Destroy(nullptr, picture, 0.0f, nullptr);
        return bytes;
    }
    std::string PersistentDataPath() override
    {
        return zarvik::Utf8Of(Application_get_persistentDataPath(nullptr, nullptr));
    }
    bool DirectoryExists(const std::string& path) override { return DirectoryExistsAt(path); }
    bool CreateDirectory(const std::string& path) override { return CreateDirectoryAt(path); }
    // Unlike the player's check of the same name, this is true for a directory too: it tells
    // whether the path is taken at all. Errors come back as false instead of being thrown.
    bool FileExists(const std::string& path) override
    {
        std::error_code error;
        return std::filesystem::exists(path, error);
    }
    bool WriteAllBytes(const std::string& path, const std::vector<uint8_t>& bytes) override
    {
        return WriteBytesTo(path, bytes);
    }
    LocalTime Now() override
    {
        // The clock is read once and both the calendar fields and the milliseconds come from that
        // reading, so they cannot fall on different sides of a second.
        const auto now = std::chrono::system_clock::now();
        const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
        std::tm local{};
        localtime_r(&seconds, &local);
        // Keeps only the part below a second: a count of 1700000000123 leaves 123.
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
        // The C calendar counts years from 1900 and months from 0, so 124 and 0 become 2024 and 1.
        // The other fields need no shift.
        return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,           local.tm_hour,
                local.tm_min,         local.tm_sec,     static_cast<int32_t>(ms)};
    }
};

// The host is declared first because the logic is constructed from it.
struct SceneStatePeer
{
    EngineSceneController host;
    ArSceneState logic{host};
};

// Builds the peer on first use and copies the indicators that once, while the player is refreshed
// on each call. Callers should therefore go through here and not keep the logic between callbacks.
SceneStatePeer& PeerOf(ArSceneStateObject* self)
{
    zarvik::NullCheck(self);
    if (self->m_Peer == nullptr)
    {
        auto* peer = new SceneStatePeer();
        peer->logic.playingIndicator = self->playingIndicator;
        peer->logic.pausedIndicator = self->pausedIndicator;
        self->m_Peer = peer;
    }
    auto& peer = *static_cast<SceneStatePeer*>(self->m_Peer);
    // Looked up at every call: a destroyed player's logic is gone.
    peer.logic.videoPlayback = IsAlive(self->videoPlayback) ? &PlaybackOf(self->videoPlayback) : nullptr;
    return peer;
}

// The operations are the targets of the scene's buttons: the press that
// reached a button is the button's, so the scene's tap input swallows it
// instead of opening the menu half a second later (the event system runs
// before the start-up screen reads the frame's taps).
void TakeButtonsTap()
{
    TapInput::consumed = true;
}

void SceneState_Awake(ArSceneStateObject* self, const ZarvikMethod*)
{
    PeerOf(self).logic.Awake();
}
void SceneState_Update(ArSceneStateObject* self, const ZarvikMethod*)
{
    PeerOf(self).logic.Update();
}
// Frees the peer directly, since PeerOf would create one for an object that never had it. Deleting
// null is harmless.
void SceneState_OnDestroy(ArSceneStateObject* self, const ZarvikMethod*)
{
    delete static_cast<SceneStatePeer*>(self->m_Peer);
    self->m_Peer = nullptr;
}
// This and the other button operations mark the tap as consumed before the work starts, so the
// mark is set whatever the logic then does.
void SceneState_BackToApp(ArSceneStateObject* self, const ZarvikMethod*)
{
    TakeButtonsTap();
    PeerOf(self).logic.BackToApp();
}
void SceneState_ZoomIn(ArSceneStateObject* self, const ZarvikMethod*)
{
    TakeButtonsTap();
    PeerOf(self).logic.ZoomIn();
}
void SceneState_ZoomOut(ArSceneStateObject* self, const ZarvikMethod*)
{
    TakeButtonsTap();
    PeerOf(self).logic.ZoomOut();
}
void SceneState_SaveScreenshot(ArSceneStateObject* self, const ZarvikMethod*)
{
    TakeButtonsTap();
    PeerOf(self).logic.SaveScreenshot();
}
void SceneState_SkipToNearEnd(ArSceneStateObject* self, const ZarvikMethod*)
{
    TakeButtonsTap();
    PeerOf(self).logic.SkipToNearEnd();
}
// Does not claim the tap, unlike the button operations above, so calling it leaves the frame's tap
// input as it was.
void SceneState_SetStopVideoOnFound(ArSceneStateObject* self, bool stop, const ZarvikMethod*)
{
    PeerOf(self).logic.SetStopVideoOnFound(stop);
}
void SceneState_NativeBridgeCheck(ArSceneStateObject* self, const ZarvikMethod*)
{
    PeerOf(self).logic.NativeBridgeCheck();
}

// Lets the zoom logic scale the component's own object. The transform is asked for at each call
// and not kept, so the adapter holds nothing but the borrowed owner.
class OwnTransform : public TransformHost
{
public:
    explicit OwnTransform(Component* owner) : m_Owner(owner) {}
    Vector3 GetLocalScale() override
    {
        return Transform_get_localScale(Component_get_transform(m_Owner, nullptr), nullptr);
    }
    void SetLocalScale(Vector3 scale) override
    {
        Transform_set_localScale(Component_get_transform(m_Owner, nullptr), scale, nullptr);
    }

private:
    Component* m_Owner;
};

void Zoom_Update(TargetZoomObject* self, const ZarvikMethod*)
{
    // Adapter and logic are made anew each frame and dropped at the end, so neither can carry
    // anything over to the next frame; the scale itself lives in the transform.
    OwnTransform transform(self);
    TargetZoom(transform).Update(Time_get_deltaTime(nullptr, nullptr));
}

// Places the target's object at its pose in the AR camera's space while
// the kit finds it.
void ImageTarget_LateUpdate(ImageTargetBehaviourObject* self, const ZarvikMethod*)
{
    ar::Trackable* trackable = SceneKit().Trackable(zarvik::Utf8Of(self->trackableName)).Find();
    // A target that is unknown or not currently found keeps its last position and rotation; it is
    // not hidden or reset here.
    if (trackable == nullptr || !ar::isFoundStatus(static_cast<int32_t>(trackable->status())))
        return;
    auto* camera = Object_FindObjectOfTypeT<ArCameraBehaviourObject>();
    if (!IsAlive(camera))
        return;
    Transform* cameraTransform = Component_get_transform(camera, nullptr);
    const ar::Pose& pose = trackable->pose();
    Transform* own = Component_get_transform(self, nullptr);
    // The pose is relative to the camera, so it is carried into world space through the camera's
    // transform. With an unrotated, unscaled camera at (0, 1, 0), a pose of (0, 0, 2) puts the
    // target at (0, 1, 2).
    Transform_set_position(
        own, Transform_TransformPoint(cameraTransform, {pose.position.x, pose.position.y, pose.position.z}, nullptr),
        nullptr);
    const Quaternion local = {pose.rotation[0], pose.rotation[1], pose.rotation[2], pose.rotation[3]};
    // The order of the product matters: the camera's rotation is on the left, so the target's own
    // rotation applies first and the camera's turns the result. Swapped, the target would be wrong
    // as soon as both are rotated.
    Transform_set_rotation(
        own, Quaternion_op_MultiplyRotations(nullptr, Transform_get_rotation(cameraTransform, nullptr), local, nullptr),
        nullptr);
}

void ArCamera_ctor(ArCameraBehaviourObject* self, const ZarvikMethod*)
{
    MonoBehaviour_ctor(self, nullptr);
    // ArCamera_Awake casts this number straight to ar::CameraDirection, so the values stored in
    // scenes must match that enum.
    self->cameraDirection = 1;
}
// Turns the semicolon-separated list into full paths and starts the shared session with them. The
// options must be complete before initialize is called, as nothing here adds data sets later.
void ArCamera_Awake(ArCameraBehaviourObject* self, const ZarvikMethod*)
{
    ar::StartOptions options;
    options.direction = static_cast<ar::CameraDirection>(self->cameraDirection);
    std::stringstream list(zarvik::Utf8Of(self->dataSets));
    std::string path;
    // For "a.xml;;/data/b.xml" the first entry gets the streaming assets folder in front, the
    // empty one is skipped and the last is kept, since it starts with a slash. Spaces around an
    // entry are not trimmed and become part of the path.
    while (std::getline(list, path, ';'))
    {
        if (path.empty())
            continue;
        if (path.front() != '/')
            path = zarvik::Utf8Of(Application_get_streamingAssetsPath(nullptr, nullptr)) + "/" + path;
        options.dataSets.push_back(path);
    }
    ar::sharedSession().initialize(options);
}
// The camera and its picture are made with the first frame, once the
// frames' size is known and the engine draws.
void ArCamera_Update(ArCameraBehaviourObject* self, const ZarvikMethod*)
{
    // When the session reports no update there is nothing new to show, so the picture from the
    // last frame stays.
    if (!ar::sharedSession().update())
        return;
    const ar::CameraDevice& device = ar::sharedSession().cameraDevice();
    const ar::CameraIntrinsics intrinsics = device.intrinsics();
    Camera* camera = Component_GetComponentT<Camera>(self);
    // Runs only while the object has no live camera; one that is already there is used as it is.
    if (!IsAlive(camera))
        camera = PrepareArCamera(Component_get_gameObject(self, nullptr), intrinsics);
    ShowCameraPicture(camera, intrinsics, device.latestFrame());
}
void ArCamera_OnApplicationPause(ArCameraBehaviourObject*, bool paused, const ZarvikMethod*)
{
    ar::sharedSession().setPaused(paused);
}
// Takes down the picture first, then the texels behind it, and the session last, so nothing that
// shows camera frames outlives their source. The child's name must match the one given where the
// picture is made, or its assets are not found here.
void ArCamera_OnDestroy(ArCameraBehaviourObject* self, const ZarvikMethod*)
{
    Transform* picture =
        Transform_Find(Component_get_transform(self, nullptr), zarvik_string_new("CameraPicture"), nullptr);
    if (IsAlive(picture))
        DestroyQuadAssets(Component_get_gameObject(picture, nullptr), true);
    ReleaseCameraPictureTexels();
    ar::sharedSession().deinitialize();
}

// Shared by the classes that need no defaults of their own; those that do have their own
// constructor, which calls the base one first.
void Behaviour_ctor(MonoBehaviour* self, const ZarvikMethod*)
{
    MonoBehaviour_ctor(self, nullptr);
}
}

// The way for other components to reach a player's logic. It builds the peer if there is none, and
// the reference holds only until that player's OnDestroy, so keep it together with a check such as
// PlayerAlive.
TargetVideoPlayback& PlaybackOf(TargetVideoPlaybackObject* player)
{
    return PeerOf(player).logic;
}

// Made on the first call and deliberately kept for the life of the process: with no destructor run
// at exit, ports handed out by reference are not cut off by static clean-up.
SessionKit& SceneKit()
{
    static SessionKit* kit = new SessionKit(ar::sharedSession());
    return *kit;
}

// Can be called repeatedly: the first call registers everything and later ones return the same
// image.
ZarvikImage* RegisterAppAssembly()
{
    static ZarvikImage* image = nullptr;
    if (image != nullptr)
        return image;
    // The engine's and UI classes come first because MonoBehaviour::zarvik_class is passed below
    // as the parent of each class and has to be set by then.
    RegisterKovexEngineAssembly();
    UI::RegisterUIAssembly();
    image = zarvik::register_image("Assembly-CSharp.dll");
    constexpr const char* kNamespace = "";
    // The quoted names are what the runtime looks classes, fields and methods up by, and they
    // differ from the C++ ones: renaming a C++ function is harmless, but changing a string breaks
    // whatever refers to it. A new callback has no effect until it is listed here.
    zarvik::ClassDef<TargetVideoPlaybackObject>(image, kNamespace, "TargetVideoPlayback", MonoBehaviour::zarvik_class)
        .field("videoTarget", &TargetVideoPlaybackObject::videoTarget)
        .field("fitToScreen", &TargetVideoPlaybackObject::fitToScreen)
        .field("scaleAxis", &TargetVideoPlaybackObject::scaleAxis)
        .field("resizeTarget", &TargetVideoPlaybackObject::resizeTarget)
        .field("loop", &TargetVideoPlaybackObject::loop)
        .field("autoPlay", &TargetVideoPlaybackObject::autoPlay)
        .field("m_Peer", &TargetVideoPlaybackObject::m_Peer, kZarvikFieldPrivate)
        .method<&Playback_ctor>(".ctor")
        .method<&Playback_Awake>("Awake")
        .method<&Playback_Start>("Start")
        .method<&Playback_Update>("Update")
        .method<&Playback_OnApplicationPause>("OnApplicationPause")
        .method<&Playback_OnDestroy>("OnDestroy")
        .method<&Playback_Play>("Play")
        .method<&Playback_Pause>("Pause")
        .method<&Playback_Stop>("Stop")
        .method<&Playback_Load>("Load")
        .method<&Playback_GetState>("GetState")
        .done();
    zarvik::ClassDef<VideoTrackableHandlerObject>(image, kNamespace, "TargetVideoTrackableHandler",
                                                  MonoBehaviour::zarvik_class)
        .field("videoPlayback", &VideoTrackableHandlerObject::videoPlayback)
        .field("videoName", &VideoTrackableHandlerObject::videoName)
        .field("videoSurface", &VideoTrackableHandlerObject::videoSurface)
        .field("m_Peer", &VideoTrackableHandlerObject::m_Peer, kZarvikFieldPrivate)
        .method<&Behaviour_ctor>(".ctor")
        .method<&VideoHandler_Start>("Start")
        .method<&VideoHandler_OnDestroy>("OnDestroy")
        .method<&VideoHandler_get_isTracked>("get_isTracked")
        .done();
    zarvik::ClassDef<ContentTrackableHandlerObject>(image, kNamespace, "TargetContentTrackableHandler",
                                                    MonoBehaviour::zarvik_class)
        .field("m_Peer", &ContentTrackableHandlerObject::m_Peer, kZarvikFieldPrivate)
        .method<&Behaviour_ctor>(".ctor")
        .method<&ContentHandler_Start>("Start")
        .method<&ContentHandler_OnDestroy>("OnDestroy")
        .done();
    // The operations from BackToApp on are reached by name from outside, such as from the scene's
    // buttons, so their strings have to stay in step with the scene.
    zarvik::ClassDef<ArSceneStateObject>(image, kNamespace, "ArSceneState", MonoBehaviour::zarvik_class)
        .field("videoPlayback", &ArSceneStateObject::videoPlayback)
        .field("playingIndicator", &ArSceneStateObject::playingIndicator)
        .field("pausedIndicator", &ArSceneStateObject::pausedIndicator)
        .field("m_Peer", &ArSceneStateObject::m_Peer, kZarvikFieldPrivate)
        .method<&Behaviour_ctor>(".ctor")
        .method<&SceneState_Awake>("Awake")
        .method<&SceneState_Update>("Update")
        .method<&SceneState_OnDestroy>("OnDestroy")
        .method<&SceneState_BackToApp>("BackToApp")
        .method<&SceneState_ZoomIn>("ZoomIn")
        .method<&SceneState_ZoomOut>("ZoomOut")
        .method<&SceneState_SaveScreenshot>("SaveScreenshot")
        .method<&SceneState_SkipToNearEnd>("SkipToNearEnd")
        .method<&SceneState_SetStopVideoOnFound>("SetStopVideoOnFound")
        .method<&SceneState_NativeBridgeCheck>("NativeBridgeCheck")
        .done();
    zarvik::ClassDef<TargetZoomObject>(image, kNamespace, "TargetZoom", MonoBehaviour::zarvik_class)
        .field("m_Peer", &TargetZoomObject::m_Peer, kZarvikFieldPrivate)
        .method<&Behaviour_ctor>(".ctor")
        .method<&Zoom_Update>("Update")
        .done();
    zarvik::ClassDef<ImageTargetBehaviourObject>(image, kNamespace, "ImageTargetBehaviour", MonoBehaviour::zarvik_class)
        .field("trackableName", &ImageTargetBehaviourObject::trackableName)
        .method<&Behaviour_ctor>(".ctor")
        .method<&ImageTarget_LateUpdate>("LateUpdate")
        .done();
    zarvik::ClassDef<ArCameraBehaviourObject>(image, kNamespace, "ArCameraBehaviour", MonoBehaviour::zarvik_class)
        .field("dataSets", &ArCameraBehaviourObject::dataSets)
        .field("cameraDirection", &ArCameraBehaviourObject::cameraDirection)
        .method<&ArCamera_ctor>(".ctor")
        .method<&ArCamera_Awake>("Awake")
        .method<&ArCamera_Update>("Update")
        .method<&ArCamera_OnApplicationPause>("OnApplicationPause")
        .method<&ArCamera_OnDestroy>("OnDestroy")
        .done();
    // The remaining app classes go into the same image, so a lookup in this one assembly finds
    // them all.
    RegisterVideoStaging(image);
    RegisterArScreenComponents(image);
    RegisterSceneBehaviours(image);
    return image;
}
}
