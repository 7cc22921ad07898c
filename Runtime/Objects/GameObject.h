// The node of a scene: a named container of components with a layer, a tag
// and an active flag, and the component base every attachment derives from.
#pragma once

#include <cstdint>
#include <utility>

#include "Runtime/Core/Containers/dynamic_array.h"
#include "Runtime/Objects/BaseObject.h"
#include "Runtime/Objects/ConstantString.h"
#include "Runtime/Objects/PPtr.h"

struct MessageIdentifier;
struct MessageData;

// Sits between Object and GameObject, Component and NamedObject; adds nothing.
class EditorExtension : public Object
{
public:
    static constexpr int kClassID = kClassEditorExtension;
    explicit EditorExtension(MemLabel label) : Object(label) {}
    int GetClassID() const override { return kClassID; }
    static const char* GetClassStringStatic() { return "EditorExtension"; }
};

namespace Kovex
{
class GameObject;

// Base of whatever a GameObject holds. The pointer back to the GameObject is null until
// SetGameObjectInternal is called; activation sets it again for each component it queues, and the
// consistency check fills it in when it finds it null.
class Component : public EditorExtension
{
public:
    static constexpr int kClassID = kClassComponent;
    explicit Component(MemLabel label) : EditorExtension(label) {}
    int GetClassID() const override { return kClassID; }
    static const char* GetClassStringStatic() { return "Component"; }

    virtual uint32_t GetSupportedMessages() { return 0; }
    virtual void OnSupportedMessagesChanged(uint32_t /*mask*/) {}
    virtual void OnBeforeDestroy() {}
    // 0 = GameObject set inactive, 1 = this component destroyed,
    // 2 = its GameObject destroyed.
    virtual void Deactivate(int /*mode*/) {}

    const char* GetName() const override;
    void SetName(const char* name) override;
    void CheckConsistency() override;

    GameObject* GetGameObjectPtr() const { return m_GameObject; }
    // Dereferences without a test, so it may be called just on an attached component. Where the
    // owner can be missing, test GetGameObjectPtr first, as GameObject::IsActive does for the
    // parent.
    GameObject& GetGameObject() const { return *m_GameObject; }
    void SetGameObjectInternal(GameObject* gameObject) { m_GameObject = gameObject; }
    int32_t VisitGameObjectForUnload() const;

    void SendMessage(const MessageIdentifier& message, MessageData& data);
    void SendMessage(const MessageIdentifier& message);

    DECLARE_OBJECT_SERIALIZE()
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

private:
    GameObject* m_GameObject = nullptr;
};

// The class ID is kept beside the pointer so that a class query need not touch the component, and
// so that an entry whose component is null can still be named in an error report.
struct ComponentPair
{
    int32_t classID;
    Component* component;
};

// Link of a GameObject in one of the two circular lists of active
// GameObjects; the list heads are links whose owner is null.
struct ActiveListLink
{
    ActiveListLink* previous = nullptr;
    ActiveListLink* next = nullptr;
    GameObject* owner = nullptr;

    // In a circular list even a lone member has a non-null next, so testing this one pointer is
    // enough to tell a linked node from a free one.
    bool IsLinked() const { return next != nullptr; }
    void Unlink();
    void InsertBefore(ActiveListLink& position);
};

// Activity is held in two parts: m_IsActive is the object's own switch, m_IsActiveCached the
// answer for the whole parent chain. Code that changes the switch must go on through
// ActivateHierarchy if the effective state may change, or the caches of the subtree and the state
// of its components go stale.
class GameObject : public EditorExtension
{
public:
    static constexpr int kClassID = kClassGameObject;
    explicit GameObject(MemLabel label);
    ~GameObject() override;
    int GetClassID() const override { return kClassID; }
    static const char* GetClassStringStatic() { return "GameObject"; }

    void Reset() override;
    void AwakeAfterLoad(int mode) override;
    void CheckConsistency() override;
    const char* GetName() const override { return m_Name.c_str(); }
    void SetName(const char* name) override;
    void SetHideFlags(uint32_t flags) override;

    // Component list and queries.
    int GetComponentCount() const { return static_cast<int>(m_Components.size()); }
    // The index must lie in 0 to GetComponentCount() - 1 and the entry's component must not be
    // null, because the pointer is dereferenced here. Code that may meet null entries walks the
    // container instead.
    Component& GetComponentAtIndex(int index) const { return *m_Components[index].component; }
    int GetComponentClassIDAtIndex(int index) const { return m_Components[index].classID; }
    const dynamic_array<ComponentPair>& GetComponentContainer() const { return m_Components; }
    dynamic_array<ComponentPair>& GetComponentContainerInternal() { return m_Components; }
    // Typed as Component; the activation code casts the result to Transform and treats null as a
    // GameObject without a Transform.
    Component* GetTransform() const;
    Component* QueryComponentExactClassID(int classID) const;
    Component* QueryComponentDerivedFrom(int classID) const;
    int CountComponentsDerivedFrom(int classID) const;
    Component* FindConflictingComponent(int classID) const;
    int FindComponentIndex(const Component* component) const;

    void AddComponentInternal(Component* component);
    void AppendComponentEntry(Component* component);
    void RemoveComponentEntry(int index);

    uint32_t GetLayer() const { return m_Layer; }
    void SetLayer(uint32_t layer);
    uint16_t GetTag() const { return m_Tag; }
    void SetTag(uint16_t tag);
    uint32_t GetSupportedMessages() const { return m_SupportedMessages; }
    void UpdateSupportedMessages();
    void UpdateActiveListMembership();
    void UnlinkFromActiveList() { m_ActiveLink.Unlink(); }
    void PrepareComponentsForDestroy();
    bool IsBeingDestroyed() const { return m_IsBeingDestroyed; }
    void CopyFieldsForClone(GameObject& target) const;
    void VisitComponentsForUnload(dynamic_array<int32_t>& output) const;

    // Activation (GameObjectActivation.cpp).
    bool IsSelfActive() const { return m_IsActive; }
    // The effective state, unlike IsSelfActive: an object whose own flag is set still reports
    // false here under an inactive parent.
    bool IsActive() const;
    void SetActive(bool active);
    void Activate();
    void Deactivate(int mode);
    // The mode is handed to Component::Deactivate of the components in the subtree that go
    // inactive; it has no effect on those that become active.
    void ActivateHierarchy(int mode);
    void ReapplyActivation();
    bool IsActivating() const { return m_IsActivating; }
    // Static and recursive: it handles one GameObject and its children, and appends the components
    // to awake to the queue, which the caller processes after the outermost call returns.
    static void ApplyActivationChange(GameObject& gameObject, int mode, dynamic_array<Object*>& queue);

    // Consistency (GameObjectConsistency.cpp).
    bool EnsureSingleTransform(bool preferLater, bool force);

    // Messages (MessageDispatch.cpp).
    void SendMessage(const MessageIdentifier& message, MessageData& data);
    // Convenience form for messages that carry no data of their own.
    void SendMessage(const MessageIdentifier& message);
    bool WillHandleMessage(const MessageIdentifier& message);

    DECLARE_OBJECT_SERIALIZE()
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

    // The two active lists (tagged first), made by the class's initialise
    // callback.
    static ActiveListLink* GetTaggedActiveList();
    static ActiveListLink* GetUntaggedActiveList();
    static void InitializeClass();
    static void CleanupClass();

private:
    dynamic_array<ComponentPair> m_Components;
    uint32_t m_Layer = 0;
    uint16_t m_Tag = 0;
    uint8_t m_IsActive = 0;
    // 255 means not computed yet, 0 inactive and 1 active. It is mutable because the const
    // IsActive fills it on demand.
    mutable uint8_t m_IsActiveCached = 255;
    uint8_t m_IsBeingDestroyed = 0;
    // Set while ApplyActivationChange works on this object, so that a nested call for the same
    // object is turned away.
    uint8_t m_IsActivating = 0;
    uint32_t m_SupportedMessages = 0;
    ConstantString m_Name;
    // The link is embedded, so joining a list needs no allocation. There is one link per
    // GameObject, hence it can be in the tagged or the untagged list but not in both.
    ActiveListLink m_ActiveLink;
};
}
