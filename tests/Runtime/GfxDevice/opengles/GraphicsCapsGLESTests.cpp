// Capability detection: on the real llvmpipe contexts for what this driver
// reports, and on the recording table for the other drivers' strings,
// versions and extensions and the workarounds they switch on.
#include "Runtime/GfxDevice/opengles/GraphicsCapsGLES.h"
#include "Runtime/GfxDevice/opengles/TextureFormatsGLES.h"
#include "tests/Runtime/GfxDevice/opengles/RecordingGLES.h"

#include "Runtime/Core/CommandLine/CommandLine.h"
#include "platform/gles/EAGLContext.h"
#include "tests/support/Log/LogCapture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace
{

// Runs with one extra command-line switch; the arguments are kept, not
// copied, so they live in the object.
class CapsCommandLine
{
public:
    // A null option gives an argument count of 1, so the null second entry of argv_ lies outside
    // what the parser is told to read.
    explicit CapsCommandLine(const char* option) : argv_{"kovex_gfxdevice_gles_tests", option}
    {
        ParseCommandLine(option ? 2 : 1, argv_);
    }
    ~CapsCommandLine()
    {
        // Static storage, because the parser keeps the pointers: argv_ dies with the object, so
        // the plain command line must outlive it. Parsing it again also ends the effect of the
        // switch for later tests.
        static const char* const plain[] = {"kovex_gfxdevice_gles_tests"};
        ParseCommandLine(1, plain);
    }

private:
    const char* argv_[2];
};

// Runs detection against a scripted driver description instead of a real context. The result lands
// in the process-wide caps, so these are reset before and after each test to keep one driver's
// flags from leaking into the next test.
class GraphicsCapsGLESTest : public ::testing::Test
{
protected:
    void SetUp() override { GetGraphicsCaps() = GraphicsCaps(); }
    void TearDown() override { GetGraphicsCaps() = GraphicsCaps(); }

    // Detection on the recording table with the driver at the level.
    const GraphicsCaps& Detect(const FakeDriverGLES& driver, int level, const char* option = nullptr)
    {
        // Lives only for this call, so the switch is in force during detection and is gone again
        // when Detect returns.
        CapsCommandLine commandLine(option);
        // A new table and layer for each detection, so call counts taken afterwards cover the
        // latest detection only.
        recording_ = std::make_unique<RecordingGLES>(driver);
        layer_ = std::make_unique<CallLayerGLES>();
        level_ = level;
        // level_ goes in as the requested level and comes back as the level settled on; a request
        // of 13 on a 3.3 context leaves 7 here.
        recording_->InitLayer(*layer_, level_);
        // This refers to the global caps, not to a snapshot: the next Detect overwrites what an
        // earlier returned reference shows. Finish checking one result before asking for another,
        // or copy it.
        return GetGraphicsCaps();
    }

    // Starts from the ES 3 description and replaces just the version string and the extensions.
    // The integer limits stay those of ES3() unless a test sets them.
    static FakeDriverGLES ES2(std::vector<std::string> extensions)
    {
        FakeDriverGLES d = FakeDriverGLES::ES3();
        d.version = "OpenGL ES 2.0 Fake 1.0";
        d.extensions = std::move(extensions);
        return d;
    }

    std::unique_ptr<RecordingGLES> recording_;
    std::unique_ptr<CallLayerGLES> layer_;
    int level_ = 0;
};

// Both ends of the range are included. With value false it demands that none of the formats is
// supported, which is stricter than negating a check for true: that would pass with a single
// format missing.
bool allOf(const GraphicsCaps& caps, int first, int last, bool value)
{
    for (int format = first; format <= last; ++format)
        if (caps.supportsTextureFormat[format] != value)
            return false;
    return true;
}

// What llvmpipe reports, on both levels, with the report printed.
class GraphicsCapsLlvmpipeTest : public ::testing::TestWithParam<EAGLRenderingAPI>
{
protected:
    void SetUp() override { GetGraphicsCaps() = GraphicsCaps(); }
    void TearDown() override
    {
        // Unbinds the context before the fixture releases its own reference to it, so no test
        // leaves a current context behind for the next one.
        EAGLContext::setCurrentContext(nullptr);
        GetGraphicsCaps() = GraphicsCaps();
    }
    bool es2() const { return GetParam() == kEAGLRenderingAPIOpenGLES2; }
    const GraphicsCaps& Detect(CallLayerGLES& layer)
    {
        context_ = EAGLContext::initWithAPI(GetParam());
        // EXPECT rather than ASSERT, since the fatal form returns without a value and cannot be
        // used in a function that returns one.
        EXPECT_TRUE(context_);
        EXPECT_TRUE(EAGLContext::setCurrentContext(context_));
        int level = es2() ? 1 : 2;
        layer.Init(context_.get(), level);
        // Init must leave the requested level as it was: this driver is able to serve both levels
        // without being lowered.
        EXPECT_EQ(level, es2() ? 1 : 2);
        return GetGraphicsCaps();
    }
    // Held by the fixture so that the context outlives Detect; the tests go on making GL calls
    // through the layer afterwards.
    std::shared_ptr<EAGLContext> context_;
};

TEST_P(GraphicsCapsLlvmpipeTest, ReportsWhatTheDriverOffers)
{
    LogCapture log(LogCapture::kPlainLinesAsMessages);
    CallLayerGLES layer;
    const GraphicsCaps& caps = Detect(layer);
    const GraphicsCapsGLES& gles = caps.gles;
    // The GLES part is reached through a pointer into the global caps, so there is no second copy
    // that could go out of step.
    EXPECT_EQ(GetGraphicsCapsGLES(), &gles);
    EXPECT_EQ(log.Count("Renderer: llvmpipe"), 1u);
    EXPECT_EQ(log.Count("GLES:     3"), 1u);
    // The extension list, one name a line.
    EXPECT_GE(log.Count("GL_EXT_texture_compression_s3tc"), 1u);

    EXPECT_EQ(gles.glLevel, es2() ? 1 : 2);
    // Level and version are separate facts. The level follows the API that was asked for, while
    // this number is parsed from the driver's string, which names ES 3 even on the ES 2.0 context.
    EXPECT_EQ(gles.esMajorVersion, 3);
    // rfind with position 0 can match only at the very start, so this is a prefix test.
    EXPECT_EQ(caps.driverVersionDetail.rfind("Mesa ", 0), 0u) << caps.driverVersionDetail;
    // The string already begins with "OpenGL", so no prefix is put in front of it; the version
    // string test below shows the case where one is added.
    EXPECT_EQ(caps.fixedVersionString, caps.driverVersionString);
    EXPECT_EQ(caps.shaderCaps, es2() ? 30 : 40);
    EXPECT_STREQ(caps.shaderVariantNames[0], es2() ? "gles " : "gles3 ");
    EXPECT_EQ(caps.isES2, es2());
    EXPECT_TRUE(caps.isGLES);
    // Every OpenGL ES blends with the source colour, separate alpha and
    // subtraction; none with the logical operations.
    EXPECT_TRUE(caps.hasBlendOwnColorFactors);
    EXPECT_TRUE(caps.hasSeparateAlphaBlend);
    EXPECT_TRUE(caps.hasBlendSubtract);
    EXPECT_FALSE(caps.hasBlendLogicOps);
    // No family of its own; the PowerVR workarounds apply everywhere.
    for (bool family :
         {gles.isMali, gles.isAdreno, gles.isTegra, gles.isIntel, gles.isAMD, gles.isVivante, gles.isNVIDIA})
        EXPECT_FALSE(family);
    EXPECT_TRUE(gles.isPowerVR);
    EXPECT_TRUE(gles.isPowerVROrMali);
    EXPECT_GT(gles.maxVertexAttributes, 0);
    // Detection caps the attribute count at 11 whatever the driver offers, and the texture units
    // below at 32.
    EXPECT_LE(gles.maxVertexAttributes, 11);
    EXPECT_GT(caps.maxTexUnits, 0);
    EXPECT_LE(caps.maxTexUnits, 32);
    EXPECT_GE(caps.maxTextureSize, 2048);
    EXPECT_TRUE(caps.hasAnisoFilter);
    EXPECT_EQ(caps.hasSparseTextures, 0);
    EXPECT_EQ(caps.hasTransformFeedback, !es2());
    EXPECT_EQ(gles.hasFramebufferBlit, !es2());
    EXPECT_EQ(gles.hasTextureStorage, !es2());
    EXPECT_FALSE(gles.hasBlitScaled);

    // Natively sampled compressed families; PVRTC and ATC are not offered.
    EXPECT_TRUE(allOf(caps, 10, 12, true));
    EXPECT_TRUE(allOf(caps, 48, 59, true));
    // Follows the level: the same driver must offer 41 to 47 on ES 3 and hide them on ES 2.0.
    EXPECT_TRUE(allOf(caps, 41, 47, !es2()));
    EXPECT_TRUE(caps.supportsTextureFormat[34]);
    // 30 to 33 are the PVRTC formats and 35 to 36 the ATC ones; the extension cases further down
    // switch the same ranges on.
    EXPECT_TRUE(allOf(caps, 30, 33, false));
    EXPECT_TRUE(allOf(caps, 35, 36, false));

    // Render-texture formats, probed on the context.
    for (int format : {0, 4, 5, 6})
        EXPECT_TRUE(caps.supportsRenderTextureFormat[format]) << format;
    // Integer targets need ES 3; the half and the one- and two-channel
    // float ones this driver renders on both levels, four float channels
    // (unsized on ES 2.0) only on ES 3.
    for (int format : {8, 11, 17, 18, 19})
        EXPECT_EQ(caps.supportsRenderTextureFormat[format], !es2()) << format;
    for (int format : {2, 12, 13, 14, 15})
        EXPECT_TRUE(caps.supportsRenderTextureFormat[format]) << format;
    EXPECT_FALSE(caps.supportsRenderTextureFormat[10]);
    EXPECT_FALSE(caps.supportsRenderTextureFormat[21]);
    // The probes leave no framebuffer or texture bound.
    EXPECT_EQ(layer.CurrentFramebuffer(0), 0u);

    // Sample counts per format come from the ES 3 driver; each one it names
    // makes a renderbuffer. ES 2 cannot ask and keeps the defaults.
    const int32_t* masks = caps.sampleCountMasks;
    if (es2())
    {
        // Minus one has every bit set, so the default mask rules out no sample count.
        EXPECT_EQ(masks[0], -1);
        return;
    }
    // Bit n of a mask stands for n samples: 0x12 is 2 + 16, that is bits 1 and 4.
    EXPECT_EQ(masks[0] & 0x12, 0x12) << "one and four samples on 8-bit colour";
    // The value 2 is bit 1 alone. Format 10 is also the one expected above to be unsupported as a
    // render texture.
    EXPECT_EQ(masks[10], 2) << "a format the device cannot render takes one sample only";
    EXPECT_EQ(masks[2 * kRenderTextureFormatCount], -1) << "no depth buffer limits nothing";
    // Bit 1 must be set in each entry, so a fallback to one sample is possible for any format.
    for (int i = 0; i < kSampleCountMaskCount; ++i)
        EXPECT_TRUE(masks[i] & 2) << i;
    // Tries the reported counts on the real driver. The count starts at 2 because one sample needs
    // no multisampling, and ends at 30 because shifting 1 by 31 would run into the sign bit of an
    // int.
    for (int format : {0, 2, 11})
        for (int samples = 2; samples <= 30; ++samples)
        {
            if (!(masks[format] & (1 << samples)))
                continue;
            GLuint buffer = 0;
            layer.gl.glGenRenderbuffers(1, &buffer);
            layer.gl.glBindRenderbuffer(GL_RENDERBUFFER, buffer);
            layer.gl.glRenderbufferStorageMultisample(
                GL_RENDERBUFFER, samples, layer.FormatRow(RenderTextureFormatRowGLES(format, false)).internalFormat, 8,
                8);
            // Reading the error also clears it, so a count that is refused is reported for its own
            // format and does not spoil the next round. The cast gives both sides of the
            // comparison the same type.
            EXPECT_EQ(layer.gl.glGetError(), GLenum(GL_NO_ERROR)) << format << " " << samples;
            // Deleting a renderbuffer that is bound also resets the binding to zero, so nothing
            // stays bound after the loop.
            layer.gl.glDeleteRenderbuffers(1, &buffer);
        }
}

// Clamped, the ES 2.0 context hides the compressed families and the
// extensions of the clamped rows it lists.
// The clamped rows that llvmpipe lists are ES 2.0 ones.
class GraphicsCapsLlvmpipeES2Test : public GraphicsCapsLlvmpipeTest
{
};

TEST_P(GraphicsCapsLlvmpipeES2Test, ForceClampedHidesTheClampedExtensions)
{
    CallLayerGLES open;
    // A copy on purpose: Detect returns a reference to the global caps, which the second detection
    // below overwrites.
    const GraphicsCaps unclamped = Detect(open);
    // These two must hold first. If the driver did not offer the features unclamped, finding them
    // absent later would say nothing about the switch.
    ASSERT_TRUE(allOf(unclamped, 10, 12, true));
    ASSERT_TRUE(unclamped.hasAnisoFilter);
    // Declared after the first detection so that only the second one sees the switch.
    CapsCommandLine commandLine("-force-clamped");
    CallLayerGLES clampedLayer;
    const GraphicsCaps& caps = Detect(clampedLayer);
    EXPECT_TRUE(caps.gles.clamped);
    EXPECT_TRUE(allOf(caps, 10, 12, false));
    // The range also takes in format 34, the ETC1 one, which lies between the PVRTC and ATC
    // formats.
    EXPECT_TRUE(allOf(caps, 30, 36, false));
    EXPECT_TRUE(allOf(caps, 48, 59, false));
    EXPECT_FALSE(caps.hasMultisampledRenderToTexture);
    EXPECT_EQ(caps.maxAnisoLevel, 1);
    EXPECT_FALSE(caps.hasS3TC);
}

// Tests of the base suite are not inherited by the derived one, so this runs just the clamping
// test, and only for ES 2.0.
INSTANTIATE_TEST_SUITE_P(ES2, GraphicsCapsLlvmpipeES2Test, ::testing::Values(kEAGLRenderingAPIOpenGLES2),
                         [](const auto&) { return "ES2"; });

INSTANTIATE_TEST_SUITE_P(Levels, GraphicsCapsLlvmpipeTest,
                         ::testing::Values(kEAGLRenderingAPIOpenGLES2, kEAGLRenderingAPIOpenGLES3),
                         [](const auto& info) { return info.param == kEAGLRenderingAPIOpenGLES2 ? "ES2" : "ES3"; });

TEST_F(GraphicsCapsGLESTest, GLLevelFollowsTheContextVersion)
{
    struct Case
    {
        int requested, major, minor, level, shaderCaps;
    };
    // The requested level is an upper limit that the context version can lower: 13 on 3.3 becomes
    // 7 and 13 on 4.1 becomes 9, while 8 on 4.5 stays 8. Version 5.0 keeps 13, so a minor version
    // of zero must not pull down a higher major one. The shader number follows the final level,
    // not the context: 8 on 4.5 gives 40, 13 on 4.5 gives 50.
    const Case cases[] = {
        {13, 3, 3, 7, 40}, {13, 4, 1, 9, 41}, {13, 3, 2, 6, 40}, {13, 4, 5, 13, 50},
        {8, 4, 5, 8, 40},  {2, 3, 2, 2, 40},  {3, 3, 1, 3, 50},  {13, 5, 0, 13, 50},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.requested) + " on " + std::to_string(c.major) + "." + std::to_string(c.minor));
        FakeDriverGLES d = FakeDriverGLES::ES3();
        // Requests above 5 are for desktop GL, whose version string has no "OpenGL ES" in front.
        d.version = c.requested > 5 ? "4.5.0 Fake" : "OpenGL ES 3.2 Fake";
        d.integers[GL_MAJOR_VERSION] = c.major;
        d.integers[GL_MINOR_VERSION] = c.minor;
        const GraphicsCaps& caps = Detect(d, c.requested);
        // The level is kept in three places, the caller's variable, the caps and the layer, and
        // they have to agree after it has been lowered.
        EXPECT_EQ(level_, c.level);
        EXPECT_EQ(caps.gles.glLevel, c.level);
        EXPECT_EQ(layer_->Level(), c.level);
        EXPECT_EQ(caps.shaderCaps, c.shaderCaps);
        // Level 6 is the first with desktop shader names; below it the ES 3 ones are used.
        EXPECT_STREQ(caps.shaderVariantNames[0], c.level >= 6 ? "glcore " : "gles3 ");
    }
    // ES 2.0 asks the context for no version.
    Detect(ES2({}), 1);
    EXPECT_EQ(level_, 1);
    EXPECT_EQ(GetGraphicsCaps().gles.majorVersion, 2);
    EXPECT_EQ(GetGraphicsCaps().gles.minorVersion, 0);
    // ES 2.0 does not know GL_MAJOR_VERSION and would raise an error, so 2.0 has to be filled in
    // without a query.
    for (const RecordedCallGLES& call : recording_->Of("glGetIntegerv"))
        EXPECT_NE(call.args[0], GL_MAJOR_VERSION);
}

TEST_F(GraphicsCapsGLESTest, VersionStringGivesTheESVersionAndDriverText)
{
    struct Case
    {
        const char* version;
        int esMajor;
        const char* detail;
        const char* fixed;
    };
    // The number after "OpenGL ES" gives the major version and the rest, with leading spaces
    // skipped, the detail. In the second row the version is 2 and the detail "build 1.9"; the
    // later 1.9 is not taken for a version. "OpenGL ES-CM" does not match, so it gives 0 and
    // "n/a". A string that does not start with "OpenGL" gets that word in front in the fixed text.
    const Case cases[] = {
        {"OpenGL ES 3.0 V@415.0 (GIT@abc, I55) Build 12", 3, "V@415.0 (GIT@abc, I55) Build 12",
         "OpenGL ES 3.0 V@415.0 (GIT@abc, I55) Build 12"},
        {"OpenGL ES  2.0   build 1.9", 2, "build 1.9", "OpenGL ES  2.0   build 1.9"},
        {"OpenGL ES 3.1", 3, "n/a", "OpenGL ES 3.1"},
        {"4.5.0 NVIDIA 470.82", 0, "n/a", "OpenGL 4.5.0 NVIDIA 470.82"},
        {"OpenGL ES-CM 1.1 Old", 0, "n/a", "OpenGL ES-CM 1.1 Old"},
        {"", 0, "n/a", "OpenGL "},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.version);
        FakeDriverGLES d = FakeDriverGLES::ES3();
        d.version = c.version;
        // The level stays at 2 even for the desktop strings, so only the parsing differs between
        // the rows.
        const GraphicsCaps& caps = Detect(d, 2);
        EXPECT_EQ(caps.gles.esMajorVersion, c.esMajor);
        EXPECT_EQ(caps.driverVersionDetail, c.detail);
        EXPECT_EQ(caps.fixedVersionString, c.fixed);
        // The raw string is kept unchanged; only the fixed one may gain a prefix.
        EXPECT_EQ(caps.driverVersionString, c.version);
    }
}

// Families from the strings, and the workarounds they switch on.
TEST_F(GraphicsCapsGLESTest, DriverFamiliesSwitchOnTheirWorkarounds)
{
    // Each row pairs the strings with its own check, because each family switches on different
    // flags. The level matters too, since some workarounds depend on it.
    struct Case
    {
        const char* renderer;
        const char* vendor;
        int level;
        std::function<void(const GraphicsCaps&)> check;
    };
    const Case cases[] = {
        {"Mali-G78 MC14", "ARM", 2,
         [](const GraphicsCaps& c)
         {
             EXPECT_TRUE(c.gles.isMali);
             EXPECT_TRUE(c.gles.isMaliCopy);
         }},
        {"Adreno (TM) 640", "Qualcomm", 2,
         [](const GraphicsCaps& c)
         {
             EXPECT_TRUE(c.gles.isAdreno);
             EXPECT_TRUE(c.gles.isAdrenoCopy);
             // Support and use are separate flags: the driver has uniform buffers, but on this
             // family the back end leaves them alone.
             EXPECT_TRUE(c.gles.hasUniformBuffers);
             EXPECT_FALSE(c.gles.useUniformBuffers);
         }},
        // Both names in one string: one family.
        {"AMD Radeon (TM) ATI Mobility", "AMD", 2,
         [](const GraphicsCaps& c)
         {
             EXPECT_TRUE(c.gles.isAMD);
             // The family alone is not enough for this flag; the next row sets it at level 13.
             EXPECT_FALSE(c.gles.amdGL45);
             // llvmpipe offers these formats at level 2, but on this family they must be off.
             EXPECT_TRUE(allOf(c, 41, 47, false));
             EXPECT_FALSE(c.supportsTextureFormat[34]);
         }},
        {"AMD Radeon Pro", "ATI Technologies Inc.", 13,
         [](const GraphicsCaps& c)
         {
             EXPECT_TRUE(c.gles.amdGL45);
             EXPECT_TRUE(c.gles.desktopNeedsES2Emulation);
         }},
        {"Intel(R) UHD Graphics 630", "Intel", 13,
         [](const GraphicsCaps& c)
         {
             EXPECT_TRUE(c.gles.isIntel);
             EXPECT_TRUE(c.gles.desktopNeedsES2Emulation);
             // Compare the NVIDIA row at the same level 13, where this flag is expected to be on.
             EXPECT_FALSE(c.gles.hasImplementationColorRead);
             EXPECT_TRUE(c.gles.isDesktopCopy);
         }},
        // NVIDIA is found in the vendor string only.
        {"NVIDIA GeForce GTX 1080", "Fake Vendor", 13, [](const GraphicsCaps& c) { EXPECT_FALSE(c.gles.isNVIDIA); }},
        {"GeForce GTX 1080", "NVIDIA Corporation", 13,
         [](const GraphicsCaps& c)
         {
             EXPECT_TRUE(c.gles.isNVIDIA);
             EXPECT_TRUE(c.gles.hasImplementationColorRead);
         }},
        {"NVIDIA Tegra 3", "NVIDIA Corporation", 1,
         [](const GraphicsCaps& c)
         {
             EXPECT_TRUE(c.gles.isTegra);
             // At level 1 this is on for the Tegra and Adreno rows and off for the Vivante one.
             EXPECT_TRUE(c.gles.useHighpDefaultPrecision);
         }},
        {"Vivante GC7000", "Vivante Corporation", 1,
         [](const GraphicsCaps& c)
         {
             EXPECT_TRUE(c.gles.isVivante);
             EXPECT_FALSE(c.gles.useHighpDefaultPrecision);
         }},
        // Depth cube maps on this family on ES 2.0 need their extension.
        {"Adreno (TM) 320", "Qualcomm", 1,
         [](const GraphicsCaps& c)
         {
             EXPECT_FALSE(c.hasDepthCubeTextures);
             EXPECT_TRUE(c.gles.useHighpDefaultPrecision);
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.renderer);
        // With an empty extension list, what the level 1 rows find switched on cannot come from an
        // extension.
        FakeDriverGLES d = c.level == 1 ? ES2({}) : FakeDriverGLES::ES3();
        d.renderer = c.renderer;
        d.vendor = c.vendor;
        // Desktop rows need a 4.5 context as well as the request, because detection lowers the
        // level to what the context version allows and the checks for level 13 would not be met.
        if (c.level == 13)
        {
            d.version = "4.5.0 Fake";
            d.integers[GL_MAJOR_VERSION] = 4;
            d.integers[GL_MINOR_VERSION] = 5;
        }
        const GraphicsCaps& caps = Detect(d, c.level);
        // Both flags are set for each row, Mali and Adreno included, so they cannot be used to
        // tell which family a device belongs to.
        EXPECT_TRUE(caps.gles.isPowerVR);
        EXPECT_TRUE(caps.gles.isPowerVROrMali);
        c.check(caps);
    }
}

// On the Mali family buffers are bound at their own target; elsewhere at
// the generic upload target (copy write).
TEST_F(GraphicsCapsGLESTest, MaliBindsBuffersAtTheirOwnTarget)
{
    for (const char* renderer : {"Mali-T880", "PowerVR Rogue GE8320"})
    {
        SCOPED_TRACE(renderer);
        FakeDriverGLES d = FakeDriverGLES::ES3();
        d.renderer = renderer;
        Detect(d, 2);
        // Drops the calls made during detection, so that the one bind counted below belongs to
        // CreateBuffer.
        recording_->Clear();
        GLuint name = layer_->CreateBuffer(0, 64, nullptr, GL_STATIC_DRAW);
        const auto binds = recording_->Of("glBindBuffer");
        ASSERT_EQ(binds.size(), 1u);
        const bool mali = std::string(renderer).find("Mali") == 0;
        // The element array binding is part of the vertex array state, whereas binding at the copy
        // write target leaves that state alone.
        EXPECT_EQ(binds[0].args[0], mali ? GL_ELEMENT_ARRAY_BUFFER : GL_COPY_WRITE_BUFFER);
        EXPECT_EQ(binds[0].args[1], name);
    }
}

TEST_F(GraphicsCapsGLESTest, LimitsAreClampedToWhatTheBackEndKeeps)
{
    struct Case
    {
        GLenum name;
        GLint reported;
        // Returns an int for every limit, so flags such as hasVertexTextures can share the table
        // and compare as 0 or 1.
        std::function<int(const GraphicsCaps&)> field;
        int expected;
    };
    // Most rows test an upper limit: 16 attributes become 11, but 8 stay 8. Colour attachments are
    // held at both ends, so 0 becomes 1 and 16 becomes 8.
    const Case cases[] = {
        {GL_MAX_VERTEX_ATTRIBS, 16, [](const GraphicsCaps& c) { return c.gles.maxVertexAttributes; }, 11},
        {GL_MAX_VERTEX_ATTRIBS, 8, [](const GraphicsCaps& c) { return c.gles.maxVertexAttributes; }, 8},
        {GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS, 96, [](const GraphicsCaps& c) { return c.maxTexUnits; }, 32},
        {GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS, 96, [](const GraphicsCaps& c) { return c.maxTexImageUnits; }, 32},
        {GL_MAX_COLOR_ATTACHMENTS, 0, [](const GraphicsCaps& c) { return c.maxMRTs; }, 1},
        {GL_MAX_COLOR_ATTACHMENTS, 16, [](const GraphicsCaps& c) { return c.maxMRTs; }, 8},
        {GL_MAX_UNIFORM_BUFFER_BINDINGS, 90, [](const GraphicsCaps& c) { return c.gles.maxUniformBufferBindings; }, 64},
        {GL_MAX_VERTEX_TEXTURE_IMAGE_UNITS, 0, [](const GraphicsCaps& c) { return c.gles.hasVertexTextures; }, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.name) + " = " + std::to_string(c.reported));
        FakeDriverGLES d = FakeDriverGLES::ES3();
        d.integers[c.name] = c.reported;
        EXPECT_EQ(c.field(Detect(d, 2)), c.expected);
    }
    // ES 3.1 has compute: its binding counts are read and clamped.
    FakeDriverGLES d = FakeDriverGLES::ES3();
    // Both counts lie above what is kept: 96 storage bindings are cut to 24 and 9 atomic counter
    // bindings to 8.
    d.integers[GL_MAX_SHADER_STORAGE_BUFFER_BINDINGS] = 96;
    d.integers[GL_MAX_ATOMIC_COUNTER_BUFFER_BINDINGS] = 9;
    const GraphicsCaps& caps = Detect(d, 3);
    EXPECT_TRUE(caps.hasComputeShaders);
    EXPECT_EQ(caps.gles.maxStorageBufferBindings, 24);
    EXPECT_EQ(caps.gles.maxAtomicCounterBufferBindings, 8);
    for (int format : {0, 2, 11, 14, 17, 19})
        EXPECT_TRUE(caps.computeRenderTextureFormats[format]) << format;
    // Format 8 can be rendered to on ES 3, yet it is not among the compute formats.
    EXPECT_FALSE(caps.computeRenderTextureFormats[8]);
    // ES 2.0 counts uniform vectors.
    FakeDriverGLES es2 = ES2({});
    es2.integers[GL_MAX_VERTEX_UNIFORM_VECTORS] = 128;
    // A vector has four components, so 128 vectors are stored as 512. This detection also
    // overwrites what caps refers to, so the checks on it have to come first.
    EXPECT_EQ(Detect(es2, 1).gles.maxVertexUniformComponents, 512);
}

// Extensions the machine's driver does not list, on ES 2.0, and what
// "force-clamped" leaves of them.
TEST_F(GraphicsCapsGLESTest, ExtensionsMesaLacksTurnOnTheirFeatures)
{
    struct Case
    {
        const char* what;
        std::vector<std::string> extensions;
        const char* version;
        // The first check runs on a plain detection, the second on the same driver with the switch
        // given.
        std::function<void(const GraphicsCaps&)> open, clamped;
    };
    const char* es2 = "OpenGL ES 2.0 Fake";
    const Case cases[] = {
        {"PVRTC",
         {"GL_IMG_texture_compression_pvrtc"},
         es2,
         [](const GraphicsCaps& c) { EXPECT_TRUE(allOf(c, 30, 33, true)); },
         [](const GraphicsCaps& c) { EXPECT_TRUE(allOf(c, 30, 33, false)); }},
        {"ATC",
         {"GL_AMD_compressed_ATC_texture"},
         es2,
         [](const GraphicsCaps& c) { EXPECT_TRUE(allOf(c, 35, 36, true)); },
         [](const GraphicsCaps& c) { EXPECT_TRUE(allOf(c, 35, 36, false)); }},
        {"ETC1",
         {"GL_OES_compressed_ETC1_RGB8_texture"},
         es2,
         [](const GraphicsCaps& c)
         {
             EXPECT_TRUE(c.supportsTextureFormat[34]);
             // The ETC1 extension brings format 34 alone; 41 to 47 must not come along with it.
             EXPECT_TRUE(allOf(c, 41, 47, false));
         },
         [](const GraphicsCaps& c) { EXPECT_FALSE(c.supportsTextureFormat[34]); }},
        {"BGRA uploads",
         {"GL_EXT_texture_format_BGRA8888"},
         es2,
         [](const GraphicsCaps& c)
         {
             // The clamped check expects the same value: BGRA uploads are not among the things the
             // switch hides.
             EXPECT_EQ(c.gles.bgraSupport, 1);
             EXPECT_TRUE(c.supportsTextureFormat[14]);
         },
         [](const GraphicsCaps& c) { EXPECT_EQ(c.gles.bgraSupport, 1); }},
        {"texture storage on an ES 2 driver",
         {"GL_EXT_texture_storage"},
         es2,
         [](const GraphicsCaps& c) { EXPECT_FALSE(c.gles.hasTextureStorage); },
         [](const GraphicsCaps& c) { EXPECT_FALSE(c.gles.hasTextureStorage); }},
        {"texture storage on an ES 3 driver",
         {"GL_EXT_texture_storage"},
         "OpenGL ES 3.0 Fake",
         [](const GraphicsCaps& c)
         {
             // At level 1 the storage extension counts only together with an ES 3 driver, as here,
             // or with the max level extension, as in the next row. The row before has neither, so
             // storage stays off there.
             EXPECT_TRUE(c.gles.hasTextureStorage);
             EXPECT_TRUE(c.gles.hasES2TextureStorage);
         },
         [](const GraphicsCaps& c) { EXPECT_FALSE(c.gles.hasTextureStorage); }},
        {"texture storage with max level",
         {"GL_EXT_texture_storage", "GL_APPLE_texture_max_level"},
         es2,
         [](const GraphicsCaps& c)
         {
             EXPECT_TRUE(c.gles.hasTextureStorage);
             // The max level feature survives clamping, unlike most of the features in this table.
             EXPECT_TRUE(c.hasMipMaxLevel);
         },
         [](const GraphicsCaps& c) { EXPECT_TRUE(c.hasMipMaxLevel); }},
        {"multisampled render to texture",
         {"GL_IMG_multisampled_render_to_texture"},
         es2,
         [](const GraphicsCaps& c)
         {
             EXPECT_TRUE(c.hasMultisampledRenderToTexture);
             EXPECT_TRUE(c.hasMultiSample);
             EXPECT_EQ(c.gles.maxSamples, 8); // the IMG limit, not GL_MAX_SAMPLES
         },
         [](const GraphicsCaps& c)
         {
             // With the extension hidden there is no multisampling left, and the sample limit
             // falls back to 1 instead of the reported 8.
             EXPECT_FALSE(c.hasMultiSample);
             EXPECT_EQ(c.gles.maxSamples, 1);
         }},
        {"framebuffer blit",
         {"GL_NV_framebuffer_blit", "GL_NV_read_buffer", "GL_NV_framebuffer_multisample"},
         es2,
         [](const GraphicsCaps& c)
         {
             EXPECT_TRUE(c.gles.hasFramebufferBlit);
             EXPECT_TRUE(c.hasMultiSample);
             // The 8 set for the IMG limit in the loop below must not be picked up by this route.
             EXPECT_EQ(c.gles.maxSamples, 4);
         },
         [](const GraphicsCaps& c) { EXPECT_FALSE(c.gles.hasFramebufferBlit); }},
        {"draw buffers without colour attachments",
         {"GL_NV_draw_buffers"},
         es2,
         [](const GraphicsCaps& c) { EXPECT_FALSE(c.gles.hasMRT); },
         [](const GraphicsCaps& c) { EXPECT_FALSE(c.gles.hasMRT); }},
        {"draw buffers",
         {"GL_NV_draw_buffers", "GL_NV_fbo_color_attachments"},
         es2,
         [](const GraphicsCaps& c)
         {
             // Needs both extensions: the row before lists draw buffers alone and gets no multiple
             // targets. The pair is still honoured when clamped.
             EXPECT_TRUE(c.gles.hasMRT);
             EXPECT_EQ(c.maxMRTs, 4);
         },
         [](const GraphicsCaps& c) { EXPECT_TRUE(c.gles.hasMRT); }},
        {"sparse textures",
         {"GL_EXT_sparse_texture"},
         es2,
         [](const GraphicsCaps& c) { EXPECT_EQ(c.hasSparseTextures, 1); },
         [](const GraphicsCaps& c) { EXPECT_EQ(c.hasSparseTextures, 0); }},
        {"float textures",
         {"GL_OES_texture_float", "GL_EXT_texture_rg"},
         es2,
         [](const GraphicsCaps& c)
         {
             EXPECT_TRUE(allOf(c, 18, 20, true));
             // The float extension must not bring in 15 to 17, even though the list also names the
             // two-channel extension.
             EXPECT_TRUE(allOf(c, 15, 17, false));
         },
         [](const GraphicsCaps& c) { EXPECT_TRUE(allOf(c, 18, 20, false)); }},
        {"advanced blending",
         {"GL_KHR_blend_equation_advanced", "GL_KHR_blend_equation_advanced_coherent"},
         es2,
         [](const GraphicsCaps& c)
         {
             EXPECT_TRUE(c.hasAdvancedBlend);
             EXPECT_TRUE(c.hasAdvancedBlendCoherent);
         },
         [](const GraphicsCaps& c)
         {
             EXPECT_FALSE(c.hasAdvancedBlend);
             EXPECT_FALSE(c.hasAdvancedBlendCoherent);
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        FakeDriverGLES d = ES2(c.extensions);
        // Replaces the string set by ES2(), since one row describes an ES 3 driver. The requested
        // level stays 1 for it too.
        d.version = c.version;
        // Set for each row, so a row that does not use the IMG extension also shows that this
        // limit is ignored.
        d.integers[GL_MAX_SAMPLES_IMG] = 8;
        c.open(Detect(d, 1));
        // Adds to the trace above, so a failure in the second check names both the row and the
        // clamped run.
        SCOPED_TRACE("clamped");
        c.clamped(Detect(d, 1, "-force-clamped"));
    }
}

TEST_F(GraphicsCapsGLESTest, EmptyExtensionListIsReportedAsAFailure)
{
    LogCapture log(LogCapture::kPlainLinesAsMessages);
    Detect(ES2({}), 1);
    EXPECT_EQ(log.Count("glGetString(GL_EXTENSIONS) - failure"), 1u);
    EXPECT_EQ(log.Count("Renderer: Fake Renderer"), 1u);
    // Clears the first run's lines, so the zero expected below counts only the second detection.
    log.Clear();
    Detect(ES2({"GL_OES_depth24", "GL_OES_texture_npot"}), 1);
    EXPECT_EQ(log.Count("glGetString(GL_EXTENSIONS) - failure"), 0u);
    EXPECT_EQ(log.Count("GL_OES_depth24"), 1u);
    EXPECT_EQ(GetGraphicsCaps().npot, 2);
    EXPECT_TRUE(GetGraphicsCaps().gles.hasDepth24);
}

TEST_F(GraphicsCapsGLESTest, RenderTextureFormatsAreProbedThroughAFramebuffer)
{
    // Runs once with a driver that accepts each framebuffer and once with one that refuses them,
    // to separate the formats that depend on the probe from those that do not.
    for (GLenum status : {GLenum(GL_FRAMEBUFFER_COMPLETE), GLenum(GL_FRAMEBUFFER_UNSUPPORTED)})
    {
        SCOPED_TRACE(status);
        FakeDriverGLES d = FakeDriverGLES::ES3();
        d.framebufferStatus = status;
        const GraphicsCaps& caps = Detect(d, 2);
        const bool complete = status == GL_FRAMEBUFFER_COMPLETE;
        // Thirteen formats are probed on ES 3, each with its own texture
        // and framebuffer, both deleted again.
        EXPECT_EQ(recording_->Count("glCheckFramebufferStatus"), 13);
        EXPECT_EQ(recording_->Count("glGenTextures"), 13);
        EXPECT_EQ(recording_->Count("glDeleteTextures"), 13);
        EXPECT_EQ(recording_->Count("glDeleteFramebuffers"), 13);
        for (const RecordedCallGLES& attach : recording_->Of("glFramebufferTexture2D"))
        {
            EXPECT_EQ(attach.args[0], GL_FRAMEBUFFER);
            EXPECT_EQ(attach.args[1], GL_COLOR_ATTACHMENT0);
        }
        // These are the thirteen probed formats, so their support must follow the framebuffer
        // status exactly.
        for (int format : {2, 4, 5, 6, 8, 11, 12, 13, 14, 15, 17, 18, 19})
            EXPECT_EQ(caps.supportsRenderTextureFormat[format], complete) << format;
        // Supported even when each probe fails, so these are decided without a framebuffer check.
        for (int format : {0, 1, 3, 16, 7, 9})
            EXPECT_TRUE(caps.supportsRenderTextureFormat[format]) << format;
        EXPECT_FALSE(caps.supportsRenderTextureFormat[10]);
        EXPECT_EQ(layer_->CurrentFramebuffer(0), 0u);
    }
    // ES 2.0 without float or packed formats probes only the 16-bit ones.
    Detect(ES2({}), 1);
    // Detect made a new recording, so the count starts from zero and does not include the thirteen
    // probes of the runs above.
    EXPECT_EQ(recording_->Count("glCheckFramebufferStatus"), 3);
}

} // namespace
