// Retargeting humanoid avatars: 100 avatars of 60 nodes, each frame a new
// muscle pose per avatar (IK off). Ours: the avatar evaluation's retarget,
// goal pass (nothing to solve) and avatar skeleton write, which place the
// hips on the measured body frame and re-express the limbs. The peer: a
// plain loop that turns each bone's and finger's muscles into its local
// rotation with the exact tangents and the joint frames (its own plain
// quaternion arithmetic), and writes it into
// the avatar pose. Both sides run the same frames; after timing the other
// side runs the last frame once, and every rotation the timed side wrote in
// its last frame must agree with it.
//
// Where ours spends a frame (550 us for the 100 avatars, one core, perf
// cpu-clock): the muscle conversion the peer also does, 53 joints an avatar,
// takes about 150 us (27%), some 28 ns a joint against the peer's 64 (its
// three tangents); the rest is work the peer leaves out. The body frame for
// the hips (the globals down to the last bone, the mass centre, the body
// rotation, the pose copies): about 27%. The limb reprojection in the
// skeleton write (8 limbs: the chain's rotations under the parent, rotation
// to muscles and back, the bone axis realigned, the child's global rotation
// restored): about 35%, each of its steps a few quaternion products with a
// normalisation, 45-55 ns a call, none of them redundant; the avatar pose
// copies and its chain writes 5%. The ratio stays near 0.62: what bounds it
// is those two passes, which place the hips and keep the limbs inside their
// muscle ranges, not the conversion itself.
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/Kinetra/Avatar/AvatarEvaluation.h"
#include "Runtime/Kinetra/Values/QuaternionMath.h"
#include "bench/support/RatioReporter.h"
#include "tests/support/Kinetra/HumanFixture.h"

namespace
{
using namespace kinetra;

constexpr int kAvatars = 100;
constexpr int kPoses = 64;

float4 PlainNormalize(const float4& q)
{
    const float length = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    return {q.x / length, q.y / length, q.z / length, q.w / length};
}

float4 PlainMul(const float4& a, const float4& b)
{
    return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
            a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}

// The exact muscle conversion of a type-1 joint.
float4 PlainMusclesToRotation(const Axes& axes, float x, float y, float z)
{
    auto angle = [](float v, float lower, float upper) { return v < 0 ? -v * lower : v * upper; };
    auto sign = [](float s) { return std::signbit(s) ? -1.0f : 1.0f; };
    const float tx = sign(axes.m_Sign.x) * std::tan(0.5f * angle(x, axes.m_LimitMin.x, axes.m_LimitMax.x));
    const float ty = sign(axes.m_Sign.y) * std::tan(0.5f * angle(y, axes.m_LimitMin.y, axes.m_LimitMax.y));
    const float tz = sign(axes.m_Sign.z) * std::tan(0.5f * angle(z, axes.m_LimitMin.z, axes.m_LimitMax.z));
    const float4 m = PlainNormalize({tx, ty + tz * tx, tz - ty * tx, 1});
    const float4& post = axes.m_PostRotation;
    return PlainNormalize(PlainMul(PlainMul(axes.m_PreRotation, m), {-post.x, -post.y, -post.z, post.w}));
}

struct Crowd
{
    std::vector<std::unique_ptr<kinetra_test::AvatarFixture>> avatars;
    std::vector<HumanPose> poses;
    // The peer's avatar poses.
    std::vector<std::vector<xform>> written;

    Crowd()
    {
        for (int a = 0; a < kAvatars; ++a)
        {
            avatars.push_back(std::make_unique<kinetra_test::AvatarFixture>(true));
            avatars.back()->workspace->m_PostProcess = true;
            written.emplace_back(avatars.back()->constant->m_AvatarSkeleton->m_NodeCount);
        }
        poses.resize(kPoses);
        for (int p = 0; p < kPoses; ++p)
        {
            kinetra_test::FillMusclePose(poses[size_t(p)], uint32_t(p));
            poses[size_t(p)].m_RootX.t = {0, 1, 0, 0};
        }
    }
    const HumanPose& PoseOf(size_t frame, int avatar) const { return poses[(frame + size_t(avatar)) % kPoses]; }

    void Ours(size_t frame)
    {
        for (int a = 0; a < kAvatars; ++a)
        {
            kinetra_test::AvatarFixture& f = *avatars[size_t(a)];
            *f.output->m_Pose = PoseOf(frame, a);
            RetargetAvatar(*f.constant, *f.input, *f.output, *f.memory, *f.workspace, true);
            AvatarGoalPass(*f.constant, *f.input, *f.output, *f.memory, *f.workspace, false);
            WriteAvatarSkeleton(*f.constant, *f.input, *f.output, *f.memory, *f.workspace);
        }
    }

    void Peer(size_t frame)
    {
        for (int a = 0; a < kAvatars; ++a)
        {
            const kinetra_test::AvatarFixture& f = *avatars[size_t(a)];
            const HumanPose& pose = PoseOf(frame, a);
            const Human& human = f.body.human();
            const Skeleton& skeleton = f.body.skeleton();
            xform* out = written[size_t(a)].data();
            for (int bone = 1; bone < kHumanBoneCount; ++bone)
            {
                const int32_t node = human.m_BoneNodeIndex[bone];
                if (node < 0)
                    continue;
                const BoneMuscles& map = BoneMuscleMap(bone);
                auto value = [&pose](int8_t m) { return m >= 0 ? pose.m_DoFArray[m] : 0.0f; };
                const Axes& axes = skeleton.m_JointAxes.Get()[skeleton.m_Nodes.Get()[node].m_AxesIndex];
                out[node + 1].q = PlainMusclesToRotation(axes, value(map.x), value(map.y), value(map.z));
            }
            const HandPose* hands[2] = {&pose.m_LeftHandPose, &pose.m_RightHandPose};
            const Hand* bones[2] = {human.m_LeftHandBones.Get(), human.m_RightHandBones.Get()};
            static const int kStretch[3] = {0, 2, 3};
            for (int side = 0; side < 2; ++side)
                for (int finger = 0; finger < kFingerCount; ++finger)
                    for (int phalange = 0; phalange < kPhalangeCount; ++phalange)
                    {
                        const int32_t node = bones[side]->m_FingerNodeIndex[3 * finger + phalange];
                        const float* dof = hands[side]->m_DoFArray + 4 * finger;
                        const Axes& axes = skeleton.m_JointAxes.Get()[skeleton.m_Nodes.Get()[node].m_AxesIndex];
                        out[node + 1].q =
                            PlainMusclesToRotation(axes, 0, phalange == 0 ? dof[1] : 0.0f, dof[kStretch[phalange]]);
                    }
        }
    }

    // Empty when our avatar poses and the peer's hold the same rotations.
    std::string Compare()
    {
        for (int a = 0; a < kAvatars; ++a)
        {
            const kinetra_test::AvatarFixture& f = *avatars[size_t(a)];
            const Human& human = f.body.human();
            std::vector<int32_t> nodes;
            for (int bone = 1; bone < kHumanBoneCount; ++bone)
                nodes.push_back(human.m_BoneNodeIndex[bone]);
            for (const Hand* hand : {human.m_LeftHandBones.Get(), human.m_RightHandBones.Get()})
                for (int32_t node : hand->m_FingerNodeIndex)
                    nodes.push_back(node);
            const xform* ours = f.output->m_AvatarPose->m_Transforms.Get();
            for (int32_t node : nodes)
            {
                const float4 q = ours[node + 1].q, p = written[size_t(a)][size_t(node + 1)].q;
                if (!(std::fabs(Dot4(q, p)) > 1 - 1e-5f))
                {
                    char text[128];
                    std::snprintf(text, sizeof(text), "avatar %d node %d: rotations differ (dot %g)", a, node,
                                  double(Dot4(q, p)));
                    return text;
                }
            }
        }
        return std::string();
    }
};

void RunAvatars(benchmark::State& state, bool ours)
{
    Crowd crowd;
    size_t frame = 0;
    for (auto _ : state)
    {
        if (ours)
            crowd.Ours(frame++);
        else
            crowd.Peer(frame++);
        benchmark::ClobberMemory();
    }
    // The side not timed runs the last frame; the timed side's output stays.
    if (ours)
        crowd.Peer(frame - 1);
    else
        crowd.Ours(frame - 1);
    const std::string error = crowd.Compare();
    if (!error.empty())
        state.SkipWithError(error.c_str());
    state.SetItemsProcessed(int64_t(state.iterations()) * kAvatars);
}

void BM_Avatars_Ours(benchmark::State& state)
{
    RunAvatars(state, true);
}

void BM_Avatars_Direct(benchmark::State& state)
{
    RunAvatars(state, false);
}
} // namespace

BENCHMARK(BM_Avatars_Ours)->Name("Retarget/ours/100x60")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Avatars_Direct)->Name("Retarget/direct/100x60")->Unit(benchmark::kMicrosecond);

BENCH_MAIN_WITH_RATIOS_INTERLEAVED()
