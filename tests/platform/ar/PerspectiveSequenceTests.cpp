// The generated sequence and the kit's pictures: the true corners against
// the true pose projected on its own, the rendered pixels against the
// picture sampled through a homography fitted to the corners, frames out
// of view showing only the background, and pictures that repeat by seed.
#include "platform/ar/PerspectiveSequence.h"
#include "platform/ar/TargetPicture.h"

#include <gtest/gtest.h>
#include <opencv2/features2d.hpp>
#include <opencv2/imgproc.hpp>

#include <cmath>

namespace {

// The Mat constructor only borrows the pixels, so the clone is what lets callers pass a temporary
// such as a freshly rendered frame. The cast is harmless because nothing writes through it before
// the copy is made.
cv::Mat matOf(const ar::Image& image) {
    return cv::Mat(image.height, image.width, CV_8UC4, const_cast<uint8_t*>(image.bgra.data())).clone();
}

class PerspectiveSequenceTest : public testing::Test {
protected:
    ar::PerspectiveSequence sequence_{ar::makeTargetPicture()};
};

// Two ways to the same points are compared: the sequence's own corners, and the target's corners
// moved by the pose and projected with the intrinsics. An error in the pose, the intrinsics or the
// corner order would part them by more than a hundredth of a pixel.
TEST_F(PerspectiveSequenceTest, TrueCornersAreTheTruePoseProjected) {
    const ar::CameraIntrinsics camera = sequence_.intrinsics();
    const ar::Image& picture = sequence_.picture();
    // Every seventh frame is enough of a sample. It includes frame 0, where the target is out of
    // view, so projection has to succeed there too.
    for (int frame = 0; frame < sequence_.settings().frameCount; frame += 7) {
        const ar::Pose pose = sequence_.truePose(frame);
        // The cast matters: as whole numbers 360 / 480 would give a height of 0.
        const auto local = ar::targetCorners(sequence_.settings().targetWidth, float(picture.height) / picture.width);
        const auto corners = sequence_.trueCorners(frame);
        for (size_t i = 0; i < 4; ++i) {
            ar::Point2 projected;
            ASSERT_TRUE(ar::projectToFrame(camera, pose.apply(local[i]), projected));
            EXPECT_NEAR(projected.x, corners[i].x, 1e-2) << "frame " << frame << " corner " << i;
            EXPECT_NEAR(projected.y, corners[i].y, 1e-2) << "frame " << frame << " corner " << i;
        }
    }
}

TEST_F(PerspectiveSequenceTest, TheTargetIsWhollyInViewOnlyInItsFrames) {
    const ar::SequenceSettings& settings = sequence_.settings();
    // The limits start far outside any frame, so the first visible corner replaces all four.
    double smallestX = 1e9, largestX = -1e9, smallestY = 1e9, largestY = -1e9;
    for (int frame = 0; frame < settings.frameCount; ++frame) {
        const auto corners = sequence_.trueCorners(frame);
        for (const ar::Point2& corner : corners) {
            const bool inside =
                corner.x >= 0 && corner.x <= settings.width && corner.y >= 0 && corner.y <= settings.height;
            // The flag has to agree with every single corner, so a frame with the target only
            // partly in view would fail whichever way the flag was set.
            EXPECT_EQ(inside, sequence_.targetVisible(frame)) << "frame " << frame;
            if (!sequence_.targetVisible(frame)) {
                // Out of view means past the right edge, with all four corners. These corners are
                // kept out of the limits, which would otherwise show a wide motion that nobody
                // sees.
                EXPECT_GT(corner.x, settings.width) << "frame " << frame;
                continue;
            }
            smallestX = std::min(smallestX, corner.x), largestX = std::max(largestX, corner.x);
            smallestY = std::min(smallestY, corner.y), largestY = std::max(largestY, corner.y);
        }
    }
    // The motion spans much of the frame.
    EXPECT_LT(smallestX, 0.25 * settings.width);
    EXPECT_GT(largestX, 0.75 * settings.width);
    EXPECT_LT(smallestY, 0.25 * settings.height);
    EXPECT_GT(largestY, 0.75 * settings.height);
}

TEST_F(PerspectiveSequenceTest, RendersThePictureWhereItsCornersSay) {
    const ar::Image& picture = sequence_.picture();
    const cv::Mat source = matOf(picture);
    for (int frame : {10, 37, 64, 99}) {
        const auto corners = sequence_.trueCorners(frame);
        // The order must be that of trueCorners: around the picture from its origin, along the
        // width first. Another order would still give a homography, but a turned or mirrored one.
        std::vector<cv::Point2f> from = {{0, 0},
                                         {float(picture.width), 0},
                                         {float(picture.width), float(picture.height)},
                                         {0, float(picture.height)}};
        std::vector<cv::Point2f> to;
        for (const ar::Point2& corner : corners) to.emplace_back(float(corner.x), float(corner.y));
        // The corners in the frame are passed first, so the matrix leads from a frame pixel back
        // to the picture point that should be seen there.
        const cv::Matx33d frameToPicture(cv::getPerspectiveTransform(to, from));
        const cv::Mat rendered = matOf(sequence_.render(frame));
        int compared = 0, differing = 0;
        for (int y = 0; y < rendered.rows; y += 4)
            for (int x = 0; x < rendered.cols; x += 4) {
                const cv::Vec3d p = frameToPicture * cv::Vec3d(x, y, 1);
                // Dividing by the third coordinate is what brings in the perspective.
                const double u = p[0] / p[2], v = p[1] / p[2];
                // The margin keeps samples away from the rim, where the target meets the
                // background, and keeps the neighbours in range: at width 480 the largest u is
                // 477, so u0 + 1 is at most 478.
                if (u < 2 || v < 2 || u > picture.width - 3 || v > picture.height - 3) continue;
                // Bilinear sampling of the picture at the point, by hand.
                const int u0 = int(u), v0 = int(v);
                const double fu = u - u0, fv = v - v0;
                // Alpha is left out. Each pixel counts three times, so the 4000 comparisons asked
                // for below need at least 1334 pixels.
                for (int channel = 0; channel < 3; ++channel) {
                    auto at = [&](int uu, int vv) { return double(source.at<cv::Vec4b>(vv, uu)[channel]); };
                    const double expected = (1 - fv) * ((1 - fu) * at(u0, v0) + fu * at(u0 + 1, v0)) +
                                            fv * ((1 - fu) * at(u0, v0 + 1) + fu * at(u0 + 1, v0 + 1));
                    ++compared;
                    if (std::fabs(rendered.at<cv::Vec4b>(y, x)[channel] - expected) > 6) ++differing;
                }
            }
        // The warp interpolates at 1/32 of a pixel: a few samples on the
        // picture's sharpest edges differ more than rounding.
        EXPECT_GT(compared, 4000) << "frame " << frame;
        // At most about one sample in fifty may be off by more than 6 levels: of 4001 comparisons,
        // fewer than 80.
        EXPECT_LT(differing, compared / 50) << "frame " << frame;
    }
}

TEST_F(PerspectiveSequenceTest, FramesOutOfViewShowOnlyTheBackground) {
    const ar::SequenceSettings& settings = sequence_.settings();
    // The background is made anew from the seed and size in the settings, so the frames are
    // compared byte for byte with something the sequence did not hand over.
    const ar::Image background = ar::makeBackgroundPicture(settings.backgroundSeed, settings.width, settings.height);
    EXPECT_EQ(sequence_.render(0).bgra, background.bgra);
    EXPECT_EQ(sequence_.render(settings.frameCount - 1).bgra, background.bgra);
    EXPECT_NE(sequence_.render(settings.firstVisibleFrame).bgra, background.bgra);
}

TEST(TargetPictureTest, TheSameSeedMakesTheSamePictureAndAnotherSeedAnother) {
    const ar::Image first = ar::makeTargetPicture(11), again = ar::makeTargetPicture(11),
                    other = ar::makeTargetPicture(12);
    ASSERT_EQ(first.width, 480);
    ASSERT_EQ(first.height, 360);
    ASSERT_EQ(first.bgra.size(), 480u * 360 * 4);
    EXPECT_EQ(first.bgra, again.bgra);
    size_t differing = 0;
    // Only the first channel of each pixel is compared, which makes 172800 comparisons. The limit
    // below is 86400, so more than half of the pixels must differ there.
    for (size_t i = 0; i < first.bgra.size(); i += 4) differing += first.bgra[i] != other.bgra[i];
    EXPECT_GT(differing, first.bgra.size() / 8);
}

TEST(TargetPictureTest, IsRichInFeaturesAllOverThePicture) {
    const ar::Image picture = ar::makeTargetPicture();
    cv::Mat grey;
    cv::cvtColor(matOf(picture), grey, cv::COLOR_BGRA2GRAY);
    std::vector<cv::KeyPoint> keypoints;
    // The detector keeps at most 1000 points, so asking for more than 800 means the picture comes
    // close to filling that allowance.
    cv::ORB::create(1000)->detect(grey, keypoints);
    EXPECT_GT(keypoints.size(), 800u);
    // Every quarter of the picture holds features.
    int quarters[4] = {0, 0, 0, 0};
    // The right half adds 1 and the lower half adds 2: in a picture of 480 by 360 the point (300,
    // 200) counts for quarter 3.
    for (const cv::KeyPoint& point : keypoints)
        ++quarters[(point.pt.x >= picture.width / 2) + 2 * (point.pt.y >= picture.height / 2)];
    for (int count : quarters) EXPECT_GT(count, 100);
}

}
