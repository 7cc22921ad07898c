// What the engine asks of the text-rendering module through its slot
// (GetITextRendering): cached layouts, cursor queries and measuring.
#pragma once

#include <cstdint>

#include "Runtime/Core/Math/Rect.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Text/TextGeneratorCache.h"

namespace TextRendering
{
class Font;

class ITextRendering
{
public:
    virtual ~ITextRendering() = default;
    virtual CachedTextMesh* GetGenerator(const TextGeneratorRequest& request) = 0;
    virtual Vector2f GetCursorPosition(const CachedTextMesh& record, const Rectf& rect, int index) = 0;
    virtual int GetCursorIndexAtPosition(const CachedTextMesh& record, const Rectf& rect, const Vector2f& point) = 0;
    virtual void ClearGeneratorCache() = 0;
    virtual uint32_t CountCharactersThatFit(Font& font, const uint16_t* text, int length, int size, int style,
                                            float width) = 0;
};
} // namespace TextRendering

// The characters of the text that fit in width; 0xFFFFFFFF when one has no
// advance.
uint32_t CountCharactersThatFit(TextRenderingPrivate::Font& font, const uint16_t* text, int length, int size, int style,
                                float width);

void CreateTextRenderingModule();
void DestroyTextRenderingModule();
