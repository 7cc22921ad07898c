/*
 * Polls the screen on a repeating timer and writes a numbered PNG when its signature differs from
 * the last one seen.
 */
#include "app/main/ScreenSnapshots.h"

#include "platform/dispatch/NSTimer.h"
#include "platform/uikit/Drawing.h"
#include "platform/uikit/ScreenSignature.h"

#include <cstdio>
#include <filesystem>

void startScreenSnapshots(const std::string& folder, double interval) {
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
    // Shared with the timer's block, because both values must outlive this call.
    auto last = std::make_shared<std::size_t>(0);
    auto count = std::make_shared<int>(0);
    NSTimer::scheduledTimerWithTimeInterval(
        interval,
        [folder, last, count] {
            const std::size_t signature = screenSignature();
            if (signature == *last) return;
            *last = signature;
            // Fits the largest int: screen-2147483647.png takes 22 bytes with its terminator.
            char name[32];
            std::snprintf(name, sizeof name, "screen-%03d.png", ++*count);
            const std::string path = folder + "/" + name;
            std::string error;
            if (snapshotScreenToPNG(path, &error)) std::fprintf(stderr, "velora: snapshot %s\n", path.c_str());
            else std::fprintf(stderr, "velora: snapshot failed: %s\n", error.c_str());
        },
        true);
}
