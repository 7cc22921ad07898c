/*
 * Draws 100 identifiers and checks that each has version digit 4 and variant digit 8, 9, A or B,
 * and that none repeats.
 */
#include "platform/foundation/UUID.h"

#include "platform/foundation/Regex.h"

#include <gtest/gtest.h>

#include <set>

namespace {

TEST(UUID, RandomVersion4InUppercase) {
    std::set<std::string> seen;
    for (int i = 0; i < 100; ++i) {
        const std::string uuid = UUID::randomUUIDString();
        EXPECT_TRUE(Regex::matches(uuid, "[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}"))
            << uuid;
        seen.insert(uuid);
    }
    EXPECT_EQ(seen.size(), 100u);
}

}  // namespace
