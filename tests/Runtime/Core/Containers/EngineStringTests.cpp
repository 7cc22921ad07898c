/*
 * Checks where EngineString keeps its text, how it refuses bad lengths and positions, and that its
 * edits give the results of the standard string. Storage is judged from outside, by asking the
 * memory manager for the owner and size of the block behind data(). Refusals are judged by the
 * number of logged messages together with the text being unchanged. TempString goes through the
 * same storage checks under a temporary label.
 */
#include "Runtime/Core/Strings/EngineString.h"

#include <gtest/gtest.h>

#include <string>
#include <unordered_set>

#include "ContainerTestSupport.h"
#include "tests/support/Log/LogCapture.h"

TEST(EngineString, KeepsShortTextsInlineAndRoundsStorageToSixteen)
{
    struct Case
    {
        size_t length;
        bool inlined;
        size_t storage; // bytes of heap storage; 0 when inline
    };
    // Up to 22 characters stay inline. Beyond that, length plus the terminator is rounded up to a
    // multiple of 16: 31 needs 32 bytes and gets 32, while 32 needs 33 and gets 48.
    for (const Case& c :
         {Case{0, true, 0}, Case{1, true, 0}, Case{22, true, 0}, Case{23, false, 32}, Case{31, false, 32},
          Case{32, false, 48}, Case{47, false, 48}, Case{48, false, 64}, Case{100, false, 112}})
    {
        const std::string text(c.length, 'x');
        EngineString string(text.c_str(), text.size());
        EXPECT_EQ(string.size(), c.length);
        EXPECT_EQ(string.is_inline(), c.inlined) << c.length;
        EXPECT_STREQ(string.c_str(), text.c_str());
        if (c.inlined)
        {
            EXPECT_EQ(string.capacity(), 22u);
            EXPECT_EQ(OwnerOf(string.data()), "none");
        }
        else
        {
            // One byte of the block is kept for the terminator, so 48 bytes give a capacity of 47.
            EXPECT_EQ(string.capacity(), c.storage - 1) << c.length;
            EXPECT_EQ(BlockSizeOf(string.data()), c.storage) << c.length;
            EXPECT_EQ(OwnerOf(string.data()), "ALLOC_DEFAULT"); // label String
        }
    }
}

TEST(EngineString, TempStringStorageIsTemporaryMemory)
{
    TempString text("a temporary text longer than twenty-two characters");
    EXPECT_EQ(text.get_memory_label(), MemLabel::TempAlloc);
    EXPECT_EQ(OwnerOf(text.data()), "ALLOC_TEMP_THREAD");
    // The text has 50 characters, so 51 bytes with the terminator round up to 64.
    EXPECT_EQ(BlockSizeOf(text.data()), 64u);
    // Building from a view copies the characters under the new string's own label, so the copy
    // does not depend on temporary memory.
    EngineString kept(text.view());
    EXPECT_EQ(kept, text);
    EXPECT_EQ(OwnerOf(kept.data()), "ALLOC_DEFAULT");
}

TEST(EngineString, RefusesLengthsAboveTheLimit)
{
    EXPECT_EQ(EngineString::max_size(), 0x7fffffefu);
    EngineString text("unchanged");
    LogCapture log;
    text.reserve(0x7ffffff0);
    text.resize(0x7ffffff0, 'y');
    // Appending "ab" succeeds and the chained append is refused. With the reserve, the resize and
    // the constructor below, that makes four messages.
    text.append(std::string_view("ab", 2)).append(0x7fffffff, 'z');
    EngineString tooLong(size_t(0x80000000), 'q');
    EXPECT_EQ(log.Count("exceeds the maximum of 2147483631 characters"), 4u);
    EXPECT_EQ(text, "unchangedab");
    EXPECT_TRUE(tooLong.empty());

    // Both positions lie past the 11 characters: erase changes nothing, substr returns an empty
    // string, and each logs once.
    text.erase(100);
    EXPECT_EQ(text.substr(50), "");
    EXPECT_EQ(log.Count("out of range"), 2u);
    EXPECT_EQ(text, "unchangedab");
}

TEST(EngineString, EditsLikeTheStandardString)
{
    EngineString text("hello");
    text += ' ';
    text += "world";
    text.append(text.view()); // from its own storage, while growing
    EXPECT_EQ(text, "hello worldhello world");
    // The 22 characters so far still fit inline. Going to 44 moves the text to the heap while the
    // source view points into the inline buffer, so the source must be read before it is
    // overwritten.
    text.append(text.view());
    EXPECT_EQ(text, "hello worldhello worldhello worldhello world");
    EXPECT_FALSE(text.is_inline());

    text.assign("a, b, c");
    EXPECT_EQ(text.find(','), 1u);
    EXPECT_EQ(text.rfind(", "), 4u);
    EXPECT_EQ(text.find("z"), EngineString::npos);
    EXPECT_EQ(text.substr(3, 1), "b");
    text.insert(0, "[");
    text.push_back(']');
    EXPECT_EQ(text, "[a, b, c]");
    text.replace(1, 1, "alpha");
    text.erase(text.find(", c"), 3);
    EXPECT_EQ(text, "[alpha, b]");
    text.pop_back();
    EXPECT_TRUE(text.starts_with("[al"));
    EXPECT_TRUE(text.ends_with("b"));
    EXPECT_LT(text.compare("[b"), 0);
    EXPECT_LT(EngineString("abc"), EngineString("abd"));
    EXPECT_EQ(EngineString("ab") + "cd" + 'e', "abcde");

    EngineString moved(std::move(text));
    EXPECT_TRUE(text.empty());
    EXPECT_EQ(moved, "[alpha, b");
    EngineString copy = moved;
    copy.resize(3);
    EXPECT_EQ(copy, "[al");
    std::unordered_set<EngineString> set{copy, moved};
    EXPECT_EQ(set.count(EngineString("[al")), 1u);

    EngineString shrinking(std::string(200, 'k').c_str());
    shrinking.resize(10);
    // The resize to 10 changes only the length that is needed; this call is what must bring the
    // text back inline from its heap block.
    shrinking.shrink_to_fit();
    EXPECT_TRUE(shrinking.is_inline());
    EXPECT_EQ(shrinking, "kkkkkkkkkk");
}
