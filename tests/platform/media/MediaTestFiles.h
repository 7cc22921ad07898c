// The videos the media tests share, made once per test program in a
// temporary folder that goes with the program.
#pragma once

#include "tests/support/media/TestMedia.h"
#include "tests/support/sandbox/TemporarySandbox.h"

#include "platform/foundation/NSURL.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

struct MediaTestFiles {
    TemporaryFolder folder{"velora-media"};
    std::string pattern;    // 160x90, 25 fps, 4 s, tone, index first
    std::string truncated;  // the same with the index last, cut in half
    std::string rotated;    // the pattern with a track matrix of -90 degrees (held upright)
    std::string made;       // empty, or why making them failed

    static const MediaTestFiles& shared() {
        static MediaTestFiles files;
        return files;
    }

private:
    MediaTestFiles() {
        pattern = folder / "pattern.mp4";
        truncated = folder / "truncated.mp4";
        rotated = folder / "rotated.mp4";
        TestVideoSpec indexLast;
        indexLast.faststart = false;
        TestVideoSpec upright;
        upright.rotation = -90;
        upright.seconds = 1;
        std::string error;
        if (!makeTestVideo(pattern, TestVideoSpec{}, &error) || !makeTestVideo(truncated, indexLast, &error) ||
            !truncateFile(truncated, 0.5) || !makeTestVideo(rotated, upright, &error))
            made = error.empty() ? "the test videos could not be made" : error;
    }
};

#define REQUIRE_TEST_MEDIA()                                                                                           \
    do {                                                                                                               \
        ASSERT_TRUE(MediaTestFiles::shared().made.empty()) << MediaTestFiles::shared().made;                           \
    } while (0)

inline std::shared_ptr<NSURL> fileURL(const std::string& path) { return NSURL::fileURLWithPath(path); }
