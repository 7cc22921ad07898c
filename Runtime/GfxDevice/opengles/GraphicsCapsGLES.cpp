/*
 * Works out what an OpenGL or OpenGL ES context can do and writes the answers into a GraphicsCaps
 * and the GraphicsCapsGLES inside it. DetectCapsGLES settles the GL level first, since nearly
 * every later answer is a rule on that level, a driver extension or both. Two tables cover the
 * features that fit this pattern, and code below them handles the rest, often reading fields set a
 * few lines earlier, so the order of statements matters. DetectRenderTextureFormatsGLES runs
 * afterwards on the filled caps, trying formats on real framebuffers and collecting sample counts.
 * The "force-clamped" argument holds back many extensions, so that the device behaves much like
 * its bare level.
 */
#include "Runtime/GfxDevice/opengles/GraphicsCapsGLES.h"

#include "Runtime/Core/CommandLine/CommandLine.h"
#include "Runtime/Core/Log/Log.h"
#include "Runtime/GfxDevice/opengles/CallLayerGLES.h"
#include "Runtime/GfxDevice/opengles/TextureFormatsGLES.h"
#include "platform/system/SystemInfo.h"

#include <GLES2/gl2ext.h>

#include <algorithm>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <vector>

namespace
{

// Points into the GraphicsCaps last passed to DetectCapsGLES and owns nothing, so that object must
// outlive every use of the pointer. It is null until the first detection starts.
GraphicsCapsGLES* gPublishedCapsGLES = nullptr;

// Desktop names the ES headers lack.
constexpr GLenum kGLStereo = 0x0C33;
constexpr GLenum kGLMaxVertexUniformComponents = 0x8B4A;
constexpr GLenum kGLMaxTransformFeedbackBuffers = 0x8E70;

// The context's answers, with the clamped rows' extensions held back.
class CapsQuery
{
public:
    // Keeps a reference to the layer, so a query object must not outlive it. The clamp affects
    // Unclamped alone; Ext and Int answer the same either way.
    CapsQuery(const CallLayerGLES& layer, bool clamped) : m_Layer(layer), m_Clamped(clamped) {}

    // Any of the names listed.
    bool Ext(std::initializer_list<const char*> names) const
    {
        // Stops at the first name found. An empty list gives false.
        for (const char* name : names)
            if (m_Layer.QueryExtension(name))
                return true;
        return false;
    }
    // Any of the names, unless clamped.
    bool Unclamped(std::initializer_list<const char*> names) const { return !m_Clamped && Ext(names); }

    GLint Int(GLenum name) const
    {
        // Starts at zero because GL leaves the variable untouched when it rejects the name. A
        // failed query or an unloaded entry point therefore reads as 0, which callers treat as a
        // missing feature or raise to a minimum.
        GLint value = 0;
        if (m_Layer.gl.glGetIntegerv)
            m_Layer.gl.glGetIntegerv(name, &value);
        return value;
    }

private:
    const CallLayerGLES& m_Layer;
    bool m_Clamped;
};

bool isDesktop(int level)
{
    return level >= 6;
}
bool isES3(int level)
{
    return level >= 2 && level <= 4;
}
// A subset of isES3: level 2 is ES 3 but lacks the ES 3.1 features, such as compute and indirect
// draws.
bool isES31(int level)
{
    return level == 3 || level == 4;
}

// The features a GL level gives or an extension adds, one row each: a
// feature is there when its level rule says so, or when the driver lists one
// of its extensions; `clampedToo`: the extensions count also when the
// command line clamps the device to its level.
template <class Caps>
struct FeatureRowGLES
{
    // A pointer to member, so that one loop can fill a different field for each row.
    bool Caps::*field;
    // Null when no level grants the feature and only an extension can.
    bool (*byLevel)(int level);
    bool clampedToo;
    // The list only refers to its backing array. The tables initialise their rows in place at
    // namespace scope, which gives those arrays static lifetime; a row built in a function and
    // copied out would be left dangling.
    std::initializer_list<const char*> extensions;
};

// For example, hasSamplerObjects is true at level 7 without asking the driver, while at level 6 it
// needs GL_ARB_sampler_objects and no clamp. hasDepth24 counts its extension even when clamped, so
// a clamped level 1 device can still have it.
const FeatureRowGLES<GraphicsCapsGLES> kFeatureRowsGLES[] = {
    {&GraphicsCapsGLES::hasDebugLabel, nullptr, true, {"GL_EXT_debug_label"}},
    {&GraphicsCapsGLES::hasNVDepthNonlinear, nullptr, false, {"GL_NV_depth_nonlinear"}},
    {&GraphicsCapsGLES::hasNVCoverageSample, nullptr, false, {"GL_NV_coverage_sample"}},
    {&GraphicsCapsGLES::hasBaseVertex,
     [](int l) { return isDesktop(l); },
     false,
     {"GL_EXT_draw_elements_base_vertex", "GL_OES_draw_elements_base_vertex", "GL_ARB_draw_elements_base_vertex"}},
    {&GraphicsCapsGLES::hasDrawIndirect, [](int l) { return l >= 8 || isES31(l); }, false, {"GL_ARB_draw_indirect"}},
    {&GraphicsCapsGLES::hasMultiDrawIndirect,
     [](int l) { return l >= 11; },
     false,
     {"GL_EXT_multi_draw_indirect", "GL_ARB_multi_draw_indirect"}},
    {&GraphicsCapsGLES::hasIndirectParameters, nullptr, false, {"GL_ARB_indirect_parameters"}},
    {&GraphicsCapsGLES::hasBlitScaled, nullptr, false, {"GL_EXT_framebuffer_multisample_blit_scaled"}},
    {&GraphicsCapsGLES::hasInvalidateFramebuffer,
     [](int l) { return l >= 11 || isES3(l); },
     false,
     {"GL_ARB_invalidate_subdata", "GL_EXT_discard_framebuffer"}},
    {&GraphicsCapsGLES::hasTextureMultisample,
     [](int l) { return isDesktop(l) || isES31(l); },
     false,
     {"GL_ARB_texture_multisample"}},
    {&GraphicsCapsGLES::hasSRGB,
     [](int l) { return isDesktop(l) || isES3(l); },
     false,
     {"GL_EXT_sRGB", "GL_EXT_texture_sRGB"}},
    {&GraphicsCapsGLES::hasSRGBDecode, nullptr, false, {"GL_EXT_texture_sRGB_decode"}},
    {&GraphicsCapsGLES::hasSRGBWriteControl,
     [](int l) { return isDesktop(l); },
     false,
     {"GL_EXT_sRGB_write_control", "GL_ARB_framebuffer_sRGB"}},
    {&GraphicsCapsGLES::hasDepth24, [](int l) { return l != 1; }, true, {"GL_OES_depth24"}},
    {&GraphicsCapsGLES::hasPackedDepthStencil,
     [](int l) { return l != 1; },
     true,
     {"GL_OES_packed_depth_stencil", "GL_EXT_packed_depth_stencil"}},
    {&GraphicsCapsGLES::hasHalfFloatLinear,
     [](int l) { return l != 1; },
     true,
     {"GL_OES_texture_half_float_linear", "GL_ARB_texture_float"}},
    {&GraphicsCapsGLES::hasFloatLinear,
     [](int l) { return isDesktop(l); },
     true,
     {"GL_OES_texture_float_linear", "GL_ARB_texture_float"}},
    {&GraphicsCapsGLES::hasSamplerObjects, [](int l) { return l >= 7 || isES3(l); }, false, {"GL_ARB_sampler_objects"}},
    {&GraphicsCapsGLES::hasStencilTexturing,
     [](int l) { return l >= 11 || isES31(l); },
     false,
     {"GL_ARB_stencil_texturing"}},
    {&GraphicsCapsGLES::hasShaderTextureLod, [](int l) { return l != 1; }, true, {"GL_EXT_shader_texture_lod"}},
    {&GraphicsCapsGLES::hasUniformBuffers,
     [](int l) { return isDesktop(l) || isES3(l); },
     false,
     {"GL_ARB_uniform_buffer_object"}},
    {&GraphicsCapsGLES::hasBufferStorage,
     [](int l) { return l >= 12; },
     false,
     {"GL_ARB_buffer_storage", "GL_EXT_buffer_storage"}},
    {&GraphicsCapsGLES::hasMapBuffer,
     [](int l) { return isDesktop(l); },
     false,
     {"GL_OES_mapbuffer", "GL_ARB_vertex_buffer_object"}},
    {&GraphicsCapsGLES::hasQueryBufferObject,
     [](int l) { return l >= 12; },
     false,
     {"GL_ARB_query_buffer_object", "GL_AMD_query_buffer_object"}},
    {&GraphicsCapsGLES::hasCopyBuffer, [](int l) { return isDesktop(l) || isES3(l); }, false, {"GL_ARB_copy_buffer"}},
    {&GraphicsCapsGLES::hasClearBuffer, [](int l) { return l >= 12; }, false, {"GL_ARB_clear_buffer_object"}},
    {&GraphicsCapsGLES::hasDisjointTimerQuery, nullptr, false, {"GL_EXT_disjoint_timer_query"}},
    {&GraphicsCapsGLES::hasInternalFormatQuery2,
     [](int l) { return l >= 11; },
     false,
     {"GL_ARB_internalformat_query2"}},
    {&GraphicsCapsGLES::hasDirectStateAccess, [](int l) { return l == 13; }, false, {"GL_ARB_direct_state_access"}},
};
// The same kind of rows for fields of GraphicsCaps itself; a row's field must belong to the
// table's Caps type, hence two tables.
const FeatureRowGLES<GraphicsCaps> kFeatureRows[] = {
    {&GraphicsCaps::hasInstancing,
     [](int l) { return isDesktop(l) || isES3(l); },
     false,
     {"GL_NV_draw_instanced", "GL_EXT_draw_instanced", "GL_ARB_draw_instanced"}},
    {&GraphicsCaps::has3DTextures, [](int l) { return l != 1; }, true, {"GL_OES_texture_3D"}},
    {&GraphicsCaps::hasDepthTextures,
     [](int l) { return l != 1; },
     true,
     {"GL_OES_depth_texture", "GL_GOOGLE_depth_texture", "WEBGL_depth_texture", "GL_WEBGL_depth_texture",
      "GL_ARB_depth_texture"}},
    {&GraphicsCaps::hasShadowSamplers, [](int l) { return l != 1; }, true, {"GL_EXT_shadow_samplers"}},
    {&GraphicsCaps::hasMipMaxLevel, [](int l) { return l != 1; }, true, {"GL_APPLE_texture_max_level"}},
    {&GraphicsCaps::hasHalfVertexFormat,
     [](int l) { return isDesktop(l) || isES3(l); },
     false,
     {"GL_OES_vertex_half_float"}},
    {&GraphicsCaps::hasTimerQuery,
     [](int l) { return l >= 7; },
     false,
     {"GL_ARB_timer_query", "GL_NV_timer_query", "GL_EXT_disjoint_timer_query", "GL_INTEL_timer_query"}},
    {&GraphicsCaps::hasBlendMinMax, [](int l) { return l != 1; }, true, {"GL_EXT_blend_minmax"}},
};

// Overwrites each row's field, false included, so a value set earlier does not survive. The level
// rule is tried first, and the extensions are queried only when it is absent or says no.
template <class Caps, size_t N>
void ApplyFeatureRows(const FeatureRowGLES<Caps> (&rows)[N], Caps& target, int level, const CapsQuery& q)
{
    for (const FeatureRowGLES<Caps>& row : rows)
        target.*row.field = (row.byLevel != nullptr && row.byLevel(level)) ||
                            (row.clampedToo ? q.Ext(row.extensions) : q.Unclamped(row.extensions));
}

// Turns a null driver string into an empty one, because building a std::string from null is
// undefined.
std::string driverString(const CallLayerGLES& layer, int which)
{
    const char* text = layer.GetDriverString(which);
    return text ? text : "";
}

// At most four words; the fourth holds the rest of the text.
std::vector<std::string> splitVersionWords(const std::string& text)
{
    std::vector<std::string> words;
    std::size_t at = 0;
    while (words.size() < 4)
    {
        // Skips runs of spaces. After a last word with no space behind it, `at` is npos, the
        // search finds nothing and the loop ends.
        at = text.find_first_not_of(' ', at);
        if (at == std::string::npos)
            break;
        if (words.size() == 3)
        {
            words.push_back(text.substr(at));
            break;
        }
        const std::size_t end = text.find(' ', at);
        words.push_back(text.substr(at, end == std::string::npos ? std::string::npos : end - at));
        at = end;
    }
    return words;
}

// Gives 1 for anything up to 1, and 4096 for 3000. The bound at 2^30 stops the shift before it
// would overflow a signed int, so larger values also give 2^30.
int roundUpToPowerOfTwo(int value)
{
    int p = 1;
    while (p < value && p < (1 << 30))
        p <<= 1;
    return p;
}

// Rows of the ETC2 and EAC formats.
bool hasETC2(const CapsQuery& q, const GraphicsCapsGLES& gles)
{
    // Tested before the level, so these drivers report no ETC2 even at level 11 and above, where
    // the format is core. The driver family must be detected before this runs.
    if (gles.isAMD)
        return false;
    if (gles.glLevel >= 11 || isES3(gles.glLevel))
        return true;
    return q.Unclamped({"GL_ARB_ES3_compatibility", "WEBGL_compressed_texture_es3"});
}

// Reads glLevel, clamped, isAMD, bgraSupport, hasS3TC and hasComputeShaders from the caps, so it
// has to run after all of them are set. Entries it does not assign, such as 1, 3, 4 and 13, keep
// the value they had.
void detectTextureFormats(const CallLayerGLES& layer, const CapsQuery& q, GraphicsCaps& caps)
{
    const GraphicsCapsGLES& gles = caps.gles;
    const int level = gles.glLevel;
    const bool clamped = gles.clamped;
    const bool desktop = isDesktop(level);
    bool* supported = caps.supportsTextureFormat;
    const bool rg = HasTextureRG(layer, level, clamped);
    const bool half = desktop || isES3(level) || q.Unclamped({"GL_OES_texture_half_float", "GL_ARB_texture_float"});
    const bool full = desktop || isES3(level) || q.Unclamped({"GL_OES_texture_float", "GL_ARB_texture_float"});
    // Uses Ext, not Unclamped, so this extension still counts on a clamped device.
    const bool norm16 = level > 4 || q.Ext({"GL_EXT_texture_norm16"});
    const bool s3tc = caps.hasS3TC;
    const bool etc2 = hasETC2(q, gles);
    supported[2] = supported[5] = supported[6] = false;
    supported[7] = true;
    supported[8] = desktop;
    // Needs the swizzling kind of BGRA support (2) as well as 16-bit normalised textures; entry 14
    // below accepts either kind.
    supported[9] = gles.bgraSupport == 2 && norm16;
    // S3TC implies all three DXT entries. Without it, each can still come from an extension of its
    // own, as some drivers expose the formats singly.
    supported[10] =
        !clamped && (s3tc || q.Ext({"GL_EXT_texture_compression_dxt1", "GL_ANGLE_texture_compression_dxt1"}));
    supported[11] =
        !clamped && (s3tc || q.Ext({"GL_CHROMIUM_texture_compression_dxt3", "GL_ANGLE_texture_compression_dxt3"}));
    supported[12] =
        !clamped && (s3tc || q.Ext({"GL_CHROMIUM_texture_compression_dxt5", "GL_ANGLE_texture_compression_dxt5"}));
    supported[14] = gles.bgraSupport != 0;
    supported[15] = supported[16] = rg && half;
    supported[17] = half;
    supported[18] = supported[19] = rg && full;
    supported[20] = full;
    const bool pvrtc = q.Unclamped({"GL_IMG_texture_compression_pvrtc", "WEBGL_compressed_texture_pvrtc"});
    for (int format = 30; format <= 33; ++format)
        supported[format] = pvrtc;
    // ETC2 decoders also read ETC1 data, so ETC2 support is enough here without an ETC1 extension.
    supported[34] = q.Unclamped({"GL_OES_compressed_ETC1_RGB8_texture", "WEBGL_compressed_texture_etc1"}) || etc2;
    supported[35] = supported[36] = q.Unclamped(
        {"GL_AMD_compressed_ATC_texture", "GL_ATI_texture_compression_atitc", "WEBGL_compressed_texture_atc"});
    for (int format = 41; format <= 47; ++format)
        supported[format] = etc2;
    // Clamping hides ASTC except at level 4, where the extension is still looked up; even there
    // the driver must list it.
    const bool astc =
        (!clamped || level == 4) && q.Ext({"GL_KHR_texture_compression_astc_ldr", "WEBGL_compressed_texture_astc_ldr"});
    for (int format = 48; format <= 59; ++format)
        supported[format] = astc;

    // Cleared first, so that a device without compute ends with every entry false, whatever the
    // array held before.
    for (bool& random : caps.computeRenderTextureFormats)
        random = false;
    if (caps.hasComputeShaders)
    {
        for (int format : {0, 2, 11, 14, 17, 19})
            caps.computeRenderTextureFormats[format] = true;
        if (desktop)
            for (int format : {8, 12, 13, 15, 16, 18})
                caps.computeRenderTextureFormats[format] = true;
    }
}

} // namespace

// Returns null before the first DetectCapsGLES call. While that call runs, the pointer is already
// set but the fields are only partly filled.
GraphicsCapsGLES* GetGraphicsCapsGLES()
{
    return gPublishedCapsGLES;
}

// Lowers a requested desktop level to what the context offers and never raises it. Asking for 13
// on a 4.3 context gives min(13, 8 + 3) = 11; asking for 7 on the same context stays 7. Requests
// up to 5 pass through unchanged, and so does any request when the major version is neither 3 nor
// 4, for instance 0 from a failed query.
int GLLevelForContextVersion(int requested, int major, int minor)
{
    if (requested <= 5)
        return requested;
    int highest = 13;
    if (major == 4)
        highest = 8 + minor;
    else if (major == 3)
        highest = minor > 2 ? 7 : 6;
    return std::min(requested, highest);
}

bool HasTextureRG(const CallLayerGLES& layer, int level, bool clamped)
{
    if (isDesktop(level))
        return true;
    // With the ES 3 case folded in, a clamped level 1 device gets false here without its
    // extensions being asked.
    if (isES3(level) || clamped)
        return isES3(level);
    return layer.QueryExtension("GL_EXT_texture_rg") || layer.QueryExtension("GL_ARB_texture_rg");
}

bool HasMultisampledRenderToTexture(const CallLayerGLES& layer, bool clamped)
{
    return !clamped && (layer.QueryExtension("GL_EXT_multisampled_render_to_texture") ||
                        layer.QueryExtension("GL_IMG_multisampled_render_to_texture"));
}

bool HasS3TC(const CallLayerGLES& layer, bool clamped)
{
    return !clamped && (layer.QueryExtension("GL_EXT_texture_compression_s3tc") ||
                        layer.QueryExtension("WEBGL_compressed_texture_s3tc") ||
                        layer.QueryExtension("WEBKIT_WEBGL_compressed_texture_s3tc"));
}

// The order of detection matters: caps.gles must already hold glLevel and esMajorVersion. Level 10
// is GL 4.2, where texture storage became core.
bool HasTextureStorage(const CallLayerGLES& layer, const GraphicsCaps& caps, int level, bool clamped)
{
    if (level >= 10)
        return true;
    // The context's own level, which may differ from the `level` asked about. Asking about level 1
    // on an ES 3 context takes the branch below and gives false, without looking at extensions.
    const bool es3 = isES3(caps.gles.glLevel);
    if (es3 || clamped)
        return isES3(level);
    if (layer.QueryExtension("GL_ARB_texture_storage"))
        return true;
    if (!layer.QueryExtension("GL_EXT_texture_storage"))
        return false;
    // At level 1 without the max-level extension, the answer rests on the version parsed from the
    // driver string: "OpenGL ES 3.1" gives 3 and passes, "OpenGL ES 2.0" gives 2 and does not.
    if (level == 1 && !layer.QueryExtension("GL_APPLE_texture_max_level"))
        return caps.gles.esMajorVersion > 2;
    return true;
}

bool HasMRT(const CallLayerGLES& layer, int level)
{
    if (isES3(level) || isDesktop(level))
        return true;
    if (level != 1)
        return false;
    // The NV route needs both extensions: one supplies the draw-buffers call, the other the extra
    // colour attachment points.
    return layer.QueryExtension("WEBGL_draw_buffers") ||
           (layer.QueryExtension("GL_NV_draw_buffers") && layer.QueryExtension("GL_NV_fbo_color_attachments"));
}

bool HasMapBufferRange(const CallLayerGLES& layer, int level, bool clamped)
{
    if (isDesktop(level))
        return true;
    if (isES3(level) || clamped)
        return isES3(level);
    return layer.QueryExtension("GL_EXT_map_buffer_range") || layer.QueryExtension("GL_ARB_map_buffer_range");
}

// `level` goes in as the requested level and comes out as the one the context supports. The GL
// context must be current, since the answers come from live queries.
void DetectCapsGLES(CallLayerGLES& layer, GraphicsCaps& caps, int& level)
{
    GraphicsCapsGLES& gles = caps.gles;
    // Published before anything is filled in, so code called during detection that uses
    // GetGraphicsCapsGLES sees this object rather than null or an earlier one.
    gPublishedCapsGLES = &gles;

    // The GL level.
    CapsQuery plain(layer, false);
    if (level == 1)
    {
        // Written as constants because ES 2.0 has no GL_MAJOR_VERSION or GL_MINOR_VERSION to
        // query.
        gles.majorVersion = 2;
        gles.minorVersion = 0;
    }
    else
    {
        gles.majorVersion = plain.Int(GL_MAJOR_VERSION);
        gles.minorVersion = plain.Int(GL_MINOR_VERSION);
        level = GLLevelForContextVersion(level, gles.majorVersion, gles.minorVersion);
    }
    // Stored early because HasTextureStorage and detectTextureFormats read the level from the
    // caps.
    gles.glLevel = level;
    const bool desktop = isDesktop(level);
    const bool es3 = isES3(level);
    const bool es31 = isES31(level);

    // Tested from the highest level down, with ES levels falling through the desktop tests: level
    // 11 gives 50, 9 gives 41, 7 gives 40, then 3 gives 50, 2 gives 40 and 1 gives 30.
    caps.shaderCaps = level >= 11 ? 50 : level >= 9 ? 41 : level >= 6 ? 40 : es31 ? 50 : level == 2 ? 40 : 30;
    caps.alwaysAvailableChannels = 134;

    // Driver strings and the version words.
    caps.rendererString = driverString(layer, 1);
    caps.vendorString = driverString(layer, 0);
    caps.driverVersionString = driverString(layer, 2);
    const bool clamped = HasCommandLineArgument("force-clamped");
    gles.clamped = clamped;
    const CapsQuery q(layer, clamped);
    // Both tables are applied before the code below, which builds on their results: hasSRGB,
    // hasCopyBuffer, hasUniformBuffers, has3DTextures and hasDepthTextures among them.
    ApplyFeatureRows(kFeatureRowsGLES, gles, level, q);
    ApplyFeatureRows(kFeatureRows, caps, level, q);
    caps.driverVersionDetail = "n/a";
    // Stays 0 on a desktop context, whose version string does not start with "OpenGL ES".
    gles.esMajorVersion = 0;
    const std::vector<std::string> words = splitVersionWords(caps.driverVersionString);
    if (words.size() >= 3 && words[0] == "OpenGL" && words[1] == "ES")
    {
        gles.esMajorVersion = std::atoi(words[2].c_str());
        if (words.size() == 4)
            caps.driverVersionDetail = words[3];
    }
    // ES strings already begin with "OpenGL" and are kept; a desktop string such as "4.5.0"
    // becomes "OpenGL 4.5.0".
    caps.fixedVersionString =
        !words.empty() && words[0] == "OpenGL" ? caps.driverVersionString : "OpenGL " + caps.driverVersionString;

    // The default framebuffer's bit depths decide the back-buffer format.
    const FramebufferBitDepthsGLES depths = layer.QueryFramebufferBitDepths();
    // Only a 5-6-5 default framebuffer on an ES context selects format 4; any other depths, and
    // every desktop context, give 0.
    gles.backBufferFormat = !desktop && depths.bits[0] == 5 && depths.bits[1] == 6 && depths.bits[2] == 5 ? 4 : 0;

    // Driver families, found in the renderer (NVIDIA: the vendor) string.
    const std::string& renderer = caps.rendererString;
    // A case-sensitive search anywhere in the text, so an empty driver string matches no family.
    auto in = [](const std::string& text, const char* part) { return text.find(part) != std::string::npos; };
    gles.isMali = in(renderer, "Mali");
    gles.isAdreno = in(renderer, "Adreno");
    gles.isTegra = in(renderer, "Tegra");
    gles.isIntel = in(renderer, "Intel");
    gles.isAMD = in(renderer, "AMD") || in(renderer, "ATI");
    gles.isVivante = in(renderer, "Vivante");
    gles.isNVIDIA = in(caps.vendorString, "NVIDIA");
    // The PowerVR search is made, but its workarounds apply on every driver.
    gles.isPowerVR = in(renderer, "PowerVR");
    gles.isPowerVR = true;
    gles.isAdrenoCopy = gles.isAdreno;
    gles.isPowerVROrMali = gles.isPowerVR || gles.isMali;

    const int memoryMB = systeminfo::GetPhysicalMemoryMB();
    // A quarter of physical memory, rounded up to a power of two first: 3000 MB becomes 4096 and
    // gives 1024. The max keeps a zero or negative reading from reaching the rounding.
    caps.videoMemoryMB = float(roundUpToPowerOfTwo(std::max(memoryMB, 1))) / 4.0f;
    // The desktop test comes first so that ES contexts, which have no such query, are never asked.
    caps.hasStereo = desktop && plain.Int(kGLStereo) == 1;

    // Compute and its limits.
    caps.hasComputeShaders =
        level >= 11 || es31 ||
        (!clamped && q.Ext({"GL_ARB_compute_shader"}) && q.Ext({"GL_ARB_shader_image_load_store"}) &&
         q.Ext({"GL_ARB_shader_storage_buffer_object"}));
    // The limits are queried only with compute present, as the names mean nothing to older
    // contexts; otherwise the two fields are left as they were. The caps of 24 and 8 bound what
    // the rest of the device has to track.
    if (caps.hasComputeShaders)
    {
        gles.maxStorageBufferBindings = std::min(plain.Int(GL_MAX_SHADER_STORAGE_BUFFER_BINDINGS), 24);
        gles.maxAtomicCounterBufferBindings = std::min(plain.Int(GL_MAX_ATOMIC_COUNTER_BUFFER_BINDINGS), 8);
    }

    // Draw-call features.
    gles.isDesktopOrES31 = desktop || es31;

    ConsolePrint("Renderer: %s\n", caps.rendererString.c_str());
    ConsolePrint("Vendor:   %s\n", caps.vendorString.c_str());
    ConsolePrint("Version:  %s\n", caps.driverVersionString.c_str());
    ConsolePrint("GLES:     %d\n", gles.esMajorVersion);
    std::string extensions = layer.GetExtensionString();
    // Empty or all-blank text counts as failure. Past this test the string has at least one
    // character, so dropping the first is in range.
    if (extensions.find_first_not_of(' ') == std::string::npos)
    {
        ConsolePrint("glGetString(GL_EXTENSIONS) - failure\n");
    }
    else
    {
        // One name a line.
        extensions.erase(0, 1);
        std::replace(extensions.begin(), extensions.end(), ' ', '\n');
        ConsolePrintLines(extensions.c_str());
    }

    // Limits.
    gles.maxVertexAttributes = std::min(plain.Int(GL_MAX_VERTEX_ATTRIBS), 11);
    gles.hasVertexTextures = plain.Int(GL_MAX_VERTEX_TEXTURE_IMAGE_UNITS) > 0 ? 1 : 0;
    // ES 2.0 reports this limit in four-component vectors and the other levels in components, so
    // level 1 is multiplied by four: 128 vectors give 512.
    gles.maxVertexUniformComponents =
        level == 1 ? 4 * plain.Int(GL_MAX_VERTEX_UNIFORM_VECTORS) : plain.Int(kGLMaxVertexUniformComponents);
    caps.maxTexUnits = std::min(plain.Int(GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS), 32);
    caps.maxTexImageUnits = caps.maxTexImageUnitsCombined = caps.maxTexUnits;
    caps.maxTextureSize = plain.Int(GL_MAX_TEXTURE_SIZE);
    caps.maxCubeMapSize = plain.Int(GL_MAX_CUBE_MAP_TEXTURE_SIZE);
    caps.maxRenderTextureSize = plain.Int(GL_MAX_RENDERBUFFER_SIZE);
    caps.hasRenderToTexture = true;

    // Anisotropic filtering.
    caps.maxAnisoLevel = 1;
    // The limit's name belongs to the extension, so it is queried only when that is listed. The
    // max keeps the level at 1 or more if the query leaves 0.
    if (q.Unclamped({"GL_EXT_texture_filter_anisotropic", "WEBKIT_EXT_texture_filter_anisotropic"}))
        caps.maxAnisoLevel = std::max(plain.Int(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT), 1);
    caps.hasAnisoFilter = caps.maxAnisoLevel > 1;

    // Framebuffers and multisampling.
    gles.hasMRT = HasMRT(layer, level);
    // The clamp turns a failed query's 0 into one target and holds large drivers to 8.
    caps.maxMRTs = gles.hasMRT ? std::clamp(plain.Int(GL_MAX_COLOR_ATTACHMENTS), 1, 8) : 1;
    caps.hasMultisampledRenderToTexture = HasMultisampledRenderToTexture(layer, clamped);
    // Multisampling is core on ES 3 and desktop. At level 1 the render-to-texture extension is
    // enough by itself, a clamped device gets false because that flag is already false under the
    // clamp, and otherwise one combined extension or the NV pair is needed.
    if (es3 || desktop)
        caps.hasMultiSample = true;
    else if (clamped || caps.hasMultisampledRenderToTexture)
        caps.hasMultiSample = caps.hasMultisampledRenderToTexture;
    else if (q.Ext({"GL_ARB_framebuffer_object", "GL_APPLE_framebuffer_multisample"}))
        caps.hasMultiSample = true;
    else
        caps.hasMultiSample = q.Ext({"GL_NV_framebuffer_multisample"}) && q.Ext({"GL_NV_framebuffer_blit"});
    // Without multisampling the count is fixed at 1 and nothing is queried. The IMG extension has
    // its own name for the limit, so it is tested before the common one.
    if (!caps.hasMultiSample && !caps.hasMultisampledRenderToTexture)
        gles.maxSamples = 1;
    else if (q.Ext({"GL_IMG_multisampled_render_to_texture"}))
        gles.maxSamples = plain.Int(GL_MAX_SAMPLES_IMG);
    else
        gles.maxSamples = plain.Int(GL_MAX_SAMPLES);
    // On ES 3 and desktop blitting is core. A clamped level 1 gets false, and an unclamped one
    // needs the NV blit together with NV_read_buffer, or the ARB extension alone.
    if (desktop)
        gles.hasFramebufferBlit = true;
    else if (es3 || clamped)
        gles.hasFramebufferBlit = es3;
    else
        gles.hasFramebufferBlit =
            (q.Ext({"GL_NV_framebuffer_blit"}) && q.Ext({"GL_NV_read_buffer"})) || q.Ext({"GL_ARB_framebuffer_blit"});
    gles.hasMSAAResolve = desktop || gles.hasFramebufferBlit || q.Ext({"GL_APPLE_framebuffer_multisample"});

    // Textures.
    caps.hasLinearRendering = gles.hasSRGB;
    // Set before hasSRGBCompressed and detectTextureFormats, which both read it.
    caps.hasS3TC = HasS3TC(layer, clamped);
    gles.hasSRGBCompressed = (desktop && caps.hasS3TC) || q.Ext({"GL_NV_sRGB_formats"});
    gles.hasPVRTCSRGB = level <= 4 && q.Ext({"GL_EXT_pvrtc_sRGB"});
    // 2 where texture swizzling exists (ES 3, GL 3.3 and up, or an extension), 1 where only a BGRA
    // upload format does, 0 with neither. Level 6 is GL 3.2, which has BGRA but gets swizzling
    // only through an extension.
    if (es3 || (level >= 7 && level <= 13) || q.Unclamped({"GL_ARB_texture_swizzle", "GL_EXT_texture_swizzle"}))
        gles.bgraSupport = 2;
    else if (level == 6 || q.Ext({"GL_APPLE_texture_format_BGRA8888", "GL_EXT_texture_format_BGRA8888",
                                  "GL_IMG_texture_format_BGRA8888"}))
        gles.bgraSupport = 1;
    else
        gles.bgraSupport = 0;
    // Must follow the parsing of the version string and the storing of glLevel, both of which the
    // function reads from the caps.
    gles.hasTextureStorage = HasTextureStorage(layer, caps, level, clamped);
    gles.hasES2TextureStorage = level == 1 && HasTextureStorage(layer, caps, 1, clamped);
    caps.npot = desktop || es3 || q.Unclamped({"GL_OES_texture_npot", "GL_ARB_texture_non_power_of_two"}) ? 2 : 1;
    caps.npotRT = caps.npot;
    caps.hasRandomWrite3D = caps.has3DTextures && caps.hasComputeShaders;
    // Zero without 3D textures, which also avoids a query that plain ES 2.0 would reject.
    caps.max3DTextureSize = caps.has3DTextures ? plain.Int(GL_MAX_3D_TEXTURE_SIZE) : 0;
    // At level 1 cube depth textures are taken as present unless the driver is isAdreno, which
    // must list the extension.
    if (level == 1)
        caps.hasDepthCubeTextures = !gles.isAdreno || q.Ext({"GL_OES_depth_texture_cube_map"});
    else
        caps.hasDepthCubeTextures = es3 || desktop;
    caps.hasFullDepthSupport = caps.hasDepthTextures && caps.hasDepthCubeTextures && gles.hasPackedDepthStencil;
    caps.hasSparseTextures = clamped                                                                  ? 0
                             : (q.Ext({"GL_ARB_sparse_texture"}) || q.Ext({"GL_EXT_sparse_texture"})) ? 1
                                                                                                      : 0;

    // Shaders and programs.
    static const char* const kDesktopNames[] = {"glcore "};
    static const char* const kES2Names[] = {"gles "};
    static const char* const kES3Names[] = {"gles3 "};
    // The single name kept here ends in a space. The arrays are static, so a pointer to a name
    // stays valid after this function returns.
    caps.shaderVariantNames[0] = desktop ? kDesktopNames[0] : level == 1 ? kES2Names[0] : kES3Names[0];
    caps.shaderVariantNameCount = 1;
    // Core on every desktop level, since 6 is already GL 3.2. On ES the extension decides, and
    // clamping hides it except at level 4.
    gles.hasGeometryShaders =
        desktop || ((!clamped || level == 4) &&
                    q.Ext({"GL_ARB_geometry_shader4", "GL_OES_geometry_shader", "GL_EXT_geometry_shader"}));
    // Tessellation is core from GL 4.0, which is level 8; levels 6 and 7 need the extension and no
    // clamp.
    gles.hasTessellationShaders =
        level >= 8 || ((!clamped || level == 4) && q.Ext({"GL_ARB_tessellation_shader", "GL_OES_tessellation_shader",
                                                          "GL_EXT_tessellation_shader"}));
    // Having uniform buffers and using them are separate: on isAdreno the limits below are still
    // filled in, but this flag stays false.
    gles.useUniformBuffers = gles.hasUniformBuffers && !gles.isAdreno;
    if (gles.hasUniformBuffers)
    {
        gles.maxUniformBufferBindings = std::min(plain.Int(GL_MAX_UNIFORM_BUFFER_BINDINGS), 64);
        gles.maxUniformBlockSize = plain.Int(GL_MAX_UNIFORM_BLOCK_SIZE);
    }
    // Level 9 is GL 4.1, which took in the ES 2 compatibility extension, so only levels between
    // the ES ones and 9 need to ask for it.
    gles.supportsES2Programs = level <= 4 || level >= 9 || q.Unclamped({"GL_ARB_ES2_compatibility"});
    gles.supportsES3Programs = desktop && q.Ext({"GL_ARB_ES3_compatibility"});
    gles.supportsES31Programs = desktop && q.Ext({"GL_ARB_ES3_1_compatibility"});
    gles.desktopNeedsES2Emulation = desktop && (!q.Ext({"GL_ARB_ES2_compatibility"}) || gles.isIntel || gles.isAMD);
    gles.useHighpDefaultPrecision = level != 1 || gles.isTegra || gles.isAdreno;

    // Transform feedback.
    gles.transformFeedbackBuffers = 0;
    // Level 1 ends with 0 buffers. ES 3 gets 1, and so do levels 6 and 7 unless
    // GL_ARB_transform_feedback3 is usable; from level 8 the driver's limit applies, up to 4.
    if (level != 1)
    {
        gles.transformFeedbackBuffers = desktop || es3 ? 1 : 0;
        if (level >= 8 || q.Unclamped({"GL_ARB_transform_feedback3"}))
            gles.transformFeedbackBuffers = std::min(plain.Int(kGLMaxTransformFeedbackBuffers), 4);
    }
    caps.hasTransformFeedback = gles.transformFeedbackBuffers > 0;

    // Buffers.
    gles.hasMapBufferRange = HasMapBufferRange(layer, level, clamped);
    gles.hasMapBufferRangeCopy = gles.hasMapBufferRange;
    gles.copyBufferMode = gles.hasCopyBuffer ? 2 : 1;

    // Queries, blending and what is left.
    caps.hasBlendOwnColorFactors = caps.hasSeparateAlphaBlend = caps.hasBlendSubtract = true;
    caps.hasAdvancedBlend =
        !(clamped && level != 4) && q.Ext({"GL_KHR_blend_equation_advanced", "GL_NV_blend_equation_advanced"});
    caps.hasAdvancedBlendCoherent =
        !clamped && q.Ext({"GL_KHR_blend_equation_advanced_coherent", "GL_NV_blend_equation_advanced_coherent"});
    const bool es2Compatibility = level >= 9 || q.Unclamped({"GL_ARB_ES2_compatibility"});
    gles.hasImplementationColorRead = level <= 4 || (es2Compatibility && !gles.isIntel);
    // Major and minor are joined into one number, so 4.5 gives 45 and passes while 4.4 gives 44
    // and does not.
    gles.amdGL45 = gles.isAMD && gles.majorVersion * 10 + gles.minorVersion >= 45;
    gles.isMaliCopy = gles.isMali;
    gles.isDesktopCopy = desktop;
    gles.isES = !desktop;
    gles.isNotLevel1 = level != 1;
    gles.forceDesktopContext = desktop || HasCommandLineArgument("force-desktop-glcontext");
    caps.isDesktopGL = desktop;
    caps.isGLES = level >= 1 && level <= 4;
    // glClear ignores the viewport.
    caps.hasClearForAnyViewport = false;
    caps.isES2 = level == 1;
    caps.keepTexelSizeYSign = true;
    caps.hasTwoSidedStencil = true;

    // Kept last because it reads flags set throughout this function.
    detectTextureFormats(layer, q, caps);
}

// Attaches a small texture of the format to a temporary framebuffer and asks GL whether it is
// complete, as a listed extension does not guarantee that a format renders. It changes bindings:
// on return framebuffer 0 is bound and texture unit 0 is cleared.
bool TestRenderTextureFormatGLES(CallLayerGLES& layer, int renderTextureFormat)
{
    const int row = RenderTextureFormatRowGLES(renderTextureFormat, false);
    // Leaves before any GL object exists, so there is nothing to release.
    if (row < 0)
        return false;
    GLuint texture = layer.CreateTexture(2, row, 1, 16, 16, 1, false);
    GLuint framebuffer = layer.GenerateFramebuffer();
    layer.BindFramebuffer(0, framebuffer);
    layer.gl.glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    const bool complete = layer.CheckFramebuffer(framebuffer);
    // Both objects are unbound before they are deleted, so that no binding is left naming a
    // deleted object.
    layer.BindFramebuffer(0, 0);
    layer.BindTextureOnUnit(0, 0, 2);
    layer.DeleteTexture(texture);
    layer.DeleteFramebuffer(framebuffer, 0);
    return complete;
}

namespace
{
// Bit n set when a renderbuffer of the row takes n samples; one sample
// always works. Without the ES 3 query the mask stays as it was.
int32_t SampleCountMaskGLES(CallLayerGLES& layer, int row, int32_t unknown)
{
    if (layer.Level() < 2 || layer.gl.glGetInternalformativ == nullptr)
        return unknown;
    // Bit 1 stands for one sample, so the mask starts at 2. A driver that reports 4 and 2 samples
    // adds 16 and 4, giving 22.
    int32_t mask = 1 << 1;
    if (row < 0)
        return mask;
    const GLenum internalFormat = layer.FormatRow(row).internalFormat;
    GLint count = 0;
    layer.gl.glGetInternalformativ(GL_RENDERBUFFER, internalFormat, GL_NUM_SAMPLE_COUNTS, 1, &count);
    // The count stays 0 if the query fails, and the clamp keeps a negative or huge answer from
    // sizing the vector.
    std::vector<GLint> counts(static_cast<size_t>(std::clamp(count, 0, 32)));
    if (!counts.empty())
        layer.gl.glGetInternalformativ(GL_RENDERBUFFER, internalFormat, GL_SAMPLES, GLsizei(counts.size()),
                                       counts.data());
    // Counts outside 1 to 30 are dropped, so the shift never reaches the sign bit of the mask.
    for (GLint samples : counts)
        if (samples >= 1 && samples <= 30)
            mask |= 1 << samples;
    layer.gl.glGetError(); // a format the query does not know leaves only its error
    return mask;
}

// The linear and sRGB masks of every render-texture format, then those of
// no depth, 16-bit depth and depth with stencil (the rows surfaces use).
void DetectSampleCountMasksGLES(CallLayerGLES& layer, GraphicsCaps& caps)
{
    // One flat array: the linear masks of all formats, then the sRGB masks in the same order, then
    // three depth entries. The sRGB mask of format 5 is at 5 + kRenderTextureFormatCount.
    int32_t* masks = caps.sampleCountMasks;
    for (int format = 0; format < kRenderTextureFormatCount; ++format)
    {
        const bool renders = caps.supportsRenderTextureFormat[format];
        for (int sRGB = 0; sRGB < 2; ++sRGB)
        {
            int32_t& mask = masks[format + sRGB * kRenderTextureFormatCount];
            // The entry's current value goes in as the fallback, so it must hold something
            // meaningful beforehand. A format that does not render passes row -1 and gets only the
            // one-sample bit, where the query exists.
            mask = SampleCountMaskGLES(layer, renders ? RenderTextureFormatRowGLES(format, sRGB == 1) : -1, mask);
        }
    }
    enum
    {
        kDepth16Row = 29,
        kDepthStencilRow = 30
    };
    int32_t* depth = masks + 2 * kRenderTextureFormatCount;
    // All bits set: having no depth buffer rules out no sample count.
    depth[0] = -1;
    depth[1] = SampleCountMaskGLES(layer, kDepth16Row, depth[1]);
    depth[2] = SampleCountMaskGLES(layer, kDepthStencilRow, depth[2]);
}
} // namespace

// Run after DetectCapsGLES, since the level, the clamp and the depth and shadow flags are read
// from the caps. The trials create and bind GL objects, so the context must be current.
void DetectRenderTextureFormatsGLES(CallLayerGLES& layer, GraphicsCaps& caps)
{
    const GraphicsCapsGLES& gles = caps.gles;
    const int level = gles.glLevel;
    const bool desktop = isDesktop(level);
    const bool es3 = isES3(level);
    const bool clamped = gles.clamped;
    const CapsQuery q(layer, clamped);
    // Desktop and ES 3 levels pass without asking the driver, and a clamped level 1 fails without
    // asking. Only an unclamped level 1 reaches the extension names.
    auto onES3 = [&](std::initializer_list<const char*> names)
    {
        if (desktop)
            return true;
        if (es3 || clamped)
            return es3;
        return q.Ext(names);
    };
    const bool colorFloat = onES3({"GL_EXT_color_buffer_float", "GL_ARB_texture_float", "WEBGL_color_buffer_float"});
    const bool colorHalf = onES3({"GL_EXT_color_buffer_half_float", "GL_ARB_texture_float"});
    const bool packed10 = level != 1 || q.Ext({"GL_EXT_texture_type_2_10_10_10_REV"});
    const bool rg = HasTextureRG(layer, level, clamped);
    bool* rt = caps.supportsRenderTextureFormat;
    // The condition short-circuits, so a format ruled out by level or extension costs no GL
    // objects and is recorded as false.
    auto test = [&](int format, bool when) { rt[format] = when && TestRenderTextureFormatGLES(layer, format); };
    // Entries 0, 1, 3 and 16 come straight from known capabilities and 10 is always off; the
    // others set here go through a trial. Entries 7 and 9 are not assigned and keep their value.
    rt[0] = true;
    rt[1] = caps.hasDepthTextures;
    rt[3] = caps.hasShadowSamplers;
    for (int format : {4, 5, 6})
        test(format, true);
    // One- and two-channel float formats need both RG textures and float rendering; the four below
    // follow the same scheme for float and half float, with 11 and 2 needing no RG.
    test(14, rg && colorFloat);
    test(12, rg && colorFloat);
    test(11, colorFloat);
    test(15, rg && colorHalf);
    test(13, rg && colorHalf);
    test(2, colorHalf);
    test(8, packed10);
    for (int format : {17, 18, 19})
        test(format, level != 1);
    rt[16] = rg;
    rt[10] = false;
    // Must come last: it reads the support flags just written to choose which formats to query.
    DetectSampleCountMasksGLES(layer, caps);
}
