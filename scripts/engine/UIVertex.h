// The records the text generator and the canvas exchange with native code
// by raw copy, packed in the order the native side reads and writes them:
// UIVertex (60 bytes: position, normal, 8-bit colour, two texture
// coordinates, tangent), UICharInfo and UILineInfo (12 bytes each), and the
// List<T> of each that the generator's fillers grow and count.
#pragma once

#include <cstddef>

#include "platform/zarvik/Collections.h"
#include "scripts/engine/Math/Color.h"
#include "scripts/engine/Math/Vector4.h"

namespace KovexEngine
{
struct UIVertex
{
    Vector3 position{0.0f, 0.0f, 0.0f};
    Vector3 normal{0.0f, 0.0f, -1.0f};
    Color32 color{255, 255, 255, 255};
    Vector2 uv0{0.0f, 0.0f};
    Vector2 uv1{0.0f, 0.0f};
    Vector4 tangent{1.0f, 0.0f, 0.0f, -1.0f};
    static inline ZarvikClass* zarvik_class;
};
static_assert(sizeof(UIVertex) == 60);
static_assert(offsetof(UIVertex, color) == 24 && offsetof(UIVertex, uv0) == 28 && offsetof(UIVertex, tangent) == 44);

// The statics UIVertex's static constructor sets.
struct UIVertexStatics
{
    Color32 s_DefaultColor;
    Vector4 s_DefaultTangent;
    UIVertex s_SimpleVert;
};
const UIVertexStatics& GetUIVertexStatics();

struct UICharInfo
{
    Vector2 cursorPos; // the pen position where the character starts
    float charWidth;   // its advance
    static inline ZarvikClass* zarvik_class;
};
static_assert(sizeof(UICharInfo) == 12);

struct UILineInfo
{
    int32_t startCharIdx;
    int32_t height;
    float topY;
    static inline ZarvikClass* zarvik_class;
};
static_assert(sizeof(UILineInfo) == 12);

// List<UIVertex>, List<UICharInfo>, List<UILineInfo>: items, size, version.
struct UIVertexList : zarvik::ListBase
{
    static inline ZarvikClass* zarvik_class;
};
struct UICharInfoList : zarvik::ListBase
{
    static inline ZarvikClass* zarvik_class;
};
struct UILineInfoList : zarvik::ListBase
{
    static inline ZarvikClass* zarvik_class;
};

// A new empty list with room for the capacity.
UIVertexList* NewUIVertexList(int32_t capacity);
UICharInfoList* NewUICharInfoList(int32_t capacity);
UILineInfoList* NewUILineInfoList(int32_t capacity);
int32_t UIVertexList_get_Count(UIVertexList* self, const ZarvikMethod* = nullptr);
UIVertex UIVertexList_get_Item(UIVertexList* self, int32_t index, const ZarvikMethod* = nullptr);
int32_t UICharInfoList_get_Count(UICharInfoList* self, const ZarvikMethod* = nullptr);
UICharInfo UICharInfoList_get_Item(UICharInfoList* self, int32_t index, const ZarvikMethod* = nullptr);
int32_t UILineInfoList_get_Count(UILineInfoList* self, const ZarvikMethod* = nullptr);
UILineInfo UILineInfoList_get_Item(UILineInfoList* self, int32_t index, const ZarvikMethod* = nullptr);

// The three records (their .bindings tables) and the lists of them.
void RegisterUIRecords(ZarvikImage* image);
}

#include "scripts/engine/UICharInfo.bindings.h"
#include "scripts/engine/UILineInfo.bindings.h"
#include "scripts/engine/UIVertex.bindings.h"
