/*
 * Reads the pattern video through AVAssetReader and, further down, through VideoDecoder directly,
 * and checks what comes out. Picture checks compare two independent facts about a sample: its
 * presentation time and the frame number patternFrameNumber finds in its pixels. The order of
 * calls is fixed: make a reader from an asset, set the time range, add an output, start, then copy
 * samples until null. Null alone does not say why reading stopped, so the tests look at the
 * reader's status as well.
 */
#include "MediaTestFiles.h"

#include "platform/media/AVAssetReader.h"
#include "platform/media/MediaDecoding.h"

#include <cmath>
#include <dirent.h>
#include <thread>

namespace {

// Builds a 32BGRA output for the first video track and attaches it, which has to happen before
// startReading. The helper returns a value, so it can use EXPECT but not ASSERT, which needs a
// void function: a refused output is recorded as a failure and still added.
std::shared_ptr<AVAssetReaderTrackOutput> addVideoOutput(const std::shared_ptr<AVAssetReader>& reader) {
    auto track = reader->asset()->tracksWithMediaType(AVMediaTypeVideo).at(0);
    auto output = AVAssetReaderTrackOutput::assetReaderTrackOutputWithTrackOutputSettings(
        track, Value::dict({{kCVPixelBufferPixelFormatTypeKey, Value(static_cast<long>(kCVPixelFormatType_32BGRA))}}));
    output->setAlwaysCopiesSampleData(false);
    EXPECT_TRUE(reader->canAddOutput(output));
    reader->addOutput(output);
    return output;
}

// Reads to the end from the range's start; frames must carry the number
// their presentation time gives (25 frames a second).
void expectFramesFrom(double startSeconds, int firstFrame, int lastFrame) {
    auto asset = AVURLAsset::URLAssetWithURLOptions(fileURL(MediaTestFiles::shared().pattern));
    std::shared_ptr<NSError> error;
    auto reader = AVAssetReader::assetReaderWithAssetError(asset, &error);
    ASSERT_TRUE(reader) << (error ? error->localizedFailureReason : "");
    // Timescale 1 leaves whole seconds, so 2.7 becomes 3 and 2.4 becomes 2. The length is the full
    // asset's, so a range that starts late reaches past the end of the file, and reading stops at
    // the last frame.
    reader->setTimeRange(CMTimeRangeMake(CMTimeMakeWithSeconds(startSeconds, 1), asset->duration()));
    auto output = addVideoOutput(reader);
    ASSERT_TRUE(reader->startReading());
    EXPECT_EQ(reader->status(), AVAssetReaderStatusReading);
    int expected = firstFrame;
    while (CMSampleBufferRef sample = output->copyNextSampleBuffer()) {
        CVImageBufferRef image = CMSampleBufferGetImageBuffer(sample);
        ASSERT_TRUE(image);
        EXPECT_EQ(CVPixelBufferGetPixelFormatType(image), kCVPixelFormatType_32BGRA);
        EXPECT_EQ(CVPixelBufferGetWidth(image), 160u);
        EXPECT_EQ(CVPixelBufferGetHeight(image), 90u);
        const double pts = CMTimeGetSeconds(CMSampleBufferGetPresentationTimeStamp(sample));
        // Time and picture must agree on one number: 3.04 s times 25 gives 76, and the pixels must
        // show 76 too. Rounding absorbs the small error of times held as doubles.
        EXPECT_EQ(std::lround(pts * 25), expected);
        EXPECT_EQ(patternFrameNumber(image), expected) << "at " << pts;
        ++expected;
    }
    // The counter stands one past the last frame read, so frames 0 to 99 leave 100; a file that
    // ends early is caught here.
    EXPECT_EQ(expected, lastFrame + 1);
    EXPECT_EQ(reader->status(), AVAssetReaderStatusCompleted);
    EXPECT_EQ(output->copyNextSampleBuffer(), nullptr);
}

TEST(AVAssetReader, DeliversEveryFrameInOrderWithItsPattern) {
    REQUIRE_TEST_MEDIA();
    expectFramesFrom(0, 0, 99);
}

TEST(AVAssetReader, TimeRangeStartsAtTheFrameOfItsStart) {
    REQUIRE_TEST_MEDIA();
    expectFramesFrom(2.7, 75, 99);  // whole seconds: the range starts at 3 s
    expectFramesFrom(2.4, 50, 99);  // and at 2 s
}

TEST(AVAssetReader, RangeEndStopsTheReading) {
    REQUIRE_TEST_MEDIA();
    auto asset = AVURLAsset::URLAssetWithURLOptions(fileURL(MediaTestFiles::shared().pattern));
    auto reader = AVAssetReader::assetReaderWithAssetError(asset, nullptr);
    ASSERT_TRUE(reader);
    reader->setTimeRange(CMTimeRangeMake(CMTimeMake(1, 1), CMTimeMake(1, 2)));
    auto output = addVideoOutput(reader);
    ASSERT_TRUE(reader->startReading());
    int frames = 0;
    while (output->copyNextSampleBuffer()) ++frames;
    // 1.00 s is frame 25 and 1.48 s is frame 37, which makes 13. The end at 1.5 s falls between
    // frames 37 and 38, so no frame sits on the boundary.
    EXPECT_EQ(frames, 13);  // the frames at 1.00 s to 1.48 s
    EXPECT_EQ(reader->status(), AVAssetReaderStatusCompleted);
}

TEST(AVAssetReader, RefusesOutputsItCannotServe) {
    REQUIRE_TEST_MEDIA();
    auto asset = AVURLAsset::URLAssetWithURLOptions(fileURL(MediaTestFiles::shared().pattern));
    auto reader = AVAssetReader::assetReaderWithAssetError(asset, nullptr);
    ASSERT_TRUE(reader);
    auto audio = AVAssetReaderTrackOutput::assetReaderTrackOutputWithTrackOutputSettings(
        asset->tracksWithMediaType(AVMediaTypeAudio).at(0), Value());
    EXPECT_FALSE(reader->canAddOutput(audio));
    auto otherFormat = AVAssetReaderTrackOutput::assetReaderTrackOutputWithTrackOutputSettings(
        asset->tracksWithMediaType(AVMediaTypeVideo).at(0),
        Value::dict({{kCVPixelBufferPixelFormatTypeKey, Value(875704438L)}}));  // '420v'
    EXPECT_FALSE(reader->canAddOutput(otherFormat));
    // Neither refused output was added, so the reader has no outputs; starting it then fails and
    // moves the status to Failed with an error set.
    EXPECT_FALSE(reader->startReading());  // nothing to read into
    EXPECT_EQ(reader->status(), AVAssetReaderStatusFailed);
    EXPECT_NE(reader->error(), nullptr);

    // A truncated file has no reader at all.
    std::shared_ptr<NSError> error;
    auto broken = AVURLAsset::URLAssetWithURLOptions(fileURL(MediaTestFiles::shared().truncated));
    EXPECT_EQ(AVAssetReader::assetReaderWithAssetError(broken, &error), nullptr);
    EXPECT_NE(error, nullptr);
}

TEST(AVAssetReader, CancelledReaderGivesNothingMore) {
    REQUIRE_TEST_MEDIA();
    auto asset = AVURLAsset::URLAssetWithURLOptions(fileURL(MediaTestFiles::shared().pattern));
    auto reader = AVAssetReader::assetReaderWithAssetError(asset, nullptr);
    ASSERT_TRUE(reader);
    auto output = addVideoOutput(reader);
    ASSERT_TRUE(reader->startReading());
    // One sample is read first, so the null after the cancel cannot come from a reader that had
    // nothing to give.
    EXPECT_TRUE(output->copyNextSampleBuffer());
    reader->cancelReading();
    EXPECT_EQ(reader->status(), AVAssetReaderStatusCancelled);
    EXPECT_EQ(output->copyNextSampleBuffer(), nullptr);
}

}  // namespace

namespace {

// A frame's duration comes from its packet, in the stream's own timescale
// (12800 for 25 frames a second in MP4), not a rounded nanosecond guess.
TEST(MediaDecoding, SampleDurationsAreExactTicksOfTheStream) {
    REQUIRE_TEST_MEDIA();
    media_internal::VideoDecoder decoder;
    std::string error;
    ASSERT_TRUE(decoder.open(fileURL(MediaTestFiles::shared().pattern)->absoluteString(), 0, error)) << error;
    for (int i = 0; i < 3; ++i) {
        CMSampleBufferRef sample;
        ASSERT_EQ(decoder.next(sample, error), media_internal::DecodeResult::Frame) << error;
        // At 12800 ticks a second a frame lasts 512 ticks, exactly 0.04 s. Sharing the timescale
        // of the presentation time lets the two be added without rounding.
        EXPECT_EQ(sample->duration.timescale, sample->presentationTimeStamp.timescale);
        EXPECT_NE(sample->duration.timescale, 1000000000);
        EXPECT_DOUBLE_EQ(CMTimeGetSeconds(sample->duration), 0.04);
    }
}

// The threads the process runs now: FFmpeg's are not engine threads.
int threadsOfThisProcess() {
    int count = 0;
    // Linux lists one entry per thread here. The . and .. entries are left out by their first
    // character, and the count stays 0 if the directory cannot be opened.
    if (DIR* tasks = ::opendir("/proc/self/task")) {
        while (dirent* entry = ::readdir(tasks)) count += entry->d_name[0] != '.';
        ::closedir(tasks);
    }
    return count;
}

// The decoder uses FFmpeg's frame and slice threads as its own tools do.
TEST(MediaDecoding, TheVideoDecoderRunsOnSeveralThreads) {
    REQUIRE_TEST_MEDIA();
    if (std::thread::hardware_concurrency() < 2) GTEST_SKIP() << "one core: FFmpeg starts no threads";
    const int before = threadsOfThisProcess();
    media_internal::VideoDecoder decoder;
    std::string error;
    ASSERT_TRUE(decoder.open(fileURL(MediaTestFiles::shared().pattern)->absoluteString(), 0, error)) << error;
    CMSampleBufferRef sample;
    ASSERT_EQ(decoder.next(sample, error), media_internal::DecodeResult::Frame) << error;
    // At least two extra threads are required: from 1 before, 3 or more now. The decoder has to be
    // still in scope, since its threads are counted while it lives.
    EXPECT_GT(threadsOfThisProcess(), before + 1);
}

}  // namespace
