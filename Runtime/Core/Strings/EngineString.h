// The engine's byte strings, in the standard string's shape, with their heap
// storage from the memory manager: EngineString under label String,
// TempString under TempAlloc (the calling thread's stack allocator).
//
// Storage rules: up to 22 characters live inline in the 24-byte object; a
// longer text gets storage of the smallest multiple of 16 bytes above its
// length (room for the terminator). Lengths above 0x7fffffef are refused.
// Errors are reported, not thrown: an operation refused for its length, an
// out-of-range position or a failed allocation leaves the string unchanged.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string_view>

#include "Runtime/Core/Memory/MemoryMacros.h"

// Defined in the .cpp so that this header needs no log include. Both only report: the caller must
// return by itself afterwards.
void ReportStringTooLong(size_t length);
void ReportStringPositionOutOfRange(size_t position, size_t size);

// A string is either short, with its text in the object, or long, owning one heap block; the top
// bit of the last byte tells which. The text is terminated in both forms. Operations that need
// more room build a second string and swap it in as the last step, which is what keeps the
// original intact when an allocation fails. The label is part of the type, so a block is freed
// under the label it was allocated with.
template <MemLabel kLabel>
class BasicEngineString
{
public:
    typedef char value_type;
    typedef size_t size_type;
    typedef char* iterator;
    typedef const char* const_iterator;

    // Equal to std::string_view::npos, so the results of the find functions can be passed on
    // without conversion.
    static constexpr size_type npos = static_cast<size_type>(-1);
    static constexpr size_type kInlineCapacity = 22;
    static constexpr size_type kMaxLength = 0x7fffffef;

    BasicEngineString() noexcept { SetShort(0); }
    // Null counts as empty text here, as it does in append(const char*).
    BasicEngineString(const char* text) { InitFrom(text, text != nullptr ? strlen(text) : 0); }
    BasicEngineString(const char* text, size_type length) { InitFrom(text, length); }
    BasicEngineString(size_type count, char c)
    {
        SetShort(0);
        append(count, c);
    }
    explicit BasicEngineString(std::string_view text) { InitFrom(text.data(), text.size()); }
    BasicEngineString(const BasicEngineString& other) { InitFrom(other.data(), other.size()); }
    BasicEngineString(BasicEngineString&& other) noexcept
    {
        // The bytes can be copied whole because neither form stores a pointer into the object.
        // Resetting the source then leaves the heap block with a single owner; without it both
        // destructors would free it.
        memcpy(static_cast<void*>(this), &other, sizeof(*this));
        other.SetShort(0);
    }
    ~BasicEngineString() { ReleaseStorage(); }

    BasicEngineString& operator=(const BasicEngineString& other)
    {
        return this == &other ? *this : assign(other.data(), other.size());
    }
    BasicEngineString& operator=(BasicEngineString&& other) noexcept
    {
        if (this != &other)
        {
            // The old block must go before the copy overwrites the only pointer to it. The
            // self-move test above matters for the same reason: the block would be freed and then
            // kept.
            ReleaseStorage();
            memcpy(static_cast<void*>(this), &other, sizeof(*this));
            other.SetShort(0);
        }
        return *this;
    }
    BasicEngineString& operator=(const char* text) { return assign(text, text != nullptr ? strlen(text) : 0); }
    BasicEngineString& operator=(std::string_view text) { return assign(text.data(), text.size()); }
    BasicEngineString& operator=(char c) { return assign(1, c); }

    BasicEngineString& assign(const char* text, size_type length)
    {
        if (!CheckLength(length))
            return *this;
        if (length <= capacity())
        {
            // The text may be part of this very string, so the ranges can overlap.
            memmove(data(), text, length);
            SetSize(length);
            return *this;
        }
        // The copy is complete before the old storage is released, so the text may point into it.
        // A failed allocation leaves fresh empty, and since length is above 22 here, the size test
        // tells failure from success.
        BasicEngineString fresh(text, length);
        if (fresh.size() == length)
            swap(fresh);
        return *this;
    }
    BasicEngineString& assign(std::string_view text) { return assign(text.data(), text.size()); }
    BasicEngineString& assign(size_type count, char c)
    {
        clear();
        return append(count, c);
    }

    BasicEngineString& append(const char* text, size_type length)
    {
        if (length == 0)
            return *this;
        // Written as a subtraction because size() + length could wrap around; size() never exceeds
        // kMaxLength, so the difference cannot. The reported total is capped at npos for the same
        // reason.
        if (length > kMaxLength - size())
        {
            ReportStringTooLong(length > npos - size() ? npos : size() + length);
            return *this;
        }
        const size_type oldSize = size();
        if (oldSize + length > capacity())
        {
            // Copy first: the text may lie in our own storage.
            BasicEngineString grown;
            if (!grown.AllocateStorage(GrowthCapacity(oldSize + length)))
                return *this;
            memcpy(grown.data(), data(), oldSize);
            memcpy(grown.data() + oldSize, text, length);
            grown.SetSize(oldSize + length);
            swap(grown);
            return *this;
        }
        // Nothing has been freed on this path, so a text inside this string is still in place;
        // memmove also allows it to overlap the destination. SetSize then writes the terminator
        // behind the new end.
        memmove(data() + oldSize, text, length);
        SetSize(oldSize + length);
        return *this;
    }
    BasicEngineString& append(std::string_view text) { return append(text.data(), text.size()); }
    BasicEngineString& append(const char* text) { return append(text, text != nullptr ? strlen(text) : 0); }
    BasicEngineString& append(size_type count, char c)
    {
        if (count > kMaxLength - size())
        {
            ReportStringTooLong(count > npos - size() ? npos : size() + count);
            return *this;
        }
        const size_type oldSize = size();
        // Grow keeps the present text, so only the added tail needs filling. If it fails, neither
        // text nor size has been touched.
        if (!Grow(oldSize + count))
            return *this;
        memset(data() + oldSize, c, count);
        SetSize(oldSize + count);
        return *this;
    }
    BasicEngineString& operator+=(std::string_view text) { return append(text); }
    BasicEngineString& operator+=(const BasicEngineString& text) { return append(text.data(), text.size()); }
    BasicEngineString& operator+=(const char* text) { return append(text); }
    BasicEngineString& operator+=(char c) { return append(1, c); }
    void push_back(char c) { append(1, c); }
    void pop_back()
    {
        if (!empty())
            SetSize(size() - 1);
    }

    BasicEngineString& insert(size_type position, std::string_view text) { return replace(position, 0, text); }
    BasicEngineString& insert(size_type position, size_type count, char c)
    {
        if (!CheckPosition(position))
            return *this;
        // A refused or failed construction leaves repeated empty; comparing its size with count
        // keeps that from passing as a successful insertion of nothing.
        BasicEngineString repeated(count, c);
        return repeated.size() == count ? replace(position, 0, repeated) : *this;
    }
    BasicEngineString& erase(size_type position = 0, size_type count = npos)
    {
        if (!CheckPosition(position))
            return *this;
        // CheckPosition has ensured position <= size(), so the subtraction cannot wrap. Erasing 10
        // characters at position 4 of a 6-character text removes 2.
        const size_type removed = count < size() - position ? count : size() - position;
        // Closes the gap by moving the tail down: erase(1, 2) on "abcde" moves "de" to position 1
        // and sets the size to 3, giving "ade". The storage is kept.
        memmove(data() + position, data() + position + removed, size() - position - removed);
        SetSize(size() - removed);
        return *this;
    }
    BasicEngineString& replace(size_type position, size_type count, std::string_view text)
    {
        if (!CheckPosition(position))
            return *this;
        const size_type removed = count < size() - position ? count : size() - position;
        const size_type kept = size() - removed;
        if (text.size() > kMaxLength - kept)
        {
            ReportStringTooLong(kept + text.size());
            return *this;
        }
        BasicEngineString result;
        // All the room is obtained up front, so the three appends below cannot fail halfway and
        // leave a partial result to be swapped in.
        if (!result.Grow(kept + text.size()))
            return *this;
        // Head, new text and tail are read while this string is still untouched, so text may be a
        // view into it. Replacing 2 characters at position 1 of "abcde" with "X" joins "a", "X"
        // and "de".
        result.append(data(), position).append(text).append(data() + position + removed, size() - position - removed);
        swap(result);
        return *this;
    }

    void resize(size_type length, char c = '\0')
    {
        // Shortening only moves the terminator and keeps the storage; lengthening goes through
        // append and so inherits its length check and growth.
        if (length <= size())
            SetSize(length);
        else
            append(length - size(), c);
    }
    void reserve(size_type length)
    {
        if (length <= capacity())
            return;
        if (!CheckLength(length))
            return;
        BasicEngineString grown;
        // Takes the length asked for, rounded up to the storage step, without the doubling of
        // Grow: reserve(30) gets 32 bytes and a capacity of 31.
        if (!grown.AllocateStorage(length))
            return;
        memcpy(grown.data(), data(), size());
        grown.SetSize(size());
        swap(grown);
    }
    // A long string stays long and keeps its block, so refilling it up to the same capacity
    // allocates nothing.
    void clear() { SetSize(0); }
    void shrink_to_fit()
    {
        if (IsLong() && StorageBytesFor(size()) < m_Long.capacity + 1)
        {
            BasicEngineString fitted(data(), size());
            if (fitted.size() == size())
                swap(fitted);
        }
    }

    const char* c_str() const { return data(); }
    // For a short string this points into the object itself, so moving or swapping the string
    // invalidates it even though no heap block is involved.
    const char* data() const { return IsLong() ? m_Long.data : m_Short; }
    char* data() { return IsLong() ? m_Long.data : m_Short; }
    size_type size() const { return IsLong() ? m_Long.size : static_cast<size_type>(m_Short[kShortSizeByte]); }
    size_type length() const { return size(); }
    size_type capacity() const
    {
        // The stored value carries the long flag in its top bit, which has to be masked off before
        // the number is used.
        return IsLong() ? static_cast<size_type>(m_Long.capacity & ~kLongFlag) : kInlineCapacity;
    }
    bool empty() const { return size() == 0; }
    static constexpr size_type max_size() { return kMaxLength; }
    MemLabel get_memory_label() const { return kLabel; }
    // Whether the characters live in the object itself.
    bool is_inline() const { return !IsLong(); }

    // Unchecked. Index size() reads the terminator; writing characters through it does not change
    // the recorded size.
    char& operator[](size_type i) { return data()[i]; }
    const char& operator[](size_type i) const { return data()[i]; }
    char& front() { return data()[0]; }
    // The string must not be empty: size() - 1 would wrap around.
    char& back() { return data()[size() - 1]; }
    const char& front() const { return data()[0]; }
    const char& back() const { return data()[size() - 1]; }
    iterator begin() { return data(); }
    iterator end() { return data() + size(); }
    const_iterator begin() const { return data(); }
    const_iterator end() const { return data() + size(); }
    const_iterator cbegin() const { return begin(); }
    const_iterator cend() const { return end(); }

    // The view borrows the characters and is valid only until the string is changed, moved or
    // destroyed. This conversion also lets strings of either label be passed wherever a
    // string_view is taken.
    operator std::string_view() const noexcept { return std::string_view(data(), size()); }
    std::string_view view() const noexcept { return std::string_view(data(), size()); }

    // The searches follow string_view, so a start position past the end finds nothing and reports
    // no error, unlike the editing functions.
    size_type find(std::string_view text, size_type position = 0) const { return view().find(text, position); }
    size_type find(char c, size_type position = 0) const { return view().find(c, position); }
    size_type rfind(std::string_view text, size_type position = npos) const { return view().rfind(text, position); }
    size_type rfind(char c, size_type position = npos) const { return view().rfind(c, position); }
    size_type find_first_of(std::string_view set, size_type position = 0) const
    {
        return view().find_first_of(set, position);
    }
    size_type find_last_of(std::string_view set, size_type position = npos) const
    {
        return view().find_last_of(set, position);
    }
    size_type find_first_not_of(std::string_view set, size_type position = 0) const
    {
        return view().find_first_not_of(set, position);
    }
    size_type find_last_not_of(std::string_view set, size_type position = npos) const
    {
        return view().find_last_not_of(set, position);
    }
    bool starts_with(std::string_view text) const { return view().starts_with(text); }
    bool ends_with(std::string_view text) const { return view().ends_with(text); }
    int compare(std::string_view text) const { return view().compare(text); }

    BasicEngineString substr(size_type position = 0, size_type count = npos) const
    {
        // string_view::substr throws for a position past the end, so the position is checked
        // first. A position equal to size() is allowed and gives an empty string.
        if (!CheckPosition(position))
            return BasicEngineString();
        return BasicEngineString(view().substr(position, count));
    }

    void swap(BasicEngineString& other) noexcept
    {
        // A plain exchange of bytes: it allocates nothing and cannot fail, which makes it fit as
        // the last step of the operations above. Each heap block changes owner along with its
        // pointer, and the local string's destructor frees the old one.
        unsigned char temp[sizeof(*this)];
        memcpy(temp, static_cast<void*>(this), sizeof(*this));
        memcpy(static_cast<void*>(this), &other, sizeof(*this));
        memcpy(static_cast<void*>(&other), temp, sizeof(*this));
    }

    // Bytes of storage a text of this length is given beyond the inline room.
    static constexpr size_type StorageBytesFor(size_type length) { return (length + 16) & ~size_type(15); }

private:
    // Bit 63 of capacity is the top bit of byte 23 in little-endian order, the same byte that
    // holds a short string's size.
    static constexpr size_type kLongFlag = size_type(1) << 63;
    static constexpr size_type kShortSizeByte = 23;

    // The order of the fields matters: capacity must be last so that its highest byte falls on
    // kShortSizeByte.
    struct LongForm
    {
        char* data;
        size_type size;
        size_type capacity; // characters the storage holds, with kLongFlag
    };

    // A short size is at most 22, or 0x16, and never sets this bit; AllocateStorage always sets it
    // for a long string.
    bool IsLong() const { return (static_cast<unsigned char>(m_Short[kShortSizeByte]) & 0x80) != 0; }

    void SetShort(size_type length)
    {
        // At the full 22 characters the terminator takes byte 22, just before the size byte. A
        // larger length would overwrite the size byte or run past the object. No block is freed
        // here, so a long string must have released or handed over its own.
        m_Short[length] = '\0';
        m_Short[kShortSizeByte] = static_cast<char>(length);
    }
    void SetSize(size_type length)
    {
        // Keeps the present form, so a long string cut to 3 characters remains long. The caller
        // must have made sure that length fits the capacity, and the characters up to it must
        // already be written.
        if (IsLong())
        {
            m_Long.size = length;
            m_Long.data[length] = '\0';
        }
        else
            SetShort(length);
    }

    static bool CheckLength(size_type length)
    {
        if (length <= kMaxLength)
            return true;
        ReportStringTooLong(length);
        return false;
    }
    bool CheckPosition(size_type position) const
    {
        // The position just behind the last character is valid: inserting there appends.
        if (position <= size())
            return true;
        ReportStringPositionOutOfRange(position, size());
        return false;
    }

    void InitFrom(const char* text, size_type length)
    {
        // An empty short string with every byte set, so that no path reads
        // a byte that was never written.
        m_Long = LongForm{nullptr, 0, 0};
        // From here on each early return leaves a valid empty string, which is how callers
        // recognise a refused length or a failed allocation.
        if (!CheckLength(length) || length == 0)
            return;
        if (length <= kInlineCapacity)
        {
            memcpy(m_Short, text, length);
            SetShort(length);
            return;
        }
        // Storage is sized to the text without spare growth: 40 characters get 48 bytes, a
        // capacity of 47.
        if (!AllocateStorage(length))
            return;
        memcpy(m_Long.data, text, length);
        SetSize(length);
    }

    // Replaces an empty string's storage with room for length characters.
    bool AllocateStorage(size_type length)
    {
        if (length <= kInlineCapacity)
            return true;
        const size_type bytes = StorageBytesFor(length);
        char* storage = static_cast<char*>(
            MallocWithLabel(bytes, kDefaultMemoryAlignment, kLabel, kAllocateOptionNone, __FILE__, __LINE__));
        // The old storage is released only once the new block exists, so a failure changes
        // nothing. On success any text is lost, which is why the callers use it on a string that
        // is still empty.
        if (storage == nullptr)
            return false;
        ReleaseStorage();
        m_Long.data = storage;
        m_Long.size = 0;
        // One byte is set aside for the terminator: 32 bytes hold 31 characters. At kMaxLength the
        // block is 0x7ffffff0 bytes and the capacity is exactly kMaxLength.
        m_Long.capacity = (bytes - 1) | kLongFlag;
        storage[0] = '\0';
        return true;
    }

    // Makes room for length characters, keeping the text.
    bool Grow(size_type length)
    {
        if (length <= capacity())
            return true;
        BasicEngineString grown;
        // GrowthCapacity is called on this string, not on grown, because the doubling must start
        // from the present capacity.
        if (!grown.AllocateStorage(GrowthCapacity(length)))
            return false;
        memcpy(grown.data(), data(), size());
        grown.SetSize(size());
        swap(grown);
        return true;
    }

    // Appending doubles the room so that repeated appends stay linear.
    size_type GrowthCapacity(size_type length) const
    {
        // Going from 22 to 23 characters asks for 44, which gets 48 bytes and a capacity of 47;
        // the next growth asks for 94. A single large append that exceeds the double gets its own
        // length instead.
        const size_type doubled = capacity() * 2;
        const size_type wanted = doubled > length ? doubled : length;
        return wanted < kMaxLength ? wanted : kMaxLength;
    }

    void ReleaseStorage()
    {
        // The flag has to be read before SetShort clears it. Afterwards the string is short and
        // empty, so a second release frees nothing.
        if (IsLong())
            FreeWithLabel(m_Long.data, kLabel);
        SetShort(0);
    }

    // Both members cover the same 24 bytes. The last byte is read through m_Short whichever form
    // is in use, since it decides how the rest is to be read.
    union
    {
        LongForm m_Long;
        char m_Short[24];
    };
};

typedef BasicEngineString<MemLabel::String> EngineString;
typedef BasicEngineString<MemLabel::TempAlloc> TempString;

// Three 8-byte fields on one side, 22 + 1 + 1 bytes on the other: the flag test relies on both
// forms ending at the same byte.
static_assert(sizeof(EngineString) == 24, "22 characters inline, terminator and size byte");

template <MemLabel L>
bool operator==(const BasicEngineString<L>& a, std::string_view b)
{
    return a.view() == b;
}
// The pointer must not be null here, unlike in the constructors, because string_view measures it
// with strlen. Its length ends at the first zero byte, so a string with an embedded zero never
// equals it.
template <MemLabel L>
bool operator==(const BasicEngineString<L>& a, const char* b)
{
    return a.view() == std::string_view(b);
}
// The labels may differ: an EngineString and a TempString with the same characters are equal.
template <MemLabel L, MemLabel M>
bool operator==(const BasicEngineString<L>& a, const BasicEngineString<M>& b)
{
    return a.view() == b.view();
}
// Ordering is by bytes taken as unsigned, and a text that is a prefix of another comes first.
template <MemLabel L, MemLabel M>
auto operator<=>(const BasicEngineString<L>& a, const BasicEngineString<M>& b)
{
    return a.view() <=> b.view();
}
template <MemLabel L>
auto operator<=>(const BasicEngineString<L>& a, std::string_view b)
{
    return a.view() <=> b;
}
template <MemLabel L>
auto operator<=>(const BasicEngineString<L>& a, const char* b)
{
    return a.view() <=> std::string_view(b);
}

template <MemLabel L>
BasicEngineString<L> operator+(const BasicEngineString<L>& a, std::string_view b)
{
    BasicEngineString<L> result;
    // Reserving the sum means at most one allocation: 10 and 20 characters need 30, and both
    // appends fit into the 31 available.
    result.reserve(a.size() + b.size());
    result.append(a.view()).append(b);
    return result;
}
template <MemLabel L>
BasicEngineString<L> operator+(const BasicEngineString<L>& a, const BasicEngineString<L>& b)
{
    return a + b.view();
}
template <MemLabel L>
BasicEngineString<L> operator+(const BasicEngineString<L>& a, const char* b)
{
    return a + std::string_view(b);
}
template <MemLabel L>
BasicEngineString<L> operator+(const BasicEngineString<L>& a, char b)
{
    // The view covers the parameter itself, which lives until the sum has been built. The explicit
    // length of 1 makes a zero character count too.
    return a + std::string_view(&b, 1);
}

template <MemLabel L>
struct std::hash<BasicEngineString<L>>
{
    size_t operator()(const BasicEngineString<L>& text) const noexcept
    {
        // Uses the hash of the view, so strings that compare equal across labels, and equal
        // string_views, have the same hash.
        return std::hash<std::string_view>()(text.view());
    }
};
