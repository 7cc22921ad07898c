/*
 * Fills the per-context tables that turn engine enum values into GL enums. Init writes every table
 * from lists in engine order, choosing some entries by GL level. FollowCapabilities then
 * overwrites the framebuffer targets and the 3D texture target with what was detected, so it has
 * to run after Init, and another Init would undo its changes.
 */
#include "Runtime/GfxDevice/opengles/EnumTablesGLES.h"

#include <GLES2/gl2ext.h>

namespace
{
// Desktop capabilities the ES headers do not name.
constexpr GLenum kColorLogicOp = 0x0BF2, kDepthClamp = 0x864F, kFramebufferSRGB = 0x8DB9, kLineSmooth = 0x0B20,
                 kMultisample = 0x809D, kPolygonOffsetLine = 0x2A02, kPolygonOffsetPoint = 0x2A01,
                 kPolygonSmooth = 0x0B41, kPrimitiveRestart = 0x8F9D, kSampleAlphaToOne = 0x809F,
                 kSampleShading = 0x8C36, kCubeMapSeamless = 0x884F, kProgramPointSize = 0x8642;
} // namespace

// Each table is built as a local array and copied into the member of the same size. Position is
// the engine value, so a new entry must go at its engine index and the matching count must grow
// with it. A list shorter than its count would still compile and leave zeros at the end, which are
// not kGLNoEnum.
void EnumTablesGLES::Init(int level)
{
    // Level 1 is ES 2.0; all other levels take the later names.
    const bool es2 = level == 1;
    // The level plays no part in this list, which mixes ES names with the desktop values defined
    // above.
    const GLenum caps[kGLCapabilityCount] = {GL_BLEND,
                                             kColorLogicOp,
                                             GL_CULL_FACE,
                                             GL_DEBUG_OUTPUT_KHR,
                                             GL_DEBUG_OUTPUT_SYNCHRONOUS_KHR,
                                             kDepthClamp,
                                             GL_DEPTH_TEST,
                                             GL_DITHER,
                                             kFramebufferSRGB,
                                             kLineSmooth,
                                             kMultisample,
                                             GL_POLYGON_OFFSET_FILL,
                                             kPolygonOffsetLine,
                                             kPolygonOffsetPoint,
                                             kPolygonSmooth,
                                             kPrimitiveRestart,
                                             GL_PRIMITIVE_RESTART_FIXED_INDEX,
                                             GL_RASTERIZER_DISCARD,
                                             GL_SAMPLE_ALPHA_TO_COVERAGE,
                                             kSampleAlphaToOne,
                                             GL_SAMPLE_COVERAGE,
                                             kSampleShading,
                                             GL_SAMPLE_MASK,
                                             GL_SCISSOR_TEST,
                                             GL_STENCIL_TEST,
                                             kCubeMapSeamless,
                                             kProgramPointSize};
    for (int i = 0; i < kGLCapabilityCount; ++i)
        capability[i] = caps[i];

    // Place 2 has no GL primitive, so a caller has to handle kGLNoEnum before drawing with it.
    const GLenum topologies[kGLTopologyCount] = {GL_TRIANGLES, GL_TRIANGLE_STRIP, kGLNoEnum,
                                                 GL_LINES,     GL_LINE_STRIP,     GL_POINTS};
    for (int i = 0; i < kGLTopologyCount; ++i)
        topology[i] = topologies[i];

    // ShaderStageOfGLType returns positions in this list, for example 4 for GL_FRAGMENT_SHADER, so
    // reordering it also changes the reverse lookup.
    const GLenum stages[kGLShaderStageCount] = {GL_VERTEX_SHADER,   GL_TESS_CONTROL_SHADER, GL_TESS_EVALUATION_SHADER,
                                                GL_GEOMETRY_SHADER, GL_FRAGMENT_SHADER,     GL_COMPUTE_SHADER};
    for (int i = 0; i < kGLShaderStageCount; ++i)
        shaderStage[i] = stages[i];

    // The first two dimensions have no GL target. The entry at 3 is only a first choice by level,
    // since FollowCapabilities may replace it.
    const GLenum targets[kGLTextureDimensionCount] = {kGLNoEnum,
                                                      kGLNoEnum,
                                                      GL_TEXTURE_2D,
                                                      es2 ? kGLNoEnum : GL_TEXTURE_3D,
                                                      GL_TEXTURE_CUBE_MAP,
                                                      es2 ? kGLNoEnum : GL_TEXTURE_2D_ARRAY,
                                                      GL_TEXTURE_CUBE_MAP_ARRAY};
    for (int i = 0; i < kGLTextureDimensionCount; ++i)
        textureTarget[i] = targets[i];

    // The half-float enum of the ES 2.0 extension has a different number from the core one in ES
    // 3.0, so the two cannot be swapped.
    const GLenum components[kGLVertexComponentCount] = {GL_FLOAT, GLenum(es2 ? GL_HALF_FLOAT_OES : GL_HALF_FLOAT),
                                                        GL_UNSIGNED_BYTE, GL_BYTE, GL_UNSIGNED_INT};
    for (int i = 0; i < kGLVertexComponentCount; ++i)
        vertexComponent[i] = components[i];

    // The names ending in _OBJECT_EXT belong to the EXT_debug_label extension and differ in value
    // from the identifiers that KHR_debug uses for the same kinds of object.
    const GLenum labels[11] = {GL_BUFFER_OBJECT_EXT,
                               GL_SHADER_OBJECT_EXT,
                               GL_PROGRAM_OBJECT_EXT,
                               GL_VERTEX_ARRAY_OBJECT_EXT,
                               GL_QUERY_OBJECT_EXT,
                               GL_PROGRAM_PIPELINE_OBJECT_EXT,
                               GL_TRANSFORM_FEEDBACK,
                               GL_SAMPLER,
                               GL_TEXTURE,
                               GL_RENDERBUFFER,
                               GL_FRAMEBUFFER};
    for (int i = 0; i < 11; ++i)
        labelKind[i] = labels[i];

    // GL_NONE is a real GL value that selects no buffer, whereas kGLNoEnum in the next entry means
    // there is nothing to pass to GL.
    drawReadBuffer[0] = GL_NONE;
    drawReadBuffer[1] = kGLNoEnum;
    drawReadBuffer[2] = GL_BACK;
    // Colour attachment enums are consecutive, so attachment i goes to place 3 + i; attachment 7
    // fills place 10, the last one.
    for (int i = 0; i < 8; ++i)
        drawReadBuffer[3 + i] = GL_COLOR_ATTACHMENT0 + i;
    // These are bit masks, and the last entry joins colour and depth so that one blit can copy
    // both.
    const GLbitfield masks[4] = {GL_COLOR_BUFFER_BIT, GL_DEPTH_BUFFER_BIT, GL_STENCIL_BUFFER_BIT,
                                 GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT};
    for (int i = 0; i < 4; ++i)
        blitMask[i] = masks[i];

    // Places 8 and 9 are given as raw numbers.
    const GLenum buffers[kGLBufferTargetCount] = {
        GL_ELEMENT_ARRAY_BUFFER,     GL_ARRAY_BUFFER,         GL_COPY_WRITE_BUFFER,
        GL_COPY_READ_BUFFER,         GL_PIXEL_PACK_BUFFER,    GL_PIXEL_UNPACK_BUFFER,
        GL_DISPATCH_INDIRECT_BUFFER, GL_DRAW_INDIRECT_BUFFER, 0x80EE /* parameter buffer */,
        0x9192 /* query buffer */,   GL_UNIFORM_BUFFER,       GL_TRANSFORM_FEEDBACK_BUFFER,
        GL_SHADER_STORAGE_BUFFER,    GL_ATOMIC_COUNTER_BUFFER};
    for (int i = 0; i < kGLBufferTargetCount; ++i)
        bufferTarget[i] = buffers[i];

    // With a single target both entries are equal, so binding through one also replaces what was
    // bound through the other.
    framebufferTarget[0] = es2 ? GL_FRAMEBUFFER : GL_DRAW_FRAMEBUFFER;
    framebufferTarget[1] = es2 ? GL_FRAMEBUFFER : GL_READ_FRAMEBUFFER;
}

// Detection outranks the level in both directions: an ES 2.0 context with 3D textures gains
// GL_TEXTURE_3D at place 3, and a later one without them loses it. The 2D array target at 5 keeps
// the value that Init gave it.
void EnumTablesGLES::FollowCapabilities(bool separateFramebuffers, bool has3DTextures)
{
    framebufferTarget[0] = separateFramebuffers ? GL_DRAW_FRAMEBUFFER : GL_FRAMEBUFFER;
    framebufferTarget[1] = separateFramebuffers ? GL_READ_FRAMEBUFFER : GL_FRAMEBUFFER;
    textureTarget[3] = has3DTextures ? GLenum(GL_TEXTURE_3D) : kGLNoEnum;
}
