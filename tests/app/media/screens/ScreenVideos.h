// The fixture videos 1001 and 1002 of the media screen tests, made once for
// the whole run: 4 seconds each, served from the folder by the stand-in
// service at videos/<name>.mp4.
#pragma once

#include "tests/support/media/TestMedia.h"
#include "tests/support/sandbox/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace mediascreenstest {

struct ScreenVideos {
    TemporaryFolder temporary{"velora-screen-videos"};
    std::filesystem::path folder = temporary.path();
    ScreenVideos() {
        TestVideoSpec spec;
        spec.seconds = 4;
        // The 360-degree views draw every new frame at full screen size:
        // a few frames a second keep the screens' long runs quick.
        spec.framesPerSecond = 5;
        for (const char* name : {"1001-sd", "1001-4k", "1002-sd"}) {
            std::string error;
            if (!makeTestVideo((folder / (std::string(name) + ".mp4")).string(), spec, &error)) ADD_FAILURE() << error;
        }
    }
    static const ScreenVideos& shared() {
        static ScreenVideos videos;
        return videos;
    }
};

}  // namespace mediascreenstest
