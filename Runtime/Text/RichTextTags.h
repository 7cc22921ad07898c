// Markup in angle brackets inside a text: bold, italic, colour, size,
// material and image quads. The scan gives one record per recognised tag;
// a text whose tags do not nest is laid out plain.
#pragma once

#include <cstdint>
#include <vector>

enum RichTextTagFlags
{
    kTagBold = 1,
    kTagItalic = 2,
    kTagColor = 4,
    kTagSize = 8,
    kTagMaterial = 16,
    kTagQuad = 32,
    kTagClosing = 0x8000,
};

struct RichTextTag
{
    int32_t start = 0;
    int32_t length = 0;
    uint32_t colour = 0xFFFFFFFFu;
    int32_t size = 0;
    int32_t material = 0;
    float quadX = 0;
    float quadY = 0;
    float quadWidth = 1;
    float quadHeight = 1;
    int32_t flags = 0;
};

// The tags of the text in text order; empty when they do not nest.
std::vector<RichTextTag> ParseRichTextTags(const uint16_t* text, int length);
