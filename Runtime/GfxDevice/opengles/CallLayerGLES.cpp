/*
 * Loads the GL entry points, sets the layer up from the detected capabilities, builds shaders and
 * programs, and keeps a record of the context's state so that calls which would change nothing are
 * dropped. Init fills the pointers and goes on to InitWithEntryPoints; ResetState then puts GL and
 * the records into the same known state and turns the cache on. While m_CacheValid is false, most
 * setters issue their call whatever the record says. GL state changed without going through the
 * layer leaves the records stale until the next ResetState.
 */
#include "Runtime/GfxDevice/opengles/CallLayerGLES.h"

#include "Runtime/Core/CommandLine/CommandLine.h"
#include "Runtime/Core/Log/Log.h"
#include "Runtime/GfxDevice/opengles/GraphicsCapsGLES.h"
#include "platform/gles/EAGLContext.h"
#include "platform/gles/GLESEntryPoints.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <dlfcn.h>
#include <vector>

namespace
{

// One pointer for the whole process, not one per thread; the layer is not owned through it.
CallLayerGLES* gCurrentGLLayer = nullptr;

// In the order of the shaderStage table, because CheckShader uses one index for both.
const char* const kShaderStageNames[kGLShaderStageCount] = {"vertex shader",
                                                            "tessellation control shader",
                                                            "tessellation evaluation shader",
                                                            "geometry evaluation shader",
                                                            "fragment evaluation shader",
                                                            "compute evaluation shader"};

// Fills the slot from the name when the slot is still empty.
template <class Slot>
void loadIfEmpty(Slot& slot, const char* name)
{
    // The first name that resolves wins, so the order of calls for one slot is the order of
    // preference.
    if (!slot)
        slot = reinterpret_cast<Slot>(LoadGLFunction(name));
}

void reportGLError(const char* message)
{
    ReportDebugMessage(message, 0, "", 0, kLogError, 0);
}

} // namespace

void* LoadGLFunction(const char* name)
{
    // gles::entryPoint keeps the process image open once and falls back to
    // the EGL lookup for names the image does not export.
    return gles::entryPoint(name);
}

CallLayerGLES* GetCurrentGLLayer()
{
    return gCurrentGLLayer;
}
void SetCurrentGLLayer(CallLayerGLES* layer)
{
    gCurrentGLLayer = layer;
}

CallLayerGLES::CallLayerGLES() : m_Tables(std::make_unique<EnumTablesGLES>())
{
    // Tables and format rows are built for the initial level already, so lookups work before Init;
    // InitWithEntryPoints builds them again.
    m_Tables->Init(m_Level);
    BuildFormatRowsGLES(m_FormatFeatures, m_FormatRows);
    for (int& dimension : m_UnitDimensions)
        dimension = 2;
    // kGLNoName stands for an unknown binding, which no real name matches, so that the next bind
    // is issued, even one of 0.
    for (GLuint& buffer : m_Buffers)
        buffer = kGLNoName;
    auto current = EAGLContext::currentContext();
    // A plain pointer: the layer does not keep the context alive.
    m_Context = current.get();
    m_Thread = pthread_self();
}

CallLayerGLES::~CallLayerGLES()
{
    // Only its own registration is withdrawn, so deleting an old layer leaves a newer current one
    // in place.
    if (gCurrentGLLayer == this)
        gCurrentGLLayer = nullptr;
}

// The context has to be current already, since loading reads GL strings. m_Level and
// m_NoExtensions are set before LoadEntryPoints because QueryExtension depends on both.
void CallLayerGLES::Init(EAGLContext* context, int& level)
{
    SetCurrentGLLayer(this);
    m_Context = context;
    m_Level = level;
    m_NoExtensions = HasCommandLineArgument("no-extensions");
    LoadEntryPoints(level);
    InitWithEntryPoints(level);
}

// Can be called without Init when the gl table is already filled; it repeats the assignments of
// Init for that reason.
void CallLayerGLES::InitWithEntryPoints(int& level)
{
    SetCurrentGLLayer(this);
    m_Level = level;
    m_NoExtensions = HasCommandLineArgument("no-extensions");
    GraphicsCaps& caps = GetGraphicsCaps();
    DetectCapsGLES(*this, caps, level);
    // The level is read again after detection and the enum tables are rebuilt for it, before the
    // features below are tested with them.
    m_Level = level;
    m_Tables->Init(level);
    const GraphicsCapsGLES& gles = caps.gles;
    m_Tables->FollowCapabilities(gles.hasFramebufferBlit, caps.has3DTextures);
    // Needs the pointer as well as the capability, so SetObjectLabel can call it without a test of
    // its own.
    m_HasDebugLabel = gles.hasDebugLabel && gl.glLabelObjectEXT;
    m_HasInstancing = caps.hasInstancing;
    m_HasBaseVertex = gles.hasBaseVertex;
    m_HasFramebufferBlit = gles.hasFramebufferBlit;
    m_HasBlitScaled = gles.hasBlitScaled;
    m_HasMultisample = caps.hasMultiSample;
    m_HasCoverageSample = gles.hasNVCoverageSample;
    m_HasCopyBuffer = gles.hasCopyBuffer;
    m_BuffersKeepTarget = gles.isMaliCopy;
    // The limits keep indices inside the layer's records, 32 units and 11 attributes. A device
    // that reports 16 attributes is used with 11.
    m_TextureUnitCount = std::clamp(caps.maxTexUnits, 1, 32);
    m_AttributeCount = std::clamp(gles.maxVertexAttributes, 0, 11);
    // The rows built in the constructor predate the detected features, so they are built again
    // from them, and only then are the render texture formats detected.
    DetectFormatFeatures();
    BuildFormatRowsGLES(m_FormatFeatures, m_FormatRows);
    DetectRenderTextureFormatsGLES(*this, caps);
}

void CallLayerGLES::LoadEntryPoints(int level)
{
    // Every slot starts empty, since loadIfEmpty would otherwise keep a pointer from an earlier
    // load.
    gl = GLESEntryPoints{};
// Each member of gl has the name of its GL function, so one macro gives the member, its type and
// the string to look up.
#define KOVEX_GLES_LOAD(name) gl.name = reinterpret_cast<decltype(gl.name)>(LoadGLFunction(#name));
    KOVEX_GLES_CORE_ENTRY_POINTS(KOVEX_GLES_LOAD)
    KOVEX_GLES_DESKTOP_ENTRY_POINTS(KOVEX_GLES_LOAD)
#undef KOVEX_GLES_LOAD
    loadIfEmpty(gl.glPatchParameteri, "glPatchParameteriOES");
    loadIfEmpty(gl.glPatchParameteri, "glPatchParameteriEXT");
    loadIfEmpty(gl.glPatchParameterfv, "glPatchParameterfv");
    loadIfEmpty(gl.glPatchParameterfv, "glPatchParameterfvOES");
    loadIfEmpty(gl.glPatchParameterfv, "glPatchParameterfvEXT");
    loadIfEmpty(gl.glBufferStorage, "glBufferStorage");
    loadIfEmpty(gl.glBufferStorage, "glBufferStorageEXT");
    // Unlike the other extension names this one replaces a core pointer that was found. The EXT
    // version belongs with glFramebufferTexture2DMultisampleEXT, loaded next, and the two are
    // meant to be used together. The IMG, APPLE and NV names below only fill a slot that is still
    // empty.
    if (auto ext = reinterpret_cast<decltype(gl.glRenderbufferStorageMultisample)>(
            LoadGLFunction("glRenderbufferStorageMultisampleEXT")))
        gl.glRenderbufferStorageMultisample = ext;
    loadIfEmpty(gl.glFramebufferTexture2DMultisample, "glFramebufferTexture2DMultisampleEXT");
    loadIfEmpty(gl.glRenderbufferStorageMultisample, "glRenderbufferStorageMultisampleIMG");
    loadIfEmpty(gl.glFramebufferTexture2DMultisample, "glFramebufferTexture2DMultisampleIMG");
    loadIfEmpty(gl.glRenderbufferStorageMultisample, "glRenderbufferStorageMultisampleAPPLE");
    loadIfEmpty(gl.glResolveMultisampleFramebufferAPPLE, "glResolveMultisampleFramebufferAPPLE");
    loadIfEmpty(gl.glRenderbufferStorageMultisample, "glRenderbufferStorageMultisampleNV");
    // ES 2.0 reaches these only through extensions; the pointer proves
    // nothing, so the extension string decides.
    if (level == 1)
    {
        if (QueryExtension("GL_OES_vertex_array_object"))
        {
            loadIfEmpty(gl.glBindVertexArray, "glBindVertexArrayOES");
            loadIfEmpty(gl.glDeleteVertexArrays, "glDeleteVertexArraysOES");
            loadIfEmpty(gl.glGenVertexArrays, "glGenVertexArraysOES");
            loadIfEmpty(gl.glIsVertexArray, "glIsVertexArrayOES");
        }
        // Unmapping and range mapping come from different extensions here, so one can be present
        // without the other; MapBufferRange and UnmapBuffer each test their own pointer.
        if (QueryExtension("GL_OES_mapbuffer"))
            loadIfEmpty(gl.glUnmapBuffer, "glUnmapBufferOES");
        if (QueryExtension("GL_EXT_map_buffer_range"))
        {
            loadIfEmpty(gl.glMapBufferRange, "glMapBufferRangeEXT");
            loadIfEmpty(gl.glFlushMappedBufferRange, "glFlushMappedBufferRangeEXT");
        }
        // The EXT discard call takes the same arguments as glInvalidateFramebuffer and can stand
        // in its slot.
        if (QueryExtension("GL_EXT_discard_framebuffer"))
            loadIfEmpty(gl.glInvalidateFramebuffer, "glDiscardFramebufferEXT");
        if (QueryExtension("GL_EXT_draw_buffers"))
            loadIfEmpty(gl.glDrawBuffers, "glDrawBuffersEXT");
        else if (QueryExtension("GL_NV_draw_buffers"))
            loadIfEmpty(gl.glDrawBuffers, "glDrawBuffersNV");
        if (QueryExtension("GL_OES_texture_3D"))
        {
            loadIfEmpty(gl.glTexImage3D, "glTexImage3DOES");
            loadIfEmpty(gl.glTexSubImage3D, "glTexSubImage3DOES");
        }
        if (QueryExtension("GL_NV_read_buffer"))
            loadIfEmpty(gl.glReadBuffer, "glReadBufferNV");
        if (QueryExtension("GL_NV_framebuffer_blit"))
            loadIfEmpty(gl.glBlitFramebuffer, "glBlitFramebufferNV");
        if (QueryExtension("GL_OES_get_program_binary"))
        {
            loadIfEmpty(gl.glGetProgramBinary, "glGetProgramBinaryOES");
            loadIfEmpty(gl.glProgramBinary, "glProgramBinaryOES");
        }
        if (QueryExtension("GL_EXT_texture_storage"))
        {
            loadIfEmpty(gl.glTexStorage2D, "glTexStorage2DEXT");
            loadIfEmpty(gl.glTexStorage3D, "glTexStorage3DEXT");
        }
    }
    // These are tried at every level; a slot filled by the core name is left as it is.
    loadIfEmpty(gl.glDrawElementsBaseVertex, "glDrawElementsBaseVertexOES");
    loadIfEmpty(gl.glDrawElementsBaseVertex, "glDrawElementsBaseVertexEXT");
    loadIfEmpty(gl.glDrawElementsInstancedBaseVertex, "glDrawElementsInstancedBaseVertexOES");
    loadIfEmpty(gl.glDrawElementsInstancedBaseVertex, "glDrawElementsInstancedBaseVertexEXT");
    loadIfEmpty(gl.glLabelObjectEXT, "glLabelObjectEXT");
    loadIfEmpty(gl.glGetObjectLabelEXT, "glGetObjectLabelEXT");
    if (QueryExtension("GL_ARB_sparse_texture"))
        loadIfEmpty(gl.glTexPageCommitment, "glTexPageCommitmentARB");
    else if (QueryExtension("GL_EXT_sparse_texture"))
        loadIfEmpty(gl.glTexPageCommitment, "glTexPageCommitmentEXT");
    if (QueryExtension("GL_KHR_blend_equation_advanced"))
        loadIfEmpty(gl.glBlendBarrier, "glBlendBarrierKHR");
    else if (QueryExtension("GL_NV_blend_equation_advanced"))
        loadIfEmpty(gl.glBlendBarrier, "glBlendBarrierNV");
}

// Builds the whole list anew for each query, which suits setup but not per-frame code. With the
// no-extensions argument everything counts as absent, and so does a null or empty name.
bool CallLayerGLES::QueryExtension(const char* name) const
{
    if (m_NoExtensions || !name || !*name)
        return false;
    // Every entry of the string is preceded by a space; a longer name that
    // starts with the queried one does not count.
    const std::string list = GetExtensionString();
    const std::string entry = std::string(" ") + name;
    // The search goes on after a partial hit: a query for GL_EXT_texture that first meets
    // GL_EXT_texture_storage sees '_' instead of a space and tries the next place.
    for (std::size_t at = list.find(entry); at != std::string::npos; at = list.find(entry, at + 1))
    {
        const std::size_t end = at + entry.size();
        if (end == list.size() || list[end] == ' ')
            return true;
    }
    return false;
}

std::string CallLayerGLES::GetExtensionString() const
{
    std::string out;
    if (!gl.glGetString)
        return out;
    // ES 2.0 has only the single string; later levels list entries by index. Both branches put a
    // space before the first entry, which QueryExtension relies on.
    if (m_Level == 1)
    {
        const char* list = reinterpret_cast<const char*>(gl.glGetString(GL_EXTENSIONS));
        if (list)
            out = std::string(" ") + list;
        return out;
    }
    GLint count = 0;
    gl.glGetIntegerv(GL_NUM_EXTENSIONS, &count);
    for (GLint i = 0; i < count; ++i)
    {
        const char* entry = reinterpret_cast<const char*>(gl.glGetStringi(GL_EXTENSIONS, i));
        if (entry)
            out.append(" ").append(entry);
    }
    return out;
}

const char* CallLayerGLES::GetDriverString(int which) const
{
    if (which < 0 || which > 3 || !gl.glGetString)
        return nullptr;
    // GL_VENDOR, GL_RENDERER, GL_VERSION and GL_EXTENSIONS are consecutive values, so which runs
    // from 0 to 3 in that order.
    return reinterpret_cast<const char*>(gl.glGetString(GL_VENDOR + which));
}

void CallLayerGLES::Submit(int kind)
{
    // Kind 0 only hands the commands to the driver, while kind 1 blocks until the GPU has finished
    // them. Other kinds do nothing.
    if (kind == 0)
        gl.glFlush();
    else if (kind == 1)
        gl.glFinish();
}

void CallLayerGLES::SetObjectLabel(int kind, GLuint object, GLsizei length, const char* text)
{
    if (!m_HasDebugLabel || kind < 0 || kind > 10)
        return;
    gl.glLabelObjectEXT(m_Tables->labelKind[kind], object, length, text);
}

void CallLayerGLES::GetObjectLabel(int kind, GLuint object, GLsizei bufferSize, GLsizei* length, char* text)
{
    // On an early return neither length nor text is written, so the caller has to initialise them.
    // The getter's pointer is tested here because m_HasDebugLabel covers only the setter's.
    if (!m_HasDebugLabel || kind < 0 || kind > 10 || !gl.glGetObjectLabelEXT)
        return;
    gl.glGetObjectLabelEXT(m_Tables->labelKind[kind], object, bufferSize, length, text);
}

// Shaders and programs --------------------------------------------------

GLuint CallLayerGLES::CompileShader(int stage, const char* source)
{
    // The result is not looked at here. Pass the name to CheckShader, which reads the status and
    // handles a failure. The source must end in a zero, as no length is given.
    if (stage < 0 || stage >= kGLShaderStageCount)
        return 0;
    GLuint shader = gl.glCreateShader(m_Tables->shaderStage[stage]);
    gl.glShaderSource(shader, 1, &source, nullptr);
    gl.glCompileShader(shader);
    return shader;
}

bool CallLayerGLES::CheckShader(GLuint& shader)
{
    // On failure the shader is deleted and the caller's variable becomes kGLNoName, so it must not
    // be attached afterwards.
    GLint status = 0;
    gl.glGetShaderiv(shader, GL_COMPILE_STATUS, &status);
    if (status == 1)
        return true;
    GLint logLength = 0;
    gl.glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &logLength);
    if (logLength == 0)
    {
        reportGLError("GLSL compilation failed, no infolog provided");
    }
    else
    {
        GLint sourceLength = 0;
        gl.glGetShaderiv(shader, GL_SHADER_SOURCE_LENGTH, &sourceLength);
        if (sourceLength >= 1)
        {
            // One byte more than GL reports, filled with zeros, so the text ends properly even if
            // the driver writes less.
            std::vector<char> source(static_cast<std::size_t>(sourceLength) + 1, '\0');
            gl.glGetShaderSource(shader, sourceLength, nullptr, source.data());
            std::vector<char> log(static_cast<std::size_t>(logLength) + 1, '\0');
            gl.glGetShaderInfoLog(shader, logLength, nullptr, log.data());
            GLint type = 0;
            // The name alone does not tell the stage, so GL is asked for it and the type is looked
            // up in the table; an unknown type leaves the stage name empty.
            gl.glGetShaderiv(shader, GL_SHADER_TYPE, &type);
            const char* stageName = "";
            for (int i = 0; i < kGLShaderStageCount; ++i)
                if (m_Tables->shaderStage[i] == static_cast<GLenum>(type))
                {
                    stageName = kShaderStageNames[i];
                    break;
                }
            ConsolePrintLines("-------- Shader compilation failed\n");
            ConsolePrintLines(source.data());
            ConsolePrintLines("-------- failed compiling:\n");
            ConsolePrintLines(stageName);
            // The compiler's own words, so that a failed shader is never
            // just a black object: one error entry carrying the log.
            std::string message = std::string("GLSL compilation failed (") + stageName + "):\n" + log.data();
            reportGLError(message.c_str());
        }
    }
    DeleteShader(shader);
    return false;
}

void CallLayerGLES::DeleteShader(GLuint& shader)
{
    if (!IsGLName(shader))
        return;
    // GL keeps a shader that is still attached until its program lets go of it, so shaders may be
    // deleted once the program is linked.
    gl.glDeleteShader(shader);
    shader = kGLNoName;
}

GLuint CallLayerGLES::CreateProgram(GLuint vertex, GLuint hull, GLuint domain, GLuint geometry, GLuint fragment)
{
    GLuint program = gl.glCreateProgram();
    // A stage that is not used has to be passed as 0. Linking is left to LinkProgram, so that
    // attribute locations, which take effect at the link, can be bound in between.
    for (GLuint shader : {vertex, hull, domain, geometry, fragment})
        if (shader != 0)
            gl.glAttachShader(program, shader);
    return program;
}

GLuint CallLayerGLES::CreateComputeProgram(GLuint compute)
{
    GLuint program = gl.glCreateProgram();
    gl.glAttachShader(program, compute);
    // Compute programs have no vertex attributes to bind first and are linked at once.
    gl.glLinkProgram(program);
    return program;
}

void CallLayerGLES::LinkProgram(GLuint program)
{
    gl.glLinkProgram(program);
}

bool CallLayerGLES::CheckProgram(GLuint& program)
{
    // Same contract as CheckShader: a failed program is logged, deleted and its variable set to
    // kGLNoName.
    GLint status = 0;
    gl.glGetProgramiv(program, GL_LINK_STATUS, &status);
    if (status == 1)
        return true;
    GLint logLength = 0;
    gl.glGetProgramiv(program, GL_INFO_LOG_LENGTH, &logLength);
    if (logLength != 0)
    {
        std::vector<char> log(static_cast<std::size_t>(logLength) + 1, '\0');
        gl.glGetProgramInfoLog(program, logLength, nullptr, log.data());
        std::string message = std::string("-------- GLSL link error: ") + log.data() + "\n\n";
        reportGLError(message.c_str());
    }
    else
    {
        reportGLError("-------- GLSL link failed, no info log provided.");
    }
    DeleteProgram(program);
    return false;
}

void CallLayerGLES::DeleteProgram(GLuint& program)
{
    if (!IsGLName(program))
        return;
    // GL puts off deleting a program that is in use, so it is taken out of use first. Clearing the
    // record also keeps a later program with a reused name from being taken for the current one.
    if (m_Program == program)
    {
        m_Program = 0;
        m_ProgramTessellation = false;
        gl.glUseProgram(0);
    }
    gl.glDeleteProgram(program);
    program = kGLNoName;
}

void CallLayerGLES::UseProgram(GLuint program, bool tessellation)
{
    // The tessellation flag is recorded together with the name, so a program has to be passed with
    // the same flag each time; a repeat returns before the flag is stored.
    if (m_CacheValid && m_Program == program)
        return;
    m_Program = program;
    m_ProgramTessellation = tessellation;
    gl.glUseProgram(program);
}

// Cached state -----------------------------------------------------------

void CallLayerGLES::Enable(int capability)
{
    // The table index doubles as the bit position, so capability 7 is bit 0x80 and indices must
    // stay below 64.
    const std::uint64_t bit = std::uint64_t(1) << capability;
    if (m_CacheValid && (m_Capabilities & bit))
        return;
    m_Capabilities |= bit;
    gl.glEnable(m_Tables->capability[capability]);
}

void CallLayerGLES::Disable(int capability)
{
    const std::uint64_t bit = std::uint64_t(1) << capability;
    if (m_CacheValid && !(m_Capabilities & bit))
        return;
    m_Capabilities &= ~bit;
    gl.glDisable(m_Tables->capability[capability]);
}

void CallLayerGLES::BindFramebuffer(int which, GLuint name)
{
    which &= 1;
    // Compared even while the cache is invalid; ResetState forces the call by storing kGLNoName
    // first.
    if (m_Framebuffers[which] == name)
        return;
    const GLenum target = m_Tables->framebufferTarget[which];
    // GL_FRAMEBUFFER binds for drawing and reading together, so both records change. Otherwise the
    // next bind of the other slot would be compared with a framebuffer that is no longer there.
    if (target == GL_FRAMEBUFFER)
        m_Framebuffers[0] = m_Framebuffers[1] = name;
    else
        m_Framebuffers[which] = name;
    gl.glBindFramebuffer(target, name);
}

void CallLayerGLES::ActivateTextureUnit(int unit)
{
    if (m_CacheValid && m_ActiveUnit == unit)
        return;
    m_ActiveUnit = unit;
    gl.glActiveTexture(GL_TEXTURE0 + unit);
}

void CallLayerGLES::BindTexture(GLuint name, int dimension)
{
    // After a reset m_ActiveUnit can be -1, which the clamp turns into a valid index.
    const int unit = std::clamp(m_ActiveUnit, 0, 31);
    if (m_CacheValid && m_UnitTextures[unit] == name)
        return;
    m_UnitTextures[unit] = name;
    // The dimension is kept so that DeleteTexture can unbind from the target the texture was bound
    // to.
    m_UnitDimensions[unit] = dimension;
    gl.glBindTexture(m_Tables->textureTarget[dimension], name);
}

void CallLayerGLES::BindTextureOnUnit(int unit, GLuint name, int dimension)
{
    // The unit has to come first, as BindTexture works on whichever unit is active.
    ActivateTextureUnit(unit);
    BindTexture(name, dimension);
}

void CallLayerGLES::DeleteTexture(GLuint& name)
{
    if (!IsGLName(name))
        return;
    // Unbinding moves the active unit, so it is noted here and restored after the loop. Units that
    // kept the deleted name would make BindTexture skip a new texture that gets the same one.
    const int previous = m_ActiveUnit;
    for (int unit = 0; unit < m_TextureUnitCount; ++unit)
    {
        if (m_UnitTextures[unit] != name)
            continue;
        ActivateTextureUnit(unit);
        BindTexture(0, m_UnitDimensions[unit]);
    }
    ActivateTextureUnit(previous);
    gl.glDeleteTextures(1, &name);
    name = kGLNoName;
}

void CallLayerGLES::SetVertexAttribute(int index, GLuint buffer, int kind, int components, int componentType,
                                       GLsizei stride, std::uintptr_t offset)
{
    if (index < 0 || index >= 11)
        return;
    const std::uint32_t bit = 1u << index;
    if (!m_CacheValid || !(m_EnabledAttributes & bit))
    {
        gl.glEnableVertexAttribArray(index);
        m_EnabledAttributes |= bit;
        // Rises with each change to the attributes, so two equal values mean that nothing changed
        // in between.
        ++m_AttributeGeneration;
    }
    // The last byte packs kind, components and type as 2, 3 and 3 bits: kind 1 with 4 components
    // of type 2 gives 64 + 32 + 2 = 98.
    const VertexAttributeRecord record{offset, std::uint32_t(stride), buffer,
                                       std::uint8_t((kind & 3) << 6 | (components & 7) << 3 | (componentType & 7))};
    if (m_CacheValid && m_Attributes[index] == record)
        return;
    m_Attributes[index] = record;
    ++m_AttributeGeneration;
    // The pointer call captures whatever is bound to GL_ARRAY_BUFFER at that moment. BindBuffer
    // will not do here, since TargetFor may send the bind to a copy target.
    if (!m_CacheValid || m_Buffers[1] != buffer)
    {
        gl.glBindBuffer(GL_ARRAY_BUFFER, buffer);
        m_Buffers[1] = buffer;
    }
    const GLenum type = m_Tables->vertexComponent[std::clamp(componentType, 0, kGLVertexComponentCount - 1)];
    const void* pointer = reinterpret_cast<const void*>(offset);
    // Kind 2 reaches the shader as integers. The others arrive as floats, with kind 1 normalised:
    // an unsigned byte of 255 reads as 1.0 instead of 255.0.
    if (kind == 2)
        gl.glVertexAttribIPointer(index, components, type, stride, pointer);
    else
        gl.glVertexAttribPointer(index, components, type, kind == 1 ? GL_TRUE : GL_FALSE, stride, pointer);
}

void CallLayerGLES::DisableVertexAttribute(int index)
{
    if (index < 0 || index >= 11)
        return;
    const std::uint32_t bit = 1u << index;
    if (m_CacheValid && !(m_EnabledAttributes & bit))
        return;
    // The pointer record stays, as GL keeps the pointer of a disabled array too; enabling it again
    // with the same layout needs no new pointer call.
    m_EnabledAttributes &= ~bit;
    ++m_AttributeGeneration;
    gl.glDisableVertexAttribArray(index);
}

void CallLayerGLES::DisableVertexAttributes(std::uint32_t locations)
{
    // Reduced to the 11 recorded attributes and, with a valid cache, to those that are enabled, so
    // a wide mask costs no extra calls.
    locations &= (1u << 11) - 1;
    if (m_CacheValid)
        locations &= m_EnabledAttributes;
    m_EnabledAttributes &= ~locations;
    if (locations != 0)
        ++m_AttributeGeneration;
    // Each round disables the lowest set bit and clears it: 0b10100 turns off attribute 2, then 4.
    for (; locations != 0; locations &= locations - 1)
        gl.glDisableVertexAttribArray(static_cast<GLuint>(std::countr_zero(locations)));
}

void CallLayerGLES::SetCullMode(int mode)
{
    if (m_CacheValid && m_CullMode == mode)
        return;
    m_CullMode = mode;
    // Mode 0 turns culling off, 1 culls front faces and 2 back faces.
    if (mode == 0)
    {
        Disable(2);
    }
    else if (mode == 1 || mode == 2)
    {
        gl.glCullFace(mode == 1 ? GL_FRONT : GL_BACK);
        Enable(2);
    }
}

void CallLayerGLES::DrawArrays(int topology, GLint first, GLsizei count, GLsizei instances)
{
    // With a tessellation program GL accepts only GL_PATCHES, so the topology argument is ignored.
    const GLenum primitive = m_ProgramTessellation ? GL_PATCHES : m_Tables->topology[topology];
    // Without instancing support the geometry is drawn once, whatever the count.
    if (instances > 1 && m_HasInstancing)
        gl.glDrawArraysInstanced(primitive, first, count, instances);
    else
        gl.glDrawArrays(primitive, first, count);
}

void CallLayerGLES::DrawElements(int topology, std::uintptr_t byteOffset, GLsizei count, GLint baseVertex,
                                 GLsizei instances)
{
    const GLenum primitive = m_ProgramTessellation ? GL_PATCHES : m_Tables->topology[topology];
    // Indices are 16 bits wide in each of the calls below, and the offset is in bytes into the
    // bound element buffer: index 6 starts at byte 12.
    const void* offset = reinterpret_cast<const void*>(byteOffset);
    const bool instanced = instances > 1 && m_HasInstancing;
    // Without base vertex support the value has no effect here, so the caller has to allow for it
    // in the attribute offsets.
    if (baseVertex != 0 && m_HasBaseVertex)
    {
        if (instanced)
            gl.glDrawElementsInstancedBaseVertex(primitive, count, GL_UNSIGNED_SHORT, offset, instances, baseVertex);
        else
            gl.glDrawElementsBaseVertex(primitive, count, GL_UNSIGNED_SHORT, offset, baseVertex);
    }
    else if (instanced)
    {
        gl.glDrawElementsInstanced(primitive, count, GL_UNSIGNED_SHORT, offset, instances);
    }
    else
    {
        gl.glDrawElements(primitive, count, GL_UNSIGNED_SHORT, offset);
    }
}

void CallLayerGLES::Clear(GLbitfield mask, const float color[4], float depth, int stencil)
{
    // The colour is read only when its bit is set and may be null otherwise. glClear obeys the
    // write masks and the scissor, so these must be right before the call.
    if (mask & GL_COLOR_BUFFER_BIT)
        gl.glClearColor(color[0], color[1], color[2], color[3]);
    if (mask & GL_DEPTH_BUFFER_BIT)
    {
        // ES takes the depth as a float; desktop levels use the double version.
        if (gl.glClearDepthf && !IsDesktopLevel())
            gl.glClearDepthf(depth);
        else if (gl.glClearDepth)
            gl.glClearDepth(depth);
    }
    if (mask & GL_STENCIL_BUFFER_BIT)
        gl.glClearStencil(stencil);
    gl.glClear(mask);
}

void CallLayerGLES::ResetState(GLuint defaultFramebuffer, GLuint defaultVertexArray)
{
    m_Context = EAGLContext::currentContext().get();
    m_Thread = pthread_self();
    // From here to the end the setters cannot skip their calls, so GL really receives each value,
    // whatever other code left in the context.
    m_CacheValid = false;
    m_Capabilities = 0;
    const GraphicsCaps& caps = GetGraphicsCaps();
    const GraphicsCapsGLES& gles = caps.gles;
    for (int capability : {6, 0, 24, 11, 23})
        Disable(capability);
    // sRGB attachments always encode, as on the devices without the write
    // switch: the switch is turned on, never off.
    if (gles.hasSRGBWriteControl)
        Enable(8);
    Enable(7);
    if (IsDesktopLevel() && caps.hasMultiSample)
        Enable(10);
    if (gles.forceDesktopContext)
        Enable(25);
    gl.glDepthFunc(GL_NEVER);
    gl.glDepthMask(GL_FALSE);
    gl.glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    gl.glBlendFuncSeparate(GL_ONE, GL_ZERO, GL_ONE, GL_ZERO);
    gl.glBlendEquationSeparate(GL_FUNC_ADD, GL_FUNC_ADD);
    for (GLenum face : {GL_FRONT, GL_BACK})
    {
        gl.glStencilFuncSeparate(face, GL_ALWAYS, 0, 255);
        gl.glStencilOpSeparate(face, GL_KEEP, GL_KEEP, GL_KEEP);
    }
    gl.glStencilMask(255);
    SetCullMode(2);
    // GL's own default is counter-clockwise, so this has to be set explicitly.
    gl.glFrontFace(GL_CW);
    if (gles.isDesktopCopy)
        SetWireframe(false);
    for (GLuint& sampler : m_Samplers)
        sampler = kGLNoName;
    if (gles.hasSamplerObjects)
        for (int unit = 0; unit < m_TextureUnitCount; ++unit)
            BindSampler(unit, 0);
    // All are unknown at first; only targets that are really unbound below are recorded as 0.
    // Those the context lacks stay unknown.
    for (GLuint& buffer : m_Buffers)
        buffer = kGLNoName;
    m_Buffers[0] = m_Buffers[1] = 0;
    gl.glBindBuffer(GL_ARRAY_BUFFER, 0);
    gl.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    const bool others[3] = {gles.hasQueryBufferObject, gles.hasIndirectParameters, gles.hasDrawIndirect};
    const int otherTargets[3] = {9, 8, 7};
    for (int i = 0; i < 3; ++i)
        if (others[i])
        {
            m_Buffers[otherTargets[i]] = 0;
            gl.glBindBuffer(m_Tables->bufferTarget[otherTargets[i]], 0);
        }
    if (m_HasCopyBuffer)
    {
        m_Buffers[2] = m_Buffers[3] = 0;
        gl.glBindBuffer(GL_COPY_READ_BUFFER, 0);
        gl.glBindBuffer(GL_COPY_WRITE_BUFFER, 0);
    }
    m_PatchVertices = -1;
    ResetIndexedBuffers();
    m_Program = 0;
    m_ProgramTessellation = false;
    gl.glUseProgram(0);
    m_ActiveUnit = -1;
    // Counting down leaves unit 0 active: with 16 units the loop runs from 15 to 0.
    for (int unit = m_TextureUnitCount - 1; unit >= 0; --unit)
    {
        m_UnitTextures[unit] = 0;
        BindTextureOnUnit(unit, 0, 2);
    }
    // The row length setting is not part of core ES 2.0 and would raise an error there.
    if (m_Level != 1)
        gl.glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    // Rows are tightly packed. With GL's default of 4, an RGB row of 5 texels, 15 bytes long,
    // would be taken as 16.
    gl.glPixelStorei(GL_PACK_ALIGNMENT, 1);
    gl.glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // BindFramebuffer does not look at m_CacheValid, so the unknown name is what makes it issue
    // the call.
    m_Framebuffers[0] = kGLNoName;
    BindFramebuffer(0, defaultFramebuffer);
    m_Framebuffers[1] = kGLNoName;
    BindFramebuffer(1, 0);
    m_DefaultVertexArray = defaultVertexArray;
    // The enable bits belong to the bound vertex array, so the default one is bound before the
    // attributes are disabled.
    if (gles.isDesktopOrES31)
    {
        m_VertexArray = kGLNoName;
        BindVertexArray(defaultVertexArray);
    }
    for (int i = 0; i < m_AttributeCount; ++i)
        gl.glDisableVertexAttribArray(i);
    m_EnabledAttributes = 0;
    for (VertexAttributeRecord& record : m_Attributes)
        record = {};
    ++m_AttributeGeneration;
    // Set last, once records and GL agree; any earlier and the setters above could have skipped
    // calls by trusting old records.
    m_CacheValid = true;
}
