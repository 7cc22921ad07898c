// The text component's generator and font facts from the engine
// assembly: its TextGenerator lays the strings out (a managed object kept
// alive by a handle for the generator's life), and a font's dynamic flag,
// size and material texture come from its Font.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "scripts/engine/TextGenerator.h"
#include "scripts/ui/InputFieldText.h"
#include "scripts/ui/Text.h"

namespace KovexEngine::UI
{
class EngineTextGenerator : public TextGenerator
{
public:
    explicit EngineTextGenerator(int capacity);
    ~EngineTextGenerator() override;
    EngineTextGenerator(const EngineTextGenerator&) = delete;
    EngineTextGenerator& operator=(const EngineTextGenerator&) = delete;

    void Populate(const std::string& text, const TextGenerationSettings& settings) override;
    void Invalidate() override;
    const std::vector<UIVertex>& verts() const override { return m_Verts; }
    float GetPreferredWidth(const std::string& text, const TextGenerationSettings& settings) override;
    float GetPreferredHeight(const std::string& text, const TextGenerationSettings& settings) override;

    // The last population's lines, characters and extents, as the input
    // field walks them.
    void FillLayout(InputTextLayout& out) const;

    KovexEngine::TextGenerator* managed() const;

private:
    uint32_t m_Handle = 0;
    std::vector<UIVertex> m_Verts;
};

// The engine's settings record for the UI's.
KovexEngine::TextGenerationSettings EngineSettings(const TextGenerationSettings& settings);

// What the text reads of a live font.
FontInfo EngineFontInfo(Object* font);

// Makes the text draw through the engine: its generators are the engine's
// and its font facts the engine font's.
void UseEngineText(Text& text);

// KovexEngine.UI.FontUpdateTracker, whose static method the engine's
// font event calls.
void RegisterFontUpdateTracker(ZarvikImage* image);

// The font update tracker hears the engine's font-texture-rebuilt event
// while it tracks texts (installed once; later calls do nothing).
void ListenForFontTextureRebuilds();
}
