// The UI's small containers: ObjectPool (a stack of reusable objects with
// optional get and release actions), ListPool (one process-wide pool of
// cleared lists per element type) and IndexedSet (an ordered list with an
// item-to-index map: constant-time membership and removal, at the price
// of order on removal, since the last item fills the freed place).
//
// Managed code shares one body of a generic class across its reference
// instantiations; here a template over the element type plays that part.
#pragma once

#include <algorithm>
#include <functional>
#include <memory>
#include <stdexcept>
#include <unordered_map>
#include <utility>
#include <vector>

namespace KovexEngine::UI
{
// Where the pools report an element released twice; the assembly points
// it at the engine's error log, tests may replace it.
void ReportPoolDoubleRelease();

template <class T>
class ObjectPool
{
public:
    using Action = std::function<void(T&)>;
    ObjectPool(Action onGet = {}, Action onRelease = {}) : m_OnGet(std::move(onGet)), m_OnRelease(std::move(onRelease))
    {
    }

    std::unique_ptr<T> Get()
    {
        std::unique_ptr<T> element;
        if (m_Stack.empty())
        {
            element = std::make_unique<T>();
            ++m_CountAll;
        }
        else
        {
            element = std::move(m_Stack.back());
            m_Stack.pop_back();
        }
        if (m_OnGet)
            m_OnGet(*element);
        return element;
    }

    // A released element owned elsewhere cannot come back twice through a
    // unique pointer; the raw form below is what callers that keep the
    // pointer use, and it refuses the element last released.
    void Release(std::unique_ptr<T> element)
    {
        if (!element)
            return;
        if (!m_Stack.empty() && m_Stack.back().get() == element.get())
        {
            ReportPoolDoubleRelease();
            element.release(); // already held by the stack: stored once only
            return;
        }
        if (m_OnRelease)
            m_OnRelease(*element);
        m_Stack.push_back(std::move(element));
    }
    void Release(T* element) { Release(std::unique_ptr<T>(element)); }

    int countAll() const { return m_CountAll; }
    int countInactive() const { return static_cast<int>(m_Stack.size()); }

private:
    std::vector<std::unique_ptr<T>> m_Stack;
    Action m_OnGet, m_OnRelease;
    int m_CountAll = 0;
};

// ListPool<E>: lists come back empty; their capacity survives, so
// per-frame temporaries stop allocating after warm-up.
template <class E>
class ListPool
{
public:
    static std::vector<E>* Get() { return Pool().Get().release(); }
    static void Release(std::vector<E>* list) { Pool().Release(list); }
    static int CountAll() { return Pool().countAll(); }

private:
    static ObjectPool<std::vector<E>>& Pool()
    {
        static ObjectPool<std::vector<E>> pool({}, [](std::vector<E>& list) { list.clear(); });
        return pool;
    }
};

// A pooled list for one scope: every path gives it back.
template <class E>
class PooledList
{
public:
    PooledList() : m_List(ListPool<E>::Get()) {}
    ~PooledList() { ListPool<E>::Release(m_List); }
    PooledList(const PooledList&) = delete;
    PooledList& operator=(const PooledList&) = delete;
    std::vector<E>& operator*() { return *m_List; }
    std::vector<E>* operator->() { return m_List; }

private:
    std::vector<E>* m_List;
};

template <class T>
class IndexedSet
{
public:
    // The item must not be present (AddUnique is for items that may be).
    void Add(const T& item)
    {
        if (!m_Index.emplace(item, static_cast<int>(m_List.size())).second)
            throw std::invalid_argument("An item with the same key has already been added.");
        m_List.push_back(item);
    }
    bool AddUnique(const T& item)
    {
        if (m_Index.count(item) != 0)
            return false;
        Add(item);
        return true;
    }
    bool Remove(const T& item)
    {
        auto found = m_Index.find(item);
        if (found == m_Index.end())
            return false;
        RemoveAt(found->second);
        return true;
    }
    void RemoveAt(int index)
    {
        T item = m_List.at(static_cast<size_t>(index));
        m_Index.erase(item);
        if (index == static_cast<int>(m_List.size()) - 1)
        {
            m_List.pop_back();
            return;
        }
        T last = m_List.back();
        m_List[static_cast<size_t>(index)] = last;
        m_Index[last] = index;
        m_List.pop_back();
    }
    bool Contains(const T& item) const { return m_Index.count(item) != 0; }
    int IndexOf(const T& item) const
    {
        auto found = m_Index.find(item);
        return found == m_Index.end() ? -1 : found->second;
    }
    int Count() const { return static_cast<int>(m_List.size()); }
    bool IsReadOnly() const { return false; }
    void Clear()
    {
        m_List.clear();
        m_Index.clear();
    }
    const T& operator[](int index) const { return m_List.at(static_cast<size_t>(index)); }
    void Set(int index, const T& item)
    {
        T& slot = m_List.at(static_cast<size_t>(index));
        m_Index.erase(slot);
        slot = item;
        m_Index[item] = index;
    }
    void CopyTo(T* array, int arrayIndex) const { std::copy(m_List.begin(), m_List.end(), array + arrayIndex); }
    [[noreturn]] void Insert(int, const T&)
    {
        throw std::logic_error("Random Access is not supported: the set keeps no insertion order");
    }
    // Enumeration is refused: callers walk by index from 0 to Count() - 1.
    [[noreturn]] void GetEnumerator() const { throw std::logic_error("The method or operation is not implemented."); }

    template <class Compare>
    void Sort(Compare less)
    {
        std::sort(m_List.begin(), m_List.end(), less);
        for (int i = 0; i < static_cast<int>(m_List.size()); ++i)
            m_Index[m_List[static_cast<size_t>(i)]] = i;
    }
    const std::vector<T>& List() const { return m_List; }

private:
    std::vector<T> m_List;
    std::unordered_map<T, int> m_Index;
};
}
