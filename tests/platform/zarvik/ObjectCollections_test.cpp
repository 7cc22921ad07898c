// The class library's ArrayList, Hashtable and List<T> of a reference
// class: keys compared as the default comparer does (strings by their
// units, boxed values by value, other objects by identity), the order of
// first insertion, the errors of bad keys and of a table changed while it is
// enumerated, and lists growing past their first capacity.
#include "tests/platform/zarvik/TestImage.h"

#include "platform/zarvik/ObjectCollections.h"
#include "platform/zarvik/Registry.h"
#include "platform/zarvik/StringText.h"

#include <functional>
#include <string>
#include <vector>

namespace {

using ObjectCollectionsTest = ZarvikTest;

// Makes a new string object on each call, so two calls with the same text give different objects
// with equal units. The lookups below depend on that: they can only succeed if the table compares
// text and not addresses.
ZarvikObject* Text(const char* utf8) { return reinterpret_cast<ZarvikObject*>(zarvik_string_new(utf8)); }
// Makes a new box on each call, so a lookup with Int(13) never passes the object that was stored.
ZarvikObject* Int(int32_t value) { return zarvik_value_box(zarvik::corlib().int32, &value); }

// "Class: message" of what the call raised, empty when it returned.
std::string Raised(const std::function<void()>& call) {
    try {
        // Only a ManagedException is turned into text. Any other C++ exception leaves this
        // function and fails the test through the test framework.
        call();
    } catch (const zarvik::ManagedException& e) {
        // The class name comes without its namespace, so the expected texts start with
        // "ArgumentException" and not "System.ArgumentException".
        return std::string(zarvik_class_get_name(e.exception()->header.klass)) + ": " +
               zarvik::Utf8Of(e.exception()->message);
    }
    return "";
}

TEST_F(ObjectCollectionsTest, ATableFindsEqualKeysAndKeepsTheOrderOfFirstInsertion) {
    zarvik::Hashtable* table = zarvik::new_hashtable();
    ZarvikObject* identity = zarvik_object_new(zarvik::corlib().object);
    // More than the first capacity, so the table grows and rehashes.
    for (int32_t i = 0; i < 20; ++i) zarvik::Hashtable_Add(table, Int(i), Int(i * 10));
    // The twenty numbers hold places 0 to 19, so this key takes place 20 and the plain object
    // below takes 21. The checks at the end of the test rely on these places.
    zarvik::Hashtable_Add(table, Text("name"), Text("first"));
    zarvik::Hashtable_Add(table, identity, Text("object"));
    EXPECT_EQ(zarvik::Hashtable_get_Count(table), 22);
    // Key 13 was added with 13 * 10, hence 130.
    EXPECT_EQ(*static_cast<int32_t*>(zarvik_object_unbox(zarvik::Hashtable_get_Item(table, Int(13)))), 130)
        << "another box of the same value";
    EXPECT_EQ(zarvik::Utf8Of(reinterpret_cast<ZarvikString*>(zarvik::Hashtable_get_Item(table, Text("name")))), "first")
        << "another string of the same text";
    EXPECT_TRUE(zarvik::Hashtable_ContainsKey(table, identity));
    // An object of the same class as the stored key, yet not found: plain objects match by
    // identity alone.
    EXPECT_FALSE(zarvik::Hashtable_ContainsKey(table, zarvik_object_new(zarvik::corlib().object)));
    // A missing key gives null and raises nothing, unlike a null key, which the next test shows to
    // be an error.
    EXPECT_EQ(zarvik::Hashtable_get_Item(table, Text("missing")), nullptr);
    int64_t big = 13;
    EXPECT_FALSE(zarvik::Hashtable_ContainsKey(table, zarvik_value_box(zarvik::corlib().int64, &big)))
        << "a value of another type is another key";

    // Key 0 is already present, so this replaces its value: the count stays 22 and the key stays
    // at the front of the enumeration.
    zarvik::Hashtable_set_Item(table, Int(0), Text("replaced"));
    std::vector<ZarvikObject*> keys;
    // The enumerator starts before the first entry, so MoveNext has to succeed before each
    // get_Key.
    for (zarvik::HashtableEnumerator* e = zarvik::Hashtable_GetEnumerator(table);
         zarvik::HashtableEnumerator_MoveNext(e);)
        keys.push_back(zarvik::HashtableEnumerator_get_Key(e));
    // Stops the test on a wrong size, since the lines below index up to place 21.
    ASSERT_EQ(keys.size(), 22u);
    EXPECT_EQ(*static_cast<int32_t*>(zarvik_object_unbox(keys[0])), 0) << "setting a key keeps its place";
    EXPECT_EQ(keys[21], identity);
}

TEST_F(ObjectCollectionsTest, BadKeysAndChangesDuringEnumerationRaise) {
    zarvik::Hashtable* table = zarvik::new_hashtable();
    zarvik::Hashtable_Add(table, Text("a"), Int(1));
    // The second "a" is a separate string object, so the table refuses it for its text. The
    // message quotes the stored key first and then the new one.
    EXPECT_EQ(Raised([&] { zarvik::Hashtable_Add(table, Text("a"), Int(2)); }),
              "ArgumentException: Item has already been added. Key in dictionary: 'a'  Key being added: 'a'");
    EXPECT_EQ(Raised([&] { zarvik::Hashtable_Add(table, nullptr, Int(2)); }), "ArgumentNullException: key");
    EXPECT_EQ(Raised([&] { zarvik::Hashtable_get_Item(table, nullptr); }), "ArgumentNullException: key");

    zarvik::HashtableEnumerator* e = zarvik::Hashtable_GetEnumerator(table);
    EXPECT_EQ(Raised([&] { zarvik::HashtableEnumerator_get_Key(e); }),
              "InvalidOperationException: Enumeration has either not started or has already finished.");
    // The enumerator must stand on an entry before the table is changed, so that the later error
    // can come only from the change and not from an enumeration that has not started.
    ASSERT_TRUE(zarvik::HashtableEnumerator_MoveNext(e));
    // Setting a key that is absent inserts it, which counts as a change to the table just as Add
    // would.
    zarvik::Hashtable_set_Item(table, Text("b"), Int(3));
    EXPECT_EQ(Raised([&] { zarvik::HashtableEnumerator_MoveNext(e); }),
              "InvalidOperationException: Collection was modified; enumeration operation may not execute.");
}

TEST_F(ObjectCollectionsTest, ListsGrowKeepTheirItemsAndRefuseIndexesPastTheirEnd) {
    zarvik::ArrayList* list = zarvik::new_array_list();
    // Add returns the index the item was given, here 0 to 8 in turn.
    for (int32_t i = 0; i < 9; ++i) EXPECT_EQ(zarvik::ArrayList_Add(list, Int(i)), i);
    // Null is an ordinary item in a list: it takes index 9 and raises the count to 10, so reading
    // index 9 gives null without an error.
    zarvik::ArrayList_Add(list, nullptr);
    EXPECT_EQ(zarvik::ArrayList_get_Count(list), 10);
    EXPECT_EQ(*static_cast<int32_t*>(zarvik_object_unbox(zarvik::ArrayList_get_Item(list, 8))), 8);
    EXPECT_EQ(zarvik::ArrayList_get_Item(list, 9), nullptr);
    // With ten items the last good index is 9, so an index equal to the count is the first one
    // refused.
    EXPECT_EQ(Raised([&] { zarvik::ArrayList_get_Item(list, 10); }),
              "ArgumentOutOfRangeException: Index was out of range. Must be non-negative and less than the size of "
              "the collection.");
    // rfind with position 0 matches only at the start, so this checks the class of the error and
    // leaves its message open.
    EXPECT_EQ(Raised([&] { zarvik::ArrayList_get_Item(list, -1); }).rfind("ArgumentOutOfRangeException", 0), 0u);
    zarvik::ArrayList_Clear(list);
    EXPECT_EQ(zarvik::ArrayList_get_Count(list), 0);

    // List<string> made for an element class: its array has that class, and
    // an object of another class is refused by the array's store check.
    ZarvikClass* strings = zarvik::object_list_class(zarvik::corlib().string);
    EXPECT_EQ(zarvik::object_list_class(zarvik::corlib().string), strings) << "one instantiation per element";
    EXPECT_EQ(zarvik::object_list_element(strings), zarvik::corlib().string);
    // ArrayList is not an instantiation for an element class, so it has no element to report.
    EXPECT_EQ(zarvik::object_list_element(zarvik::object_collection_classes().array_list), nullptr);
    auto* typed = reinterpret_cast<zarvik::ListBase*>(zarvik_object_new(strings));
    // The object is allocated by class and its constructor is then called by hand, before the
    // first Add.
    zarvik::ObjectList_ctor(typed);
    zarvik::ObjectList_Add(typed, Text("one"));
    // The refused store must leave the list as it was: the count checked next is still 1, for
    // "one" alone.
    EXPECT_EQ(Raised([&] { zarvik::ObjectList_Add(typed, Int(2)); }).rfind("ArrayTypeMismatchException", 0), 0u);
    EXPECT_EQ(zarvik::ObjectList_get_Count(typed), 1);
}

}  // namespace
