// Value: the one type behind every `id` the application keeps in dictionaries,
// arrays, web-service replies, property lists, archives and user defaults.
//
// A Value is null, bool, integer, real, text, data, date, array or
// dictionary. It has value semantics: a copy behaves as a deep copy. Arrays,
// dictionaries and data share their storage between copies until one copy is
// changed (copy-on-write), so passing a large reply around is cheap and
// changing one copy never shows through another.
//
// Dictionaries keep insertion order. Wherever the order of a dictionary
// showed through on the device (descriptions, JSON written back, property
// lists, key listings), this is the order we give.
//
// Lookups never fail loudly: a missing key, an index out of range or an
// accessor of the wrong kind answers a null Value (or an empty text, zero,
// false), as messaging nil answered nil on the device.
//
// Thread safety: like std::string. Concurrent reads of one Value are safe;
// a Value that one thread changes must not be read by another at the time.
// Copies may be used freely on different threads.
#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

class ValueDictionary;

class Value {
public:
    enum class Type { Null, Bool, Integer, Real, Text, Data, Date, Array, Dictionary };

    using Bytes = std::vector<std::uint8_t>;
    using Array = std::vector<Value>;
    using Dictionary = ValueDictionary;

    // A point in time, in seconds since 1970-01-01 00:00:00 UTC.
    struct Date {
        double timeIntervalSince1970 = 0;
        friend bool operator==(const Date&, const Date&) = default;
    };

    Value() = default;
    Value(std::nullptr_t) {}
    Value(bool b) : storage_(b) {}
    Value(int i) : storage_(Integer{i}) {}
    Value(long i) : storage_(Integer{i}) {}
    Value(long long i) : storage_(Integer{i}) {}
    Value(unsigned i) : storage_(Integer{i}) {}
    // Above INT64_MAX still an integer, kept unsigned (isUnsignedInteger).
    Value(unsigned long i);
    Value(unsigned long long i);
    // A float is a real that remembers it was one (isSingleReal).
    Value(float r) : storage_(Real{double{r}, true}) {}
    Value(double r) : storage_(Real{r}) {}
    Value(const char* text) : storage_(std::string(text ? text : "")) {}
    Value(std::string text) : storage_(std::move(text)) {}
    Value(std::string_view text) : storage_(std::string(text)) {}
    Value(Bytes data);
    Value(Date date) : storage_(date) {}
    Value(Array array);
    Value(Dictionary dictionary);
    // Any other pointer would silently become a bool.
    template <typename T>
    Value(const T*) = delete;

    // Literal construction:
    //   Value::dict({{"code", 200}, {"message", "ok"}})
    //   Value::array({1, "two", 3.0})
    static Value dict(std::initializer_list<std::pair<std::string, Value>> entries = {});
    static Value array(std::initializer_list<Value> items = {});
    static Value data(Bytes bytes) { return Value(std::move(bytes)); }
    static Value data(std::string_view bytes);
    static Value date(double timeIntervalSince1970) { return Value(Date{timeIntervalSince1970}); }
    // An integer that remembers it was given as 64 bits (isWideInteger).
    static Value wideInteger(long long i);
    static const Value& null();

    Type type() const {
        return storage_.index() == kUnsignedIndex ? Type::Integer : static_cast<Type>(storage_.index());
    }
    bool isNull() const { return type() == Type::Null; }
    bool isBool() const { return type() == Type::Bool; }
    bool isInteger() const { return type() == Type::Integer; }
    // An integer from 2^63 to 2^64 - 1: one no signed 64-bit value holds.
    bool isUnsignedInteger() const { return storage_.index() == kUnsignedIndex; }
    bool isReal() const { return type() == Type::Real; }
    // The width a number was given in, kept for the one reader that hands
    // numbers back by width (a script's notification user info, where a
    // float must come back a float and a 64-bit value 64-bit whatever its
    // size). Nothing else sees it: such numbers compare, convert, print and
    // are written to JSON, property lists and archives as any other.
    bool isSingleReal() const;
    bool isWideInteger() const;
    // Bool, integer or real: what an NSNumber held.
    bool isNumber() const { return isBool() || isInteger() || isReal(); }
    bool isText() const { return type() == Type::Text; }
    bool isData() const { return type() == Type::Data; }
    bool isDate() const { return type() == Type::Date; }
    bool isArray() const { return type() == Type::Array; }
    bool isDictionary() const { return type() == Type::Dictionary; }
    // Null, or an empty text, data, array or dictionary.
    bool isEmpty() const;

    // The stored thing itself; an empty one (or the epoch) for another kind.
    const std::string& text() const;
    const Bytes& bytes() const;
    Date dateValue() const;
    const Array& arrayValue() const;
    const Dictionary& dictionaryValue() const;

    // Conversions as Foundation made them from NSString and NSNumber.
    // Texts: leading white space skipped, then the longest number prefix
    // (" 12abc" is 12, "abc" is 0); integers clamp at their limits.
    // Reals truncate toward zero into integers (3.9 is 3), clamped.
    // Null, data, dates and collections convert to 0 / false.
    int intValue() const;
    long integerValue() const;
    long long longLongValue() const;
    // An unsigned integer as it is; anything else as longLongValue(), with
    // negative values 0.
    unsigned long long unsignedLongLongValue() const;
    float floatValue() const;
    double doubleValue() const;
    // Texts: true on "Y", "y", "T", "t" or a digit 1-9 after white space and
    // an optional sign with leading zeros ("YES", "true", " 007"); numbers:
    // true when not zero.
    bool boolValue() const;
    // A text as itself; a number as its description; anything else empty.
    std::string stringValue() const;
    // What "%@" printed: texts bare, numbers as digits, null as "<null>",
    // data as "<0a1b2c3d 4e>", dates as "2001-01-01 00:00:00 +0000",
    // arrays "(...)" and dictionaries "{ key = value; }" over several lines.
    std::string description() const;

    // A copy that can be changed without touching this one. Every copy is
    // already that; the name keeps the device's calls reading straight.
    Value mutableCopy() const { return *this; }

    // Dictionary access. A missing key, or a receiver that is not a
    // dictionary, answers the null Value.
    const Value& objectForKey(std::string_view key) const;
    const Value& operator[](std::string_view key) const { return objectForKey(key); }
    const Value& operator[](const char* key) const { return objectForKey(key); }
    bool containsKey(std::string_view key) const;
    // These turn a receiver that is not a dictionary into an empty one first.
    void setObjectForKey(Value value, std::string_view key);
    void removeObjectForKey(std::string_view key);
    // The entry for key, added as null at the end when missing.
    Value& mutableObjectForKey(std::string_view key);
    std::vector<std::string> allKeys() const;

    // Array access. An index out of range, or a receiver that is not an
    // array, answers the null Value.
    const Value& objectAtIndex(std::size_t index) const;
    // Any integer index; a negative one answers the null Value.
    template <std::integral I>
    requires(!std::same_as<I, bool>) const Value& operator[](I index) const {
        if constexpr (std::is_signed_v<I>)
            if (index < 0) return null();
        return objectAtIndex(static_cast<std::size_t>(index));
    }
    const Value& firstObject() const { return objectAtIndex(0); }
    const Value& lastObject() const;
    // These turn a receiver that is not an array into an empty one first.
    void addObject(Value value);
    // An index past the end appends.
    void insertObjectAtIndex(Value value, std::size_t index);
    // An index out of range does nothing.
    void removeObjectAtIndex(std::size_t index);
    void removeAllObjects();

    // Entries of a dictionary, items of an array, bytes of data, 0 otherwise.
    std::size_t count() const;

    // The stored collection for changing in place; a receiver of another
    // kind becomes an empty one first.
    Array& mutableArray();
    Dictionary& mutableDictionary();

    // Numbers compare by value across bool, integer and real (1 == 1.0 ==
    // true); dictionaries compare regardless of order; other kinds compare
    // only with their own kind.
    friend bool operator==(const Value& a, const Value& b);

private:
    // A number with the width it was given in; the flag fits in the size
    // the text alternative already gives every Value.
    struct Integer {
        std::int64_t value = 0;
        bool wide = false;
    };
    struct Real {
        double value = 0;
        bool single = false;
    };
    // In the order of Type; the unsigned integers above INT64_MAX last.
    using Storage = std::variant<std::monostate, bool, Integer, Real, std::string, std::shared_ptr<const Bytes>, Date,
                                 std::shared_ptr<const Array>, std::shared_ptr<const Dictionary>, std::uint64_t>;
    static constexpr std::size_t kUnsignedIndex = 9;
    template <typename T>
    T& unshared();

    Storage storage_;
};

// An ordered dictionary from text keys to Values: entries stay in the order
// they were first set; setting an existing key keeps its place.
class ValueDictionary {
public:
    using Entry = std::pair<std::string, Value>;
    using const_iterator = std::vector<Entry>::const_iterator;

    ValueDictionary() = default;
    ValueDictionary(std::initializer_list<Entry> entries);

    std::size_t count() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    const_iterator begin() const { return entries_.begin(); }
    const_iterator end() const { return entries_.end(); }

    // The null Value when missing.
    const Value& objectForKey(std::string_view key) const;
    bool containsKey(std::string_view key) const { return find(key) != npos; }
    void setObjectForKey(Value value, std::string_view key);
    void removeObjectForKey(std::string_view key);
    Value& mutableObjectForKey(std::string_view key);
    void removeAllObjects() {
        entries_.clear();
        index_.clear();
    }
    std::vector<std::string> allKeys() const;

    // Same keys with equal values, regardless of order.
    friend bool operator==(const ValueDictionary& a, const ValueDictionary& b);

private:
    static constexpr std::size_t npos = static_cast<std::size_t>(-1);
    std::size_t find(std::string_view key) const;

    void rebuildIndex();

    std::vector<Entry> entries_;
    // Replies hold a few dozen keys, where a scan is fastest; large
    // dictionaries (a long list keyed by id, a hostile reply) get a hash
    // index so that building one stays linear.
    std::unordered_map<std::string, std::size_t> index_;
};
