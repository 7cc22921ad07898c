// The device's own state on llvmpipe (ES 3): the device-state reset, the
// device's program call, its texture-unit records with the sampler objects
// of the sampler kinds, and the blit program drawing a region of a texture
// through the device.
#include "Runtime/GfxDevice/opengles/BlitProgramGLES.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"

#include "Runtime/Core/Startup/InitCleanup.h"
#include "Runtime/GfxDevice/Base/GraphicsCaps.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "tests/support/GfxDevice/ComputeTextureBinding.h"
#include "tests/support/GfxDevice/GLESTestTargets.h"

#include <gtest/gtest.h>

#include <GLES2/gl2ext.h>

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace
{

using StatePixel = std::array<int, 4>;

// At ES 3.0 (level 2) and ES 3.1 (level 3, with compute and so with the
// device's sampler objects).
class DeviceStateGLESTest : public ::testing::TestWithParam<int>
{
protected:
    static constexpr int kTargetSize = 32;

    void SetUp() override
    {
        static const bool initialised = (RunInitCallbacks(), true);
        (void)initialised;
        device = std::make_unique<GfxDeviceGLES>();
        ASSERT_TRUE(device->Init(GetParam()));
        SetGfxDevice(device.get());
        SetRealGfxDevice(device.get());
    }
    void TearDown() override
    {
        blit.Destroy(device->Layer());
        device->SetRenderTargets(device->CurrentFramebuffer().BackBufferSetup());
        if (target.object != nullptr)
            device->DestroyRenderSurface(target);
        for (TextureID texture : textures)
            device->DeleteTexture(texture);
        SetGfxDevice(nullptr);
        SetRealGfxDevice(nullptr);
        device.reset();
    }

    // A 4 x 4 RGBA texture whose 2 x 2 quadrants are red (bottom left),
    // green (bottom right), blue (top left) and white, sampled by points.
    TextureID quadrantTexture()
    {
        std::vector<uint8_t> texels(4 * 4 * 4);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
            {
                const StatePixel c = quadrantColour(x / 2, y / 2);
                for (int k = 0; k < 4; ++k)
                    texels[(y * 4 + x) * 4 + k] = static_cast<uint8_t>(c[k]);
            }
        const TextureID texture = device->CreateTextureID();
        device->UploadTexture2D(texture, 2, texels.data(), texels.size(), 4, 4, 4, 1, 0, 0);
        device->SetTextureParams(texture, 2, 0, 1, 0, 0, false, 0);
        textures.push_back(texture);
        return texture;
    }
    static StatePixel quadrantColour(int qx, int qy)
    {
        static const StatePixel colours[4] = {
            {255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 255, 255}};
        return colours[qy * 2 + qx];
    }
    void renderTarget()
    {
        target = BindColourTargetGLES(*device, kTargetSize);
        const float black[4] = {0, 0, 0, 1};
        device->Clear(7, black, 1.0f, 0);
    }
    std::vector<uint8_t> readTarget()
    {
        bool read = false;
        std::vector<uint8_t> pixels = ReadColourTargetGLES(*device, kTargetSize, &read);
        EXPECT_TRUE(read);
        return pixels;
    }
    // (x, y) from the bottom-left corner.
    static StatePixel pixelAt(const std::vector<uint8_t>& pixels, int x, int y)
    {
        const uint8_t* p = &pixels[(static_cast<size_t>(y) * kTargetSize + x) * 4];
        return {p[0], p[1], p[2], p[3]};
    }
    GLint queryInteger(GLenum what)
    {
        GLint value = -1;
        device->Layer().gl.glGetIntegerv(what, &value);
        return value;
    }

    std::unique_ptr<GfxDeviceGLES> device;
    BlitProgramGLES blit;
    RenderSurfaceHandle target;
    std::vector<TextureID> textures;
};

} // namespace

TEST_P(DeviceStateGLESTest, TheDeviceStateResetReturnsToTheDefaultStatesAndEmptyUnits)
{
    const TextureID texture = quadrantTexture();
    GfxBlendState additive;
    additive.srcBlend = additive.dstBlend = 1;
    device->SetBlendState(device->CreateBlendState(additive));
    device->SetDepthState(device->CreateDepthState(GfxDepthState{true, 2}));
    GfxStencilState stencil;
    stencil.stencilEnable = true;
    device->SetStencilState(device->CreateStencilState(stencil), 3);
    device->SetRasterState(device->CreateRasterState(GfxRasterState{0, 4, 1.0f}));
    device->SetScissorRect(RectInt{1, 1, 4, 4});
    device->SetTextureGLES(5, device->FindTexture(texture)->name, 2, 1);
    ASSERT_EQ(device->TextureUnits().usedUnits, 6);

    for (bool full : {false, true})
    {
        SCOPED_TRACE(full ? "full" : "device only");
        device->ResetDeviceState(full);
        const DeviceTextureUnitsGLES& units = device->TextureUnits();
        EXPECT_EQ(units.usedUnits, 0);
        for (int unit = 0; unit < DeviceTextureUnitsGLES::kUnitCount; ++unit)
        {
            EXPECT_EQ(units.names[unit], kGLNoName);
            EXPECT_EQ(units.samplerKinds[unit], DeviceTextureUnitsGLES::kNoSampler);
            EXPECT_EQ(units.dimensions[unit], 0);
        }
        const GfxBlendState& blend = device->CurrentBlendState()->sourceState;
        EXPECT_EQ(blend.renderTargetWriteMask, 15);
        EXPECT_EQ(blend.srcBlend, 1);
        EXPECT_EQ(blend.dstBlend, 0);
        EXPECT_EQ(blend.srcBlendAlpha, 1);
        EXPECT_EQ(blend.dstBlendAlpha, 0);
        EXPECT_FALSE(device->CurrentDepthState()->sourceState.depthWrite);
        EXPECT_EQ(device->CurrentDepthState()->sourceState.depthFunc, 0);
        const GfxStencilState& stencilNow = device->CurrentStencilState()->sourceState;
        EXPECT_FALSE(stencilNow.stencilEnable);
        EXPECT_EQ(stencilNow.readMask, 255);
        EXPECT_EQ(stencilNow.writeMask, 255);
        EXPECT_EQ(stencilNow.stencilFuncFront, 8);
        EXPECT_EQ(stencilNow.stencilFuncBack, 8);
        EXPECT_EQ(device->CurrentRasterState()->sourceState.cullMode, 2);
        EXPECT_EQ(device->CurrentRasterState()->sourceState.depthBias, 0);
        EXPECT_FALSE(device->IsScissorEnabled());
    }
    // The full reset also put GL back: unit 0 active, no program, no scissor.
    EXPECT_EQ(queryInteger(GL_ACTIVE_TEXTURE), GL_TEXTURE0);
    EXPECT_EQ(queryInteger(GL_CURRENT_PROGRAM), 0);
    EXPECT_FALSE(device->Layer().gl.glIsEnabled(GL_SCISSOR_TEST));
}

TEST_P(DeviceStateGLESTest, TextureBindingsRecordUnitsAndBindTheSamplerOfTheirKind)
{
    const GLuint first = device->FindTexture(quadrantTexture())->name;
    const GLuint second = device->FindTexture(quadrantTexture())->name;

    device->SetTextureGLES(2, first, 2, 1);
    const DeviceTextureUnitsGLES& units = device->TextureUnits();
    EXPECT_EQ(units.usedUnits, 3);
    EXPECT_EQ(units.names[2], first);
    EXPECT_EQ(units.dimensions[2], 2);
    EXPECT_EQ(queryInteger(GL_ACTIVE_TEXTURE), GL_TEXTURE2);
    EXPECT_EQ(queryInteger(GL_TEXTURE_BINDING_2D), static_cast<GLint>(first));
    // ES 3.0 has sampler objects, compute or not: both levels make them.
    ASSERT_TRUE(GetGraphicsCaps().gles.hasSamplerObjects);
    EXPECT_EQ(units.samplerKinds[2], 1);
    // Kind 1: bilinear and clamped, made once and shared by the units of the kind.
    const GLuint bilinearClamp = units.samplers[1];
    ASSERT_NE(bilinearClamp, 0u);
    EXPECT_EQ(queryInteger(GL_SAMPLER_BINDING), static_cast<GLint>(bilinearClamp));
    device->SetTextureGLES(4, second, 2, 1);
    EXPECT_EQ(units.samplers[1], bilinearClamp);
    EXPECT_EQ(queryInteger(GL_SAMPLER_BINDING), static_cast<GLint>(bilinearClamp));
    // Another kind has a sampler of its own.
    device->SetTextureGLES(3, second, 2, 2);
    EXPECT_NE(units.samplers[2], 0u);
    EXPECT_NE(units.samplers[2], bilinearClamp);
    EXPECT_EQ(queryInteger(GL_SAMPLER_BINDING), static_cast<GLint>(units.samplers[2]));

    // A lower unit leaves the count alone; kind 4 binds no sampler.
    device->SetTextureGLES(0, second, 2, DeviceTextureUnitsGLES::kNoSampler);
    EXPECT_EQ(units.usedUnits, 5);
    EXPECT_EQ(queryInteger(GL_SAMPLER_BINDING), 0);

    // A bind made through the layer behind the record is put right by the
    // next bind of the recorded texture.
    device->Layer().BindTextureOnUnit(2, second, 2);
    device->SetTextureGLES(2, first, 2, 1);
    EXPECT_EQ(queryInteger(GL_ACTIVE_TEXTURE), GL_TEXTURE2);
    EXPECT_EQ(queryInteger(GL_TEXTURE_BINDING_2D), static_cast<GLint>(first));
}

// A texture bound for drawing is sampled with its own filter and wrap: a
// sampler object that compute resources left on the unit is taken off.
TEST_P(DeviceStateGLESTest, TexturesBoundForDrawingTakeOffTheSamplerComputeLeft)
{
    const TextureID texture = quadrantTexture();
    const GLuint name = device->FindTexture(texture)->name;
    const int linearRepeat = 3;
    BindComputeTexture(*device, texture, 0, linearRepeat);
    const DeviceTextureUnitsGLES& units = device->TextureUnits();
    ASSERT_NE(units.samplers[linearRepeat], 0u);
    ASSERT_EQ(queryInteger(GL_SAMPLER_BINDING), static_cast<GLint>(units.samplers[linearRepeat]));

    const TextureBinding binding{0, -1, texture};
    device->SetTextures(kShaderFragment, 1, &binding);
    EXPECT_EQ(queryInteger(GL_ACTIVE_TEXTURE), GL_TEXTURE0);
    EXPECT_EQ(queryInteger(GL_TEXTURE_BINDING_2D), static_cast<GLint>(name));
    EXPECT_EQ(queryInteger(GL_SAMPLER_BINDING), 0);
    EXPECT_EQ(units.names[0], name);
    EXPECT_EQ(units.samplerKinds[0], DeviceTextureUnitsGLES::kNoSampler);
}

// A new render surface's texture is bound on unit 0 as any texture the
// device binds for drawing; the unit that happened to be active keeps what
// a draw bound there.
TEST_P(DeviceStateGLESTest, ANewSurfaceTextureTakesUnitZeroAndLeavesTheActiveUnitAlone)
{
    const TextureID drawn = quadrantTexture();
    const GLuint drawnName = device->FindTexture(drawn)->name;
    const struct
    {
        const char* what;
        bool colour;
        int dimension;
        uint32_t flags;
    } cases[] = {
        {"colour texture", true, 2, 0},
        {"colour cube map", true, 4, 0},
        {"shadow map", false, 2, kSurfaceDepthCompare},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        const TextureBinding onUnit1{1, -1, drawn};
        device->SetTextures(kShaderFragment, 1, &onUnit1);
        ASSERT_EQ(queryInteger(GL_ACTIVE_TEXTURE), GL_TEXTURE1);
        const TextureID id = device->CreateTextureID();
        RenderSurfaceHandle surface = c.colour
                                          ? device->CreateRenderColorSurface(id, 8, 8, 1, 1, c.dimension, 0, c.flags)
                                          : device->CreateRenderDepthSurface(id, 8, 8, 1, c.dimension, 2, c.flags);
        ASSERT_NE(surface.object, nullptr);
        const TextureGLES* record = device->FindTexture(id);
        ASSERT_NE(record, nullptr);
        const GLenum binding = c.dimension == 4 ? GL_TEXTURE_BINDING_CUBE_MAP : GL_TEXTURE_BINDING_2D;
        EXPECT_EQ(queryInteger(GL_ACTIVE_TEXTURE), GL_TEXTURE0);
        EXPECT_EQ(queryInteger(binding), static_cast<GLint>(record->name));
        EXPECT_EQ(device->TextureUnits().names[0], record->name);
        // Looked at on unit 1 behind the call layer, which finds GL as it left it.
        const GLint active = queryInteger(GL_ACTIVE_TEXTURE);
        device->Layer().gl.glActiveTexture(GL_TEXTURE1);
        EXPECT_EQ(queryInteger(GL_TEXTURE_BINDING_2D), static_cast<GLint>(drawnName));
        device->Layer().gl.glActiveTexture(static_cast<GLenum>(active));
        device->DestroyRenderSurface(surface);
    }
}

TEST_P(DeviceStateGLESTest, UseProgramSkipsTheProgramAlreadyInUse)
{
    ASSERT_TRUE(blit.Create(device->Layer(), 1, 0));
    static int useCalls;
    static decltype(device->Layer().gl.glUseProgram) realUseProgram;
    useCalls = 0;
    realUseProgram = device->Layer().gl.glUseProgram;
    device->Layer().gl.glUseProgram = [](GLuint program)
    {
        ++useCalls;
        realUseProgram(program);
    };
    device->UseProgramGLES(blit.Program(), false, 0);
    device->UseProgramGLES(blit.Program(), false, 0);
    device->Layer().gl.glUseProgram = realUseProgram;
    EXPECT_EQ(useCalls, 1);
    EXPECT_EQ(device->Layer().CurrentProgram(), blit.Program());
    EXPECT_EQ(queryInteger(GL_CURRENT_PROGRAM), static_cast<GLint>(blit.Program()));
}

// Blend and stencil records reach GL through the back end's tables: a
// disabled stencil compare passes every fragment, min and max blend even
// with the one/zero factors, and an advanced equation goes to GL as itself
// where the context has it (and adds where it has not).
TEST_P(DeviceStateGLESTest, BlendAndStencilRecordsReachGLAsTheBackEndTranslatesThem)
{
    GfxStencilState stencil;
    stencil.stencilEnable = true;
    stencil.stencilFuncFront = 0; // disabled
    stencil.stencilFuncBack = 3;  // equal
    stencil.stencilPassOpFront = 2;
    device->SetStencilState(device->CreateStencilState(stencil), 1);
    EXPECT_EQ(queryInteger(GL_STENCIL_FUNC), GL_ALWAYS);
    EXPECT_EQ(queryInteger(GL_STENCIL_BACK_FUNC), GL_EQUAL);
    EXPECT_EQ(queryInteger(GL_STENCIL_PASS_DEPTH_PASS), GL_REPLACE);

    const bool advanced = GetGraphicsCaps().hasAdvancedBlend;
    struct Case
    {
        uint8_t colorOp, alphaOp;
        GLint colorEquation, alphaEquation;
    };
    const Case cases[] = {
        {3, 4, GL_MIN, GL_MAX},
        {21, 21, advanced ? GL_MULTIPLY_KHR : GL_FUNC_ADD, advanced ? GL_MULTIPLY_KHR : GL_FUNC_ADD},
        {35, 35, advanced ? GL_HSL_LUMINOSITY_KHR : GL_FUNC_ADD, advanced ? GL_HSL_LUMINOSITY_KHR : GL_FUNC_ADD},
        {5, 1, GL_FUNC_ADD, GL_FUNC_SUBTRACT}, // no logical operations here
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(int(c.colorOp));
        GfxBlendState blend; // one/zero factors
        blend.blendOp = c.colorOp;
        blend.blendOpAlpha = c.alphaOp;
        device->SetBlendState(device->CreateBlendState(blend));
        EXPECT_TRUE(device->Layer().gl.glIsEnabled(GL_BLEND));
        EXPECT_EQ(queryInteger(GL_BLEND_EQUATION_RGB), c.colorEquation);
        EXPECT_EQ(queryInteger(GL_BLEND_EQUATION_ALPHA), c.alphaEquation);
        EXPECT_EQ(device->Layer().gl.glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }
    device->SetBlendState(device->CreateBlendState(GfxBlendState()));
    EXPECT_FALSE(device->Layer().gl.glIsEnabled(GL_BLEND));
}

// Texture parameters are the call layer's sampler state: anisotropy where
// the context filters anisotropically, trilinear lowered to bilinear
// without mip maps, wrap and magnification as asked.
TEST_P(DeviceStateGLESTest, TextureParametersAreTheCallLayersSamplerState)
{
    const TextureID texture = quadrantTexture();
    device->SetTextureParams(texture, 2, 2, 0, 4, 0.5f, false, 0);
    EXPECT_EQ(queryInteger(GL_ACTIVE_TEXTURE), GL_TEXTURE0);
    EXPECT_EQ(queryInteger(GL_TEXTURE_BINDING_2D), static_cast<GLint>(device->FindTexture(texture)->name));
    GLint value = 0;
    device->Layer().gl.glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &value);
    EXPECT_EQ(value, GL_LINEAR);
    device->Layer().gl.glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &value);
    EXPECT_EQ(value, GL_LINEAR);
    device->Layer().gl.glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, &value);
    EXPECT_EQ(value, GL_REPEAT);
    const GraphicsCaps& caps = GetGraphicsCaps();
    if (caps.hasAnisoFilter)
    {
        device->Layer().gl.glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, &value);
        EXPECT_EQ(value, std::min(4, caps.maxAnisoLevel));
    }
    device->SetTextureParams(texture, 2, 2, 1, 0, 0, true, 0);
    device->Layer().gl.glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &value);
    EXPECT_EQ(value, GL_LINEAR_MIPMAP_LINEAR);
    device->Layer().gl.glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &value);
    EXPECT_EQ(value, GL_CLAMP_TO_EDGE);
}

TEST(BlitProgramSourceGLESTest, ThePrologueFollowsTheLevel)
{
    const std::string es2 = BlitVertexSourceGLES(1);
    EXPECT_EQ(es2.rfind("\n#define ATTRIBUTE_IN attribute\n#define VARYING_IN varying\n", 0), 0u) << es2;
    EXPECT_NE(BlitFragmentSourceGLES(1, 1, 0).find("#define FRAG_COLOR gl_FragColor\n"), std::string::npos);
    for (int level : {2, 3, 4})
        EXPECT_EQ(BlitVertexSourceGLES(level).rfind("#version 300 es\n#define ATTRIBUTE_IN in\n", 0), 0u) << level;
    EXPECT_EQ(BlitVertexSourceGLES(5).rfind("#version 150\n", 0), 0u);
    // The output by (sRGB mode, alpha mode); the conversion only with sRGB.
    struct Case
    {
        int sRGB, alpha;
        const char* output;
    };
    for (const Case& c : {Case{0, 0, "FRAG_COLOR = vec4(c.rgb, 1.0);"}, Case{0, 1, "FRAG_COLOR = c;"},
                          Case{1, 0, "FRAG_COLOR = vec4(LinearToSRGB(c.rgb), 1.0);"},
                          Case{1, 1, "FRAG_COLOR = vec4(LinearToSRGB(c.rgb), c.a);"}})
    {
        const std::string fragment = BlitFragmentSourceGLES(2, c.alpha, c.sRGB);
        EXPECT_NE(fragment.find(c.output), std::string::npos) << fragment;
        EXPECT_EQ(fragment.find("vec3 LinearToSRGB(vec3 c)") != std::string::npos, c.sRGB == 1) << fragment;
    }
}

TEST(BlitRegionGLESTest, TheRegionIsGivenAsOffsetAndScaleInTextureCoordinates)
{
    struct Case
    {
        int width, height, x, y, w, h;
        float expected[4];
    };
    for (const Case& c :
         {Case{512, 512, 0, 0, 256, 256, {0, 0, 0.5f, 0.5f}},
          Case{200, 100, 100, 50, 25, 75, {0.5f, 0.5f, 0.125f, 0.75f}}, Case{4, 4, 0, 0, 4, 4, {0, 0, 1, 1}}})
    {
        float uv[4];
        RegionUVOffsetAndScaleGLES(c.width, c.height, c.x, c.y, c.w, c.h, uv);
        for (int k = 0; k < 4; ++k)
            EXPECT_FLOAT_EQ(uv[k], c.expected[k]) << c.width << "x" << c.height << " component " << k;
    }
}

TEST_P(DeviceStateGLESTest, ARegionBlitDrawsTheSourceRectangleAndRestoresViewportAndScissor)
{
    const TextureID texture = quadrantTexture();
    ASSERT_TRUE(blit.Create(device->Layer(), 1, 0));
    for (bool scissorOn : {false, true})
    {
        SCOPED_TRACE(scissorOn ? "scissor on" : "scissor off");
        renderTarget();
        const RectInt viewport{2, 3, 20, 21}, scissor{1, 1, 5, 5};
        device->SetViewport(viewport);
        if (scissorOn)
            device->SetScissorRect(scissor);
        else
            device->DisableScissor();
        // The top-right quadrant (white) into a 16 x 16 square at (8, 8), the
        // bottom-right one (green) into the 4 x 4 square at (26, 2).
        blit.BlitRegion(*device, 4, 4, texture, 2, 2, 2, 2, 8, 8, 16, 16);
        blit.BlitRegion(*device, 4, 4, texture, 2, 0, 2, 2, 26, 2, 4, 4);
        EXPECT_EQ(device->GetViewport(), viewport);
        EXPECT_EQ(device->IsScissorEnabled(), scissorOn);
        if (scissorOn)
        {
            EXPECT_EQ(device->GetScissorRect(), scissor);
        }

        const std::vector<uint8_t> pixels = readTarget();
        EXPECT_EQ(pixelAt(pixels, 8, 8), quadrantColour(1, 1));
        EXPECT_EQ(pixelAt(pixels, 23, 23), quadrantColour(1, 1));
        EXPECT_EQ(pixelAt(pixels, 26, 2), quadrantColour(1, 0));
        EXPECT_EQ(pixelAt(pixels, 29, 5), quadrantColour(1, 0));
        for (auto [x, y] : {std::pair{7, 8}, std::pair{24, 24}, std::pair{25, 2}, std::pair{2, 3}})
            EXPECT_EQ(pixelAt(pixels, x, y), (StatePixel{0, 0, 0, 255})) << x << "," << y;
        device->SetRenderTargets(device->CurrentFramebuffer().BackBufferSetup());
        device->DestroyRenderSurface(target);
        target = RenderSurfaceHandle();
    }
    // The blit leaves its program and the texture on unit 0 in the device's record.
    EXPECT_EQ(device->Layer().CurrentProgram(), blit.Program());
    EXPECT_EQ(device->TextureUnits().names[0], device->FindTexture(texture)->name);
}

INSTANTIATE_TEST_SUITE_P(Levels, DeviceStateGLESTest, ::testing::Values(2, 3),
                         [](const ::testing::TestParamInfo<int>& info) { return info.param == 2 ? "ES30" : "ES31"; });
