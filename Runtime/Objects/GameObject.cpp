#include "Runtime/Objects/GameObject.h"

#include <type_traits>

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/Lifecycle/ComponentRules.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Objects/MessageIdentifiers.h"
#include "Runtime/Objects/ObjectSerialize.h"

namespace Kovex
{
namespace
{
ActiveListLink* g_TaggedActiveList;
ActiveListLink* g_UntaggedActiveList;

ActiveListLink* MakeListHead()
{
    ActiveListLink* head = KOVEX_NEW(ActiveListLink, MemLabel::BaseObject)();
    head->previous = head;
    head->next = head;
    return head;
}

void FreeListHead(ActiveListLink*& head)
{
    if (head == nullptr)
        return;
    // Members still linked are left unlinked so that their own unlink is safe.
    while (head->next != head)
        head->next->Unlink();
    KOVEX_DELETE(head, MemLabel::BaseObject);
    head = nullptr;
}

bool IsTransformClass(int classID)
{
    return classID == kClassTransform || classID == kClassRectTransform;
}

// Whether the transfer stores file IDs that must be resolved on the
// loading thread.
template <class TransferFunction>
bool ResolvesOnLoadingThread(const TransferFunction& transfer)
{
    return (transfer.GetFlags() & kTransferPPtrsAsFileIDs) != 0 &&
           (transfer.GetFlags() & kTransferProduceUnreadReferences) != 0;
}
}

// ---------------------------------------------------------------------------
// ActiveListLink

void ActiveListLink::Unlink()
{
    if (next == nullptr)
        return;
    previous->next = next;
    next->previous = previous;
    previous = nullptr;
    next = nullptr;
}

void ActiveListLink::InsertBefore(ActiveListLink& position)
{
    Unlink();
    previous = position.previous;
    next = &position;
    position.previous->next = this;
    position.previous = this;
}

// ---------------------------------------------------------------------------
// Component

const char* Component::GetName() const
{
    return m_GameObject != nullptr ? m_GameObject->GetName() : GetClassName();
}

void Component::SetName(const char* name)
{
    if (m_GameObject != nullptr)
        m_GameObject->SetName(name);
}

int32_t Component::VisitGameObjectForUnload() const
{
    return m_GameObject != nullptr ? m_GameObject->GetInstanceID() : 0;
}

void Component::CheckConsistency()
{
    if (m_GameObject == nullptr || m_GameObject->FindComponentIndex(this) != -1)
        return;
    TempString message("CheckConsistency: GameObject does not reference component ");
    message += GetClassName();
    message += ". Fixing.";
    ReportDebugMessage(message.c_str(), 0, __FILE__, __LINE__, kLogError, m_GameObject->GetInstanceID());
    m_GameObject->AddComponentInternal(this);
}

template <class TransferFunction>
void Component::Transfer(TransferFunction& transfer)
{
    EditorExtension::Transfer(transfer);
    if (transfer.GetFlags() & kTransferForObjectCopy)
        return;
    PPtr<GameObject> gameObject(m_GameObject);
    transfer.Transfer(gameObject, KOVEX_COMMON_STRING("m_GameObject"), 0x10041);
    if constexpr (TransferFunction::kIsReading || std::is_same_v<TransferFunction, PPtrRemapTransfer>)
        m_GameObject = dynamic_cast<GameObject*>(
            InstanceIDToObject(gameObject.GetInstanceID(), ResolvesOnLoadingThread(transfer)));
}

IMPLEMENT_OBJECT_SERIALIZE(Component)
INSTANTIATE_OBJECT_TRANSFER(Component)

// ---------------------------------------------------------------------------
// GameObject

GameObject::GameObject(MemLabel label) : EditorExtension(label), m_Components(label)
{
    m_ActiveLink.owner = this;
}

GameObject::~GameObject()
{
    m_ActiveLink.Unlink();
}

void GameObject::Reset()
{
    EditorExtension::Reset();
    m_Layer = 0;
    m_Tag = 0;
}

void GameObject::AwakeAfterLoad(int mode)
{
    EditorExtension::AwakeAfterLoad(mode);
    UpdateSupportedMessages();
    UpdateActiveListMembership();
}

void GameObject::SetName(const char* name)
{
    m_Name.assign(name, GetMemoryLabel());
}

void GameObject::SetHideFlags(uint32_t flags)
{
    EditorExtension::SetHideFlags(flags);
    for (size_t i = 0; i < m_Components.size(); ++i)
        if (m_Components[i].component != nullptr)
            m_Components[i].component->SetHideFlags(flags);
}

Component* GameObject::GetTransform() const
{
    for (size_t i = 0; i < m_Components.size(); ++i)
        if (IsTransformClass(m_Components[i].classID))
            return m_Components[i].component;
    return nullptr;
}

Component* GameObject::QueryComponentExactClassID(int classID) const
{
    for (size_t i = 0; i < m_Components.size(); ++i)
        if (m_Components[i].classID == classID)
            return m_Components[i].component;
    return nullptr;
}

Component* GameObject::QueryComponentDerivedFrom(int classID) const
{
    for (size_t i = 0; i < m_Components.size(); ++i)
        if (IsDerivedFrom(m_Components[i].classID, classID))
            return m_Components[i].component;
    return nullptr;
}

int GameObject::CountComponentsDerivedFrom(int classID) const
{
    int count = 0;
    for (size_t i = 0; i < m_Components.size(); ++i)
        if (IsDerivedFrom(m_Components[i].classID, classID))
            ++count;
    return count;
}

// The first component, in list order, that derives from any class the
// AddComponent rules say conflicts with classID. A Transform and a
// RectTransform do not conflict: adding one replaces the other.
Component* GameObject::FindConflictingComponent(int classID) const
{
    const std::vector<int> conflicts = GetConflictingComponentClasses(classID);
    for (size_t i = 0; i < m_Components.size(); ++i)
        for (int conflict : conflicts)
            if (IsDerivedFrom(m_Components[i].classID, conflict))
                return m_Components[i].component;
    return nullptr;
}

int GameObject::FindComponentIndex(const Component* component) const
{
    for (size_t i = 0; i < m_Components.size(); ++i)
        if (m_Components[i].component == component)
            return static_cast<int>(i);
    return -1;
}

void GameObject::AddComponentInternal(Component* component)
{
    AppendComponentEntry(component);
    component->SetHideFlags(GetHideFlags());
    component->AwakeAfterLoad(IsActive() ? kActivateAwakeMode : 0);
    UpdateSupportedMessages();
}

void GameObject::AppendComponentEntry(Component* component)
{
    m_Components.push_back(ComponentPair{component->GetClassIDBits(), component});
    component->SetGameObjectInternal(this);
}

void GameObject::RemoveComponentEntry(int index)
{
    if (index < 0 || static_cast<size_t>(index) >= m_Components.size())
        return;
    Component* component = m_Components[index].component;
    m_Components.erase(m_Components.begin() + index);
    if (component == nullptr)
    {
        UpdateSupportedMessages();
        return;
    }
    component->SetGameObjectInternal(nullptr);
    MessageData data;
    data.SetData(component, kClassComponent);
    SendMessage(kOnDidRemoveComponent, data);
    UpdateSupportedMessages();
}

void GameObject::SetLayer(uint32_t layer)
{
    if (layer >= 32)
    {
        ReportDebugMessage("A game object can only be in one layer. The layer needs to be in the range [0...31]", 0,
                           __FILE__, __LINE__, kLogError, 0);
        return;
    }
    m_Layer = layer;
    SendMessage(kOnLayersChanged);
}

void GameObject::SetTag(uint16_t tag)
{
    m_Tag = tag;
    UpdateActiveListMembership();
    SendMessage(kOnLayersChanged);
}

void GameObject::UpdateSupportedMessages()
{
    const uint32_t oldMask = m_SupportedMessages;
    m_SupportedMessages = 0;
    if (m_IsBeingDestroyed)
        return;
    uint32_t mask = 0;
    for (size_t i = 0; i < m_Components.size(); ++i)
        if (m_Components[i].component != nullptr)
            mask |= m_Components[i].component->GetSupportedMessages();
    m_SupportedMessages = mask;
    if (mask == oldMask)
        return;
    for (size_t i = 0; i < m_Components.size(); ++i)
        if (m_Components[i].component != nullptr)
            m_Components[i].component->OnSupportedMessagesChanged(mask);
}

void GameObject::UpdateActiveListMembership()
{
    m_ActiveLink.Unlink();
    if (!IsActive())
        return;
    ActiveListLink* list = m_Tag != 0 ? g_TaggedActiveList : g_UntaggedActiveList;
    if (list != nullptr)
        m_ActiveLink.InsertBefore(*list);
}

void GameObject::PrepareComponentsForDestroy()
{
    m_IsBeingDestroyed = true;
    for (size_t i = 0; i < m_Components.size(); ++i)
        if (m_Components[i].component != nullptr)
            m_Components[i].component->OnBeforeDestroy();
}

void GameObject::CopyFieldsForClone(GameObject& target) const
{
    target.m_Layer = m_Layer;
    target.m_Tag = m_Tag;
    target.m_IsActive = m_IsActive;
    target.m_Name = m_Name;
    target.m_IsActiveCached = 255;
}

void GameObject::VisitComponentsForUnload(dynamic_array<int32_t>& output) const
{
    for (size_t i = 0; i < m_Components.size(); ++i)
        output.push_back(m_Components[i].component != nullptr ? m_Components[i].component->GetInstanceID() : 0);
}

ActiveListLink* GameObject::GetTaggedActiveList()
{
    return g_TaggedActiveList;
}

ActiveListLink* GameObject::GetUntaggedActiveList()
{
    return g_UntaggedActiveList;
}

void GameObject::InitializeClass()
{
    if (g_TaggedActiveList == nullptr)
        g_TaggedActiveList = MakeListHead();
    if (g_UntaggedActiveList == nullptr)
        g_UntaggedActiveList = MakeListHead();
}

void GameObject::CleanupClass()
{
    FreeListHead(g_TaggedActiveList);
    FreeListHead(g_UntaggedActiveList);
    DestroyMessageHandler();
}

template <class TransferFunction>
void GameObject::Transfer(TransferFunction& transfer)
{
    EditorExtension::Transfer(transfer);
    transfer.SetVersion(4);

    if ((transfer.GetFlags() & kTransferForObjectCopy) == 0)
    {
        typedef std::pair<int32_t, PPtr<Component>> Entry;
        dynamic_array<Entry> entries(MemLabel::TempAlloc);
        if constexpr (!TransferFunction::kIsReading)
        {
            for (size_t i = 0; i < m_Components.size(); ++i)
                entries.push_back(Entry(m_Components[i].classID, PPtr<Component>(m_Components[i].component)));
        }
        transfer.Transfer(entries, "m_Component", 0x10041);
        bool rebuild = TransferFunction::kIsReading || std::is_same_v<TransferFunction, PPtrRemapTransfer>;
        // Stored data without the field keeps the list.
        if constexpr (std::is_same_v<TransferFunction, SafeReadTransfer>)
            rebuild = transfer.DidReadLastField();
        if (rebuild)
        {
            const bool threaded = ResolvesOnLoadingThread(transfer);
            m_Components.clear();
            for (size_t i = 0; i < entries.size(); ++i)
            {
                Object* object = InstanceIDToObject(entries[i].second.GetInstanceID(), threaded);
                m_Components.push_back(ComponentPair{entries[i].first, dynamic_cast<Component*>(object)});
            }
        }
    }

    transfer.Transfer(m_Layer, "m_Layer");

    EngineString name(m_Name.c_str());
    transfer.Transfer(name, KOVEX_COMMON_STRING("m_Name"));
    if constexpr (TransferFunction::kIsReading)
        m_Name.assign(name.c_str(), GetMemoryLabel());

    transfer.Transfer(m_Tag, "m_Tag");

    bool isActive = m_IsActive != 0;
    transfer.Transfer(isActive, "m_IsActive");
    if constexpr (TransferFunction::kIsReading)
    {
        m_IsActive = isActive;
        if (transfer.IsVersionSmallerOrEqual(3) && IsPersistent())
            m_IsActive = true;
    }
}

IMPLEMENT_OBJECT_SERIALIZE(GameObject)
INSTANTIATE_OBJECT_TRANSFER(GameObject)
}
