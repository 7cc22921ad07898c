// Where a shader value comes from: the material's sheet, then the pass
// context's global sheet, then the device's built-in block, then a default.
// Every lookup writes a 64-bit location code beside its result: the source
// in the high word, an index in the low word (see ShaderValueSource).
#pragma once

#include <cstdint>

#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/GfxDevice/Base/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

enum ShaderValueSource : uint32_t
{
    kShaderValueFromMaterial = 0, // low word: value offset in the material sheet
    kShaderValueFromGlobal = 1,   // low word: value offset in the global sheet
    kShaderValueFromBuiltin = 2,  // low word: built-in table index
    kShaderValueNoName = 3,       // identifier -1; low word -1
    kShaderValueDefault = 4,      // not found; low word -1
};

typedef uint64_t ShaderValueLocation;
// The initial code callers pass: source 4, index -1.
const ShaderValueLocation kShaderValueLocationUnset = 0x4FFFFFFFFull;

inline ShaderValueLocation MakeShaderValueLocation(uint32_t source, int32_t index)
{
    return (static_cast<uint64_t>(source) << 32) | static_cast<uint32_t>(index);
}
inline uint32_t ShaderValueLocationSource(ShaderValueLocation location)
{
    return static_cast<uint32_t>(location >> 32);
}
inline int32_t ShaderValueLocationIndex(ShaderValueLocation location)
{
    return static_cast<int32_t>(location);
}

float LookupFloatProperty(const ShaderPropertySheet* material, const ShaderPropertySheet* global, FastPropertyName name,
                          ShaderValueLocation* location);
const Vector4f* LookupVectorProperty(const ShaderPropertySheet* material, const ShaderPropertySheet* global,
                                     FastPropertyName name, ShaderValueLocation* location);
const Matrix4x4f* LookupMatrixProperty(const ShaderPropertySheet* material, const ShaderPropertySheet* global,
                                       FastPropertyName name, ShaderValueLocation* location);
// Fields 0-3 of the texture record found; dimension 5 asks for any.
const BuiltinTextureEntry* LookupTextureProperty(const ShaderPropertySheet* material, const ShaderPropertySheet* global,
                                                 FastPropertyName name, int dimension, ShaderValueLocation* location);
uint32_t LookupBufferProperty(const ShaderPropertySheet* material, const ShaderPropertySheet* global,
                              FastPropertyName name, ShaderValueLocation* location);

// The device's built-in texture entry when it has a texture of the
// requested dimension (5: any), else null.
const BuiltinTextureEntry* GetBuiltinTextureEntry(FastPropertyName name, int dimension);

// Fields 0-3 of a declared texture property's default record; field 1 is
// left as the caller initialised it.
void MakeDefaultTextureRecord(BuiltinTextureEntry& record, const char* defaultTextureName, int dimension);

// The record's texture, or the device's default texture of its dimension.
void ResolveTextureBinding(const BuiltinTextureEntry& record, int32_t unit, int32_t samplerUnit,
                           TextureBinding& binding);

// The clocks the built-in time entries follow: the time manager's, passed in
// by the player above this library.
struct BuiltinTimeClocks
{
    double timeSinceLevelLoad = 0.0;
    float deltaTime = 0.0f;
    float smoothDeltaTime = 0.0f;
};

// Writes the time and colour-space entries of the built-in block; a negative
// (or not-a-number) time is the clocks' time since level load.
void SetBuiltinTimeParams(float time, const BuiltinTimeClocks& clocks);
