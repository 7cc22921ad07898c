// Media damaged inside (a cut, an overwritten sample table) opens, since
// its header still reads, but must never pass for complete: the probe
// refuses it, and a reader that meets the damage ends failed with an error.
#include "MediaTestFiles.h"

#include "platform/media/AVAssetReader.h"
#include "platform/media/MediaLog.h"

#include <filesystem>
#include <mutex>

namespace {

struct Damage {
    const char* name;
    bool (*apply)(const std::string& path);
};
const Damage kDamages[] = {
    {"index first, cut in half", [](const std::string& path) { return truncateFile(path, 0.5); }},
    {"sample sizes overwritten", [](const std::string& path) { return overwriteSampleSizes(path, 1u << 20); }},
};

// The media layer's log lines while it lives.
class MediaLogCapture {
public:
    MediaLogCapture() {
        media_internal::setMediaLogSink([this](const std::string& line) {
            std::lock_guard lock(mutex_);
            lines_.push_back(line);
        });
    }
    ~MediaLogCapture() { media_internal::setMediaLogSink(nullptr); }
    std::vector<std::string> lines() const {
        std::lock_guard lock(mutex_);
        return lines_;
    }

private:
    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
};

// Reads the asset's video to the end; the frames read.
int readVideoToEnd(const std::shared_ptr<AVAssetReader>& reader) {
    auto output = AVAssetReaderTrackOutput::assetReaderTrackOutputWithTrackOutputSettings(
        reader->asset()->tracksWithMediaType(AVMediaTypeVideo).at(0), Value());
    reader->addOutput(output);
    EXPECT_TRUE(reader->startReading());
    int frames = 0;
    while (output->copyNextSampleBuffer()) ++frames;
    return frames;
}

std::string damagedCopy(const Damage& damage, const std::string& name) {
    const std::string path = MediaTestFiles::shared().folder / name;
    std::filesystem::copy_file(MediaTestFiles::shared().pattern, path,
                               std::filesystem::copy_options::overwrite_existing);
    EXPECT_TRUE(damage.apply(path)) << damage.name;
    return path;
}

TEST(DamagedMedia, TheProbeRefusesItWithAnError) {
    REQUIRE_TEST_MEDIA();
    MediaLogCapture log;
    for (const Damage& damage : kDamages) {
        SCOPED_TRACE(damage.name);
        auto asset = AVURLAsset::URLAssetWithURLOptions(fileURL(damagedCopy(damage, "probe.mp4")));
        EXPECT_FALSE(asset->isPlayable());
        std::shared_ptr<NSError> error;
        EXPECT_EQ(asset->statusOfValueForKeyError("tracks", &error), AVKeyValueStatusFailed);
        ASSERT_TRUE(error);
        EXPECT_NE(error->localizedFailureReason.find("damaged"), std::string::npos) << error->localizedFailureReason;
        EXPECT_EQ(AVAssetReader::assetReaderWithAssetError(asset, nullptr), nullptr);
    }
}

// The file is damaged after its asset loaded: the reader gives what it can
// and then fails, with the reason, instead of completing.
TEST(DamagedMedia, AReaderThatMeetsTheDamageEndsFailedWithAnError) {
    REQUIRE_TEST_MEDIA();
    for (const Damage& damage : kDamages) {
        SCOPED_TRACE(damage.name);
        const std::string path = MediaTestFiles::shared().folder / "read.mp4";
        std::filesystem::copy_file(MediaTestFiles::shared().pattern, path,
                                   std::filesystem::copy_options::overwrite_existing);
        auto asset = AVURLAsset::URLAssetWithURLOptions(fileURL(path));
        ASSERT_TRUE(asset->isPlayable());
        ASSERT_TRUE(damage.apply(path));

        MediaLogCapture log;
        auto reader = AVAssetReader::assetReaderWithAssetError(asset, nullptr);
        ASSERT_TRUE(reader);
        const int frames = readVideoToEnd(reader);
        EXPECT_LT(frames, 100);
        EXPECT_EQ(reader->status(), AVAssetReaderStatusFailed) << frames << " frames";
        ASSERT_TRUE(reader->error());
        EXPECT_EQ(reader->error()->domain, AVFoundationErrorDomain);
        EXPECT_FALSE(reader->error()->localizedFailureReason.empty());
        // FFmpeg's own word on the damage came through the media log.
        EXPECT_FALSE(log.lines().empty());
    }
}

TEST(DamagedMedia, SoundMediaLogsNothing) {
    REQUIRE_TEST_MEDIA();
    MediaLogCapture log;
    auto asset = AVURLAsset::URLAssetWithURLOptions(fileURL(MediaTestFiles::shared().pattern));
    auto reader = AVAssetReader::assetReaderWithAssetError(asset, nullptr);
    ASSERT_TRUE(reader);
    EXPECT_EQ(readVideoToEnd(reader), 100);
    EXPECT_EQ(reader->status(), AVAssetReaderStatusCompleted);
    EXPECT_EQ(log.lines(), std::vector<std::string>());
}

}  // namespace
