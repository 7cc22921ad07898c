// The device's immutable state objects, interned by the bytes of their
// descriptions: equal descriptions share one object, so setting state is a
// pointer comparison. States the engine creates live as long as the device
// (the engine keeps pointers to them); states the device derives on its own
// (a raster state with the global depth bias added) are held in a bounded
// cache that drops the least recently used.
#pragma once

#include <array>
#include <cstddef>
#include <cstring>
#include <list>
#include <memory>
#include <string_view>
#include <unordered_map>

// A record's bytes as a hash key.
template <typename Description>
struct ByteKeyGLES
{
    std::array<unsigned char, sizeof(Description)> bytes;

    explicit ByteKeyGLES(const Description& description) { std::memcpy(bytes.data(), &description, bytes.size()); }
    bool operator==(const ByteKeyGLES& other) const { return bytes == other.bytes; }
    struct Hash
    {
        size_t operator()(const ByteKeyGLES& key) const
        {
            return std::hash<std::string_view>()(
                std::string_view(reinterpret_cast<const char*>(key.bytes.data()), key.bytes.size()));
        }
    };
};

// States live until the set is destroyed.
template <typename State, typename Description>
class StateSetGLES
{
public:
    State* Find(const Description& description) const
    {
        auto found = m_States.find(ByteKeyGLES<Description>(description));
        return found != m_States.end() ? found->second.get() : nullptr;
    }
    State* Insert(std::unique_ptr<State> state)
    {
        const ByteKeyGLES<Description> key(state->sourceState);
        return m_States.emplace(key, std::move(state)).first->second.get();
    }
    size_t Size() const { return m_States.size(); }

private:
    std::unordered_map<ByteKeyGLES<Description>, std::unique_ptr<State>, typename ByteKeyGLES<Description>::Hash>
        m_States;
};

// A new state of the description: zeroed, the description, then its GL form.
template <typename State, typename Description, typename Fill>
std::unique_ptr<State> MakeStateGLES(const Description& description, Fill fill)
{
    auto state = std::make_unique<State>();
    std::memset(static_cast<void*>(state.get()), 0, sizeof(State));
    state->sourceState = description;
    fill(*state);
    return state;
}

// Finds a state of the same description or adds one.
template <typename State, typename Description, typename Fill>
State* InternState(StateSetGLES<State, Description>& set, const Description& description, Fill fill)
{
    if (State* found = set.Find(description))
        return found;
    return set.Insert(MakeStateGLES<State>(description, fill));
}

// At most `capacity` states; a lookup makes its state the most recently
// used, an insertion past the capacity drops the least recently used one
// that is not `keep` (the state the device has current).
template <typename State, typename Description>
class BoundedStateCacheGLES
{
public:
    explicit BoundedStateCacheGLES(size_t capacity) : m_Capacity(capacity) {}

    template <typename Fill>
    const State* Get(const Description& description, const State* keep, Fill fill)
    {
        const ByteKeyGLES<Description> key(description);
        auto found = m_Index.find(key);
        if (found != m_Index.end())
        {
            m_Order.splice(m_Order.begin(), m_Order, found->second);
            return found->second->get();
        }
        if (m_Order.size() >= m_Capacity)
            DropOldest(keep);
        m_Order.push_front(MakeStateGLES<State>(description, fill));
        m_Index.emplace(key, m_Order.begin());
        return m_Order.front().get();
    }
    size_t Size() const { return m_Order.size(); }

private:
    void DropOldest(const State* keep)
    {
        for (auto it = std::prev(m_Order.end());; --it)
        {
            if (it->get() != keep)
            {
                m_Index.erase(ByteKeyGLES<Description>((*it)->sourceState));
                m_Order.erase(it);
                return;
            }
            if (it == m_Order.begin())
                return;
        }
    }

    size_t m_Capacity;
    std::list<std::unique_ptr<State>> m_Order;
    std::unordered_map<ByteKeyGLES<Description>, typename std::list<std::unique_ptr<State>>::iterator,
                       typename ByteKeyGLES<Description>::Hash>
        m_Index;
};
