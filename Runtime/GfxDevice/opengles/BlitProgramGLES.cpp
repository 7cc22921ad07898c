/*
 * Draws a texture over the current viewport with one oversized triangle and a small shader program
 * generated for the context's level. Create has to succeed first, since the blits return without
 * drawing while there is no program. One pair of Blit overloads works on the call layer alone and
 * keeps the caller's render states, while the device overload also sets fixed ones. BlitRegion
 * builds on the latter, turning the source rectangle into a texture coordinate offset and scale
 * and the destination into a viewport. Destroy resets everything, after which Create can run
 * again.
 */
#include "Runtime/GfxDevice/opengles/BlitProgramGLES.h"

#include "Runtime/GfxDevice/opengles/CallLayerGLES.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"

#include <cstdio>
#include <vector>

namespace
{

// Level 1 gets no version line and so the oldest GLSL dialect, the one with attribute, varying and
// gl_FragColor. The branches here and in blitDefines must agree, or the macros expand to keywords
// the dialect rejects.
const char* blitVersionLine(int level)
{
    if (level == 1)
        return "";
    return level >= 2 && level <= 4 ? "#version 300 es" : "#version 150";
}

// The macros let one shader body compile in both dialects. DECLARE_FRAG_COLOR is empty at level 1,
// where the output variable is built in.
const char* blitDefines(int level)
{
    if (level == 1)
        return "#define ATTRIBUTE_IN attribute\n#define VARYING_IN varying\n#define VARYING_OUT varying\n"
               "#define DECLARE_FRAG_COLOR\n#define FRAG_COLOR gl_FragColor\n#define SAMPLE_TEXTURE_2D texture2D\n";
    return "#define ATTRIBUTE_IN in\n#define VARYING_IN in\n#define VARYING_OUT out\n"
           "#define DECLARE_FRAG_COLOR out vec4 fragColor;\n#define FRAG_COLOR fragColor\n"
           "#define SAMPLE_TEXTURE_2D texture\n";
}

// Formats twice: the first pass only measures, and the second writes into a buffer with one extra
// byte for the terminator, which the returned string leaves out.
template <class... Args>
std::string formatBlitSource(const char* format, Args... args)
{
    const int length = std::snprintf(nullptr, 0, format, args...);
    std::vector<char> text(static_cast<std::size_t>(length) + 1);
    std::snprintf(text.data(), text.size(), format, args...);
    return std::string(text.data(), static_cast<std::size_t>(length));
}

// Each vertex is x, y, u, v. The corners (-1,3), (-1,-1) and (3,-1) enclose the whole clip square,
// and u and v run from 0 to 1 across its visible part: at (1,1) they are (1,1). A single triangle
// leaves no diagonal seam.
const GLfloat kBlitVertices[12] = {-1, 3, 0, 2, -1, -1, 0, 0, 3, -1, 2, 0};
const GLushort kBlitIndices[3] = {0, 1, 2};

} // namespace

std::string BlitVertexSourceGLES(int level)
{
    // The version line has to stay first, as GLSL ES 3.00 accepts nothing before it. The uniform
    // holds the offset in xy and the scale in zw.
    return formatBlitSource(
        "%s\n%s\nprecision highp float;\nATTRIBUTE_IN vec4 vertex;\nuniform vec4 uvOffsetAndScale;\n"
        "VARYING_OUT vec2 texCoord;\nvoid main()\n{\n    gl_Position = vec4(vertex.xy, 0.0, 1.0);\n"
        "    texCoord = vertex.zw * uvOffsetAndScale.zw + uvOffsetAndScale.xy;\n}\n",
        blitVersionLine(level), blitDefines(level));
}

// An alphaMode of 1 keeps the texture's alpha, and other values write 1.0. An sRGBMode of 1
// encodes linear colour as sRGB, leaving alpha alone.
std::string BlitFragmentSourceGLES(int level, int alphaMode, int sRGBMode)
{
    // step picks the linear segment below 0.00313 and the power curve from there on: 0.001 becomes
    // about 0.013, and 0.5 about 0.735.
    const char* conversion =
        sRGBMode == 1 ? "vec3 LinearToSRGB(vec3 c)\n{\n    return mix(c * 12.92, pow(c, vec3(0.41666)) * 1.055 - "
                        "vec3(0.055), step(vec3(0.003130), c));\n}\n"
                      : "";
    const char* output = sRGBMode == 1
                             ? (alphaMode == 1 ? "vec4(LinearToSRGB(c.rgb), c.a)" : "vec4(LinearToSRGB(c.rgb), 1.0)")
                             : (alphaMode == 1 ? "c" : "vec4(c.rgb, 1.0)");
    return formatBlitSource("%s\n%s\nprecision mediump float;\nVARYING_IN vec2 texCoord;\nDECLARE_FRAG_COLOR\n"
                            "uniform sampler2D tex;\n%svoid main()\n{\n    vec4 c = SAMPLE_TEXTURE_2D(tex, texCoord);\n"
                            "    FRAG_COLOR = %s;\n}\n",
                            blitVersionLine(level), blitDefines(level), conversion, output);
}

// Once a program exists, further calls return true at once and ignore their modes. Changing a mode
// takes a Destroy first.
bool BlitProgramGLES::Create(CallLayerGLES& layer, int alphaMode, int sRGBMode)
{
    if (m_Program != 0)
        return true;
    const std::string vertex = BlitVertexSourceGLES(layer.Level());
    const std::string fragment = BlitFragmentSourceGLES(layer.Level(), alphaMode, sRGBMode);
    GLuint vs = layer.CompileShader(0, vertex.c_str());
    GLuint fs = layer.CompileShader(4, fragment.c_str());
    GLuint program = layer.CreateProgram(vs, 0, 0, 0, fs);
    // Takes effect only at the next link, so it must precede LinkProgram. The blits feed their
    // vertices to attribute 0.
    layer.gl.glBindAttribLocation(program, 0, "vertex");
    layer.LinkProgram(program);
    // GL keeps attached shaders alive as long as their program needs them, so the names can go
    // right after linking.
    layer.DeleteShader(vs);
    layer.DeleteShader(fs);
    // A program that did not link would draw nothing: report it with the
    // log and keep no name, so that callers see the failure.
    if (!layer.CheckProgram(program))
        program = 0;
    m_Program = program;
    if (m_Program == 0)
        return false;
    m_TexLocation = layer.gl.glGetUniformLocation(m_Program, "tex");
    m_UvLocation = layer.gl.glGetUniformLocation(m_Program, "uvOffsetAndScale");
    // Made only after the link check, so a failed Create leaves no buffers behind.
    m_VertexBuffer = layer.CreateBuffer(1, sizeof(kBlitVertices), kBlitVertices, GL_STATIC_DRAW);
    m_IndexBuffer = layer.CreateBuffer(0, sizeof(kBlitIndices), kBlitIndices, GL_STATIC_DRAW);
    return true;
}

void BlitProgramGLES::Destroy(CallLayerGLES& layer)
{
    if (m_Program != 0)
        layer.DeleteProgram(m_Program);
    layer.DeleteBuffer(m_VertexBuffer);
    layer.DeleteBuffer(m_IndexBuffer);
    m_Program = m_VertexBuffer = m_IndexBuffer = 0;
    m_TexLocation = m_UvLocation = -1;
    // The states are only forgotten, not destroyed, because other blit programs of the device may
    // share them. The next device blit asks for them again.
    m_DepthState = nullptr;
    m_StencilState = nullptr;
    m_BlendState = nullptr;
    m_RasterState = nullptr;
}

void BlitProgramGLES::Blit(CallLayerGLES& layer, GLuint texture)
{
    const float whole[4] = {0, 0, 1, 1};
    Blit(layer, texture, whole);
}

// Leaves viewport, scissor, blend and depth as the caller set them, so they shape the result.
void BlitProgramGLES::Blit(CallLayerGLES& layer, GLuint texture, const float uvOffsetAndScale[4])
{
    if (m_Program == 0)
        return;
    layer.UseProgram(m_Program, false);
    layer.SetVertexAttribute(0, m_VertexBuffer, 0, 4, 0, 0, 0);
    layer.BindElementBuffer(m_IndexBuffer);
    layer.BindTextureOnUnit(0, texture, 2);
    layer.gl.glUniform1i(m_TexLocation, 0);
    layer.gl.glUniform4fv(m_UvLocation, 1, uvOffsetAndScale);
    layer.DrawElements(0, 0, 3, 0, 1);
    layer.BindElementBuffer(0);
}

void BlitProgramGLES::Blit(GfxDeviceGLES& device, TextureID texture, const float uvOffsetAndScale[4])
{
    const TextureGLES* record = device.FindTexture(texture);
    if (m_Program == 0 || record == nullptr)
        return;
    // The depth state stands for all four, which are fetched and cleared together. They come from
    // the device of the first call, so later calls must pass the same one.
    if (m_DepthState == nullptr)
    {
        // Interned by the device: every blit program of the device shares them.
        m_DepthState = device.CreateDepthState(GfxDepthState{false, 0});
        m_StencilState = device.CreateStencilState(GfxStencilState{});
        m_BlendState = device.CreateBlendState(GfxBlendState{});
        m_RasterState = device.CreateRasterState(GfxRasterState{0, 0, 0});
    }
    CallLayerGLES& layer = device.Layer();
    device.UseProgramGLES(m_Program, false, 0);
    layer.SetVertexAttribute(0, m_VertexBuffer, 0, 4, 0, 0, 0);
    layer.BindElementBuffer(m_IndexBuffer);
    device.SetTextureGLES(0, record->name, 2, DeviceTextureUnitsGLES::kNoSampler);
    layer.gl.glUniform1i(m_TexLocation, 0);
    layer.gl.glUniform4fv(m_UvLocation, 1, uvOffsetAndScale);
    // These replace the caller's states and are not put back afterwards. BlitRegion restores only
    // viewport and scissor.
    device.SetBlendState(m_BlendState);
    device.SetDepthState(m_DepthState);
    device.SetStencilState(m_StencilState, 0);
    device.SetRasterState(m_RasterState);
    layer.DrawElements(0, 0, 3, 0, 1);
    layer.BindElementBuffer(0);
}

// For a 200x100 texture, the region at (50,25) of size 100x50 gives offset (0.25, 0.25) and scale
// (0.5, 0.5). Both texture sizes must be nonzero because they are divisors.
void RegionUVOffsetAndScaleGLES(int textureWidth, int textureHeight, int x, int y, int width, int height, float out[4])
{
    const float u = 1.0f / static_cast<float>(textureWidth);
    const float v = 1.0f / static_cast<float>(textureHeight);
    out[0] = static_cast<float>(x) * u;
    out[1] = static_cast<float>(y) * v;
    out[2] = static_cast<float>(width) * u;
    out[3] = static_cast<float>(height) * v;
}

// The triangle fills the viewport, so setting that to the destination places the image, and any
// size difference is handled by texture sampling. A negative source size mirrors the image, as the
// coordinates then run backwards from the source origin.
void BlitProgramGLES::BlitRegion(GfxDeviceGLES& device, int textureWidth, int textureHeight, TextureID texture,
                                 int sourceX, int sourceY, int sourceWidth, int sourceHeight, int destX, int destY,
                                 int destWidth, int destHeight)
{
    // A texture without size has no region to take.
    if (textureWidth <= 0 || textureHeight <= 0)
        return;
    float uvOffsetAndScale[4];
    RegionUVOffsetAndScaleGLES(textureWidth, textureHeight, sourceX, sourceY, sourceWidth, sourceHeight,
                               uvOffsetAndScale);
    // The caller's viewport and scissor come back however the blit is left.
    struct Restore
    {
        GfxDeviceGLES& device;
        bool scissor;
        RectInt scissorRect;
        RectInt viewport;
        ~Restore()
        {
            // The scissor rectangle is set again only if scissoring was on. Otherwise it stays
            // disabled, as the blit left it.
            device.SetViewport(viewport);
            if (scissor)
                device.SetScissorRect(scissorRect);
        }
    } restore{device, device.IsScissorEnabled(), device.GetScissorRect(), device.GetViewport()};
    // Must come after restore is built, since its initialisers read the caller's values.
    device.SetViewport(RectInt{destX, destY, destWidth, destHeight});
    // The caller's scissor could otherwise cut away part of the destination.
    device.DisableScissor();
    Blit(device, texture, uvOffsetAndScale);
}
