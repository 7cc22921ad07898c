/*
 * Checks that a thread name is cut to at most fifteen bytes without leaving part of a multi-byte
 * character, first on the cutting function alone and then on a live thread that sets and reads
 * back its own name.
 */
#include "platform/system/ThreadName.h"

#include <gtest/gtest.h>

#include <thread>

TEST(ThreadName, CutsToFifteenBytesWithoutSplittingACharacter) {
    struct Case {
        const char* name;
        const char* cut;
    };
    const Case cases[] = {
        {"", ""},
        {"Worker Thread", "Worker Thread"},
        {"EXACTLY15BYTES!", "EXACTLY15BYTES!"},
        {"ABCDEFGHIJKLMNOPQRST", "ABCDEFGHIJKLMNO"},
        {"BatchDeleteObjects", "BatchDeleteObje"},
        // 14 ASCII bytes then a 3-byte character: it would straddle byte 15.
        {"ABCDEFGHIJKLMN\xE5\xB7\xA5", "ABCDEFGHIJKLMN"},
        // 12 ASCII bytes then a 3-byte character ending at byte 15 exactly.
        {"ABCDEFGHIJKL\xE5\xB7\xA5XYZ", "ABCDEFGHIJKL\xE5\xB7\xA5"},
    };
    for (const Case& test : cases) EXPECT_EQ(test.cut, CutThreadName(test.name)) << test.name;
    EXPECT_EQ("", CutThreadName(nullptr));
}

TEST(ThreadName, LongNamesAreAcceptedAndKeptCut) {
    std::string seen;
    bool accepted = false;
    // Both calls act on the current thread, so they run inside the new one; the join makes the
    // captured results complete before they are checked.
    std::thread thread([&] {
        accepted = SetCurrentThreadName("AsyncReadManagerWithALongName");
        seen = GetCurrentThreadName();
    });
    thread.join();
    EXPECT_TRUE(accepted);
    EXPECT_EQ("AsyncReadManage", seen);
}
