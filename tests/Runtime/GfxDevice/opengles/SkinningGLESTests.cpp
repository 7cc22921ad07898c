// Transform-feedback skinning on llvmpipe: the skinned vertices the GPU
// writes equal the CPU skinning of the same vertices, for each way the bones
// reach the GPU.
#include "Runtime/GfxDevice/opengles/SkinningGLES.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"

#include "Runtime/Core/Startup/InitCleanup.h"
#include "Runtime/GfxDevice/Base/GraphicsCaps.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Core/Math/Matrix4x4.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

namespace
{

// One way of bringing bones to the GPU. Kind 0 is the uniform array, 1 the uniform buffer and 2
// the bone texture. In the mask, 0x2 adds normals and 0x80 adds tangents to the position.
struct SkinCase
{
    const char* what;
    int bonesPerVertex;
    int boneCount;
    uint32_t channelMask;
    int expectedKind;
    // The method is given before the update (one that holds the bones is
    // kept); -1 lets the capacity choose.
    int givenKind = -1;
};

// Rotation about z, a scale along z and a translation, each repeating with its own period: 17, 5,
// 7, 3 and 11. These share no factor, so a matrix returns only after 19635 bones and the 3000 of
// the largest case all differ, which makes reading a wrong bone visible. Bone 3, for example,
// turns by 0.3 radians, scales z by 1.03 and moves by (1.5, 0, 0.375).
Matrix4x4f SkinTestBone(int b)
{
    Matrix4x4f m;
    const float angle = 0.1f * static_cast<float>(b % 17);
    m.Get(0, 0) = std::cos(angle);
    m.Get(0, 1) = -std::sin(angle);
    m.Get(1, 0) = std::sin(angle);
    m.Get(1, 1) = std::cos(angle);
    m.Get(2, 2) = 1.0f + 0.01f * static_cast<float>(b % 5);
    m.Get(0, 3) = 0.5f * static_cast<float>(b % 7);
    m.Get(1, 3) = -0.25f * static_cast<float>(b % 3);
    m.Get(2, 3) = 0.125f * static_cast<float>(b % 11);
    return m;
}

// Gives each test a real device with a small colour target bound, and deletes the buffers made
// through buffer() afterwards.
class SkinningGLESFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A function-local static, so the callbacks run once per process however many tests use
        // the fixture.
        static const bool initialised = (RunInitCallbacks(), true);
        (void)initialised;
        device_ = std::make_unique<GfxDeviceGLES>();
        ASSERT_TRUE(device_->Init(2));
        // Both globals hold a plain pointer to the fixture's device, so TearDown has to clear them
        // before the device goes.
        SetGfxDevice(device_.get());
        SetRealGfxDevice(device_.get());
        // Skinning draws, so it runs with a render target bound as a frame would.
        target_ = device_->CreateRenderColorSurface(device_->CreateTextureID(), 8, 8, 1, 1, 2, 0, 0);
        RenderSurfaceSetup setup;
        setup.color[0] = target_;
        setup.colorCount = 1;
        setup.cubeFace = -1;
        device_->SetRenderTargets(setup);
    }
    void TearDown() override
    {
        // Go back to the back buffer first, so the target is no longer bound when it is destroyed.
        device_->SetRenderTargets(device_->CurrentFramebuffer().BackBufferSetup());
        device_->DestroyRenderSurface(target_);
        // The buffers belong to the device and must be deleted while it still exists.
        for (GfxBuffer* buffer : buffers_)
            device_->DeleteBuffer(buffer);
        SetGfxDevice(nullptr);
        SetRealGfxDevice(nullptr);
        device_.reset();
    }
    // Creates a vertex buffer and registers it for deletion in TearDown, so callers must not
    // delete it themselves. With no bytes nothing is uploaded, which suits a destination that
    // skinning is to fill.
    VertexBuffer* buffer(const std::vector<uint8_t>& bytes)
    {
        VertexBuffer* b = device_->CreateVertexBuffer();
        if (!bytes.empty())
            device_->UpdateBuffer(b, 0, 0, bytes.size(), bytes.data(), 0);
        buffers_.push_back(b);
        return b;
    }
    std::unique_ptr<GfxDeviceGLES> device_;
    std::vector<GfxBuffer*> buffers_;
    RenderSurfaceHandle target_;
};

class SkinningGLESTest : public SkinningGLESFixture, public ::testing::WithParamInterface<SkinCase>
{
};

// Builds the same vertices twice, as raw bytes for the GPU and as (bone, weight) pairs for the
// CPU, skins them on the GPU, then maps the result and compares it float by float. Input and
// output share one layout: position, then normal, then tangent, each present only if the mask asks
// for it.
TEST_P(SkinningGLESTest, SkinnedVerticesEqualTheCPUSkinning)
{
    const SkinCase& c = GetParam();
    const bool normal = (c.channelMask & 2) != 0, tangent = (c.channelMask & 0x80) != 0;
    const int vertexCount = 7;
    // Counts other than 2 and 4 skin with one bone.
    const int perVertex = c.bonesPerVertex == 2 || c.bonesPerVertex == 4 ? c.bonesPerVertex : 1;
    // With mask 0x82 a vertex is 3 + 3 + 4 = 10 floats, a stride of 40 bytes; with mask 0 it is 3
    // floats and 12 bytes.
    const int inFloats = 3 + (normal ? 3 : 0) + (tangent ? 4 : 0);
    std::vector<float> source;
    std::vector<uint8_t> skin;
    std::vector<std::vector<std::pair<int, float>>> influences(vertexCount);
    for (int v = 0; v < vertexCount; ++v)
    {
        const float f = static_cast<float>(v);
        source.insert(source.end(), {0.3f * f - 1.0f, 0.2f * f, 1.0f - 0.1f * f});
        if (normal)
            source.insert(source.end(), {0.0f, 0.6f, 0.8f});
        // The fourth component alternates in sign between vertices, so the comparison notices if
        // it is lost or made constant.
        if (tangent)
            source.insert(source.end(), {1.0f, 0.0f, 0.0f, v % 2 ? -1.0f : 1.0f});
        // Weights first, then 32-bit bone indices.
        std::vector<float> weights;
        std::vector<int32_t> indices;
        for (int i = 0; i < perVertex; ++i)
        {
            // Spreads the influences over the skeleton; the remainder keeps each index below
            // boneCount. With 9 bones, vertex 2 takes for its second influence (74 + 101) % 9 = 4.
            indices.push_back((v * 37 + i * 101) % c.boneCount);
            // The weights sum to one: 0.5 and 0.5 for two bones, 0.5 and three times 0.5 / 3 for
            // four.
            weights.push_back(perVertex == 1 ? 1.0f : (i == 0 ? 0.5f : 0.5f / static_cast<float>(perVertex - 1)));
            influences[v].emplace_back(indices.back(), weights.back());
        }
        const size_t at = skin.size();
        // A single bone needs no weight, so its vertex is just a 4-byte index. Two bones take 16
        // bytes a vertex and four take 32.
        if (perVertex == 1)
        {
            skin.resize(at + 4);
            std::memcpy(&skin[at], indices.data(), 4);
        }
        else
        {
            skin.resize(at + static_cast<size_t>(perVertex) * 8);
            std::memcpy(&skin[at], weights.data(), weights.size() * 4);
            std::memcpy(&skin[at + weights.size() * 4], indices.data(), indices.size() * 4);
        }
    }
    std::vector<uint8_t> sourceBytes(source.size() * 4);
    std::memcpy(sourceBytes.data(), source.data(), sourceBytes.size());
    std::vector<Matrix4x4f> bones;
    for (int b = 0; b < c.boneCount; ++b)
        bones.push_back(SkinTestBone(b));

    void* pose = device_->CreateGPUSkinPoseBuffer();
    ASSERT_NE(pose, nullptr);
    // The device hands the pose out as an untyped pointer; the test needs the real type to set and
    // inspect the method.
    auto& poseBuffer = *static_cast<TransformFeedbackSkinPoseBuffer*>(pose);
    if (c.givenKind >= 0)
        poseBuffer.method = MakeTFMethodGLES(c.givenKind);
    device_->UpdateSkinPoseBuffer(pose, bones.data(), c.boneCount);
    // Capacities go in steps of eight: 9 bones get 16, while 400 and 3000 are multiples already
    // and stay.
    EXPECT_EQ(poseBuffer.capacity, SkinBoneCapacityGLES(c.boneCount));
    ASSERT_TRUE(poseBuffer.method);
    EXPECT_EQ(poseBuffer.method->Kind(), c.expectedKind) << c.what;

    VertexBuffer* destination = buffer({});
    SkinSourceStreamGLES stream{buffer(sourceBytes), static_cast<uint32_t>(inFloats * 4)};
    // Passes the case's own bone count, not perVertex, so with 3 the skinning code must itself
    // fall back to one bone to read the 4-byte skin vertices correctly.
    ASSERT_TRUE(SkinOnGPUGLES(*device_, stream, buffer(skin), poseBuffer, destination, vertexCount, c.bonesPerVertex,
                              c.channelMask, true));

    CallLayerGLES& layer = device_->Layer();
    const size_t outBytes = static_cast<size_t>(vertexCount) * inFloats * 4;
    // The mapped pointer is valid only until UnmapBuffer below, so all comparing is done before
    // that.
    const auto* out = static_cast<const float*>(layer.MapBufferRange(
        DrawBufferNameGLES(destination), 1, 0, static_cast<GLsizeiptr>(outBytes), GL_MAP_READ_BIT));
    ASSERT_NE(out, nullptr);
    for (int v = 0; v < vertexCount; ++v)
    {
        const float* in = &source[static_cast<size_t>(v) * inFloats];
        const float* gpu = out + static_cast<size_t>(v) * inFloats;
        // Weighted sum of the bone transforms. With w = 1 the translation counts, as positions
        // need; with w = 0 it drops out, as directions need.
        auto skinned = [&](const float* p, float w)
        {
            float r[3] = {0, 0, 0};
            for (const auto& [bone, weight] : influences[v])
                for (int row = 0; row < 3; ++row)
                    r[row] += weight * (bones[bone].Get(row, 0) * p[0] + bones[bone].Get(row, 1) * p[1] +
                                        bones[bone].Get(row, 2) * p[2] + bones[bone].Get(row, 3) * w);
            return std::vector<float>{r[0], r[1], r[2]};
        };
        // Blending rotations shortens a direction and the z scale, up to 1.04, stretches it, so
        // the expected normals and tangents are brought back to unit length.
        auto normalised = [](std::vector<float> r)
        {
            const float length = std::sqrt(r[0] * r[0] + r[1] * r[1] + r[2] * r[2]);
            for (float& x : r)
                x /= length;
            return r;
        };
        std::vector<float> expected = skinned(in, 1.0f);
        if (normal)
            for (float x : normalised(skinned(in + 3, 0.0f)))
                expected.push_back(x);
        if (tangent)
        {
            // The tangent starts at float 6 behind a normal, or at float 3 directly behind the
            // position.
            for (float x : normalised(skinned(in + (normal ? 6 : 3), 0.0f)))
                expected.push_back(x);
            // The last input float is the tangent's fourth component, which passes through
            // skinning unchanged.
            expected.push_back(in[inFloats - 1]);
        }
        for (int k = 0; k < inFloats; ++k)
            EXPECT_NEAR(gpu[k], expected[static_cast<size_t>(k)], 1e-4f) << c.what << " vertex " << v << " float " << k;
    }
    layer.UnmapBuffer(DrawBufferNameGLES(destination), 1);
    // The pose is not in buffers_, so TearDown would not delete it.
    device_->DeleteGPUSkinPoseBuffer(pose);
}

// llvmpipe's vertex uniforms hold 400 bones, so the capacity alone does not
// pick the uniform buffer for them: that case is given its method (it holds
// them, so the update keeps it). Beyond both, bones go into a float texture;
// its exact values show the bone texture is sampled at high precision.
INSTANTIATE_TEST_SUITE_P(Methods, SkinningGLESTest,
                         ::testing::Values(SkinCase{"uniform array, 1 bone", 1, 3, 0, 0},
                                           SkinCase{"uniform array, 2 bones, normals", 2, 9, 0x2, 0},
                                           SkinCase{"uniform buffer, 2 bones, normals", 2, 400, 0x2, 1, 1},
                                           SkinCase{"texture, 4 bones, normals and tangents", 4, 3000, 0x82, 2},
                                           SkinCase{"texture, 3 bones as 1, tangents", 3, 40, 0x80, 2, 2}),
                         [](const ::testing::TestParamInfo<SkinCase>& info)
                         { return "Case" + std::to_string(info.index); });

} // namespace

namespace
{
// Skinning binds the bone block and the destination through the call
// layer: a binding made behind the layer's cache would make a later bind of
// the same buffer look redundant and be skipped.
TEST_F(SkinningGLESFixture, SkinningKeepsTheLayersIndexedBufferBindingsTrue)
{
    // One vertex with a position only; the four zero skin bytes are its single bone index, 0.
    std::vector<float> source = {0.5f, 0.25f, 1.0f};
    std::vector<uint8_t> sourceBytes(source.size() * 4), skin(4, 0);
    std::memcpy(sourceBytes.data(), source.data(), sourceBytes.size());
    const Matrix4x4f bone = SkinTestBone(3);
    void* pose = device_->CreateGPUSkinPoseBuffer();
    ASSERT_NE(pose, nullptr);
    auto& poseBuffer = *static_cast<TransformFeedbackSkinPoseBuffer*>(pose);
    // The uniform buffer method is forced, because only with it does skinning use a uniform block
    // binding. The ASSERT after the update makes sure it was kept.
    poseBuffer.method = MakeTFMethodGLES(1);
    device_->UpdateSkinPoseBuffer(pose, &bone, 1);
    ASSERT_EQ(poseBuffer.method->Kind(), 1);

    CallLayerGLES& layer = device_->Layer();
    // A buffer that takes no part in the skinning, so it can be told apart from whatever skinning
    // binds.
    const GLuint other = DrawBufferNameGLES(buffer(std::vector<uint8_t>(64, 0)));
    // Makes the layer remember this buffer at index 0 of both targets before skinning binds its
    // own there.
    layer.BindUniformBuffer(0, other);
    layer.BindTransformFeedbackBuffer(0, other);
    VertexBuffer* destination = buffer(std::vector<uint8_t>(12, 0));
    ASSERT_TRUE(SkinOnGPUGLES(*device_, SkinSourceStreamGLES{buffer(sourceBytes), 12}, buffer(skin), poseBuffer,
                              destination, 1, 1, 0, true));

    // The same binds again. They reach GL only if the layer noticed that skinning changed the
    // bindings in between.
    layer.BindUniformBuffer(0, other);
    layer.BindTransformFeedbackBuffer(0, other);
    GLint uniform = 0, feedback = 0;
    // Asks GL directly through the table, since the layer's own record is the thing under test.
    layer.gl.glGetIntegeri_v(GL_UNIFORM_BUFFER_BINDING, 0, &uniform);
    layer.gl.glGetIntegeri_v(GL_TRANSFORM_FEEDBACK_BUFFER_BINDING, 0, &feedback);
    EXPECT_EQ(static_cast<GLuint>(uniform), other);
    EXPECT_EQ(static_cast<GLuint>(feedback), other);
    device_->DeleteGPUSkinPoseBuffer(pose);
}

// Needs no device: the capacity follows from the bone count, and the method from the capacity and
// the global caps, which the test sets by hand.
TEST(SkinPoseBufferGLES, BonesRoundUpToEightAndEachMethodHoldsWhatTheCapsAllow)
{
    for (const auto& [bones, capacity] : {std::pair{1, 8}, {8, 8}, {9, 16}, {16, 16}})
        EXPECT_EQ(SkinBoneCapacityGLES(bones), capacity) << bones << " bones";

    // 1024 vertex uniform components are 256 vec4s, ten kept for the program:
    // three vec4s a bone give capacities below 82; a 16 KiB block 341 bones.
    // The limits are the device's caps, not the driver's raw numbers: a
    // device that does not use uniform buffers puts the bones in a texture.
    GraphicsCaps& caps = GetGraphicsCaps();
    // The caps are shared by the whole process, so they are copied here and put back at the end.
    // The checks in between are EXPECTs, which do not leave the test early and so cannot skip the
    // restore.
    const GraphicsCaps kept = caps;
    caps.gles.maxVertexUniformComponents = 1024;
    caps.gles.maxUniformBlockSize = 16384;
    caps.maxTextureSize = 4096;
    struct Case
    {
        bool uniformBuffers;
        int capacity, kind;
    };
    // At three vec4s a bone, 80 bones take 240 of the 246 free vectors and 88 would take 264, so
    // the array ends between them. In a block a bone is 48 bytes: 336 bones are 16128 bytes and
    // fit in 16384, 344 are 16512 and go to the texture.
    for (const Case& c : {Case{true, 80, 0}, Case{true, 88, 1}, Case{true, 336, 1}, Case{true, 344, 2},
                          Case{false, 80, 0}, Case{false, 88, 2}, Case{false, 4096, 2}})
    {
        caps.gles.useUniformBuffers = c.uniformBuffers;
        EXPECT_EQ(SkinMethodKindGLES(c.capacity), c.kind)
            << "capacity " << c.capacity << (c.uniformBuffers ? "" : " without uniform buffers");
    }
    caps = kept;
}
}
