#include "scripts/ui/EngineMaskTree.h"

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/zarvik/Zarvik.h"
#include "scripts/engine/Behaviour.h"
#include "scripts/engine/Canvas.h"
#include "scripts/engine/RectTransform.h"
#include "scripts/engine/Transform.h"
#include "scripts/ui/EngineRectNodes.h"
#include "scripts/ui/UIObjects.h"
#include "scripts/ui/EngineScene.h"

namespace KovexEngine::UI
{
namespace
{
struct MaskTreeEntry
{
    GameObject* engine = nullptr;
    uint32_t handle = 0; // keeps the managed object, so a destroyed one reads as destroyed
    std::unique_ptr<RectNode> node;

    MaskTreeEntry() = default;
    MaskTreeEntry(const MaskTreeEntry&) = delete;
    MaskTreeEntry& operator=(const MaskTreeEntry&) = delete;
    ~MaskTreeEntry()
    {
        node.reset();
        if (handle != 0)
            zarvik_gchandle_free(handle);
    }
};

// Keyed by the native object, which a managed reference stays bound to.
std::map<const void*, MaskTreeEntry>& MaskTreeEntries()
{
    static auto* entries = new std::map<const void*, MaskTreeEntry>();
    return *entries;
}

Canvas* MaskTreeCanvasOn(GameObject* gameObject)
{
    Canvas* canvas = GameObject_GetComponentT<Canvas>(gameObject);
    return Alive(canvas) ? canvas : nullptr;
}

// The parent the node hangs under: none above a root canvas, where the
// mask walks end.
GameObject* TreeParentOf(GameObject* gameObject)
{
    if (Canvas* canvas = MaskTreeCanvasOn(gameObject); canvas != nullptr && Canvas_get_isRootCanvas(canvas, nullptr))
        return nullptr;
    Transform* parent = Transform_get_parent(GameObject_get_transform(gameObject, nullptr), nullptr);
    return Alive(parent) ? Component_get_gameObject(parent, nullptr) : nullptr;
}

// The transform of the topmost canvas at or above the object, or none.
Transform* RootCanvasTransformOf(GameObject* gameObject)
{
    Transform* found = nullptr;
    for (Transform* at = GameObject_get_transform(gameObject, nullptr); Alive(at);
         at = Transform_get_parent(at, nullptr))
        if (MaskTreeCanvasOn(Component_get_gameObject(at, nullptr)) != nullptr)
            found = at;
    return found;
}

// Where the object's rect lies in its root canvas's space: its pivot's
// position, its size and its pivot. A plain transform is a point.
struct MaskNodePlacement
{
    Vector2 pivotAt{0, 0};
    Vector2 size{0, 0};
    Vector2 pivot{0.5f, 0.5f};
    Vector2 BottomLeft() const { return {pivotAt.x - pivot.x * size.x, pivotAt.y - pivot.y * size.y}; }
};

MaskNodePlacement MaskNodePlacementOf(GameObject* gameObject)
{
    Transform* transform = GameObject_get_transform(gameObject, nullptr);
    Transform* canvas = RootCanvasTransformOf(gameObject);
    const auto inCanvas = [transform, canvas](Vector2 local)
    {
        Vector3 world = Transform_TransformPoint(transform, {local.x, local.y, 0}, nullptr);
        if (canvas != nullptr)
            world = Transform_InverseTransformPoint(canvas, world, nullptr);
        return Vector2{world.x, world.y};
    };
    MaskNodePlacement placement;
    RectTransform* rect = RectTransformOf(transform);
    if (rect == nullptr)
    {
        placement.pivotAt = inCanvas({0, 0});
        return placement;
    }
    const Rect r = RectTransform_get_rect(rect, nullptr);
    const Vector2 bottomLeft = inCanvas({r.x, r.y});
    const Vector2 topRight = inCanvas({r.x + r.width, r.y + r.height});
    placement.pivot = RectTransform_get_pivot(rect, nullptr);
    placement.size = {topRight.x - bottomLeft.x, topRight.y - bottomLeft.y};
    placement.pivotAt = {bottomLeft.x + placement.pivot.x * placement.size.x,
                         bottomLeft.y + placement.pivot.y * placement.size.y};
    return placement;
}

// The node's canvas flags and its placement: both anchors on the parent's
// bottom left corner, so that the anchored position is the way from there
// to the pivot and the size delta the size.
void ReadMaskNode(MaskTreeEntry& entry, GameObject* parent)
{
    RectNode& node = *entry.node;
    Canvas* canvas = MaskTreeCanvasOn(entry.engine);
    node.hasCanvas = canvas != nullptr && Behaviour_get_enabled(canvas, nullptr);
    node.overrideSorting = node.hasCanvas && Canvas_get_overrideSorting(canvas, nullptr);
    const MaskNodePlacement placement = MaskNodePlacementOf(entry.engine);
    node.anchorMin = node.anchorMax = {0, 0};
    node.pivot = placement.pivot;
    node.sizeDelta = placement.size;
    if (parent == nullptr)
    {
        node.rootPosition = placement.pivotAt;
        node.anchoredPosition = {0, 0};
        return;
    }
    const Vector2 parentCorner = MaskNodePlacementOf(parent).BottomLeft();
    node.anchoredPosition = {placement.pivotAt.x - parentCorner.x, placement.pivotAt.y - parentCorner.y};
}

void EraseDestroyedMaskNodes()
{
    for (auto at = MaskTreeEntries().begin(); at != MaskTreeEntries().end();)
        at = Alive(at->second.engine) ? std::next(at) : MaskTreeEntries().erase(at);
}

// Without a mask nothing reads the tree each frame: the nodes of destroyed
// objects go whenever the tree has doubled since the last time, so that a
// scene making and destroying graphics keeps it bounded.
void EraseDestroyedMaskNodesWhenGrown()
{
    static size_t sweepAt = 64;
    if (MaskTreeEntries().size() < sweepAt)
        return;
    EraseDestroyedMaskNodes();
    sweepAt = std::max<size_t>(64, MaskTreeEntries().size() * 2);
}

RectNode* MaskTreeNodeOf(GameObject* gameObject)
{
    if (!Alive(gameObject))
        return nullptr;
    auto found = MaskTreeEntries().find(gameObject->m_CachedPtr);
    if (found != MaskTreeEntries().end())
    {
        if (Alive(found->second.engine))
            return found->second.node.get();
        MaskTreeEntries().erase(found); // a new object where a destroyed one was
    }
    EraseDestroyedMaskNodesWhenGrown();
    GameObject* parent = TreeParentOf(gameObject);
    RectNode* parentNode = parent != nullptr ? MaskTreeNodeOf(parent) : nullptr;
    MaskTreeEntry& entry = MaskTreeEntries()[gameObject->m_CachedPtr];
    entry.engine = gameObject;
    entry.handle = zarvik_gchandle_new(gameObject, false);
    entry.node = std::make_unique<RectNode>(NameOf(gameObject), parentNode);
    ReadMaskNode(entry, parent);
    return entry.node.get();
}

}

RectNode* MaskNodeOf(Component* component)
{
    return Alive(component) ? MaskTreeNodeOf(Component_get_gameObject(component, nullptr)) : nullptr;
}

void SyncMaskTree()
{
    EraseDestroyedMaskNodes();
    // By key: a parent met on the way may be made (and read again later,
    // harmlessly).
    std::vector<const void*> keys;
    for (const auto& entry : MaskTreeEntries())
        keys.push_back(entry.first);
    for (const void* key : keys)
    {
        auto found = MaskTreeEntries().find(key);
        if (found == MaskTreeEntries().end())
            continue;
        GameObject* parent = TreeParentOf(found->second.engine);
        RectNode* parentNode = parent != nullptr ? MaskTreeNodeOf(parent) : nullptr;
        found = MaskTreeEntries().find(key); // the parent's making may have swept
        if (found == MaskTreeEntries().end())
            continue;
        ReadMaskNode(found->second, parent);
        found->second.node->SetParent(parentNode);
    }
}
}
