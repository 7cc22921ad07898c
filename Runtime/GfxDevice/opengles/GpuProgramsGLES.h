// GLSL programs of the OpenGL ES device: one linked GL program per shader
// variant, built from a single text that carries every stage in #ifdef
// blocks; reflection of its uniforms into the variant's parameters, and the
// upload of a draw's parameter buffer through per-program value records.
#pragma once

#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/opengles/CallLayerGLES.h"

#include <string>
#include <vector>

class GfxDevice;
class GfxDeviceGLES;
struct VertexStreamSource;
struct VertexChannelsLayout;

// What the upload needs of one value a parameter buffer names, kept in one
// table per program in the order the buffer writes them, so that a draw
// reads its records from consecutive memory. A uniform of four components
// or fewer also keeps the words last sent to it.
struct ValueRecordGLES
{
    int32_t index;    // the uniform location, or the byte offset in a constant buffer
    uint8_t rowCount; // 3 for a 3x3 matrix
    uint8_t colCount;
    bool matrix; // 64 bytes in the buffer (a matrix or an array), else 16
    bool integer;
    bool cached;      // sent only when its words differ from `sent`
    uint32_t sent[4]; // all ones until the first send
};

// Sends a uniform vector of 1 to 4 components, integers truncated.
void SendUniformVectorGLES(CallLayerGLES& layer, bool integer, int location, int components, const float* values);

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
    // The parameters the build created (owned by the caller, which keeps
    // them as long as it draws with the program).
    const GpuProgramParameters* Parameters() const { return m_Parameters; }

private:
    bool Create(const std::string& source, ChannelAssigns& channels);
    bool CompileAndLink(const std::string& vertex, const std::string& fragment, const std::string& geometry,
                        const std::string& hull, const std::string& domain, ChannelAssigns& channels);
    void FillParameters(GpuProgramParameters& parameters);

    // The records of one value block, read after the record before.
    static ValueRecordGLES* FindRecord(ValueRecordGLES* begin, ValueRecordGLES* end, ValueRecordGLES* next,
                                       int32_t index);

    // What a draw reads, together.
    GLuint m_Program = 0;
    bool m_HasGeometry = false, m_HasHull = false, m_HasDomain = false;
    int m_PatchVertices = 0;
    const GpuProgramParameters* m_Parameters = nullptr;
    // Every value block's records (the global block's first, then each
    // constant buffer's), one record per index of a block.
    std::vector<ValueRecordGLES> m_Records;
    uint32_t m_GlobalRecords = 0;
    // The constant-buffer blocks: their name and where their records end.
    struct ConstantBlockGLES
    {
        int32_t nameID;
        uint32_t end;
    };
    std::vector<ConstantBlockGLES> m_ConstantBlocks;

    GLuint m_Shaders[6] = {};
    int m_GeometryInput = 0;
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
