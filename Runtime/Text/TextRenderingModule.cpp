/*
 * Puts the text functions behind the engine's text-rendering slot and ties the generator cache to
 * engine events. Creation fills the slot, then hooks a purge of unused generators into the frame
 * start and cache clearing into scene load, object destruction and dropped device data;
 * destruction takes the same hooks out again. The module object has no state of its own: its
 * methods forward to free functions.
 */
#include "Runtime/Text/TextRenderingModule.h"

#include <vector>

#include "Runtime/Camera/Callbacks/GlobalCallbacks.h"
#include "Runtime/Core/Memory/MemoryMacros.h"
#include "Runtime/Core/Modules/EngineModuleInterfaces.h"
#include "Runtime/GfxDevice/GfxDeviceCallbacks.h"
#include "Runtime/Player/Loop/PlayerLoop.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/RichTextTags.h"

namespace
{
class TextRenderingModule : public TextRendering::ITextRendering
{
public:
    // The leading :: picks the free function; without it the name would find this method and the
    // call would recurse without end.
    CachedTextMesh* GetGenerator(const TextGeneratorRequest& request) override { return ::GetGenerator(request); }
    Vector2f GetCursorPosition(const CachedTextMesh& record, const Rectf& rect, int index) override
    {
        return ::GetCursorPosition(record, rect, index);
    }
    int GetCursorIndexAtPosition(const CachedTextMesh& record, const Rectf& rect, const Vector2f& point) override
    {
        return ::GetCursorIndexAtPosition(record, rect, point);
    }
    void ClearGeneratorCache() override { ::ClearGeneratorCache(); }
    uint32_t CountCharactersThatFit(TextRendering::Font& font, const uint16_t* text, int length, int size, int style,
                                    float width) override
    {
        // An unchecked downcast: the font passed through the interface must be a
        // TextRenderingPrivate::Font.
        return ::CountCharactersThatFit(static_cast<TextRenderingPrivate::Font&>(font), text, length, size, style,
                                        width);
    }
};

TextRenderingModule* g_Module = nullptr;

void PurgeGeneratorsHook(int)
{
    PurgeUnusedGenerators();
}

// A scene that replaced the others starts with an empty cache.
void ClearAfterSingleSceneLoad(int, void*, int loadMode)
{
    if (loadMode == 0)
        ClearGeneratorCache();
}
} // namespace

// Adds up plain advances, with no kerning or tags, until the sum passes the width. Advances of 5,
// 5, 5 against a width of 12 give sums 5, 10, 15, so the result is 2; a sum equal to the width
// still fits, and a length of 0 gives 0.
uint32_t CountCharactersThatFit(TextRenderingPrivate::Font& font, const uint16_t* text, int length, int size, int style,
                                float width)
{
    font.CacheFontForText(text, length, font.m_FontSize, 0, std::vector<RichTextTag>(), 1.0f);
    float sum = 0;
    for (int i = 0; i < length; ++i)
    {
        const float advance = font.GetCharacterAdvance(text[i], size, style);
        // Tested before the width, so only characters up to the first one that overflows can cause
        // this result.
        if (advance == 0)
            return 0xFFFFFFFFu;
        sum += advance;
        if (sum > width)
            return uint32_t(i);
    }
    return uint32_t(length);
}

void CreateTextRenderingModule()
{
    // A second call returns here, so the hooks are not registered twice.
    if (g_Module != nullptr)
        return;
    g_Module = KOVEX_NEW_ALIGNED(TextRenderingModule, MemLabel::Font, 16)();
    SetITextRendering(g_Module);
    SetPlayerLoopHook(kTextFrameBeginHook, &PurgeGeneratorsHook);
    GetGlobalCallbacks().afterSceneObjectsAwake.Register(&ClearAfterSingleSceneLoad);
    // The cached text meshes are objects: they go while they exist, before
    // the player's clean-up destroys every object.
    GetGlobalCallbacks().beforeObjectsDestroyed.Register(&::ClearGeneratorCache);
    GetGfxDeviceCallbacks().rebuildDeviceData.Register(&RebuildAllDynamicFontTextures);
    GetGfxDeviceCallbacks().dropDerivedData.Register(&::ClearGeneratorCache);
}

void DestroyTextRenderingModule()
{
    GetGlobalCallbacks().afterSceneObjectsAwake.Unregister(&ClearAfterSingleSceneLoad);
    GetGlobalCallbacks().beforeObjectsDestroyed.Unregister(&::ClearGeneratorCache);
    GetGfxDeviceCallbacks().rebuildDeviceData.Unregister(&RebuildAllDynamicFontTextures);
    GetGfxDeviceCallbacks().dropDerivedData.Unregister(&::ClearGeneratorCache);
    SetPlayerLoopHook(kTextFrameBeginHook, nullptr);
    KOVEX_DELETE(g_Module, MemLabel::Font);
    g_Module = nullptr;
    SetITextRendering(nullptr);
    // The cache is emptied by a direct call because the events that would clear it were unhooked
    // above.
    ClearGeneratorCache();
}
