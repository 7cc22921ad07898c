// The keyword table, sorted by name; a name known in
// several start conditions has one row per meaning, with disjoint masks.
#include "Runtime/Shaders/Prismel/PrismelKeywords.h"

#include <cstdint>
#include <cstring>
#include "Runtime/Core/Text/NameCompare.h"

namespace Prismel
{
namespace
{
// The mask form of a start condition, as stored in KeywordEntry::conditions and tested in
// FindKeyword. A condition has to be below the bit width of unsigned for the shift to be defined.
constexpr unsigned Bit(int condition)
{
    return 1u << condition;
}
// Conditions in which the ordinary keywords stay known. TexGen, Bind, Compare and ColorMask are
// included because the lexer enters them while it waits for one operand. If something else
// follows, as in ZTest [_Mode] ZWrite On, the condition is still Compare when ZWRITE is looked up,
// and it must still be found.
constexpr unsigned kCommon =
    Bit(kCondInitial) | Bit(kCondTexGen) | Bit(kCondBind) | Bit(kCondCompare) | Bit(kCondColorMask);
// Names known at the top level and inside a texture block, but not while a Bind, Compare,
// ColorMask or TexGen operand is awaited.
constexpr unsigned kInitialTexture = Bit(kCondInitial) | Bit(kCondTexture);

// Rows with the same name must be adjacent: KeywordSlots indexes the first of a run and
// FindKeyword walks forward from it, so a separated row would never be found. Names must be upper
// case, since only the searched word is folded. The value tells apart names that share a token, as
// ATTR0 to ATTR15 give kTokChannel with 12 to 27. Synonyms may share both token and value, as 2D
// and RECT or TRUE and ON do. A word whose rows all lack the current condition is no keyword
// there, so LESS is a plain identifier in kCondInitial.
const KeywordEntry kKeywords[] = {
    {"2D", kTokTextureDim, 2, kInitialTexture},
    {"3D", kTokTextureDim, 3, kInitialTexture},
    {"ADD", kTokBlendOpValue, 0, kCommon},
    {"ALPHATEST", kTokAlphaTest, 0, kCommon},
    {"ALPHATOMASK", kTokAlphaToMask, 0, kCommon},
    {"ALWAYS", kTokCompareFunc, 8, Bit(kCondCompare) | Bit(kCondStencil)},
    {"AMBIENT", kTokAmbient, 0, kCommon},
    {"ANY", kTokTextureDim, 5, kInitialTexture},
    {"ATTR0", kTokChannel, 12, Bit(kCondBind)},
    {"ATTR1", kTokChannel, 13, Bit(kCondBind)},
    {"ATTR10", kTokChannel, 22, Bit(kCondBind)},
    {"ATTR11", kTokChannel, 23, Bit(kCondBind)},
    {"ATTR12", kTokChannel, 24, Bit(kCondBind)},
    {"ATTR13", kTokChannel, 25, Bit(kCondBind)},
    {"ATTR14", kTokChannel, 26, Bit(kCondBind)},
    {"ATTR15", kTokChannel, 27, Bit(kCondBind)},
    {"ATTR2", kTokChannel, 14, Bit(kCondBind)},
    {"ATTR3", kTokChannel, 15, Bit(kCondBind)},
    {"ATTR4", kTokChannel, 16, Bit(kCondBind)},
    {"ATTR5", kTokChannel, 17, Bit(kCondBind)},
    {"ATTR6", kTokChannel, 18, Bit(kCondBind)},
    {"ATTR7", kTokChannel, 19, Bit(kCondBind)},
    {"ATTR8", kTokChannel, 20, Bit(kCondBind)},
    {"ATTR9", kTokChannel, 21, Bit(kCondBind)},
    {"BACK", kTokCullMode, 2, kCommon},
    {"BIND", kTokBind, 0, kCommon | Bit(kCondTexture)},
    {"BINDCB", kTokBindCB, 0, kInitialTexture},
    {"BINDCHANNELS", kTokBindChannels, 0, kCommon},
    {"BLEND", kTokBlend, 0, kCommon},
    {"BLENDOP", kTokBlendOp, 0, kCommon},
    {"CATEGORY", kTokCategory, 0, kCommon},
    {"COLOR", kTokColor, 0, kCommon & ~Bit(kCondBind)},
    {"COLOR", kTokChannel, 1, Bit(kCondBind)},
    {"COLOR", kTokColor, 0, Bit(kCondFog)},
    {"COLOR0", kTokChannel, 1, Bit(kCondBind)},
    {"COLORBURN", kTokBlendOpValue, 27, kCommon},
    {"COLORDODGE", kTokBlendOpValue, 26, kCommon},
    {"COLORMASK", kTokColorMask, 0, kCommon},
    {"COLORMATERIAL", kTokColorMaterial, 0, kCommon},
    {"COMBINE", kTokCombine, 0, Bit(kCondTexture)},
    {"COMP", kTokComp, 0, Bit(kCondStencil)},
    {"COMPBACK", kTokCompBack, 0, Bit(kCondStencil)},
    {"COMPFRONT", kTokCompFront, 0, Bit(kCondStencil)},
    {"CONSTANT", kTokCombineSource, 2, Bit(kCondTexture)},
    {"CONSTANTALPHA", kTokBlendFactor, 1, kCommon},
    {"CONSTANTCOLOR", kTokConstantColor, 0, Bit(kCondTexture)},
    {"CONSTANTCOLOR", kTokBlendFactor, 1, kCommon},
    {"CONSTBUFFER", kTokConstBuffer, 0, kInitialTexture},
    {"CUBE", kTokTextureDim, 4, kInitialTexture},
    {"CUBENORMAL", kTokTexGenMode, 0, Bit(kCondTexGen)},
    {"CUBEREFLECT", kTokTexGenMode, 0, Bit(kCondTexGen)},
    {"CULL", kTokCull, 0, kCommon},
    {"CUSTOMEDITOR", kTokCustomEditor, 0, kCommon},
    {"DARKEN", kTokBlendOpValue, 24, kCommon},
    {"DECRSAT", kTokStencilOp, 4, Bit(kCondStencil)},
    {"DECRWRAP", kTokStencilOp, 7, Bit(kCondStencil)},
    {"DENSITY", kTokDensity, 0, Bit(kCondFog)},
    {"DEPENDENCY", kTokDependency, 0, kCommon},
    {"DIFFERENCE", kTokBlendOpValue, 30, kCommon},
    {"DIFFUSE", kTokDiffuse, 0, kCommon},
    {"DOT3", kTokDot3, 0, Bit(kCondTexture)},
    {"DOT3RGBA", kTokDot3Rgba, 0, Bit(kCondTexture)},
    {"DOUBLE", kTokDouble, 0, Bit(kCondTexture)},
    {"DSTALPHA", kTokBlendFactor, 7, kCommon},
    {"DSTCOLOR", kTokBlendFactor, 2, kCommon},
    {"EMISSION", kTokEmission, 0, kCommon},
    {"EQUAL", kTokCompareFunc, 3, Bit(kCondCompare) | Bit(kCondStencil)},
    {"EXCLUSION", kTokBlendOpValue, 31, kCommon},
    {"EXP", kTokFogMode, 2, Bit(kCondFog)},
    {"EXP2", kTokFogMode, 3, Bit(kCondFog)},
    {"EYELINEAR", kTokTexGenMode, 0, Bit(kCondTexGen)},
    {"FAIL", kTokFail, 0, Bit(kCondStencil)},
    {"FAILBACK", kTokFailBack, 0, Bit(kCondStencil)},
    {"FAILFRONT", kTokFailFront, 0, Bit(kCondStencil)},
    {"FALLBACK", kTokFallback, 0, kCommon},
    {"FALSE", kTokOff, 0, kCommon},
    {"FLOAT", kTokFloat, 0, kInitialTexture},
    {"FOG", kTokFog, 0, kCommon},
    {"FRONT", kTokCullMode, 1, kCommon},
    {"GEQUAL", kTokCompareFunc, 7, Bit(kCondCompare) | Bit(kCondStencil)},
    {"GLOBAL", kTokFogMode, -1, Bit(kCondFog)},
    {"GPUPROGRAMID", kTokGpuProgramID, 0, kCommon},
    {"GPUPROGRAMINDEX", kTokGpuProgramIndex, 0, kInitialTexture},
    {"GRABPASS", kTokGrabPass, 0, kCommon},
    {"GREATER", kTokCompareFunc, 5, Bit(kCondCompare) | Bit(kCondStencil)},
    {"HARDLIGHT", kTokBlendOpValue, 28, kCommon},
    {"HSLCOLOR", kTokBlendOpValue, 34, kCommon},
    {"HSLHUE", kTokBlendOpValue, 32, kCommon},
    {"HSLLUMINOSITY", kTokBlendOpValue, 35, kCommon},
    {"HSLSATURATION", kTokBlendOpValue, 33, kCommon},
    {"INCRSAT", kTokStencilOp, 3, Bit(kCondStencil)},
    {"INCRWRAP", kTokStencilOp, 6, Bit(kCondStencil)},
    {"INT", kTokFloat, 0, kInitialTexture},
    {"INVERT", kTokStencilOp, 5, Bit(kCondStencil)},
    {"KEEP", kTokStencilOp, 0, Bit(kCondStencil)},
    {"KEYWORDS", kTokKeywords, 0, kInitialTexture},
    {"LEQUAL", kTokCompareFunc, 4, Bit(kCondCompare) | Bit(kCondStencil)},
    {"LERP", kTokLerp, 0, Bit(kCondTexture)},
    {"LESS", kTokCompareFunc, 2, Bit(kCondCompare) | Bit(kCondStencil)},
    {"LIGHTEN", kTokBlendOpValue, 25, kCommon},
    {"LIGHTING", kTokLighting, 0, kCommon},
    {"LIGHTMAPMODE", kTokLightmapMode, 0, Bit(kCondTexture)},
    {"LINEAR", kTokFogMode, 1, Bit(kCondFog)},
    {"LOD", kTokLod, 0, kCommon},
    {"LOGICALAND", kTokBlendOpValue, 11, kCommon},
    {"LOGICALANDINVERTED", kTokBlendOpValue, 18, kCommon},
    {"LOGICALANDREVERSE", kTokBlendOpValue, 17, kCommon},
    {"LOGICALCLEAR", kTokBlendOpValue, 5, kCommon},
    {"LOGICALCOPY", kTokBlendOpValue, 7, kCommon},
    {"LOGICALCOPYINVERTED", kTokBlendOpValue, 8, kCommon},
    {"LOGICALEQUIV", kTokBlendOpValue, 16, kCommon},
    {"LOGICALINVERT", kTokBlendOpValue, 10, kCommon},
    {"LOGICALNAND", kTokBlendOpValue, 12, kCommon},
    {"LOGICALNOOP", kTokBlendOpValue, 9, kCommon},
    {"LOGICALNOR", kTokBlendOpValue, 14, kCommon},
    {"LOGICALOR", kTokBlendOpValue, 13, kCommon},
    {"LOGICALORINVERTED", kTokBlendOpValue, 20, kCommon},
    {"LOGICALORREVERSE", kTokBlendOpValue, 19, kCommon},
    {"LOGICALSET", kTokBlendOpValue, 6, kCommon},
    {"LOGICALXOR", kTokBlendOpValue, 15, kCommon},
    {"MATERIAL", kTokMaterial, 0, kCommon},
    {"MATRIX", kTokMatrix, 0, kInitialTexture},
    {"MATRIXHALF", kTokMatrixHalf, 0, kInitialTexture},
    {"MAX", kTokBlendOpValue, 4, kCommon},
    {"MIN", kTokBlendOpValue, 3, kCommon},
    {"MODE", kTokMode, 0, Bit(kCondFog)},
    {"MULTIPLY", kTokBlendOpValue, 21, kCommon},
    {"NAME", kTokName, 0, kCommon},
    {"NEVER", kTokCompareFunc, 1, Bit(kCondCompare) | Bit(kCondStencil)},
    {"NORMAL", kTokChannel, 2, Bit(kCondBind)},
    {"NOTEQUAL", kTokCompareFunc, 6, Bit(kCondCompare) | Bit(kCondStencil)},
    {"OBJECTLINEAR", kTokTexGenMode, 0, Bit(kCondTexGen)},
    {"OFF", kTokOff, 0, kCommon},
    {"OFF", kTokFogMode, 0, Bit(kCondFog)},
    {"OFFSET", kTokOffset, 0, kCommon},
    {"ON", kTokOn, 0, kCommon},
    {"ONE", kTokOne, 0, Bit(kCondTexture)},
    {"ONE", kTokBlendFactor, 1, kCommon},
    {"ONEMINUSCONSTANTALPHA", kTokBlendFactor, 0, kCommon},
    {"ONEMINUSCONSTANTCOLOR", kTokBlendFactor, 0, kCommon},
    {"ONEMINUSDSTALPHA", kTokBlendFactor, 8, kCommon},
    {"ONEMINUSDSTCOLOR", kTokBlendFactor, 4, kCommon},
    {"ONEMINUSSRCALPHA", kTokBlendFactor, 10, kCommon},
    {"ONEMINUSSRCCOLOR", kTokBlendFactor, 6, kCommon},
    {"OVERLAY", kTokBlendOpValue, 23, kCommon},
    {"PASS", kTokPass, 0, kCommon},
    {"PASS", kTokPass, 0, Bit(kCondStencil)},
    {"PASSBACK", kTokPassBack, 0, Bit(kCondStencil)},
    {"PASSFRONT", kTokPassFront, 0, Bit(kCondStencil)},
    {"PREVIOUS", kTokCombineSource, 0, Bit(kCondTexture)},
    {"PRIMARY", kTokCombineSource, 3, Bit(kCondTexture)},
    {"PROGRAM", kTokProgram, 0, kCommon},
    {"PROPERTIES", kTokProperties, 0, kCommon},
    {"QUAD", kTokQuad, 0, Bit(kCondTexture)},
    {"RANGE", kTokRange, 0, kCommon},
    {"RANGE", kTokRange, 0, Bit(kCondFog)},
    {"READMASK", kTokReadMask, 0, Bit(kCondStencil)},
    {"RECT", kTokTextureDim, 2, kInitialTexture},
    {"REF", kTokRef, 0, Bit(kCondStencil)},
    {"REPLACE", kTokStencilOp, 2, Bit(kCondStencil)},
    {"REVSUB", kTokBlendOpValue, 2, kCommon},
    {"SCALARBOOL", kTokScalarBool, 0, kInitialTexture},
    {"SCALARHALF", kTokScalarHalf, 0, kInitialTexture},
    {"SCALARINT", kTokScalarInt, 0, kInitialTexture},
    {"SCALARSHORT", kTokScalarShort, 0, kInitialTexture},
    {"SCREEN", kTokBlendOpValue, 22, kCommon},
    {"SEPARATESPECULAR", kTokSeparateSpecular, 0, kCommon},
    {"SETBUFFER", kTokSetBuffer, 0, kInitialTexture},
    {"SETTEXTURE", kTokSetTexture, 0, kInitialTexture},
    {"SHADER", kTokShader, 0, kCommon},
    {"SHININESS", kTokShininess, 0, kCommon},
    {"SOFTLIGHT", kTokBlendOpValue, 29, kCommon},
    {"SPECULAR", kTokSpecular, 0, kCommon},
    {"SPHEREMAP", kTokTexGenMode, 0, Bit(kCondTexGen)},
    {"SRCALPHA", kTokBlendFactor, 5, kCommon},
    {"SRCALPHASATURATE", kTokBlendFactor, 9, kCommon},
    {"SRCCOLOR", kTokBlendFactor, 3, kCommon},
    {"STENCIL", kTokStencil, 0, kCommon},
    {"SUB", kTokBlendOpValue, 1, kCommon},
    {"SUBPROGRAM", kTokSubProgram, 0, kCommon},
    {"SUBSHADER", kTokSubShader, 0, kCommon},
    {"TAGS", kTokTags, 0, kCommon},
    {"TEXCOORD", kTokChannel, 3, Bit(kCondBind)},
    {"TEXCOORD0", kTokChannel, 4, Bit(kCondBind)},
    {"TEXCOORD1", kTokChannel, 5, Bit(kCondBind)},
    {"TEXCOORD2", kTokChannel, 6, Bit(kCondBind)},
    {"TEXCOORD3", kTokChannel, 7, Bit(kCondBind)},
    {"TEXCOORD4", kTokChannel, 8, Bit(kCondBind)},
    {"TEXCOORD5", kTokChannel, 9, Bit(kCondBind)},
    {"TEXCOORD6", kTokChannel, 10, Bit(kCondBind)},
    {"TEXCOORD7", kTokChannel, 11, Bit(kCondBind)},
    {"TEXGEN", kTokTexGen, 0, Bit(kCondTexture)},
    {"TEXTURE", kTokCombineSource, 1, Bit(kCondTexture)},
    {"TRUE", kTokOn, 0, kCommon},
    {"USEPASS", kTokUsePass, 0, kCommon},
    {"VECTOR", kTokVector, 0, kInitialTexture},
    {"VECTORBOOL", kTokVectorBool, 0, kInitialTexture},
    {"VECTORHALF", kTokVectorHalf, 0, kInitialTexture},
    {"VECTORINT", kTokVectorInt, 0, kInitialTexture},
    {"VECTORSHORT", kTokVectorShort, 0, kInitialTexture},
    {"VERTEX", kTokChannel, 0, Bit(kCondBind)},
    {"WRITEMASK", kTokWriteMask, 0, Bit(kCondStencil)},
    {"ZERO", kTokBlendFactor, 0, kCommon},
    {"ZERO", kTokStencilOp, 1, Bit(kCondStencil)},
    {"ZFAIL", kTokZFail, 0, Bit(kCondStencil)},
    {"ZFAILBACK", kTokZFailBack, 0, Bit(kCondStencil)},
    {"ZFAILFRONT", kTokZFailFront, 0, Bit(kCondStencil)},
    {"ZTEST", kTokZTest, 0, kCommon},
    {"ZWRITE", kTokZWrite, 0, kCommon},
};
// Counts rows, not distinct names, so COLOR with its three meanings adds three.
const size_t kKeywordCount = sizeof(kKeywords) / sizeof(kKeywords[0]);
// An upper bound that lets FindKeyword reject long identifiers without hashing them. The longest
// names now, such as ONEMINUSCONSTANTCOLOR, have 21 letters. A new name of more than 24 would be
// stored but never found unless this grows with it.
const size_t kLongestKeyword = 24;

// A hash table over the distinct names of the sorted table: the slot of a
// name's hash holds the index of its first row. Built once, on first use.
const size_t kSlotCount = 512;

// FNV-1a over the upper-cased bytes, so "Cull", "cull" and "CULL" give the same hash. Both the
// building of the slots and the lookup must go through this function, or a name would be searched
// for from the wrong slot.
uint32_t HashUpper(const char* word, size_t length)
{
    // The unsigned 32-bit arithmetic wraps on overflow, which the hash relies on. The cast to
    // unsigned char in the loop keeps bytes above 127 from being sign-extended before the xor.
    uint32_t h = 2166136261u;
    for (size_t i = 0; i < length; ++i)
        h = (h ^ static_cast<unsigned char>(UpperASCII(word[i]))) * 16777619u;
    return h;
}

// Compares a terminated table name with a word that is only a range of the source text and has no
// terminator. Only the word is folded, so a name with a lower case letter could never match.
bool EqualsUpper(const char* name, const char* word, size_t length)
{
    for (size_t i = 0; i < length; ++i)
        if (name[i] != UpperASCII(word[i]))
            return false;
    // The name must end where the word does: "COMP" agrees with the first four letters of
    // COMPBACK, but name[4] is 'B', so it is no match. A word longer than the name has already
    // failed in the loop, at the name's terminator.
    return name[length] == '\0';
}

// Open addressing with linear probing. The roughly two hundred distinct names leave more than half
// of the slots free, and at least one free slot is required: both the insertion here and the
// search in FindKeyword stop only at an empty slot or a match. Nothing is ever removed, so a probe
// chain has no gaps.
struct KeywordSlots
{
    // Row index into kKeywords, or -1 for an empty slot. The type limits the table to 32767 as the
    // highest index.
    int16_t first[kSlotCount];

    KeywordSlots()
    {
        // Index 0 is a real row, so zero-filled memory could not stand for empty and each slot is
        // set to -1 first.
        for (int16_t& slot : first)
            slot = -1;
        for (size_t i = 0; i < kKeywordCount; ++i)
        {
            // Later rows of a run get no slot of their own. For COLOR only the first of three rows
            // is entered, and the other two are reached by stepping on from it.
            if (i > 0 && strcmp(kKeywords[i - 1].name, kKeywords[i].name) == 0)
                continue;
            size_t slot = HashUpper(kKeywords[i].name, strlen(kKeywords[i].name)) % kSlotCount;
            // A collision moves on to the next slot, wrapping from 511 to 0. FindKeyword repeats
            // the same steps, so it passes the same occupied slots before it reaches this name.
            while (first[slot] >= 0)
                slot = (slot + 1) % kSlotCount;
            first[slot] = static_cast<int16_t>(i);
        }
    }
};
}

// Finds the run of rows with this name through the hash, then picks the row whose mask holds the
// condition. For "color" the run has three rows: kCondBind takes the second, a channel with value
// 1, kCondFog takes the third, kTokColor, and kCondStencil takes none and gives null. The result
// points into the static table, so it stays valid and the caller must not free it.
const KeywordEntry* FindKeyword(const char* word, size_t length, StartCondition condition)
{
    // An empty word has no row, and a word over the limit cannot match one, so both leave before
    // the hash is computed.
    if (length == 0 || length > kLongestKeyword)
        return nullptr;
    // A function-local static is constructed on the first call that gets here, and the language
    // makes that initialisation safe when several threads arrive at once. Afterwards the slots are
    // only read.
    static const KeywordSlots slots;
    for (size_t slot = HashUpper(word, length) % kSlotCount; slots.first[slot] >= 0; slot = (slot + 1) % kSlotCount)
    {
        size_t i = static_cast<size_t>(slots.first[slot]);
        // An occupied slot may belong to another name that hashed nearby, so the name itself is
        // compared before the probe either accepts it or moves on.
        if (!EqualsUpper(kKeywords[i].name, word, length))
            continue;
        // Because the masks within a run are disjoint, at most one row fits and the order of the
        // rows does not decide the result.
        for (; i < kKeywordCount && EqualsUpper(kKeywords[i].name, word, length); ++i)
            if ((kKeywords[i].conditions & Bit(condition)) != 0)
                return &kKeywords[i];
        // The name exists but has no meaning in this condition. Each name has a single slot, so
        // probing further could not find another run.
        return nullptr;
    }
    // An empty slot ends the probe chain: had the word been in the table, it would have been
    // placed here at the latest.
    return nullptr;
}
}
