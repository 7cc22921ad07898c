// The engine's text generator behind the text component's generator, for
// the tests that draw text through the native canvases.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Text/Font.h"
#include "Runtime/Text/TextGenerator.h"
#include "Runtime/Text/TextMeshGenerator.h"
#include "scripts/ui/Text.h"

// Runs the native text generator on settings copied field by field from the script side and keeps
// the resulting vertices for verts() to hand out. Populate has to run first, since until then
// verts() is empty. The font is held by reference and must outlive this object.
class NativeTextGenerator : public KovexEngine::UI::TextGenerator
{
public:
    explicit NativeTextGenerator(TextRenderingPrivate::Font& font) : m_Font(font) {}
    void Populate(const std::string& text, const KovexEngine::UI::TextGenerationSettings& s) override
    {
        ::TextGeneratorSettings settings;
        const KovexEngine::Color32 c = KovexEngine::UI::ToColor32(s.color);
        // Red goes in the lowest byte and alpha in the highest: opaque red (255, 0, 0, 255) packs
        // to 0xFF0000FF.
        settings.colour = uint32_t(c.r) | uint32_t(c.g) << 8 | uint32_t(c.b) << 16 | uint32_t(c.a) << 24;
        settings.fontSize = s.fontSize;
        settings.scaleFactor = s.scaleFactor;
        settings.lineSpacing = s.lineSpacing;
        settings.fontStyle = s.fontStyle;
        settings.richText = s.richText;
        settings.bestFit = s.resizeTextForBestFit;
        settings.minSize = s.resizeTextMinSize;
        settings.maxSize = s.resizeTextMaxSize;
        settings.verticalOverflow = s.verticalOverflow;
        settings.horizontalOverflow = s.horizontalOverflow;
        settings.updateBounds = s.updateBounds;
        settings.anchor = s.textAnchor;
        settings.extents = Vector2f(s.generationExtents.x, s.generationExtents.y);
        settings.pivot = Vector2f(s.pivot.x, s.pivot.y);
        settings.keepOutOfBoundsLines = s.generateOutOfBounds;
        settings.alignByGeometry = s.alignByGeometry;
        ::TextGenerator generator;
        // On failure this returns from Populate at once, so m_Verts keeps the previous text's
        // vertices.
        ASSERT_TRUE(generator.Populate(text, &m_Font, settings));
        // Takes up to four vertices beyond vertexCount, capped at what the array holds: a count of
        // 8 gives 12 from an array of 12, but 8 from an array of 8.
        const size_t used = std::min(generator.vertices.size(), size_t(generator.vertexCount) + 4);
        m_Verts.resize(used);
        static_assert(sizeof(::UIVertex) == sizeof(KovexEngine::UI::UIVertex));
        std::memcpy(static_cast<void*>(m_Verts.data()), generator.vertices.data(), used * sizeof(::UIVertex));
    }
    // Nothing to drop: Populate builds a new generator on every call.
    void Invalidate() override {}
    const std::vector<KovexEngine::UI::UIVertex>& verts() const override { return m_Verts; }
    float GetPreferredWidth(const std::string&, const KovexEngine::UI::TextGenerationSettings&) override { return 0; }
    float GetPreferredHeight(const std::string&, const KovexEngine::UI::TextGenerationSettings&) override { return 0; }

private:
    TextRenderingPrivate::Font& m_Font;
    std::vector<KovexEngine::UI::UIVertex> m_Verts;
};
