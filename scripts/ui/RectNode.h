// RectNode: a game object with its rect transform as the layout system and
// the mask walks see it: parent and children in child order, the
// components on it in component order, the anchors, pivot, anchored
// position and size delta its rect is derived from, and whether it carries
// a canvas. The managed components fill one node per game object from the
// engine; tests build small trees by hand.
//
// Positions are in the canvas's units with no rotation or scale below the
// canvas, which is what the UI lays out.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "scripts/engine/Math/Rect.h"
#include "scripts/engine/Math/Vector2.h"

namespace KovexEngine::UI
{
class RectNode;

// A component on a game object. Behaviours count only while enabled in an
// active hierarchy; other components always count.
class UIComponent
{
public:
    virtual ~UIComponent();
    RectNode* node() const { return m_Node; }
    bool isBehaviour = true;
    bool enabled = true;
    bool alive = true;
    // Enabled, alive and on a game object active in the hierarchy.
    bool IsActive() const;
    // Switches the component on or off, with OnEnable or OnDisable when
    // that changes whether it is active.
    void SetEnabled(bool value);
    // The engine's messages the UI components answer.
    virtual void OnEnable() {}
    virtual void OnDisable() {}
    virtual void OnRectTransformDimensionsChange() {}
    virtual void OnTransformChildrenChanged() {}
    virtual void OnBeforeTransformParentChanged() {}
    virtual void OnTransformParentChanged() {}
    virtual void OnCanvasHierarchyChanged() {}
    virtual void OnDidApplyAnimationProperties() {}

private:
    friend class RectNode;
    RectNode* m_Node = nullptr;
};

class RectNode
{
    // The fields a move or a destruction reads come first, beside the C
    // allocator's own header in the same cache line. The lists are made on
    // first use, so that a node without children or components is one
    // block the allocator reuses as it is: in the order declared, with the
    // flags below filling the word after the sibling place, the fields
    // leave no padding (RectNode.cpp checks the size).
    struct ChildList;
    RectNode* m_Parent = nullptr;
    std::unique_ptr<ChildList> m_Children;
    std::unique_ptr<std::vector<UIComponent*>> m_Components;
    uint32_t m_SiblingIndex = 0; // in the parent's children, holes counted

public:
    explicit RectNode(std::string name = "RectNode", RectNode* parent = nullptr);
    ~RectNode();
    RectNode(const RectNode&) = delete;
    RectNode& operator=(const RectNode&) = delete;

    bool activeSelf = true;
    bool alive = true;
    // A canvas on this game object, and whether it overrides sorting.
    bool hasCanvas = false;
    bool overrideSorting = false;
    std::string name;
    // Where the pivot of a node without a parent sits in canvas space.
    Vector2 rootPosition{0, 0};

    Vector2 anchorMin{0.5f, 0.5f}, anchorMax{0.5f, 0.5f};
    Vector2 anchoredPosition{0, 0};
    Vector2 sizeDelta{100, 100};
    Vector2 pivot{0.5f, 0.5f};

    RectNode* parent() const { return m_Parent; }
    // In child order. A removed child leaves a hole that the next read
    // closes, so removing many children costs what each one costs.
    const std::vector<RectNode*>& children() const;
    // Moves the node (as the last child), with the engine's messages: the
    // node's components before and after, both parents' children changed.
    void SetParent(RectNode* parent);
    // Moves the node among its siblings without messages: for a tree that
    // follows an engine which has already sent them.
    void SetSiblingIndex(int index);
    bool activeInHierarchy() const;
    int Depth() const;

    // The components in component order; the node does not own them.
    const std::vector<UIComponent*>& components() const;
    void AddComponent(UIComponent& component);
    void RemoveComponent(UIComponent& component);
    template <class I>
    void GetComponents(std::vector<I*>& out) const
    {
        out.clear();
        for (UIComponent* component : components())
            if (auto* found = dynamic_cast<I*>(component))
                out.push_back(found);
    }
    template <class I>
    I* GetComponent() const
    {
        for (UIComponent* component : components())
            if (auto* found = dynamic_cast<I*>(component))
                return found;
        return nullptr;
    }

    // The rect in its own space (origin at the pivot).
    Rect rect() const;
    Vector2 size() const;
    // The parent's rect size, or (0, 0) without a parent.
    Vector2 ParentSize() const;
    // The pivot's position in the space of the topmost node.
    Vector2 WorldPosition() const;
    // Bottom-left, top-left, top-right, bottom-right in the topmost node's
    // space.
    void GetWorldCorners(Vector2 corners[4]) const;
    // A point of the topmost node's space in this node's space.
    Vector2 WorldToLocal(Vector2 world) const;

    // The two layout setters below tell the components when the size
    // changed, as the engine does.
    // Puts the node inset units from a parent edge with the given size:
    // both anchors of the axis at that edge.
    enum class Edge
    {
        Left = 0,
        Right = 1,
        Top = 2,
        Bottom = 3,
    };
    void SetInsetAndSizeFromParentEdge(Edge edge, float inset, float size);
    // Sets the size on an axis while the anchors stay where they are.
    void SetSizeWithCurrentAnchors(int axis, float size);
    // Tells the components (and those of the children whose rect depends on
    // this one) that the rect's size changed, when it did since the last
    // call.
    void NotifyDimensionsChanged();

private:
    // The children in child order, made when the first child comes, with
    // the places left by removed children not yet closed up.
    struct ChildList
    {
        std::vector<RectNode*> nodes;
        size_t holes = 0;
    };
    std::vector<UIComponent*>& MadeComponents();
    bool HasComponents() const { return m_Components != nullptr && !m_Components->empty(); }
    void Link(RectNode* parent);
    void CloseHoles() const;
    Vector2 m_LastSize{-1, -1};
};
}
