/*
 * Stores named shader values as parallel arrays of names, offsets and flags, grouped by kind, over
 * one byte buffer that holds the values. m_Bounds marks where each kind's group starts and ends;
 * setters find or add an entry in that group and write at its offset. Colours are converted on the
 * way in and out while linear colour space is active. A texture record also holds the offsets of
 * companion vectors in the same buffer. Sheets can be flattened to bytes and read back by
 * borrowing those bytes, and setters leave the hash as it was until ComputeHash runs.
 */
#include "Runtime/Shaders/ShaderPropertySheet.h"

#include <cmath>
#include <cstring>

#include "Runtime/Core/Hash/MurmurHash2.h"
#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Text/FormatString.h"
#include "Runtime/Shaders/ColorSpaceConversion.h"
#include "Runtime/Core/Modules/EngineModuleInterfaces.h"

namespace
{
// Bytes per value, indexed by kind. The add calls below repeat 64, 16 and 28 as literals, so a
// changed size has to change in both places.
const int kValueSizes[kShaderPropKindCount] = {4, 16, 64, 28, 4};
const uint32_t kSheetHashSeed = 0x9747B28Cu;

bool IsLinear()
{
    return GetActiveColorSpace() == 1;
}

// Doubling keeps repeated adds cheap: a capacity of 8 that needs 9 becomes 16, and an empty array
// that needs 100 gets exactly 100. False means the memory could not be had.
template <class T>
bool GrowByDoubling(dynamic_array<T>& array, size_t needed)
{
    if (needed <= array.capacity())
        return true;
    size_t grown = array.capacity() * 2;
    return array.reserve(grown > needed ? grown : needed);
}

// The value is taken by copy, so it cannot be a reference to an element that the insertion shifts.
template <class T>
void InsertAt(dynamic_array<T>& array, size_t index, T value)
{
    array.insert(array.begin() + index, value);
}

// 5 becomes 8, and 8 stays 8.
size_t RoundUp4(size_t n)
{
    return (n + 3) & ~size_t(3);
}

template <class T>
void CopyArray(dynamic_array<T>& destination, const dynamic_array<T>& source)
{
    // An array that borrows its bytes gets fresh storage even when it is large enough; otherwise
    // the assign would write into somebody else's buffer.
    if (destination.capacity() < source.size() || !destination.owns_data())
    {
        dynamic_array<T> fresh(destination.get_memory_label());
        fresh.reserve(source.size());
        destination.swap(fresh);
    }
    destination.assign(source.begin(), source.end());
}

// Swapping with an empty array gives the storage up at the end of the scope, where clear() would
// keep it.
template <class T>
void ReleaseArray(dynamic_array<T>& array)
{
    dynamic_array<T> empty(array.get_memory_label());
    array.swap(empty);
}

const char* DimensionName(int dimension)
{
    static const char* const kNames[] = {"NONE", "1D", "2D", "3D", "cubemap", "any"};
    return dimension >= 0 && dimension <= 5 ? kNames[dimension] : "NONE";
}
}

void CheckTexturePropertyDimension(ShaderTextureRecord& record, TextureID id, int dimension, FastPropertyName name)
{
    // The assignment happens before the check, so a mismatch is reported but the texture stays in
    // the record. Lookups compare the stored dimension with the requested one, so a request for
    // the declared dimension passes over it.
    record.texture = id;
    record.dimension = dimension;
    // Clearing a texture passes 0 and 0, which would otherwise be reported as a mismatch on a
    // property declared 2D.
    if (id == 0 && dimension == 0)
        return;
    if (record.declaredDimension != kTexDimAny && record.declaredDimension != dimension)
    {
        EngineString message =
            FormatString("Error assigning %s texture to %s texture property '%s': Dimensions must match",
                         DimensionName(dimension), DimensionName(record.declaredDimension), name.GetName());
        ErrorString(message);
    }
}

ShaderPropertySheet::ShaderPropertySheet(MemLabel label)
    : m_Names(label), m_Offsets(label), m_Flags(label), m_Values(label), m_Hash(0)
{
    memset(m_Bounds, 0, sizeof(m_Bounds));
}

// The contents are copied into arrays made with the new label, so the copy does not depend on
// bytes the source may only be borrowing.
ShaderPropertySheet::ShaderPropertySheet(const ShaderPropertySheet& source, MemLabel label)
    : m_Names(label), m_Offsets(label), m_Flags(label), m_Values(label), m_Hash(source.m_Hash)
{
    memcpy(m_Bounds, source.m_Bounds, sizeof(m_Bounds));
    m_Names.assign(source.m_Names.begin(), source.m_Names.end());
    m_Offsets.assign(source.m_Offsets.begin(), source.m_Offsets.end());
    m_Flags.assign(source.m_Flags.begin(), source.m_Flags.end());
    m_Values.assign(source.m_Values.begin(), source.m_Values.end());
}

void ShaderPropertySheet::CopyFrom(const ShaderPropertySheet& source)
{
    // More than a shortcut: for a borrowed array, CopyArray would swap in the fresh, empty storage
    // first and then copy that emptiness onto itself.
    if (this == &source)
        return;
    memcpy(m_Bounds, source.m_Bounds, sizeof(m_Bounds));
    CopyArray(m_Names, source.m_Names);
    CopyArray(m_Offsets, source.m_Offsets);
    CopyArray(m_Flags, source.m_Flags);
    CopyArray(m_Values, source.m_Values);
    m_Hash = source.m_Hash;
}

void ShaderPropertySheet::Clear(bool keepMemory)
{
    memset(m_Bounds, 0, sizeof(m_Bounds));
    m_Hash = 0;
    // The storage is reused only when all four arrays own theirs. After ReadFromBuffer they point
    // into the caller's bytes, which later adds must not write to.
    if (keepMemory && m_Names.owns_data() && m_Offsets.owns_data() && m_Flags.owns_data() && m_Values.owns_data())
    {
        m_Names.clear();
        m_Offsets.clear();
        m_Flags.clear();
        m_Values.clear();
        return;
    }
    ReleaseArray(m_Names);
    ReleaseArray(m_Offsets);
    ReleaseArray(m_Flags);
    ReleaseArray(m_Values);
}

void ShaderPropertySheet::Reserve(size_t count)
{
    // The value buffer is left out because its size depends on the kinds to come; it grows as
    // properties are added.
    m_Names.reserve(count);
    m_Offsets.reserve(count);
    m_Flags.reserve(count);
}

// Searches only the kind's own group, so one name can exist as both a float and a vector, as two
// separate entries. The index returned shifts when an entry is added in front of it; the offset
// does not.
int ShaderPropertySheet::FindIndex(FastPropertyName name, int kind) const
{
    for (int i = m_Bounds[kind]; i < m_Bounds[kind + 1]; ++i)
        if (m_Names[i] == name.index)
            return i;
    return -1;
}

int ShaderPropertySheet::FindOffset(FastPropertyName name, int kind) const
{
    const int index = FindIndex(name, kind);
    return index >= 0 ? m_Offsets[index] : -1;
}

bool ShaderPropertySheet::HasProperty(FastPropertyName name) const
{
    // The last bound is the total number of properties, so this covers all kinds.
    for (int i = 0; i < m_Bounds[kShaderPropKindCount]; ++i)
        if (m_Names[i] == name.index)
            return true;
    return false;
}

// The value goes to the end of the buffer while its entry goes to the end of its kind's group, so
// existing offsets stay good but indices of later kinds move up by one. With bounds {0,2,3,3,3,3},
// a new entry of kind 0 lands at position 2 and the bounds become {0,3,4,4,4,4}. Returns the byte
// offset, or -1.
int ShaderPropertySheet::AddNewProperty(FastPropertyName name, int kind, int size, uint8_t flags)
{
    if (kind < 0 || kind >= kShaderPropKindCount || size < 0)
        return -1;
    const size_t count = m_Names.size() + 1;
    const size_t offset = m_Values.size();
    // All growth is done before anything is changed, so a failed allocation leaves bounds and
    // arrays in step with each other.
    if (!GrowByDoubling(m_Names, count) || !GrowByDoubling(m_Offsets, count) || !GrowByDoubling(m_Flags, count) ||
        !GrowByDoubling(m_Values, offset + static_cast<size_t>(size)))
        return -1;
    // Read before the loop below moves this bound.
    const int position = m_Bounds[kind + 1];
    for (int k = kind + 1; k <= kShaderPropKindCount; ++k)
        ++m_Bounds[k];
    InsertAt(m_Names, position, name.index);
    InsertAt(m_Offsets, position, static_cast<int32_t>(offset));
    InsertAt(m_Flags, position, flags);
    m_Values.resize_uninitialized(offset + static_cast<size_t>(size));
    // The resize leaves the new bytes undefined; zeroing them gives a defined value to reads and
    // to the hash until the caller writes one.
    if (size > 0)
        memset(m_Values.data() + offset, 0, static_cast<size_t>(size));
    return static_cast<int>(offset);
}

// Returns the entry's index, not its offset, or -1 when it cannot be added. At most four floats
// fit the local buffer.
int ShaderPropertySheet::SetValue(FastPropertyName name, int kind, const float* values, int count, bool color)
{
    int index = FindIndex(name, kind);
    if (index >= 0)
    {
        // The flag sticks: once a property has been set as a colour, later calls without the flag
        // are still converted.
        if (color)
            m_Flags[index] |= kShaderPropFlagColor;
    }
    else
    {
        if (AddNewProperty(name, kind, kValueSizes[kind], color ? kShaderPropFlagColor : 0) < 0)
            return -1;
        // AddNewProperty has already raised the bound and put the entry last in its group, so this
        // is the new one.
        index = m_Bounds[kind + 1] - 1;
    }
    float converted[4];
    memcpy(converted, values, sizeof(float) * static_cast<size_t>(count));
    // With four components only the first three are converted, which leaves alpha as given. The
    // work is done on a copy so that the caller's values do not change.
    if ((m_Flags[index] & kShaderPropFlagColor) != 0 && IsLinear())
        for (int i = 0; i < (count == 4 ? 3 : count); ++i)
            converted[i] = GammaToLinearSpace(converted[i]);
    memcpy(m_Values.data() + m_Offsets[index], converted, sizeof(float) * static_cast<size_t>(count));
    return index;
}

void ShaderPropertySheet::SetFloat(FastPropertyName name, float value, bool color)
{
    SetValue(name, kShaderPropFloat, &value, 1, color);
}

void ShaderPropertySheet::SetVector(FastPropertyName name, const Vector4f& value, bool color)
{
    SetValue(name, kShaderPropVector, &value.x, 4, color);
}

void ShaderPropertySheet::SetVectorComponent(FastPropertyName name, int component, const Vector4f& defaultValue,
                                             bool color, float value)
{
    if (component < 0 || component > 3)
        return;
    int index = FindIndex(name, kShaderPropVector);
    if (index >= 0)
    {
        if (color)
            m_Flags[index] |= kShaderPropFlagColor;
    }
    else
    {
        // A missing vector starts from the default, converted if it is a colour, so the three
        // components not being set have sensible values.
        index = SetValue(name, kShaderPropVector, &defaultValue.x, 4, color);
        if (index < 0)
            return;
    }
    if ((m_Flags[index] & kShaderPropFlagColor) != 0 && IsLinear())
        value = GammaToLinearSpace(value);
    memcpy(m_Values.data() + m_Offsets[index] + sizeof(float) * static_cast<size_t>(component), &value, sizeof(float));
}

int ShaderPropertySheet::SetMatrix(FastPropertyName name, const Matrix4x4f& value)
{
    int offset = FindMatrixOffset(name);
    if (offset < 0)
        offset = AddNewProperty(name, kShaderPropMatrix, 64, 0);
    if (offset >= 0)
        memcpy(m_Values.data() + offset, value.m_Data, 64);
    return offset;
}

void ShaderPropertySheet::WriteVector(int offset, const Vector4f& value)
{
    memcpy(m_Values.data() + offset, &value.x, 16);
}

// Points into the value buffer, so the reference holds only until something is added. Callers keep
// the offset and ask again.
const ShaderTextureRecord& ShaderPropertySheet::GetTextureRecordAt(int offset) const
{
    return *reinterpret_cast<const ShaderTextureRecord*>(m_Values.data() + offset);
}

ShaderTextureRecord& ShaderPropertySheet::GetTextureRecordAt(int offset)
{
    return *reinterpret_cast<ShaderTextureRecord*>(m_Values.data() + offset);
}

// For "_MainTex" and "_ST" this finds or adds the vector "_MainTex_ST". It is an ordinary entry in
// the vector group, so vector lookups by that name reach it too. An existing vector of that name
// is taken over and flagged.
int ShaderPropertySheet::GetOrAddTextureCompanion(FastPropertyName textureName, const char* suffix)
{
    EngineString text(textureName.GetName());
    text += suffix;
    FastPropertyName companion;
    companion.Init(text.c_str());
    const int index = FindIndex(companion, kShaderPropVector);
    if (index >= 0)
    {
        m_Flags[index] |= kShaderPropFlagTextureCompanion;
        return m_Offsets[index];
    }
    return AddNewProperty(companion, kShaderPropVector, 16, kShaderPropFlagTextureCompanion);
}

int ShaderPropertySheet::AddTextureProperty(FastPropertyName name, const ShaderTextureDeclaration* declaration)
{
    // The record is built in a local and copied in at the end, because each companion added may
    // move the buffer. A companion that could not be added stays at -1, which the setters below
    // take as a cue to try again.
    ShaderTextureRecord record = {0, 0, kTexDimAny, -1, -1, -1, -1};
    if (declaration != nullptr)
    {
        record.declaredDimension = declaration->dimension;
        FastPropertyName defaultTexture;
        defaultTexture.Init(declaration->defaultTexture != nullptr ? declaration->defaultTexture : "");
        record.defaultTexture = defaultTexture.index;
    }
    record.scaleOffset = GetOrAddTextureCompanion(name, "_ST");
    // Scale 1 and offset 0 leave coordinates unchanged. This also replaces the value of a vector
    // that was already there under the companion's name.
    if (record.scaleOffset >= 0)
        WriteVector(record.scaleOffset, Vector4f(1.0f, 1.0f, 0.0f, 0.0f));
    record.texelSize = GetOrAddTextureCompanion(name, "_TexelSize");
    if (record.texelSize >= 0)
        WriteVector(record.texelSize, Vector4f(1.0f, 1.0f, 1.0f, 1.0f));
    record.hdrDecode = GetOrAddTextureCompanion(name, "_HDR");
    if (record.hdrDecode >= 0)
        WriteVector(record.hdrDecode, GetTextureHDRDecodeValues(0, false));
    const int offset = AddNewProperty(name, kShaderPropTexture, 28, 0);
    if (offset >= 0)
        memcpy(m_Values.data() + offset, &record, sizeof(record));
    return offset;
}

int ShaderPropertySheet::GetOrAddTextureProperty(FastPropertyName name)
{
    const int offset = FindTextureProperty(name);
    // Without a declaration the record accepts any dimension, so assigning a texture to it reports
    // no mismatch.
    return offset >= 0 ? offset : AddTextureProperty(name, nullptr);
}

// Stores the texture's ID and dimension in the record, then brings the texel-size and HDR
// companions into line with it, creating them where missing. The scale and offset are not touched.
void ShaderPropertySheet::AssignTexture(int recordOffset, FastPropertyName name, const ShaderTexture* texture,
                                        bool useOwnID)
{
    if (recordOffset < 0)
        return;
    // These neutral values are what the companions receive when the texture is null, so nothing of
    // the previous texture lingers in them.
    Vector4f texelSize(1.0f, 1.0f, 1.0f, 1.0f);
    Vector4f hdr = GetTextureHDRDecodeValues(0, false);
    if (texture != nullptr)
    {
        // The flag picks the ID and, below, the matching source of width and height, so the two
        // choices have to stay paired.
        const TextureID id = useOwnID ? texture->GetShaderTextureID() : texture->GetActiveTextureID();
        CheckTexturePropertyDimension(GetTextureRecordAt(recordOffset), id, texture->GetDimension(), name);
        const int width = useOwnID ? texture->GetGLWidth() : texture->GetDataWidth();
        const int height = useOwnID ? texture->GetGLHeight() : texture->GetDataHeight();
        texelSize = Vector4f(texture->GetTexelSizeX(), texture->GetTexelSizeY(), static_cast<float>(width),
                             static_cast<float>(height));
        // The stored colour space matters only in linear mode; otherwise 0 is passed whatever the
        // texture says.
        hdr = GetTextureHDRDecodeValues(texture->GetUsageMode(), IsLinear() ? texture->GetStoredColorSpace() : 0);
    }
    else
    {
        // Only the ID and dimension are cleared. The declared dimension and default texture
        // remain, so a lookup can still fall back to that default.
        CheckTexturePropertyDimension(GetTextureRecordAt(recordOffset), 0, 0, name);
    }
    // Adding a companion may move the value buffer: re-read the record after.
    if (GetTextureRecordAt(recordOffset).texelSize < 0)
    {
        const int offset = GetOrAddTextureCompanion(name, "_TexelSize");
        GetTextureRecordAt(recordOffset).texelSize = offset;
    }
    if (GetTextureRecordAt(recordOffset).texelSize >= 0)
        WriteVector(GetTextureRecordAt(recordOffset).texelSize, texelSize);
    if (GetTextureRecordAt(recordOffset).hdrDecode < 0)
    {
        const int offset = GetOrAddTextureCompanion(name, "_HDR");
        GetTextureRecordAt(recordOffset).hdrDecode = offset;
    }
    if (GetTextureRecordAt(recordOffset).hdrDecode >= 0)
        WriteVector(GetTextureRecordAt(recordOffset).hdrDecode, hdr);
}

void ShaderPropertySheet::SetScaleOffsetCompanion(int recordOffset, FastPropertyName name, float sx, float sy, float ox,
                                                  float oy)
{
    if (recordOffset < 0)
        return;
    // Values within a millionth of neutral are snapped to it, so rounding noise does not alter the
    // stored bytes and with them the hash. Both of a pair must be close: (1.0000005, 1) becomes
    // (1, 1), while (1.0000005, 2) is kept as it is.
    if (fabsf(sx - 1.0f) <= 1e-6f && fabsf(sy - 1.0f) <= 1e-6f)
        sx = sy = 1.0f;
    if (fabsf(ox) <= 1e-6f && fabsf(oy) <= 1e-6f)
        ox = oy = 0.0f;
    if (GetTextureRecordAt(recordOffset).scaleOffset < 0)
    {
        // The offset goes through a local so that the record is fetched only after the add, which
        // may have moved the buffer.
        const int offset = GetOrAddTextureCompanion(name, "_ST");
        GetTextureRecordAt(recordOffset).scaleOffset = offset;
    }
    const int offset = GetTextureRecordAt(recordOffset).scaleOffset;
    if (offset >= 0)
        WriteVector(offset, Vector4f(sx, sy, ox, oy));
}

Vector4f ShaderPropertySheet::GetScaleOffset(int scaleOffsetOffset) const
{
    // A record without the companion reads as the neutral scale and offset.
    if (scaleOffsetOffset < 0)
        return Vector4f(1.0f, 1.0f, 0.0f, 0.0f);
    Vector4f value;
    memcpy(&value.x, m_Values.data() + scaleOffsetOffset, 16);
    return value;
}

void ShaderPropertySheet::SetTexture(FastPropertyName name, const ShaderTexture* texture)
{
    AssignTexture(GetOrAddTextureProperty(name), name, texture, true);
}

void ShaderPropertySheet::SetTextureWithScaleOffset(FastPropertyName name, const ShaderTexture* texture, float sx,
                                                    float sy, float ox, float oy)
{
    const int record = GetOrAddTextureProperty(name);
    AssignTexture(record, name, texture, true);
    SetScaleOffsetCompanion(record, name, sx, sy, ox, oy);
}

void ShaderPropertySheet::SetTextureActiveIDWithScaleOffset(FastPropertyName name, const ShaderTexture* texture,
                                                            float sx, float sy, float ox, float oy)
{
    const int record = GetOrAddTextureProperty(name);
    // Passing false takes the texture's active ID and its data size in place of its own ID and GL
    // size.
    AssignTexture(record, name, texture, false);
    SetScaleOffsetCompanion(record, name, sx, sy, ox, oy);
}

void ShaderPropertySheet::SetTextureScaleOffset(FastPropertyName name, float sx, float sy, float ox, float oy)
{
    SetScaleOffsetCompanion(GetOrAddTextureProperty(name), name, sx, sy, ox, oy);
}

void ShaderPropertySheet::SetTextureScaleOffsetComponent(FastPropertyName name, int component, float value)
{
    if (component < 0 || component > 3)
        return;
    const int record = GetOrAddTextureProperty(name);
    if (record < 0)
        return;
    // Reads all four values, changes one and writes them back. Components 0 and 1 are the scale, 2
    // and 3 the offset, so setting component 2 to 0.5 on a fresh property stores (1, 1, 0.5, 0).
    Vector4f st = GetScaleOffset(GetTextureRecordAt(record).scaleOffset);
    st[component] = value;
    SetScaleOffsetCompanion(record, name, st.x, st.y, st.z, st.w);
}

// With only an ID there is no texture object to ask, so the caller supplies the sizes, the
// dimension is taken as 2D and HDR decoding is set to neutral.
void ShaderPropertySheet::SetTextureIDWithSize(FastPropertyName name, TextureID id, int width, int height,
                                               float texelWidth, float texelHeight)
{
    const int record = GetOrAddTextureProperty(name);
    if (record < 0)
        return;
    Vector4f texelSize(1.0f, 1.0f, 1.0f, 1.0f);
    // For ID 0 the sizes passed in are ignored and the texel size becomes all ones.
    if (id != 0)
    {
        CheckTexturePropertyDimension(GetTextureRecordAt(record), id, kTexDim2D, name);
        texelSize = Vector4f(texelWidth, texelHeight, static_cast<float>(width), static_cast<float>(height));
    }
    else
    {
        CheckTexturePropertyDimension(GetTextureRecordAt(record), 0, 0, name);
    }
    if (GetTextureRecordAt(record).texelSize < 0)
    {
        const int offset = GetOrAddTextureCompanion(name, "_TexelSize");
        GetTextureRecordAt(record).texelSize = offset;
    }
    if (GetTextureRecordAt(record).texelSize >= 0)
        WriteVector(GetTextureRecordAt(record).texelSize, texelSize);
    if (GetTextureRecordAt(record).hdrDecode < 0)
    {
        const int offset = GetOrAddTextureCompanion(name, "_HDR");
        GetTextureRecordAt(record).hdrDecode = offset;
    }
    if (GetTextureRecordAt(record).hdrDecode >= 0)
        WriteVector(GetTextureRecordAt(record).hdrDecode, GetTextureHDRDecodeValues(0, false));
}

void ShaderPropertySheet::SetTextureID(FastPropertyName name, TextureID id, int dimension)
{
    int record = FindTextureProperty(name);
    if (record < 0)
    {
        // A record added here gets no companions; their offsets stay -1 until a setter that needs
        // them adds them. On an existing record the companions keep their present values.
        record = AddNewProperty(name, kShaderPropTexture, 28, 0);
        if (record < 0)
            return;
        const ShaderTextureRecord fresh = {0, 0, kTexDimAny, -1, -1, -1, -1};
        memcpy(m_Values.data() + record, &fresh, sizeof(fresh));
    }
    CheckTexturePropertyDimension(GetTextureRecordAt(record), id, dimension, name);
}

void ShaderPropertySheet::SetTextureRecord(FastPropertyName name, const ShaderTextureRecord& record)
{
    // The argument may refer to a record inside this sheet's own buffer, which adding the property
    // can move, so it is copied first.
    const ShaderTextureRecord copy = record;
    const int offset = GetOrAddTextureProperty(name);
    if (offset >= 0)
        memcpy(m_Values.data() + offset, &copy, sizeof(copy));
}

// Takes an entry index, as FindIndex returns, not a byte offset. A colour is turned back to gamma
// space, so callers see roughly what they set while the buffer keeps the linear value.
float ShaderPropertySheet::GetFloatAt(int index) const
{
    float value;
    memcpy(&value, m_Values.data() + m_Offsets[index], sizeof(value));
    if ((m_Flags[index] & kShaderPropFlagColor) != 0 && IsLinear())
        value = LinearToGammaSpace(value);
    return value;
}

Vector4f ShaderPropertySheet::GetVectorAt(int index) const
{
    Vector4f value;
    memcpy(&value.x, m_Values.data() + m_Offsets[index], 16);
    // Mirrors SetValue: x, y and z are converted back, and w was stored as given.
    if ((m_Flags[index] & kShaderPropFlagColor) != 0 && IsLinear())
    {
        value.x = LinearToGammaSpace(value.x);
        value.y = LinearToGammaSpace(value.y);
        value.z = LinearToGammaSpace(value.z);
    }
    return value;
}

size_t ShaderPropertySheet::GetSerializedSize() const
{
    const size_t n = static_cast<size_t>(GetPropertyCount());
    // 28 is the 24 bytes of bounds plus the 4 of the hash. Three properties with 36 bytes of
    // values take 28 + 24 + 4 + 36 = 92.
    return 28 + 8 * n + RoundUp4(n) + m_Values.size();
}

// The order is bounds, names, offsets, flags padded to a multiple of four, values, hash. The
// destination must have room for GetSerializedSize() bytes, and ReadFromBuffer depends on the same
// order.
void ShaderPropertySheet::WriteToBuffer(uint8_t* destination) const
{
    const size_t n = static_cast<size_t>(GetPropertyCount());
    uint8_t* p = destination;
    memcpy(p, m_Bounds, 24);
    p += 24;
    if (n != 0)
    {
        memcpy(p, m_Names.data(), 4 * n);
        memcpy(p + 4 * n, m_Offsets.data(), 4 * n);
        memcpy(p + 8 * n, m_Flags.data(), n);
    }
    p += 8 * n + RoundUp4(n);
    if (!m_Values.empty())
        memcpy(p, m_Values.data(), m_Values.size());
    p += m_Values.size();
    // Writes the hash as last stored, so a caller who wants it to match the contents runs
    // ComputeHash first.
    memcpy(p, &m_Hash, 4);
}

// Borrows the buffer instead of copying it, so the buffer has to outlive the sheet's use of it and
// start on a 4-byte boundary, as names and offsets are read in place as integers.
bool ShaderPropertySheet::ReadFromBuffer(const uint8_t* buffer, size_t size)
{
    // The old contents go first, so a read that fails leaves an empty sheet.
    ReleaseArray(m_Names);
    ReleaseArray(m_Offsets);
    ReleaseArray(m_Flags);
    ReleaseArray(m_Values);
    memset(m_Bounds, 0, sizeof(m_Bounds));
    m_Hash = 0;
    if (size < 28)
        return false;
    int32_t bounds[kShaderPropKindCount + 1];
    memcpy(bounds, buffer, sizeof(bounds));
    // Bounds that start at 0 and never fall also guarantee that the total taken from the last one
    // is not negative.
    if (bounds[0] != 0)
        return false;
    for (int k = 0; k < kShaderPropKindCount; ++k)
        if (bounds[k + 1] < bounds[k])
            return false;
    const size_t n = static_cast<size_t>(bounds[kShaderPropKindCount]);
    const size_t header = 24 + 8 * n + RoundUp4(n);
    // The buffer must hold the header and the hash: with three properties the header is 24 + 24 +
    // 4 = 52, so 56 bytes is the least accepted.
    if (n > size || header + 4 > size)
        return false;
    memcpy(m_Bounds, bounds, sizeof(bounds));
    // The views are read-only in use; the arrays only borrow the bytes.
    uint8_t* base = const_cast<uint8_t*>(buffer);
    int32_t* names = reinterpret_cast<int32_t*>(base + 24);
    int32_t* offsets = reinterpret_cast<int32_t*>(base + 24 + 4 * n);
    m_Names.assign_external(names, names + n);
    m_Offsets.assign_external(offsets, offsets + n);
    m_Flags.assign_external(base + 24 + 8 * n, base + 24 + 9 * n);
    // The values are whatever lies between the header and the final four bytes, so the size passed
    // must be exact; trailing bytes would be taken for values and hash.
    m_Values.assign_external(base + header, base + size - 4);
    memcpy(&m_Hash, buffer + size - 4, 4);
    return true;
}

// Each array's hash seeds the next, so all four contribute to the result. Offsets are included, so
// two sheets with the same values added in a different order can hash differently. An empty sheet
// hashes to 0.
uint32_t ShaderPropertySheet::ComputeHash()
{
    const size_t n = static_cast<size_t>(GetPropertyCount());
    if (n == 0)
    {
        m_Hash = 0;
        return 0;
    }
    uint32_t h = MurmurHash2(m_Names.data(), 4 * n, kSheetHashSeed);
    h = MurmurHash2(m_Offsets.data(), 4 * n, h);
    h = MurmurHash2(m_Flags.data(), n, h);
    h = MurmurHash2(m_Values.data(), m_Values.size(), h);
    m_Hash = h;
    return h;
}
