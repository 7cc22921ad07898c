// The update managers: behaviours bucketed by execution order, each bucket
// an active list and a pending list. A walk moves the active list aside and
// puts every node back before calling it, so behaviours may enable, disable
// or destroy one another during the calls: a removed node is simply
// unlinked, an added one waits in a pending list for the next walk.
#pragma once

#include <map>

class Behaviour;

struct BehaviourListNode
{
    BehaviourListNode* previous = nullptr;
    BehaviourListNode* next = nullptr;
    Behaviour* owner = nullptr;

    explicit BehaviourListNode(Behaviour* behaviour = nullptr) : owner(behaviour) {}
    ~BehaviourListNode() { Unlink(); }
    BehaviourListNode(const BehaviourListNode&) = delete;
    BehaviourListNode& operator=(const BehaviourListNode&) = delete;

    bool IsLinked() const { return next != nullptr; }
    void Unlink();
    void InsertBefore(BehaviourListNode& position);
};

// A circular list; its head is a node without owner.
struct BehaviourList
{
    BehaviourListNode head;
    BehaviourList();
    ~BehaviourList();
    bool empty() const { return head.next == &head; }
    void push_back(BehaviourListNode& node) { node.InsertBefore(head); }
    // Moves every node of other to the end of this list, in order.
    void splice_back(BehaviourList& other);
};

class BaseBehaviourManager
{
public:
    virtual ~BaseBehaviourManager();
    virtual void Update() = 0;

    void AddBehaviour(BehaviourListNode& node, int executionOrder);

protected:
    void IntegrateLists();
    template <class Call>
    void CommonUpdate(Call call);

private:
    struct Bucket
    {
        BehaviourList* active;
        BehaviourList* pending;
    };
    std::map<int, Bucket> m_Buckets;
};

class BehaviourManager : public BaseBehaviourManager
{
public:
    void Update() override;
};

class FixedBehaviourManager : public BaseBehaviourManager
{
public:
    void Update() override;
};

class LateBehaviourManager : public BaseBehaviourManager
{
public:
    void Update() override;
};

class UpdateManager : public BaseBehaviourManager
{
public:
    void Update() override;
};

BehaviourManager& GetBehaviourManager();
FixedBehaviourManager& GetFixedBehaviourManager();
LateBehaviourManager& GetLateBehaviourManager();
UpdateManager& GetUpdateManager();
