// CallLayerGLES: the one object through which the OpenGL ES back end makes
// every GL call. It holds the entry points (resolved by name when the layer
// is initialised), the enum tables of the context's GL level, and the GL
// state it has set, so that a call which would change nothing is skipped.
//
// GL levels: 1 ES 2.0, 2 ES 3.0, 3 and 4 ES 3.1, 6 to 13 desktop core 3.2 to
// 4.5. The layer is used on the thread that owns the context only.
#pragma once

#include "Runtime/GfxDevice/opengles/EntryPointNames.h"
#include "Runtime/GfxDevice/opengles/EnumTablesGLES.h"
#include "Runtime/GfxDevice/opengles/TextureFormatsGLES.h"

#include <GLES3/gl32.h>
#include <GLES2/gl2ext.h>

#include <cstdint>
#include <memory>
#include <pthread.h>
#include <string>

class EAGLContext;
struct StencilStateGLES;

struct FramebufferBitDepthsGLES
{
    GLint bits[10] = {};
};

// A name no GL object has; delete operations leave it in the caller's name.
constexpr GLuint kGLNoName = 0xFFFFFFFFu;
inline bool IsGLName(GLuint name)
{
    return name != 0 && name != kGLNoName;
}

// One slot per entry point; a slot is null when its name does not resolve.
struct GLESEntryPoints
{
#define KOVEX_GLES_SLOT(name) decltype(&::name) name = nullptr;
    KOVEX_GLES_CORE_ENTRY_POINTS(KOVEX_GLES_SLOT)
#undef KOVEX_GLES_SLOT
    void(GL_APIENTRYP glQueryCounter)(GLuint id, GLenum target) = nullptr;
    void(GL_APIENTRYP glGetQueryObjectui64v)(GLuint id, GLenum pname, GLuint64* value) = nullptr;
    void(GL_APIENTRYP glDrawBuffer)(GLenum buffer) = nullptr;
    void(GL_APIENTRYP glPolygonMode)(GLenum face, GLenum mode) = nullptr;
    void(GL_APIENTRYP glClearDepth)(double depth) = nullptr;
    void(GL_APIENTRYP glClearBufferData)(GLenum target, GLenum internalFormat, GLenum format, GLenum type,
                                         const void* data) = nullptr;
    void(GL_APIENTRYP glClearBufferSubData)(GLenum target, GLenum internalFormat, GLintptr offset, GLsizeiptr size,
                                            GLenum format, GLenum type, const void* data) = nullptr;
    // Slots filled from suffixed names only.
    void(GL_APIENTRYP glPatchParameterfv)(GLenum pname, const GLfloat* values) = nullptr;
    PFNGLBUFFERSTORAGEEXTPROC glBufferStorage = nullptr;
    PFNGLFRAMEBUFFERTEXTURE2DMULTISAMPLEEXTPROC glFramebufferTexture2DMultisample = nullptr;
    // ES 2.0 resolves of "GL_APPLE_framebuffer_multisample": read into draw framebuffer.
    void(GL_APIENTRYP glResolveMultisampleFramebufferAPPLE)() = nullptr;
    PFNGLLABELOBJECTEXTPROC glLabelObjectEXT = nullptr;
    PFNGLGETOBJECTLABELEXTPROC glGetObjectLabelEXT = nullptr;
    // Sparse textures: the ARB or EXT page commitment.
    void(GL_APIENTRYP glTexPageCommitment)(GLenum target, GLint level, GLint x, GLint y, GLint z, GLsizei width,
                                           GLsizei height, GLsizei depth, GLboolean commit) = nullptr;
    // Advanced blending: the KHR or NV blend barrier.
    void(GL_APIENTRYP glBlendBarrier)() = nullptr;
};

// The single resolver: the process image first (core names), then the EGL
// lookup for suffixed names. Null when neither knows the name.
void* LoadGLFunction(const char* name);

class CallLayerGLES
{
public:
    CallLayerGLES();
    ~CallLayerGLES();
    CallLayerGLES(const CallLayerGLES&) = delete;
    CallLayerGLES& operator=(const CallLayerGLES&) = delete;

    // Makes this the current layer, resolves the entry points, reads the
    // extensions of the current context and fills the enum tables for the
    // level. The level is the requested GL level.
    void Init(EAGLContext* context, int& level);
    void LoadEntryPoints(int level);

    // Whether the context lists the extension as a whole entry. Always
    // false with "no-extensions" on the command line.
    bool QueryExtension(const char* name) const;
    // The extensions, each preceded by a space.
    std::string GetExtensionString() const;
    // 0 vendor, 1 renderer, 2 version, 3 extensions.
    const char* GetDriverString(int which) const;
    // 0 glFlush, 1 glFinish, anything else nothing.
    void Submit(int kind);
    void SetObjectLabel(int kind, GLuint object, GLsizei length, const char* text);
    void GetObjectLabel(int kind, GLuint object, GLsizei bufferSize, GLsizei* length, char* text);

    int Level() const { return m_Level; }
    bool IsDesktopLevel() const { return m_Level >= 6; }
    bool HasDebugLabel() const { return m_HasDebugLabel; }
    const EnumTablesGLES& Tables() const { return *m_Tables; }

    // Shaders and programs. Checks report failures through the engine's
    // error report, delete the object and leave kGLNoName in the name.
    GLuint CompileShader(int stage, const char* source);
    bool CheckShader(GLuint& shader);
    void DeleteShader(GLuint& shader);
    GLuint CreateProgram(GLuint vertex, GLuint hull, GLuint domain, GLuint geometry, GLuint fragment);
    GLuint CreateComputeProgram(GLuint compute);
    void LinkProgram(GLuint program);
    bool CheckProgram(GLuint& program);
    void DeleteProgram(GLuint& program);
    void UseProgram(GLuint program, bool tessellation);
    GLuint CurrentProgram() const { return m_Program; }
    bool CurrentProgramHasTessellation() const { return m_ProgramTessellation; }

    // Cached capabilities by the capability index of the enum tables.
    void Enable(int capability);
    void Disable(int capability);
    bool IsCapabilityCached(int capability) const { return (m_Capabilities >> capability) & 1; }

    // Framebuffer bindings: 0 draw, 1 read. Compared with the cached entry
    // whether or not the cache is valid.
    void BindFramebuffer(int which, GLuint name);
    GLuint CurrentFramebuffer(int which) const { return m_Framebuffers[which & 1]; }

    // Texture units.
    void ActivateTextureUnit(int unit);
    void BindTexture(GLuint name, int dimension);
    void BindTextureOnUnit(int unit, GLuint name, int dimension);
    void DeleteTexture(GLuint& name);
    int ActiveTextureUnit() const { return m_ActiveUnit; }

    // Texture objects (dimension: 2 2D, 3 3D, 4 cube; row: a format row).
    const FormatRowGLES& FormatRow(int row) const { return m_FormatRows[row]; }
    const FormatFeaturesGLES& FormatFeatures() const { return m_FormatFeatures; }
    GLuint CreateTexture(int dimension, int row, int mipCount, int width, int height, int depth, bool generateMipmaps);
    // The number of mip levels allocated.
    int SetupTextureStorage(GLuint name, int dimension, int row, int mipCount, int width, int height, int depth,
                            bool generateMipmaps);
    // Into the texture bound on the active unit; face -1 for all but cube faces.
    void UploadTextureLevel(int face, int dimension, int row, int level, int width, int height, int depth,
                            GLsizei imageSize, const void* data);
    void SetTextureSwizzle(int dimension, int swizzle);

    // Framebuffer objects and renderbuffers.
    GLuint GenerateFramebuffer();
    // Whether the framebuffer is complete; the draw binding is left as it was.
    bool CheckFramebuffer(GLuint name);
    GLuint CreateRenderbuffer(int samples, int row, int width, int height);
    void DeleteRenderbuffer(GLuint& name);
    // Rectangles are x, y, width, height. readBuffer: 0 none, 1 leave as
    // is, 2 back, 3 to 10 colour attachments 0 to 7. mask: 0 colour,
    // 1 depth, 2 stencil, 3 colour and depth.
    void Blit(GLuint source, int readBuffer, GLuint destination, GLuint intermediate, const int sourceRect[4],
              const int destinationRect[4], int mask);
    void BlitWhole(GLuint source, int readBuffer, GLuint destination, int width, int height, int mask);

    // Buffers; target is a buffer-target index (0 element array, 1 array,
    // 2 copy write, 3 copy read, ...). Unless buffers keep their own target
    // every binding for creation, upload and mapping goes to the generic
    // upload target.
    GLenum BindBuffer(GLuint name, int target);
    void UnbindBuffer(int target);
    void BindElementBuffer(GLuint name);
    GLuint CreateBuffer(int target, GLsizeiptr size, const void* data, GLenum usage);
    void DeleteBuffer(GLuint& name);
    void BufferData(GLuint name, int target, GLsizeiptr size, const void* data, GLenum usage);
    void BufferSubData(GLuint name, int target, GLintptr offset, GLsizeiptr size, const void* data);
    void* MapBufferRange(GLuint name, int target, GLintptr offset, GLsizeiptr length, GLbitfield access);
    void UnmapBuffer(GLuint name, int target);
    GLuint CachedBuffer(int target) const { return m_Buffers[target]; }

    // Vertex attributes: kind 0 float, 1 normalized, 2 pure integer;
    // component type by the vertex component table. An attribute whose
    // record is unchanged makes no call.
    void SetVertexAttribute(int index, GLuint buffer, int kind, int components, int componentType, GLsizei stride,
                            std::uintptr_t offset);
    void DisableVertexAttribute(int index);
    // Disables every attribute whose bit is set, with a call only for those
    // the cache knows enabled: one mask test per draw instead of a call per
    // location.
    void DisableVertexAttributes(std::uint32_t locations);
    // Changes whenever the layer changes or forgets the vertex attribute
    // state: a caller that remembers the inputs of its last attribute setup
    // may skip the next one with the same inputs while this stays the same.
    std::uint64_t AttributeGeneration() const { return m_AttributeGeneration; }

    // Cull mode: 0 off, 1 front faces, 2 back faces.
    void SetCullMode(int mode);

    // Draws; indices are 16-bit.
    void DrawArrays(int topology, GLint first, GLsizei count, GLsizei instances);
    void DrawElements(int topology, std::uintptr_t byteOffset, GLsizei count, GLint baseVertex, GLsizei instances);
    void Clear(GLbitfield mask, const float color[4], float depth, int stencil);

    // Puts the GL state and the cache in their known start state; until it
    // has run every cached operation makes its GL call. defaultFramebuffer
    // is the context's own.
    void ResetState(GLuint defaultFramebuffer, GLuint defaultVertexArray);
    bool IsCacheValid() const { return m_CacheValid; }

    // Every call goes through this table; tests may wrap its slots.
    GLESEntryPoints gl;

private:
    void DetectFormatFeatures();

    int TargetFor(int target) const;

    std::unique_ptr<EnumTablesGLES> m_Tables;
    bool m_BuffersKeepTarget = false;
    bool m_HasCopyBuffer = false;
    GLuint m_Buffers[kGLBufferTargetCount];
    FormatFeaturesGLES m_FormatFeatures;
    FormatRowGLES m_FormatRows[kGLFormatRowCount];
    bool m_HasFramebufferBlit = false;
    bool m_HasBlitScaled = false;
    bool m_HasMultisample = false;
    int m_Level = 2;
    bool m_HasDebugLabel = false;
    bool m_NoExtensions = false;
    bool m_HasInstancing = false;
    bool m_HasBaseVertex = false;
    int m_TextureUnitCount = 8;

    bool m_CacheValid = false;
    std::uint64_t m_Capabilities = 0;
    GLuint m_Framebuffers[2] = {kGLNoName, kGLNoName};
    GLuint m_Program = 0;
    bool m_ProgramTessellation = false;
    int m_ActiveUnit = 0;
    GLuint m_UnitTextures[32] = {};
    int m_UnitDimensions[32] = {};
    int m_CullMode = 0;
    GLuint m_DefaultVertexArray = 0;
    struct VertexAttributeRecord
    {
        std::uint64_t offset = 0;
        std::uint32_t stride = 0;
        GLuint buffer = 0;
        std::uint8_t key = 0;
        bool operator==(const VertexAttributeRecord&) const = default;
    };
    std::uint32_t m_EnabledAttributes = 0;
    VertexAttributeRecord m_Attributes[11];
    std::uint64_t m_AttributeGeneration = 0;
    int m_AttributeCount = 11;

    EAGLContext* m_Context = nullptr;
    pthread_t m_Thread{};

public:
    // What Init does once the entry points are resolved, on the slots
    // already in gl: capability detection into GetGraphicsCaps(), the
    // tables and format rows of the detected level, the render-texture
    // probes. Tests call it on a recording table.
    void InitWithEntryPoints(int& level);

    // Red, green, blue, alpha, depth, stencil bits, samples, sample
    // buffers, coverage samples, coverage buffers of the bound framebuffer.
    FramebufferBitDepthsGLES QueryFramebufferBitDepths() const;
    // Names 0 and kGLNoName are ignored. Bindings of the name move to the
    // replacement (0 when the replacement is the name itself).
    void DeleteFramebuffer(GLuint& name, GLuint replacement);

    // Incomplete-framebuffer report with bit 0 of the flags: the status
    // and the attachments, sent to the error report and kept for reading.
    bool CheckFramebuffer(GLuint name, int flags);
    const std::string& FramebufferReport() const { return m_FramebufferReport; }

    // Draw buffers: GL attachment values.
    void SetDrawBuffers(int count, const GLenum* buffers);

    // Vertex array objects; the binding is cached.
    GLuint GenerateVertexArray();
    void DeleteVertexArray(GLuint& name);
    void BindVertexArray(GLuint name);
    bool IsVertexArray(GLuint name);
    GLuint CurrentVertexArray() const { return m_VertexArray; }

    // Tessellation patches: cached, -1 after the full reset.
    void SetPatchVertices(int count);
    // Stencil record and reference, compared by identity whether or not the
    // cache is valid; the full reset leaves them.
    void SetStencil(const StencilStateGLES* state, int reference);
    // Wireframe through the polygon mode (desktop levels only).
    void SetWireframe(bool on);

    void DrawWithTransformFeedback(int topology, GLsizei count);
    void DrawArraysIndirect(int topology, std::uintptr_t byteOffset);

    // Texture objects beyond storage: sub-regions, mipmaps, sampling.
    // filter: 0 point, 1 bilinear, 2 trilinear; wrap: 0 repeat, 1 clamp.
    void UploadTextureSubRegion(GLuint name, int dimension, int row, int level, int x, int y, int z, int width,
                                int height, int depth, GLsizei imageSize, const void* data);
    void GenerateMipmaps(GLuint name, int dimension);
    // On the texture bound by the caller. compareMode: 0 depth compare,
    // 1 none, else unchanged; sRGBDecode: 0 decode, 1 skip, else unchanged.
    void SetSamplerState(int dimension, int filter, int wrap, int anisotropy, bool hasMipmaps, int compareMode,
                         float mipBias, int sRGBDecode);
    GLuint CreateSamplerObject(int filter, int wrap, int anisotropy);
    void DeleteSamplerObject(GLuint& name);
    void BindSampler(int unit, GLuint sampler);
    // Sparse textures (bound by the caller): false with the error reported
    // when the size is not a multiple of the format's tile.
    bool CreateSparseTexture(int dimension, int row, int mipCount, int width, int height, int& tileWidth,
                             int& tileHeight, int& sparseLevels);
    void CommitSparseRegion(int dimension, int level, int x, int y, int z, int width, int height, int depth,
                            bool commit);

    // Indexed and further buffer bindings, cached.
    void BindDrawIndirectBuffer(GLuint name);
    void BindUniformBuffer(int index, GLuint name);
    void BindTransformFeedbackBuffer(int index, GLuint name);
    void BindShaderStorageBuffer(int index, GLuint name);
    void BindAtomicCounterBuffer(int index, GLuint name);
    GLuint CachedIndexedBuffer(int kind, int index) const { return m_IndexedBuffers[kind][index]; }
    void FlushMappedBufferRange(GLuint name, int target, GLintptr offset, GLsizeiptr length);
    void ClearBuffer(GLuint name, int target);
    // Zeroes the range; the rest of the buffer is left as it is.
    void ClearBufferRange(GLuint name, int target, GLintptr offset, GLsizeiptr size);
    void CopyBuffer(GLuint source, GLuint destination, GLintptr sourceOffset, GLintptr destinationOffset,
                    GLsizeiptr size);

private:
    void ResetIndexedBuffers();

    bool m_HasCoverageSample = false;
    std::string m_FramebufferReport;
    GLuint m_VertexArray = 0;
    int m_PatchVertices = -1;
    bool m_Wireframe = false;
    const StencilStateGLES* m_Stencil = nullptr;
    int m_StencilReference = 0;
    GLuint m_Samplers[32] = {};
    // Uniform, transform-feedback, shader-storage and atomic-counter bindings.
    GLuint m_IndexedBuffers[4][64] = {};
};

// The layer in use, for the parts of the back end that have none at hand.
CallLayerGLES* GetCurrentGLLayer();
void SetCurrentGLLayer(CallLayerGLES* layer);
