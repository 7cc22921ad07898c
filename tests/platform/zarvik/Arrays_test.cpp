// Arrays: bounds and store checks raise the managed exceptions, lengths are
// checked before memory is taken.
#include "tests/platform/zarvik/TestImage.h"

#include "platform/zarvik/ManagedCode.h"
#include "platform/zarvik/Registry.h"

namespace {

using ArraysTest = ZarvikTest;

// Runs the body and gives the class of the managed exception that leaves it, or null when it
// returns normally, so a null in the tables below means that nothing was raised. Only
// ManagedException is caught; another C++ exception goes on to the test framework.
ZarvikClass* arrays_raised(const std::function<void()>& body) {
    try {
        body();
    } catch (const zarvik::ManagedException& e) {
        return e.exception()->header.klass;
    }
    return nullptr;
}

TEST_F(ArraysTest, IndexOutsideTheLengthRaises) {
    ZarvikArray* a = zarvik_array_new(zarvik::corlib().int32, 3);
    const zarvik::Corlib& c = zarvik::corlib();
    struct Case {
        // The index is 64 bits wide on purpose: the low 32 bits of INT64_MIN are all zero, so an
        // access that narrowed the index before checking it would take that row for index 0 and
        // raise nothing.
        int64_t index;
        ZarvikClass* raised;
    } cases[] = {{-1, c.index_out_of_range},
                 {3, c.index_out_of_range},
                 {INT64_MIN, c.index_out_of_range},
                 {0, nullptr},
                 {2, nullptr}};
    // With a length of 3, the rows 0 and 2 are the two ends of the valid range and 3 is the first
    // index past it.
    for (const Case& k : cases)
        EXPECT_EQ(arrays_raised([&] { zarvik::ArrayAt<int32_t>(a, k.index) = 5; }), k.raised) << k.index;
    EXPECT_EQ(arrays_raised([] { zarvik::ArrayAt<int32_t>(nullptr, 0); }), c.null_reference);
}

TEST_F(ArraysTest, StoringAReferenceChecksTheElementClass) {
    const TestImage& t = test_image();
    ZarvikArray* counters = zarvik_array_new(t.counter, 2);
    EXPECT_EQ(arrays_raised([&] { zarvik::ArrayStore(counters, 0, zarvik_object_new(t.special)); }), nullptr);
    EXPECT_EQ(arrays_raised([&] { zarvik::ArrayStore(counters, 1, nullptr); }), nullptr);
    // A string is no counter, so the store must raise, although the same slot has just accepted
    // null.
    EXPECT_EQ(arrays_raised([&] { zarvik::ArrayStore(counters, 1, &zarvik_string_new("no")->header); }),
              zarvik::corlib().array_type_mismatch);
    // A special counter's array is a counter array, not the other way round.
    EXPECT_TRUE(
        zarvik_class_is_assignable_from(zarvik_array_class_get(t.counter, 1), zarvik_array_class_get(t.special, 1)));
    EXPECT_FALSE(
        zarvik_class_is_assignable_from(zarvik_array_class_get(t.special, 1), zarvik_array_class_get(t.counter, 1)));
}

TEST_F(ArraysTest, LengthsThatCannotBeDescribedRaiseOverflow) {
    ZarvikClass* ints = zarvik_array_class_get(zarvik::corlib().int32, 1);
    // The cast comes before the shift because a plain int cannot be shifted by 40. That many
    // four-byte elements would need 4 TiB, so the length has to be refused before any allocation
    // is tried.
    for (intptr_t length : {intptr_t{-1}, intptr_t{1} << 40}) {
        // Declared outside the try so that a call that raises nothing leaves it null and stops at
        // the assertion below.
        ZarvikException* exception = nullptr;
        try {
            zarvik_array_new_specific(ints, length);
        } catch (const zarvik::ManagedException& e) {
            exception = e.exception();
        }
        ASSERT_NE(exception, nullptr) << length;
        EXPECT_EQ(exception->header.klass, zarvik::corlib().overflow);
        char* message = zarvik_string_to_utf8(exception->message);
        EXPECT_STREQ(message, "Arithmetic operation resulted in an overflow.");
        zarvik_free_utf8(message);
    }
    // Zero is a valid length and gives a real, empty array.
    EXPECT_EQ(zarvik_array_length(zarvik_array_new_specific(ints, 0)), 0u);
}

}  // namespace
