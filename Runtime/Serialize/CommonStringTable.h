// The names that type trees use most, stored once in the engine instead of
// in every tree: a tree refers to one by its byte offset in this block (with
// bit 31 set). The block's order and contents are part of the serialized-file
// format, so the offsets checked below must never move.
//
// Engine code passes these names as pointers into the block, so two names
// that both lie in it compare by pointer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

// 99 NUL-terminated names followed by one extra NUL.
inline constexpr char kCommonStringTable[] = "AABB\0"
                                             "AnimationClip\0"
                                             "AnimationCurve\0"
                                             "AnimationState\0"
                                             "Array\0"
                                             "Base\0"
                                             "BitField\0"
                                             "bitset\0"
                                             "bool\0"
                                             "char\0"
                                             "ColorRGBA\0"
                                             "Component\0"
                                             "data\0"
                                             "deque\0"
                                             "double\0"
                                             "dynamic_array\0"
                                             "FastPropertyName\0"
                                             "first\0"
                                             "float\0"
                                             "Font\0"
                                             "GameObject\0"
                                             "Generic Mono\0"
                                             "GradientNEW\0"
                                             "GUID\0"
                                             "GUIStyle\0"
                                             "int\0"
                                             "list\0"
                                             "long long\0"
                                             "map\0"
                                             "Matrix4x4f\0"
                                             "MdFour\0"
                                             "MonoBehaviour\0"
                                             "MonoScript\0"
                                             "m_ByteSize\0"
                                             "m_Curve\0"
                                             "m_EditorClassIdentifier\0"
                                             "m_EditorHideFlags\0"
                                             "m_Enabled\0"
                                             "m_ExtensionPtr\0"
                                             "m_GameObject\0"
                                             "m_Index\0"
                                             "m_IsArray\0"
                                             "m_IsStatic\0"
                                             "m_MetaFlag\0"
                                             "m_Name\0"
                                             "m_ObjectHideFlags\0"
                                             "m_PrefabInternal\0"
                                             "m_PrefabParentObject\0"
                                             "m_Script\0"
                                             "m_StaticEditorFlags\0"
                                             "m_Type\0"
                                             "m_Version\0"
                                             "Object\0"
                                             "pair\0"
                                             "PPtr<Component>\0"
                                             "PPtr<GameObject>\0"
                                             "PPtr<Material>\0"
                                             "PPtr<MonoBehaviour>\0"
                                             "PPtr<MonoScript>\0"
                                             "PPtr<Object>\0"
                                             "PPtr<Prefab>\0"
                                             "PPtr<Sprite>\0"
                                             "PPtr<TextAsset>\0"
                                             "PPtr<Texture>\0"
                                             "PPtr<Texture2D>\0"
                                             "PPtr<Transform>\0"
                                             "Prefab\0"
                                             "Quaternionf\0"
                                             "Rectf\0"
                                             "RectInt\0"
                                             "RectOffset\0"
                                             "second\0"
                                             "set\0"
                                             "short\0"
                                             "size\0"
                                             "SInt16\0"
                                             "SInt32\0"
                                             "SInt64\0"
                                             "SInt8\0"
                                             "staticvector\0"
                                             "string\0"
                                             "TextAsset\0"
                                             "TextMesh\0"
                                             "Texture\0"
                                             "Texture2D\0"
                                             "Transform\0"
                                             "TypelessData\0"
                                             "UInt16\0"
                                             "UInt32\0"
                                             "UInt64\0"
                                             "UInt8\0"
                                             "unsigned int\0"
                                             "unsigned long long\0"
                                             "unsigned short\0"
                                             "vector\0"
                                             "Vector2f\0"
                                             "Vector3f\0"
                                             "Vector4f\0"
                                             "m_ScriptingClassIdentifier\0";

inline constexpr size_t kCommonStringTableSize = sizeof(kCommonStringTable);
inline constexpr int kCommonStringCount = 99;
// Bit 31 of a stored string offset: the offset is into this table.
inline constexpr uint32_t kCommonStringFlag = 0x80000000u;

// The offset of a name known at compile time; a name not in the table does
// not compile.
consteval uint32_t CommonStringOffset(std::string_view name)
{
    size_t position = 0;
    while (position + 1 < kCommonStringTableSize)
    {
        const std::string_view entry(kCommonStringTable + position);
        if (entry == name)
            return static_cast<uint32_t>(position);
        position += entry.size() + 1;
    }
    throw "not a common string";
}

consteval int CountCommonStrings()
{
    int count = 0;
    for (size_t position = 0; position + 1 < kCommonStringTableSize;
         position += std::string_view(kCommonStringTable + position).size() + 1)
        ++count;
    return count;
}

static_assert(kCommonStringTableSize == 1043);
static_assert(CountCommonStrings() == kCommonStringCount);
static_assert(kCommonStringTable[kCommonStringTableSize - 2] == '\0' &&
              kCommonStringTable[kCommonStringTableSize - 1] == '\0');
static_assert(CommonStringOffset("AABB") == 0);
static_assert(CommonStringOffset("Array") == 49);
static_assert(CommonStringOffset("Base") == 55);
static_assert(CommonStringOffset("data") == 106);
static_assert(CommonStringOffset("int") == 222);
static_assert(CommonStringOffset("m_Name") == 427);
static_assert(CommonStringOffset("PPtr<Object>") == 633);
static_assert(CommonStringOffset("size") == 795);
static_assert(CommonStringOffset("string") == 840);
static_assert(CommonStringOffset("TypelessData") == 894);
static_assert(CommonStringOffset("m_ScriptingClassIdentifier") == 1015);

// The table's own copy of a name known at compile time.
#define KOVEX_COMMON_STRING(name) (kCommonStringTable + CommonStringOffset(name))

inline bool IsInCommonStringTable(const char* text)
{
    const uintptr_t address = reinterpret_cast<uintptr_t>(text);
    const uintptr_t begin = reinterpret_cast<uintptr_t>(kCommonStringTable);
    return address >= begin && address < begin + kCommonStringTableSize;
}

// The table's copy of a text, or null when the text is not one of its names.
// A text that already lies inside the table is answered as it is.
const char* FindCommonString(const char* text);
// The same for a text whose length the caller has measured (no NUL inside;
// a whole name that lies in the table is answered as it is).
const char* FindCommonString(std::string_view text);

// Whether a stored offset (without bit 31) is where one of the names starts.
bool IsCommonStringStart(uint32_t offset);

// Names compare by pointer when both lie in the table, else as texts.
bool NamesEqual(const char* a, const char* b);
