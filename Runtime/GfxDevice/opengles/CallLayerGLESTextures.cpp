// Texture objects, framebuffer objects, renderbuffers and blits of the call
// layer, and what the context offers that the format rows depend on.
#include "Runtime/GfxDevice/opengles/CallLayerGLES.h"

#include "Runtime/GfxDevice/Base/GraphicsCaps.h"

#include <algorithm>
#include <GLES2/gl2ext.h>

namespace
{
// GL_EXT_framebuffer_multisample_blit_scaled; the ES headers lack it.
constexpr GLenum kGLScaledResolveNicest = 0x90BB;

// floor(log2(largest)) + 1
int mipMapCountOf(int width, int height, int depth)
{
    // The 1 in the list keeps zero or negative sizes at one level. A largest side of 16 halves to
    // 8, 4, 2 and 1, so the count is 5; a side of 4 gives 3.
    int largest = std::max({width, height, depth, 1});
    int count = 1;
    while (largest > 1)
    {
        largest >>= 1;
        ++count;
    }
    return count;
}
} // namespace

// Copies the caps into a fresh record and stores it whole. m_Level has to be set before this runs,
// and this has to run before textures are made: SetupTextureStorage reads textureStorage and
// swizzleMode from the result.
void CallLayerGLES::DetectFormatFeatures()
{
    const GraphicsCapsGLES& gles = GetGraphicsCaps().gles;
    FormatFeaturesGLES f;
    f.level = m_Level;
    f.textureStorage = gles.hasTextureStorage;
    f.sRGB = gles.hasSRGB;
    f.sRGBDXT = gles.hasSRGBCompressed;
    f.sRGBPVRTC = gles.hasPVRTCSRGB;
    f.swizzleMode = gles.bgraSupport;
    f.packedDepthStencil = gles.hasPackedDepthStencil;
    f.depth24 = gles.hasDepth24;
    f.nonLinearDepth = gles.hasNVDepthNonlinear;
    m_FormatFeatures = f;
}

// Makes the name and leaves the rest to SetupTextureStorage, whose return value is dropped. With
// block formats the texture can therefore end up with fewer levels than mipCount asked for.
GLuint CallLayerGLES::CreateTexture(int dimension, int row, int mipCount, int width, int height, int depth,
                                    bool generateMipmaps)
{
    GLuint name = 0;
    gl.glGenTextures(1, &name);
    SetupTextureStorage(name, dimension, row, mipCount, width, height, depth, generateMipmaps);
    return name;
}

// Allocates a texture without pixel data and returns the level count it settled on, which callers
// should use in place of mipCount. It works through the active unit and puts that unit's earlier
// texture back on both ways out.
int CallLayerGLES::SetupTextureStorage(GLuint name, int dimension, int row, int mipCount, int width, int height,
                                       int depth, bool generateMipmaps)
{
    const FormatRowGLES& r = m_FormatRows[row];
    int levels = mipCount;
    // Cuts the chain where a level would drop below the format's smallest size. With mipCount 9 (a
    // 256 texture) and smallest 4, k is 3 and 7 levels remain, 256 down to 4. With mipCount 2 and
    // the same k the result is 1, so there is always a base level.
    if (mipCount >= 2)
    {
        int smallest = 1;
        if (row == 39 || row == 40 || row == 43 || row == 44)
            smallest = 16;
        else if (row == 41 || row == 42 || row == 45 || row == 46)
            smallest = dimension == 2 ? 8 : 16;
        else if (r.flags & kGLFormatMin4x4)
            smallest = 4;
        // The smallest level's block decides; a volume's depth does not.
        const int k = mipMapCountOf(smallest, smallest, 1);
        levels = mipCount < k ? 1 : mipCount - k + 1;
    }
    // The clamp keeps the index inside 0 to 31 whatever m_ActiveUnit holds. Both values are read
    // before the bind below, because they are what gets restored at the end.
    const int unit = std::clamp(m_ActiveUnit, 0, 31);
    const GLuint previous = m_UnitTextures[unit];
    const int previousDimension = m_UnitDimensions[unit];
    BindTexture(name, dimension);
    const GLenum target = m_Tables->textureTarget[dimension];
    // Immutable storage can't be allocated twice: GL rejects a second glTexStorage call on the
    // same name. A texture that already has it keeps its storage, filters and swizzle, and just
    // the level count is worked out again.
    if (m_FormatFeatures.textureStorage)
    {
        GLint immutable = 0;
        gl.glGetTexParameteriv(target, GL_TEXTURE_IMMUTABLE_FORMAT, &immutable);
        if (immutable == 1)
        {
            BindTexture(previous, previousDimension);
            return levels;
        }
    }
    // GL's default minification filter expects mipmaps, so a texture with one level would be
    // incomplete and could not be sampled. The mipmap filter is therefore chosen only when there
    // is more than one level.
    gl.glTexParameteri(target, GL_TEXTURE_MIN_FILTER, levels > 1 ? GL_NEAREST_MIPMAP_NEAREST : GL_NEAREST);
    gl.glTexParameteri(target, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    const GraphicsCaps& caps = GetGraphicsCaps();
    if (caps.gles.isNotLevel1)
        gl.glTexParameteri(target, GL_TEXTURE_BASE_LEVEL, 0);
    // The parameter is the index of the last level, not a count: 7 levels give 6. Without it GL
    // would expect the chain to run down to 1x1 and treat a shortened one as incomplete.
    if (caps.hasMipMaxLevel)
        gl.glTexParameteri(target, GL_TEXTURE_MAX_LEVEL, levels - 1);
    // At level 1 the glTexImage calls get the same value for internal format and format. The
    // storage calls below don't use this and pass r.internalFormat directly, since glTexStorage
    // accepts sized formats.
    const GLenum internal = m_Level == 1 ? r.format : r.internalFormat;
    // This branch allocates the whole chain at once, and for a cube target glTexStorage2D covers
    // all six faces, so no face loop is needed. The branches after it touch level 0 alone.
    if (r.flags & kGLFormatStorage)
    {
        if (dimension == 3)
            gl.glTexStorage3D(target, levels, r.internalFormat, width, height, depth);
        else
            gl.glTexStorage2D(target, levels, r.internalFormat, width, height);
    }
    else if (r.flags & kGLFormatCompressed)
    {
        if (dimension == 2)
            gl.glCompressedTexImage2D(target, 0, r.internalFormat, width, height, 0, 0, nullptr);
        else if (dimension == 4)
            for (int face = 0; face < 6; ++face)
                gl.glCompressedTexImage2D(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face, 0, r.internalFormat, width, height, 0,
                                          0, nullptr);
    }
    else if (dimension == 3)
    {
        gl.glTexImage3D(target, 0, internal, width, height, depth, 0, r.format, r.type, nullptr);
    }
    else if (dimension == 4)
    {
        // glTexImage2D doesn't accept the cube map target itself, so the faces are defined one by
        // one. Their targets are consecutive values starting at positive X.
        for (int face = 0; face < 6; ++face)
            gl.glTexImage2D(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face, 0, internal, width, height, 0, r.format, r.type,
                            nullptr);
    }
    else
    {
        gl.glTexImage2D(target, 0, internal, width, height, 0, r.format, r.type, nullptr);
    }
    // For formats without the storage flag this is also what defines the levels past 0, which is
    // why it runs for them even when the caller didn't ask for mipmaps. Storage formats already
    // have their levels and need it on request only.
    if (generateMipmaps || (levels > 1 && !(r.flags & kGLFormatStorage)))
        gl.glGenerateMipmap(target);
    // Where the context swizzles, the formats GL keeps in other channels
    // read through the row's swizzle: alpha-only ones from red, BGR and BGRA
    // with red and blue exchanged.
    if (m_Level != 1 && m_FormatFeatures.swizzleMode == 2 && RowReadsThroughSwizzleGLES(row))
        SetTextureSwizzle(dimension, r.swizzle);
    BindTexture(previous, previousDimension);
    return levels;
}

// Uploads to whatever texture is bound on the active unit; nothing is bound or restored here, so
// the caller binds first. A face from 0 to 5 picks that cube face, and any other value uses the
// target of the dimension. imageSize matters to compressed rows alone.
void CallLayerGLES::UploadTextureLevel(int face, int dimension, int row, int level, int width, int height, int depth,
                                       GLsizei imageSize, const void* data)
{
    const FormatRowGLES& r = m_FormatRows[row];
    const GLenum target =
        face >= 0 && face <= 5 ? GLenum(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face) : m_Tables->textureTarget[dimension];
    const bool compressed = r.flags & kGLFormatCompressed;
    // Immutable levels can be filled but not redefined, so these rows take the SubImage calls and
    // need SetupTextureStorage to have run before. The other rows define the level anew with the
    // size passed in.
    if (r.flags & kGLFormatStorage)
    {
        if (compressed)
            gl.glCompressedTexSubImage2D(target, level, 0, 0, width, height, r.internalFormat, imageSize, data);
        else if (dimension == 3)
            gl.glTexSubImage3D(target, level, 0, 0, 0, width, height, depth, r.format, r.type, data);
        else
            gl.glTexSubImage2D(target, level, 0, 0, width, height, r.format, r.type, data);
        return;
    }
    if (compressed)
    {
        gl.glCompressedTexImage2D(target, level, r.internalFormat, width, height, 0, imageSize, data);
        return;
    }
    // Has to match the choice in SetupTextureStorage: levels with different internal formats make
    // a texture incomplete.
    const GLenum internal = m_Level == 1 ? r.format : r.internalFormat;
    if (dimension == 3)
        gl.glTexImage3D(target, level, internal, width, height, depth, 0, r.format, r.type, data);
    else
        gl.glTexImage2D(target, level, internal, width, height, 0, r.format, r.type, data);
}

// Applies to the texture bound on the active unit. The channels are set one at a time because
// OpenGL ES has no combined RGBA swizzle parameter.
void CallLayerGLES::SetTextureSwizzle(int dimension, int swizzle)
{
    const GLenum target = m_Tables->textureTarget[dimension];
    const GLenum names[4] = {GL_TEXTURE_SWIZZLE_R, GL_TEXTURE_SWIZZLE_G, GL_TEXTURE_SWIZZLE_B, GL_TEXTURE_SWIZZLE_A};
    for (int i = 0; i < 4; ++i)
        gl.glTexParameteri(target, names[i], GLint(kGLSwizzles[swizzle][i]));
}

// Framebuffers ------------------------------------------------------------

GLuint CallLayerGLES::GenerateFramebuffer()
{
    GLuint name = 0;
    gl.glGenFramebuffers(1, &name);
    return name;
}

// Slot 0 of m_Framebuffers is the draw binding and slot 1 the read binding. GL_FRAMEBUFFER in the
// status query means the draw binding, so the name goes into slot 0 for the check and the earlier
// one returns afterwards.
bool CallLayerGLES::CheckFramebuffer(GLuint name)
{
    const GLuint previous = m_Framebuffers[0];
    BindFramebuffer(0, name);
    const GLenum status = gl.glCheckFramebufferStatus(GL_FRAMEBUFFER);
    BindFramebuffer(0, previous);
    return status == GL_FRAMEBUFFER_COMPLETE;
}

// Falls back to a single-sampled buffer when samples is 0 or 1, when multisampling is missing or
// when its entry point was not loaded. The renderbuffer binding is left at 0, not at what it was
// before.
GLuint CallLayerGLES::CreateRenderbuffer(int samples, int row, int width, int height)
{
    GLuint name = 0;
    gl.glGenRenderbuffers(1, &name);
    gl.glBindRenderbuffer(GL_RENDERBUFFER, name);
    const GLenum internal = m_FormatRows[row].internalFormat;
    if (samples > 1 && m_HasMultisample && gl.glRenderbufferStorageMultisample)
        gl.glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, internal, width, height);
    else
        gl.glRenderbufferStorage(GL_RENDERBUFFER, internal, width, height);
    gl.glBindRenderbuffer(GL_RENDERBUFFER, 0);
    return name;
}

// Takes the name by reference and overwrites it with kGLNoName, so the caller doesn't keep a name
// that GL may hand out again.
void CallLayerGLES::DeleteRenderbuffer(GLuint& name)
{
    if (!IsGLName(name))
        return;
    gl.glBindRenderbuffer(GL_RENDERBUFFER, 0);
    gl.glDeleteRenderbuffers(1, &name);
    name = kGLNoName;
}

// The rectangles are x, y, width and height, while GL wants two corners: {10, 20, 100, 50} becomes
// 10, 20, 110, 70. The intermediate framebuffer is used just for a scaled multisample blit without
// the scaled-resolve extension. Both framebuffer bindings are restored at the end.
void CallLayerGLES::Blit(GLuint source, int readBuffer, GLuint destination, GLuint intermediate, const int s[4],
                         const int d[4], int mask)
{
    const GLuint previousRead = m_Framebuffers[1], previousDraw = m_Framebuffers[0];
    // GL_SAMPLES describes the draw framebuffer, so the source is bound there for the query even
    // though it will be read from.
    BindFramebuffer(0, source);
    GLint samples = 0;
    gl.glGetIntegerv(GL_SAMPLES, &samples);
    // Position doesn't count as scaling: moving a 64x64 area elsewhere still takes the GL_NEAREST
    // path.
    const bool scaled = s[2] != d[2] || s[3] != d[3];
    const bool multisampled = samples != 0;
    const GLenum filter = scaled && multisampled ? kGLScaledResolveNicest : scaled ? GL_LINEAR : GL_NEAREST;
    // A multisample resolve in OpenGL ES needs identical source and destination rectangles.
    // Without the extension the blit is split: resolve at the original size, then stretch the
    // single-sampled result.
    const bool twoStep = scaled && multisampled && !m_HasBlitScaled;
    const GLbitfield glMask = m_Tables->blitMask[std::clamp(mask, 0, 3)];
    // The read buffer belongs to the framebuffer bound for reading. It is queried before the
    // source takes that binding and set again after the earlier framebuffer is back, so the value
    // returns to its owner.
    GLint previousReadBuffer = GL_BACK;
    gl.glGetIntegerv(GL_READ_BUFFER, &previousReadBuffer);
    BindFramebuffer(1, source);
    // A readBuffer of 1 leaves the source's own setting alone. Framebuffer 0 has no colour
    // attachments, so it uses table entry 2 whatever was asked for.
    if (readBuffer != 1)
        gl.glReadBuffer(m_Tables->drawReadBuffer[source == 0 ? 2 : std::clamp(readBuffer, 0, 10)]);
    if (twoStep)
    {
        // The resolve keeps the source coordinates, so the intermediate has to reach at least s[0]
        // + s[2] by s[1] + s[3]. It then becomes the read side of the second blit.
        BindFramebuffer(0, intermediate);
        gl.glBlitFramebuffer(s[0], s[1], s[0] + s[2], s[1] + s[3], s[0], s[1], s[0] + s[2], s[1] + s[3], glMask,
                             GL_NEAREST);
        BindFramebuffer(1, intermediate);
        BindFramebuffer(0, destination);
        gl.glBlitFramebuffer(s[0], s[1], s[0] + s[2], s[1] + s[3], d[0], d[1], d[0] + d[2], d[1] + d[3], glMask,
                             GL_LINEAR);
    }
    else
    {
        BindFramebuffer(0, destination);
        gl.glBlitFramebuffer(s[0], s[1], s[0] + s[2], s[1] + s[3], d[0], d[1], d[0] + d[2], d[1] + d[3], glMask,
                             filter);
    }
    BindFramebuffer(1, previousRead);
    if (readBuffer != 1)
        gl.glReadBuffer(GLenum(previousReadBuffer));
    BindFramebuffer(0, previousDraw);
}

void CallLayerGLES::BlitWhole(GLuint source, int readBuffer, GLuint destination, int width, int height, int mask)
{
    if (!m_HasFramebufferBlit)
        return;
    // The same rectangle serves both sides, so the blit is never scaled and the intermediate
    // passed as 0 is never bound.
    const int rect[4] = {0, 0, width, height};
    Blit(source, readBuffer, destination, 0, rect, rect, mask);
}

// Reports on the framebuffer bound at the time of the call. Entries 0 to 5 are the channel, depth
// and stencil bits, 6 and 7 the multisample values, 8 and 9 the coverage values. What isn't
// queried keeps the default of the struct.
FramebufferBitDepthsGLES CallLayerGLES::QueryFramebufferBitDepths() const
{
    FramebufferBitDepthsGLES depths;
    if (!gl.glGetIntegerv)
        return depths;
    const GLenum names[6] = {GL_RED_BITS, GL_GREEN_BITS, GL_BLUE_BITS, GL_ALPHA_BITS, GL_DEPTH_BITS, GL_STENCIL_BITS};
    for (int i = 0; i < 6; ++i)
        gl.glGetIntegerv(names[i], &depths.bits[i]);
    if (m_HasMultisample)
    {
        gl.glGetIntegerv(GL_SAMPLES, &depths.bits[6]);
        gl.glGetIntegerv(GL_SAMPLE_BUFFERS, &depths.bits[7]);
    }
    // These two names exist only with the NV extension; asking without it would raise a GL error.
    if (m_HasCoverageSample)
    {
        gl.glGetIntegerv(GL_COVERAGE_SAMPLES_NV, &depths.bits[8]);
        gl.glGetIntegerv(GL_COVERAGE_BUFFERS_NV, &depths.bits[9]);
    }
    return depths;
}

// Moves both bindings off the framebuffer before deleting it. GL would fall back to 0 by itself,
// but m_Framebuffers would go on naming a deleted object. A replacement equal to the name becomes
// 0 for the same reason.
void CallLayerGLES::DeleteFramebuffer(GLuint& name, GLuint replacement)
{
    if (!IsGLName(name))
        return;
    if (replacement == name)
        replacement = 0;
    if (m_Framebuffers[0] == name)
        BindFramebuffer(0, replacement);
    if (m_Framebuffers[1] == name)
        BindFramebuffer(1, replacement);
    gl.glDeleteFramebuffers(1, &name);
    name = kGLNoName;
}
