// Laid-out texts kept as meshes and reused while the same text is drawn with
// the same settings; a record dies after five frames without a lookup.
#pragma once

#include <cstdint>
#include <vector>

#include "Runtime/Core/Math/Rect.h"
#include "Runtime/Core/Math/Vector2.h"

class Mesh;
namespace TextRenderingPrivate
{
class Font;
}

struct CachedTextMesh
{
    Mesh* mesh = nullptr;
    int32_t font = 0;
    Rectf bounds;
    int32_t anchor = 0;
    bool pixelCorrect = false;
    float wrapWidth = 0;
    int32_t alignment = 0;
    float lineSpacing = 1;
    float tabSize = 4;
    bool richText = false;
    int32_t fontSize = 0;
    float pixelsPerPoint = 1;
    int32_t fontStyle = 0;
    uint32_t colour = 0xFFFFFFFFu;
    std::vector<uint16_t> text;
    std::vector<Vector2f> cursorPositions;
    int32_t lastUsed = 0;
};

struct TextGeneratorRequest
{
    const uint16_t* text = nullptr;
    int length = 0;
    TextRenderingPrivate::Font* font = nullptr;
    int anchor = 0;
    int alignment = 0;
    bool richText = false;
    bool pixelCorrect = false;
    uint32_t colour = 0xFFFFFFFFu;
    int fontSize = 0;
    float wrapWidth = 0;
    float tabSize = 4;
    float lineSpacing = 1;
    float pixelsPerPoint = 1;
    int fontStyle = 0;
};

// Null only when no font can be found at all.
CachedTextMesh* GetGenerator(const TextGeneratorRequest& request);
Vector2f GetTextOffsetInRect(const CachedTextMesh& record, const Rectf& rect);
Vector2f GetCursorPosition(const CachedTextMesh& record, const Rectf& rect, int index);
int GetCursorIndexAtPosition(const CachedTextMesh& record, const Rectf& rect, const Vector2f& point);
void ClearGeneratorCache();
void PurgeUnusedGenerators();
// A mesh for generated text: awakened as made from code, hidden and never
// saved; null when meshes cannot be made.
Mesh* CreateTextMesh();
// The records in insertion order.
const std::vector<CachedTextMesh*>& GetCachedTextMeshes();
