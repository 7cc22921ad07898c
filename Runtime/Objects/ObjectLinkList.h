// Two-sided links between engine objects that use each other (a clip and
// the animators playing it, an animator and its controller). Each link is
// stored on both sides and each side records where its counterpart sits,
// so a link is removed in constant time from either side and destroying
// either owner (which clears its lists and nodes) leaves nothing dangling.
//
// A list holds many links; a node holds one and is linked into a list.
// Main thread only.
#pragma once

#include <cstdint>

#include "Runtime/Core/Containers/dynamic_array.h"

class Object;
struct MessageIdentifier;
struct MessageData;
class ObjectLinkNode;

class ObjectLinkList
{
public:
    struct Entry
    {
        // An ObjectLinkList, or an ObjectLinkNode when peerIndex is -1.
        void* peer;
        // Position of the reverse entry in the peer list, -1 for a node.
        int32_t peerIndex;
    };

    explicit ObjectLinkList(Object* owner, MemLabel label = MemLabel::BaseObject);
    ~ObjectLinkList();

    ObjectLinkList(const ObjectLinkList&) = delete;
    ObjectLinkList& operator=(const ObjectLinkList&) = delete;

    static void AddMutualLink(ObjectLinkList& a, ObjectLinkList& b);
    void RemoveEntry(int index);
    void Clear();

    void SendMessage(const MessageIdentifier& message);
    void SendMessage(const MessageIdentifier& message, MessageData& data);

    Object* GetOwner() const { return m_Owner; }
    int GetEntryCount() const { return static_cast<int>(m_Entries.size()); }
    const Entry& GetEntry(int index) const { return m_Entries[index]; }
    // The owner of the peer of entry `index`.
    Object* GetPeerOwner(int index) const;

private:
    friend class ObjectLinkNode;
    void AppendEntry(void* peer, int32_t peerIndex);

    Object* m_Owner;
    dynamic_array<Entry> m_Entries;
};

class ObjectLinkNode
{
public:
    explicit ObjectLinkNode(Object* owner) : m_Owner(owner) {}
    ~ObjectLinkNode() { Clear(); }

    ObjectLinkNode(const ObjectLinkNode&) = delete;
    ObjectLinkNode& operator=(const ObjectLinkNode&) = delete;

    void SetTarget(ObjectLinkList* list);
    void Clear();

    Object* GetOwner() const { return m_Owner; }
    ObjectLinkList* GetTarget() const { return m_Target; }
    int32_t GetIndex() const { return m_Index; }

private:
    friend class ObjectLinkList;

    Object* m_Owner;
    ObjectLinkList* m_Target = nullptr;
    int32_t m_Index = -1;
};
