/*
 * Exercises dynamic_array through its growth, its storage and its handling of elements. Capacity
 * and data pointer are compared before and after an operation to tell whether storage was
 * reallocated, and the memory manager is asked which allocator owns a block and how large it is.
 * Plain integers and bytes cover the layout and growth arithmetic, while EngineString elements
 * cover types that need real construction, moves and destruction. Other cases use borrowed
 * storage, arguments that refer into the array itself, and a reserve whose byte count overflows.
 */
#include "Runtime/Core/Containers/dynamic_array.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "ContainerTestSupport.h"
#include "Runtime/Core/Strings/EngineString.h"
#include "tests/support/Log/LogCapture.h"

TEST(dynamic_array, HasTheSharedLayout)
{
    // Mirrors the expected member order. The size check alone would miss two swapped members, so
    // the bytes of a live array are also copied out and compared field by field.
    struct Layout
    {
        void* data;
        int32_t label;
        uint64_t size;
        uint64_t capacity;
    };
    static_assert(sizeof(dynamic_array<int>) == sizeof(Layout));
    dynamic_array<int> array(MemLabel::Physics);
    array.push_back(7);
    Layout raw;
    memcpy(&raw, &array, sizeof(raw));
    EXPECT_EQ(raw.data, array.data());
    EXPECT_EQ(raw.label, MemLabelNumber(MemLabel::Physics));
    EXPECT_EQ(raw.size, 1u);
    EXPECT_EQ(raw.capacity, 1u);
}

TEST(dynamic_array, DoublesItsCapacityFromOne)
{
    dynamic_array<uint32_t> array(MemLabel::BaseObject);
    EXPECT_EQ(array.capacity(), 0u);
    EXPECT_EQ(array.data(), nullptr);
    // Capacity after each push: the fifth element no longer fits in 4 and brings 8, the ninth no
    // longer fits in 8 and brings 16.
    const size_t expected[] = {1, 2, 4, 4, 8, 8, 8, 8, 16};
    for (uint32_t i = 0; i < 9; ++i)
    {
        array.push_back(i * 3);
        EXPECT_EQ(array.capacity(), expected[i]) << i;
        // The block must hold just capacity times element size, so 16 elements of four bytes take
        // 64 bytes with no hidden header or slack.
        EXPECT_EQ(BlockSizeOf(array.data()), expected[i] * sizeof(uint32_t));
    }
    // Storage comes from the array's label.
    EXPECT_EQ(OwnerOf(array.data()), "ALLOC_GAMEOBJECT");
    EXPECT_EQ(array.get_memory_label(), MemLabel::BaseObject);
    for (uint32_t i = 0; i < 9; ++i)
        EXPECT_EQ(array[i], i * 3);
}

TEST(dynamic_array, GrowsGeometricallyWhenResizedInSteps)
{
    // Appending by resize, one step at a time, reallocates the storage only
    // as often as doubling would: 17 times for 100,000 elements, not 100,000.
    struct Case
    {
        const char* name;
        size_t step;
    };
    const Case cases[] = {{"one element", 1}, {"seven elements", 7}, {"a sub-block of 100", 100}};
    constexpr size_t kElements = 100000;
    for (const Case& c : cases)
    {
        for (bool initialized : {true, false})
        {
            SCOPED_TRACE(std::string(c.name) + (initialized ? " initialized" : " uninitialized"));
            dynamic_array<uint8_t> bytes(MemLabel::Default);
            size_t reallocations = 0;
            // The size grows by one step per turn, and a changed capacity is counted as one
            // reallocation.
            for (size_t size = c.step; size <= kElements; size += c.step)
            {
                const size_t capacity = bytes.capacity();
                ASSERT_TRUE(initialized ? bytes.resize_initialized(size, 1) : bytes.resize_uninitialized(size));
                reallocations += bytes.capacity() != capacity;
            }
            // Steps of one are the worst case: the first allocation plus 17 doublings, from 1 up
            // to 131072, make 18. Steps of 7 start at 7 and need fewer.
            EXPECT_LE(reallocations, 18u);
            // Holds because growth takes the larger of the doubled capacity and the requested
            // size, and doubling happens only when the old capacity was too small.
            EXPECT_LE(bytes.capacity(), 2 * bytes.size());
            EXPECT_EQ(BlockSizeOf(bytes.data()), bytes.capacity());
        }
    }
}

TEST(dynamic_array, ReservesExactlyWhatItIsAsked)
{
    dynamic_array<uint32_t> array(MemLabel::Default);
    ASSERT_TRUE(array.reserve(5));
    EXPECT_EQ(array.capacity(), 5u);
    array.push_back(1);
    // An explicit reserve does not double: capacity goes from 5 to 6, not to 10.
    ASSERT_TRUE(array.reserve(6));
    EXPECT_EQ(array.capacity(), 6u);
    // A first resize past the doubled capacity takes just what it asks.
    ASSERT_TRUE(array.resize_initialized(100));
    EXPECT_EQ(array.capacity(), 100u);
    // One element past a full capacity of 100 falls below the doubled size, so here doubling
    // decides and gives 200.
    ASSERT_TRUE(array.resize_initialized(101));
    EXPECT_EQ(array.capacity(), 200u);
    dynamic_array<uint32_t> sized(300, 7u, MemLabel::Default);
    EXPECT_EQ(sized.capacity(), 300u);
}

TEST(dynamic_array, CopiesBorrowedStorageOutWhenItGrows)
{
    uint32_t borrowed[3] = {10, 20, 30};
    dynamic_array<uint32_t> array(MemLabel::Texture);
    // The range is half open, and its length becomes both size and capacity, so the very next push
    // has to leave the borrowed memory.
    array.assign_external(borrowed, borrowed + 3);
    EXPECT_FALSE(array.owns_data());
    EXPECT_EQ(array.size(), 3u);
    EXPECT_EQ(array.capacity(), 3u);
    array[1] = 21; // borrowed storage is used in place
    EXPECT_EQ(borrowed[1], 21u);

    // Growth doubles 3 to 6 and copies into a block under the array's own label, Texture. From
    // here on writes no longer reach the borrowed array.
    array.push_back(40);
    EXPECT_TRUE(array.owns_data());
    EXPECT_NE(array.data(), borrowed);
    EXPECT_EQ(array.capacity(), 6u);
    EXPECT_EQ(OwnerOf(array.data()), "ALLOC_GFX");
    const uint32_t expected[] = {10, 21, 30, 40};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(array[i], expected[i]);
    array[0] = 99;
    EXPECT_EQ(borrowed[0], 10u); // left untouched
    EXPECT_EQ(borrowed[2], 30u);

    // Reserving past borrowed storage also moves out; within it nothing happens.
    uint32_t other[8] = {};
    dynamic_array<uint32_t> reserved;
    reserved.assign_external(other, other + 8);
    EXPECT_TRUE(reserved.reserve(8));
    EXPECT_EQ(reserved.data(), other);
    EXPECT_TRUE(reserved.reserve(9));
    EXPECT_EQ(reserved.capacity(), 9u);
    EXPECT_TRUE(reserved.owns_data());
}

TEST(dynamic_array, MovesElementsThatAreNotPlainBytes)
{
    dynamic_array<EngineString> names(MemLabel::Default);
    for (int i = 0; i < 20; ++i)
        names.push_back(EngineString(("a name longer than inline storage " + std::to_string(i)).c_str()));
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(names[i], ("a name longer than inline storage " + std::to_string(i)).c_str());
    // Removes indices 2 to 4, so the text numbered 5 slides down to index 2 and 17 elements
    // remain.
    names.erase(names.begin() + 2, names.begin() + 5);
    EXPECT_EQ(names.size(), 17u);
    EXPECT_EQ(names[2], "a name longer than inline storage 5");
    // Inserting at the front shifts each element up by one, which moves the text numbered 5 from
    // index 2 to 3.
    names.insert(names.begin(), EngineString("first"));
    EXPECT_EQ(names[0], "first");
    EXPECT_EQ(names[3], "a name longer than inline storage 5");

    dynamic_array<EngineString> copy(names);
    EXPECT_EQ(copy.size(), names.size());
    EXPECT_EQ(copy.back(), names.back());
    dynamic_array<EngineString> moved(std::move(copy));
    EXPECT_EQ(moved.size(), 18u);
    EXPECT_TRUE(copy.empty());
    // Shrinking keeps the front: "first" at index 0 and the text numbered 0 at index 1.
    moved.resize_initialized(2);
    EXPECT_EQ(moved[1], "a name longer than inline storage 0");
}

TEST(dynamic_array, PushesACopyOfItsOwnElementWhileGrowing)
{
    dynamic_array<uint64_t> array;
    array.push_back(5);
    array.push_back(6);
    array.push_back(array[0]); // grows from 2 to 4 while reading element 0
    // The fourth element fits in the capacity of 4, so this push copies from the array without
    // growing it.
    array.push_back(array[2]);
    EXPECT_EQ(array[2], 5u);
    EXPECT_EQ(array[3], 5u);
}

TEST(dynamic_array, ResizesWithCopiesOfItsOwnElementWhileGrowing)
{
    dynamic_array<uint64_t> numbers;
    numbers.push_back(5);
    numbers.push_back(6);
    ASSERT_TRUE(numbers.resize_initialized(40, numbers[1])); // grows while reading element 1
    for (size_t i = 2; i < 40; ++i)
        ASSERT_EQ(numbers[i], 6u) << i;

    dynamic_array<EngineString> names(MemLabel::Default);
    names.push_back(EngineString("a name longer than inline storage"));
    // The fill value is a string inside the old block. It has to be copied before that block's
    // elements are moved out or destroyed, or the new elements would be built from a dead or
    // emptied string.
    ASSERT_TRUE(names.resize_initialized(9, names[0]));
    for (size_t i = 0; i < 9; ++i)
        EXPECT_EQ(names[i], "a name longer than inline storage") << i;
}

TEST(dynamic_array, FillsTheBytesItGrowsByAndKeepsTheRest)
{
    // Growing in steps of odd lengths with changing values: every new byte
    // takes its step's value, none before it changes.
    dynamic_array<uint8_t> bytes(MemLabel::Default);
    std::string expected;
    // The steps run 1, 38, 75 and so on up to 297. Values are the step cut to a byte, so 260 fills
    // with 4 and 297 with 41.
    for (size_t step = 1; step < 300; step += 37)
    {
        const uint8_t value = uint8_t(step);
        ASSERT_TRUE(bytes.resize_initialized(bytes.size() + step, value));
        expected.append(step, char(value));
    }
    ASSERT_TRUE(bytes.resize_initialized(5)); // shrinking keeps the front
    expected.resize(5);
    // Positions 5 to 7 held 38 before the shrink, so finding 0 there shows that regrown bytes are
    // filled again.
    ASSERT_TRUE(bytes.resize_initialized(8, 0));
    expected.append(3, '\0');
    ASSERT_EQ(bytes.size(), expected.size());
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size()), expected);
}

TEST(dynamic_array, RefusesAnOverflowingReserveAndStaysAsItWas)
{
    dynamic_array<uint64_t> array;
    array.push_back(1);
    LogCapture log;
    // A quarter of SIZE_MAX elements at eight bytes each is about twice what size_t can hold, so
    // the byte count would wrap to a wrong size if it went unchecked.
    EXPECT_FALSE(array.reserve(SIZE_MAX / 4));
    EXPECT_EQ(log.Count("Overflow in memory allocator"), 1u);
    EXPECT_EQ(array.size(), 1u);
    EXPECT_EQ(array.capacity(), 1u);
    EXPECT_EQ(array[0], 1u);
    // A refused reserve must leave the array usable, so an ordinary growth still succeeds
    // afterwards.
    EXPECT_TRUE(array.resize_uninitialized(100));
    EXPECT_EQ(array.size(), 100u);
}
