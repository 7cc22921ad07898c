// Compute resources on llvmpipe at the ES 3.1 level: images and buffers a
// dispatch writes and the draws that read them, indirect draws, counters,
// constant buffers, uniforms and the kernel tables reflection fills.
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/GpuProgramsGLES.h"

#include "Runtime/Core/Startup/InitCleanup.h"
#include "Runtime/GfxDevice/Base/FastPropertyName.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "tests/support/GfxDevice/GLESTestDraw.h"
#include "tests/support/GfxDevice/GLESTestTargets.h"
#include "tests/support/Log/LogCapture.h"

#include <gtest/gtest.h>

#include <map>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{

// Writes (x * 85, y * 85, 255, 255) into each pixel of a 4 x 4 image.
const char* const kPaintImage = "#version 310 es\n"
                                "layout(local_size_x = 4, local_size_y = 4) in;\n"
                                "layout(rgba8, binding = 0) writeonly uniform highp image2D Result;\n"
                                "void main() {\n"
                                "  ivec2 p = ivec2(gl_GlobalInvocationID.xy);\n"
                                "  imageStore(Result, p, vec4(vec2(p) * 85.0 / 255.0, 1.0, 1.0));\n"
                                "}\n";

// A full-screen triangle without vertex data that shows the texel under
// A full-screen triangle without vertex data.
#define KOVEX_FULL_SCREEN_VERTEX_STAGE                                                                                 \
    "#version 310 es\n"                                                                                                \
    "#ifdef VERTEX\n"                                                                                                  \
    "void main() {\n"                                                                                                  \
    "  vec2 p = vec2(float((gl_VertexID & 1) * 4 - 1), float((gl_VertexID & 2) * 2 - 1));\n"                           \
    "  gl_Position = vec4(p, 0.0, 1.0);\n"                                                                             \
    "}\n"                                                                                                              \
    "#endif\n"

// It shows the texel under each pixel of _MainTex.
const char* const kShowTexture =
    KOVEX_FULL_SCREEN_VERTEX_STAGE "#ifdef FRAGMENT\n"
                                   "uniform highp sampler2D _MainTex;\n"
                                   "out highp vec4 colour;\n"
                                   "void main() { colour = texelFetch(_MainTex, ivec2(gl_FragCoord.xy), 0); }\n"
                                   "#endif\n";

// The arguments of a draw of one full-screen triangle: 3 vertices, 1 instance.
const char* const kWriteDrawArguments = "#version 310 es\n"
                                        "layout(local_size_x = 1) in;\n"
                                        "layout(std430, binding = 0) buffer Args { uint a[]; };\n"
                                        "void main() { a[0] = 3u; a[1] = 1u; a[2] = 0u; a[3] = 0u; }\n";

// The argument of each glMemoryBarrier call made since SetUp, in call order. Tests compare the
// whole list, so a superfluous barrier fails them just as a lacking one does.
std::vector<GLbitfield> gResourceBarriers;
// The driver's entry point, which the recording hook forwards to, so barriers still take effect
// while they are counted.
decltype(&::glMemoryBarrier) gRealResourceBarrier;

// Gives each test a fresh device with a recording glMemoryBarrier, and keeps what Compile and
// Buffer create until TearDown. A test typically compiles a kernel, binds its output with Output,
// dispatches, then reads or draws the result and compares gResourceBarriers with the barriers that
// the use needed.
class ComputeResourcesGLESTest : public ::testing::Test, protected GLESTestDraw
{
protected:
    void SetUp() override
    {
        // A function-local static runs the init callbacks once per process, however many tests use
        // the fixture; the comma expression only gives the static a value to hold.
        static const bool initialised = (RunInitCallbacks(), true);
        (void)initialised;
        device_ = std::make_unique<GfxDeviceGLES>();
        ASSERT_TRUE(device_->Init(3));
        ASSERT_TRUE(device_->HasComputeShaders());
        gles = device_.get();
        // Both global device pointers refer to the object device_ owns, so TearDown has to clear
        // them before it resets device_.
        SetGfxDevice(device_.get());
        SetRealGfxDevice(device_.get());
        // The list outlives a test, so barriers recorded by the one before, its teardown included,
        // are dropped here.
        gResourceBarriers.clear();
        // Saved before the entry is replaced: the other way round the hook would store itself and
        // call itself without end.
        gRealResourceBarrier = device_->Layer().gl.glMemoryBarrier;
        // The GL table holds plain function pointers, and only a lambda without captures converts
        // to one. That is why the list and the real entry point live at namespace scope. The hook
        // stays in place for the device's lifetime.
        device_->Layer().gl.glMemoryBarrier = [](GLbitfield bits)
        {
            gResourceBarriers.push_back(bits);
            gRealResourceBarrier(bits);
        };
    }
    // Runs after a failed ASSERT too. Draw state, programs and buffers go first, while the device
    // that made them is alive and still current; the global pointers are cleared next, and the
    // device is destroyed last.
    void TearDown() override
    {
        ReleaseGLESDraw();
        for (void*& program : programs_)
            device_->DestroyComputeProgram(program);
        for (ComputeBufferID id : buffers_)
            device_->DestroyComputeBuffer(id);
        gles = nullptr;
        SetGfxDevice(nullptr);
        SetRealGfxDevice(nullptr);
        device_.reset();
    }
    // Returns null when the kernel does not build, which is why callers assert on the handle
    // before using it. The length passed leaves out the terminating zero.
    void* Compile(const char* text)
    {
        void* program = device_->CreateComputeProgram(reinterpret_cast<const uint8_t*>(text), std::strlen(text));
        programs_.push_back(program);
        return program;
    }
    // Makes a buffer of count elements of 4 bytes each, so Buffer(4) holds 16 bytes. TearDown
    // destroys it; a test must not do so itself.
    ComputeBufferID Buffer(size_t count, uint32_t flags = 0)
    {
        const ComputeBufferID id = device_->CreateComputeBufferID();
        device_->CreateComputeBuffer(id, count, 4, flags);
        buffers_.push_back(id);
        return id;
    }
    std::vector<uint32_t> Read(ComputeBufferID id, size_t count)
    {
        // Filled with all ones first, so an element the device leaves unwritten cannot pass for an
        // expected 0.
        std::vector<uint32_t> values(count, 0xFFFFFFFFu);
        device_->GetComputeBufferData(id, values.data(), count * 4);
        return values;
    }
    // One output of a dispatch: a storage buffer at a binding, or an image.
    void Output(ComputeBufferID buffer, TextureID texture, int binding, uint64_t counter = kNoComputeCounter)
    {
        // The resource arrays are the addresses of this function's own parameters, one entry each,
        // so they are valid only until it returns. Callers pass 0 for whichever of buffer and
        // texture they do not use.
        ComputeDispatchResources resources;
        resources.outputCount = 1;
        resources.outputBuffers = &buffer;
        resources.outputTextures = &texture;
        resources.outputBindings = &binding;
        resources.outputCounters = &counter;
        device_->UpdateComputeResources(resources);
    }
    // The full-screen triangle is drawn whichever way the target flips it.
    void DrawFullScreen()
    {
        GfxRasterState noCulling;
        noCulling.cullMode = 0;
        device_->SetRasterState(device_->CreateRasterState(noCulling));
        // No vertex buffer is bound; the vertex stage derives positions from gl_VertexID. Ids 0, 1
        // and 2 give (-1, -1), (3, -1) and (-1, 3), a triangle that covers the whole clip square.
        device_->DrawNullGeometry(kPrimitiveTriangles, 3, 1);
    }
    // The opaque handle is really a ComputeProgramGLES. It is dereferenced unchecked, so it must
    // be a non-null result of Compile.
    GLuint ProgramName(void* program) { return static_cast<ComputeProgramGLES*>(program)->program; }
    // What reflection finds in a kernel, made current first as it needs.
    void Reflect(void* program, GpuProgramParameters& reflected)
    {
        device_->Layer().UseProgram(ProgramName(program), false);
        ReflectProgramGLES(device_->Layer(), ProgramName(program), reflected);
    }

    std::unique_ptr<GfxDeviceGLES> device_;
    // Handles are recorded as they are made, so TearDown reaches them even when an ASSERT leaves
    // the test early.
    std::vector<void*> programs_;
    std::vector<ComputeBufferID> buffers_;
};

TEST_F(ComputeResourcesGLESTest, TwoDrawsReadWhatADispatchWroteBehindOneFetchBarrier)
{
    void* paint = Compile(kPaintImage);
    ASSERT_NE(paint, nullptr);
    const TextureID image = device_->CreateTextureID();
    surfaces.push_back(device_->CreateRenderColorSurface(image, 4, 4, 1, 1, 2, 0, 0));
    // The kComputeImageBinding bit marks the output as an image rather than a storage buffer; the
    // value or-ed into it is the image unit, here the binding 0 that the kernel declares for
    // Result.
    Output(0, image, kComputeImageBinding | 0);
    // One group is enough: its local size of 4 x 4 covers all 16 pixels of the image.
    device_->DispatchComputeProgram(paint, 1, 1, 1);
    EXPECT_TRUE(gResourceBarriers.empty()); // nothing the dispatch reads was written before

    UseProgram(kShowTexture);
    const std::vector<uint8_t> expected =
        PaintReference(4,
                       [](float x, float y)
                       {
                           // Turns a pixel centre in clip space back into its index. Centres of a
                           // 4 pixel row lie at -0.75, -0.25, 0.25 and 0.75, so x = 0.25 gives 1.0
                           // / 0.5 = 2 and a red value of 170, which is what the kernel stores for
                           // column 2.
                           return std::array<int, 4>{static_cast<int>((x + 0.75f) / 0.5f) * 85,
                                                     static_cast<int>((y + 0.75f) / 0.5f) * 85, 255, 255};
                       });
    for (int draw = 0; draw < 2; ++draw)
    {
        // Each pass draws into a target of its own, so the second comparison cannot succeed on
        // pixels left by the first draw.
        surfaces.push_back(BindColourTargetGLES(*device_, 4));
        BindProgram(nullptr);
        const TextureBinding binding{0, -1, image};
        device_->SetTextures(kShaderFragment, 1, &binding);
        DrawFullScreen();
        EXPECT_EQ(ReadColourTargetGLES(*device_, 4), expected) << "draw " << draw;
    }
    // The first draw waits for the image writes; the second reads the same
    // writes and waits for nothing.
    EXPECT_EQ(gResourceBarriers, (std::vector<GLbitfield>{GL_TEXTURE_FETCH_BARRIER_BIT}));
}

TEST_F(ComputeResourcesGLESTest, AnUploadIntoAnImageADispatchWroteWaitsForItsWritesOnce)
{
    void* paint = Compile(kPaintImage);
    ASSERT_NE(paint, nullptr);
    const TextureID image = device_->CreateTextureID();
    surfaces.push_back(device_->CreateRenderColorSurface(image, 4, 4, 1, 1, 2, 0, 0));
    Output(0, image, kComputeImageBinding | 0);
    device_->DispatchComputeProgram(paint, 1, 1, 1);
    const uint8_t pixel[4] = {9, 9, 9, 9};
    // Overwrites the single pixel at (1, 1) of the image the dispatch has just written, so the
    // upload must be ordered after the image stores; this is the call that issues the texture
    // update barrier.
    device_->UploadTextureSubData2D(image, pixel, 4, 0, 1, 1, 1, 1, 4, 0); // RGBA32
    // A different pixel of the same image, but no dispatch has written since the last barrier, so
    // no second one is issued.
    device_->UploadTextureSubData2D(image, pixel, 4, 0, 2, 2, 1, 1, 4, 0);
    EXPECT_EQ(gResourceBarriers, (std::vector<GLbitfield>{GL_TEXTURE_UPDATE_BARRIER_BIT}));
}

TEST_F(ComputeResourcesGLESTest, AResolveIntoAnImageADispatchWroteWaitsForItsWritesOnce)
{
    void* paint = Compile(kPaintImage);
    ASSERT_NE(paint, nullptr);
    const TextureID image = device_->CreateTextureID();
    surfaces.push_back(device_->CreateRenderColorSurface(image, 4, 4, 1, 1, 2, 0, 0));
    // Copied out now, because the next push_back makes back() name another surface.
    const RenderSurfaceHandle destination = surfaces.back();
    // Differs from the destination in having 4 samples instead of 1. No dispatch writes it, so the
    // barrier expected below is owed to the destination alone.
    surfaces.push_back(device_->CreateRenderColorSurface(0, 4, 4, 4, 1, 2, 0, 0));
    const RenderSurfaceHandle multisampled = surfaces.back();
    Output(0, image, kComputeImageBinding | 0);
    device_->DispatchComputeProgram(paint, 1, 1, 1);
    // The resolve writes its destination as a framebuffer attachment, so the earlier image stores
    // need the framebuffer barrier rather than the fetch or update one. The repeat on the next
    // line finds nothing outstanding.
    device_->ResolveColorSurface(multisampled, destination);
    device_->ResolveColorSurface(multisampled, destination);
    EXPECT_EQ(gResourceBarriers, (std::vector<GLbitfield>{GL_FRAMEBUFFER_BARRIER_BIT}));
}

TEST_F(ComputeResourcesGLESTest, AnIndirectDrawReadsTheArgumentsADispatchWrote)
{
    void* write = Compile(kWriteDrawArguments);
    ASSERT_NE(write, nullptr);
    // Four 4-byte elements, exactly the words the kernel writes: 3 vertices, 1 instance and two
    // zeros.
    const ComputeBufferID arguments = Buffer(4, 0x100);
    Output(arguments, 0, 0);
    device_->DispatchComputeProgram(write, 1, 1, 1);

    UseProgram(KOVEX_FULL_SCREEN_VERTEX_STAGE "#ifdef FRAGMENT\nout highp vec4 c;\n"
                                              "void main() { c = vec4(1.0, 0.0, 1.0, 1.0); }\n#endif\n");
    surfaces.push_back(BindColourTargetGLES(*device_, 4));
    BindProgram(nullptr);
    const float black[4] = {0, 0, 0, 0};
    // Clears to zero in all four channels, so the magenta checked at the end can only come from
    // the indirect draw.
    device_->Clear(7, black, 1.0f, 0);
    GfxRasterState noCulling;
    noCulling.cullMode = 0;
    device_->SetRasterState(device_->CreateRasterState(noCulling));
    // Taken before the draw without a buffer, so that the comparison after it shows that a dropped
    // draw is not counted either.
    const uint32_t drawsBefore = device_->GetFrameStats().counters.drawCalls.calls;
    device_->DrawNullGeometryIndirect(kPrimitiveTriangles, 0, 0); // names no buffer: dropped
    EXPECT_EQ(device_->GetFrameStats().counters.drawCalls.calls, drawsBefore);
    device_->DrawNullGeometryIndirect(kPrimitiveTriangles, arguments, 0);

    // The draw command reads what the dispatch wrote: the command barrier,
    // and only that one, comes before it.
    EXPECT_EQ(gResourceBarriers, (std::vector<GLbitfield>{GL_COMMAND_BARRIER_BIT}));
    // Each of the 16 pixels must be magenta. That needs a vertex count of 3 and an instance count
    // of at least 1 to have reached the draw from the GPU-written buffer, as the CPU never
    // supplies them.
    EXPECT_EQ(ReadColourTargetGLES(*device_, 4), PaintReference(4,
                                                                [](float, float) {
                                                                    return std::array<int, 4>{255, 0, 255, 255};
                                                                }));
}

TEST_F(ComputeResourcesGLESTest, ImagesNeedARenderTextureOfAWritableFormat)
{
    LogCapture log(LogCapture::kPlainLinesAsMessages);
    // Created by a plain upload, not by CreateRenderColorSurface, so it is no render texture and
    // binding it as an image output has to be refused with the logged message.
    const TextureID plain = device_->CreateTextureID();
    const uint8_t pixel[4] = {1, 2, 3, 4};
    device_->UploadTexture2D(plain, 2, pixel, 4, 1, 1, 4, 1, 0, 0); // RGBA32
    Output(0, plain, kComputeImageBinding | 1);
    EXPECT_EQ(log.Count("Bad render texture format for random writes: Not supported as GL image unit format."), 1u);
    // Deleted by hand, since the fixture tracks programs and buffers but not textures made this
    // way.
    device_->DeleteTexture(plain);
}

TEST_F(ComputeResourcesGLESTest, ACounterCountsTheAppendsAndCopiesIntoAnotherBuffer)
{
    // One group of 5 invocations. atomicCounterIncrement returns the value before the increment,
    // so the invocations receive 0 to 4 in some order, and v[0] to v[4] are each written once
    // whatever that order is.
    void* append = Compile("#version 310 es\n"
                           "layout(local_size_x = 5) in;\n"
                           "layout(std430, binding = 0) buffer Data { uint v[]; };\n"
                           "layout(binding = 0, offset = 4) uniform atomic_uint Data_counter;\n"
                           "void main() { uint i = atomicCounterIncrement(Data_counter); v[i] = 7u; }\n");
    ASSERT_NE(append, nullptr);
    // Reflection pairs the buffer with the counter named after it.
    GpuProgramParameters reflected;
    Reflect(append, reflected);
    ASSERT_EQ(reflected.bufferParams.size(), 1u);
    EXPECT_EQ(reflected.bufferParams[0].nameID, FastPropertyName::GetID("Data"));
    EXPECT_EQ(reflected.bufferParams[0].valueA, 0);
    // The byte offset the shader declares for Data_counter. Together with valueA it is packed
    // below into the counter argument of the output binding.
    EXPECT_EQ(reflected.bufferParams[0].valueB, 4);

    const ComputeBufferID data = Buffer(8), count = Buffer(2), uncounted = Buffer(1);
    // A source that has no counter must yield a count of 0 and leave the neighbouring element
    // alone.
    device_->CopyComputeBufferCount(uncounted, count, 0); // never bound with a counter
    EXPECT_EQ(Read(count, 2), (std::vector<uint32_t>{0, 0}));

    // Passing the packed counter ties it to data; without it the later count copy would have no
    // counter to read for this buffer.
    Output(data, 0, 0, PackComputeCounter(reflected.bufferParams[0].valueA, reflected.bufferParams[0].valueB));
    device_->DispatchComputeProgram(append, 1, 1, 1);
    // The last argument is a byte offset: 4 selects the second element of count, so the first
    // stays 0 and the second becomes 5.
    device_->CopyComputeBufferCount(data, count, 4);
    EXPECT_EQ(Read(count, 2), (std::vector<uint32_t>{0, 5}));
    // Reads one element beyond the five appends. Nothing uploads to data, so the trailing 0 also
    // relies on a new buffer starting out zeroed.
    EXPECT_EQ(Read(data, 6), (std::vector<uint32_t>{7, 7, 7, 7, 7, 0}));
}

TEST_F(ComputeResourcesGLESTest, ReflectionRecordsImagesWithTheirUnitsAndTheCounterBufferBindings)
{
    void* kernel = Compile("#version 310 es\n"
                           "layout(local_size_x = 1) in;\n"
                           "layout(binding = 3, rgba8) writeonly uniform highp image2D Result;\n"
                           "layout(binding = 1, r32ui) readonly uniform highp uimage2D Mask;\n"
                           "layout(binding = 2, offset = 0) uniform atomic_uint Hits;\n"
                           "void main() {\n"
                           "  uint m = imageLoad(Mask, ivec2(0)).r;\n"
                           "  imageStore(Result, ivec2(0), vec4(float(atomicCounterIncrement(Hits) + m)));\n"
                           "}\n");
    ASSERT_NE(kernel, nullptr);
    GpuProgramParameters reflected;
    Reflect(kernel, reflected);
    ASSERT_EQ(reflected.imageParams.size(), 2u);
    // Keyed by name because the order in which reflection lists the images is not part of what is
    // checked.
    std::map<int32_t, int32_t> units;
    for (const ImageParameter& image : reflected.imageParams)
        units[image.nameID] = image.unit;
    // Looking up an absent name would insert unit 0. The expected units are 3 and 1, so an image
    // recorded under a wrong name still fails.
    EXPECT_EQ(units[FastPropertyName::GetID("Result")], 3);
    EXPECT_EQ(units[FastPropertyName::GetID("Mask")], 1);
    // Holds the binding point of the counter, not its offset, which is 0 here.
    EXPECT_EQ(reflected.atomicCounterBindings, (std::vector<int32_t>{2}));
    // A counter not named after a storage buffer pairs with none.
    EXPECT_TRUE(reflected.bufferParams.empty());
}

TEST_F(ComputeResourcesGLESTest, ConstantBuffersUploadWhenDirtyAndBindWhereTheKernelSays)
{
    void* copy = Compile("#version 310 es\n"
                         "layout(local_size_x = 1) in;\n"
                         "layout(std140, binding = 1) uniform Params { uint k; };\n"
                         "layout(std430, binding = 0) buffer Out { uint o[]; };\n"
                         "void main() { o[0] = k; }\n");
    ASSERT_NE(copy, nullptr);
    const uint32_t sizes[2] = {16, 16};
    // Starts as null pointers, so the assertions below prove that the call filled in both handles.
    void* constants[2] = {};
    device_->CreateComputeConstantBuffers(2, sizes, constants);
    ASSERT_NE(constants[0], nullptr);
    ASSERT_NE(constants[1], nullptr);
    const ComputeBufferID out = Buffer(1);
    // The second buffer has no binding: skipped whatever its dirty bit.
    uint32_t data[8] = {41, 0, 0, 0, 99, 0, 0, 0};
    // Byte offsets into data: the second buffer starts at 16, which is data[4], the 99. Were that
    // value ever bound for the kernel, the results below would show it.
    const uint32_t offsets[2] = {0, 16};
    const int bindings[2] = {1, -1};
    // Bit i of dirty stands for constant buffer i, so 3 marks both and 1 only the first. The
    // output is bound again before each dispatch, and the value returned is what the kernel saw in
    // k.
    const auto run = [&](uint32_t dirty)
    {
        device_->UpdateComputeConstantBuffers(2, constants, dirty, reinterpret_cast<const uint8_t*>(data), sizes,
                                              offsets, bindings);
        Output(out, 0, 0);
        device_->DispatchComputeProgram(copy, 1, 1, 1);
        return Read(out, 1)[0];
    };
    EXPECT_EQ(run(3), 41u);
    // Changes only the CPU copy; the kernel sees 42 once a run passes the first buffer's dirty
    // bit.
    data[0] = 42;
    EXPECT_EQ(run(0), 41u); // clean: the GPU keeps the bytes it has
    EXPECT_EQ(run(1), 42u);
    // The fixture does not track constant buffers, so they are destroyed here; the call also
    // resets the handles in the array to null.
    device_->DestroyComputeConstantBuffers(2, constants);
    EXPECT_EQ(constants[0], nullptr);
    EXPECT_EQ(constants[1], nullptr);
}

TEST_F(ComputeResourcesGLESTest, UniformDataIsCheckedAgainstTheParameterShape)
{
    // Reads one element from each matrix, which keeps the whole array active and shows whether the
    // second matrix arrives at the right place.
    void* pick = Compile("#version 310 es\n"
                         "layout(local_size_x = 1) in;\n"
                         "uniform highp mat4 M[2];\n"
                         "layout(std430, binding = 0) buffer Out { float o[]; };\n"
                         "void main() { o[0] = M[1][3][2]; o[1] = M[0][0][0]; }\n");
    ASSERT_NE(pick, nullptr);
    ComputeUniformParam m;
    // An array uniform is looked up by its first element. The location would be -1 if the uniform
    // were not active, hence the check that follows.
    m.location = device_->Layer().gl.glGetUniformLocation(ProgramName(pick), "M[0]");
    ASSERT_GE(m.location, 0);
    // With 4 rows and 4 columns this makes 2 * 16 = 32 floats, or 128 bytes, the size each upload
    // is checked against.
    m.arraySize = 2;
    m.rows = m.columns = 4;
    const ComputeBufferID out = Buffer(2);
    const auto run = [&](size_t bytes, float value)
    {
        // Two floats more than the uniform holds, so that the oversized call of 136 bytes still
        // reads inside the vector.
        std::vector<float> values(34, 0.0f);
        values[0] = value;
        // GLSL matrices are column-major: column 3, row 2 is element 3 * 4 + 2 = 14 of a matrix,
        // and the second matrix starts at 16. A value of 1.5 therefore gives o[0] = 3.0 and o[1] =
        // 1.5.
        values[16 + 14] = value * 2; // M[1], column 3, row 2
        device_->SetComputeUniform(pick, m, bytes, values.data());
        Output(out, 0, 0);
        device_->DispatchComputeProgram(pick, 1, 1, 1);
        std::vector<float> read(2);
        device_->GetComputeBufferData(out, read.data(), 8);
        return read;
    };
    LogCapture log(LogCapture::kPlainLinesAsMessages);
    EXPECT_EQ(run(128, 1.5f), (std::vector<float>{3.0f, 1.5f}));
    EXPECT_EQ(log.Count("ComputeShader: Trying to set uniform with 34 elements whereas only 32 were expected. The "
                        "excess data is being discarded."),
              0u);
    // 136 bytes are 34 floats: the first 32 are still set and the 2 in excess are dropped with one
    // message.
    EXPECT_EQ(run(136, 2.5f), (std::vector<float>{5.0f, 2.5f}));
    EXPECT_EQ(log.Count("ComputeShader: Trying to set uniform with 34 elements whereas only 32 were expected. The "
                        "excess data is being discarded."),
              1u);
    // 64 bytes are 16 floats, only one of the two matrices. Uniform values persist in the program,
    // so the dispatch still sees those of the previous run.
    EXPECT_EQ(run(64, 9.0f), (std::vector<float>{5.0f, 2.5f})); // too short: nothing set
    EXPECT_EQ(log.Count("ComputeShader: Trying to set uniform with 16 elements whereas 32 were expected. Could not "
                        "set uniform."),
              1u);
}

TEST_F(ComputeResourcesGLESTest, ResolveFillsTheKernelTablesAndUpdatesThemInPlace)
{
    void* kernel = Compile("#version 310 es\n"
                           "layout(local_size_x = 1) in;\n"
                           "uniform highp vec4 Tint;\n"
                           "uniform highp sampler2D Source;\n"
                           "layout(std140, binding = 0) uniform Params { vec4 scale; };\n"
                           "layout(std430, binding = 3) buffer Out { vec4 o[]; };\n"
                           "void main() { o[0] = Tint * scale + texelFetch(Source, ivec2(0), 0); }\n");
    ASSERT_NE(kernel, nullptr);
    ComputeKernelResources tables;
    std::vector<ComputeConstantBufferDesc> constantBuffers;
    std::vector<ValueParameter> values;
    // Only points at the three tables, which must outlive it. The same object is used again below,
    // when the tables already hold entries.
    ComputeProgramResolve resolve{&tables, &constantBuffers, &values, 0};
    device_->ResolveComputeProgramResources(kernel, &resolve);

    const int32_t out = FastPropertyName::GetID("Out"), params = FastPropertyName::GetID("Params");
    ASSERT_EQ(tables.buffers.size(), 1u);
    EXPECT_EQ(tables.buffers[0].nameID, out);
    EXPECT_EQ(tables.buffers[0].binding, 3);
    // Runs parallel to buffers: entry i here belongs to entry i there, so both must keep the same
    // length and order.
    ASSERT_EQ(tables.bufferExtras.size(), 1u);
    EXPECT_EQ(tables.bufferExtras[0].a, 4);
    EXPECT_EQ(tables.bufferExtras[0].b, 0);
    ASSERT_EQ(tables.textures.size(), 1u);
    EXPECT_EQ(tables.textures[0].nameID, FastPropertyName::GetID("Source"));
    EXPECT_EQ(tables.textures[0].dimension, 2);
    ASSERT_EQ(tables.constantBufferBindings.size(), 1u);
    EXPECT_EQ(tables.constantBufferBindings[0].nameID, params);
    ASSERT_EQ(constantBuffers.size(), 1u);
    EXPECT_EQ(constantBuffers[0].nameID, params);
    // The block holds a single vec4, which takes 16 bytes.
    EXPECT_EQ(constantBuffers[0].size, 16);
    ASSERT_EQ(constantBuffers[0].members.size(), 1u);
    EXPECT_EQ(constantBuffers[0].members[0].nameID, FastPropertyName::GetID("scale"));
    // Only the loose uniform Tint counts as a value: the sampler is listed under textures, and
    // scale under the members of its constant buffer.
    ASSERT_EQ(values.size(), 1u);
    EXPECT_EQ(values[0].nameID, FastPropertyName::GetID("Tint"));
    EXPECT_EQ(values[0].colCount, 4);

    // Updating: a buffer the program lacks goes with its extra word, the
    // one it has takes the reflected binding in its low 16 bits.
    tables.buffers = {{FastPropertyName::GetID("Gone"), 9}, {out, 0x50000}};
    // The second pair belongs to Out. Its 1 differs from the 0 of the entry to be removed, which
    // shows later whether the right one was kept.
    tables.bufferExtras = {{4, 0}, {4, 1}};
    resolve.flags = ComputeProgramResolve::kUpdateExisting;
    device_->ResolveComputeProgramResources(kernel, &resolve);
    ASSERT_EQ(tables.buffers.size(), 1u);
    EXPECT_EQ(tables.buffers[0].nameID, out);
    // The high half of the old value survives and the low 16 bits take the binding the shader
    // declares: 0x50000 with 3 gives 0x50003.
    EXPECT_EQ(tables.buffers[0].binding, 0x50003);
    // Out has moved from index 1 to 0, and its extra word has moved with it.
    EXPECT_EQ(tables.bufferExtras[0].b, 1);
    EXPECT_EQ(tables.textures.size(), 1u);
    EXPECT_EQ(constantBuffers.size(), 1u); // found by name, not added again
}

} // namespace
