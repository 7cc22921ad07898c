/*
 * Generates the engine's built-in textures in code and binds them to the built-in shader
 * parameters. InitBuiltinTextures does the work once and needs a working graphics device: the
 * helpers create an object, fill its CPU pixels and upload them, and the finished textures go into
 * the default table and parameter slots 0 to 19. Instance IDs of a few textures are kept for the
 * getters, which look the object up on each call, while the two texture ID getters return stored
 * values that are 0 until initialisation has run.
 */
#include "Runtime/Textures/BuiltinTextures.h"

#include <cmath>
#include <cstring>

#include "Runtime/GfxDevice/Base/BuiltinShaderParamNames.h"
#include "Runtime/GfxDevice/Base/GraphicsCaps.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Shaders/DefaultTextures.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Textures/Cubemap.h"
#include "Runtime/Textures/SharedTextureData.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Textures/Texture3D.h"

namespace
{
constexpr int kBuiltinAwakeMode = 4;
constexpr int kBuiltinHideFlags = 61;
constexpr int kCubeFaces = 6;

bool g_BuiltinTexturesMade = false;
int32_t g_White = 0, g_Black = 0, g_Attenuation = 0, g_Halo = 0, g_BlackCube = 0;
TextureID g_BlackID = 0, g_BlackCubeID = 0;

template <class T>
T* CreateBuiltinObject(const char* name)
{
    T* object = KOVEX_NEW(T, MemLabel::BaseObject)(MemLabel::BaseObject);
    // The object gets its ID before Reset and AwakeAfterLoad run, and is awake before the makers
    // give it a size and pixels.
    Object::AssignRuntimeInstanceID(object);
    object->Reset();
    object->AwakeAfterLoad(kBuiltinAwakeMode);
    object->SetHideFlags(kBuiltinHideFlags);
    object->SetName(name);
    return object;
}

uint8_t* FirstImage(Texture2D& texture)
{
    // Unsharing comes before the pointer is taken, because it may replace the data; writing
    // through an older pointer could reach pixels shared with another texture. Callers must handle
    // null, which means there is no pixel data.
    texture.UnshareTextureData();
    return texture.GetTextureData() != nullptr ? texture.GetTextureData()->GetLevel(0, 0) : nullptr;
}

// Row by row from the first row, x inner; the generator writes one pixel.
template <class Generator>
void FillPixels(Texture2D& texture, Generator generator)
{
    uint8_t* pixel = FirstImage(texture);
    if (pixel == nullptr)
        return;
    const int width = texture.GetDataWidth(), height = texture.GetDataHeight();
    const int bytes = GetBytesFromTextureFormat(texture.GetTextureFormat());
    // The pointer runs on across row ends, so rows must be packed without padding: in a 256 x 2
    // RGBA texture the second row starts at byte 1024. Only the first image's top level is
    // written.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x, pixel += bytes)
            generator(pixel, x, y, width, height);
}

void WriteRGBA(uint8_t* pixel, uint8_t r, uint8_t g, uint8_t b, uint8_t a)
{
    pixel[0] = r;
    pixel[1] = g;
    pixel[2] = b;
    pixel[3] = a;
}

// One ramp value into Alpha8 or AlphaLum16.
void WriteRamp(uint8_t* pixel, TextureFormat format, float value)
{
    if (format == kTexFormatAlphaLum16)
    {
        // Expects a value from 0 to 1 and rounds to nearest: 0.5 gives 32768 here and 128 in the
        // 8-bit case. The copy avoids writing a 16-bit word through a byte pointer.
        const uint16_t word = static_cast<uint16_t>(value * 65535.0f + 0.5f);
        std::memcpy(pixel, &word, sizeof(word));
    }
    else
    {
        pixel[0] = static_cast<uint8_t>(value * 255.0f + 0.5f);
    }
}

Texture2D* MakeTexture2D(const char* name, int width, int height, TextureFormat format, bool sRGB, bool mips = false)
{
    // The texture returned has a size and format but no content yet; the caller fills it and then
    // calls Upload.
    Texture2D* texture = CreateBuiltinObject<Texture2D>(name);
    texture->InitTexture(width, height, format, mips ? kTextureCreateMipMaps : 0, 1);
    texture->SetColorSpaceNoApply(sRGB ? 1 : 0);
    texture->GetSettings().m_Aniso = 0;
    return texture;
}

void Upload(Texture2D& texture)
{
    // FillPixels writes only the top level, so a texture with mipmaps has to take the path that
    // deals with the smaller levels as well.
    if (texture.HasMipMap())
        texture.UpdateImageData();
    else
        texture.UpdateImageDataDontTouchMipmap();
}

void Clamp(Texture& texture)
{
    // Stops filtering at one edge from blending in the opposite edge. On the attenuation ramp,
    // wrapping would mix the full brightness of the first texel into the dark end.
    texture.GetSettings().m_WrapMode = 1;
    texture.ApplySettings();
}

Texture2D* MakeSolid2D(const char* name, int size, bool sRGB, const uint8_t rgba[4], bool mips = false)
{
    Texture2D* texture = MakeTexture2D(name, size, size, kTexFormatRGBA32, sRGB, mips);
    FillPixels(*texture, [&](uint8_t* p, int, int, int, int) { WriteRGBA(p, rgba[0], rgba[1], rgba[2], rgba[3]); });
    Upload(*texture);
    return texture;
}

Cubemap* MakeSolidCube(const char* name, const uint8_t rgba[4])
{
    Cubemap* cube = CreateBuiltinObject<Cubemap>(name);
    cube->InitTexture(1, 1, kTexFormatRGBA32, 0, kCubeFaces);
    cube->SetColorSpaceNoApply(1);
    // The six 1 x 1 faces lie one after the other, four bytes each, so face 5 fills bytes 20 to
    // 23. FillPixels would cover width x height pixels only, which is the first face.
    if (uint8_t* pixel = FirstImage(*cube))
        for (int face = 0; face < kCubeFaces; ++face)
            WriteRGBA(pixel + face * 4, rgba[0], rgba[1], rgba[2], rgba[3]);
    cube->UpdateImageDataDontTouchMipmap();
    Clamp(*cube);
    return cube;
}

Texture3D* MakeVolume(const char* name, int width, int height, int depth, TextureFormat format, bool sRGB)
{
    Texture3D* volume = CreateBuiltinObject<Texture3D>(name);
    volume->InitTexture(width, height, depth, format, false);
    volume->SetColorSpaceNoApply(sRGB ? 1 : 0);
    return volume;
}

// The process-wide xorshift-128 state starts fixed, so the pattern is the
// same in every run.
struct XorShift128
{
    // The state must not be all zero, or each result would be zero. With these values the first
    // call has t = 0 and returns w ^ (w >> 19) = 0x714ac516.
    uint32_t x = 0, y = 1, z = 0x6c078966u, w = 0x714acb3fu;
    uint32_t Next()
    {
        const uint32_t t = x ^ (x << 11);
        x = y;
        y = z;
        z = w;
        w = w ^ (w >> 19) ^ t ^ (t >> 8);
        return w;
    }
};

uint8_t QuantizeUnit(float v)
{
    if (v > 1.0f)
        return 255;
    // fmax returns the other operand for a NaN, so a NaN ends as 0 like a negative value; 0.5
    // rounds to 128.
    return static_cast<uint8_t>(std::fmax(v, 0.0f) * 255.0f + 0.5f);
}

float FloatFromBits(uint32_t bits)
{
    float value;
    std::memcpy(&value, &bits, sizeof(value));
    return value;
}

float LightAttenuation(float t)
{
    constexpr float kFadeStart = 0.64000005f;
    float value = 1.0f / (1.0f + 25.0f * t);
    // The fade multiplies by 1 where it starts, so the curve has no step there, and reaches 0 at t
    // = 1. At t = 0.82 the base value 1 / 21.5 is halved to about 0.023.
    if (t >= kFadeStart)
        value *= std::fmax(0.0f, (1.0f - t) / (1.0f - kFadeStart));
    return value;
}

float LinearToSRGB(float v)
{
    // The standard sRGB encoding, with a straight piece near black and results limited to 0 to 1;
    // 0.5 becomes about 0.735.
    if (v <= 0.0f)
        return 0.0f;
    if (v <= 0.0031308f)
        return v * 12.92f;
    if (v < 1.0f)
        return 1.055f * powf(v, 0.41666669f) - 0.055f;
    return 1.0f;
}

float NHxRoughness(int x, int y, int w, int h)
{
    // The fourth root means x is linear in the fourth power of nh, which gives most of the columns
    // to values of nh near 1, where narrow highlights change fastest.
    const float nh = powf(static_cast<float>(x) / static_cast<float>(w - 1), 0.25f);
    const float r = static_cast<float>(y) / (static_cast<float>(h) - 0.5f);
    // The logarithm's argument is at most about 0.998, so s stays below 0 and the division that
    // follows is defined. The exponent n falls from about 3 million in row 0 to about 1.1 in row
    // 63 of 64.
    const float s = log2f((1.0f - r) * 0.968f + 0.03f);
    const float q = 10.0f / s;
    const float n = q * q * 0.25f;
    // A normalised Blinn-Phong lobe, scaled down to fit the texture; sharp lobes still pass 1 at
    // nh = 1 and are cut off below.
    float v = (n + 2.0f) / 6.2831855f * powf(nh, n) / 445.72195f;
    if (v < 0.0f)
        v = 0.0f;
    if (v > 1.0f)
        v = 1.0f;
    v = LinearToSRGB(v);
    // Only the last column of the smoothest rows is dimmed, in proportion to r. With 64 rows that
    // is rows 0 to 3, whose factors are 0, 0.31, 0.63 and 0.94.
    if (x >= w - 1 && r <= 0.05f)
        v = v * r / 0.05f;
    return v;
}

// 16 layers of a 4x4 tile: 0..7 and 9..16 pixels set, never 8.
void FillDitherLayers(uint8_t out[256])
{
    static const int kThresholds[16] = {0, 9, 3, 9, 9, 4, 9, 7, 2, 9, 1, 9, 9, 6, 9, 5};
    for (int layer = 0; layer < 16; ++layer)
        for (int j = 0; j < 16; ++j)
        {
            // The eight entries of 9 stay off through layer 7 and are on from layer 8. Layer 3
            // sets the entries 0, 1 and 2; layer 8 sets 7 and the eight 9s, nine pixels; layer 15
            // sets all 16.
            const bool set = layer < 8 ? kThresholds[j] < layer : kThresholds[j] >= 15 - layer;
            out[layer * 16 + j] = set ? 255 : 0;
        }
}

void BindBuiltin(BuiltinShaderParamValues& block, int index, TextureID id, int dimension)
{
    BuiltinTextureEntry& entry = block.textures[index];
    // The check works on a copy of the slot, and only the texture and dimension go back, so the
    // slot's declared dimension and default texture stay as they were.
    ShaderTextureRecord record = {
        entry.texture, entry.dimension, entry.declaredDimension, entry.defaultTexture, -1, -1, -1};
    FastPropertyName name;
    name.Init(GetBuiltinTextureParamName(index));
    CheckTexturePropertyDimension(record, id, dimension, name);
    entry.texture = record.texture;
    entry.dimension = record.dimension;
}

template <class T>
T* FindBuiltin(int32_t instanceID)
{
    // Gives null when the ID no longer leads to an object or leads to one of another type.
    return dynamic_cast<T*>(InstanceIDToObject(instanceID));
}
}

void InitBuiltinTextures()
{
    if (g_BuiltinTexturesMade)
        return;
    // Set before the work starts and not cleared afterwards, so a nested or later call makes
    // nothing.
    g_BuiltinTexturesMade = true;
    const GraphicsCaps& caps = GetGraphicsCaps();
    // Sixteen bits keep the dark ends of the ramps: the last attenuation texel is stored as 7 of
    // 65535, but as 0 in the 8-bit fallback.
    const TextureFormat rampFormat =
        caps.supportsTextureFormat[kTexFormatAlphaLum16] ? kTexFormatAlphaLum16 : kTexFormatAlpha8;

    const uint8_t normal[4] = {127, 127, 255, 127}, white[4] = {255, 255, 255, 255}, black[4] = {0, 0, 0, 0},
                  red[4] = {255, 0, 0, 0}, grey[4] = {127, 127, 127, 127}, mid[4] = {128, 128, 128, 128};
    Texture2D* normalMap = MakeSolid2D("KovexNormalMap", 4, false, normal);
    Texture2D* whiteTexture = MakeSolid2D("KovexWhite", 4, true, white);
    Texture2D* blackTexture = MakeSolid2D("KovexBlack", 4, true, black);

    Texture2D* rotation = MakeTexture2D("KovexRandomRotation", 16, 16, kTexFormatRGBA32, false);
    XorShift128 random;
    // The factor is a hair over 2^-23, so 23 random bits scale to 0 up to and including 1 after
    // rounding, and the angle covers a full turn.
    const float unit = FloatFromBits(0x34000001u), twoPi = FloatFromBits(0x40c90fdbu);
    FillPixels(*rotation,
               [&](uint8_t* p, int, int, int, int)
               {
                   const float angle = static_cast<float>(random.Next() & 0x7fffffu) * unit * twoPi;
                   const float s = sinf(angle), c = cosf(angle);
                   // Stores the rotation matrix cos, -sin, sin, cos, with -1 to 1 mapped to 0 to
                   // 1. Angle 0 gives 255, 128, 128, 255; red and alpha share the cosine.
                   const uint8_t r = QuantizeUnit(c * 0.5f + 0.5f);
                   WriteRGBA(p, r, QuantizeUnit(0.5f - s * 0.5f), QuantizeUnit(s * 0.5f + 0.5f), r);
               });
    Upload(*rotation);

    Texture2D* redTexture = MakeSolid2D("KovexRed", 4, true, red, true);
    Texture2D* greyTexture = MakeSolid2D("KovexGrey", 4, true, grey);

    Texture2D* ramp = MakeTexture2D("KovexGrayscaleRamp", 256, 2, kTexFormatRGBA32, false);
    FillPixels(*ramp,
               [](uint8_t* p, int x, int, int, int)
               {
                   // The texture is 256 wide, so the column number is itself the byte value and
                   // the ramp has no rounding.
                   const uint8_t v = static_cast<uint8_t>(x);
                   WriteRGBA(p, v, v, v, v);
               });
    Upload(*ramp);
    Clamp(*ramp);

    Texture2D* halo = MakeTexture2D("KovexHalo", 64, 64, kTexFormatAlpha8, false);
    FillPixels(*halo,
               [](uint8_t* p, int x, int y, int w, int h)
               {
                   const int cx = w >> 1, cy = h >> 1;
                   // The half pixel puts the centre between columns 31 and 32, so the disc is
                   // symmetric. The fall-off is linear in squared distance: about 255 in the
                   // middle, 8 at the middle of an edge, 0 in the corners.
                   const float dx = (x - cx + 0.5f) / cx, dy = (y - cy + 0.5f) / cy;
                   const float d = dx * dx + dy * dy;
                   p[0] = d <= 1.0f ? static_cast<uint8_t>((1.0f - d) * 255.0f + 0.5f) : 0;
               });
    Upload(*halo);
    Clamp(*halo);

    Texture2D* attenuation = MakeTexture2D("KovexAttenuation", 1024, 1, rampFormat, false);
    FillPixels(*attenuation, [&](uint8_t* p, int x, int, int w, int)
               { WriteRamp(p, rampFormat, LightAttenuation(static_cast<float>(x) / static_cast<float>(w))); });
    Upload(*attenuation);
    Clamp(*attenuation);

    Cubemap* blackCube = MakeSolidCube("KovexBlackCube", black);
    Texture2D* default2D = MakeSolid2D("KovexDefault2D", 16, true, mid);
    Texture3D* default3D = nullptr;
    if (caps.has3DTextures)
    {
        default3D = MakeVolume("KovexDefault3D", 1, 1, 1, kTexFormatRGBA32, true);
        if (uint8_t* voxel = default3D->GetData())
            WriteRGBA(voxel, mid[0], mid[1], mid[2], mid[3]);
        default3D->UpdateImageData(false);
    }
    Cubemap* defaultCube = MakeSolidCube("KovexDefaultCube", mid);

    // The record of dimension 5 is made before its ID is known and keeps 0.
    TextureID ids[kDefaultTextureDimensionCount] = {0,
                                                    0,
                                                    default2D->GetTextureID(),
                                                    default3D != nullptr ? default3D->GetTextureID() : 0,
                                                    defaultCube->GetTextureID(),
                                                    0};
    BuiltinTextureEntry records[kDefaultTextureDimensionCount];
    FastPropertyName recordName;
    recordName.Init("default TexEnvs");
    for (int dimension = 0; dimension < kDefaultTextureDimensionCount; ++dimension)
    {
        ShaderTextureRecord record = {0, 0, dimension, -1, -1, -1, -1};
        CheckTexturePropertyDimension(record, ids[dimension], dimension, recordName);
        records[dimension] = {record.texture, record.dimension, record.declaredDimension, record.defaultTexture};
    }
    ids[kTexDimAny] = default2D->GetTextureID();
    SetBuiltinDefaultTextures(ids, records);

    uint8_t dither[256];
    // One 256-byte pattern serves both dither textures: 16 slices of 4 x 4 in the volume, and the
    // same tiles stacked in the 4 x 64 strip, where layer n covers rows 4n to 4n + 3.
    FillDitherLayers(dither);
    Texture3D* ditherVolume = nullptr;
    if (caps.has3DTextures)
    {
        ditherVolume = MakeVolume("KovexDitherMask3D", 4, 4, 16, kTexFormatAlpha8, false);
        ditherVolume->GetSettings().m_FilterMode = 0;
        ditherVolume->GetSettings().m_Aniso = 0;
        if (ditherVolume->GetData() != nullptr && ditherVolume->GetDataSize() >= sizeof(dither))
            std::memcpy(ditherVolume->GetData(), dither, sizeof(dither));
        ditherVolume->UpdateImageData(false);
    }
    Texture2D* ditherMask = MakeTexture2D("KovexDitherMask2D", 4, 64, kTexFormatAlpha8, false);
    ditherMask->GetSettings().m_FilterMode = 0;
    if (uint8_t* pixels = FirstImage(*ditherMask))
        std::memcpy(pixels, dither, sizeof(dither));
    Upload(*ditherMask);

    Texture2D* nhx = MakeTexture2D("KovexNHxRoughness", 256, 64, rampFormat, false);
    FillPixels(*nhx,
               [&](uint8_t* p, int x, int y, int w, int h) { WriteRamp(p, rampFormat, NHxRoughness(x, y, w, h)); });
    Upload(*nhx);
    Clamp(*nhx);

    g_White = whiteTexture->GetInstanceID();
    g_Black = blackTexture->GetInstanceID();
    g_Attenuation = attenuation->GetInstanceID();
    g_Halo = halo->GetInstanceID();
    g_BlackCube = blackCube->GetInstanceID();
    g_BlackID = blackTexture->GetTextureID();
    g_BlackCubeID = blackCube->GetTextureID();

    BuiltinShaderParamValues& block = GetGfxDevice().GetBuiltinParamValues();
    // Slot ranges include both ends and together cover 0 to 19 without gaps or overlaps.
    const struct
    {
        int first, last;
        Texture* texture;
    } bindings[] = {
        {0, 0, whiteTexture}, {1, 1, blackTexture}, {2, 2, redTexture},    {3, 4, greyTexture},    {5, 6, ramp},
        {7, 7, normalMap},    {8, 8, blackCube},    {9, 14, blackTexture}, {15, 15, ditherVolume}, {16, 16, ditherMask},
        {17, 17, rotation},   {18, 18, nhx},        {19, 19, blackCube},
    };
    for (const auto& binding : bindings)
        for (int index = binding.first; index <= binding.last; ++index)
        {
            // Null here is the dither volume on a device without 3D textures; slot 15 is then
            // still bound, to ID 0 and dimension 0.
            if (binding.texture != nullptr)
                BindBuiltin(block, index, binding.texture->GetTextureID(), binding.texture->GetDimension());
            else
                BindBuiltin(block, index, 0, 0);
        }
}

Texture2D* GetBuiltinWhiteTexture()
{
    return FindBuiltin<Texture2D>(g_White);
}

Texture2D* GetBuiltinBlackTexture()
{
    return FindBuiltin<Texture2D>(g_Black);
}

Texture2D* GetBuiltinAttenuationTexture()
{
    return FindBuiltin<Texture2D>(g_Attenuation);
}

Texture2D* GetBuiltinHaloTexture()
{
    return FindBuiltin<Texture2D>(g_Halo);
}

Cubemap* GetBuiltinBlackCubeTexture()
{
    return FindBuiltin<Cubemap>(g_BlackCube);
}

TextureID GetBuiltinBlackTextureID()
{
    return g_BlackID;
}

TextureID GetBuiltinBlackCubeTextureID()
{
    return g_BlackCubeID;
}
