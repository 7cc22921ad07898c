// Value: storage, access and equality. Conversions and descriptions live in
// ValueConversions.cpp and ValueDescription.cpp.
#include "platform/foundation/Value.h"

#include <algorithm>
#include <atomic>
#include <limits>

namespace {

// What accessors of the wrong kind answer. Function-local, so that static
// initialisers elsewhere may already use Values.
const Value::Bytes& noBytes() {
    static const Value::Bytes none;
    return none;
}
const Value::Array& noArray() {
    static const Value::Array none;
    return none;
}
const ValueDictionary& noDictionary() {
    static const ValueDictionary none;
    return none;
}
const std::string& noText() {
    static const std::string none;
    return none;
}

}  // namespace

Value::Value(unsigned long i) : Value(static_cast<unsigned long long>(i)) {}

// Only a value above INT64_MAX stays unsigned, so a given integer sits in one alternative only:
// 9223372036854775807 is stored signed, 9223372036854775808 unsigned. Equality and the conversions
// rely on this split.
Value::Value(unsigned long long i) {
    if (i > static_cast<unsigned long long>(std::numeric_limits<std::int64_t>::max()))
        storage_ = static_cast<std::uint64_t>(i);
    else storage_ = Integer{static_cast<std::int64_t>(i)};
}

Value Value::wideInteger(long long i) {
    Value value;
    value.storage_ = Integer{i, true};
    return value;
}

// get_if answers null for another kind, so only a real that was given as a float passes; a double,
// an integer or a text does not.
bool Value::isSingleReal() const {
    const Real* real = std::get_if<Real>(&storage_);
    return real != nullptr && real->single;
}

bool Value::isWideInteger() const {
    const Integer* integer = std::get_if<Integer>(&storage_);
    return integer != nullptr && integer->wide;
}

// The collection sits behind a shared pointer to const, so copying a Value copies just the
// pointer. Changes must go through unshared(), which first makes the storage this Value's own.
Value::Value(Bytes data) : storage_(std::make_shared<const Bytes>(std::move(data))) {}
Value::Value(Array array) : storage_(std::make_shared<const Array>(std::move(array))) {}
Value::Value(Dictionary dictionary) : storage_(std::make_shared<const Dictionary>(std::move(dictionary))) {}

Value Value::dict(std::initializer_list<std::pair<std::string, Value>> entries) {
    return Value(ValueDictionary(entries));
}

Value Value::array(std::initializer_list<Value> items) { return Value(Array(items)); }

Value Value::data(std::string_view bytes) { return Value(Bytes(bytes.begin(), bytes.end())); }

// One static null answers failed lookups, so that reference stays good even after the Value that
// was asked is gone.
const Value& Value::null() {
    static const Value nothing;
    return nothing;
}

bool Value::isEmpty() const {
    switch (type()) {
    case Type::Null: return true;
    case Type::Text: return text().empty();
    case Type::Data: return bytes().empty();
    case Type::Array: return arrayValue().empty();
    case Type::Dictionary: return dictionaryValue().empty();
    // Numbers and dates are never empty, not even 0 or false.
    default: return false;
    }
}

const std::string& Value::text() const {
    if (auto* s = std::get_if<std::string>(&storage_)) return *s;
    return noText();
}

const Value::Bytes& Value::bytes() const {
    if (auto* p = std::get_if<std::shared_ptr<const Bytes>>(&storage_)) return **p;
    return noBytes();
}

Value::Date Value::dateValue() const {
    if (auto* d = std::get_if<Date>(&storage_)) return *d;
    return Date{};
}

const Value::Array& Value::arrayValue() const {
    if (auto* p = std::get_if<std::shared_ptr<const Array>>(&storage_)) return **p;
    return noArray();
}

const ValueDictionary& Value::dictionaryValue() const {
    if (auto* p = std::get_if<std::shared_ptr<const Dictionary>>(&storage_)) return **p;
    return noDictionary();
}

// Copy-on-write: the stored collection is copied only when another Value
// still shares it. A count of one read here may follow another thread
// dropping its copy; the fence orders that thread's last reads before our
// writes.
template <typename T>
T& Value::unshared() {
    // Sharing is checked only here, when the reference is handed out. Take a fresh reference after
    // copying this Value: a write through an older one would show in the copy, which shares the
    // same storage.
    auto* p = std::get_if<std::shared_ptr<const T>>(&storage_);
    if (!p) {
        // Whatever the other kind held is dropped: a text asked for as an array becomes an empty
        // array.
        storage_ = std::make_shared<const T>();
        p = std::get_if<std::shared_ptr<const T>>(&storage_);
    } else if (p->use_count() > 1) {
        *p = std::make_shared<const T>(**p);
    } else {
        std::atomic_thread_fence(std::memory_order_acquire);
    }
    // Only this Value holds the storage now, so changing it is ours to do.
    return const_cast<T&>(**p);
}

Value::Array& Value::mutableArray() { return unshared<Array>(); }

ValueDictionary& Value::mutableDictionary() { return unshared<Dictionary>(); }

const Value& Value::objectForKey(std::string_view key) const { return dictionaryValue().objectForKey(key); }

bool Value::containsKey(std::string_view key) const { return dictionaryValue().containsKey(key); }

// The value is taken by copy, so a dictionary can be stored in itself: the argument holds a second
// share, unshared() therefore clones the storage, and the entry keeps the old contents instead of
// forming a cycle.
void Value::setObjectForKey(Value value, std::string_view key) {
    mutableDictionary().setObjectForKey(std::move(value), key);
}

void Value::removeObjectForKey(std::string_view key) {
    // A receiver of another kind passes this test and becomes an empty dictionary below, although
    // there is nothing to remove.
    if (isDictionary() && !containsKey(key)) return;  // no needless copy
    mutableDictionary().removeObjectForKey(key);
}

Value& Value::mutableObjectForKey(std::string_view key) { return mutableDictionary().mutableObjectForKey(key); }

std::vector<std::string> Value::allKeys() const { return dictionaryValue().allKeys(); }

const Value& Value::objectAtIndex(std::size_t index) const {
    const Array& items = arrayValue();
    return index < items.size() ? items[index] : null();
}

const Value& Value::lastObject() const {
    const Array& items = arrayValue();
    return items.empty() ? null() : items.back();
}

void Value::addObject(Value value) { mutableArray().push_back(std::move(value)); }

void Value::insertObjectAtIndex(Value value, std::size_t index) {
    Array& items = mutableArray();
    // An index past the end is cut to the size: index 10 in an array of three items inserts at
    // position 3.
    items.insert(items.begin() + static_cast<std::ptrdiff_t>(std::min(index, items.size())), std::move(value));
}

void Value::removeObjectAtIndex(std::size_t index) {
    // Tested on the possibly shared storage, before mutableArray() could copy it. A receiver of
    // another kind reads as size 0 here, so it too is left as it was.
    if (index >= arrayValue().size()) return;
    Array& items = mutableArray();
    items.erase(items.begin() + static_cast<std::ptrdiff_t>(index));
}

void Value::removeAllObjects() {
    // Anything but a dictionary takes the array branch, so a text, a number or null ends up as an
    // empty array.
    if (isDictionary()) mutableDictionary().removeAllObjects();
    else mutableArray().clear();
}

std::size_t Value::count() const {
    switch (type()) {
    case Type::Data: return bytes().size();
    case Type::Array: return arrayValue().size();
    case Type::Dictionary: return dictionaryValue().count();
    // A text counts 0 whatever its length; isEmpty() is the test that looks into it.
    default: return 0;
    }
}

bool operator==(const Value& a, const Value& b) {
    if (a.isNumber() && b.isNumber()) {
        if (a.isReal() || b.isReal()) return a.doubleValue() == b.doubleValue();
        // An unsigned integer is above every signed one.
        if (a.isUnsignedInteger() || b.isUnsignedInteger())
            return a.isUnsignedInteger() && b.isUnsignedInteger() &&
                   a.unsignedLongLongValue() == b.unsignedLongLongValue();
        // Both fit a signed 64-bit integer by now. Without the unsigned test before,
        // longLongValue() would clamp 2^63 to INT64_MAX and the two would compare equal.
        return a.longLongValue() == b.longLongValue();
    }
    // A text never equals a number, even when it reads as one: "1" and 1 differ.
    if (a.type() != b.type()) return false;
    switch (a.type()) {
    case Value::Type::Null: return true;
    case Value::Type::Text: return a.text() == b.text();
    case Value::Type::Data: return a.bytes() == b.bytes();
    case Value::Type::Date: return a.dateValue() == b.dateValue();
    case Value::Type::Array: return a.arrayValue() == b.arrayValue();
    case Value::Type::Dictionary: return a.dictionaryValue() == b.dictionaryValue();
    default: return false;  // numbers handled above
    }
}

// ValueDictionary

namespace {
// Up to this many entries index_ stays empty and find() scans; from the 17th entry on index_ holds
// the position of every key. Code that changes entries_ must keep to this, because find() trusts a
// non-empty index_ completely.
constexpr std::size_t kIndexFrom = 16;
}

ValueDictionary::ValueDictionary(std::initializer_list<Entry> entries) {
    // Going through the setter keeps keys unique: {a: 1, b: 2, a: 3} gives a = 3, still in first
    // place, then b = 2.
    for (const Entry& e : entries) setObjectForKey(e.second, e.first);
}

std::size_t ValueDictionary::find(std::string_view key) const {
    if (!index_.empty()) {
        // The map hashes std::string keys, so the view has to be copied for the lookup; the scan
        // below compares without a copy.
        auto it = index_.find(std::string(key));
        return it == index_.end() ? npos : it->second;
    }
    for (std::size_t i = 0; i < entries_.size(); ++i)
        if (entries_[i].first == key) return i;
    return npos;
}

const Value& ValueDictionary::objectForKey(std::string_view key) const {
    std::size_t i = find(key);
    return i == npos ? Value::null() : entries_[i].second;
}

void ValueDictionary::setObjectForKey(Value value, std::string_view key) {
    mutableObjectForKey(key) = std::move(value);
}

// The reference is good only until the next key is added or removed, since either can move the
// entries of the vector.
Value& ValueDictionary::mutableObjectForKey(std::string_view key) {
    std::size_t i = find(key);
    if (i != npos) return entries_[i].second;
    entries_.emplace_back(std::string(key), Value());
    // An existing index gains just the new position; adding the 17th entry builds it for all of
    // them at once.
    if (!index_.empty()) index_.emplace(entries_.back().first, entries_.size() - 1);
    else if (entries_.size() > kIndexFrom) rebuildIndex();
    return entries_.back().second;
}

void ValueDictionary::removeObjectForKey(std::string_view key) {
    std::size_t i = find(key);
    if (i == npos) return;
    entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(i));
    // Erasing moves each later entry down by one, so the stored positions no longer fit. Going
    // from 17 entries to 16 leaves the index empty and lookups scan again.
    if (!index_.empty()) rebuildIndex();
}

void ValueDictionary::rebuildIndex() {
    index_.clear();
    if (entries_.size() <= kIndexFrom) return;
    index_.reserve(entries_.size());
    for (std::size_t i = 0; i < entries_.size(); ++i) index_.emplace(entries_[i].first, i);
}

std::vector<std::string> ValueDictionary::allKeys() const {
    std::vector<std::string> keys;
    keys.reserve(entries_.size());
    for (const Entry& e : entries_) keys.push_back(e.first);
    return keys;
}

bool operator==(const ValueDictionary& a, const ValueDictionary& b) {
    if (a.count() != b.count()) return false;
    for (const auto& [key, value] : a) {
        // With equal counts and unique keys, finding each key of a in b is enough to show that the
        // key sets match. containsKey() is needed because a missing key answers null: {x: null}
        // would otherwise equal {y: null}.
        if (!b.containsKey(key) || !(b.objectForKey(key) == value)) return false;
    }
    return true;
}
