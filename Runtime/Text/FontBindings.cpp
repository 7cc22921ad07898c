// The internal calls of KovexEngine.Font, and the managed callback a font
// raises when its atlas was rebuilt.
#include <cstring>

#include "Runtime/Core/Memory/MemoryMacros.h"
#include "Runtime/Core/Text/UTF16String.h"
#include "Runtime/Scripting/InternalCallRegistrars.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingClasses.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/FontBindings.h"
#include "Runtime/Text/RichTextTags.h"
#include "Runtime/Text/TextScriptingClasses.h"

namespace
{
TextScriptingClasses* g_TextClasses = nullptr;

void FillTextScriptingClasses()
{
    if (g_TextClasses == nullptr)
        g_TextClasses = KOVEX_NEW(TextScriptingClasses, MemLabel::ScriptManager)();
    g_TextClasses->characterInfo = GetScriptingClass("KovexEngine.dll", "KovexEngine", "CharacterInfo");
    g_TextClasses->invokeTextureRebuilt.method =
        GetScriptingMethodChecked("KovexEngine.dll", "KovexEngine", "Font", "InvokeTextureRebuilt_Internal");
    g_TextClasses->textGenerator = GetScriptingClass("KovexEngine.dll", "KovexEngine", "TextGenerator");
    g_TextClasses->uiCharInfo = GetScriptingClass("KovexEngine.dll", "KovexEngine", "UICharInfo");
    g_TextClasses->uiLineInfo = GetScriptingClass("KovexEngine.dll", "KovexEngine", "UILineInfo");
    g_TextClasses->uiVertex = GetScriptingClass("KovexEngine.dll", "KovexEngine", "UIVertex");
}

void ClearTextScriptingClasses()
{
    KOVEX_DELETE(g_TextClasses, MemLabel::ScriptManager);
    g_TextClasses = nullptr;
}

Font* NativeFont(ScriptingObjectPtr self)
{
    Font* font =
        self != nullptr ? dynamic_cast<Font*>(static_cast<Object*>(ScriptingWrapperGetCachedPtr(self))) : nullptr;
    if (font == nullptr)
        RaiseNullExceptionForObject(self);
    return font;
}

// The calls of the managed classes' tables (scripts/engine/Font.bindings).
#include "Runtime/Text/FontBindings.calls.inc"

void RegisterFontInternalCalls()
{
    RegisterModuleCalls(kFontBindingsCalls);
}

const bool s_FontCallsEntered = AddInternalCallRegistrar(&RegisterFontInternalCalls);
} // namespace

bool FontInternalCallsEntered()
{
    return s_FontCallsEntered;
}

const TextScriptingClasses& GetTextScriptingClasses()
{
    if (g_TextClasses == nullptr)
    {
        FillTextScriptingClasses();
        RegisterCommonScriptingClassesCallbacks(&FillTextScriptingClasses, &ClearTextScriptingClasses);
    }
    return *g_TextClasses;
}

ScriptingObjectPtr Font_Get_Custom_PropMaterial(ScriptingObjectPtr self)
{
    Material* material = NativeFont(self)->GetMaterial();
    return material != nullptr ? GetOrCreateScriptingWrapper(material) : nullptr;
}

bool Font_CUSTOM_HasCharacter(ScriptingObjectPtr self, uint16_t character)
{
    return NativeFont(self)->HasCharacter(character);
}

ScriptingArrayPtr Font_Get_Custom_PropFontNames(ScriptingObjectPtr self)
{
    Font* font = NativeFont(self);
    ScriptingManager* manager = GetScriptingManagerPtr();
    ScriptingClassPtr stringClass = manager != nullptr ? manager->GetCommonClasses().string : nullptr;
    ScriptingArrayPtr names =
        scripting_array_new(stringClass, sizeof(ScriptingObjectPtr), uint32_t(font->m_FontNames.size()));
    for (size_t i = 0; i < font->m_FontNames.size(); ++i)
    {
        const EngineString& name = font->m_FontNames[i];
        scripting_array_set_element(
            names, int32_t(i),
            reinterpret_cast<ScriptingObjectPtr>(scripting_string_new_len(name.c_str(), uint32_t(name.size()))));
    }
    return names;
}

void Font_CUSTOM_RequestCharactersInTexture(ScriptingObjectPtr self, ScriptingStringPtr characters, int size, int style)
{
    Font* font = NativeFont(self);
    const EngineString utf8 = ICallString(characters).GetUTF8();
    const UTF16String text(utf8.c_str(), int32_t(utf8.size()));
    font->CacheFontForText(text.characters, text.length, size, style, std::vector<RichTextTag>(), 1.0f);
}

bool Font_CUSTOM_GetCharacterInfo(ScriptingObjectPtr self, uint16_t character, ManagedCharacterInfo* info, int size,
                                  int style)
{
    Font* font = NativeFont(self);
    if (!font->HasCharacterInTexture(character, size, style))
        return false;
    if (info == nullptr)
        return true;
    info->index = character;
    info->size = size;
    info->style = style;
    font->GetCharacterRenderInfo(character, size, style, info->vert, info->uv, info->flipped);
    info->advance = font->GetCharacterAdvance(character, size, style);
    return true;
}

bool Font_Get_Custom_PropDynamic(ScriptingObjectPtr self)
{
    return NativeFont(self)->IsDynamic();
}

int Font_Get_Custom_PropFontSize(ScriptingObjectPtr self)
{
    return NativeFont(self)->m_FontSize;
}

namespace TextRenderingPrivate
{
void Font::InvokeTextureRebuiltCallback(Font& font)
{
    if (GetScriptingManagerPtr() == nullptr)
        return;
    ScriptingObjectPtr wrapper = GetOrCreateScriptingWrapper(&font);
    if (wrapper == nullptr)
        return;
    const ScriptingMethodHandle& method = GetTextScriptingClasses().invokeTextureRebuilt;
    if (method.method == nullptr)
        return;
    ScriptingInvocation invocation(method);
    invocation.arguments.AddObject(wrapper);
    invocation.logException = true;
    invocation.Invoke();
}
} // namespace TextRenderingPrivate
