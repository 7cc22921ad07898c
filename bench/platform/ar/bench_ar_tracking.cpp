// Tracking one 640x480 camera frame with one target: the AR kit's session
// (the camera's frame taken, the target found, its status and pose set)
// beside the same OpenCV pipeline called directly (ORB features of the
// frame, matches against the target's with the same ratio test, a RANSAC
// homography, the corners and a planar PnP pose, with the kit's
// parameters). Both track the same pre-rendered frames of the kit's
// generated sequence, each frame once a repetition in the same order: the
// iteration count is the frame count, not left to the library, so both
// sides always track the same frames however long a frame takes. Each side
// checks that its poses are the other's (SkipWithError otherwise). At the
// end both sides must have tracked every frame, each frame's last poses the
// same on both sides and near the pose the sequence was rendered from
// (within 5% of its depth and 10 degrees), or the run fails. The ratio is
// the direct pipeline's time over the kit's; the target is at least 0.9.
// OpenCV runs single-threaded here (see main).
#include <benchmark/benchmark.h>

#include <opencv2/calib3d.hpp>
#include <opencv2/features2d.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>
#include <map>
#include <memory>
#include <vector>

#include "bench/support/BenchSmoke.h"
#include "bench/support/RatioReporter.h"
#include "platform/ar/DataSet.h"
#include "platform/ar/OpenCVPose.h"
#include "platform/ar/PerspectiveSequence.h"
#include "platform/ar/Session.h"
#include "platform/ar/TargetMatcher.h"
#include "platform/ar/TargetPicture.h"

namespace
{
using P = ar::MatcherParameters;

// The frames each side tracks, once each a repetition.
int FrameCount()
{
    return IsBenchSmokeRun() ? 4 : 30;
}

// Hands out the pre-rendered frames in turn, as a camera would.
class FramesSource : public ar::CameraSource
{
public:
    FramesSource(const std::vector<ar::Image>& frames, ar::CameraIntrinsics camera) : m_Frames(frames), m_Camera(camera)
    {
    }
    bool nextFrame(ar::Image& frame) override
    {
        frame = m_Frames[m_Next];
        m_Next = (m_Next + 1) % m_Frames.size();
        return true;
    }
    ar::CameraIntrinsics intrinsics() const override { return m_Camera; }
    size_t lastIndex() const { return (m_Next + m_Frames.size() - 1) % m_Frames.size(); }

private:
    const std::vector<ar::Image>& m_Frames;
    ar::CameraIntrinsics m_Camera;
    size_t m_Next = 0;
};

struct Setup
{
    ar::PerspectiveSequence sequence{ar::makeTargetPicture()};
    std::vector<ar::Image> frames;
    std::vector<int> frameNumbers; // each frame's in the sequence
    std::string folder;
    std::string dataSet;
    // The pose each side found in each frame.
    std::map<size_t, ar::Pose> poses[2];

    Setup()
    {
        const ar::SequenceSettings& settings = sequence.settings();
        const int count = FrameCount();
        for (int i = 0; i < count; ++i)
        {
            frameNumbers.push_back(settings.firstVisibleFrame +
                                   i * (settings.lastVisibleFrame - settings.firstVisibleFrame) / (count - 1));
            frames.push_back(sequence.render(frameNumbers.back()));
        }
        // The data set goes into a folder of its own under TMPDIR, removed at the end.
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/velora-bench-ar-XXXXXX";
        folder = ::mkdtemp(pattern.data()) ? pattern : std::string();
        ar::DataSetTarget target;
        target.name = "poster";
        target.width = settings.targetWidth;
        target.pictureFile = "poster.png";
        target.picture = sequence.picture();
        std::string error;
        dataSet = folder + "/poster.dataset";
        if (folder.empty() || !ar::writeDataSetFile(dataSet, {target}, error))
        {
            std::fprintf(stderr, "the data set was not written: %s\n", error.c_str());
            std::exit(1);
        }
    }
    ~Setup()
    {
        std::remove((folder + "/poster.png").c_str());
        std::remove(dataSet.c_str());
        ::rmdir(folder.c_str());
    }
};

Setup& setup()
{
    static Setup s;
    return s;
}

bool samePose(const ar::Pose& a, const ar::Pose& b)
{
    const double position =
        std::hypot(a.position.x - b.position.x, a.position.y - b.position.y, a.position.z - b.position.z);
    double dot = 0;
    for (size_t i = 0; i < 4; ++i)
        dot += double(a.rotation[i]) * b.rotation[i];
    // Float quaternions: a dot product within 1e-6 of 1 is within 0.2 degrees.
    return position < 1e-5 && std::fabs(dot) > 1 - 1e-6;
}

// Whether a pose is near the one the frame was rendered from: its position
// within 5% of the target's depth, its rotation within 10 degrees.
bool nearTruePose(const ar::Pose& pose, size_t frame)
{
    const ar::Pose truth = setup().sequence.truePose(setup().frameNumbers[frame]);
    const ar::Vector3 p = pose.position, q = truth.position;
    double dot = 0;
    for (size_t i = 0; i < 4; ++i)
        dot += double(pose.rotation[i]) * truth.rotation[i];
    const double degrees = 2 * std::acos(std::min(1.0, std::fabs(dot))) * 180 / 3.14159265358979;
    return std::hypot(p.x - q.x, p.y - q.y, p.z - q.z) < 0.05 * q.z && degrees < 10.0;
}

// Each side's poses against the other's, for the frames both tracked.
bool agreesWithTheOtherSide(int side)
{
    const auto& mine = setup().poses[side];
    const auto& other = setup().poses[1 - side];
    for (const auto& [frame, pose] : mine)
    {
        const auto found = other.find(frame);
        if (found != other.end() && !samePose(pose, found->second))
        {
            std::fprintf(stderr, "frame %zu: %g %g %g / %g %g %g  q %g %g %g %g / %g %g %g %g\n", frame,
                         pose.position.x, pose.position.y, pose.position.z, found->second.position.x,
                         found->second.position.y, found->second.position.z, pose.rotation[0], pose.rotation[1],
                         pose.rotation[2], pose.rotation[3], found->second.rotation[0], found->second.rotation[1],
                         found->second.rotation[2], found->second.rotation[3]);
            return false;
        }
    }
    return true;
}

void ours(benchmark::State& state)
{
    Setup& s = setup();
    FramesSource* source = nullptr;
    ar::CameraDescription camera;
    camera.openSource = [&]
    {
        auto made = std::make_unique<FramesSource>(s.frames, s.sequence.intrinsics());
        source = made.get();
        return made;
    };
    ar::Session session(ar::CameraSettings{{camera}});
    ar::StartOptions options;
    options.dataSets = {s.dataSet};
    if (!session.initialize(options))
    {
        state.SkipWithError("the session did not start");
        return;
    }
    ar::Trackable* target = session.stateManager().trackable("poster");
    bool allFound = true;
    for (auto _ : state)
    {
        session.update();
        if (!ar::isFoundStatus(int32_t(target->status())))
            allFound = false;
        else
            s.poses[0][source->lastIndex()] = target->pose();
    }
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    if (!allFound || !agreesWithTheOtherSide(0))
        state.SkipWithError("the kit's poses are not the direct pipeline's");
}

// The pipeline called directly, with the kit's parameters.
struct DirectPipeline
{
    cv::Ptr<cv::ORB> frameDetector = cv::ORB::create(P::kFrameFeatures, P::kPyramidScale, P::kPyramidLevels);
    cv::BFMatcher matcher{cv::NORM_HAMMING};
    std::vector<cv::KeyPoint> targetKeypoints;
    cv::Mat targetDescriptors;
    int targetWidth = 0, targetHeight = 0;

    explicit DirectPipeline(const ar::Image& picture)
    {
        cv::Mat grey;
        cv::cvtColor(cv::Mat(picture.height, picture.width, CV_8UC4, const_cast<uint8_t*>(picture.bgra.data())), grey,
                     cv::COLOR_BGRA2GRAY);
        cv::ORB::create(P::kTargetFeatures, P::kPyramidScale, P::kPyramidLevels)
            ->detectAndCompute(grey, cv::noArray(), targetKeypoints, targetDescriptors);
        targetWidth = picture.width;
        targetHeight = picture.height;
    }

    bool track(const ar::Image& frame, const ar::CameraIntrinsics& camera, float width, ar::Pose& pose)
    {
        cv::Mat grey;
        cv::cvtColor(cv::Mat(frame.height, frame.width, CV_8UC4, const_cast<uint8_t*>(frame.bgra.data())), grey,
                     cv::COLOR_BGRA2GRAY);
        std::vector<cv::KeyPoint> keypoints;
        cv::Mat descriptors;
        frameDetector->detectAndCompute(grey, cv::noArray(), keypoints, descriptors);
        std::vector<std::vector<cv::DMatch>> pairs;
        matcher.knnMatch(descriptors, targetDescriptors, pairs, 2);
        std::vector<cv::Point2f> from, to;
        for (const auto& pair : pairs)
            if (pair.size() == 2 && pair[0].distance < P::kRatio * pair[1].distance)
            {
                from.push_back(targetKeypoints[size_t(pair[0].trainIdx)].pt);
                to.push_back(keypoints[size_t(pair[0].queryIdx)].pt);
            }
        if (int(from.size()) < P::kMinMatches)
            return false;
        cv::Mat mask;
        const cv::Mat h = cv::findHomography(from, to, cv::RANSAC, P::kReprojectionPixels, mask, P::kRansacIterations,
                                             P::kRansacConfidence);
        if (h.empty() || cv::countNonZero(mask) < P::kMinInliers)
            return false;
        const float w = float(targetWidth), ht = float(targetHeight);
        const std::vector<cv::Point2f> picture = {{0, 0}, {w, 0}, {w, ht}, {0, ht}};
        std::vector<cv::Point2f> corners;
        cv::perspectiveTransform(picture, corners, h);
        const double scale = double(width) / w;
        std::vector<cv::Point3f> plane;
        for (const cv::Point2f& c : picture)
            plane.emplace_back(float((c.x - 0.5 * w) * scale), float((c.y - 0.5 * ht) * scale), 0.f);
        const cv::Matx33d k(camera.fx, 0, camera.cx, 0, camera.fy, camera.cy, 0, 0, 1);
        cv::Vec3d rvec, tvec;
        if (!cv::solvePnP(plane, corners, k, cv::noArray(), rvec, tvec, false, cv::SOLVEPNP_IPPE))
            return false;
        cv::Matx33d rotation;
        cv::Rodrigues(rvec, rotation);
        pose = ar::poseFromOpenCV(rotation, tvec);
        return true;
    }
};

void direct(benchmark::State& state)
{
    Setup& s = setup();
    DirectPipeline pipeline(s.sequence.picture());
    const ar::CameraIntrinsics camera = s.sequence.intrinsics();
    size_t next = 0;
    bool allFound = true;
    for (auto _ : state)
    {
        ar::Pose pose;
        if (pipeline.track(s.frames[next], camera, s.sequence.settings().targetWidth, pose))
            s.poses[1][next] = pose;
        else
            allFound = false;
        next = (next + 1) % s.frames.size();
    }
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    if (!allFound || !agreesWithTheOtherSide(1))
        state.SkipWithError("the direct pipeline's poses are not the kit's");
}

} // namespace

BENCHMARK(ours)
    ->Name("Track640x480/ours")
    ->Iterations(FrameCount())
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(BenchRepetitions(9));
BENCHMARK(direct)
    ->Name("Track640x480/opencv")
    ->Iterations(FrameCount())
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Repetitions(BenchRepetitions(9));

int main(int argc, char** argv)
{
    // Both sides on the calling thread: OpenCV's worker pool, waiting for
    // threads a busy machine schedules late, made the times of either side
    // swing by half from run to run, which the ratio cannot tell from a
    // cost of the kit's.
    cv::setNumThreads(0);
    const bool passed = RunBenchmarksInterleavedWithRatios(argc, argv);
    // Both sides' last poses of every frame, the same and true.
    const auto& ours = setup().poses[0];
    const auto& theirs = setup().poses[1];
    const size_t frames = setup().frames.size();
    bool compared = ours.size() == frames && theirs.size() == frames && agreesWithTheOtherSide(0);
    int offTrue = 0;
    for (const auto& [frame, pose] : ours)
    {
        compared = compared && theirs.count(frame) == 1;
        offTrue += nearTruePose(pose, frame) ? 0 : 1;
        if (theirs.count(frame) == 1)
            offTrue += nearTruePose(theirs.at(frame), frame) ? 0 : 1;
    }
    compared = compared && offTrue == 0;
    std::printf("same work: %s (%zu and %zu frames tracked by each side; %d poses off the rendered ones)\n",
                compared ? "poses compared" : "NO", ours.size(), theirs.size(), offTrue);
    return compared && passed ? 0 : 1;
}
