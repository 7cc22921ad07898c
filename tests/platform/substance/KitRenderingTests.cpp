// The kit from linking to delivered pixels: generators against values
// worked by hand, UID collisions renamed and reported, re-formatted
// channels and levels, mip chains, constants, kept node results and the
// memory budget.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>

#include "platform/substance/Generators.h"
#include "platform/substance/PvrtcEncoder.h"
#include "platform/substance/SubstanceKit.h"
#include "tests/support/Substance/SubstancePackageWriter.h"

using namespace substancekit;

namespace {
// Keeps its own copy of the pixels beside the descriptor, so the tests read `pixels` and leave the
// pointer inside `texture` alone once the callback has returned.
struct Delivered {
    SubstanceRenderedTexture texture;
    std::vector<uint8_t> pixels;
};

// The user data is the fixture's `delivered` map, handed over in substanceContextInit. Results are
// keyed by output UID, so a second delivery of one UID replaces the first instead of adding an
// entry.
void Collect(void* userData, SubstanceHandle*, uint32_t uid, const SubstanceRenderedTexture& texture) {
    auto& delivered = *static_cast<std::map<uint32_t, Delivered>*>(userData);
    delivered[uid] = {texture, std::vector<uint8_t>(texture.pixels, texture.pixels + texture.size)};
}

// Rows of {kind, previous UID, renamed UID} in the order the linker reports them. It is a global
// because RecordCollision makes no use of its user pointer; it outlives each test, so SetUp
// empties it.
std::vector<std::array<uint32_t, 3>> g_Collisions;
void RecordCollision(void*, int kind, uint32_t previous, uint32_t renamed) {
    g_Collisions.push_back({uint32_t(kind), previous, renamed});
}

// Entry c takes channel c of output `uid` with the levels 0 to 1, which leave the value as it is.
// A test that wants channels moved or inverted fills the entries itself.
SubstanceOutputFormatDesc Straight(uint32_t uid) {
    SubstanceOutputFormatDesc description;
    for (uint32_t c = 0; c < 4; ++c) description.entries[c] = {uid, c, 0, 1};
    return description;
}

// One package linked with the given re-formatted outputs selected, and a
// handle on the blob delivering into `delivered`.
class KitFixture : public ::testing::Test {
protected:
    // The order matters: the linker handle is made from the linker context, and the render context
    // is given the address of `delivered`, which therefore has to stay in place until TearDown
    // releases that context.
    void SetUp() override {
        ASSERT_EQ(substanceLinkerContextInit(&linkerContext, kSubstanceLinkerAPIVersion, 27), kSubstanceOK);
        // The callback travels as a plain void pointer, so the compiler cannot check its
        // signature. A change to RecordCollision's parameters has to be matched against the kit's
        // callback type by hand.
        ASSERT_EQ(substanceLinkerContextSetCallback(linkerContext, kSubstanceLinkerCallbackUIDCollision,
                                                    reinterpret_cast<void*>(&RecordCollision)),
                  kSubstanceOK);
        ASSERT_EQ(substanceLinkerHandleInit(&linker, linkerContext), kSubstanceOK);
        ASSERT_EQ(substanceContextInit(&context, &Collect, &delivered), kSubstanceOK);
        g_Collisions.clear();
    }
    // What was made last goes first: the handle before the context it was opened on, the linker
    // before its linker context. When a test stops before LinkAndOpen succeeds, `handle` is still
    // null here.
    void TearDown() override {
        substanceHandleRelease(handle);
        substanceLinkerHandleRelease(linker);
        substanceLinkerContextRelease(linkerContext);
        substanceContextRelease(context);
    }
    // Returns the UID of the new output, which is the one to render and to look up in `delivered`,
    // not the package's UID inside the description. For `mipmaps`, 0 gives the whole chain down to
    // 1 x 1, and a positive number gives that many levels. Call it before LinkAndOpen, since the
    // blob is linked from what is selected by then.
    uint32_t Create(const SubstanceOutputFormatDesc& description, int mipmaps = 0,
                    int pixelFormat = kSubstancePixelFormatRaw8) {
        uint32_t uid = 0;
        // EXPECT rather than ASSERT, because googletest's ASSERT macros return without a value and
        // so cannot be used in a function that returns one.
        EXPECT_EQ(substanceLinkerHandleCreateOutput(linker, &uid, pixelFormat, mipmaps, 2, &description), kSubstanceOK);
        EXPECT_EQ(substanceLinkerHandleSelectOutputs(linker, 1, uid), kSubstanceOK);
        return uid;
    }
    // A failed ASSERT in here leaves only this helper; the calling test runs on with whatever
    // `handle` holds.
    void LinkAndOpen() {
        const void* blob = nullptr;
        size_t size = 0;
        ASSERT_EQ(substanceLinkerHandleLink(linker, &blob, &size), kSubstanceOK);
        ASSERT_EQ(substanceHandleInit(&handle, context, blob, size, nullptr), kSubstanceOK);
    }
    // One full round: push the outputs, start, wait. The map is emptied first, so an output
    // missing from this render cannot be hidden by one left from the render before.
    void Render(std::vector<uint32_t> uids) {
        delivered.clear();
        ASSERT_EQ(substanceHandlePushOutputs(handle, kSubstanceOutputsRender, uids.data(), uint32_t(uids.size()), 0),
                  kSubstanceOK);
        ASSERT_EQ(substanceHandleStart(handle, 0), kSubstanceOK);
        EXPECT_TRUE(delivered.empty()) << "nothing is delivered before completion";
        ASSERT_EQ(substanceHandleWaitForCompletion(handle), kSubstanceOK);
    }
    // The evaluation, render and request counts add up over the handle's life, so tests compare
    // running totals (5, then 6, then 9 nodes) or take a reading before the step they measure.
    SubstanceHandleStats Stats() {
        SubstanceHandleStats stats;
        substanceHandleGetStats(handle, &stats);
        return stats;
    }
    // Only hands the budget over; it applies from the next substanceHandleStart, so a test that
    // reads the statistics straight afterwards still sees the old state.
    void SetBudget(uint64_t budget) {
        uint8_t record[kSubstanceHardwareRecordSize] = {};
        // Three of the 32 core bytes differ from the rest, and it is this 3 that the budget test
        // expects back as coresAllowed.
        for (int k = 0; k < 32; ++k) record[kSubstanceHardwareCoresOffset + k] = k < 3 ? 9 : 1;
        // Copied bytewise because the record is a byte array, with no promise that the offset is
        // aligned for a 64-bit store. The 8 is the size of `budget`.
        std::memcpy(record + kSubstanceHardwareBudgetOffset, &budget, 8);
        ASSERT_EQ(substanceHandleSetHardwareResources(handle, 0, record, nullptr, 0), kSubstanceOK);
    }

    SubstanceLinkerContext* linkerContext = nullptr;
    SubstanceLinkerHandle* linker = nullptr;
    SubstanceContext* context = nullptr;
    SubstanceHandle* handle = nullptr;
    std::map<uint32_t, Delivered> delivered;
};
}

TEST(SubstanceGenerators, ValuesWorkedByHand) {
    // A gradient at angle 0 from black to white over 4 texels: t = u + 0.5
    // at texel centres 1/8, 3/8, 5/8, 7/8.
    const float gradient[7] = {0, 0, 0, 0, 1, 1, 1};
    // This ramp is the input of the next two steps, so an error here shows up again in the levels
    // and blend checks below. Texel 2, for example, has its centre at 5/8, and (2 * 2 + 1) / 8
    // gives the same.
    NodeImage ramp;
    EvaluateNode(kNodeGradient, gradient, nullptr, 0, 4, 1, ramp);
    for (int x = 0; x < 4; ++x) EXPECT_FLOAT_EQ(ramp.At(x, 0)[0], (2 * x + 1) / 8.0f) << x;
    // Levels 0.25-0.75 with gamma 1 onto 0-1: 1/8 -> 0, 3/8 -> 1/4, 5/8 -> 3/4, 7/8 -> 1.
    const float levels[5] = {0.25f, 0.75f, 1, 0, 1};
    // The array has three places, but the count passed to EvaluateNode says how many are filled;
    // the rest stay null.
    const NodeImage* sources[3] = {&ramp};
    NodeImage levelled;
    EvaluateNode(kNodeLevels, levels, sources, 1, 4, 1, levelled);
    const float expected[4] = {0, 0.25f, 0.75f, 1};
    for (int x = 0; x < 4; ++x) EXPECT_NEAR(levelled.At(x, 0)[0], expected[x], 1e-6) << x;
    // Blend at opacity 0.25: a quarter of the way from the ramp to the levelled ramp.
    const NodeImage* pair[3] = {&ramp, &levelled};
    // At texel 1 the ramp holds 3/8 and the levelled ramp 1/4, so the blend is 0.375 * 0.75 + 0.25
    // * 0.25 = 0.34375. The check reads green where the earlier ones read red, so a blend that
    // filled only the first channel would fail.
    const float quarter[1] = {0.25f};
    NodeImage blended;
    EvaluateNode(kNodeBlend, quarter, pair, 2, 4, 1, blended);
    for (int x = 0; x < 4; ++x)
        EXPECT_NEAR(blended.At(x, 0)[1], ramp.At(x, 0)[1] * 0.75f + expected[x] * 0.25f, 1e-6) << x;
    // A flat height gives the straight-up normal (0.5, 0.5, 1).
    const float flat[7] = {0, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f};
    NodeImage level;
    EvaluateNode(kNodeGradient, flat, nullptr, 0, 4, 4, level);
    const NodeImage* height[3] = {&level};
    // The strength is deliberately not zero: a flat height has no slope to scale, so the normal
    // has to come out upright whatever the strength.
    const float strength[1] = {3};
    NodeImage normal;
    EvaluateNode(kNodeNormal, strength, height, 1, 4, 4, normal);
    EXPECT_FLOAT_EQ(normal.At(2, 2)[0], 0.5f);
    EXPECT_FLOAT_EQ(normal.At(2, 2)[1], 0.5f);
    EXPECT_FLOAT_EQ(normal.At(2, 2)[2], 1.0f);
}

TEST(SubstanceGenerators, NoiseStaysInRangeTilesAndFollowsItsSeed) {
    // The two parameter sets differ only in the last value, the seed. Equal texels from two runs
    // of `first` show that the noise depends on nothing but its parameters.
    const float first[3] = {4, 3, 7}, second[3] = {4, 3, 8};
    NodeImage a, b, again;
    EvaluateNode(kNodeNoise, first, nullptr, 0, 32, 32, a);
    EvaluateNode(kNodeNoise, first, nullptr, 0, 32, 32, again);
    EvaluateNode(kNodeNoise, second, nullptr, 0, 32, 32, b);
    EXPECT_EQ(a.texels, again.texels);
    EXPECT_NE(a.texels, b.texels);
    // `low` and `high` start at the opposite ends of the range so that the texels pull them apart.
    // `step` collects the largest jump between neighbours inside a row, `seam` the largest between
    // the last column and the first.
    float low = 1, high = 0, seam = 0, step = 0;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            low = std::min(low, a.At(x, y)[0]);
            high = std::max(high, a.At(x, y)[0]);
            // At x = 31 the neighbour index wraps to 0, so the factor 0 drops that pair; counted
            // here, a visible seam would raise the very limit it is measured against.
            step = std::max(step, std::fabs(a.At(x, y)[0] - a.At((x + 1) % 32, y)[0]) * (x == 31 ? 0 : 1));
        }
    for (int y = 0; y < 32; ++y) seam = std::max(seam, std::fabs(a.At(31, y)[0] - a.At(0, y)[0]));
    EXPECT_GE(low, 0.0f);
    EXPECT_LE(high, 1.0f);
    EXPECT_GT(high - low, 0.2f) << "noise that varies";
    // Across the wrap the values step no more than between neighbours inside.
    EXPECT_LE(seam, step * 1.01f);
}

TEST_F(KitFixture, ASecondCopyOfAPackageGetsFreshUIDsAndTheCallbackHearsOfEach) {
    const std::vector<uint8_t> package = WriteTestSubstancePackage();
    // The first copy meets an empty linker and keeps its UIDs. Only the second push of the same
    // bytes collides, and then with all seven of its UIDs.
    ASSERT_EQ(substanceLinkerHandlePushAssemblyMemory(linker, package.data(), package.size()), kSubstanceOK);
    EXPECT_TRUE(g_Collisions.empty());
    ASSERT_EQ(substanceLinkerHandlePushAssemblyMemory(linker, package.data(), package.size()), kSubstanceOK);
    // Four inputs (kind 1), then three outputs (kind 0), renamed past every UID in use.
    ASSERT_EQ(g_Collisions.size(), 7u);
    const uint32_t previous[7] = {1, 2, 3, 4, 100, 101, 102};
    for (int k = 0; k < 7; ++k) {
        EXPECT_EQ(g_Collisions[k][0], k < 4 ? 1u : 0u) << k;
        EXPECT_EQ(g_Collisions[k][1], previous[k]) << k;
        // 102 is the highest UID of the first copy, so anything above it is unused by the package;
        // the inner loop then checks that no two renamed UIDs are the same.
        EXPECT_GT(g_Collisions[k][2], 102u) << k;
        for (int j = 0; j < k; ++j) EXPECT_NE(g_Collisions[k][2], g_Collisions[j][2]);
    }
    // The renamed second copy renders by its new UIDs.
    const uint32_t uid = Create(Straight(g_Collisions[4][2]));
    LinkAndOpen();
    SubstanceInputDesc description;
    // Inputs are numbered through both copies in the order they were pushed: 0 to 3 belong to the
    // first, 4 to 7 to the second. Index 7 is thus the second copy's fourth input, reported in row
    // 3, and 8 is past the end.
    ASSERT_EQ(substanceHandleGetInputDesc(handle, 7, &description), kSubstanceOK);
    EXPECT_EQ(description.uid, g_Collisions[3][2]);
    EXPECT_STREQ(description.identifier, "bumpiness");
    EXPECT_NE(substanceHandleGetInputDesc(handle, 8, &description), kSubstanceOK);
    Render({uid});
    EXPECT_EQ(delivered.count(uid), 1u);
}

TEST_F(KitFixture, ReformattedChannelsLevelsAndMipChains) {
    const std::vector<uint8_t> package = WriteTestSubstancePackage();
    ASSERT_EQ(substanceLinkerHandlePushAssemblyMemory(linker, package.data(), package.size()), kSubstanceOK);
    const uint32_t diffuse = Create(Straight(100));
    // Alpha first (as an ARGB texel), from the height inverted by levels.
    SubstanceOutputFormatDesc argb;
    // Levels running from 1 to 0 turn a height h into 1 - h, so 0.25 becomes 0.75. The other three
    // entries shift the diffuse's red, green and blue to bytes 1, 2 and 3.
    argb.entries[0] = {102, 0, 1, 0};
    argb.entries[1] = {100, 0, 0, 1};
    argb.entries[2] = {100, 1, 0, 1};
    argb.entries[3] = {100, 2, 0, 1};
    argb.levelsUsed = 1;
    const uint32_t rotated = Create(argb, 3);
    SubstanceOutputFormatDesc unused = Straight(101);
    // Created in the linker but left out of the selection, so its UID is valid there and yet
    // unknown to the handle opened on the blob.
    uint32_t notSelected = 0;
    ASSERT_EQ(substanceLinkerHandleCreateOutput(linker, &notSelected, 0, 0, 2, &unused), kSubstanceOK);
    // Only a place for the call to write to: both calls using it must fail, the first over the
    // pixel format, the second over a source UID the package does not have.
    uint32_t refused = 0;
    EXPECT_EQ(substanceLinkerHandleCreateOutput(linker, &refused, 1, 0, 2, &unused), kSubstanceErrorUnsupportedFormat);
    SubstanceOutputFormatDesc unknown = Straight(555);
    EXPECT_EQ(substanceLinkerHandleCreateOutput(linker, &refused, 0, 0, 2, &unknown), kSubstanceErrorUnknownUID);
    LinkAndOpen();
    EXPECT_EQ(substanceHandlePushOutputs(handle, kSubstanceOutputsRender, &notSelected, 1, 0),
              kSubstanceErrorUnknownUID);
    Render({diffuse, rotated});

    ASSERT_EQ(delivered.size(), 2u);
    const Delivered& straight = delivered[diffuse];
    const Delivered& turned = delivered[rotated];
    EXPECT_EQ(straight.texture.width, 64);
    EXPECT_EQ(straight.texture.height, 64);
    EXPECT_EQ(straight.texture.mipCount, 7);  // 64 down to 1
    size_t chain = 0;
    // The levels lie one after another without gaps: 4096 + 1024 + 256 + 64 + 16 + 4 + 1 = 5461
    // texels, or 21844 bytes. The three-level output below stops at 5376 texels, or 21504 bytes.
    for (int size = 64; size >= 1; size /= 2) chain += size_t(size) * size * 4;
    EXPECT_EQ(straight.pixels.size(), chain);
    EXPECT_EQ(turned.texture.mipCount, 3);
    EXPECT_EQ(turned.pixels.size(), size_t(64 * 64 + 32 * 32 + 16 * 16) * 4);
    // The rotated output holds the diffuse's red, green, blue one byte on,
    // and an alpha that rises where the height falls.
    int rising = 0, falling = 0;
    // Only level 0 is compared, as both outputs begin with it. The ASSERT inside ends the test at
    // the first wrong byte instead of reporting thousands.
    for (size_t texel = 0; texel < 64 * 64; ++texel) {
        for (int c = 0; c < 3; ++c)
            ASSERT_EQ(turned.pixels[texel * 4 + 1 + c], straight.pixels[texel * 4 + c]) << texel;
        EXPECT_EQ(straight.pixels[texel * 4 + 3], 255);
        (turned.pixels[texel * 4] > 127 ? rising : falling)++;
    }
    // Values on both sides of the middle show that the first byte really varies with the height
    // and is not a constant alpha.
    EXPECT_GT(rising, 0);
    EXPECT_GT(falling, 0);
    // Level 1 is the 2 x 2 box average of level 0.
    const uint8_t* level0 = straight.pixels.data();
    const uint8_t* level1 = level0 + 64 * 64 * 4;
    // The red bytes of texels (0, 0), (1, 0), (0, 1) and (1, 1). The 2 added before the division
    // rounds to nearest: a sum of 10 gives 12 / 4 = 3, not 2.
    const int sum = level0[0] + level0[4] + level0[64 * 4] + level0[64 * 4 + 4];
    EXPECT_EQ(level1[0], (sum + 2) / 4);
}

TEST_F(KitFixture, ConstantInputsLeaveTheDescriptionsAndFixTheSize) {
    const std::vector<uint8_t> package = WriteTestSubstancePackage();
    ASSERT_EQ(substanceLinkerHandlePushAssemblyMemory(linker, package.data(), package.size()), kSubstanceOK);
    // Sizes are given as powers of two: 2^4 = 16 wide and 2^3 = 8 high, as the delivered texture
    // confirms.
    const int32_t size[4] = {4, 3, 0, 0};
    // Has to come before the link, which fixes the value in the blob. Input 4 is of another type
    // than the size, and 99 is no input at all, hence the two refusals that follow.
    ASSERT_EQ(substanceLinkerHandleSetConstantInput(linker, 1, size), kSubstanceOK);
    EXPECT_EQ(substanceLinkerHandleSetConstantInput(linker, 4, size), kSubstanceErrorTypeMismatch);
    EXPECT_EQ(substanceLinkerHandleSetConstantInput(linker, 99, size), kSubstanceErrorUnknownUID);
    const uint32_t uid = Create(Straight(102), 1);
    LinkAndOpen();
    SubstanceInputDesc description;
    // With the size gone the seed moves up to index 0, and the three inputs left take indices 0 to
    // 2. Code that holds input indices has to allow for this shift.
    ASSERT_EQ(substanceHandleGetInputDesc(handle, 0, &description), kSubstanceOK);
    EXPECT_STREQ(description.identifier, "$randomseed");
    EXPECT_NE(substanceHandleGetInputDesc(handle, 3, &description), kSubstanceOK);
    Render({uid});
    EXPECT_EQ(delivered[uid].texture.width, 16);
    EXPECT_EQ(delivered[uid].texture.height, 8);
    EXPECT_EQ(delivered[uid].texture.mipCount, 1);
}

TEST_F(KitFixture, AnInputChangeRecomputesOnlyTheNodesThatDependOnIt) {
    const std::vector<uint8_t> package = WriteTestSubstancePackage();
    ASSERT_EQ(substanceLinkerHandlePushAssemblyMemory(linker, package.data(), package.size()), kSubstanceOK);
    const uint32_t diffuse = Create(Straight(100), 1), normal = Create(Straight(101), 1);
    LinkAndOpen();
    Render({diffuse, normal});
    // Four nodes make the diffuse, and the normal node is the fifth. What the two outputs share is
    // evaluated once.
    EXPECT_EQ(Stats().nodesEvaluated, 5u);
    const std::vector<uint8_t> firstNormal = delivered[normal].pixels;

    // Bumpiness (input 3) feeds only the normal node.
    const float bumpy[4] = {4, 0, 0, 0};
    ASSERT_EQ(substanceHandleSetInput(handle, 0, 3, 0, bumpy, nullptr), kSubstanceOK);
    Render({diffuse, normal});
    // 5 + 1: only the normal node ran again, although both outputs were asked for and delivered.
    EXPECT_EQ(Stats().nodesEvaluated, 6u);
    EXPECT_NE(delivered[normal].pixels, firstNormal);
    // The seed feeds the noise and everything made from it.
    const int32_t seed[4] = {5, 0, 0, 0};
    ASSERT_EQ(substanceHandleSetInput(handle, 0, 1, 4, seed, nullptr), kSubstanceOK);
    Render({normal});
    // 6 + 3: the noise, the normal and the one node between them. What only the diffuse needs is
    // not brought up to date, since it was not asked for.
    EXPECT_EQ(Stats().nodesEvaluated, 9u);
    // Outputs count even when no node had to run for them: 2 + 2 + 1.
    EXPECT_EQ(Stats().outputsRendered, 5u);

    // The type passed must match the input's own: the seed was accepted as type 4 above and is
    // refused as type 0. With the hint flag no value is needed, so a null pointer is accepted.
    EXPECT_EQ(substanceHandleSetInput(handle, 0, 1, 0, seed, nullptr), kSubstanceErrorTypeMismatch);
    EXPECT_EQ(substanceHandleSetInput(handle, kSubstanceInputHint, 1, 4, nullptr, nullptr), kSubstanceOK);
    const float notFinite[4] = {NAN, 0, 0, 0};
    EXPECT_EQ(substanceHandleSetInput(handle, 0, 3, 0, notFinite, nullptr), kSubstanceErrorInvalidArgument);
}

TEST_F(KitFixture, TheBudgetBoundsWhatIsKeptOnceStarted) {
    const std::vector<uint8_t> package = WriteTestSubstancePackage();
    ASSERT_EQ(substanceLinkerHandlePushAssemblyMemory(linker, package.data(), package.size()), kSubstanceOK);
    const uint32_t diffuse = Create(Straight(100), 1);
    LinkAndOpen();
    Render({diffuse});
    // Noise, levels, gradient, blend at 64 x 64 RGBA floats.
    EXPECT_EQ(Stats().cachedBytes, size_t(4) * 64 * 64 * 16);

    SetBudget(1);
    EXPECT_EQ(Stats().cachedBytes, size_t(4) * 64 * 64 * 16) << "the budget takes effect at the next start";
    // Nothing is pushed, so this start renders nothing; it only puts the one-byte budget into
    // force, which drops all four kept results.
    ASSERT_EQ(substanceHandleStart(handle, 0), kSubstanceOK);
    EXPECT_EQ(Stats().cachedBytes, 0u);
    EXPECT_EQ(Stats().memoryBudget, 1u);
    EXPECT_EQ(Stats().coresAllowed, 3);
    // Rendering needs more than that budget: refused, nothing delivered.
    delivered.clear();
    // The push is accepted and the refusal comes from the start, where the memory needed is
    // weighed against the budget. Waiting afterwards still succeeds, so its result alone does not
    // tell whether anything was rendered.
    ASSERT_EQ(substanceHandlePushOutputs(handle, kSubstanceOutputsRender, &diffuse, 1, 0), kSubstanceOK);
    EXPECT_EQ(substanceHandleStart(handle, 0), kSubstanceErrorOutOfMemory);
    ASSERT_EQ(substanceHandleWaitForCompletion(handle), kSubstanceOK);
    EXPECT_TRUE(delivered.empty());
    EXPECT_EQ(Stats().cachedBytes, 0u);
}

namespace {
// A noise levelled again and again: `count` nodes of which each is read
// only by the next, the last one the output (UID 300).
std::vector<uint8_t> WriteChainPackage(int log2Size, int count) {
    // Both sizes are powers of two: 10 makes 1024 x 1024 and 8 makes 256 x 256.
    SubstancePackageWriter writer(log2Size, log2Size);
    int node = writer.Noise(KitParameter::Of(8), KitParameter::Of(1), KitParameter::Of(3));
    // The loop starts at 1 because the noise is the first of the `count` nodes, so 13 means one
    // noise and twelve levels. These levels map 0-1 onto 0-1 with gamma 1 and change nothing, so
    // the output can be judged as plain noise.
    for (int i = 1; i < count; ++i) node = writer.Levels(node, 0, 1, 1, 0, 1);
    writer.Output(300, node);
    return writer.Bytes();
}
constexpr uint64_t kMiB = uint64_t(1) << 20;
}

// Thirteen nodes at 1024 x 1024 (16 MiB of RGBA floats each, 208 MiB for
// all) under a 32 MiB budget: a node's result is held only until the next
// one has read it, so the render fits; the kept results and the output
// stay within the budget throughout, by the kit's own accounting.
TEST_F(KitFixture, ARenderHoldsOnlyTheResultsStillNeededWithinItsBudget) {
    const std::vector<uint8_t> package = WriteChainPackage(10, 13);
    ASSERT_EQ(substanceLinkerHandlePushAssemblyMemory(linker, package.data(), package.size()), kSubstanceOK);
    const uint32_t uid = Create(Straight(300), 1);
    LinkAndOpen();
    // Set before the first render, so that its start already runs under the budget.
    SetBudget(32 * kMiB);
    Render({uid});
    ASSERT_EQ(delivered[uid].texture.width, 1024);
    EXPECT_EQ(Stats().nodesEvaluated, 13u);
    EXPECT_LE(Stats().peakHeldBytes, 32 * kMiB);
    // The lower bound guards the accounting itself: a peak under two nodes would mean that a
    // result being read, or the one being written, was not counted.
    EXPECT_GE(Stats().peakHeldBytes, 2 * 16 * kMiB) << "a node and the one it reads";
    EXPECT_LE(Stats().cachedBytes, 32 * kMiB);
    // Identity levels: the output is the noise itself, grey and opaque.
    const std::vector<uint8_t>& pixels = delivered[uid].pixels;
    ASSERT_EQ(pixels.size(), size_t(1024) * 1024 * 4);
    EXPECT_EQ(pixels[0], pixels[1]);
    EXPECT_EQ(pixels[3], 255);
    EXPECT_NE(*std::min_element(pixels.begin(), pixels.end()), *std::max_element(pixels.begin(), pixels.end()));
}

// The same chain under budgets too small for a node and the one it reads:
// the start is refused, nothing is delivered, the handle never held more
// than its budget and renders once it is given enough.
TEST_F(KitFixture, ARenderTheBudgetCannotHoldIsRefusedWhole) {
    const std::vector<uint8_t> package = WriteChainPackage(8, 13);  // 1 MiB a node
    ASSERT_EQ(substanceLinkerHandlePushAssemblyMemory(linker, package.data(), package.size()), kSubstanceOK);
    const uint32_t uid = Create(Straight(300), 1);
    LinkAndOpen();
    // A node and its source need 2 MiB together, so each of these fails, including the 1 and 1.5
    // MiB that could hold one node alone.
    for (uint64_t budget : {uint64_t(0), kMiB / 2, kMiB, kMiB * 3 / 2}) {
        SetBudget(budget);
        delivered.clear();
        ASSERT_EQ(substanceHandlePushOutputs(handle, kSubstanceOutputsRender, &uid, 1, 0), kSubstanceOK);
        EXPECT_EQ(substanceHandleStart(handle, 0), kSubstanceErrorOutOfMemory) << budget;
        ASSERT_EQ(substanceHandleWaitForCompletion(handle), kSubstanceOK);
        EXPECT_TRUE(delivered.empty()) << budget;
        // Measured against the largest budget of the loop rather than the current one, while the
        // kept bytes are held to the budget of this round.
        EXPECT_LE(Stats().peakHeldBytes, kMiB * 3 / 2) << budget;
        EXPECT_LE(Stats().cachedBytes, budget);
    }
    EXPECT_EQ(Stats().rendersRefused, 4u);
    // Enough for two nodes of 1 MiB and the 256 KiB of output pixels. The same handle is used on
    // purpose, to show that four refusals leave it able to render.
    SetBudget(3 * kMiB);
    Render({uid});
    EXPECT_EQ(delivered[uid].texture.width, 256);
    EXPECT_LE(Stats().peakHeldBytes, 3 * kMiB);
}

TEST_F(KitFixture, BlobsTellTheirOwnSizeAndBadBlobsMakeNoHandle) {
    const std::vector<uint8_t> package = WriteTestSubstancePackage();
    ASSERT_EQ(substanceLinkerHandlePushAssemblyMemory(linker, package.data(), package.size()), kSubstanceOK);
    Create(Straight(100));
    const void* blob = nullptr;
    size_t size = 0;
    ASSERT_EQ(substanceLinkerHandleLink(linker, &blob, &size), kSubstanceOK);
    // A size of 0 means that the blob's own record of its length is used. A size that is given has
    // to agree with it: one byte less is refused below.
    ASSERT_EQ(substanceHandleInit(&handle, context, blob, 0, nullptr), kSubstanceOK);
    SubstanceHandle* other = nullptr;
    // A package is the linker's input, not a linked blob, so the handle refuses it. `other` has to
    // stay null after both failures.
    EXPECT_EQ(substanceHandleInit(&other, context, package.data(), package.size(), nullptr), kSubstanceErrorBadData);
    EXPECT_EQ(substanceHandleInit(&other, context, blob, size - 1, nullptr), kSubstanceErrorBadData);
    EXPECT_EQ(other, nullptr);
    std::vector<uint8_t> bad = package;
    // Changed in a copy, so that one wrong byte at the very start is the only difference from the
    // package accepted above.
    bad[0] = 0;
    EXPECT_EQ(substanceLinkerHandlePushAssemblyMemory(linker, bad.data(), bad.size()), kSubstanceErrorBadData);
}

TEST(SubstancePvrtc, AFlatLevelEncodesItsColourInEveryBlock) {
    // 8 x 8 of one opaque colour: four blocks in Morton order, each with A
    // and B the colour at 5:5:4 and 5:5:5 bits and any modulation.
    std::vector<uint8_t> texels;
    for (int i = 0; i < 64; ++i) texels.insert(texels.end(), {200, 100, 48, 255});
    // Starts with one byte already in it, so an encoder that cleared the vector or wrote from its
    // beginning would be caught.
    std::vector<uint8_t> encoded = {0xEE};
    EncodePvrtc4Level(texels.data(), 8, 8, encoded);
    ASSERT_EQ(encoded.size(), 1 + Pvrtc4LevelSize(8, 8));
    EXPECT_EQ(encoded[0], 0xEE) << "appended after what was there";
    // Rounded down from 8 bits with 127 added: 200 gives (6200 + 127) / 255 = 24, 100 gives 12,
    // and 48 gives 3 in four bits and 6 in five.
    const uint32_t r5 = (200 * 31 + 127) / 255, g5 = (100 * 31 + 127) / 255, b4 = (48 * 15 + 127) / 255,
                   b5 = (48 * 31 + 127) / 255;
    // Colour B fills the upper half and A the lower, each with its top bit set for opaque. A has
    // only four bits of blue, moved up by one because bit 0 belongs to the modulation mode. With
    // the values above both halves come to 0xE186.
    const uint32_t expected = (0x8000u | r5 << 10 | g5 << 5 | b5) << 16 | 0x8000u | r5 << 10 | g5 << 5 | b4 << 1;
    for (int block = 0; block < 4; ++block) {
        // Each block is 8 bytes: the modulation first, not compared here, then the colour word.
        // The word is put together from single bytes, lowest first, so the check does not depend
        // on the host's byte order.
        const uint8_t* p = encoded.data() + 1 + block * 8;
        const uint32_t color = uint32_t(p[4]) | uint32_t(p[5]) << 8 | uint32_t(p[6]) << 16 | uint32_t(p[7]) << 24;
        EXPECT_EQ(color, expected) << block;
    }
    // Sizes: 4 bits a texel, never less than 2 x 2 blocks.
    EXPECT_EQ(Pvrtc4LevelSize(64, 32), size_t(64 * 32 / 2));
    // One 4 x 4 block would take 8 bytes, but the minimum of four blocks makes it 32; the 1 x 1
    // level costs the same.
    EXPECT_EQ(Pvrtc4LevelSize(4, 4), size_t(32));
    EXPECT_EQ(Pvrtc4LevelSize(1, 1), size_t(32));
}

TEST(SubstancePvrtc, ATranslucentBlockKeepsItsAlphaRange) {
    std::vector<uint8_t> texels;
    // The first 32 texels are the upper four rows, exactly the upper row of blocks, so the edge
    // between clear and opaque falls on a block boundary.
    for (int i = 0; i < 64; ++i) texels.insert(texels.end(), {255, 255, 255, uint8_t(i < 32 ? 0 : 255)});
    std::vector<uint8_t> encoded;
    EncodePvrtc4Level(texels.data(), 8, 8, encoded);
    ASSERT_EQ(encoded.size(), Pvrtc4LevelSize(8, 8));
    // Block (0, 0) (first in Morton order) holds only transparent texels,
    // block (0, 1) (second) only opaque ones.
    const uint8_t* top = encoded.data();
    const uint32_t topColor =
        uint32_t(top[4]) | uint32_t(top[5]) << 8 | uint32_t(top[6]) << 16 | uint32_t(top[7]) << 24;
    EXPECT_EQ(topColor & 0x8000u, 0u) << "translucent A";
    // With the opaque bit clear, colour A is laid out as 3 bits of alpha and 4:4:3 of colour,
    // which puts the alpha in bits 12 to 14.
    EXPECT_EQ((topColor >> 12) & 7, 0u) << "alpha 0";
    // Morton order takes the y bit first here, so the second block in memory lies below the first,
    // not to its right.
    const uint8_t* bottom = encoded.data() + 8;
    const uint32_t bottomColor =
        uint32_t(bottom[4]) | uint32_t(bottom[5]) << 8 | uint32_t(bottom[6]) << 16 | uint32_t(bottom[7]) << 24;
    EXPECT_NE(bottomColor & 0x8000u, 0u) << "opaque A";
    EXPECT_NE(bottomColor & 0x80000000u, 0u) << "opaque B";
}

TEST_F(KitFixture, PvrtcOutputsCarryEveryLevelAsBlocks) {
    const std::vector<uint8_t> package = WriteTestSubstancePackage();
    ASSERT_EQ(substanceLinkerHandlePushAssemblyMemory(linker, package.data(), package.size()), kSubstanceOK);
    const uint32_t raw = Create(Straight(100));
    const uint32_t compressed = Create(Straight(100), 0, kSubstancePixelFormatPVRTC4);
    LinkAndOpen();
    Render({raw, compressed});
    ASSERT_EQ(delivered.size(), 2u);
    const Delivered& blocks = delivered[compressed];
    EXPECT_EQ(blocks.texture.pixelFormat, kSubstancePixelFormatPVRTC4);
    EXPECT_EQ(blocks.texture.width, 64);
    EXPECT_EQ(blocks.texture.mipCount, 7);
    size_t chain = 0;
    // The small levels do not shrink further: 2048 + 512 + 128 and then four times 32 bytes, 2816
    // in all.
    for (int size = 64; size >= 1; size /= 2) chain += Pvrtc4LevelSize(size, size);
    EXPECT_EQ(blocks.pixels.size(), chain);
    // Level 0 is the encoding of the RAW output's level 0.
    std::vector<uint8_t> expected;
    EncodePvrtc4Level(delivered[raw].pixels.data(), 64, 64, expected);
    // Compares only as many bytes as `expected` holds, the 2048 of level 0; the smaller levels
    // behind it are checked by size alone.
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), blocks.pixels.begin()));
}

namespace {
// What SupplyPicture was asked for, one entry in each list per call, together with the one thing a
// test can change in its picture. It is kept in a global that outlives the test, so the test
// resets it before use.
struct PictureRequests {
    std::vector<std::array<uint8_t, kSubstanceImageDescriptionSize>> descriptions;
    std::vector<std::pair<int, int>> sizes;
    // Changing this between renders makes the supplied picture differ while its description and
    // size stay the same.
    uint8_t blue = 7;
};
PictureRequests g_Pictures;

// Texel (x, y) of the supplied picture: red 60 x, green 60 y.
bool SupplyPicture(void*, SubstanceHandle*, const uint8_t* description, int width, int height, uint8_t* rgba) {
    std::array<uint8_t, kSubstanceImageDescriptionSize> copy;
    // Copied during the call, so that the test can compare the bytes once the render is over.
    std::memcpy(copy.data(), description, copy.size());
    g_Pictures.descriptions.push_back(copy);
    g_Pictures.sizes.push_back({width, height});
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            uint8_t* texel = rgba + (size_t(y) * width + x) * 4;
            // Fits a byte up to x = 4; the test asks for 4 x 4 texels, so the largest value is
            // 180.
            texel[0] = uint8_t(60 * x);
            texel[1] = uint8_t(60 * y);
            texel[2] = g_Pictures.blue;
            texel[3] = 255;
        }
    return true;
}
}

TEST_F(KitFixture, ImageNodesShowThePictureTheCallerSuppliesOncePerRender) {
    g_Pictures = {};
    const std::vector<uint8_t> package = WriteImageSubstancePackage();
    ASSERT_EQ(substanceLinkerHandlePushAssemblyMemory(linker, package.data(), package.size()), kSubstanceOK);
    const uint32_t picture = Create(Straight(200), 1);
    const uint32_t half = Create(Straight(201), 1);
    LinkAndOpen();
    // Set on the context after the handle was opened; the handle's later renders still go through
    // it.
    ASSERT_EQ(substanceContextSetInputImageCallback(context, &SupplyPicture), kSubstanceOK);
    SubstanceInputDesc description;
    ASSERT_EQ(substanceHandleGetInputDesc(handle, 1, &description), kSubstanceOK);
    ASSERT_EQ(description.type, 5);
    uint8_t mine[kSubstanceImageDescriptionSize] = {};
    // Two marked bytes lying well apart, so that a description cut short or shifted on its way to
    // the callback is noticed.
    mine[0] = 42;
    mine[31] = 9;
    ASSERT_EQ(substanceHandleSetInput(handle, 0, 1, 5, mine, nullptr), kSubstanceOK);
    // 2^2 = 4 texels each way, passed to input 0, the size, under its type 8.
    const int32_t four[4] = {2, 2, 0, 0};
    ASSERT_EQ(substanceHandleSetInput(handle, 0, 0, 8, four, nullptr), kSubstanceOK);
    Render({picture, half});

    ASSERT_EQ(g_Pictures.sizes.size(), 1u) << "one picture for both outputs";
    EXPECT_EQ(g_Pictures.sizes[0], std::make_pair(4, 4));
    EXPECT_EQ(g_Pictures.descriptions[0][0], 42);
    EXPECT_EQ(g_Pictures.descriptions[0][31], 9);
    const Delivered& straight = delivered[picture];
    const Delivered& halved = delivered[half];
    ASSERT_EQ(straight.pixels.size(), size_t(4 * 4 * 4));
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            const uint8_t* texel = straight.pixels.data() + (y * 4 + x) * 4;
            EXPECT_EQ(texel[0], 60 * x);
            EXPECT_EQ(texel[1], 60 * y);
            EXPECT_EQ(texel[2], 7);
            // Red is half of 60 x; the tolerance of 1 leaves room for rounding on the way back to
            // bytes.
            EXPECT_NEAR(halved.pixels[(y * 4 + x) * 4], 30 * x, 1);
        }

    // The same picture again: asked for, but nothing is recomputed; a
    // changed one is.
    const uint64_t evaluated = Stats().nodesEvaluated;
    Render({picture});
    // The total is 2 after two renders: the picture is fetched again at each one, and a comparison
    // with the last one then decides whether nodes run. A caller that changes its picture
    // therefore need not set the input again.
    EXPECT_EQ(Stats().imagesRequested, 2u);
    EXPECT_EQ(Stats().nodesEvaluated, evaluated);
    g_Pictures.blue = 99;
    Render({picture});
    EXPECT_EQ(delivered[picture].pixels[2], 99);
    EXPECT_GT(Stats().nodesEvaluated, evaluated);

    // Without a callback the picture is transparent black.
    ASSERT_EQ(substanceContextSetInputImageCallback(context, nullptr), kSubstanceOK);
    Render({picture});
    // All 64 bytes are zero, alpha included, so the picture from the previous render must not
    // linger.
    EXPECT_EQ(delivered[picture].pixels, std::vector<uint8_t>(4 * 4 * 4, 0));
}

TEST(SubstancePackageReader, AnImageNodeMustNameAnImageInput) {
    // The writer builds the faulty package without objecting, so the check under test is the
    // reader's. The image node is given input 1, which is declared as a plain number.
    SubstancePackageWriter wrong(1, 1);
    const int number = wrong.Input(1, 0, "number", {1});
    wrong.Output(5, wrong.Image(number));
    const std::vector<uint8_t> bytes = wrong.Bytes();
    PackageGraph graph;
    std::string error;
    EXPECT_FALSE(ReadPackage(bytes.data(), bytes.size(), false, graph, error));
    EXPECT_EQ(error, "image node names no image input");
}
