/*
 * Maps small engine enum values to GL enums by indexing constant arrays, and maps GL values back
 * by searching such arrays. The reverse lookups share one linear scan whose answer is the array
 * position, so the order of the entries fixes both directions. The shader stage lookup searches a
 * table that belongs to the caller's context, which EnumTablesGLES::Init must have filled first.
 */
#include "Runtime/GfxDevice/opengles/EnumConstantsGLES.h"

#include <GLES2/gl2ext.h>

// GL_ALWAYS stands at 0 and at 8, so CompareFunctionOfGL(GL_ALWAYS) gives 0 and a round trip never
// returns 8. The arrays need the extern declarations from the header above them, because a const
// array at namespace scope otherwise has internal linkage.
const GLenum kGLCompareFunctions[9] = {GL_ALWAYS,  GL_NEVER,    GL_LESS,   GL_EQUAL, GL_LEQUAL,
                                       GL_GREATER, GL_NOTEQUAL, GL_GEQUAL, GL_ALWAYS};

const GLenum kGLStencilOperations[8] = {GL_KEEP, GL_ZERO,   GL_REPLACE,   GL_INCR,
                                        GL_DECR, GL_INVERT, GL_INCR_WRAP, GL_DECR_WRAP};

const GLenum kGLBlendFactors[11] = {GL_ZERO,
                                    GL_ONE,
                                    GL_DST_COLOR,
                                    GL_SRC_COLOR,
                                    GL_ONE_MINUS_DST_COLOR,
                                    GL_SRC_ALPHA,
                                    GL_ONE_MINUS_SRC_COLOR,
                                    GL_DST_ALPHA,
                                    GL_ONE_MINUS_DST_ALPHA,
                                    GL_SRC_ALPHA_SATURATE,
                                    GL_ONE_MINUS_SRC_ALPHA};

// The kGLNoEnum entries hold places 5 to 20 so that GL_MULTIPLY_KHR lands on 21; dropping one
// would shift every advanced equation after it.
const GLenum kGLBlendOperations[36] = {GL_FUNC_ADD,
                                       GL_FUNC_SUBTRACT,
                                       GL_FUNC_REVERSE_SUBTRACT,
                                       GL_MIN,
                                       GL_MAX,
                                       kGLNoEnum,
                                       kGLNoEnum,
                                       kGLNoEnum,
                                       kGLNoEnum,
                                       kGLNoEnum,
                                       kGLNoEnum,
                                       kGLNoEnum,
                                       kGLNoEnum,
                                       kGLNoEnum,
                                       kGLNoEnum,
                                       kGLNoEnum,
                                       kGLNoEnum,
                                       kGLNoEnum,
                                       kGLNoEnum,
                                       kGLNoEnum,
                                       kGLNoEnum,
                                       GL_MULTIPLY_KHR,
                                       GL_SCREEN_KHR,
                                       GL_OVERLAY_KHR,
                                       GL_DARKEN_KHR,
                                       GL_LIGHTEN_KHR,
                                       GL_COLORDODGE_KHR,
                                       GL_COLORBURN_KHR,
                                       GL_HARDLIGHT_KHR,
                                       GL_SOFTLIGHT_KHR,
                                       GL_DIFFERENCE_KHR,
                                       GL_EXCLUSION_KHR,
                                       GL_HSL_HUE_KHR,
                                       GL_HSL_SATURATION_KHR,
                                       GL_HSL_COLOR_KHR,
                                       GL_HSL_LUMINOSITY_KHR};

// Magnification does not sample mipmaps, so trilinear shares GL_LINEAR with bilinear.
const GLenum kGLMagFilters[3] = {GL_NEAREST, GL_LINEAR, GL_LINEAR};
const GLenum kGLWrapModes[2] = {GL_REPEAT, GL_CLAMP_TO_EDGE};

const GLbitfield kGLMemoryBarriers[13] = {
    GL_VERTEX_ATTRIB_ARRAY_BARRIER_BIT, GL_ELEMENT_ARRAY_BARRIER_BIT,       GL_UNIFORM_BARRIER_BIT,
    GL_TEXTURE_FETCH_BARRIER_BIT,       GL_SHADER_IMAGE_ACCESS_BARRIER_BIT, GL_COMMAND_BARRIER_BIT,
    GL_PIXEL_BUFFER_BARRIER_BIT,        GL_TEXTURE_UPDATE_BARRIER_BIT,      GL_BUFFER_UPDATE_BARRIER_BIT,
    GL_FRAMEBUFFER_BARRIER_BIT,         GL_TRANSFORM_FEEDBACK_BARRIER_BIT,  GL_ATOMIC_COUNTER_BARRIER_BIT,
    GL_SHADER_STORAGE_BARRIER_BIT};

// These are row numbers, not GL enums: value 2, a 24-bit depth buffer, selects row 30.
const int kGLDepthFormatRows[3] = {0, 29, 30};

namespace
{
// Two rows of three filters, first without mipmaps and then with them; GLMinFilter relies on this
// layout.
const GLenum kGLMinFilters[6] = {
    GL_NEAREST, GL_LINEAR, kGLNoEnum, GL_NEAREST_MIPMAP_NEAREST, GL_LINEAR_MIPMAP_NEAREST, GL_LINEAR_MIPMAP_LINEAR};

// N is deduced from the array reference, so the scan follows the table's declared size.
template <int N>
GLenum firstIndexOf(const GLenum (&table)[N], GLenum value)
{
    for (int i = 0; i < N; ++i)
        if (table[i] == value)
            return GLenum(i);
    // The sentinel is far above any table position, so callers can tell it from a found index.
    return kGLNoEnum;
}
} // namespace

GLenum GLMinFilter(int filter, bool hasMipmaps)
{
    // Bilinear with mipmaps is 1 + 3 = 4, GL_LINEAR_MIPMAP_NEAREST. The filter must be 0 to 2, as
    // nothing checks the range.
    return kGLMinFilters[filter + 3 * (hasMipmaps ? 1 : 0)];
}

GLenum ShaderStageOfGLType(const EnumTablesGLES& tables, GLenum type)
{
    if (type == kGLNoEnum)
        return kGLNoEnum;
    return firstIndexOf(tables.shaderStage, type);
}

GLenum CompareFunctionOfGL(GLenum function)
{
    return function == kGLNoEnum ? kGLNoEnum : firstIndexOf(kGLCompareFunctions, function);
}

GLenum BlendOperationOfGL(GLenum equation)
{
    // The test for kGLNoEnum has to come before the scan, which would otherwise match the
    // placeholder at place 5 and report it as a real operation.
    return equation == kGLNoEnum ? kGLNoEnum : firstIndexOf(kGLBlendOperations, equation);
}
