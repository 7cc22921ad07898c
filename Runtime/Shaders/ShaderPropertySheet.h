// The container of shader property values: properties of five kinds (float,
// vector, matrix, texture, buffer) keyed by FastPropertyName, grouped by kind
// in three parallel arrays (names, value offsets, flag bytes), their values
// packed without alignment in one byte buffer addressed by offset. Colours
// are stored linear when the project renders linear; every texture property
// carries the companion vectors _ST, _TexelSize and _HDR. A sheet copies
// into one flat block and is rebuilt from it as a view without copying.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/Core/Containers/dynamic_array.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/Core/Pools/ThreadSharedObject.h"
#include "Runtime/GfxDevice/Base/FastPropertyName.h"
#include "Runtime/Shaders/DefaultTextures.h"
#include "Runtime/Shaders/ShaderTexture.h"
#include "Runtime/Shaders/TextureHDRDecode.h"

enum ShaderPropertyKind : int
{
    kShaderPropFloat = 0,
    kShaderPropVector = 1,
    kShaderPropMatrix = 2,
    kShaderPropTexture = 3,
    kShaderPropBuffer = 4,
    kShaderPropKindCount = 5,
};

enum ShaderPropertyFlags : uint8_t
{
    kShaderPropFlagColor = 1,
    kShaderPropFlagTextureCompanion = 2,
};

// The 28-byte value of a texture property; fields 0-3 match the device's
// built-in texture entries.
struct ShaderTextureRecord
{
    TextureID texture;
    int32_t dimension;
    int32_t declaredDimension;
    int32_t defaultTexture;
    int32_t scaleOffset;
    int32_t texelSize;
    int32_t hdrDecode;
};
static_assert(sizeof(ShaderTextureRecord) == 28, "texture records are packed in the value buffer");

// A texture property's declaration in a shader's Properties block.
struct ShaderTextureDeclaration
{
    const char* defaultTexture;
    int dimension;
};

class ShaderPropertySheet : public ThreadSharedObject
{
public:
    explicit ShaderPropertySheet(MemLabel label);
    ShaderPropertySheet(const ShaderPropertySheet& source, MemLabel label);
    ~ShaderPropertySheet() override = default;

    void CopyFrom(const ShaderPropertySheet& source);
    void Clear(bool keepMemory);
    void Reserve(size_t count);

    int FindFloatOffset(FastPropertyName name) const { return FindOffset(name, kShaderPropFloat); }
    int FindVectorOffset(FastPropertyName name) const { return FindOffset(name, kShaderPropVector); }
    int FindMatrixOffset(FastPropertyName name) const { return FindOffset(name, kShaderPropMatrix); }
    int FindTextureProperty(FastPropertyName name) const { return FindOffset(name, kShaderPropTexture); }
    int FindBufferOffset(FastPropertyName name) const { return FindOffset(name, kShaderPropBuffer); }
    bool HasProperty(FastPropertyName name) const;

    int AddNewProperty(FastPropertyName name, int kind, int size, uint8_t flags);
    void SetFloat(FastPropertyName name, float value, bool color);
    void SetVector(FastPropertyName name, const Vector4f& value, bool color);
    void SetVectorComponent(FastPropertyName name, int component, const Vector4f& defaultValue, bool color,
                            float value);
    int SetMatrix(FastPropertyName name, const Matrix4x4f& value);

    void SetTexture(FastPropertyName name, const ShaderTexture* texture);
    void SetTextureWithScaleOffset(FastPropertyName name, const ShaderTexture* texture, float sx, float sy, float ox,
                                   float oy);
    void SetTextureActiveIDWithScaleOffset(FastPropertyName name, const ShaderTexture* texture, float sx, float sy,
                                           float ox, float oy);
    void SetTextureScaleOffset(FastPropertyName name, float sx, float sy, float ox, float oy);
    void SetTextureScaleOffsetComponent(FastPropertyName name, int component, float value);
    void SetTextureIDWithSize(FastPropertyName name, TextureID id, int width, int height, float texelWidth,
                              float texelHeight);
    void SetTextureID(FastPropertyName name, TextureID id, int dimension);
    void SetTextureRecord(FastPropertyName name, const ShaderTextureRecord& record);
    // Offset of the texture record.
    int GetOrAddTextureProperty(FastPropertyName name);
    int AddTextureProperty(FastPropertyName name, const ShaderTextureDeclaration* declaration);
    int GetOrAddTextureCompanion(FastPropertyName textureName, const char* suffix);
    void AssignTexture(int recordOffset, FastPropertyName name, const ShaderTexture* texture, bool useOwnID);
    void SetScaleOffsetCompanion(int recordOffset, FastPropertyName name, float sx, float sy, float ox, float oy);
    Vector4f GetScaleOffset(int scaleOffsetOffset) const;

    float GetFloatAt(int index) const;
    Vector4f GetVectorAt(int index) const;

    size_t GetSerializedSize() const;
    void WriteToBuffer(uint8_t* destination) const;
    // Rebuilds the sheet as a view of a buffer WriteToBuffer filled; false
    // (and an empty sheet) when the header does not fit the size.
    bool ReadFromBuffer(const uint8_t* buffer, size_t size);
    uint32_t ComputeHash();

    int GetPropertyCount() const { return m_Bounds[kShaderPropKindCount]; }
    int GetKindBegin(int kind) const { return m_Bounds[kind]; }
    int GetKindEnd(int kind) const { return m_Bounds[kind + 1]; }
    FastPropertyName GetNameAt(int index) const { return FastPropertyName(m_Names[index]); }
    int GetOffsetAt(int index) const { return m_Offsets[index]; }
    uint8_t GetFlagsAt(int index) const { return m_Flags[index]; }
    uint32_t GetHash() const { return m_Hash; }

    const uint8_t* GetValueBuffer() const { return m_Values.data(); }
    uint8_t* GetValueBuffer() { return m_Values.data(); }
    size_t GetValueBufferSize() const { return m_Values.size(); }
    const ShaderTextureRecord& GetTextureRecordAt(int offset) const;
    ShaderTextureRecord& GetTextureRecordAt(int offset);

    MemLabel GetMemoryLabel() const { return m_Names.get_memory_label(); }

private:
    int FindOffset(FastPropertyName name, int kind) const;
    int FindIndex(FastPropertyName name, int kind) const;
    int SetValue(FastPropertyName name, int kind, const float* values, int count, bool color);
    void WriteVector(int offset, const Vector4f& value);

    int32_t m_Bounds[kShaderPropKindCount + 1];
    dynamic_array<int32_t> m_Names;
    dynamic_array<int32_t> m_Offsets;
    dynamic_array<uint8_t> m_Flags;
    dynamic_array<uint8_t> m_Values;
    uint32_t m_Hash;
};

// Stores the ID and dimension in a texture record and reports a dimension
// that the record's declaration does not accept; the assignment stands.
void CheckTexturePropertyDimension(ShaderTextureRecord& record, TextureID id, int dimension, FastPropertyName name);
