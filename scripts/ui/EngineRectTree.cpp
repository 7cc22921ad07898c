#include "scripts/ui/EngineRectTree.h"

#include <deque>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/zarvik/Zarvik.h"
#include "scripts/engine/Component.h"
#include "scripts/ui/CanvasUpdateRegistry.h"
#include "scripts/ui/UIObjects.h"
#include "scripts/ui/EngineScene.h"

namespace KovexEngine::UI
{
namespace
{
struct RectEntry
{
    RectTransform* engine = nullptr;
    uint32_t held = 0; // keeps the wrapper from the collector, so a gone one reads as gone
    std::unique_ptr<RectNode> node;
};

// Keyed by the native object, which a managed reference stays bound to.
std::map<const void*, RectEntry>& RectEntries()
{
    static auto* entries = new std::map<const void*, RectEntry>();
    return *entries;
}

// The way back from a live node to its engine rect.
std::unordered_map<const RectNode*, RectTransform*>& EngineRects()
{
    static auto* rects = new std::unordered_map<const RectNode*, RectTransform*>();
    return *rects;
}

// Nodes of destroyed rect transforms: references to them compare as none.
std::deque<std::unique_ptr<RectNode>>& GoneNodes()
{
    static auto* gone = new std::deque<std::unique_ptr<RectNode>>();
    return *gone;
}

// At the end of a canvas update the layout queue is empty and the
// controls have let go of the rects they destroyed: the gone nodes are
// freed there, so that opening and closing a list keeps none of them.
void FreeGoneNodesAfterEachUpdate()
{
    static bool hooked = false;
    if (hooked)
        return;
    hooked = true;
    CanvasUpdateRegistry& registry = CanvasUpdateRegistry::instance();
    std::function<void()> previous = std::move(registry.updateEnd);
    registry.updateEnd = [previous]()
    {
        if (previous)
            previous();
        GoneNodes().clear();
    };
}

RectTransform* ParentRectOf(Transform* transform)
{
    return Alive(transform)
               ? reinterpret_cast<RectTransform*>(ZarvikIsInstSealed(transform, RectTransform::zarvik_class))
               : nullptr;
}

void BuryNode(std::map<const void*, RectEntry>::iterator found)
{
    RectNode& node = *found->second.node;
    node.alive = false;
    node.SetParent(nullptr);
    EngineRects().erase(&node);
    GoneNodes().push_back(std::move(found->second.node));
    if (found->second.held != 0)
        zarvik_gchandle_free(found->second.held);
    RectEntries().erase(found);
}

bool NodeValueDiffers(Vector2 a, Vector2 b)
{
    return a.x != b.x || a.y != b.y;
}

void ReadNode(RectEntry& entry);

RectEntry* MakeRectEntry(RectTransform* rect)
{
    if (!Alive(rect))
        return nullptr;
    auto found = RectEntries().find(rect->m_CachedPtr);
    if (found != RectEntries().end())
    {
        if (Alive(found->second.engine))
            return &found->second;
        BuryNode(found); // a new object where a destroyed one was
    }
    FreeGoneNodesAfterEachUpdate();
    RectEntry& entry = RectEntries()[rect->m_CachedPtr];
    entry.engine = rect;
    entry.held = zarvik_gchandle_new(rect, false);
    entry.node = std::make_unique<RectNode>();
    EngineRects()[entry.node.get()] = rect;
    ReadNode(entry);
    return &entry;
}

// A root stands for the whole canvas: as big as its engine rect, its pivot
// at the origin of the tree's space.
void ReadNode(RectEntry& entry)
{
    RectNode& node = *entry.node;
    RectTransform* rect = entry.engine;
    node.name = NameOf(rect);
    RectEntry* parent = MakeRectEntry(ParentRectOf(Transform_get_parent(rect, nullptr)));
    // The parent's entry may have moved the map's nodes, not the node itself.
    RectNode* parentNode = parent != nullptr ? parent->node.get() : nullptr;
    if (node.parent() != parentNode)
        node.SetParent(parentNode);
    node.pivot = RectTransform_get_pivot(rect, nullptr);
    if (parentNode == nullptr)
    {
        const Rect r = RectTransform_get_rect(rect, nullptr);
        node.anchorMin = node.anchorMax = {0.5f, 0.5f};
        node.anchoredPosition = {0, 0};
        node.sizeDelta = {r.width, r.height};
        node.rootPosition = {0, 0};
        return;
    }
    node.anchorMin = RectTransform_get_anchorMin(rect, nullptr);
    node.anchorMax = RectTransform_get_anchorMax(rect, nullptr);
    node.anchoredPosition = RectTransform_get_anchoredPosition(rect, nullptr);
    node.sizeDelta = RectTransform_get_sizeDelta(rect, nullptr);
}

void WriteNode(const RectEntry& entry)
{
    const RectNode& node = *entry.node;
    RectTransform* rect = entry.engine;
    if (node.parent() == nullptr)
        return;
    if (NodeValueDiffers(RectTransform_get_anchorMin(rect, nullptr), node.anchorMin))
        RectTransform_set_anchorMin(rect, node.anchorMin, nullptr);
    if (NodeValueDiffers(RectTransform_get_anchorMax(rect, nullptr), node.anchorMax))
        RectTransform_set_anchorMax(rect, node.anchorMax, nullptr);
    if (NodeValueDiffers(RectTransform_get_pivot(rect, nullptr), node.pivot))
        RectTransform_set_pivot(rect, node.pivot, nullptr);
    if (NodeValueDiffers(RectTransform_get_sizeDelta(rect, nullptr), node.sizeDelta))
        RectTransform_set_sizeDelta(rect, node.sizeDelta, nullptr);
    if (NodeValueDiffers(RectTransform_get_anchoredPosition(rect, nullptr), node.anchoredPosition))
        RectTransform_set_anchoredPosition(rect, node.anchoredPosition, nullptr);
}

void BuryGoneNodes()
{
    for (auto at = RectEntries().begin(); at != RectEntries().end();)
    {
        auto next = std::next(at);
        if (!Alive(at->second.engine))
            BuryNode(at);
        at = next;
    }
}
}

RectNode* RectNodeOf(RectTransform* rect)
{
    RectEntry* entry = MakeRectEntry(rect);
    return entry != nullptr ? entry->node.get() : nullptr;
}

RectNode* RectNodeOf(GameObject* gameObject)
{
    return Alive(gameObject) ? RectNodeOf(ParentRectOf(GameObject_get_transform(gameObject, nullptr))) : nullptr;
}

RectNode* MadeRectNodeOf(RectTransform* rect)
{
    if (!Alive(rect))
        return nullptr;
    auto found = RectEntries().find(rect->m_CachedPtr);
    return found != RectEntries().end() && Alive(found->second.engine) ? found->second.node.get() : nullptr;
}

RectTransform* EngineRectOf(const RectNode* node)
{
    auto found = EngineRects().find(node);
    return found != EngineRects().end() && Alive(found->second) ? found->second : nullptr;
}

void ReadRectChildren(RectTransform* rect)
{
    RectEntry* parent = MakeRectEntry(rect);
    if (parent == nullptr)
        return;
    int index = 0;
    const int count = Transform_get_childCount(rect, nullptr);
    for (int i = 0; i < count; ++i)
    {
        RectTransform* childRect = ParentRectOf(Transform_GetChild(rect, i, nullptr));
        RectEntry* child = MakeRectEntry(childRect);
        if (child == nullptr)
            continue;
        RectNode& node = *child->node;
        if (node.parent() != parent->node.get())
            ReadNode(*child);
        node.activeSelf = GameObject_get_activeSelf(Component_get_gameObject(childRect, nullptr), nullptr);
        node.SetSiblingIndex(index++);
    }
}

void ReadRectNodes()
{
    BuryGoneNodes();
    // By key: reading one may make the entries of new parents.
    std::vector<const void*> keys;
    for (const auto& entry : RectEntries())
        keys.push_back(entry.first);
    for (const void* key : keys)
        if (auto found = RectEntries().find(key); found != RectEntries().end())
            ReadNode(found->second);
}

void WriteRectNodes()
{
    BuryGoneNodes();
    for (const auto& entry : RectEntries())
        WriteNode(entry.second);
}

size_t HeldRectNodeCount()
{
    return RectEntries().size() + GoneNodes().size();
}
}
