// Mutual links between objects that use one another (an animator and the
// motions it plays): each side keeps the other's list and the index of its
// own link there, so a link is removed from both sides in constant time and
// a message reaches every user even while receivers unlink themselves.
#pragma once

#include <cstdint>

#include "Runtime/Core/Containers/dynamic_array.h"

class Object;
struct MessageIdentifier;

class UserList
{
public:
    explicit UserList(Object* owner) : m_Owner(owner) {}
    // Frees the links without touching the peers (the owner's clean-up
    // clears them first).
    ~UserList() = default;
    UserList(const UserList&) = delete;
    UserList& operator=(const UserList&) = delete;

    // Links a and b both ways.
    static void AddUser(UserList& a, UserList& b);
    // Removes every link from the peers too and empties the list.
    void Clear();
    // Sends message to every peer's owner, last link first.
    void SendMessage(const MessageIdentifier& message);

    Object* GetOwner() const { return m_Owner; }
    size_t GetLinkCount() const { return m_Links.size(); }

private:
    struct Link
    {
        UserList* peer;
        uint32_t indexInPeer;
    };
    void RemoveLinkAt(size_t index);

    Object* m_Owner;
    dynamic_array<Link> m_Links{MemLabel::DynamicArray};
};
