/*
 * Checks the text form of identifiers, and that created ones are valid, distinct and marked as
 * version 4.
 */
#include "Runtime/Core/Hash/GUID.h"

#include <gtest/gtest.h>

#include <set>

TEST(GUID, TextWritesEachWordLeastSignificantDigitFirst)
{
    // Word by word, 0x12345678 becomes 87654321 and 0x0000000F becomes f0000000.
    EXPECT_EQ(GUIDToString(GUID(0x12345678u, 0x9ABCDEF0u, 0x0000000Fu, 0xF0000000u)),
              "876543210fedcba9f00000000000000f");
}

TEST(GUID, CreatedIdentifiersAreDistinctVersion4Uuids)
{
    std::set<std::string> seen;
    for (int i = 0; i < 100; ++i)
    {
        const GUID guid = CreateGUID();
        ASSERT_TRUE(guid.IsValid());
        const std::string text(GUIDToString(guid).view());
        EXPECT_EQ(text.size(), 32u);
        // The insertion reports false for a text already seen.
        EXPECT_TRUE(seen.insert(text).second);
        // Byte 6 carries version 4 in its high nibble: word 1, bits 16-23.
        EXPECT_EQ((guid.data[1] >> 20) & 0xF, 4u);
    }
}
