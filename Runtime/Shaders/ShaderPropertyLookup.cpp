/*
 * Resolves a property name to a value by trying several sources in turn, and fills the time and
 * colour-space entries of the built-in block. Float, vector and matrix lookups read the built-in
 * block directly for a built-in name; other names are searched in the material sheet, then the
 * global one, ending in zero or identity. Textures are stricter, since a record must also hold a
 * texture of the requested dimension, and they have more fallbacks. Returned pointers aim into
 * sheet buffers or shared tables, so callers read them before the sheet changes.
 */
#include "Runtime/Shaders/ShaderPropertyLookup.h"

#include <cmath>
#include <cstring>

#include "Runtime/GfxDevice/Base/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/Base/BuiltinShaderParamNames.h"
#include "Runtime/Core/Modules/EngineModuleInterfaces.h"
#include "Runtime/Shaders/DefaultTextures.h"

namespace
{
// Lookups hand out the addresses of these two constants, so they need static storage.
const Vector4f kZeroVector(0.0f, 0.0f, 0.0f, 0.0f);
const Matrix4x4f kIdentity;

// Keeps the table index and drops the other bits. The result can exceed a table's size, so it is
// compared with the table's count before it is used to index.
int BuiltinIndex(FastPropertyName name)
{
    return static_cast<int>(static_cast<uint32_t>(name.index) & kShaderPropBuiltinIndexMask);
}

void SetLocation(ShaderValueLocation* location, uint32_t source, int32_t index)
{
    if (location != nullptr)
        *location = MakeShaderValueLocation(source, index);
}

// A sheet lookup of one kind: the value's address, or null.
const uint8_t* FindInSheets(const ShaderPropertySheet* material, const ShaderPropertySheet* global,
                            FastPropertyName name, int kind, ShaderValueLocation* location)
{
    // The array order doubles as the source code: slot 0 is kShaderValueFromMaterial and slot 1 is
    // kShaderValueFromGlobal, so the loop counter goes straight into the location.
    const ShaderPropertySheet* sheets[2] = {material, global};
    for (uint32_t source = 0; source < 2; ++source)
    {
        const ShaderPropertySheet* sheet = sheets[source];
        if (sheet == nullptr)
            continue;
        int offset = -1;
        switch (kind)
        {
        case kShaderPropFloat:
            offset = sheet->FindFloatOffset(name);
            break;
        case kShaderPropVector:
            offset = sheet->FindVectorOffset(name);
            break;
        default:
            offset = sheet->FindMatrixOffset(name);
            break;
        }
        // The first sheet that has the name wins, whatever its value: a material float of 0 hides
        // a global one of 5.
        if (offset >= 0)
        {
            SetLocation(location, source, offset);
            return sheet->GetValueBuffer() + offset;
        }
    }
    SetLocation(location, kShaderValueDefault, -1);
    return nullptr;
}

// The wildcard works only on the requested side; a stored dimension has to match exactly
// otherwise.
bool DimensionMatches(int requested, int actual)
{
    return requested == kTexDimAny || requested == actual;
}

// A sheet's texture record that answers the request, or its built-in default.
const BuiltinTextureEntry* FindTextureInSheet(const ShaderPropertySheet* sheet, uint32_t source, FastPropertyName name,
                                              int dimension, ShaderValueLocation* location)
{
    if (sheet == nullptr)
        return nullptr;
    const int offset = sheet->FindTextureProperty(name);
    if (offset < 0)
        return nullptr;
    const ShaderTextureRecord& record = sheet->GetTextureRecordAt(offset);
    // A record with no texture, or one of another dimension, is not a hit; the record's own
    // default is tried next.
    if (record.texture != 0 && DimensionMatches(dimension, record.dimension))
    {
        SetLocation(location, source, offset);
        // The record is read through the other type, so the leading fields of both structs have to
        // keep the same order and types.
        return reinterpret_cast<const BuiltinTextureEntry*>(&record);
    }
    const FastPropertyName defaultTexture(record.defaultTexture);
    if (defaultTexture.IsBuiltin())
    {
        // A default found here ends the search, so a material record's built-in default takes
        // precedence over a texture in the global sheet.
        if (const BuiltinTextureEntry* entry = GetBuiltinTextureEntry(defaultTexture, dimension))
        {
            SetLocation(location, kShaderValueFromBuiltin, BuiltinIndex(defaultTexture));
            return entry;
        }
    }
    return nullptr;
}
}

float LookupFloatProperty(const ShaderPropertySheet* material, const ShaderPropertySheet* global, FastPropertyName name,
                          ShaderValueLocation* location)
{
    // This test comes first because -1 is the mark for no name, and masking it would yield a
    // meaningless table index.
    if (name.index == -1)
    {
        SetLocation(location, kShaderValueNoName, -1);
        return 0.0f;
    }
    if (name.IsBuiltin())
    {
        const int index = BuiltinIndex(name);
        SetLocation(location, kShaderValueFromBuiltin, index);
        // Built-in floats have no table of their own: the value is the x of the built-in vector.
        // An index past the table gives 0, though the location still says built-in.
        return index < kBuiltinVectorParamCount ? GetBuiltinShaderParamValues().vectors[index].x : 0.0f;
    }
    const uint8_t* value = FindInSheets(material, global, name, kShaderPropFloat, location);
    float result = 0.0f;
    if (value != nullptr)
        memcpy(&result, value, sizeof(result));
    return result;
}

const Vector4f* LookupVectorProperty(const ShaderPropertySheet* material, const ShaderPropertySheet* global,
                                     FastPropertyName name, ShaderValueLocation* location)
{
    if (name.index == -1)
    {
        SetLocation(location, kShaderValueNoName, -1);
        return &kZeroVector;
    }
    if (name.IsBuiltin())
    {
        const int index = BuiltinIndex(name);
        SetLocation(location, kShaderValueFromBuiltin, index);
        return index < kBuiltinVectorParamCount ? &GetBuiltinShaderParamValues().vectors[index] : &kZeroVector;
    }
    const uint8_t* value = FindInSheets(material, global, name, kShaderPropVector, location);
    return value != nullptr ? reinterpret_cast<const Vector4f*>(value) : &kZeroVector;
}

const Matrix4x4f* LookupMatrixProperty(const ShaderPropertySheet* material, const ShaderPropertySheet* global,
                                       FastPropertyName name, ShaderValueLocation* location)
{
    if (name.index == -1)
    {
        SetLocation(location, kShaderValueNoName, -1);
        return &kIdentity;
    }
    if (name.IsBuiltin())
    {
        const int index = BuiltinIndex(name);
        SetLocation(location, kShaderValueFromBuiltin, index);
        return index < kBuiltinMatrixParamCount ? &GetBuiltinShaderParamValues().matrices[index] : &kIdentity;
    }
    const uint8_t* value = FindInSheets(material, global, name, kShaderPropMatrix, location);
    return value != nullptr ? reinterpret_cast<const Matrix4x4f*>(value) : &kIdentity;
}

const BuiltinTextureEntry* GetBuiltinTextureEntry(FastPropertyName name, int dimension)
{
    const int index = BuiltinIndex(name);
    if (!name.IsBuiltin() || index >= kBuiltinTextureParamCount)
        return nullptr;
    const BuiltinTextureEntry& entry = GetBuiltinShaderParamValues().textures[index];
    if (entry.texture != 0 && DimensionMatches(dimension, entry.dimension))
        return &entry;
    return nullptr;
}

const BuiltinTextureEntry* LookupTextureProperty(const ShaderPropertySheet* material, const ShaderPropertySheet* global,
                                                 FastPropertyName name, int dimension, ShaderValueLocation* location)
{
    if (name.IsBuiltin())
    {
        // A built-in name without a fitting texture does not end the search, unlike in the value
        // lookups; the sheets are still asked for the same name.
        if (const BuiltinTextureEntry* entry = GetBuiltinTextureEntry(name, dimension))
        {
            SetLocation(location, kShaderValueFromBuiltin, BuiltinIndex(name));
            return entry;
        }
    }
    if (const BuiltinTextureEntry* entry =
            FindTextureInSheet(material, kShaderValueFromMaterial, name, dimension, location))
        return entry;
    if (const BuiltinTextureEntry* entry =
            FindTextureInSheet(global, kShaderValueFromGlobal, name, dimension, location))
        return entry;
    SetLocation(location, kShaderValueDefault, -1);
    // The address of a reference, so callers get a usable entry even when nothing was found.
    return &GetBuiltinDefaultTexEnv(dimension);
}

uint32_t LookupBufferProperty(const ShaderPropertySheet* material, const ShaderPropertySheet* global,
                              FastPropertyName name, ShaderValueLocation* location)
{
    if (name.index == -1)
    {
        SetLocation(location, kShaderValueNoName, -1);
        return 0;
    }
    const ShaderPropertySheet* sheets[2] = {material, global};
    for (uint32_t source = 0; source < 2; ++source)
    {
        if (sheets[source] == nullptr)
            continue;
        const int offset = sheets[source]->FindBufferOffset(name);
        // All four bytes of the handle must lie inside the buffer: offset 8 in a 12-byte buffer
        // passes, offset 12 does not.
        if (offset < 0 || static_cast<size_t>(offset) + 4 > sheets[source]->GetValueBufferSize())
            continue;
        uint32_t handle;
        memcpy(&handle, sheets[source]->GetValueBuffer() + offset, sizeof(handle));
        // A zero handle counts as unset and lets the global sheet answer, whereas a zero float in
        // the material sheet would stand.
        if (handle != 0)
        {
            SetLocation(location, source, offset);
            return handle;
        }
    }
    SetLocation(location, kShaderValueDefault, -1);
    return 0;
}

void MakeDefaultTextureRecord(BuiltinTextureEntry& record, const char* defaultTextureName, int dimension)
{
    record.texture = 0;
    record.declaredDimension = dimension;
    FastPropertyName defaultTexture;
    defaultTexture.Init(defaultTextureName != nullptr ? defaultTextureName : "");
    record.defaultTexture = defaultTexture.index;
}

void ResolveTextureBinding(const BuiltinTextureEntry& record, int32_t unit, int32_t samplerUnit,
                           TextureBinding& binding)
{
    binding.unit = unit;
    binding.samplerUnit = samplerUnit;
    binding.texture = record.texture != 0 ? record.texture : GetBuiltinDefaultTextureID(record.dimension);
}

void SetBuiltinTimeParams(float time, const BuiltinTimeClocks& clocks)
{
    // Not-a-number needs its own test, because comparing it with 0 is false.
    if (time < 0.0f || std::isnan(time))
        time = static_cast<float>(clocks.timeSinceLevelLoad);
    // The clamp keeps the reciprocals below finite and between 5 and 200: a paused frame with a
    // delta of 0 is stored as 0.005 and 200.
    const float dt = fminf(fmaxf(clocks.deltaTime, 0.005f), 0.2f);
    const float sdt = fminf(fmaxf(clocks.smoothDeltaTime, 0.005f), 0.2f);
    Vector4f* v = GetBuiltinShaderParamValues().vectors;
    v[kBuiltinVectorTime] = Vector4f(time * 0.05f, time, time * 2.0f, time * 3.0f);
    float s[4], c[4];
    // At time 8 the four entries are the sines, and below the cosines, of 1, 2, 4 and 8 radians.
    const float arguments[4] = {time / 8.0f, time / 4.0f, time / 2.0f, time};
    for (int i = 0; i < 4; ++i)
        sincosf(arguments[i], &s[i], &c[i]);
    v[kBuiltinVectorSinTime] = Vector4f(s[0], s[1], s[2], s[3]);
    v[kBuiltinVectorCosTime] = Vector4f(c[0], c[1], c[2], c[3]);
    const float pi = 3.1415927f;
    // Each multiple is wrapped by itself. At time 4 this gives about 0.858, 1.717, 2.575 and
    // 0.292.
    v[kBuiltinVectorPiTime] =
        Vector4f(fmodf(time, pi), fmodf(2.0f * time, pi), fmodf(3.0f * time, pi), fmodf(4.0f * time, pi));
    v[kBuiltinVectorDeltaTime] = Vector4f(dt, 1.0f / dt, sdt, 1.0f / sdt);

    const bool linear = GetActiveColorSpace() == 1;
    // 0.214 is gamma 0.5 brought to linear space. The fourth component is not converted, so it
    // stays 0.5 here and 2 in the next entry.
    v[kBuiltinVectorColorSpaceGrey] =
        linear ? Vector4f(0.21404114f, 0.21404114f, 0.21404114f, 0.5f) : Vector4f(0.5f, 0.5f, 0.5f, 0.5f);
    v[kBuiltinVectorColorSpaceDouble] =
        linear ? Vector4f(4.594794f, 4.594794f, 4.594794f, 2.0f) : Vector4f(2.0f, 2.0f, 2.0f, 2.0f);
    // Setting the float by its bits fixes the exact value, just under 0.04, without relying on how
    // a decimal literal is rounded.
    uint32_t linearSpecBits = 0x3D23D706u;
    float linearSpec;
    memcpy(&linearSpec, &linearSpecBits, sizeof(linearSpec));
    const float spec = linear ? linearSpec : 0.2209163f;
    v[kBuiltinVectorColorSpaceDielectricSpec] = Vector4f(spec, spec, spec, 1.0f - spec);
    v[kBuiltinVectorColorSpaceLuminance] =
        linear ? Vector4f(0.039681915f, 0.4580218f, 0.0060965396f, 1.0f) : Vector4f(0.22f, 0.707f, 0.071f, 0.0f);
}
