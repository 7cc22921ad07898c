// Intrusive doubly linked lists: each member embeds its node (previous,
// next, owner). A node is in at most one list; unlinking an unlinked node
// does nothing; a node leaves its list when it is destroyed.
#pragma once

#include <cstddef>

template <class T>
class AudioList;

template <class T>
class AudioListNode
{
public:
    explicit AudioListNode(T* owner = nullptr) : m_Owner(owner) {}
    AudioListNode(const AudioListNode&) = delete;
    AudioListNode& operator=(const AudioListNode&) = delete;
    ~AudioListNode() { Unlink(); }

    void SetOwner(T* owner) { m_Owner = owner; }
    T* GetOwner() const { return m_Owner; }
    bool IsLinked() const { return m_List != nullptr; }
    AudioList<T>* GetList() const { return m_List; }
    AudioListNode* GetNext() const { return m_Next; }
    void Unlink();

private:
    friend class AudioList<T>;
    AudioListNode* m_Prev = nullptr;
    AudioListNode* m_Next = nullptr;
    AudioList<T>* m_List = nullptr;
    T* m_Owner;
};

template <class T>
class AudioList
{
public:
    AudioList() = default;
    AudioList(const AudioList&) = delete;
    AudioList& operator=(const AudioList&) = delete;
    ~AudioList() { Clear(); }

    bool empty() const { return m_Head == nullptr; }
    size_t size() const { return m_Size; }
    AudioListNode<T>* Front() const { return m_Head; }

    void PushFront(AudioListNode<T>& node)
    {
        node.Unlink();
        node.m_List = this;
        node.m_Next = m_Head;
        if (m_Head != nullptr)
            m_Head->m_Prev = &node;
        else
            m_Tail = &node;
        m_Head = &node;
        ++m_Size;
    }

    void PushBack(AudioListNode<T>& node)
    {
        node.Unlink();
        node.m_List = this;
        node.m_Prev = m_Tail;
        if (m_Tail != nullptr)
            m_Tail->m_Next = &node;
        else
            m_Head = &node;
        m_Tail = &node;
        ++m_Size;
    }

    // Puts node right after position (which must be in this list).
    void InsertAfter(AudioListNode<T>& position, AudioListNode<T>& node)
    {
        node.Unlink();
        node.m_List = this;
        node.m_Prev = &position;
        node.m_Next = position.m_Next;
        if (position.m_Next != nullptr)
            position.m_Next->m_Prev = &node;
        else
            m_Tail = &node;
        position.m_Next = &node;
        ++m_Size;
    }

    void Clear()
    {
        while (m_Head != nullptr)
            m_Head->Unlink();
    }

    // Calls f(owner) for each member; f may unlink the member it is given.
    template <class F>
    void ForEach(F&& f)
    {
        for (AudioListNode<T>* node = m_Head; node != nullptr;)
        {
            AudioListNode<T>* next = node->m_Next;
            f(*node->GetOwner());
            node = next;
        }
    }

private:
    friend class AudioListNode<T>;
    AudioListNode<T>* m_Head = nullptr;
    AudioListNode<T>* m_Tail = nullptr;
    size_t m_Size = 0;
};

template <class T>
void AudioListNode<T>::Unlink()
{
    if (m_List == nullptr)
        return;
    if (m_Prev != nullptr)
        m_Prev->m_Next = m_Next;
    else
        m_List->m_Head = m_Next;
    if (m_Next != nullptr)
        m_Next->m_Prev = m_Prev;
    else
        m_List->m_Tail = m_Prev;
    --m_List->m_Size;
    m_List = nullptr;
    m_Prev = m_Next = nullptr;
}
