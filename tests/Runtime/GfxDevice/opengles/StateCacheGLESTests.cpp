// The state cache beyond the first draws, samplers, sub-regions, sparse
// textures, indexed buffer bindings, uniform buffer sets and framebuffer
// reports: call sequences on the recording table, results on the real
// contexts.
#include "Runtime/GfxDevice/Base/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/CallLayerGLES.h"
#include "Runtime/GfxDevice/opengles/EnumConstantsGLES.h"
#include "Runtime/GfxDevice/opengles/StateFormsGLES.h"
#include "Runtime/GfxDevice/opengles/UniformBufferSetGLES.h"
#include "tests/Runtime/GfxDevice/opengles/RecordingGLES.h"

#include "platform/gles/EAGLContext.h"
#include "tests/support/Log/LogCapture.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{

using Args = std::vector<std::int64_t>;

// A layer on the recording table at a level, its cache made valid.
class RecordedStateTest : public ::testing::Test
{
protected:
    // The capabilities are global and outlive the fixture, so default values go back after each
    // test; otherwise what one fake driver left there could decide the outcome of the next test.
    void TearDown() override { GetGraphicsCaps() = GraphicsCaps(); }

    // Builds a new recording table and a new layer on every call, so a test may call it repeatedly
    // to compare levels. The calls made by initialisation and by the first reset are cleared at
    // the end, which is why the tests can count from zero.
    void Start(int level, std::vector<std::string> extensions = {})
    {
        FakeDriverGLES d = FakeDriverGLES::ES3();
        // Level 1 changes just the version string and level 3 just the minor version, giving ES
        // 3.1. Level 2 matches neither branch and keeps the ES 3 driver as it comes.
        if (level == 1)
            d.version = "OpenGL ES 2.0 Fake";
        if (level == 3)
            d.integers[GL_MINOR_VERSION] = 1;
        if (level >= 6)
        {
            // A desktop version string has no "OpenGL ES" prefix, and the two integers have to
            // agree with it.
            d.version = "4.5.0 Fake";
            d.integers[GL_MAJOR_VERSION] = 4;
            d.integers[GL_MINOR_VERSION] = 5;
        }
        // Kept below the 16 that the sampler test asks for, so that the clamp to the driver's
        // limit shows in the recorded value.
        d.integers[GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT] = 8;
        d.extensions = std::move(extensions);
        recording_ = std::make_unique<RecordingGLES>(d);
        layer_ = std::make_unique<CallLayerGLES>();
        level_ = level;
        recording_->InitLayer(*layer_, level_);
        // The reset has to run before the clear below: it puts the cache in a known state, and its
        // many binding calls would otherwise be counted in the tests.
        layer_->ResetState(0, 0);
        recording_->Clear();
    }
    int Count(const char* name) const { return recording_->Count(name); }
    std::vector<RecordedCallGLES> Of(const char* name) const { return recording_->Of(name); }

    std::unique_ptr<RecordingGLES> recording_;
    // Declared after the recording, so it is destroyed first and never outlives the table it was
    // initialised on.
    std::unique_ptr<CallLayerGLES> layer_;
    int level_ = 0;
};

// The cache compares the address of the record and the reference value, not the contents of the
// record. A form therefore has to stay alive and unchanged while it is the applied one.
TEST_F(RecordedStateTest, StencilIsAppliedOncePerRecordAndReference)
{
    Start(2);
    GfxStencilState engine;
    engine.stencilEnable = true;
    engine.readMask = 0x0F;
    engine.writeMask = 0xF0;
    engine.stencilFuncFront = 3;    // equal
    engine.stencilPassOpFront = 2;  // replace
    engine.stencilFailOpFront = 1;  // zero
    engine.stencilZFailOpFront = 6; // incr wrap
    // The back operations are left at their defaults, which come out as GL_KEEP three times below,
    // while the 0 here becomes GL_ALWAYS.
    engine.stencilFuncBack = 0;     // disabled compares as always
    const StencilStateGLES form = MakeStencilStateGLES(engine);
    layer_->SetStencil(&form, 7);
    layer_->SetStencil(&form, 7);
    const auto funcs = Of("glStencilFuncSeparate");
    const auto ops = Of("glStencilOpSeparate");
    // One application makes two calls, front and then back, so two in total proves that the second
    // SetStencil was skipped.
    ASSERT_EQ(funcs.size(), 2u);
    EXPECT_EQ(funcs[0].args, (Args{GL_FRONT, GL_EQUAL, 7, 0x0F}));
    EXPECT_EQ(funcs[1].args, (Args{GL_BACK, GL_ALWAYS, 7, 0x0F}));
    // fail, depth-fail, pass
    EXPECT_EQ(ops[0].args, (Args{GL_FRONT, GL_ZERO, GL_INCR_WRAP, GL_REPLACE}));
    EXPECT_EQ(ops[1].args, (Args{GL_BACK, GL_KEEP, GL_KEEP, GL_KEEP}));
    EXPECT_EQ(Of("glStencilMask").at(0).args, (Args{0xF0}));
    EXPECT_EQ(Of("glEnable").at(0).args, (Args{GL_STENCIL_TEST}));
    // Another reference, or another record with the same values, applies again.
    const StencilStateGLES copy = form;
    // With the first application this makes three, (form, 7), (form, 8) and (copy, 8), at two
    // faces each: 3 * 2 = 6 calls.
    layer_->SetStencil(&form, 8);
    layer_->SetStencil(&copy, 8);
    EXPECT_EQ(Count("glStencilFuncSeparate"), 6);
    // The full reset leaves the record, so it still skips afterwards.
    layer_->ResetState(0, 0);
    recording_->Clear();
    layer_->SetStencil(&copy, 8);
    EXPECT_EQ(Count("glStencilFuncSeparate"), 0);
}

// The kind sorts a blend state by how its equations have to be applied: 0 when both operations are
// plain adds, 1 when either is another basic operation, 2 for a KHR equation and 3 for a KHR HSL
// one.
TEST_F(RecordedStateTest, BlendFormsTranslateFactorsEquationsAndKind)
{
    struct Case
    {
        std::uint8_t colorOp, alphaOp, kind;
        GLenum colorEquation;
    };
    // The third row keeps GL_FUNC_ADD for colour and still gets kind 1, because its alpha
    // operation differs. In the last row the colour operation 35 decides the kind, whatever the
    // alpha operation 4 would give by itself.
    const Case cases[] = {{0, 0, 0, GL_FUNC_ADD},
                          {3, 0, 1, GL_MIN},
                          {0, 4, 1, GL_FUNC_ADD},
                          {21, 21, 2, GL_MULTIPLY_KHR},
                          {35, 4, 3, GL_HSL_LUMINOSITY_KHR}};
    for (const Case& c : cases)
    {
        GfxBlendState engine;
        // Only the colour factors are set: 5 becomes GL_SRC_ALPHA and 10 GL_ONE_MINUS_SRC_ALPHA.
        // The alpha factors keep the engine's defaults, which translate to GL_ONE and GL_ZERO.
        engine.srcBlend = 5;
        engine.dstBlend = 10;
        engine.blendOp = c.colorOp;
        engine.blendOpAlpha = c.alphaOp;
        const BlendStateGLES form = MakeBlendStateGLES(engine);
        EXPECT_EQ(form.kind, c.kind) << int(c.colorOp) << "/" << int(c.alphaOp);
        EXPECT_EQ(form.equations[0], c.colorEquation);
        EXPECT_EQ(form.factors[0], GL_SRC_ALPHA);
        EXPECT_EQ(form.factors[1], GL_ONE_MINUS_SRC_ALPHA);
        EXPECT_EQ(form.factors[2], GL_ONE);
        EXPECT_EQ(form.factors[3], GL_ZERO);
    }
    // The constant tables and their reverse lookups.
    EXPECT_EQ(kGLCompareFunctions[0], GLenum(GL_ALWAYS));
    // Entries 0 and 8 both hold GL_ALWAYS, so a reverse lookup of that value could not tell them
    // apart; the lookup is tried with GL_GEQUAL, expected at 7.
    EXPECT_EQ(kGLCompareFunctions[8], GLenum(GL_ALWAYS));
    EXPECT_EQ(CompareFunctionOfGL(GL_GEQUAL), 7u);
    // The engine's numbering has a gap between the basic operations, 0 to 4, and the KHR ones from
    // 21 on. The table keeps placeholders there so that an operation can index it directly.
    for (int op = 5; op <= 20; ++op)
        EXPECT_EQ(kGLBlendOperations[op], kGLNoEnum) << op;
    EXPECT_EQ(BlendOperationOfGL(GL_SCREEN_KHR), 22u);
    // The second argument says whether the texture has mips. With them filter 2 blends between
    // levels; without them a mipmap filter would leave the texture incomplete, so a plain one is
    // chosen.
    EXPECT_EQ(GLMinFilter(2, true), GLenum(GL_LINEAR_MIPMAP_LINEAR));
    EXPECT_EQ(GLMinFilter(1, false), GLenum(GL_LINEAR));
}

// Separate framebuffer targets come with framebuffer blits, the 3D target
// with 3D textures, whatever the level.
TEST_F(RecordedStateTest, TablesFollowTheDetectedCapabilities)
{
    struct Case
    {
        int level;
        std::vector<std::string> extensions;
        GLenum draw, read, texture3D;
    };
    const Case cases[] = {
        {1, {}, GL_FRAMEBUFFER, GL_FRAMEBUFFER, kGLNoEnum},
        {1,
         {"GL_NV_framebuffer_blit", "GL_NV_read_buffer", "GL_OES_texture_3D"},
         GL_DRAW_FRAMEBUFFER,
         GL_READ_FRAMEBUFFER,
         GL_TEXTURE_3D},
        {2, {}, GL_DRAW_FRAMEBUFFER, GL_READ_FRAMEBUFFER, GL_TEXTURE_3D},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.extensions.size());
        Start(c.level, c.extensions);
        // Index 0 is the draw target and index 1 the read target, the same numbers that
        // BindFramebuffer takes. Without separate targets both entries hold GL_FRAMEBUFFER.
        EXPECT_EQ(layer_->Tables().framebufferTarget[0], c.draw);
        EXPECT_EQ(layer_->Tables().framebufferTarget[1], c.read);
        EXPECT_EQ(layer_->Tables().textureTarget[3], c.texture3D);
    }
}

TEST_F(RecordedStateTest, ShaderStageReverseLookup)
{
    Start(2);
    EXPECT_EQ(ShaderStageOfGLType(layer_->Tables(), GL_FRAGMENT_SHADER), 4u);
    // The compute stage is found at level 2 too, although ES 3.0 has no compute shaders: the
    // lookup translates a constant and says nothing about support. An enum that is no shader type
    // gives kGLNoEnum.
    EXPECT_EQ(ShaderStageOfGLType(layer_->Tables(), GL_COMPUTE_SHADER), 5u);
    EXPECT_EQ(ShaderStageOfGLType(layer_->Tables(), GL_TEXTURE_2D), kGLNoEnum);
}

// Wireframe and single draw buffers exist on desktop levels only.
TEST_F(RecordedStateTest, WireframeAndDrawBuffersFollowTheLevel)
{
    for (int level : {2, 13})
    {
        SCOPED_TRACE(level);
        Start(level);
        // The repeated true is absorbed by the cache, so on desktop three calls leave two
        // glPolygonMode calls, one for each change.
        layer_->SetWireframe(true);
        layer_->SetWireframe(true);
        layer_->SetWireframe(false);
        const GLenum one[] = {GL_COLOR_ATTACHMENT0};
        const GLenum two[] = {GL_COLOR_ATTACHMENT0, GL_COLOR_ATTACHMENT1};
        // On desktop a single attachment goes through glDrawBuffer and two go through
        // glDrawBuffers, hence one call of each. ES has just the plural form, which then takes
        // both.
        layer_->SetDrawBuffers(1, one);
        layer_->SetDrawBuffers(2, two);
        if (level == 13)
        {
            const auto modes = Of("glPolygonMode");
            ASSERT_EQ(modes.size(), 2u);
            EXPECT_EQ(modes[0].args, (Args{GL_FRONT_AND_BACK, 0x1B01}));
            EXPECT_EQ(modes[1].args, (Args{GL_FRONT_AND_BACK, 0x1B02}));
            EXPECT_EQ(Of("glEnable").at(0).args, (Args{0x2A02})); // polygon offset line
            EXPECT_EQ(Of("glDrawBuffer").at(0).args, (Args{GL_COLOR_ATTACHMENT0}));
            EXPECT_EQ(Count("glDrawBuffers"), 1);
        }
        else
        {
            EXPECT_EQ(Count("glPolygonMode"), 0);
            EXPECT_EQ(Count("glDrawBuffer"), 0);
            EXPECT_EQ(Count("glDrawBuffers"), 2);
        }
    }
}

TEST_F(RecordedStateTest, PatchesVertexArraysAndFurtherDraws)
{
    Start(3); // ES 3.1: vertex arrays are bound by the reset
    layer_->SetPatchVertices(3);
    layer_->SetPatchVertices(3);
    EXPECT_EQ(Count("glPatchParameteri"), 1);
    GLuint array = layer_->GenerateVertexArray();
    layer_->BindVertexArray(array);
    layer_->BindVertexArray(array);
    EXPECT_EQ(Count("glBindVertexArray"), 1);
    recording_->Clear();
    // The second argument names the vertex array that the reset binds and caches, here one the
    // layer did not generate itself.
    layer_->ResetState(0, 5);
    EXPECT_EQ(Of("glBindVertexArray").at(0).args, (Args{5}));
    EXPECT_EQ(layer_->CurrentVertexArray(), 5u);
    layer_->SetPatchVertices(3); // forgotten by the reset
    EXPECT_EQ(Count("glPatchParameteri"), 1);
    layer_->BindVertexArray(array);
    // The array is bound when it is deleted. GL falls back to array 0 in that case, and the cache
    // has to follow, or a later bind of a reused name could be skipped.
    layer_->DeleteVertexArray(array);
    EXPECT_EQ(array, 0u);
    EXPECT_EQ(layer_->CurrentVertexArray(), 0u);

    recording_->Clear();
    // Topology 3 becomes GL_LINES, and the same mode has to reach both the begin and the draw,
    // since transform feedback requires the two to agree.
    layer_->DrawWithTransformFeedback(3, 12);
    EXPECT_EQ(recording_->Names(),
              (std::vector<std::string>{"glBeginTransformFeedback", "glDrawArrays", "glEndTransformFeedback"}));
    EXPECT_EQ(Of("glBeginTransformFeedback").at(0).args, (Args{GL_LINES}));
    EXPECT_EQ(Of("glDrawArrays").at(0).args, (Args{GL_LINES, 0, 12}));
    // Patches replace the topology of ordinary draws, not of indirect ones.
    layer_->UseProgram(9, true);
    layer_->DrawArrays(0, 0, 3, 1);
    layer_->DrawArraysIndirect(0, 16);
    // Entry 0 is the transform feedback draw from above, so the patch draw is entry 1. It was
    // asked for with topology 0, which the indirect draw below still turns into GL_TRIANGLES.
    EXPECT_EQ(Of("glDrawArrays").at(1).args[0], GL_PATCHES);
    EXPECT_EQ(Of("glDrawArraysIndirect").at(0).args, (Args{GL_TRIANGLES, 16}));

    // ES 3.0 leaves vertex arrays to the device.
    Start(2);
    layer_->ResetState(0, 5);
    EXPECT_EQ(Count("glBindVertexArray"), 0);
}

// Deleting a framebuffer bound for drawing and reading: with separate
// targets both bindings move; without them one call moves both.
TEST_F(RecordedStateTest, DeletedFramebufferBindingsMoveToTheReplacement)
{
    // Level 1 has the single GL_FRAMEBUFFER target, level 2 separate targets for drawing and
    // reading.
    for (int level : {1, 2})
    {
        SCOPED_TRACE(level);
        Start(level);
        GLuint fb = 7;
        layer_->BindFramebuffer(0, fb);
        layer_->BindFramebuffer(1, fb);
        // Drops the binds made while setting up, so that those counted below come from the
        // deletion alone.
        recording_->Clear();
        layer_->DeleteFramebuffer(fb, 7); // the replacement is the name itself: 0
        EXPECT_EQ(fb, kGLNoName);
        const auto binds = Of("glBindFramebuffer");
        if (level == 1)
        {
            ASSERT_EQ(binds.size(), 1u);
            // The one call to GL_FRAMEBUFFER covers drawing and reading together; a second would
            // be redundant.
            EXPECT_EQ(binds[0].args, (Args{GL_FRAMEBUFFER, 0}));
        }
        else
        {
            ASSERT_EQ(binds.size(), 2u);
            EXPECT_EQ(binds[0].args, (Args{GL_DRAW_FRAMEBUFFER, 0}));
            EXPECT_EQ(binds[1].args, (Args{GL_READ_FRAMEBUFFER, 0}));
        }
        EXPECT_EQ(Of("glDeleteFramebuffers").size(), 1u);
        // A name that is already kGLNoName reaches no GL call. The recording is not cleared in
        // between, so the count staying at 1 shows it.
        GLuint none = kGLNoName;
        layer_->DeleteFramebuffer(none, 0);
        EXPECT_EQ(Count("glDeleteFramebuffers"), 1);
    }
}

TEST_F(RecordedStateTest, SamplerObjectsAndSamplerState)
{
    Start(2, {"GL_EXT_texture_filter_anisotropic", "GL_EXT_texture_sRGB_decode"});
    // Filter 1, wrap 1 and anisotropy 16. The driver allows 8, so 8 is what arrives; an object
    // made without mips in its filter gets GL_LINEAR for minification.
    GLuint sampler = layer_->CreateSamplerObject(1, 1, 16);
    std::vector<Args> params;
    // The first argument is the sampler's name and is left out. Comparing the whole list also
    // fixes the order of the parameters and shows that no further one is set.
    for (const auto& call : Of("glSamplerParameteri"))
        params.push_back({call.args[1], call.args[2]});
    EXPECT_EQ(params, (std::vector<Args>{{GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE},
                                         {GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE},
                                         {GL_TEXTURE_WRAP_R, GL_CLAMP_TO_EDGE},
                                         {GL_TEXTURE_MAG_FILTER, GL_LINEAR},
                                         {GL_TEXTURE_MIN_FILTER, GL_LINEAR},
                                         {GL_TEXTURE_MAX_ANISOTROPY_EXT, 8}}));
    layer_->BindSampler(2, sampler);
    layer_->BindSampler(2, sampler);
    EXPECT_EQ(Count("glBindSampler"), 1);
    layer_->DeleteSamplerObject(sampler);
    EXPECT_EQ(sampler, kGLNoName);
    // The first deletion set the variable to kGLNoName, so this one does nothing and the count
    // below stays at 1.
    layer_->DeleteSamplerObject(sampler);
    EXPECT_EQ(Count("glDeleteSamplers"), 1);
    // The reset binds sampler 0 on every unit.
    recording_->Clear();
    layer_->ResetState(0, 0);
    // One call for each of the 16 units. The reset in Start had been through them already, so this
    // shows that a reset sends its calls without asking the cache.
    EXPECT_EQ(Count("glBindSampler"), 16);

    recording_->Clear();
    layer_->SetSamplerState(2, 2, 0, 0, true, 0, 0.5f, 1);
    params.clear();
    for (const auto& call : Of("glTexParameteri"))
        params.push_back({call.args[1], call.args[2]});
    // This goes to the texture itself, with glTexParameteri instead of a sampler object. No
    // anisotropy appears in the list, although the extension is there.
    EXPECT_EQ(params, (std::vector<Args>{{GL_TEXTURE_WRAP_S, GL_REPEAT},
                                         {GL_TEXTURE_WRAP_T, GL_REPEAT},
                                         {GL_TEXTURE_WRAP_R, GL_REPEAT},
                                         {GL_TEXTURE_MAG_FILTER, GL_LINEAR},
                                         {GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR},
                                         {GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE},
                                         {GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL},
                                         {GL_TEXTURE_SRGB_DECODE_EXT, GL_SKIP_DECODE_EXT}}));
    EXPECT_EQ(Count("glTexParameterf"), 0); // the LOD bias is desktop only
}

// Storage gets fewer levels than asked for when a level would fall below the smallest size its
// format allows. The caller has to use the returned count, not the requested one.
TEST_F(RecordedStateTest, AMipChainStopsAtTheSmallestLevelItsBlocksAllow)
{
    Start(2);
    const struct
    {
        const char* what;
        int row, mipCount, levels;
    } cases[] = {
        {"PVRTC 4 bpp: 8x8 at the least", 41, 9, 6}, {"PVRTC 2 bpp: 16x16 at the least", 39, 9, 5},
        {"ETC2: 4x4 at the least", 51, 9, 7},        {"RGBA 8: every level", 3, 9, 9},
        {"one mip whatever the row", 41, 1, 1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(layer_->SetupTextureStorage(7, 2, c.row, c.mipCount, 256, 256, 1, false), c.levels);
    }
}

TEST_F(RecordedStateTest, AStencilClearAndABaseVertexWithoutSupportMakeOnlyTheirCalls)
{
    Start(1); // ES 2.0: no base-vertex draws
    const float color[4] = {0, 0, 0, 0};
    // Colour and depth values are passed as well, but the mask holds just the stencil bit, so
    // neither glClearColor nor a depth clear value may be sent.
    layer_->Clear(GL_STENCIL_BUFFER_BIT, color, 1.0f, 3);
    EXPECT_EQ(recording_->Names(), (std::vector<std::string>{"glClearStencil", "glClear"}));
    EXPECT_EQ(Of("glClearStencil").at(0).args, (Args{3}));
    recording_->Clear();
    layer_->DrawElements(0, 0, 6, 7, 1);
    // Comparing all names, not a count, also rules out extra calls around the draw.
    EXPECT_EQ(recording_->Names(), (std::vector<std::string>{"glDrawElements"}));
}

TEST_F(RecordedStateTest, SparseTexturesFitTheirTilesOrAreRefused)
{
    Start(2, {"GL_EXT_sparse_texture"});
    // These two answers come back as the tile width, 256, and the tile height, 128.
    recording_->Driver().formatParameters = {{0x9195, 256}, {0x9196, 128}};
    recording_->Driver().integers[0x91AA] = 2; // sparse levels
    int tileWidth = 0, tileHeight = 0, levels = 0;
    // The size fits the tiles: 512 / 256 = 2 across and 256 / 128 = 2 down.
    ASSERT_TRUE(layer_->CreateSparseTexture(2, 3, 10, 512, 256, tileWidth, tileHeight, levels));
    EXPECT_EQ(tileWidth, 256);
    EXPECT_EQ(tileHeight, 128);
    EXPECT_EQ(levels, 2);
    // Storage comes first, since pages can be committed only in a texture that has it. Levels 0
    // and 1 are sparse, so the tail begins at level 2, which measures 512 >> 2 = 128 by 256 >> 2 =
    // 64.
    EXPECT_EQ(Of("glTexStorage2D").at(0).args, (Args{GL_TEXTURE_2D, 10, GL_RGBA8, 512, 256}));
    // The mip tail from the first level that is not sparse.
    EXPECT_EQ(Of("glTexPageCommitment").at(0).args, (Args{GL_TEXTURE_2D, 2, 0, 0, 0, 128, 64, 1, GL_TRUE}));
    // One whole tile of level 0, the second in its row; false gives its memory back instead of
    // committing it.
    layer_->CommitSparseRegion(2, 0, 256, 0, 0, 256, 128, 1, false);
    EXPECT_EQ(Of("glTexPageCommitment").at(1).args, (Args{GL_TEXTURE_2D, 0, 256, 0, 0, 256, 128, 1, GL_FALSE}));

    LogCapture log(LogCapture::kPlainLinesAsMessages);
    recording_->Clear();
    // The height fits, 256 = 2 * 128, but 300 is no multiple of 256, and one bad side is enough.
    // The refusal comes before any storage is allocated, as the count below checks.
    EXPECT_FALSE(layer_->CreateSparseTexture(2, 3, 1, 300, 256, tileWidth, tileHeight, levels));
    EXPECT_EQ(log.Count("Sparse textures on OpenGL must be multiple of tile size. Tile size for this format is "
                        "256x128; trying to create texture of size 300x256"),
              1u);
    EXPECT_EQ(Count("glTexStorage2D"), 0);
    // A format without tiles accepts no size.
    recording_->Driver().formatParameters.clear();
    EXPECT_FALSE(layer_->CreateSparseTexture(2, 3, 1, 256, 256, tileWidth, tileHeight, levels));
}

// The binding caches of the further targets: the reset clears them, a
// deleted buffer leaves every binding that held it.
TEST_F(RecordedStateTest, IndexedBindingsAreCachedAndClearedOnDelete)
{
    Start(3); // compute, draw-indirect and uniform buffers
    recording_->Clear();
    layer_->ResetState(0, 0);
    // 24 uniform bindings, 1 transform feedback, 0 storage and counter
    // bindings on the fake driver.
    EXPECT_EQ(Count("glBindBufferBase"), 24 + 1);
    recording_->Clear();
    // Creating the buffer leaves it bound to GL_COPY_WRITE_BUFFER, which is why that target
    // appears among the unbinds further down.
    GLuint buffer = layer_->CreateBuffer(1, 64, nullptr, GL_DYNAMIC_DRAW);
    layer_->BindUniformBuffer(3, buffer);
    layer_->BindUniformBuffer(3, buffer);
    layer_->BindShaderStorageBuffer(1, buffer);
    layer_->BindDrawIndirectBuffer(buffer);
    layer_->BindDrawIndirectBuffer(buffer);
    layer_->SetVertexAttribute(0, buffer, 0, 4, 0, 16, 0);
    // One uniform and one storage binding; the repeated uniform bind was skipped.
    EXPECT_EQ(Count("glBindBufferBase"), 2);
    EXPECT_EQ(layer_->CachedIndexedBuffer(0, 3), buffer);
    recording_->Clear();
    // DeleteBuffer overwrites the variable it is given, so the old name is kept here for the
    // comparison at the end.
    const GLuint name = buffer;
    layer_->DeleteBuffer(buffer);
    std::vector<Args> unbinds;
    for (const auto& call : recording_->Calls())
        if (call.name == "glBindBuffer" || call.name == "glBindBufferBase")
            unbinds.push_back(call.args);
    // In order: the vertex attribute's array buffer, the target used at creation, the indirect
    // buffer, then the indexed bindings at their own slots, 3 and 1. A cache entry left behind
    // would make a later bind of a reused name look redundant.
    EXPECT_EQ(unbinds, (std::vector<Args>{{GL_ARRAY_BUFFER, 0},
                                          {GL_COPY_WRITE_BUFFER, 0},
                                          {GL_DRAW_INDIRECT_BUFFER, 0},
                                          {GL_UNIFORM_BUFFER, 3, 0},
                                          {GL_SHADER_STORAGE_BUFFER, 1, 0}}));
    // The unbinds all come before the deletion, while the name still belongs to this buffer.
    EXPECT_EQ(recording_->Names().back(), "glDeleteBuffers");
    EXPECT_EQ(layer_->CachedIndexedBuffer(0, 3), 0u);
    EXPECT_NE(name, buffer);
}

// Blocks are identified by name and size together, and each keeps a copy of its data in memory.
// SetData compares against that copy, and Apply sends what differs.
TEST_F(RecordedStateTest, UniformBufferSetUploadsOnlyChangedBlocks)
{
    Start(2);
    UniformBufferSetGLES set;
    set.Add(*layer_, 40, 32);
    set.Add(*layer_, 40, 32); // exists already
    set.Add(*layer_, 41, 16);
    set.Add(*layer_, 42, 70000); // larger than a key can name
    EXPECT_EQ(set.Count(), 2);
    // The name 40 exists, but with 32 bytes and not 16, so it is not found.
    EXPECT_EQ(set.Find(40, -1, 16), -1);
    // Find also stores the binding it is given: nothing else passes the 2 that Binding returns
    // below.
    const int a = set.Find(40, 2, 32), b = set.Find(41, -1, 16);
    ASSERT_EQ(a, 0);
    ASSERT_EQ(b, 1);
    EXPECT_EQ(set.Binding(a), 2);
    recording_->Clear();
    set.Apply(*layer_);
    EXPECT_EQ(Count("glBufferSubData"), 2); // both start dirty
    EXPECT_EQ(Of("glBindBufferBase").at(0).args, (Args{GL_UNIFORM_BUFFER, 2, set.BufferName(a)}));
    recording_->Clear();
    const float zero = 0.0f, one = 1.0f;
    // A new block starts out as zeros, so writing a zero at offset 4 leaves it clean.
    set.SetData(a, 4, &zero, 4); // the same word: no change
    // 12 + 8 = 20 exceeds the 16 bytes of the block. The write is dropped whole, not cut short,
    // and has to be refused before the source, a single float, is read.
    set.SetData(b, 12, &one, 8); // past the block's end: ignored
    set.Apply(*layer_);
    EXPECT_EQ(Count("glBufferSubData"), 0);
    EXPECT_EQ(Count("glBindBufferBase"), 0); // still bound
    set.SetData(a, 4, &one, 4);
    EXPECT_TRUE(set.IsDirty(a));
    EXPECT_FALSE(set.IsDirty(b));
    set.Apply(*layer_);
    const auto uploads = Of("glBufferSubData");
    ASSERT_EQ(uploads.size(), 1u);
    // The third argument of glBufferSubData is the size: four bytes changed, but the whole 32-byte
    // block is sent.
    EXPECT_EQ(uploads[0].args[2], 32);
    set.Clear(*layer_);
    EXPECT_EQ(Count("glDeleteBuffers"), 2);
    EXPECT_EQ(set.Count(), 0);
}

// On the real contexts ------------------------------------------------------

class RealStateTest : public ::testing::TestWithParam<EAGLRenderingAPI>
{
protected:
    void SetUp() override
    {
        context_ = EAGLContext::initWithAPI(GetParam());
        ASSERT_TRUE(context_);
        // The context has to be current before the layer is initialised, since GL calls act on the
        // thread's current context.
        ASSERT_TRUE(EAGLContext::setCurrentContext(context_));
        int level = es2() ? 1 : 2;
        layer_.Init(context_.get(), level);
        layer_.ResetState(0, 0);
    }
    void TearDown() override { EAGLContext::setCurrentContext(nullptr); }
    bool es2() const { return GetParam() == kEAGLRenderingAPIOpenGLES2; }

    std::shared_ptr<EAGLContext> context_;
    CallLayerGLES layer_;
};

// A suite of its own, because each TEST_P runs for every parameter of its suite; tests that need
// ES 3.0 calls must not run on the ES 2.0 context.
class RealStateES3Test : public RealStateTest
{
};

TEST_P(RealStateTest, IncompleteFramebufferIsReportedWithItsAttachments)
{
    LogCapture log(LogCapture::kPlainLinesAsMessages);
    GLuint empty = layer_.GenerateFramebuffer();
    // With 0 as the second argument the check just answers and leaves the report empty; with 1 it
    // also builds the report and logs it.
    EXPECT_FALSE(layer_.CheckFramebuffer(empty, 0));
    EXPECT_TRUE(layer_.FramebufferReport().empty());
    EXPECT_FALSE(layer_.CheckFramebuffer(empty, 1));
    EXPECT_EQ(layer_.FramebufferReport(),
              "OPENGL ERROR, framebuffer fail: INCOMPLETE_MISSING_ATTACHMENT\nDetailed description:\n");
    // A renderbuffer without storage is an incomplete attachment.
    GLuint colour = 0;
    layer_.gl.glGenRenderbuffers(1, &colour);
    layer_.gl.glBindRenderbuffer(GL_RENDERBUFFER, colour);
    GLuint broken = layer_.GenerateFramebuffer();
    layer_.BindFramebuffer(0, broken);
    layer_.gl.glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour);
    // Unbound on purpose: CheckFramebuffer has to bind the framebuffer by itself and afterwards
    // restore the earlier binding, which is checked below as 0.
    layer_.BindFramebuffer(0, 0);
    EXPECT_FALSE(layer_.CheckFramebuffer(broken, 1));
    EXPECT_EQ(layer_.FramebufferReport(),
              "OPENGL ERROR, framebuffer fail: INCOMPLETE_ATTACHMENT\nDetailed description:\n"
              "GL_COLOR_ATTACHMENT0 Type:GL_RENDERBUFFER Value:" +
                  std::to_string(colour) + "\n");
    // Two checks asked for a report, one on each framebuffer; the first check, made with 0, logged
    // nothing.
    EXPECT_EQ(log.Count("OPENGL ERROR, framebuffer fail:"), 2u);
    EXPECT_EQ(layer_.CurrentFramebuffer(0), 0u);

    // With storage it is complete, and the bit depths are the storage's.
    layer_.gl.glRenderbufferStorage(GL_RENDERBUFFER, es2() ? GL_RGBA4 : GL_RGBA8, 4, 4);
    EXPECT_TRUE(layer_.CheckFramebuffer(broken, 1));
    layer_.BindFramebuffer(0, broken);
    const FramebufferBitDepthsGLES depths = layer_.QueryFramebufferBitDepths();
    const int bits = es2() ? 4 : 8;
    // Four colour depths come first; the last two are 0 because nothing but a colour attachment
    // exists.
    EXPECT_EQ(std::vector<GLint>(depths.bits, depths.bits + 6), (std::vector<GLint>{bits, bits, bits, bits, 0, 0}));
    // The framebuffer is still bound for drawing, so its deletion has to move the cached binding
    // to the replacement, 0.
    layer_.DeleteFramebuffer(broken, 0);
    layer_.DeleteFramebuffer(empty, 0);
    EXPECT_EQ(layer_.CurrentFramebuffer(0), 0u);
    layer_.DeleteRenderbuffer(colour);
}

// A 4x4 texture, a 2x2 region replaced, then the mip chain generated from
// it: read back from framebuffers attached to level 0 and to level 2.
TEST_P(RealStateES3Test, SubRegionUploadAndMipmapGeneration)
{
    // Three levels for a 4x4 texture: 4, 2 and 1, so level 2 is a single texel.
    GLuint texture = layer_.CreateTexture(2, 3, 3, 4, 4, 1, false);
    std::vector<std::uint8_t> black(4 * 4 * 4, 0), white(2 * 2 * 4, 255);
    for (std::size_t i = 3; i < black.size(); i += 4)
        black[i] = 255;
    // The upload below passes -1 in place of a texture name and writes to the texture bound here.
    layer_.BindTextureOnUnit(0, texture, 2);
    layer_.UploadTextureLevel(-1, 2, 3, 0, 4, 4, 1, 0, black.data());
    layer_.BindTextureOnUnit(0, 0, 2);
    // Replaces columns 2 and 3 of rows 0 and 1. The texture is given by name while unit 0 holds 0,
    // so the layer has to bind it for the upload and put the 0 back.
    layer_.UploadTextureSubRegion(texture, 2, 3, 0, 2, 0, 0, 2, 2, 1, 0, white.data());
    EXPECT_EQ(layer_.gl.glGetError(), GLenum(GL_NO_ERROR));
    layer_.GenerateMipmaps(texture, 2);
    // Both leave the unit's own binding in place.
    GLint bound = -1;
    // Asks GL directly, since the cache could hold 0 while the real binding differs.
    layer_.gl.glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(bound, 0);
    GLuint fb = layer_.GenerateFramebuffer();
    layer_.BindFramebuffer(1, fb);
    // Attaches the wanted level anew for each read. The red channel is enough, as black and white
    // texels have equal colour channels.
    auto read = [&](int level, int x, int y)
    {
        layer_.gl.glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, level);
        std::array<GLubyte, 4> p{};
        layer_.gl.glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p.data());
        return int(p[0]);
    };
    // (3, 1) lies inside the replaced region; (1, 1) is just left of it and (3, 2) one row past
    // it.
    EXPECT_EQ(read(0, 3, 1), 255);
    EXPECT_EQ(read(0, 1, 1), 0);
    EXPECT_EQ(read(0, 3, 2), 0);
    // Four of 16 texels are white: 255 * 4 / 16 = 63.75. The tolerance covers rounding over two
    // reductions.
    EXPECT_NEAR(read(2, 0, 0), 64, 2); // a quarter of the texels are white
    layer_.BindFramebuffer(1, 0);
    layer_.DeleteFramebuffer(fb, 0);
    layer_.DeleteTexture(texture);
}

// Clearing part of a buffer leaves the rest; copies land at their offset;
// a uniform binding is dropped with its buffer.
TEST_P(RealStateES3Test, BufferRangesClearCopyAndUnbind)
{
    std::vector<std::uint8_t> ones(16, 0xFF);
    GLuint a = layer_.CreateBuffer(1, 16, ones.data(), GL_STATIC_DRAW);
    // Offset 4 and size 8, so bytes 4 to 11 become zero.
    layer_.ClearBufferRange(a, 1, 4, 8);
    auto contents = [&](GLuint name)
    {
        std::vector<std::uint8_t> out(16);
        // If mapping fails the result stays all zeros, which matches neither expected content, so
        // the comparison fails without reading a null pointer.
        const void* mapped = layer_.MapBufferRange(name, 1, 0, 16, GL_MAP_READ_BIT);
        if (mapped)
            std::memcpy(out.data(), mapped, 16);
        layer_.UnmapBuffer(name, 1);
        return out;
    };
    std::vector<std::uint8_t> expected(16, 0xFF);
    std::fill(expected.begin() + 4, expected.begin() + 12, 0);
    EXPECT_EQ(contents(a), expected);
    const std::vector<std::uint8_t> sevens(16, 7);
    GLuint b = layer_.CreateBuffer(1, 16, sevens.data(), GL_STATIC_DRAW);
    // Takes the first 8 bytes of the source, four 0xFF and four zeros, to offset 8; the first 8
    // bytes of the target stay 7.
    layer_.CopyBuffer(a, b, 0, 8, 8);
    std::vector<std::uint8_t> copied(sevens);
    std::copy(expected.begin(), expected.begin() + 8, copied.begin() + 8);
    EXPECT_EQ(contents(b), copied);

    layer_.BindUniformBuffer(3, b);
    GLint bound = -1;
    // Reads the binding from GL and not from the cache, before and after the deletion.
    layer_.gl.glGetIntegeri_v(GL_UNIFORM_BUFFER_BINDING, 3, &bound);
    EXPECT_EQ(GLuint(bound), b);
    layer_.DeleteBuffer(b);
    layer_.gl.glGetIntegeri_v(GL_UNIFORM_BUFFER_BINDING, 3, &bound);
    EXPECT_EQ(bound, 0);
    layer_.DeleteBuffer(a);
}

// A point and a bilinear sampler object on one texture: the sampler bound
// on the unit decides what a draw between two texels reads.
TEST_P(RealStateES3Test, SamplerObjectsDecideTheFiltering)
{
    GLuint colour = layer_.CreateRenderbuffer(1, 3, 1, 1);
    GLuint fb = layer_.GenerateFramebuffer();
    layer_.BindFramebuffer(0, fb);
    layer_.gl.glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour);
    layer_.BindFramebuffer(1, fb);
    layer_.gl.glViewport(0, 0, 1, 1);
    const char* vs = "#version 300 es\nin vec2 p; void main() { gl_Position = vec4(p, 0.0, 1.0); }\n";
    // In a texture two texels wide the centres lie at 0.25 and 0.75, so 0.5 is exactly halfway.
    // The sampler uniform is never set and keeps its default of 0, the unit used below.
    const char* fs = "#version 300 es\nprecision mediump float; uniform sampler2D t; out vec4 c;\n"
                     "void main() { c = texture(t, vec2(0.5, 0.5)); }\n";
    GLuint v = layer_.CompileShader(0, vs), f = layer_.CompileShader(4, fs);
    ASSERT_TRUE(layer_.CheckShader(v) && layer_.CheckShader(f));
    GLuint program = layer_.CreateProgram(v, 0, 0, 0, f);
    // Has to come before linking: an attribute location takes effect at the next link, and the
    // draw below feeds location 0.
    layer_.gl.glBindAttribLocation(program, 0, "p");
    layer_.LinkProgram(program);
    ASSERT_TRUE(layer_.CheckProgram(program));
    const std::uint8_t texels[8] = {0, 0, 0, 255, 255, 255, 255, 255};
    GLuint texture = layer_.CreateTexture(2, 3, 1, 2, 1, 1, false);
    layer_.BindTextureOnUnit(0, texture, 2);
    layer_.UploadTextureLevel(-1, 2, 3, 0, 2, 1, 1, 0, texels);
    GLuint point = layer_.CreateSamplerObject(0, 1, 0), bilinear = layer_.CreateSamplerObject(1, 1, 0);
    // Reaches beyond the clip square on two sides, so one triangle covers the whole 1x1 target.
    static const GLfloat triangle[] = {-1, -1, 3, -1, -1, 3};
    layer_.SetCullMode(0);
    for (GLuint sampler : {bilinear, point})
    {
        layer_.BindSampler(0, sampler);
        layer_.UseProgram(program, false);
        layer_.gl.glEnableVertexAttribArray(0);
        // The pointer is taken as client memory only while no GL_ARRAY_BUFFER is bound; with one
        // bound it would be read as an offset.
        layer_.gl.glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, triangle);
        layer_.DrawArrays(0, 0, 3, 1);
        std::array<GLubyte, 4> p{};
        layer_.gl.glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p.data());
        // Bilinear gives the mean, (0 + 255) / 2 = 127.5. Point sampling sits on the border of
        // both texels, so either one is accepted, but no mixture.
        if (sampler == bilinear)
            EXPECT_NEAR(p[0], 128, 2);
        else
            EXPECT_TRUE(p[0] == 0 || p[0] == 255) << int(p[0]);
    }
    layer_.BindSampler(0, 0);
    layer_.DeleteSamplerObject(point);
    layer_.DeleteSamplerObject(bilinear);
    layer_.DeleteTexture(texture);
    layer_.DeleteProgram(program);
    layer_.DeleteShader(v);
    layer_.DeleteShader(f);
    layer_.BindFramebuffer(0, 0);
    layer_.BindFramebuffer(1, 0);
    layer_.DeleteFramebuffer(fb, 0);
    layer_.DeleteRenderbuffer(colour);
}

INSTANTIATE_TEST_SUITE_P(ES3, RealStateES3Test, ::testing::Values(kEAGLRenderingAPIOpenGLES3),
                         [](const auto&) { return "ES3"; });

// The lambda names the runs after their API, so a failure shows which context it came from.
INSTANTIATE_TEST_SUITE_P(Levels, RealStateTest,
                         ::testing::Values(kEAGLRenderingAPIOpenGLES2, kEAGLRenderingAPIOpenGLES3),
                         [](const auto& info) { return info.param == kEAGLRenderingAPIOpenGLES2 ? "ES2" : "ES3"; });

} // namespace
