// GLSL programs of the OpenGL ES device: one linked GL program per shader
// variant, built from a single text that carries every stage in #ifdef
// blocks; reflection of its uniforms into the variant's parameters, and the
// upload of a draw's parameter buffer through a per-program value cache.
#pragma once

#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/opengles/CallLayerGLES.h"

#include <string>
#include <unordered_map>
#include <vector>

class GfxDevice;
class GfxDeviceGLES;
struct VertexStreamSource;
struct VertexChannelsLayout;

// The last four words sent to each uniform location of one program.
class UniformCacheGLES
{
public:
    void Create(const GpuProgramParameters& parameters);
    void Destroy() { m_Slots.clear(); }
    // Sends the words unless they equal the cached ones, bit for bit.
    void SetUniform(CallLayerGLES& layer, bool integer, int location, int components, const float* values);
    size_t SlotCount() const { return m_Slots.size() / 4; }

private:
    std::vector<uint32_t> m_Slots;
};

class GlslGpuProgramGLES : public GpuProgram
{
public:
    // A failed build leaves the program not supported, with the reason
    // printed or reported.
    GlslGpuProgramGLES(const std::string& source, CreatedGpuProgramData& output);
    ~GlslGpuProgramGLES() override;

    // Makes the program current and sends the values of a parameter
    // buffer: the global block to uniforms, each constant-buffer block into
    // that buffer's copy, then the texture block. Returns the position after
    // the texture block.
    const uint8_t* ApplyValues(GfxDeviceGLES& device, const GpuProgramParameters& parameters, const uint8_t* buffer);

    GLuint Program() const { return m_Program; }
    bool HasTessellation() const { return m_HasHull || m_HasDomain; }
    bool HasGeometry() const { return m_HasGeometry; }
    // The GfxPrimitiveType the geometry stage takes (with a geometry stage).
    int GeometryInputTopology() const { return m_GeometryInput; }
    const UniformCacheGLES& Cache() const { return m_Cache; }
    // The parameters the build created (owned by the caller, which keeps
    // them as long as it draws with the program).
    const GpuProgramParameters* Parameters() const { return m_Parameters; }

private:
    bool Create(const std::string& source, ChannelAssigns& channels);
    bool CompileAndLink(const std::string& vertex, const std::string& fragment, const std::string& geometry,
                        const std::string& hull, const std::string& domain, ChannelAssigns& channels);
    void FillParameters(GpuProgramParameters& parameters);

    UniformCacheGLES m_Cache;
    GLuint m_Shaders[6] = {};
    bool m_HasGeometry = false, m_HasHull = false, m_HasDomain = false;
    GLuint m_Program = 0;
    // Per value block (0 the global one, then each constant buffer): the
    // parameter of each index the parameter buffer names.
    std::vector<std::unordered_map<int32_t, ValueParameter>> m_Blocks;
    std::vector<int32_t> m_BlockNames;
    const GpuProgramParameters* m_Parameters = nullptr;
    int m_GeometryInput = 0;
    int m_PatchVertices = 0;
};

// The fragment text as compiled at the layer's level (ES 2.0 texts get a
// default precision when they name none).
std::string PatchFragmentSourceGLES(const std::string& source, int level, bool highp);
// Binds the vertex inputs the text names to their locations and records the
// channel of each in the assigns.
bool BindVertexAttributesGLES(CallLayerGLES& layer, const std::string& vertex, ChannelAssigns& channels,
                              GLuint program);
void ReflectProgramGLES(CallLayerGLES& layer, GLuint program, GpuProgramParameters& parameters);
// Enables and points the attribute arrays of a draw; arrays the draw does
// not use are disabled (location 0 never is).
void SetupVertexAttributesGLES(GfxDevice& device, CallLayerGLES& layer, const ChannelAssigns& channels,
                               const VertexChannelsLayout& layout, const VertexStreamSource* streams,
                               uint32_t firstVertex, int streamCount, uint32_t vertexCount);

// The program factory the device installs.
GpuProgram* CreateGlslGpuProgramGLES(int programType, const char* source, CreatedGpuProgramData& output);
