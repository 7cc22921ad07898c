// The tracker following the kit's target through a generated 120-frame
// sequence: the generator knows every frame's true corners and pose, so
// each tracked frame is checked against them.
#include "platform/ar/CameraDevice.h"
#include "platform/ar/PictureCodec.h"
#include "platform/ar/Session.h"
#include "platform/ar/TargetPicture.h"
#include "platform/foundation/AVMediaTypes.h"
#include "platform/media/AVCaptureDevice.h"
#include "tests/platform/ar/ArTestSupport.h"
#include "tests/support/sandbox/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <spawn.h>
#include <sys/wait.h>

// POSIX leaves this declaration to the program. runFFmpeg passes it on so that the child gets the
// test's own environment.
extern char** environ;

namespace {

// What a trackable said right after one update. The values are copied out because the next update
// may change them, and a record's place in its vector is its frame number.
struct FrameRecord {
    ar::TrackingStatus status = ar::TrackingStatus::NotFound;
    std::array<ar::Point2, 4> corners{};
    ar::Pose pose;
};

double distance(ar::Point2 a, ar::Point2 b) { return std::hypot(a.x - b.x, a.y - b.y); }

// The turn between two unit quaternions, 2 * acos(|dot|): a dot of 0.7071 gives 90 degrees. The
// absolute value is needed because q and -q are the same rotation, and the cap at 1 because
// rounding can push the dot slightly above it, where acos gives NaN.
double angleBetweenDegrees(const std::array<float, 4>& a, const std::array<float, 4>& b) {
    double dot = 0;
    for (size_t i = 0; i < 4; ++i) dot += double(a[i]) * b[i];
    return 2 * std::acos(std::min(1.0, std::fabs(dot))) * 180 / 3.14159265358979;
}

// The target found within 10 frames of coming into view and kept while in
// view, its corners within 3 % of the frame's width of the true ones and
// its pose near the true one on every frame it is reported found, and lost
// within 5 frames of leaving.
void checkFollowsTheSequence(const std::vector<FrameRecord>& records, const ar::PerspectiveSequence& sequence) {
    const ar::SequenceSettings& settings = sequence.settings();
    // The frame numbers below index records directly, so a short run has to end here. ASSERT
    // leaves only this function, not the test that called it.
    ASSERT_EQ(records.size(), size_t(settings.frameCount));

    for (int frame = 0; frame < settings.firstVisibleFrame; ++frame)
        EXPECT_EQ(records[size_t(frame)].status, ar::TrackingStatus::NotFound) << "frame " << frame;
    // -1 stands for not found yet; the loop's condition ends the search at the first found frame.
    int found = -1;
    for (int frame = settings.firstVisibleFrame; frame < settings.frameCount && found < 0; ++frame)
        if (ar::isFoundStatus(int32_t(records[size_t(frame)].status))) found = frame;
    // This also catches the -1, which would otherwise index records as a huge size_t.
    ASSERT_GE(found, settings.firstVisibleFrame);
    EXPECT_LT(found, settings.firstVisibleFrame + 10);
    // However late the target is picked up, the first status must be Detected, since Tracked needs
    // a second find.
    EXPECT_EQ(records[size_t(found)].status, ar::TrackingStatus::Detected);

    // At a width of 640 this is 19.2 pixels.
    const double tolerance = 0.03 * settings.width;
    double worst = 0, worstAngle = 0;
    int tracked = 0;
    for (int frame = 0; frame < settings.frameCount; ++frame) {
        const FrameRecord& record = records[size_t(frame)];
        // Frames without a find carry no corners or pose worth comparing. Frames after the target
        // has left the view but before it is given up do count, so the last reported corners must
        // still be close there.
        if (!ar::isFoundStatus(int32_t(record.status))) continue;
        ++tracked;
        const std::array<ar::Point2, 4> truth = sequence.trueCorners(frame);
        for (size_t i = 0; i < 4; ++i) {
            worst = std::max(worst, distance(record.corners[i], truth[i]));
            EXPECT_LT(distance(record.corners[i], truth[i]), tolerance) << "frame " << frame << " corner " << i;
        }
        // The pose against the generator's: the same scale (the data set's
        // width is the sequence's), so position and rotation both compare.
        const ar::Pose truePose = sequence.truePose(frame);
        const ar::Vector3 p = record.pose.position, q = truePose.position;
        // The position may be off by 5 % of the distance along z: at a depth of 2 that is 0.1.
        const double depth = q.z;
        EXPECT_LT(std::hypot(p.x - q.x, p.y - q.y, p.z - q.z), 0.05 * depth) << "frame " << frame;
        // A nearly square-on plane leaves its tilt loosely fixed by four
        // corners; a wrong axis would be off by 90 degrees or more.
        const double angle = angleBetweenDegrees(record.pose.rotation, truePose.rotation);
        worstAngle = std::max(worstAngle, angle);
        EXPECT_LT(angle, 10.0) << "frame " << frame;
    }
    // Printed on passing runs too, so a shrinking margin can be seen before a limit is crossed.
    std::printf("tracked %d frames, worst corner %.2f px (tolerance %.1f), worst rotation %.1f degrees\n", tracked,
                worst, tolerance, worstAngle);
    // No gap is allowed here: one missed frame between the first find and the last visible frame,
    // which is included, fails.
    for (int frame = found; frame <= settings.lastVisibleFrame; ++frame)
        EXPECT_TRUE(ar::isFoundStatus(int32_t(records[size_t(frame)].status))) << "frame " << frame;

    // Only NotFound ends this search, so a target held in any found status still counts as not
    // lost.
    int lost = -1;
    for (int frame = settings.lastVisibleFrame + 1; frame < settings.frameCount && lost < 0; ++frame)
        if (records[size_t(frame)].status == ar::TrackingStatus::NotFound) lost = frame;
    // Stops at the -1 of a target that was never lost, before the loop below would start from it.
    ASSERT_GT(lost, settings.lastVisibleFrame);
    EXPECT_LE(lost, settings.lastVisibleFrame + 5);
    // Once lost, it must not come back from the empty frames at the end.
    for (int frame = lost; frame < settings.frameCount; ++frame)
        EXPECT_EQ(records[size_t(frame)].status, ar::TrackingStatus::NotFound) << "frame " << frame;
}

class TrackingSequenceTest : public testing::Test {
protected:
    // Runs the frames through a session and records the named targets per frame.
    std::vector<std::vector<FrameRecord>> runFor(ar::CameraSettings camera, int frames,
                                                 const std::vector<std::string>& names) {
        ar::StartOptions options;
        options.dataSets = {dataSet_};
        // Read before the move below, which may leave the camera list empty. With no camera
        // listed, Back is asked for.
        options.direction = camera.cameras.empty() ? ar::CameraDirection::Back : camera.cameras[0].direction;
        ar::Session session(std::move(camera));
        // EXPECT and ADD_FAILURE are used because the ASSERT macros need a function that returns
        // void. A failure is noted and the run goes on.
        EXPECT_TRUE(session.initialize(options));
        std::vector<ar::Trackable*> targets;
        for (const std::string& name : names) {
            // A null is kept in its place so that targets, records and names share one index. Its
            // records stay empty, which the callers' size checks then report.
            targets.push_back(session.stateManager().trackable(name));
            if (targets.back() == nullptr) ADD_FAILURE() << "no trackable " << name;
        }
        std::vector<std::vector<FrameRecord>> records(names.size());
        for (int frame = 0; frame < frames; ++frame) {
            // One update takes one camera frame through the tracker; reading the targets straight
            // after it gives that frame's result.
            EXPECT_TRUE(session.update());
            for (size_t i = 0; i < targets.size(); ++i)
                if (targets[i])
                    records[i].push_back({targets[i]->status(), targets[i]->frameCorners(), targets[i]->pose()});
        }
        return records;
    }
    std::vector<FrameRecord> run(ar::CameraSettings camera, int frames) {
        // One name gives one list, taken from index 0. A target's name is "target" and its seed,
        // as seed 31 gives target31 further down.
        return runFor(std::move(camera), frames, {"target2026"})[0];
    }

    // Members are set up in the order they stand in, so the folder has to come before the data set
    // that is written into it. It is also destroyed after it.
    TemporaryFolder folder_{"velora-ar"};
    std::string dataSet_ = ar_test::writeSeedDataSet(folder_.path(), "targets.dataset", {ar::kBuiltInTargetSeed});
    ar::PerspectiveSequence sequence_{ar::makeTargetPicture()};
};

TEST_F(TrackingSequenceTest, FindsFollowsAndLosesTheTargetOfTheGeneratedSequence) {
    ASSERT_FALSE(dataSet_.empty());
    // The literal 120 below has to match the generator's own count, which is checked here first.
    ASSERT_EQ(sequence_.settings().frameCount, 120);
    checkFollowsTheSequence(run(ar_test::sequenceCamera(sequence_), 120), sequence_);
}

// Runs ffmpeg with the arguments, no shell between; its exit status.
int runFFmpeg(std::vector<std::string> arguments) {
    // -nostdin keeps ffmpeg off the test's own input, and -y overwrites an existing file without
    // asking.
    arguments.insert(arguments.begin(), {"ffmpeg", "-nostdin", "-v", "error", "-y"});
    std::vector<char*> argv;
    // The pointers lead into the strings of arguments, so that vector must not change from here
    // on; the insert above had to come first. The list must end in a null pointer.
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    // Looks the program up on the PATH. A failure comes back as a nonzero result and is turned
    // into -1, as are the other failures here.
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
    int status = 0;
    // A signal can interrupt the wait before the child has ended; it is then simply taken up
    // again.
    while (waitpid(pid, &status, 0) < 0)
        if (errno != EINTR) return -1;
    // A child killed by a signal has no exit status, so it counts as -1 and not as a success.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The sequence's first frames as an H.264 file, as a phone's camera would film them.
std::string writeSequenceVideo(const ar::PerspectiveSequence& sequence, const std::string& folder, int frames) {
    // Each frame becomes a numbered PNG, counted from 0 to match the pattern given to ffmpeg. An
    // empty path tells the caller that a picture or the video failed.
    for (int frame = 0; frame < frames; ++frame) {
        std::string png, error;
        if (!ar::encodePicturePNG(sequence.render(frame), png, error)) return {};
        char name[32];
        // Frame 7 becomes "/frame007.png".
        std::snprintf(name, sizeof name, "/frame%03d.png", frame);
        // The stream is a temporary, closed at the end of this statement, so the picture is fully
        // written before ffmpeg reads it.
        std::ofstream(folder + name, std::ios::binary) << png;
    }
    const std::string path = folder + "/camera.mp4";
    // The coding loses detail and yuv420p halves the colour resolution both ways, so the video's
    // frames are close to the rendered ones but not equal.
    const int exit = runFFmpeg({"-framerate", "30", "-i", folder + "/frame%03d.png", "-c:v", "libx264", "-preset",
                                "ultrafast", "-crf", "20", "-pix_fmt", "yuv420p", path});
    return exit == 0 ? path : std::string();
}

TEST_F(TrackingSequenceTest, FollowsTheSameSequenceFilmedIntoAVideoFile) {
    const std::string video = writeSequenceVideo(sequence_, folder_.path(), sequence_.settings().frameCount);
    ASSERT_FALSE(video.empty());
    ar::CameraDescription camera;
    camera.source = "video:" + video;
    // The limits are the same as for the rendered frames, so the losses of the coding must fit
    // within them.
    checkFollowsTheSequence(run(ar::CameraSettings{{camera}}, 120), sequence_);
}

TEST_F(TrackingSequenceTest, AVideoCameraStartsItsFileAgainAtItsEnd) {
    // Five frames are few enough to pass the end twice in twelve captures.
    const std::string video = writeSequenceVideo(sequence_, folder_.path(), 5);
    ASSERT_FALSE(video.empty());
    ar::CameraDescription description;
    description.source = "video:" + video;
    ar::CameraDevice camera(ar::CameraSettings{{description}});
    ASSERT_TRUE(camera.init(ar::CameraDirection::Back));
    EXPECT_EQ(camera.intrinsics().width, 640);  // known before the first frame is taken
    EXPECT_EQ(camera.intrinsics().height, 480);
    ASSERT_TRUE(camera.start());
    std::vector<std::vector<uint8_t>> frames;
    // Capture i shows the file's frame i % 5: 5 is frame 0 again, 9 is frame 4 and 11 is frame 1.
    for (int i = 0; i < 12; ++i) {
        ASSERT_TRUE(camera.captureFrame()) << i;
        frames.push_back(camera.latestFrame().bgra);
    }
    // Without this, a camera stuck on one picture would pass the comparisons below.
    EXPECT_NE(frames[0], frames[4]);
    EXPECT_EQ(frames[0], frames[5]);
    EXPECT_EQ(frames[4], frames[9]);
    EXPECT_EQ(frames[1], frames[11]);
}

TEST_F(TrackingSequenceTest, FollowsTheFrontCaptureDevicesVideo) {
    // The video's first frames are enough to see it is the one filmed.
    const int frames = sequence_.settings().firstVisibleFrame + 3;
    const std::string video = writeSequenceVideo(sequence_, folder_.path(), frames);
    ASSERT_FALSE(video.empty());
    AVCaptureCameraDescription front;
    front.localizedName = "front";
    front.position = AVCaptureDevicePositionFront;
    front.videoPath = video;
    // The list of cameras belongs to the class, not to an object. It is emptied again right after
    // the run and before the next ASSERT, so a failure there can't leave this camera to later
    // tests.
    AVCaptureDevice::setCameras({front});
    ar::CameraDescription camera;
    camera.direction = ar::CameraDirection::Front;
    camera.source = "capture";
    const std::vector<FrameRecord> records = run(ar::CameraSettings{{camera}}, frames);
    AVCaptureDevice::setCameras({});
    ASSERT_EQ(records.size(), size_t(frames));
    EXPECT_EQ(records[size_t(frames - 4)].status, ar::TrackingStatus::NotFound);
    // Stricter than the sequence check's ten frames: the target has to be found on the very first
    // frame that shows it.
    EXPECT_EQ(records[size_t(frames - 3)].status, ar::TrackingStatus::Detected);
    EXPECT_EQ(records[size_t(frames - 1)].status, ar::TrackingStatus::Tracked);
    const auto truth = sequence_.trueCorners(frames - 1);
    for (size_t i = 0; i < 4; ++i) EXPECT_LT(distance(records.back().corners[i], truth[i]), 0.03 * 640) << i;
}

TEST_F(TrackingSequenceTest, AnotherTargetOfTheDataSetIsNeverTakenForTheOneInView) {
    // runFor reads dataSet_ when it is called, so it is replaced before the run. The target in
    // view stands between two others, so neither first nor last place can win by default.
    dataSet_ = ar_test::writeSeedDataSet(folder_.path(), "three.dataset", {31, ar::kBuiltInTargetSeed, 32});
    ASSERT_FALSE(dataSet_.empty());
    const auto records = runFor(ar_test::sequenceCamera(sequence_), 120, {"target31", "target2026", "target32"});
    // 0 and 2 are the places of target31 and target32 in the names above.
    for (size_t absent : {0, 2}) {
        // A target missing from the data set has no records; this stops the test before they are
        // indexed.
        ASSERT_EQ(records[absent].size(), 120u);
        for (size_t frame = 0; frame < 120; ++frame)
            EXPECT_EQ(records[absent][frame].status, ar::TrackingStatus::NotFound) << absent << " frame " << frame;
    }
    checkFollowsTheSequence(records[1], sequence_);
}

}
