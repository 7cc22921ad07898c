// The video decoder's BGRA frames against a plain reference: the same clip
// decoded by FFmpeg on one thread and converted by a scaler made with its
// defaults. Sizes that are not multiples of the codec's 16-pixel blocks (so
// the decoder crops) and whose rows the pixel buffer pads to 64 bytes must
// give the same pixels, frame by frame.
#include "MediaTestFiles.h"

#include "platform/media/MediaDecoding.h"

#include "tests/support/media/PlainFFmpegDecode.h"

#include <cstring>
#include <vector>

namespace {

// Every frame of the file's video decoded on one thread, rows of width x 4 bytes.
std::vector<std::vector<std::uint8_t>> referenceFrames(const std::string& path) {
    std::vector<std::vector<std::uint8_t>> frames;
    decodeToBGRAWithFFmpeg(path, 1, [&](const std::uint8_t* bgra, int stride, int width, int height) {
        std::vector<std::uint8_t>& packed = frames.emplace_back(std::size_t(width) * 4 * height);
        for (int y = 0; y < height; ++y)
            std::memcpy(packed.data() + std::size_t(y) * width * 4, bgra + std::size_t(y) * stride,
                        std::size_t(width) * 4);
    });
    return frames;
}

}  // namespace

TEST(BGRAConversion, FramesOfCroppedSizesAndPaddedRowsMatchAPlainConversion) {
    TemporaryFolder folder{"velora-bgra"};
    const struct { int width, height; } sizes[] = {{170, 94}, {64, 36}, {160, 90}, {322, 180}};
    for (const auto& size : sizes) {
        SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
        const std::string path = folder / ("clip" + std::to_string(size.width) + ".mp4");
        TestVideoSpec spec;
        spec.width = size.width;
        spec.height = size.height;
        spec.seconds = 1;
        spec.tone = false;
        std::string error;
        ASSERT_TRUE(makeTestVideo(path, spec, &error)) << error;
        const auto reference = referenceFrames(path);
        ASSERT_FALSE(reference.empty());

        media_internal::VideoDecoder decoder;
        ASSERT_TRUE(decoder.open(fileURL(path)->absoluteString(), 0, error)) << error;
        std::size_t frame = 0;
        CMSampleBufferRef sample;
        while (decoder.next(sample, error) == media_internal::DecodeResult::Frame) {
            ASSERT_LT(frame, reference.size());
            const CVPixelBufferRef& pixels = sample->imageBuffer;
            ASSERT_EQ(pixels->width(), std::size_t(size.width));
            ASSERT_EQ(pixels->height(), std::size_t(size.height));
            const std::size_t row = std::size_t(size.width) * 4;
            EXPECT_EQ(pixels->bytesPerRow() % 64, 0u);
            for (int y = 0; y < size.height; ++y)
                ASSERT_EQ(
                    std::memcmp(pixels->data() + y * pixels->bytesPerRow(), reference[frame].data() + y * row, row), 0)
                    << "frame " << frame << " row " << y;
            ++frame;
        }
        EXPECT_TRUE(error.empty()) << error;
        EXPECT_EQ(frame, reference.size());
    }
}
