/*
 * Keeps a UI-side copy of engine game objects in one map keyed by native object, and ties managed
 * UI components to logic objects that live on those copies. MirrorOf makes an entry on demand,
 * parents first, and reads it in full; SyncMirrors reads the entries again, and the two smaller
 * Sync functions refresh flags along one parent chain. Entries whose engine object is gone move to
 * a second list that keeps the mirror's memory. EnableBound and DisableBound do nothing until
 * BindComponent has set the peer, and DestroyBound ends the tie.
 */
#include "scripts/ui/EngineScene.h"

#include "scripts/ui/EventBinding.h"

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "platform/zarvik/StringText.h"
#include "platform/zarvik/Zarvik.h"
#include "scripts/engine/Camera.h"
#include "scripts/engine/Canvas.h"
#include "scripts/engine/RectTransform.h"
#include "scripts/engine/Transform.h"
#include "scripts/ui/CanvasBinding.h"
#include "scripts/ui/CanvasView.h"
#include "scripts/ui/FrameTasks.h"
#include "scripts/ui/UIObjects.h"

namespace KovexEngine::UI
{
namespace
{
// Keeps a managed object from being collected while a mirror reads it, so
// that a destroyed engine object still reads as destroyed, not as freed
// memory.
class Held
{
public:
    Held() = default;
    // Not copyable: two holders of one handle would each free it.
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;
    ~Held() { Release(); }
    // Takes the new object in place of the one held before; null only lets go of the old one.
    void Hold(ZarvikObject* object)
    {
        Release();
        if (object != nullptr)
            m_Handle = zarvik_gchandle_new(object, false);
    }

private:
    void Release()
    {
        if (m_Handle != 0)
            zarvik_gchandle_free(m_Handle);
        // Zero stands for no handle, so a second Release, as from Hold and then the destructor,
        // frees nothing twice.
        m_Handle = 0;
    }
    uint32_t m_Handle = 0;
};

// One engine object with its UI-side copy. The view pointers refer to components owned by the
// mirror object, so they have to be replaced or cleared whenever such a component is destroyed.
struct Mirror
{
    GameObject* engine = nullptr;
    std::unique_ptr<UIGameObject> object;
    Canvas* canvas = nullptr;
    CanvasView* canvasView = nullptr;
    // The engine allows one canvas group on an object.
    CanvasGroup* group = nullptr;
    CanvasGroupView* groupView = nullptr;
    // One handle for each raw engine pointer above. While an old canvas or group is held, its
    // address cannot go to a new one, so comparing pointers is enough to notice a replacement.
    Held heldEngine, heldCanvas, heldGroup;
};

// Keyed by the native object, which a managed reference stays bound to.
std::map<const void*, Mirror>& Mirrors()
{
    // Never deleted, so no Held destructor calls into the run-time while static objects are torn
    // down at exit.
    static auto* mirrors = new std::map<const void*, Mirror>();
    return *mirrors;
}

// Destroyed mirrors: references to them still compare as none.
std::vector<std::unique_ptr<UIGameObject>>& Destroyed()
{
    static auto* destroyed = new std::vector<std::unique_ptr<UIGameObject>>();
    return *destroyed;
}

// The engine's own parent, not the mirror's; null at the top of the hierarchy, which ends the
// upward walks below.
GameObject* ParentOf(GameObject* gameObject)
{
    Transform* parent = Transform_get_parent(GameObject_get_transform(gameObject, nullptr), nullptr);
    return Alive(parent) ? Component_get_gameObject(parent, nullptr) : nullptr;
}

// Position, rotation and scale are world values, so they can change when only a parent has moved.
// For a plain Transform the cast gives null: hasRect turns false and the rect value is left as it
// was.
void ReadTransform(Mirror& mirror)
{
    UIGameObject& object = *mirror.object;
    Transform* transform = GameObject_get_transform(mirror.engine, nullptr);
    object.position = Transform_get_position(transform, nullptr);
    object.rotation = Transform_get_rotation(transform, nullptr);
    object.scale = Transform_get_lossyScale(transform, nullptr);
    auto* rect = reinterpret_cast<RectTransform*>(ZarvikIsInstSealed(transform, RectTransform::zarvik_class));
    object.hasRect = rect != nullptr;
    if (rect != nullptr)
        object.rect = RectTransform_get_rect(rect, nullptr);
}

// Mirrors of the engine cameras: what they see is read from them whenever
// a canvas or the main camera is looked up (each frame).
void ReadCamera(Camera* camera, EventCamera& view)
{
    view.depth = Camera_get_depth(camera, nullptr);
    view.nearClipPlane = Camera_get_nearClipPlane(camera, nullptr);
    view.farClipPlane = Camera_get_farClipPlane(camera, nullptr);
    view.cullingMask = Camera_get_cullingMask(camera, nullptr);
    view.pixelWidth = static_cast<float>(Camera_get_pixelWidth(camera, nullptr));
    view.pixelHeight = static_cast<float>(Camera_get_pixelHeight(camera, nullptr));
    view.orthographic = Camera_get_orthographic(camera, nullptr);
    view.fieldOfView = Camera_get_fieldOfView(camera, nullptr);
    view.orthographicSize = Camera_get_orthographicSize(camera, nullptr);
}

void ReadCanvas(Mirror& mirror)
{
    if (!Alive(mirror.canvas) || mirror.canvasView == nullptr)
        return;
    CanvasView& view = *mirror.canvasView;
    Canvas* canvas = mirror.canvas;
    view.renderMode = static_cast<RenderMode>(Canvas_get_renderMode(canvas, nullptr));
    view.sortingOrder = Canvas_get_sortingOrder(canvas, nullptr);
    view.overrideSorting = Canvas_get_overrideSorting(canvas, nullptr);
    view.renderOrder = Canvas_get_renderOrder(canvas, nullptr);
    view.sortingLayerID = Canvas_get_sortingLayerID(canvas, nullptr);
    view.targetDisplay = Canvas_get_targetDisplay(canvas, nullptr);
    // May add mirrors for the camera's object and its parents while this entry is in use;
    // inserting into a std::map leaves references to other entries valid. A canvas without a live
    // camera gets null.
    view.worldCamera = CameraMirrorOf(Canvas_get_worldCamera(canvas, nullptr));
    view.registryKey = CanvasKeyOf(canvas).canvas;
    view.set_enabled(Behaviour_get_enabled(canvas, nullptr));
}

void ReadGroup(Mirror& mirror)
{
    if (!Alive(mirror.group) || mirror.groupView == nullptr)
        return;
    CanvasGroupView& view = *mirror.groupView;
    view.interactable = CanvasGroup_get_interactable(mirror.group, nullptr);
    view.ignoreParentGroups = CanvasGroup_get_ignoreParentGroups(mirror.group, nullptr);
    view.alpha = CanvasGroup_get_alpha(mirror.group, nullptr);
    view.set_enabled(Behaviour_get_enabled(mirror.group, nullptr));
}

// The group view follows the engine object's group: made for a group
// added, dropped with a group removed, whose last flags would otherwise
// still hold the controls below.
void ReadGroupComponent(Mirror& mirror)
{
    CanvasGroup* group = GameObject_GetComponentT<CanvasGroup>(mirror.engine);
    // A destroyed group and a missing one both become null, so the comparison below has one case
    // for none.
    if (!Alive(group))
        group = nullptr;
    if (group == mirror.group)
        return;
    // The old view goes before a new one is added, so the two never stand side by side. A group
    // replaced by another loses its view and the new group gets a fresh one; a group removed with
    // no successor leaves both pointers null.
    if (mirror.groupView != nullptr)
        mirror.object->DestroyComponent(*mirror.groupView);
    mirror.group = group;
    mirror.groupView = nullptr;
    mirror.heldGroup.Hold(group);
    // The new view holds default flags until ReadGroup runs; both callers run it next.
    if (group != nullptr)
        mirror.groupView = &mirror.object->AddComponent<CanvasGroupView>();
}

// The canvas and canvas group components the engine object carries now.
void ReadViews(Mirror& mirror)
{
    Canvas* canvas = GameObject_GetComponentT<Canvas>(mirror.engine);
    // Only a different live canvas swaps the view; with the same canvas the view stays and keeps
    // its address.
    if (Alive(canvas) && canvas != mirror.canvas)
    {
        if (mirror.canvasView != nullptr)
            mirror.object->DestroyComponent(*mirror.canvasView);
        mirror.canvas = canvas;
        mirror.heldCanvas.Hold(canvas);
        mirror.canvasView = &mirror.object->AddComponent<CanvasView>();
    }
    // The group's view has to be settled first, since ReadGroup writes into it.
    ReadGroupComponent(mirror);
    ReadCanvas(mirror);
    ReadGroup(mirror);
}

// Destroys the mirror but moves its memory to the Destroyed list before the entry is erased;
// erasing first would free an object that others may still point to. Erasing also frees the
// entry's handles and leaves the iterator invalid.
void Bury(std::map<const void*, Mirror>::iterator found)
{
    found->second.object->Destroy();
    Destroyed().push_back(std::move(found->second.object));
    Mirrors().erase(found);
}

// Looks up without making. It reads the object's native pointer, so the caller has to pass a live
// object. A native address can be used again after a destroy, so a hit counts only if the entry's
// own engine object is alive.
Mirror* FindMirror(GameObject* gameObject)
{
    auto found = Mirrors().find(gameObject->m_CachedPtr);
    if (found == Mirrors().end())
        return nullptr;
    if (!Alive(found->second.engine))
    {
        Bury(found); // a new object where a destroyed one was
        return nullptr;
    }
    return &found->second;
}

void BuryDestroyed()
{
    for (auto at = Mirrors().begin(); at != Mirrors().end();)
    {
        // Taken before Bury, which erases the entry that the current iterator points to.
        auto next = std::next(at);
        if (!Alive(at->second.engine))
            Bury(at);
        at = next;
    }
}

// Without an event system nothing reads the mirrors each frame: those of
// destroyed objects are buried whenever the map has doubled since the last
// time, so that a scene making and destroying graphics keeps it bounded.
void BuryDestroyedWhenGrown()
{
    static size_t sweepAt = 64;
    if (Mirrors().size() < sweepAt)
        return;
    BuryDestroyed();
    // With 50 mirrors left the next sweep waits for 100; with 10 left the floor of 64 applies.
    sweepAt = std::max<size_t>(64, Mirrors().size() * 2);
}

// Finds or makes the entry. The recursion through MirrorOf makes missing parents up to the topmost
// object. An existing entry is returned as it stands, without a fresh read.
Mirror* MakeMirror(GameObject* gameObject)
{
    if (!Alive(gameObject))
        return nullptr;
    if (Mirror* existing = FindMirror(gameObject))
        return existing;
    BuryDestroyedWhenGrown();
    GameObject* parent = ParentOf(gameObject);
    // The parent comes before this object's own entry: making it may sweep the map, and a
    // half-made entry with no engine object would be taken for a destroyed one and buried with a
    // null mirror.
    UIGameObject* parentMirror = parent != nullptr ? MirrorOf(parent) : nullptr;
    Mirror& mirror = Mirrors()[gameObject->m_CachedPtr];
    mirror.engine = gameObject;
    mirror.heldEngine.Hold(gameObject);
    mirror.object = std::make_unique<UIGameObject>(NameOf(gameObject), parentMirror);
    mirror.object->SetActive(GameObject_get_activeSelf(gameObject, nullptr));
    ReadTransform(mirror);
    // Runs with the entry already in the map and its object set. A canvas whose camera sits on the
    // same object or below it leads back to this object, and then finds the entry instead of
    // making it again.
    ReadViews(mirror);
    return &mirror;
}
}

UIGameObject* MirrorOf(GameObject* gameObject)
{
    Mirror* mirror = MakeMirror(gameObject);
    return mirror != nullptr ? mirror->object.get() : nullptr;
}

UIGameObject* MirrorOf(Component* component)
{
    return Alive(component) ? MirrorOf(Component_get_gameObject(component, nullptr)) : nullptr;
}

// Reuses the EventCamera already on the mirror, so the pointer stays the same between calls, but
// reads the camera's values afresh on each call.
EventCamera* CameraMirrorOf(Camera* camera)
{
    UIGameObject* mirror = Alive(camera) ? MirrorOf(camera) : nullptr;
    if (mirror == nullptr)
        return nullptr;
    EventCamera* view = mirror->GetComponent<EventCamera>();
    if (view == nullptr)
        view = &mirror->AddComponent<EventCamera>();
    ReadCamera(camera, *view);
    return view;
}

Camera* EngineCameraOf(const EventCamera* camera)
{
    GameObject* engine = Alive(camera) ? EngineObjectOf(&camera->gameObject()) : nullptr;
    return engine != nullptr ? GameObject_GetComponentT<Camera>(engine) : nullptr;
}

// The map is keyed by engine object, so this goes through the entries one by one and its cost
// grows with their number. A buried mirror is no longer in the map and gives null.
GameObject* EngineObjectOf(const UIGameObject* mirror)
{
    if (!Alive(mirror))
        return nullptr;
    for (const auto& entry : Mirrors())
        if (entry.second.object.get() == mirror)
            return Alive(entry.second.engine) ? entry.second.engine : nullptr;
    return nullptr;
}

// Walks the engine's parent chain and touches existing mirrors only; a parent without one is
// passed over and the walk goes on.
void SyncActiveFlags(GameObject* gameObject)
{
    for (GameObject* at = gameObject; Alive(at); at = ParentOf(at))
        if (Mirror* mirror = FindMirror(at))
        {
            const bool active = GameObject_get_activeSelf(at, nullptr);
            if (mirror->object->activeSelf() != active)
                mirror->object->SetActive(active);
        }
}

void SyncCanvasGroups(GameObject* gameObject)
{
    for (GameObject* at = gameObject; Alive(at); at = ParentOf(at))
        if (Mirror* mirror = FindMirror(at))
        {
            // The component is looked up before its flags are read: a group added since the last
            // sync has no view yet.
            ReadGroupComponent(*mirror);
            ReadGroup(*mirror);
        }
}

void SyncMirrors()
{
    ScreenView& screen = ScreenView::current();
    screen.width = Screen_get_width(nullptr, nullptr);
    screen.height = Screen_get_height(nullptr, nullptr);
    BuryDestroyed();
    // Null when the engine has no live main camera, so one from the last frame is not kept.
    EventCamera::main() = CameraMirrorOf(Camera_get_main(nullptr, nullptr));
    // By key: an entry buried on the way (its engine object no longer held)
    // is not read again. Parents first is not needed: a reparented object's
    // new parent is mirrored on the spot.
    std::vector<const void*> keys;
    for (const auto& entry : Mirrors())
        keys.push_back(entry.first);
    auto live = [](const void* key) -> Mirror*
    {
        auto found = Mirrors().find(key);
        return found != Mirrors().end() && Alive(found->second.engine) ? &found->second : nullptr;
    };
    for (const void* key : keys)
    {
        Mirror* mirror = live(key);
        if (mirror == nullptr)
            continue;
        GameObject* engine = mirror->engine;
        GameObject* parent = ParentOf(engine);
        UIGameObject* parentMirror = parent != nullptr ? MirrorOf(parent) : nullptr;
        // Looked up again because MirrorOf may have swept the map while making the parent, which
        // can erase this entry and leave the earlier pointer dangling.
        mirror = live(key);
        if (mirror == nullptr)
            continue;
        if (mirror->object->parent() != parentMirror)
            mirror->object->SetParent(parentMirror);
        const bool active = GameObject_get_activeSelf(engine, nullptr);
        if (mirror->object->activeSelf() != active)
            mirror->object->SetActive(active);
        mirror->object->name = NameOf(engine);
        ReadTransform(*mirror);
        ReadViews(*mirror);
    }
}

// Makes the logic object once: a set peer is returned at once, and a failed make leaves peer null,
// so a later call tries again. The mirror owns the result; peer is a plain pointer to it.
SceneComponent* BindComponent(Behaviour* component, void*& peer,
                              const std::function<std::unique_ptr<SceneComponent>(UIGameObject&)>& make)
{
    if (peer != nullptr)
        return static_cast<SceneComponent*>(peer);
    UIGameObject* mirror = MirrorOf(component);
    if (mirror == nullptr)
        return nullptr;
    std::unique_ptr<SceneComponent> logic = make(*mirror);
    if (!logic)
        return nullptr;
    // Enabled by the engine's hook, not before.
    logic->set_enabled(false);
    SceneComponent& added = mirror->AddComponent(std::move(logic));
    // Stored as a SceneComponent pointer. A cast back from void* has to go through that same type
    // first, as PeerLogic does, before going on to the derived type.
    peer = &added;
    return &added;
}

void EnableBound(Behaviour* component, void* peer)
{
    if (peer == nullptr)
        return;
    // Read before enabling, so the logic object is enabled under the active states the engine has
    // now, not those of the last sync.
    SyncActiveFlags(Component_get_gameObject(component, nullptr));
    static_cast<SceneComponent*>(peer)->set_enabled(true);
}

void DisableBound(Behaviour* component, void* peer)
{
    if (peer == nullptr)
        return;
    // A component already destroyed is not asked for its game object, but its logic object is
    // still disabled.
    if (Alive(component))
        SyncActiveFlags(Component_get_gameObject(component, nullptr));
    static_cast<SceneComponent*>(peer)->set_enabled(false);
}

// The mirror owns the logic object, so the destruction goes through it. Clearing the peer makes a
// second call return at once.
void DestroyBound(void*& peer)
{
    if (peer == nullptr)
        return;
    auto* logic = static_cast<SceneComponent*>(peer);
    logic->gameObject().DestroyComponent(*logic);
    FrameTasks::StopAll(logic); // a destroyed control runs no more steps
    peer = nullptr;
}

// Asks the engine without a check, so the object has to be live; both callers here make sure of
// that first.
std::string NameOf(Object* object)
{
    return zarvik::Utf8Of(Object_get_name(object, nullptr));
}
}
