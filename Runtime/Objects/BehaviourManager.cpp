/*
 * Runs the per-frame calls of behaviours in ascending execution order, using intrusive circular
 * lists so that linking and unlinking allocate nothing. AddBehaviour queues a node in its bucket's
 * pending list; the next CommonUpdate first merges pending into active, then walks each bucket.
 * The four managers differ only in their type and the Behaviour method they call.
 */
#include "Runtime/Objects/BehaviourManager.h"

#include "Runtime/Objects/Behaviour.h"

void BehaviourListNode::Unlink()
{
    // A null next marks an unlinked node, so unlinking twice is harmless.
    if (next == nullptr)
        return;
    previous->next = next;
    next->previous = previous;
    previous = nullptr;
    next = nullptr;
}

void BehaviourListNode::InsertBefore(BehaviourListNode& position)
{
    Unlink();
    previous = position.previous;
    next = &position;
    position.previous->next = this;
    position.previous = this;
}

BehaviourList::BehaviourList()
{
    head.previous = &head;
    head.next = &head;
}

BehaviourList::~BehaviourList()
{
    // The nodes belong to their behaviours: only detach them.
    while (!empty())
        head.next->Unlink();
    // Null links make the head's own destructor see an unlinked node.
    head.previous = nullptr;
    head.next = nullptr;
}

void BehaviourList::splice_back(BehaviourList& other)
{
    if (other.empty())
        return;
    BehaviourListNode* first = other.head.next;
    BehaviourListNode* last = other.head.previous;
    other.head.next = &other.head;
    other.head.previous = &other.head;
    // Joins whole chains without visiting the nodes: A B plus C D gives A B C D. The old tail is
    // read through head.previous, so that field must change last.
    first->previous = head.previous;
    head.previous->next = first;
    last->next = &head;
    head.previous = last;
}

BaseBehaviourManager::~BaseBehaviourManager()
{
    for (auto& entry : m_Buckets)
    {
        delete entry.second.active;
        delete entry.second.pending;
    }
}

void BaseBehaviourManager::AddBehaviour(BehaviourListNode& node, int executionOrder)
{
    auto found = m_Buckets.find(executionOrder);
    if (found == m_Buckets.end())
        found = m_Buckets.insert({executionOrder, Bucket{new BehaviourList(), new BehaviourList()}}).first;
    found->second.pending->push_back(node);
}

void BaseBehaviourManager::IntegrateLists()
{
    for (auto& entry : m_Buckets)
        entry.second.active->splice_back(*entry.second.pending);
}

template <class Call>
void BaseBehaviourManager::CommonUpdate(Call call)
{
    IntegrateLists();
    for (auto& entry : m_Buckets)
    {
        BehaviourList walk;
        walk.splice_back(*entry.second.active);
        while (!walk.empty())
        {
            BehaviourListNode& node = *walk.head.next;
            // The node goes back before the call because the behaviour may unlink or destroy it;
            // node must not be touched afterwards.
            entry.second.active->push_back(node);
            call(*node.owner);
        }
    }
}

void BehaviourManager::Update()
{
    CommonUpdate([](Behaviour& behaviour) { behaviour.Update(); });
}

void FixedBehaviourManager::Update()
{
    CommonUpdate([](Behaviour& behaviour) { behaviour.FixedUpdate(); });
}

void LateBehaviourManager::Update()
{
    CommonUpdate([](Behaviour& behaviour) { behaviour.LateUpdate(); });
}

void UpdateManager::Update()
{
    CommonUpdate([](Behaviour& behaviour) { behaviour.Update(); });
}
