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
        auto found = states_.find(ByteKeyGLES<Description>(description));
        return found != states_.end() ? found->second.get() : nullptr;
    }
    State* Insert(std::unique_ptr<State> state)
    {
        const ByteKeyGLES<Description> key(state->sourceState);
        return states_.emplace(key, std::move(state)).first->second.get();
    }
    size_t Size() const { return states_.size(); }

private:
    std::unordered_map<ByteKeyGLES<Description>, std::unique_ptr<State>, typename ByteKeyGLES<Description>::Hash>
        states_;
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
    explicit BoundedStateCacheGLES(size_t capacity) : capacity_(capacity) {}

    template <typename Fill>
    const State* Get(const Description& description, const State* keep, Fill fill)
    {
        const ByteKeyGLES<Description> key(description);
        auto found = index_.find(key);
        if (found != index_.end())
        {
            order_.splice(order_.begin(), order_, found->second);
            return found->second->get();
        }
        if (order_.size() >= capacity_)
            DropOldest(keep);
        order_.push_front(MakeStateGLES<State>(description, fill));
        index_.emplace(key, order_.begin());
        return order_.front().get();
    }
    size_t Size() const { return order_.size(); }

private:
    void DropOldest(const State* keep)
    {
        for (auto it = std::prev(order_.end());; --it)
        {
            if (it->get() != keep)
            {
                index_.erase(ByteKeyGLES<Description>((*it)->sourceState));
                order_.erase(it);
                return;
            }
            if (it == order_.begin())
                return;
        }
    }

    size_t capacity_;
    std::list<std::unique_ptr<State>> order_;
    std::unordered_map<ByteKeyGLES<Description>, typename std::list<std::unique_ptr<State>>::iterator,
                       typename ByteKeyGLES<Description>::Hash>
        index_;
};
