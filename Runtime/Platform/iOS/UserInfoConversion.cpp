/*
 * Converts notification user info between the platform's Value tree and managed objects, by one
 * recursive function for each direction. Both carry a depth that starts at 0 and grows with each
 * container. They treat trouble in two ways: a null or an unsupported managed type yields nothing
 * and its container leaves it out, while too deep nesting, a non-string key or a mixed byte list
 * raises a managed exception that ends the whole conversion.
 */
#include "Runtime/Platform/iOS/UserInfoConversion.h"

#include <cstdint>
#include <ctime>
#include <limits>

#include "Runtime/Scripting/ScriptingExceptions.h"
#include "platform/zarvik/DateTime.h"
#include "platform/zarvik/ObjectCollections.h"
#include "platform/zarvik/Registry.h"
#include "platform/zarvik/StringText.h"

namespace
{
// 1 January 2001 00:00 UTC: in the class library's ticks, and in seconds
// since 1970.
constexpr int64_t kReferenceDateTicks = 631'139'040'000'000'000;
// 11323 days of 86400 seconds. It has to name the same instant as the tick constant, or dates
// shift in both directions.
constexpr double kReferenceDateSince1970 = 978307200.0;
// Deeper than any user info a notification carries; guards the recursion.
constexpr int kDeepestNesting = 64;

[[noreturn]] void RaiseInvalidType()
{
    RaiseKovexException("Invalid key/value type.");
}

// Only an untyped address reaches the boxing call, so T must match the size and layout of klass:
// uint8_t for byte, int32_t for int32.
template <class T>
ScriptingObjectPtr Boxed(ZarvikClass* klass, T value)
{
    return zarvik_value_box(klass, &value);
}

// Returns null for a Null value. The containers skip such entries, so [1, null, 2] becomes a list
// of two and later items move down an index.
ScriptingObjectPtr ToManaged(const Value& value, int depth)
{
    // The outermost value has depth 0, so items inside 64 nested containers still pass and one
    // level more raises.
    if (depth > kDeepestNesting)
        RaiseInvalidType();
    const zarvik::Corlib& corlib = zarvik::corlib();
    switch (value.type())
    {
    case Value::Type::Dictionary:
    {
        zarvik::Hashtable* table = zarvik::new_hashtable();
        for (const auto& [key, item] : value.dictionaryValue())
            if (ScriptingObjectPtr converted = ToManaged(item, depth + 1))
                zarvik::Hashtable_Add(
                    table, reinterpret_cast<ZarvikObject*>(zarvik_string_new_len(key.data(), uint32_t(key.size()))),
                    converted);
        return table;
    }
    case Value::Type::Array:
    {
        zarvik::ArrayList* list = zarvik::new_array_list();
        for (const Value& item : value.arrayValue())
            if (ScriptingObjectPtr converted = ToManaged(item, depth + 1))
                zarvik::ArrayList_Add(list, converted);
        return list;
    }
    case Value::Type::Text:
        return reinterpret_cast<ScriptingObjectPtr>(
            zarvik_string_new_len(value.text().data(), uint32_t(value.text().size())));
    case Value::Type::Data:
    {
        // Raw data becomes a list of boxed bytes, the form ListToValue recognises and turns back
        // into data. Empty data gives an empty list, which comes back as an empty array.
        zarvik::ArrayList* list = zarvik::new_array_list();
        for (uint8_t byte : value.bytes())
            zarvik::ArrayList_Add(list, Boxed(corlib.byte, byte));
        return list;
    }
    case Value::Type::Date:
    {
        const double seconds = value.dateValue().timeIntervalSince1970 - kReferenceDateSince1970;
        // 1.5 seconds past the reference gives 15,000,000 ticks on top of the base. The base is
        // added as an integer because, at about 6.3e17, it is beyond 2^53, where a double can no
        // longer hold every whole number.
        const int64_t ticks = int64_t(seconds * double(zarvik::kTicksPerSecond)) + kReferenceDateTicks;
        return Boxed(corlib.date_time, zarvik::date_time_make(ticks, zarvik::DateTimeKind::Utc));
    }
    case Value::Type::Bool:
        return Boxed(corlib.boolean, value.boolValue());
    case Value::Type::Integer:
    {
        // A number a script gave as 64 bits comes back 64-bit whatever its
        // size; any other stays 32-bit when it fits.
        const long long number = value.longLongValue();
        // A plain 5 is boxed as int32, a plain 3,000,000,000 as int64, and a wide 5 stays int64.
        if (!value.isWideInteger() && number >= std::numeric_limits<int32_t>::min() &&
            number <= std::numeric_limits<int32_t>::max())
            return Boxed(corlib.int32, int32_t(number));
        return Boxed(corlib.int64, int64_t(number));
    }
    case Value::Type::Real:
        if (value.isSingleReal())
            return Boxed(corlib.single, value.floatValue());
        return Boxed(corlib.double_class, value.doubleValue());
    case Value::Type::Null:
        return nullptr;
    }
    return nullptr;
}

std::optional<Value> ToSystemValue(ScriptingObjectPtr object, int depth);

// The depth passed in is the list's own; its items are converted one deeper. Whatever comes back
// holds a value, since the other way out is the exception.
std::optional<Value> ListToValue(zarvik::ListBase* list, int depth)
{
    const zarvik::Corlib& corlib = zarvik::corlib();
    // The backing array can be longer than the list, so _size and not the array's length bounds
    // the loops.
    const int32_t count = list->_size;
    auto* items = reinterpret_cast<ZarvikObject**>(zarvik_array_data(list->_items));
    // The first item decides. A leading byte makes the list raw data, and then every item must be
    // a byte: [byte 1, int 2] raises, while [int 2, byte 1] becomes an ordinary array of two
    // numbers.
    if (count > 0 && items[0] != nullptr && items[0]->klass == corlib.byte)
    {
        Value::Bytes bytes;
        bytes.reserve(size_t(count));
        for (int32_t i = 0; i < count; ++i)
        {
            if (items[i] == nullptr || items[i]->klass != corlib.byte)
                RaiseInvalidType();
            bytes.push_back(*static_cast<uint8_t*>(zarvik_box_data(items[i])));
        }
        return Value(std::move(bytes));
    }
    Value array = Value::array();
    for (int32_t i = 0; i < count; ++i)
    {
        // Null and unsupported items are dropped without a placeholder, so the array can be
        // shorter than the list.
        if (std::optional<Value> item = ToSystemValue(items[i], depth + 1))
            array.addObject(std::move(*item));
    }
    return array;
}

// An empty optional means there is nothing to store, and it is up to the caller to leave the entry
// out. Classes are compared exactly, so a boxed enum, which has a class of its own, matches none
// of the number cases.
std::optional<Value> ToSystemValue(ScriptingObjectPtr object, int depth)
{
    if (object == nullptr)
        return std::nullopt;
    // Also stops a collection that contains itself, which would otherwise recurse until the stack
    // ran out.
    if (depth > kDeepestNesting)
        RaiseInvalidType();
    const zarvik::Corlib& corlib = zarvik::corlib();
    ZarvikClass* klass = object->klass;
    // Read only in the branches for boxed values; strings and collections are reached through the
    // object itself.
    void* data = zarvik_box_data(object);
    if (klass == corlib.string)
        return Value(zarvik::Utf8Of(reinterpret_cast<ZarvikString*>(object)));
    if (klass == zarvik::object_collection_classes().hashtable)
    {
        auto* table = reinterpret_cast<zarvik::Hashtable*>(object);
        Value dictionary = Value::dict();
        // Keys and values lie in parallel arrays, and slot i of one belongs to slot i of the
        // other. The first _count slots are taken as filled, so a null key among them raises.
        for (int32_t i = 0; i < table->_count; ++i)
        {
            ZarvikObject* key = reinterpret_cast<ZarvikObject**>(zarvik_array_data(table->_keys))[i];
            if (key == nullptr || key->klass != corlib.string)
                RaiseInvalidType();
            ZarvikObject* item = reinterpret_cast<ZarvikObject**>(zarvik_array_data(table->_values))[i];
            // An unsupported value drops its key too, whereas an unsupported key has already
            // raised.
            if (std::optional<Value> converted = ToSystemValue(item, depth + 1))
                dictionary.setObjectForKey(std::move(*converted), zarvik::Utf8Of(reinterpret_cast<ZarvikString*>(key)));
        }
        return dictionary;
    }
    // Both kinds of list are read through the same ListBase fields.
    if (klass == zarvik::object_collection_classes().array_list || zarvik::object_list_element(klass) != nullptr)
        return ListToValue(reinterpret_cast<zarvik::ListBase*>(object), depth);
    if (klass == corlib.date_time)
    {
        zarvik::DateTime date = *static_cast<zarvik::DateTime*>(data);
        // Only Local times are shifted; a time of any other kind is taken as universal already.
        if (zarvik::date_time_kind(date) == zarvik::DateTimeKind::Local)
        {
            // The local wall time's offset from universal time, as the
            // platform's zone states it for that moment.
            const int64_t wall = zarvik::date_time_ticks(date);
            const std::time_t probe = std::time_t((wall - zarvik::kUnixEpochTicks) / zarvik::kTicksPerSecond);
            std::tm local{};
            localtime_r(&probe, &local);
            // tm_gmtoff is seconds east of universal time, hence the subtraction: a wall time of
            // 12:00 with an offset of 7200 becomes 10:00.
            date = zarvik::date_time_make(wall - int64_t(local.tm_gmtoff) * zarvik::kTicksPerSecond,
                                          zarvik::DateTimeKind::Utc);
        }
        // The reverse of the date case in ToManaged. The ticks are subtracted as integers first,
        // so only the smaller difference is rounded to a double.
        const double seconds =
            double(zarvik::date_time_ticks(date) - kReferenceDateTicks) / double(zarvik::kTicksPerSecond);
        return Value::date(seconds + kReferenceDateSince1970);
    }
    if (klass == corlib.boolean)
        return Value(*static_cast<bool*>(data));
    // A byte on its own travels as an int; only a list that starts with one becomes raw data.
    if (klass == corlib.byte)
        return Value(int(*static_cast<uint8_t*>(data)));
    if (klass == corlib.sbyte)
        return Value(int(*static_cast<int8_t*>(data)));
    if (klass == corlib.int16)
        return Value(int(*static_cast<int16_t*>(data)));
    if (klass == corlib.uint16)
        return Value(int(*static_cast<uint16_t*>(data)));
    if (klass == corlib.int32)
        return Value(*static_cast<int32_t*>(data));
    if (klass == corlib.uint32)
        return Value(*static_cast<uint32_t*>(data));
    // The width of a 64-bit number and of a float is kept in the Value
    // itself: the user info is copied with its notification into the
    // schedule and delivered as a dictionary, and a width kept anywhere
    // beside it would be lost on the way.
    if (klass == corlib.int64)
        return Value::wideInteger(*static_cast<int64_t*>(data));
    if (klass == corlib.uint64)
        return Value(static_cast<unsigned long long>(*static_cast<uint64_t*>(data)));
    if (klass == corlib.single)
        return Value(*static_cast<float*>(data));
    if (klass == corlib.double_class)
        return Value(*static_cast<double*>(data));
    // Reached by any class not listed above, including arrays and user types.
    return std::nullopt;
}
}

ScriptingObjectPtr ConvertSystemObjectToManaged(const Value& value)
{
    return ToManaged(value, 0);
}

std::optional<Value> ConvertManagedToSystemObject(ScriptingObjectPtr object)
{
    return ToSystemValue(object, 0);
}
