// The tracker following the kit's target through a generated 120-frame
// sequence: the generator knows every frame's true corners and pose, so
// each tracked frame is checked against them.
#include "platform/ar/Session.h"
#include "platform/ar/TargetPicture.h"
#include "tests/platform/ar/ArTestSupport.h"
#include "tests/support/sandbox/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

struct FrameRecord {
    ar::TrackingStatus status = ar::TrackingStatus::NotFound;
    std::array<ar::Point2, 4> corners{};
    ar::Pose pose;
};

double distance(ar::Point2 a, ar::Point2 b) { return std::hypot(a.x - b.x, a.y - b.y); }

double angleBetweenDegrees(const std::array<float, 4>& a, const std::array<float, 4>& b) {
    double dot = 0;
    for (size_t i = 0; i < 4; ++i) dot += double(a[i]) * b[i];
    return 2 * std::acos(std::min(1.0, std::fabs(dot))) * 180 / 3.14159265358979;
}

class TrackingSequenceTest : public testing::Test {
protected:
    // Runs the whole sequence through a session and records the target per frame.
    std::vector<FrameRecord> run(ar::CameraSettings camera, int frames) {
        ar::Session session(std::move(camera));
        ar::StartOptions options;
        options.dataSets = {dataSet_};
        EXPECT_TRUE(session.initialize(options));
        ar::Trackable* target = session.stateManager().trackable("target2026");
        EXPECT_NE(target, nullptr);
        std::vector<FrameRecord> records;
        for (int frame = 0; frame < frames && target; ++frame) {
            EXPECT_TRUE(session.update());
            records.push_back({target->status(), target->frameCorners(), target->pose()});
        }
        return records;
    }

    TemporaryFolder folder_{"velora-ar"};
    std::string dataSet_ = ar_test::writeSeedDataSet(folder_.path(), "targets.dataset", {ar::kBuiltInTargetSeed});
    ar::PerspectiveSequence sequence_{ar::makeTargetPicture()};
};

TEST_F(TrackingSequenceTest, FindsFollowsAndLosesTheTargetOfTheGeneratedSequence) {
    ASSERT_FALSE(dataSet_.empty());
    const ar::SequenceSpec& spec = sequence_.spec();
    ASSERT_EQ(spec.frameCount, 120);
    const std::vector<FrameRecord> records = run(ar_test::sequenceCamera(sequence_), spec.frameCount);
    ASSERT_EQ(records.size(), 120u);

    for (int frame = 0; frame < spec.firstVisibleFrame; ++frame)
        EXPECT_EQ(records[size_t(frame)].status, ar::TrackingStatus::NotFound) << "frame " << frame;
    int found = -1;
    for (int frame = spec.firstVisibleFrame; frame < spec.frameCount && found < 0; ++frame)
        if (ar::isFoundStatus(int32_t(records[size_t(frame)].status))) found = frame;
    ASSERT_GE(found, spec.firstVisibleFrame);
    EXPECT_LT(found, spec.firstVisibleFrame + 10);
    EXPECT_EQ(records[size_t(found)].status, ar::TrackingStatus::Detected);

    const double tolerance = 0.03 * spec.width;
    double worst = 0, worstAngle = 0;
    int tracked = 0;
    for (int frame = 0; frame < spec.frameCount; ++frame) {
        const FrameRecord& record = records[size_t(frame)];
        if (!ar::isFoundStatus(int32_t(record.status))) continue;
        ++tracked;
        const std::array<ar::Point2, 4> truth = sequence_.trueCorners(frame);
        for (size_t i = 0; i < 4; ++i) {
            worst = std::max(worst, distance(record.corners[i], truth[i]));
            EXPECT_LT(distance(record.corners[i], truth[i]), tolerance) << "frame " << frame << " corner " << i;
        }
        // The pose against the generator's: the same scale (the data set's
        // width is the sequence's), so position and rotation both compare.
        const ar::Pose truePose = sequence_.truePose(frame);
        const ar::Vector3 p = record.pose.position, q = truePose.position;
        const double depth = q.z;
        EXPECT_LT(std::hypot(p.x - q.x, p.y - q.y, p.z - q.z), 0.05 * depth) << "frame " << frame;
        // A nearly square-on plane leaves its tilt loosely fixed by four
        // corners; a wrong axis would be off by 90 degrees or more.
        const double angle = angleBetweenDegrees(record.pose.rotation, truePose.rotation);
        worstAngle = std::max(worstAngle, angle);
        EXPECT_LT(angle, 10.0) << "frame " << frame;
    }
    std::printf("tracked %d frames, worst corner %.2f px (tolerance %.1f), worst rotation %.1f degrees\n", tracked,
                worst, tolerance, worstAngle);
    for (int frame = found; frame <= spec.lastVisibleFrame; ++frame)
        EXPECT_TRUE(ar::isFoundStatus(int32_t(records[size_t(frame)].status))) << "frame " << frame;

    int lost = -1;
    for (int frame = spec.lastVisibleFrame + 1; frame < spec.frameCount && lost < 0; ++frame)
        if (records[size_t(frame)].status == ar::TrackingStatus::NotFound) lost = frame;
    ASSERT_GT(lost, spec.lastVisibleFrame);
    EXPECT_LE(lost, spec.lastVisibleFrame + 5);
    for (int frame = lost; frame < spec.frameCount; ++frame)
        EXPECT_EQ(records[size_t(frame)].status, ar::TrackingStatus::NotFound) << "frame " << frame;
}

}
