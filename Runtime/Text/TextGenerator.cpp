/*
 * Lays a text out with a TextMeshGenerator, repeating the layout while a binary search narrows the
 * font size, then moves the result into the space around the pivot. Each round starts from fresh
 * vertices, and the last round's generator supplies the bounds, characters and lines. The same
 * offsets go to vertices, characters and line tops, so the three lists agree. A null font ends the
 * call early, with populated false and the earlier lists untouched.
 */
#include "Runtime/Text/TextGenerator.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "Runtime/Core/Text/UTF16String.h"
#include "Runtime/Text/Font.h"

bool TextGenerator::Populate(const std::string& utf8, TextRenderingPrivate::Font* font,
                             const TextGeneratorSettings& settings)
{
    populated = false;
    if (font == nullptr)
        return false;
    const float s = settings.scaleFactor;
    const int alignment = settings.anchor >= 0 && settings.anchor <= 8 ? settings.anchor % 3 : 0;
    const float boxWidth = settings.extents.x * s + 0.0001f;
    const float boxHeight = settings.extents.y * s + 0.0001f;
    float wrapWidth = boxWidth, maximumHeight = boxHeight;
    if (settings.verticalOverflow == 1)
        maximumHeight = FLT_MAX;
    if (settings.horizontalOverflow == 1)
        wrapWidth = FLT_MAX;
    // With both directions unbounded there is no limit for a size to fail against, so the search
    // is left out.
    const bool bestFit = settings.bestFit && !(settings.verticalOverflow == 1 && settings.horizontalOverflow == 1);
    auto scaled = [&](float value) { return std::min(int(std::floor(value * s)), 500); };
    const int size = scaled(float(settings.fontSize));
    int minimum = scaled(float(settings.minSize));
    int maximum = scaled(float(std::max(settings.minSize, settings.maxSize)));
    // std::clamp needs a low bound no greater than the high one, and a negative scale factor can
    // turn the two round.
    const int start = bestFit ? std::clamp(size, minimum, std::max(minimum, maximum)) : size;
    const UTF16String text(utf8);
    // A quad per character as the layout counts them (the conversion gives
    // every code point one unit) and one at the end of the text: a UTF-8
    // byte count would give multi-byte characters slots nothing fills.
    const size_t slots = size_t(text.length) * 4 + 4;
    int candidate = start;

    for (;;)
    {
        vertices.assign(slots, UIVertex{Vector3f(0, 0, 0), Vector3f(0, 0, -1), ColorRGBA32(255, 255, 255, 255),
                                        Vector2f(), Vector2f(), Vector4f(1, 0, 0, -1)});
        TextMeshSettings layout;
        layout.colour = settings.colour;
        // The layout keeps the starting size in each round while sizeRatio carries the candidate:
        // start 20 with candidate 30 gives 1.5.
        layout.fontSize = start;
        layout.wrapWidth = wrapWidth;
        layout.maximumHeight = maximumHeight;
        layout.richText = settings.richText;
        layout.fontStyle = settings.fontStyle;
        layout.alignment = alignment;
        layout.tabSize = 4;
        layout.pixelCorrect = true;
        layout.keepOutOfBoundsLines = settings.keepOutOfBoundsLines;
        layout.alignByGeometry = settings.alignByGeometry;
        layout.scaleFactor = s;
        layout.lineSpacing = settings.lineSpacing;
        layout.pixelsPerPoint = 1;
        layout.sizeRatio = start != 0 ? float(candidate) / float(start) : 1.0f;
        TextMeshGenerator generator(text.characters, text.length, *font, layout, vertices.data(), int(vertices.size()));
        const bool fits = generator.Prepare() && generator.Generate();
        // Limits 10 and 40 from 14, where 23 is the largest that fits: 14 fits, 27 fails, 20 and
        // 23 fit, 25 and 24 fail, then a last round lays out 23 and falls through. The step rounds
        // up because at 23 and 24 rounding down would try 23 for ever. If even the minimum fails,
        // the maximum drops below it and the minimum is used.
        if (bestFit && minimum < maximum)
        {
            if (fits)
                minimum = candidate;
            else
                maximum = candidate - 1;
            candidate = minimum + int(std::ceil(float(maximum - minimum) / 2.0f));
            continue;
        }

        fontSizeUsed = candidate;
        int anchor = settings.anchor;
        // When a line is taller than the limit, the text goes to the top row of the same column:
        // anchor 7 becomes 1.
        if (generator.GetCurrentLineHeight() > maximumHeight && anchor >= 3 && anchor <= 8)
            anchor %= 3;
        const Rectf bounds = generator.GetTextBounds();
        extentsWidth = settings.updateBounds && settings.horizontalOverflow == 1 ? bounds.width : boxWidth;
        extentsHeight = settings.updateBounds && settings.verticalOverflow == 1 ? bounds.height : boxHeight;
        const float w = extentsWidth, h = extentsHeight, leftover = h - bounds.height;
        const int column = anchor >= 0 && anchor <= 8 ? anchor % 3 : 0;
        const int row = anchor >= 0 && anchor <= 8 ? anchor / 3 : 0;
        float ox = column == 0 ? 0 : column == 1 ? std::floor(w / 2 + 0.5f) : std::floor(w + 0.5f);
        float oy = row == 0 ? 0 : row == 1 ? std::floor(leftover / 2 + 0.5f) : std::floor(leftover + 0.5f);
        ox -= settings.pivot.x * w;
        // pivot.y counts from the bottom and the layout's y from the top, hence 1 - pivot.y here
        // and the change of sign below. With height 100, pivot.y 0.5 and the top row, y 0 ends up
        // at 50.
        oy -= (1 - settings.pivot.y) * h;
        for (UIVertex& v : vertices)
        {
            v.position.x += ox;
            v.position.y = -(v.position.y + oy);
        }
        characters.clear();
        const std::vector<Vector2f>& positions = generator.GetPositions();
        const std::vector<float>& advances = generator.GetAdvances();
        for (size_t i = 0; i < positions.size(); ++i)
            characters.push_back(UICharInfo{Vector2f(positions[i].x + ox, -(positions[i].y + oy)),
                                            i < advances.size() ? advances[i] : 0.0f});
        lines.clear();
        for (const UILineInfo& line : generator.GetLines())
            lines.push_back(UILineInfo{line.startCharIdx, line.height, -(line.topY + oy)});
        // The loop above also moved slots that hold no glyph; the resize cuts the list to the
        // count the generator reports.
        vertexCount = generator.GetVertexCount();
        vertices.resize(size_t(vertexCount));
        // Reached even when the last layout did not fit, so true means that a layout exists and
        // not that it is within the box.
        populated = true;
        return true;
    }
}
