// GPU programs, their parameter layouts and the flat parameter buffers the
// device takes with each draw (the shader side writes them from its property
// sheets).
//
// Parameter buffer (little-endian, no padding): one value block for the
// global parameters, then one per constant buffer, each a sequence of
// {int32 parameter index; value} ended by -1, the value 16 bytes (a float
// and three zero words for one column, else four floats) or 64 bytes (a
// column-major matrix, for matrices and arrays); then the texture block
// {int32 count; count x {index, sampler index, TextureID}}; then per buffer
// parameter j {int32 j; int32 buffer}; then -1.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "Runtime/Core/Containers/dynamic_array.h"
#include "Runtime/GfxDevice/Base/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/Base/ShaderChannels.h"

class GfxDevice;

// The stage of a program that holds both the vertex and the fragment stage.
constexpr int32_t kGpuProgramStageVertexAndFragment = 6;

class GpuProgram
{
public:
    GpuProgram();
    virtual ~GpuProgram();
    // The back end's own operation.
    virtual void BackEndOperation() {}
    virtual bool IsSupported() const { return !notSupported; }

    // The ShaderType the program runs at, or
    // kGpuProgramStageVertexAndFragment; -1 until the back end knows.
    int32_t stage = -1;
    bool notSupported = false;
    bool secondFlag = false;
    int32_t reserved = 0;
};

struct ValueParameter
{
    int32_t nameID;
    int32_t index;
    int32_t arraySize;
    int32_t type;
    uint8_t rowCount;
    uint8_t colCount;
    uint8_t isMatrix;
    uint8_t pad;
};
static_assert(sizeof(ValueParameter) == 20, "value parameters are copied as records");

struct TextureParameter
{
    int32_t nameID;
    int32_t index;
    int32_t samplerIndex;
    int32_t dimension;
};

// An image a program writes through: its name and image unit.
struct ImageParameter
{
    int32_t nameID;
    int32_t unit;
};

// Buffer bindings an OpenGL program may name (0 .. this - 1).
constexpr int kMaxBufferBindings = 256;

struct BufferParameter
{
    int32_t nameID = -1;
    int32_t index = 0;
    int32_t valueA = -1;
    int32_t valueB = -1;
};

struct ConstantBuffer
{
    int32_t nameID = -1;
    dynamic_array<ValueParameter> valueParams;
    int32_t size = 0;
    // The binding slot the program declares for the buffer; -1 when none.
    int32_t bindIndex = -1;
};

// The per-object matrices the back end computes for each draw.
enum BuiltinInstanceMatrix : int
{
    kBuiltinInstanceMatrixMVP = 0,
    kBuiltinInstanceMatrixMV = 1,
    kBuiltinInstanceMatrixObjectToWorld = 2,
    kBuiltinInstanceMatrixWorldToObject = 3,
    kBuiltinInstanceMatrixTransposeMV = 4,
    kBuiltinInstanceMatrixInverseTransposeMV = 5,
};

// Masks of per-object matrices, one bit per BuiltinInstanceMatrix, by the
// inputs they follow: a device computes only those whose inputs changed and
// that the program reads.
enum : uint32_t
{
    kBuiltinMatrixGroupWorld = 1u << kBuiltinInstanceMatrixObjectToWorld | 1u << kBuiltinInstanceMatrixWorldToObject,
    kBuiltinMatrixGroupWorldView = 1u << kBuiltinInstanceMatrixMV | 1u << kBuiltinInstanceMatrixTransposeMV |
                                   1u << kBuiltinInstanceMatrixInverseTransposeMV,
    kBuiltinMatrixGroupMVP = 1u << kBuiltinInstanceMatrixMVP,
    kBuiltinMatrixGroupAll = kBuiltinMatrixGroupWorld | kBuiltinMatrixGroupWorldView | kBuiltinMatrixGroupMVP,
};
// The per-object matrices of a draw that the mask names, indexed by
// BuiltinInstanceMatrix, from the device projection, the world-view and the
// world matrix; the others are left as they were.
void ComputeBuiltinInstanceMatrices(const Matrix4x4f& projection, const Matrix4x4f& worldView, const Matrix4x4f& world,
                                    uint32_t matrices, Matrix4x4f out[kBuiltinInstanceMatrixCount]);

struct BuiltinMatrixParam
{
    int32_t index = -1;
    int16_t rows = 0;
    int16_t cols = 0;
    // Constant-buffer name ID in the low 16 bits, its size in the high 16; 0
    // for the global block.
    int32_t cbInfo = 0;
};

// Patch records that let a display list refresh global and built-in values.
struct GpuProgramPatchRecord
{
    int32_t sheetOffset;
    int32_t nameID;
    int64_t bufferOffset;
    int32_t textureIndex;
    int32_t samplerIndex;
};

struct GpuProgramPatchInfo
{
    enum Kind
    {
        kFloat = 0,
        kVector = 1,
        kMatrix = 2,
        kTexture = 3,
        kBuffer = 4,
        kKindCount = 5,
    };
    dynamic_array<GpuProgramPatchRecord> records[kKindCount];
};

// Sorted, duplicate-free set of non-built-in name IDs an Add operation reports.
typedef std::vector<int32_t> PropertyNameSet;

class GpuProgramParameters
{
public:
    enum Status
    {
        kStatusNew = 0,
        kStatusModified = 1,
        kStatusFinalized = 2,
    };

    GpuProgramParameters();

    // constantBuffer < 0: the global block.
    void AddVectorParam(int index, int type, int dimension, const char* name, int constantBuffer,
                        PropertyNameSet* outNames);
    void AddMatrixParam(int index, int type, const char* name, int rows, int cols, int constantBuffer,
                        PropertyNameSet* outNames);
    void AddTextureParam(int index, int samplerIndex, const char* name, int dimension, PropertyNameSet* outNames);
    void AddBufferParam(int bindingIndex, const char* name, PropertyNameSet* outNames, int valueA, int valueB);
    void AddImageParam(int unit, const char* name, PropertyNameSet* outNames);
    // Appends a constant buffer and returns its index.
    int AddConstantBuffer(const char* name, int size);

    void Finalize();
    void FinalizeIfNeeded()
    {
        if (status == kStatusModified)
            Finalize();
    }

    // The renderer whose buffer rule AddBufferParam follows (an OpenGL
    // renderer stores each buffer at its binding index).
    void SetRenderer(int rendererID) { renderer = rendererID; }

    dynamic_array<ValueParameter> valueParams;
    dynamic_array<uint64_t> nameIndex;
    std::vector<TextureParameter> textureParams;
    std::vector<ImageParameter> imageParams;
    dynamic_array<BufferParameter> bufferParams;
    std::vector<ConstantBuffer> constantBuffers;
    // The binding of each atomic-counter buffer of the program, in order.
    std::vector<int32_t> atomicCounterBindings;
    dynamic_array<uint8_t> backEndArrayA;
    dynamic_array<uint8_t> backEndArrayB;
    BuiltinMatrixParam builtinMatrices[kBuiltinInstanceMatrixCount];
    int32_t status = kStatusNew;

private:
    dynamic_array<ValueParameter>& BlockFor(int constantBuffer);
    int renderer;
};

// The output record of program creation.
struct CreatedGpuProgramData
{
    CreatedGpuProgramData();
    ~CreatedGpuProgramData();
    CreatedGpuProgramData(const CreatedGpuProgramData&) = delete;
    CreatedGpuProgramData& operator=(const CreatedGpuProgramData&) = delete;

    GpuProgramParameters& GetParams();
    ChannelAssigns& GetChannels();

    GpuProgramParameters* params = nullptr;
    ChannelAssigns* channels = nullptr;
    intptr_t backEndWord = 0;
    const char* shaderName = "<unknown>";
};

// The back ends' program constructors; null until a back end installs them.
struct GpuProgramFactories
{
    GpuProgram* (*createGLES)(int programType, const char* source, CreatedGpuProgramData& output) = nullptr;
    GpuProgram* (*createMetal)(int programType, const char* source, CreatedGpuProgramData& output) = nullptr;
};
GpuProgramFactories& GetGpuProgramFactories();

// Whether a program of that type runs on a device of that renderer with the
// current capabilities.
bool IsGpuProgramTypeUsable(int renderer, int programType);
// Program creation on a device of the given renderer.
GpuProgram* CreateGpuProgram(int renderer, int programType, const char* source, CreatedGpuProgramData& output);
// 0 usable, 1 not for the real device.
int CheckGpuProgramSupport(int programType);

// Reads one value block of a parameter buffer: find(index) gives the
// parameter a record names (null when the block has none), apply(parameter,
// values) takes its 4 or 16 floats. Returns the position after the block's
// end mark, or null at a record naming no parameter of the block.
template <class Find, class Apply>
const uint8_t* ReadParameterValueBlock(const uint8_t* buffer, Find find, Apply apply)
{
    for (;;)
    {
        int32_t index;
        std::memcpy(&index, buffer, sizeof(index));
        buffer += sizeof(index);
        if (index == -1)
            return buffer;
        const ValueParameter* parameter = find(index);
        if (parameter == nullptr)
            return nullptr;
        const bool matrix = parameter->isMatrix || parameter->arraySize != 1;
        float values[16];
        std::memcpy(values, buffer, matrix ? 64 : 16);
        buffer += matrix ? 64 : 16;
        apply(*parameter, values);
    }
}

// Calls SetTextures for a texture block and returns the position after it.
const uint8_t* ApplyTextureBlock(const uint8_t* block, GfxDevice& device, ShaderType stage);

bool IsUniformArrayName(const char* name, size_t length, int arraySize, bool* endsWithIndex);

// Per-object matrix names: exact, case-sensitive.
bool FindBuiltinInstanceMatrix(const char* name, int* index);
const char* GetBuiltinInstanceMatrixName(int index);
bool FindBuiltinVector(const char* name, int* index);
bool FindBuiltinMatrix(const char* name, int* index);
bool FindBuiltinTexture(const char* name, int* index);
const char* GetBuiltinVectorName(int index);
const char* GetBuiltinMatrixName(int index);
const char* GetBuiltinTextureName(int index);
