/*
 * Skins meshes on the GPU: each vertex is drawn as a point with rasterisation off, and transform
 * feedback writes the result into the destination vertex buffer. UpdateSkinPoseBufferGLES must run
 * first for a pose; it picks how the bones reach the shader and writes them there. SkinOnGPUGLES
 * then queues a job under the key of its shader variant, building the program on first use, and a
 * call with flush draws the whole queue in key order, so jobs that share a program run together.
 * Programs and queue are shared by the process.
 */
#include "Runtime/GfxDevice/opengles/SkinningGLES.h"

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/GfxDevice/Base/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/BuffersGLES.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/GpuProgramsGLES.h"

#include <algorithm>
#include <map>
#include <string>
#include <tuple>

namespace
{

enum
{
    kCapRasterizerDiscard = 17,
    // A bone is the top three rows of its matrix, 3 times 4 floats; the shader adds the constant
    // fourth row itself.
    kBoneRowFloats = 12,
    kUniformBufferUsage = 8,
    kFloatRGBARow = 25
};

// The limits are the device's caps: they already carry the driver
// workarounds (uniform buffers are not used on every GPU that has them).
bool UniformArrayHolds(int capacity)
{
    // Four components make a vector and a bone takes three vectors, with ten vectors left aside.
    // For 1024 components that is (256 - 10) / 3 = 82, so a capacity of 80 fits and 88 does not.
    return capacity < (GetGraphicsCaps().gles.maxVertexUniformComponents / 4 - 10) / 3;
}

bool UniformBufferHolds(int capacity)
{
    const GraphicsCapsGLES& gles = GetGraphicsCaps().gles;
    // A bone takes 48 bytes, three vectors of 16. A block of 16384 bytes holds 341 bones, so 336
    // is the largest multiple of eight that fits.
    return gles.useUniformBuffers && gles.maxUniformBlockSize / 48 >= capacity;
}

bool TextureHolds(int capacity)
{
    // Bones are stacked one per texture line, so the height is what limits them.
    return GetGraphicsCaps().maxTextureSize >= capacity;
}

class UniformTFMethod : public TFMethod
{
public:
    UniformTFMethod() : TFMethod(0) {}
    float* BeginUpdate(size_t count) override
    {
        // Sized exactly, not just grown, because Bind sends the whole vector: 8 bones make 96
        // floats and so 24 vectors.
        m_Data.resize(count);
        return m_Data.data();
    }
    void EndUpdate() override {}
    void Bind(GLint location) override
    {
        // glUniform4fv writes to the program in use, so the job's program must be current before
        // this runs.
        GetCurrentGLLayer()->gl.glUniform4fv(location, static_cast<GLsizei>(m_Data.size() / 4), m_Data.data());
    }
    bool CanHold(int capacity) const override { return UniformArrayHolds(capacity); }

private:
    std::vector<float> m_Data;
};

class UniformBufferTFMethod : public TFMethod
{
public:
    UniformBufferTFMethod() : TFMethod(1) {}
    ~UniformBufferTFMethod() override
    {
        if (m_Buffer != nullptr)
            m_Buffer->Release();
    }
    float* BeginUpdate(size_t count) override
    {
        // Each update hands the buffer back to the pool and asks again, so the request matches the
        // present capacity.
        if (m_Buffer != nullptr)
            m_Buffer->Release();
        const int bytes = static_cast<int>(count * sizeof(float));
        m_Buffer = BufferPoolGLES::Get().Acquire(bytes, kUniformBufferUsage, false);
        return static_cast<float*>(m_Buffer->Map(0, bytes, GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_BUFFER_BIT));
    }
    void EndUpdate() override
    {
        m_Buffer->Unmap();
        m_Buffer->MarkWritten();
    }
    // The location is not needed: the program's block was tied to binding point 0 when it was
    // built.
    void Bind(GLint) override { GetCurrentGLLayer()->BindUniformBuffer(0, m_Buffer->Name()); }
    void AfterDraw() override { m_Buffer->MarkUsed(); }
    bool CanHold(int capacity) const override { return UniformBufferHolds(capacity); }

private:
    DataBufferGLES* m_Buffer = nullptr;
};

// Keeps three textures and moves on to the next after each draw, so that an update following a
// draw writes into a different texture from the one the GPU may still be reading. A bone is one
// line of three texels, each texel one matrix row.
class TextureTFMethod : public TFMethod
{
public:
    // Reserves names alone; EndUpdate creates the storage the first time a slot comes up, as its
    // bone count starts at 0. A layer must be current here and in the destructor.
    TextureTFMethod() : TFMethod(2) { GetCurrentGLLayer()->gl.glGenTextures(3, m_Textures); }
    ~TextureTFMethod() override
    {
        CallLayerGLES* layer = GetCurrentGLLayer();
        for (GLuint& texture : m_Textures)
            layer->DeleteTexture(texture);
    }
    float* BeginUpdate(size_t count) override
    {
        m_BoneCount = static_cast<int>(count / kBoneRowFloats);
        if (m_Data.size() < count)
            m_Data.resize(count);
        return m_Data.data();
    }
    void EndUpdate() override
    {
        CallLayerGLES& layer = *GetCurrentGLLayer();
        GLuint& texture = m_Textures[m_Ring];
        if (m_StorageBones[m_Ring] < m_BoneCount)
        {
            layer.DeleteTexture(texture);
            texture = layer.CreateTexture(2, kFloatRGBARow, 1, 3, m_BoneCount, 1, false);
            m_StorageBones[m_Ring] = m_BoneCount;
        }
        layer.BindTexture(texture, 2);
        // Texels are matrix rows, which must not be blended with their neighbours. The default
        // minifying filter would also ask for mip levels.
        layer.gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        layer.gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        layer.gl.glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 3, m_BoneCount, GL_RGBA, GL_FLOAT, m_Data.data());
    }
    // Unit 0 is the one the sampler uniform was set to when the program was built.
    void Bind(GLint) override { GetCurrentGLLayer()->BindTextureOnUnit(0, m_Textures[m_Ring], 2); }
    void AfterDraw() override
    {
        GetCurrentGLLayer()->BindTextureOnUnit(0, 0, 2);
        m_Ring = (m_Ring + 1) % 3;
    }
    bool CanHold(int capacity) const override { return TextureHolds(capacity); }

private:
    std::vector<float> m_Data;
    GLuint m_Textures[3] = {};
    int m_Ring = 0;
    int m_BoneCount = 0;
    int m_StorageBones[3] = {};
};

struct SkinProgramGLES
{
    GLuint program = 0;
    GLuint vertexShader = 0;
    // For uniform buffers this holds the index of the block, not a uniform location.
    GLint location = -1;
};

using SkinKeyGLES = std::tuple<int, int, uint32_t, int>;

// The job owns nothing it points at. The buffers, the pose and its method have to outlive the
// flush that runs it; the program pointer holds because std::map does not move its elements on
// insertion.
struct SkinJobGLES
{
    SkinProgramGLES* program;
    SkinSourceStreamGLES source;
    VertexBuffer* destination;
    TransformFeedbackSkinPoseBuffer* pose;
    VertexBuffer* skin;
    int vertexCount;
    int bonesPerVertex;
    uint32_t channelMask;
};

// The process-wide program cache and job queue (the device's thread only).
struct SkinningStateGLES
{
    std::map<SkinKeyGLES, SkinProgramGLES> programs;
    GLuint fragmentShader = 0;
    // Jobs with equal keys are kept side by side, in the order they were queued.
    std::multimap<SkinKeyGLES, SkinJobGLES> queue;
};

SkinningStateGLES& SkinningState()
{
    static SkinningStateGLES state;
    return state;
}

// An OpenGL ES 3 program does not link without a fragment shader, so this one exists although
// rasterisation is off when it is used.
const char* const kSkinFragmentShaderGLES = "#version 300 es\n\nprecision lowp float;\nout vec4 outcol;\nvoid "
                                            "main(void) { outcol = vec4(1.0, 1.0, 1.0, 1.0); }\n";

bool HasNormal(uint32_t mask)
{
    return (mask & (1u << 1)) != 0;
}
bool HasTangent(uint32_t mask)
{
    return (mask & (1u << 7)) != 0;
}

SkinProgramGLES* BuildSkinProgramGLES(CallLayerGLES& layer, const SkinKeyGLES& key)
{
    SkinningStateGLES& state = SkinningState();
    const auto [capacity, bones, mask, kind] = key;
    // One fragment shader serves all the programs. After a failure the name goes back to 0, so the
    // next build tries again.
    if (!IsGLName(state.fragmentShader))
    {
        state.fragmentShader = layer.CompileShader(4, kSkinFragmentShaderGLES);
        if (!layer.CheckShader(state.fragmentShader))
        {
            ConsolePrint("ERROR: Unable to compile Transform Feedback fragment shader!\n");
            state.fragmentShader = 0;
            return nullptr;
        }
    }
    const std::string text = SkinningVertexShaderGLES(capacity, bones, mask, kind);
    GLuint vertex = layer.CompileShader(0, text.c_str());
    if (!layer.CheckShader(vertex))
    {
        ConsolePrint("ERROR: Unable to compile Transform Feedback vertex shader!\n");
        return nullptr;
    }
    GLuint program = layer.CreateProgram(vertex, 0, 0, 0, state.fragmentShader);
    // This order is the layout of an output vertex: position, normal, tangent, without gaps.
    // RunSkinJobGLES counts the same floats to size the destination.
    std::vector<const char*> varyings = {"out_pos"};
    if (HasNormal(mask))
        varyings.push_back("out_normal");
    if (HasTangent(mask))
        varyings.push_back("out_tangent");
    // The list takes effect at the next link, so it has to be set before LinkProgram.
    layer.gl.glTransformFeedbackVaryings(program, static_cast<GLsizei>(varyings.size()), varyings.data(),
                                         GL_INTERLEAVED_ATTRIBS);
    layer.LinkProgram(program);
    if (!layer.CheckProgram(program))
    {
        ConsolePrint("ERROR: Unable to link Transform Feedback shader!\n");
        layer.DeleteShader(vertex);
        return nullptr;
    }
    SkinProgramGLES entry{program, vertex, -1};
    if (kind == 1)
    {
        entry.location = static_cast<GLint>(layer.gl.glGetUniformBlockIndex(program, "MtxBlock"));
        layer.gl.glUniformBlockBinding(program, static_cast<GLuint>(entry.location), 0);
    }
    else
    {
        entry.location = layer.gl.glGetUniformLocation(program, "bones");
        if (kind == 2)
        {
            // glUniform1i needs the program in use; the value then stays with the program, so
            // setting it once is enough.
            layer.UseProgram(program, false);
            layer.gl.glUniform1i(entry.location, 0);
        }
    }
    // Reached on success alone, so a key that failed is built again at the next request. The
    // address stays valid until the map is cleared.
    return &(state.programs[key] = entry);
}

uint32_t SkinStrideGLES(int bonesPerVertex)
{
    // Two bones take 2 float weights and 2 integer indices, 16 bytes; four take twice that; a
    // single bone has just its index, 4 bytes.
    return bonesPerVertex == 2 ? 16 : (bonesPerVertex == 4 ? 32 : 4);
}

void RunSkinJobGLES(GfxDeviceGLES& device, const SkinJobGLES& job)
{
    CallLayerGLES& layer = device.Layer();
    // With normal and tangent a vertex has 3 + 3 + 4 = 10 floats, so 1000 vertices need 40000
    // bytes.
    const uint32_t outFloats = 3 + (HasNormal(job.channelMask) ? 3 : 0) + (HasTangent(job.channelMask) ? 4 : 0);
    const size_t outBytes = static_cast<size_t>(job.vertexCount) * outFloats * 4;
    // Feedback cannot grow a buffer, so one that is too small or has no GL name is given storage
    // first, without data. The name is read again below, after it exists.
    if (job.destination->size < outBytes || DrawBufferNameGLES(job.destination) == 0)
        device.UpdateBuffer(job.destination, 1, 0, outBytes, nullptr, 0);
    layer.BindTransformFeedbackBuffer(0, DrawBufferNameGLES(job.destination));
    layer.UseProgram(job.program->program, false);
    job.pose->method->Bind(job.program->location);

    ChannelAssigns channels;
    VertexChannelsLayout layout;
    channels.Bind(kShaderChannelVertex, 0);
    layout.channels[kShaderChannelVertex] = ChannelInfo{0, 0, kChannelFormatFloat, 3};
    if (HasNormal(job.channelMask))
    {
        channels.Bind(kShaderChannelNormal, 2);
        layout.channels[kShaderChannelNormal] = ChannelInfo{0, 12, kChannelFormatFloat, 3};
    }
    if (HasTangent(job.channelMask))
    {
        // Position fills bytes 0 to 11 and a normal 12 to 23, so the tangent starts at 24, or at
        // 12 without a normal. The source has to be packed in this way for the given mask.
        channels.Bind(kShaderChannelTangent, 4);
        layout.channels[kShaderChannelTangent] =
            ChannelInfo{0, static_cast<uint8_t>(HasNormal(job.channelMask) ? 24 : 12), kChannelFormatFloat, 4};
    }
    // Any count but 2 and 4 is handled as one bone, as in SkinStrideGLES and the shader text; the
    // three have to agree.
    const int bones = job.bonesPerVertex == 2 || job.bonesPerVertex == 4 ? job.bonesPerVertex : 1;
    channels.Bind(kShaderChannelTexCoord1, 5);
    // The indices follow the weights in stream 1: at byte 8 for two bones, at 16 for four, and at
    // 0 for one, which has no weights.
    layout.channels[kShaderChannelTexCoord1] =
        ChannelInfo{1, static_cast<uint8_t>(bones == 1 ? 0 : bones * 4), 4, static_cast<uint8_t>(bones)};
    if (bones >= 2)
    {
        channels.Bind(kShaderChannelTexCoord2, 6);
        layout.channels[kShaderChannelTexCoord2] = ChannelInfo{1, 0, kChannelFormatFloat, static_cast<uint8_t>(bones)};
    }
    VertexStreamSource streams[2];
    streams[0].buffer = job.source.buffer;
    streams[0].stride = job.source.stride;
    streams[1].buffer = job.skin;
    streams[1].stride = SkinStrideGLES(job.bonesPerVertex);
    SetupVertexAttributesGLES(device, layer, channels, layout, streams, 0, 2, 0);
    // The feedback mode must match the draw mode; with points each input vertex gives one output
    // vertex, in the same order.
    layer.gl.glBeginTransformFeedback(GL_POINTS);
    layer.DrawArrays(kPrimitivePoints, 0, job.vertexCount, 1);
    layer.gl.glEndTransformFeedback();
    job.pose->method->AfterDraw();
}

} // namespace

// The numbers are the ones the classes pass to TFMethod and the shader text switches on; a value
// other than 0 and 1 means a texture.
std::unique_ptr<TFMethod> MakeTFMethodGLES(int kind)
{
    switch (kind)
    {
    case 0:
        return std::make_unique<UniformTFMethod>();
    case 1:
        return std::make_unique<UniformBufferTFMethod>();
    default:
        return std::make_unique<TextureTFMethod>();
    }
}

// Rounds up to a multiple of eight: 1 gives 8, 17 gives 24, and zero or less gives 0. The capacity
// is part of the program key, so skeletons of similar size share a program.
int SkinBoneCapacityGLES(int boneCount)
{
    return (std::max(boneCount, 0) + 7) / 8 * 8;
}

// Tries the plain uniform array first, then the uniform buffer. The texture is the last resort and
// is returned without a test of its limit.
int SkinMethodKindGLES(int capacity)
{
    if (UniformArrayHolds(capacity))
        return 0;
    if (UniformBufferHolds(capacity))
        return 1;
    return 2;
}

// The text depends on the four arguments alone, which are also the program key, so equal keys mean
// equal shaders.
std::string SkinningVertexShaderGLES(int capacity, int bonesPerVertex, uint32_t mask, int kind)
{
    const std::string c = std::to_string(capacity);
    std::string s =
        "#version 300 es\n\nconst int max_bone_count = " + c +
        ";\nconst highp float max_bone_count_inv = 1.0 / float(max_bone_count); \n"
        "const highp float half_texel = 0.5 * max_bone_count_inv; \nlayout(location=0) in vec3 in_vertex;\n";
    if (HasNormal(mask))
        s += "layout(location=2) in vec3 in_normal;\n";
    if (HasTangent(mask))
        s += "layout(location=3) in vec4 in_tangent;\n";
    if (bonesPerVertex == 2)
        s += "layout(location=4) in ivec2 in_boneIndices;\nlayout(location=5) in vec2  in_boneWeights;\n";
    else if (bonesPerVertex == 4)
        s += "layout(location=4) in ivec4 in_boneIndices;\nlayout(location=5) in vec4  in_boneWeights;\n";
    else
        s += "layout(location=4) in int in_boneIndices;\n";
    s += "out vec3 out_pos;\n";
    if (HasNormal(mask))
        s += "out vec3 out_normal;\n";
    if (HasTangent(mask))
        s += "out vec4 out_tangent;\n";
    s += "\n";
    if (kind == 1)
        s += "uniform MtxBlock { vec4 bones[max_bone_count*3]; } Matrices;\n";
    else if (kind == 2)
        // highp: a vertex shader's samplers default to lowp, which may
        // return the bone rows at half precision.
        s += "uniform highp sampler2D bones;\n";
    else
        s += "uniform vec4 bones[max_bone_count*3];\n";
    s += "#define GET_MATRIX(idx) ";
    if (kind == 1)
        s += "mat4( Matrices.bones[int(idx)*3 + 0], Matrices.bones[int(idx)*3 + 1], Matrices.bones[int(idx)*3 + 2]";
    else if (kind == 2)
        s += "mat4(textureLod(bones, vec2(0.166, (float(idx) * max_bone_count_inv) + half_texel), 0.0), "
             "textureLod(bones, vec2(0.5, (float(idx) * max_bone_count_inv) + half_texel), 0.0), "
             "textureLod(bones, vec2(0.833, (float(idx) * max_bone_count_inv) + half_texel), 0.0) ";
    else
        s += "mat4( bones[int(idx)*3 + 0], bones[int(idx)*3 + 1], bones[int(idx)*3 + 2]";
    s += ", vec4(0.0, 0.0, 0.0, 1.0))\n\nvoid main(void)\n{\n\tvec4 inpos = vec4(in_vertex.xyz, 1.0);\n";
    auto add = [&s](const char* component, int weight)
    {
        s += std::string("\tif(in_boneWeights[") + std::to_string(weight) + "] > 0.0)\n";
        s += std::string("\t\tlocalToWorldMatrix += GET_MATRIX(in_boneIndices.") + component + ") * in_boneWeights[" +
             std::to_string(weight) + "] ;\n ";
    };
    if (bonesPerVertex == 2 || bonesPerVertex == 4)
    {
        // The first bone is added without a test because it initialises the matrix; the others are
        // skipped when their weight is 0, which saves the fetches.
        s += " mat4 localToWorldMatrix = GET_MATRIX(in_boneIndices.x) * in_boneWeights[0];\n";
        add("y", 1);
        if (bonesPerVertex == 4)
        {
            add("z", 2);
            add("w", 3);
        }
    }
    else
    {
        s += " mat4 localToWorldMatrix = GET_MATRIX(in_boneIndices);\n";
    }
    // mat4 takes columns, but the macro hands it rows, so the matrix is transposed. Multiplying
    // with the vector on the left undoes that; the other order would give wrong positions.
    s += "\tout_pos = (inpos * localToWorldMatrix).xyz;\n\tgl_Position = vec4(out_pos.xyz, 1.0);\n";
    // A w of 0 keeps the bone's translation out of directions. The result is normalised, as
    // blended matrices change its length.
    if (HasNormal(mask))
        s += "\tout_normal = normalize( ( vec4(in_normal.xyz, 0.0) * localToWorldMatrix)).xyz;\n";
    // The tangent's own w is passed on unchanged.
    if (HasTangent(mask))
        s +=
            "\tout_tangent = vec4( normalize( ( vec4(in_tangent.xyz, 0.0) * localToWorldMatrix)).xyz, in_tangent.w);\n";
    s += "}\n";
    return s;
}

void UpdateSkinPoseBufferGLES(TransformFeedbackSkinPoseBuffer& pose, const Matrix4x4f* bones, int boneCount)
{
    const int capacity = SkinBoneCapacityGLES(boneCount);
    // A method is kept as long as it can hold the new capacity, even where a simpler one would do:
    // a pose that shrinks from 88 to 16 bones stays with its uniform buffer.
    if (capacity != pose.capacity && pose.method && !pose.method->CanHold(capacity))
        pose.method.reset();
    pose.capacity = capacity;
    if (!pose.method)
        pose.method = MakeTFMethodGLES(SkinMethodKindGLES(capacity));
    float* rows = pose.method->BeginUpdate(static_cast<size_t>(capacity) * kBoneRowFloats);
    if (rows == nullptr)
        return;
    // Slots between the bone count and the capacity are not written: 17 bones fill 17 of 24, so
    // vertex indices must stay below the bone count.
    const int count = std::min(capacity, boneCount);
    // Stored row by row, with the fourth matrix row dropped: bone 2, row 1, column 3 goes to 24 +
    // 4 + 3 = 31.
    for (int b = 0; b < count; ++b)
        for (int row = 0; row < 3; ++row)
            for (int column = 0; column < 4; ++column)
                rows[b * kBoneRowFloats + row * 4 + column] = bones[b].Get(row, column);
    pose.method->EndUpdate();
}

// The result tells whether this call's own job was queued, not whether anything was drawn. With
// flush set, earlier jobs run even if this one was turned down.
bool SkinOnGPUGLES(GfxDeviceGLES& device, const SkinSourceStreamGLES& source, VertexBuffer* skin,
                   TransformFeedbackSkinPoseBuffer& pose, VertexBuffer* destination, int vertexCount,
                   int bonesPerVertex, uint32_t channelMask, bool flush)
{
    SkinningStateGLES& state = SkinningState();
    bool queued = false;
    if (pose.method && source.buffer != nullptr && skin != nullptr && destination != nullptr && vertexCount > 0)
    {
        const SkinKeyGLES key{pose.capacity, bonesPerVertex, channelMask, pose.method->Kind()};
        auto found = state.programs.find(key);
        SkinProgramGLES* program =
            found != state.programs.end() ? &found->second : BuildSkinProgramGLES(device.Layer(), key);
        if (program != nullptr)
        {
            state.queue.emplace(
                key, SkinJobGLES{program, source, destination, &pose, skin, vertexCount, bonesPerVertex, channelMask});
            queued = true;
        }
    }
    if (!flush || state.queue.empty())
        return queued;
    CallLayerGLES& layer = device.Layer();
    // Draws need a complete framebuffer even with rasterisation off: the
    // pending targets are bound first.
    device.CurrentFramebuffer().Prepare();
    // Switched on after Prepare, because rasteriser discard also suppresses clears, and the load
    // actions may need them.
    layer.Enable(kCapRasterizerDiscard);
    for (const auto& entry : state.queue)
        RunSkinJobGLES(device, entry.second);
    state.queue.clear();
    layer.Disable(kCapRasterizerDiscard);
    if (GetGraphicsCaps().gles.maxUniformBufferBindings > 0)
        layer.BindUniformBuffer(0, 0);
    // The last destination is released from feedback here, so it can serve as a vertex source in
    // later draws.
    layer.BindTransformFeedbackBuffer(0, 0);
    return queued;
}

void ReleaseSkinningProgramsGLES()
{
    SkinningStateGLES& state = SkinningState();
    CallLayerGLES* layer = GetCurrentGLLayer();
    // Jobs point into the program map, so they go before it is cleared.
    state.queue.clear();
    // Without a current layer the GL names cannot be deleted and are just forgotten; either way
    // the next job builds its program afresh.
    if (layer != nullptr)
    {
        for (auto& entry : state.programs)
        {
            layer->DeleteProgram(entry.second.program);
            layer->DeleteShader(entry.second.vertexShader);
        }
        if (IsGLName(state.fragmentShader))
            layer->DeleteShader(state.fragmentShader);
    }
    state.programs.clear();
    state.fragmentShader = 0;
}
