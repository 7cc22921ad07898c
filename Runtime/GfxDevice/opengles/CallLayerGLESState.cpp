// The state cache beyond capabilities and bindings of the first draws:
// stencil, wireframe, patches, draw buffers, vertex arrays, further draws,
// samplers and texture sub-regions, sparse textures, indexed buffer
// bindings and the incomplete-framebuffer report.
#include "Runtime/GfxDevice/opengles/CallLayerGLES.h"

#include "Runtime/Core/Log/Log.h"
#include "Runtime/GfxDevice/Base/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/EnumConstantsGLES.h"
#include "Runtime/GfxDevice/opengles/StateFormsGLES.h"

#include <GLES2/gl2ext.h>

#include <algorithm>
#include <cstdio>

namespace
{
// Desktop and sparse-texture names the ES headers lack.
constexpr GLenum kGLTextureLodBias = 0x8501;
constexpr GLenum kGLPolygonLine = 0x1B01, kGLPolygonFill = 0x1B02;
constexpr GLenum kGLVirtualPageSizeX = 0x9195, kGLVirtualPageSizeY = 0x9196;
constexpr GLenum kGLTextureSparse = 0x91A6, kGLNumSparseLevels = 0x91AA;

// Both tables are indexed by the binding kind: 0 uniform, 1 transform feedback, 2 shader storage,
// 3 atomic counter. The counts bound the binds as well as the reset, and none may exceed 64, the
// length of a row in m_IndexedBuffers.
constexpr int kIndexedCounts[4] = {64, 4, 24, 8};
constexpr GLenum kIndexedTargets[4] = {GL_UNIFORM_BUFFER, GL_TRANSFORM_FEEDBACK_BUFFER, GL_SHADER_STORAGE_BUFFER,
                                       GL_ATOMIC_COUNTER_BUFFER};

const char* framebufferStatusText(GLenum status)
{
    switch (status)
    {
    case GL_FRAMEBUFFER_INCOMPLETE_ATTACHMENT:
        return "INCOMPLETE_ATTACHMENT";
    case GL_FRAMEBUFFER_INCOMPLETE_MISSING_ATTACHMENT:
        return "INCOMPLETE_MISSING_ATTACHMENT";
    case GL_FRAMEBUFFER_INCOMPLETE_DIMENSIONS:
        return "INCOMPLETE_DIMENSIONS";
    case 0x8CDA:
        return "INCOMPLETE_FORMATS";
    case 0x8CDB:
        return "INCOMPLETE_DRAW_BUFFER";
    case 0x8CDC:
        return "INCOMPLETE_READ_BUFFER";
    case GL_FRAMEBUFFER_UNSUPPORTED:
        return "UNSUPPORTED";
    case GL_FRAMEBUFFER_INCOMPLETE_MULTISAMPLE:
        return "GL_FRAMEBUFFER_INCOMPLETE_MULTISAMPLE";
    default:
        return "unknown error";
    }
}

// Only renderbuffers and textures are told apart; every other value reads as GL_NONE.
const char* attachmentTypeText(GLint type)
{
    if (type == GL_RENDERBUFFER)
        return "GL_RENDERBUFFER";
    if (type == GL_TEXTURE)
        return "GL_TEXTURE";
    return "GL_NONE";
}

// Folds both operations into two bits: bit 0 when either one is 3 or 4, bit 1 when either one lies
// in 21 to 35. Colour 3 with alpha 21 gives 3, colour 0 with alpha 4 gives 1, and 0 with 0 gives
// 0.
std::uint8_t blendKind(int colorOp, int alphaOp)
{
    auto minMax = [](int op) { return op == 3 || op == 4; };
    auto advanced = [](int op) { return op >= 21 && op <= 35; };
    return std::uint8_t((minMax(colorOp) || minMax(alphaOp) ? 1 : 0) |
                        (advanced(colorOp) || advanced(alphaOp) ? 2 : 0));
}
} // namespace

// Translates the engine's blend record into GL values once, so that applying it later needs no
// table lookups. Indices past the end of a table take its last entry (a factor of 12 reads entry
// 10); there is no lower bound, so the fields must not be negative. GL's blend enums lie below
// 0x10000 and fit the 16-bit fields.
BlendStateGLES MakeBlendStateGLES(const GfxBlendState& state)
{
    BlendStateGLES form;
    form.source = state;
    const int factors[4] = {state.srcBlend, state.dstBlend, state.srcBlendAlpha, state.dstBlendAlpha};
    for (int i = 0; i < 4; ++i)
        form.factors[i] = std::uint16_t(kGLBlendFactors[std::min(factors[i], 10)]);
    form.equations[0] = std::uint16_t(kGLBlendOperations[std::min<int>(state.blendOp, 35)]);
    form.equations[1] = std::uint16_t(kGLBlendOperations[std::min<int>(state.blendOpAlpha, 35)]);
    form.kind = blendKind(state.blendOp, state.blendOpAlpha);
    return form;
}

StencilStateGLES MakeStencilStateGLES(const GfxStencilState& state)
{
    StencilStateGLES form;
    form.source = state;
    // The slots are compare, pass, fail, depth fail, in that order. SetStencil relies on it when
    // it puts them into GL's argument order, so the two must change together.
    auto face = [](std::uint16_t out[4], int compare, int pass, int fail, int depthFail)
    {
        out[0] = std::uint16_t(kGLCompareFunctions[std::min(compare, 8)]);
        out[1] = std::uint16_t(kGLStencilOperations[std::min(pass, 7)]);
        out[2] = std::uint16_t(kGLStencilOperations[std::min(fail, 7)]);
        out[3] = std::uint16_t(kGLStencilOperations[std::min(depthFail, 7)]);
    };
    face(form.front, state.stencilFuncFront, state.stencilPassOpFront, state.stencilFailOpFront,
         state.stencilZFailOpFront);
    face(form.back, state.stencilFuncBack, state.stencilPassOpBack, state.stencilFailOpBack, state.stencilZFailOpBack);
    return form;
}

// Framebuffers -----------------------------------------------------------

bool CallLayerGLES::CheckFramebuffer(GLuint name, int flags)
{
    // Taken from the cache, not asked of GL, so that the draw binding can be put back once the
    // check is done.
    const GLuint previous = m_Framebuffers[0];
    BindFramebuffer(0, name);
    // For this query GL_FRAMEBUFFER means the draw binding, which is the one index 0 has just set.
    const GLenum status = gl.glCheckFramebufferStatus(GL_FRAMEBUFFER);
    const bool complete = status == GL_FRAMEBUFFER_COMPLETE;
    // Without bit 0 a failure shows only in the return value. A complete framebuffer does not
    // clear m_FramebufferReport either, so it keeps the text of the last failure that was
    // reported.
    if (!complete && (flags & 1))
    {
        char line[256];
        std::snprintf(line, sizeof(line), "OPENGL ERROR, framebuffer fail: %s\nDetailed description:\n",
                      framebufferStatusText(status));
        m_FramebufferReport = line;
        // Adds one line per attachment that has an object and skips empty ones. The format must
        // match the index: with 0 or more it takes number, type and name, with -1 only type and
        // name. The line buffer can be reused for each attachment because its text has been
        // appended to the report by then.
        auto describe = [&](GLenum attachment, const char* format, int index)
        {
            GLint object = 0, type = GL_NONE;
            gl.glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, attachment, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME,
                                                     &object);
            if (object == 0)
                return;
            gl.glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, attachment, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE,
                                                     &type);
            if (index >= 0)
                std::snprintf(line, sizeof(line), format, index, attachmentTypeText(type), object);
            else
                std::snprintf(line, sizeof(line), format, attachmentTypeText(type), object);
            m_FramebufferReport += line;
        };
        // At least attachment 0 is described, even when the capability is 0, and never more than
        // eight. A maxMRTs of 4 queries attachments 0 to 3.
        const int colours = std::clamp(GetGraphicsCaps().maxMRTs, 1, 8);
        for (int i = 0; i < colours; ++i)
            describe(GL_COLOR_ATTACHMENT0 + i, "GL_COLOR_ATTACHMENT%d Type:%s Value:%d\n", i);
        describe(GL_DEPTH_ATTACHMENT, "GL_DEPTH_ATTACHMENT Type:%s Value:%d\n", -1);
        describe(GL_STENCIL_ATTACHMENT, "GL_STENCIL_ATTACHMENT Type:%s Value:%d\n", -1);
        ReportDebugMessage(m_FramebufferReport.c_str(), 0, "", 0, kLogError, 0);
    }
    BindFramebuffer(0, previous);
    return complete;
}

// Desktop levels use the single-buffer call for zero or one buffer, where a count of 0 or a null
// list selects GL_NONE. Everything else passes the list on unchanged, and nothing happens when
// that entry point did not resolve. The choice is not cached: GL keeps it per framebuffer object,
// so it applies to the one bound for drawing.
void CallLayerGLES::SetDrawBuffers(int count, const GLenum* buffers)
{
    if (IsDesktopLevel() && count <= 1 && gl.glDrawBuffer)
    {
        gl.glDrawBuffer(count == 1 && buffers ? buffers[0] : GLenum(GL_NONE));
        return;
    }
    if (gl.glDrawBuffers)
        gl.glDrawBuffers(count, buffers);
}

// Vertex arrays, patches, stencil, wireframe ----------------------------------

GLuint CallLayerGLES::GenerateVertexArray()
{
    GLuint name = 0;
    gl.glGenVertexArrays(1, &name);
    return name;
}

// The caller's name becomes 0 here, which IsGLName rejects just as it rejects kGLNoName, so
// deleting the same variable twice makes no second call.
void CallLayerGLES::DeleteVertexArray(GLuint& name)
{
    if (!IsGLName(name))
        return;
    // GL falls back to no vertex array when the bound one goes.
    if (m_VertexArray == name)
        m_VertexArray = 0;
    gl.glDeleteVertexArrays(1, &name);
    name = 0;
}

void CallLayerGLES::BindVertexArray(GLuint name)
{
    // Returning before the generation is raised matters: binding the same array again leaves the
    // attribute setup a caller remembers usable.
    if (m_CacheValid && m_VertexArray == name)
        return;
    m_VertexArray = name;
    // The attribute state is the vertex array's.
    ++m_AttributeGeneration;
    gl.glBindVertexArray(name);
}

// GL reports a generated name as a vertex array only after its first bind, so a fresh name from
// GenerateVertexArray still gives false.
bool CallLayerGLES::IsVertexArray(GLuint name)
{
    return gl.glIsVertexArray && gl.glIsVertexArray(name);
}

// The reset value -1 equals no real patch size, so the first call after a full reset reaches GL.
void CallLayerGLES::SetPatchVertices(int count)
{
    if (m_CacheValid && m_PatchVertices == count)
        return;
    m_PatchVertices = count;
    gl.glPatchParameteri(GL_PATCH_VERTICES, count);
}

// A null state is ignored and the previous one stays in force. Only the pointer and the reference
// are compared, so a record must not be edited in place while it is current: the same address with
// the same reference returns early and the new contents would not be sent.
void CallLayerGLES::SetStencil(const StencilStateGLES* state, int reference)
{
    if (!state || (m_Stencil == state && m_StencilReference == reference))
        return;
    m_Stencil = state;
    m_StencilReference = reference;
    // Capability index 24 follows stencilEnable. The functions, operations and masks below are
    // sent even when the test is off, so GL matches the remembered record in full.
    if (state->source.stencilEnable)
        Enable(24);
    else
        Disable(24);
    const GLuint readMask = state->source.readMask;
    gl.glStencilFuncSeparate(GL_FRONT, state->front[0], reference, readMask);
    // GL takes stencil fail, depth fail, pass, hence slots 2, 3, 1 of the face built by
    // MakeStencilStateGLES.
    gl.glStencilOpSeparate(GL_FRONT, state->front[2], state->front[3], state->front[1]);
    gl.glStencilFuncSeparate(GL_BACK, state->back[0], reference, readMask);
    gl.glStencilOpSeparate(GL_BACK, state->back[2], state->back[3], state->back[1]);
    // Sets the write mask of both faces. It also limits which stencil bits a later clear can
    // change.
    gl.glStencilMask(state->source.writeMask);
}

// Where the polygon mode is not available this returns before touching the cache, so m_Wireframe
// keeps its value and capability 12 is left alone.
void CallLayerGLES::SetWireframe(bool on)
{
    if (!GetGraphicsCaps().gles.isDesktopCopy || !gl.glPolygonMode)
        return;
    if (m_CacheValid && m_Wireframe == on)
        return;
    m_Wireframe = on;
    if (on)
        Enable(12);
    else
        Disable(12);
    gl.glPolygonMode(GL_FRONT_AND_BACK, on ? kGLPolygonLine : kGLPolygonFill);
}

// The capture buffers and the program must be bound before this is called, since GL checks them at
// the begin. The topology has to map to points, lines or triangles, the only modes the begin
// accepts, and the same index is used for the draw so that both agree.
void CallLayerGLES::DrawWithTransformFeedback(int topology, GLsizei count)
{
    gl.glBeginTransformFeedback(m_Tables->topology[topology]);
    DrawArrays(topology, 0, count, 1);
    gl.glEndTransformFeedback();
}

// The offset is in bytes into the buffer bound for indirect draws, not a client pointer, so
// BindDrawIndirectBuffer has to come first. GL requires it to be a multiple of 4.
void CallLayerGLES::DrawArraysIndirect(int topology, std::uintptr_t byteOffset)
{
    gl.glDrawArraysIndirect(m_Tables->topology[topology], reinterpret_cast<const void*>(byteOffset));
}

// Textures and samplers --------------------------------------------------------

void CallLayerGLES::UploadTextureSubRegion(GLuint name, int dimension, int row, int level, int x, int y, int z,
                                           int width, int height, int depth, GLsizei imageSize, const void* data)
{
    // The unit's texture and dimension are saved from the cache and bound again at the end, so
    // callers keep their binding. The clamp keeps the index inside the 32 cached units.
    const int unit = std::clamp(m_ActiveUnit, 0, 31);
    const GLuint previous = m_UnitTextures[unit];
    const int previousDimension = m_UnitDimensions[unit];
    BindTexture(name, dimension);
    const FormatRowGLES& r = m_FormatRows[row];
    const GLenum target = m_Tables->textureTarget[dimension];
    // imageSize matters only for compressed rows, where GL needs the byte count. For the others GL
    // works out how much to read from the dimensions, format and type, and z and depth are used
    // for dimension 3 alone.
    if (r.flags & kGLFormatCompressed)
        gl.glCompressedTexSubImage2D(target, level, x, y, width, height, r.internalFormat, imageSize, data);
    else if (dimension == 3)
        gl.glTexSubImage3D(target, level, x, y, z, width, height, depth, r.format, r.type, data);
    else
        gl.glTexSubImage2D(target, level, x, y, width, height, r.format, r.type, data);
    BindTexture(previous, previousDimension);
}

// GL derives the smaller levels from the base level, so that level must be uploaded first. The
// previous binding of the unit is restored as in UploadTextureSubRegion.
void CallLayerGLES::GenerateMipmaps(GLuint name, int dimension)
{
    const int unit = std::clamp(m_ActiveUnit, 0, 31);
    const GLuint previous = m_UnitTextures[unit];
    const int previousDimension = m_UnitDimensions[unit];
    BindTexture(name, dimension);
    gl.glGenerateMipmap(m_Tables->textureTarget[dimension]);
    BindTexture(previous, previousDimension);
}

// Writes the parameters into the texture object bound on the active unit. Nothing is cached, so
// each call repeats its GL calls; the parameters then stay with the texture.
void CallLayerGLES::SetSamplerState(int dimension, int filter, int wrap, int anisotropy, bool hasMipmaps,
                                    int compareMode, float mipBias, int sRGBDecode)
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    const GLenum target = m_Tables->textureTarget[dimension];
    // The mask keeps the index inside the two wrap modes: 2 reads as 0 (repeat), 3 as 1 (clamp).
    const GLint glWrap = GLint(kGLWrapModes[wrap & 1]);
    gl.glTexParameteri(target, GL_TEXTURE_WRAP_S, glWrap);
    gl.glTexParameteri(target, GL_TEXTURE_WRAP_T, glWrap);
    if (caps.has3DTextures)
        gl.glTexParameteri(target, GL_TEXTURE_WRAP_R, glWrap);
    gl.glTexParameteri(target, GL_TEXTURE_MAG_FILTER, GLint(kGLMagFilters[std::clamp(filter, 0, 2)]));
    // The mipmap flag matters because a texture lacking its smaller levels is incomplete in GL
    // when the minification filter reads mipmaps.
    gl.glTexParameteri(target, GL_TEXTURE_MIN_FILTER, GLint(GLMinFilter(std::clamp(filter, 0, 2), hasMipmaps)));
    // Zero or less leaves the texture's current anisotropy alone. A larger request is cut to the
    // limit: 16 with a maximum of 8 sets 8.
    if (anisotropy > 0 && caps.hasAnisoFilter)
        gl.glTexParameteri(target, GL_TEXTURE_MAX_ANISOTROPY_EXT, std::min(anisotropy, caps.maxAnisoLevel));
    if (caps.isDesktopGL)
        gl.glTexParameterf(target, kGLTextureLodBias, mipBias);
    if (caps.hasShadowSamplers)
    {
        // Mode 0 makes shadow lookups return whether the reference is less than or equal to the
        // stored depth. Mode 1 returns the stored value itself, and other modes leave the texture
        // as it was.
        if (compareMode == 0)
        {
            gl.glTexParameteri(target, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
            gl.glTexParameteri(target, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
        }
        else if (compareMode == 1)
        {
            gl.glTexParameteri(target, GL_TEXTURE_COMPARE_MODE, GL_NONE);
        }
    }
    if (caps.gles.hasSRGBDecode && (sRGBDecode == 0 || sRGBDecode == 1))
        gl.glTexParameteri(target, GL_TEXTURE_SRGB_DECODE_EXT, sRGBDecode == 0 ? GL_DECODE_EXT : GL_SKIP_DECODE_EXT);
}

// A sampler bound to a unit overrides the parameters of the texture there. The filter is requested
// without mipmaps, and the compare mode is not set, so it keeps GL's default of no comparison.
GLuint CallLayerGLES::CreateSamplerObject(int filter, int wrap, int anisotropy)
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    GLuint sampler = 0;
    gl.glGenSamplers(1, &sampler);
    const GLint glWrap = GLint(kGLWrapModes[wrap & 1]);
    gl.glSamplerParameteri(sampler, GL_TEXTURE_WRAP_S, glWrap);
    gl.glSamplerParameteri(sampler, GL_TEXTURE_WRAP_T, glWrap);
    if (caps.has3DTextures)
        gl.glSamplerParameteri(sampler, GL_TEXTURE_WRAP_R, glWrap);
    filter = std::clamp(filter, 0, 2);
    gl.glSamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER, GLint(kGLMagFilters[filter]));
    gl.glSamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER, GLint(GLMinFilter(filter, false)));
    if (anisotropy > 0 && caps.hasAnisoFilter)
        gl.glSamplerParameteri(sampler, GL_TEXTURE_MAX_ANISOTROPY_EXT, std::min(anisotropy, caps.maxAnisoLevel));
    return sampler;
}

void CallLayerGLES::DeleteSamplerObject(GLuint& name)
{
    if (!IsGLName(name))
        return;
    gl.glDeleteSamplers(1, &name);
    name = kGLNoName;
}

// Units outside 0 to 31 are ignored. Binding sampler 0 hands the unit back to the texture's own
// parameters, as written by SetSamplerState.
void CallLayerGLES::BindSampler(int unit, GLuint sampler)
{
    if (unit < 0 || unit >= 32)
        return;
    if (m_CacheValid && m_Samplers[unit] == sampler)
        return;
    m_Samplers[unit] = sampler;
    gl.glBindSampler(GLuint(unit), sampler);
}

// The tile size is written even when the call fails, so the caller can see what would have fitted;
// sparseLevels is written only on success.
bool CallLayerGLES::CreateSparseTexture(int dimension, int row, int mipCount, int width, int height, int& tileWidth,
                                        int& tileHeight, int& sparseLevels)
{
    const GLenum target = m_Tables->textureTarget[dimension];
    const GLenum internal = m_FormatRows[row].internalFormat;
    GLint x = 0, y = 0;
    gl.glGetInternalformativ(target, internal, kGLVirtualPageSizeX, 1, &x);
    gl.glGetInternalformativ(target, internal, kGLVirtualPageSizeY, 1, &y);
    tileWidth = x;
    tileHeight = y;
    // A tile of 0, which is what x and y hold if the query writes nothing, must not reach the
    // modulo, so it accepts only a size of 0. With 256-pixel tiles 512 fits, while 300 leaves 44
    // and is refused.
    auto fits = [](int size, int tile) { return tile == 0 ? size == 0 : size % tile == 0; };
    if (!fits(width, tileWidth) || !fits(height, tileHeight))
    {
        char message[256];
        std::snprintf(message, sizeof(message),
                      "Sparse textures on OpenGL must be multiple of tile size. Tile size for this format is "
                      "%ix%i; trying to create texture of size %ix%i",
                      tileWidth, tileHeight, width, height);
        ReportDebugMessage(message, 0, "", 0, kLogError, 0);
        return false;
    }
    // The sparse flag has to be set before the storage call, because storage is immutable
    // afterwards and would otherwise be fully backed by memory.
    gl.glTexParameteri(target, kGLTextureSparse, GL_TRUE);
    gl.glTexStorage2D(target, mipCount, internal, width, height);
    GLint levels = 0;
    gl.glGetTexParameteriv(target, kGLNumSparseLevels, &levels);
    sparseLevels = levels;
    // Levels from this index on are smaller than a tile can divide and form the mip tail, which is
    // committed as one unit, so a single call on its first level backs them all. For 1024x1024
    // with 3 sparse levels that call covers 128x128. The max keeps a narrow texture from shifting
    // down to 0.
    if (levels < mipCount && gl.glTexPageCommitment)
        gl.glTexPageCommitment(target, levels, 0, 0, 0, std::max(1, width >> levels), std::max(1, height >> levels), 1,
                               GL_TRUE);
    return true;
}

// Does nothing without the entry point. Offsets must be multiples of the tile size
// CreateSparseTexture returned, and so must the sizes unless the region reaches the edge of the
// level.
void CallLayerGLES::CommitSparseRegion(int dimension, int level, int x, int y, int z, int width, int height, int depth,
                                       bool commit)
{
    if (!gl.glTexPageCommitment)
        return;
    gl.glTexPageCommitment(m_Tables->textureTarget[dimension], level, x, y, z, width, height, depth,
                           commit ? GL_TRUE : GL_FALSE);
}

// Buffers -------------------------------------------------------------------------

void CallLayerGLES::BindDrawIndirectBuffer(GLuint name)
{
    // Slot 7 caches the indirect-draw binding. It is bound directly and not through BindBuffer,
    // which may choose the generic upload target, while the draw reads from exactly this target.
    if (m_CacheValid && m_Buffers[7] == name)
        return;
    m_Buffers[7] = name;
    gl.glBindBuffer(GL_DRAW_INDIRECT_BUFFER, name);
}

namespace
{
// Shared by the four indexed binds below. An index beyond the count for its kind is dropped
// silently: transform feedback accepts 0 to 3 although its cache row has 64 entries. The validity
// flag is passed in because a free function cannot read the private member.
void bindIndexed(CallLayerGLES& layer, bool cacheValid, GLuint (&cache)[64], int kind, int index, GLuint name)
{
    if (index < 0 || index >= kIndexedCounts[kind])
        return;
    if (cacheValid && cache[index] == name)
        return;
    cache[index] = name;
    layer.gl.glBindBufferBase(kIndexedTargets[kind], GLuint(index), name);
}
} // namespace

// In this and the next three methods the cache row and the kind number must be the same, since the
// kind also selects the count and the GL target.
void CallLayerGLES::BindUniformBuffer(int index, GLuint name)
{
    bindIndexed(*this, m_CacheValid, m_IndexedBuffers[0], 0, index, name);
}
void CallLayerGLES::BindTransformFeedbackBuffer(int index, GLuint name)
{
    bindIndexed(*this, m_CacheValid, m_IndexedBuffers[1], 1, index, name);
}
void CallLayerGLES::BindShaderStorageBuffer(int index, GLuint name)
{
    bindIndexed(*this, m_CacheValid, m_IndexedBuffers[2], 2, index, name);
}
void CallLayerGLES::BindAtomicCounterBuffer(int index, GLuint name)
{
    bindIndexed(*this, m_CacheValid, m_IndexedBuffers[3], 3, index, name);
}

// GL's bindings go to 0 but the cache is filled with kGLNoName, which matches no real name and not
// 0 either, so the next bind of each index always reaches GL.
void CallLayerGLES::ResetIndexedBuffers()
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    const GraphicsCapsGLES& gles = caps.gles;
    const bool present[4] = {gles.hasUniformBuffers, caps.hasTransformFeedback, caps.hasComputeShaders,
                             caps.hasComputeShaders};
    const int counts[4] = {gles.maxUniformBufferBindings, gles.transformFeedbackBuffers, gles.maxStorageBufferBindings,
                           gles.maxAtomicCounterBufferBindings};
    for (int kind = 0; kind < 4; ++kind)
    {
        for (GLuint& name : m_IndexedBuffers[kind])
            name = kGLNoName;
        // The cache row is cleared even for an absent kind, but its GL target is skipped because
        // the context does not know it.
        if (!present[kind])
            continue;
        // Stops at the smaller of the context's limit and the table: 84 uniform bindings reset 64,
        // a limit of 24 resets 24.
        for (int i = 0; i < std::min(counts[kind], kIndexedCounts[kind]); ++i)
            gl.glBindBufferBase(kIndexedTargets[kind], GLuint(i), 0);
    }
    if (caps.hasComputeShaders)
        gl.glBindBuffer(GL_DISPATCH_INDIRECT_BUFFER, 0);
}

// The buffer must be mapped with the explicit-flush bit, and the offset counts from the start of
// the mapped range, not of the buffer. BindBuffer returns the target it used, which is why its
// result goes straight into the call.
void CallLayerGLES::FlushMappedBufferRange(GLuint name, int target, GLintptr offset, GLsizeiptr length)
{
    if (gl.glFlushMappedBufferRange)
        gl.glFlushMappedBufferRange(BindBuffer(name, target), offset, length);
}

// Fills the whole buffer by repeating one 32-bit zero. Without the entry point neither the buffer
// nor its binding changes.
void CallLayerGLES::ClearBuffer(GLuint name, int target)
{
    const GLuint zero = 0;
    if (gl.glClearBufferData)
        gl.glClearBufferData(BindBuffer(name, target), GL_R32UI, GL_RED, GL_UNSIGNED_INT, &zero);
}

// Prefers the GL clear and falls back to mapping the range and writing zeros; with neither
// available the buffer stays as it is. Offset and size must be multiples of 4, the size of the
// R32UI element being written.
void CallLayerGLES::ClearBufferRange(GLuint name, int target, GLintptr offset, GLsizeiptr size)
{
    const GraphicsCapsGLES& gles = GetGraphicsCaps().gles;
    const GLuint zero = 0;
    if (gles.hasClearBuffer && gl.glClearBufferSubData)
    {
        gl.glClearBufferSubData(BindBuffer(name, target), GL_R32UI, offset, size, GL_RED, GL_UNSIGNED_INT, &zero);
        return;
    }
    if (!gles.hasMapBufferRange)
        return;
    // Only the range is written; invalidating it keeps the rest intact.
    void* mapped = MapBufferRange(name, target, offset, size, GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_RANGE_BIT);
    if (!mapped)
        return;
    // Written as whole 32-bit words, so a size of 16 stores four zeros.
    if (size >= 4)
        std::fill_n(static_cast<std::uint32_t*>(mapped), size / 4, 0u);
    UnmapBuffer(name, target);
}

void CallLayerGLES::CopyBuffer(GLuint source, GLuint destination, GLintptr sourceOffset, GLintptr destinationOffset,
                               GLsizeiptr size)
{
    // The destination may land on the generic upload target, so the copy uses the target
    // BindBuffer returns. The source needs a binding point of its own because both buffers are
    // bound at once. They may be the same buffer as long as the two ranges do not overlap.
    const GLenum write = BindBuffer(destination, 2);
    if (!m_CacheValid || m_Buffers[3] != source)
    {
        m_Buffers[3] = source;
        gl.glBindBuffer(GL_COPY_READ_BUFFER, source);
    }
    gl.glCopyBufferSubData(GL_COPY_READ_BUFFER, write, sourceOffset, destinationOffset, size);
}
