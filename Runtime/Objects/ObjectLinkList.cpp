/*
 * Keeps each link as two entries, one per side, where every entry holds the position of its
 * counterpart. Appending fixes those positions and RemoveEntry repairs them when an entry moves,
 * so both classes here depend on the pair agreeing. Message sending walks the same entries to
 * reach the owners on the other side.
 */
#include "Runtime/Objects/ObjectLinkList.h"

#include <algorithm>

#include "Runtime/Objects/MessageHandler.h"

ObjectLinkList::ObjectLinkList(Object* owner, MemLabel label) : m_Owner(owner), m_Entries(label) {}

ObjectLinkList::~ObjectLinkList()
{
    Clear();
}

void ObjectLinkList::AppendEntry(void* peer, int32_t peerIndex)
{
    m_Entries.push_back(Entry{peer, peerIndex});
}

void ObjectLinkList::AddMutualLink(ObjectLinkList& a, ObjectLinkList& b)
{
    // Both positions are taken before either append, as each entry must name a slot that is still
    // to be filled. A list of 3 linked to itself gets entries 3 and 4, pointing at each other.
    const int32_t indexInA = static_cast<int32_t>(a.m_Entries.size());
    // A list linked to itself: its second entry lands right after the first.
    const int32_t indexInB = &a == &b ? indexInA + 1 : static_cast<int32_t>(b.m_Entries.size());
    a.AppendEntry(&b, indexInB);
    b.AppendEntry(&a, indexInA);
}

// Drops this side only, so the caller must deal with the counterpart. An index out of range is
// ignored. Entry order is not kept.
void ObjectLinkList::RemoveEntry(int index)
{
    const int last = static_cast<int>(m_Entries.size()) - 1;
    if (index < 0 || index > last)
        return;
    if (index != last)
    {
        // The last entry fills the gap, and its counterpart must learn the new position. Removing
        // 1 of 4 entries moves entry 3 to slot 1 and writes 1 into its peer.
        const Entry moved = m_Entries[last];
        m_Entries[index] = moved;
        if (moved.peerIndex == -1)
            static_cast<ObjectLinkNode*>(moved.peer)->m_Index = index;
        else
            static_cast<ObjectLinkList*>(moved.peer)->m_Entries[moved.peerIndex].peerIndex = index;
    }
    m_Entries.pop_back();
}

void ObjectLinkList::Clear()
{
    // Entries are read afresh each step: removing a reverse entry from a
    // peer may renumber another entry of this list.
    for (size_t i = 0; i < m_Entries.size(); ++i)
    {
        const Entry entry = m_Entries[i];
        if (entry.peerIndex == -1)
        {
            ObjectLinkNode* node = static_cast<ObjectLinkNode*>(entry.peer);
            node->m_Target = nullptr;
            node->m_Index = -1;
        }
        else if (entry.peer != this)
        {
            static_cast<ObjectLinkList*>(entry.peer)->RemoveEntry(entry.peerIndex);
        }
    }
    // Entries stay in place during the loop, so the indices held by peers remain valid until all
    // are unlinked.
    dynamic_array<Entry> empty(m_Entries.get_memory_label());
    m_Entries.swap(empty);
}

Object* ObjectLinkList::GetPeerOwner(int index) const
{
    const Entry& entry = m_Entries[index];
    if (entry.peerIndex == -1)
        return static_cast<const ObjectLinkNode*>(entry.peer)->m_Owner;
    return static_cast<const ObjectLinkList*>(entry.peer)->m_Owner;
}

void ObjectLinkList::SendMessage(const MessageIdentifier& message)
{
    MessageData data;
    SendMessage(message, data);
}

void ObjectLinkList::SendMessage(const MessageIdentifier& message, MessageData& data)
{
    // Last to first, re-clamped after every send: a handler may remove
    // links, its own or others', while the message is delivered.
    int position = static_cast<int>(m_Entries.size()) - 1;
    while (position >= 0)
    {
        Object* owner = GetPeerOwner(position);
        if (owner != nullptr)
            SendMessageToObject(*owner, message, data);
        // If a handler shrinks the list from 5 to 2 entries at position 4, the next position is 1.
        position = std::min(static_cast<int>(m_Entries.size()), position) - 1;
    }
}

void ObjectLinkNode::SetTarget(ObjectLinkList* list)
{
    // Also runs when the list is the current target, so the size read below no longer counts the
    // old entry.
    Clear();
    if (list == nullptr)
        return;
    m_Target = list;
    m_Index = static_cast<int32_t>(list->m_Entries.size());
    list->AppendEntry(this, -1);
}

void ObjectLinkNode::Clear()
{
    if (m_Target == nullptr)
        return;
    // The index is current even after other removals, because RemoveEntry rewrites it when it
    // moves this node's entry.
    m_Target->RemoveEntry(m_Index);
    m_Target = nullptr;
    m_Index = -1;
}
