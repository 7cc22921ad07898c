/*
 * Links and unlinks pairs of lists by storing two entries per link that hold each other's index,
 * and sends messages in an order that tolerates removals.
 */
#include "Runtime/Objects/UserList.h"

#include <algorithm>

#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Objects/MessageIdentifier.h"

void UserList::AddUser(UserList& a, UserList& b)
{
    const uint32_t indexInA = uint32_t(a.m_Links.size());
    const uint32_t indexInB = uint32_t(b.m_Links.size());
    a.m_Links.push_back(Link{&b, indexInB});
    b.m_Links.push_back(Link{&a, indexInA});
}

// Moves the last link into the hole and tells its peer where it went.
void UserList::RemoveLinkAt(size_t index)
{
    const size_t last = m_Links.size() - 1;
    if (index != last)
    {
        // With three links and index 0, link 2 moves to 0 and its peer's entry must then say 0.
        m_Links[index] = m_Links[last];
        Link& moved = m_Links[index];
        moved.peer->m_Links[moved.indexInPeer].indexInPeer = uint32_t(index);
    }
    m_Links.resize_uninitialized(last);
}

void UserList::Clear()
{
    while (!m_Links.empty())
    {
        // Dropping the last entry shifts no other, so indices held by peers stay valid.
        const Link link = m_Links.back();
        m_Links.resize_uninitialized(m_Links.size() - 1);
        link.peer->RemoveLinkAt(link.indexInPeer);
    }
    m_Links.clear();
}

void UserList::SendMessage(const MessageIdentifier& message)
{
    for (size_t i = m_Links.size(); i > 0;)
    {
        Object* receiver = m_Links[i - 1].peer->m_Owner;
        if (receiver != nullptr)
        {
            MessageData data;
            SendMessageToObject(*receiver, message, data);
        }
        // If five links shrink to two during the first send, i becomes min(2, 4) = 2.
        i = std::min(m_Links.size(), i - 1);
    }
}
