// The scripting TextGenerator's native record: a text laid out into
// script-visible vertices, characters and lines, with a search for the
// best-fitting font size and placement by anchor and pivot.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Text/TextMeshGenerator.h"

struct TextGeneratorSettings
{
    uint32_t colour = 0xFFFFFFFFu;
    int fontSize = 0;
    float scaleFactor = 1;
    float lineSpacing = 1;
    int fontStyle = 0;
    bool richText = false;
    bool bestFit = false;
    int minSize = 0;
    int maxSize = 0;
    int verticalOverflow = 0;
    int horizontalOverflow = 0;
    bool updateBounds = false;
    int anchor = 0;
    Vector2f extents;
    Vector2f pivot;
    bool keepOutOfBoundsLines = false;
    bool alignByGeometry = false;
};

struct TextGenerator
{
    std::vector<UIVertex> vertices;
    std::vector<UICharInfo> characters;
    std::vector<UILineInfo> lines;
    bool populated = false;
    float extentsWidth = 0;
    float extentsHeight = 0;
    int32_t vertexCount = 0;
    int32_t fontSizeUsed = 0;

    bool Populate(const std::string& utf8, TextRenderingPrivate::Font* font, const TextGeneratorSettings& settings);
};
