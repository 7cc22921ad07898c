// The font and text-generator calls scripts make resolve to bodies, not to
// the bridge's "not available" stand-in.
#include <gtest/gtest.h>

#include "Runtime/Scripting/ScriptingStartup.h"
#include "Runtime/Text/FontBindings.h"
#include "Runtime/Text/TextGeneratorBindings.h"
#include "platform/zarvik/Zarvik.h"

namespace
{
// Registration runs once at the top, then a table of script-call names is walked, pairing the
// exact string a script call resolves by with the C++ function expected behind it.
TEST(TextScriptCalls, FontAndTextGeneratorCallsHaveBodies)
{
    // Both checks come before RegisterAllInternalCalls, so the two text modules must already be
    // entered by then. ASSERT ends the test here if one is not, instead of failing row after row
    // below.
    ASSERT_TRUE(FontInternalCallsEntered());
    ASSERT_TRUE(TextGeneratorInternalCallsEntered());
    RegisterAllInternalCalls();
    const struct
    {
        const char* name;
        // The bodies have different signatures, so they are cast to one plain pointer type to
        // share a table. They are compared but not called through it.
        const void* body;
    } calls[] = {
        {"KovexEngine.Font::get_material", reinterpret_cast<const void*>(&Font_Get_Custom_PropMaterial)},
        {"KovexEngine.Font::HasCharacter", reinterpret_cast<const void*>(&Font_CUSTOM_HasCharacter)},
        {"KovexEngine.Font::get_fontNames", reinterpret_cast<const void*>(&Font_Get_Custom_PropFontNames)},
        {"KovexEngine.Font::RequestCharactersInTexture",
         reinterpret_cast<const void*>(&Font_CUSTOM_RequestCharactersInTexture)},
        {"KovexEngine.Font::GetCharacterInfo", reinterpret_cast<const void*>(&Font_CUSTOM_GetCharacterInfo)},
        {"KovexEngine.Font::get_dynamic", reinterpret_cast<const void*>(&Font_Get_Custom_PropDynamic)},
        {"KovexEngine.Font::get_fontSize", reinterpret_cast<const void*>(&Font_Get_Custom_PropFontSize)},
        {"KovexEngine.TextGenerator::Init", reinterpret_cast<const void*>(&TextGenerator_CUSTOM_Init)},
        {"KovexEngine.TextGenerator::Dispose_cpp", reinterpret_cast<const void*>(&TextGenerator_CUSTOM_Dispose_cpp)},
        {"KovexEngine.TextGenerator::INTERNAL_CALL_Populate_Internal_cpp",
         reinterpret_cast<const void*>(&TextGenerator_CUSTOM_INTERNAL_CALL_Populate_Internal_cpp)},
        {"KovexEngine.TextGenerator::INTERNAL_get_rectExtents",
         reinterpret_cast<const void*>(&TextGenerator_CUSTOM_INTERNAL_get_rectExtents)},
        {"KovexEngine.TextGenerator::get_vertexCount",
         reinterpret_cast<const void*>(&TextGenerator_Get_Custom_PropVertexCount)},
        {"KovexEngine.TextGenerator::GetVerticesInternal",
         reinterpret_cast<const void*>(&TextGenerator_CUSTOM_GetVerticesInternal)},
        {"KovexEngine.TextGenerator::GetCharactersInternal",
         reinterpret_cast<const void*>(&TextGenerator_CUSTOM_GetCharactersInternal)},
        {"KovexEngine.TextGenerator::get_lineCount",
         reinterpret_cast<const void*>(&TextGenerator_Get_Custom_PropLineCount)},
        {"KovexEngine.TextGenerator::GetLinesInternal",
         reinterpret_cast<const void*>(&TextGenerator_CUSTOM_GetLinesInternal)},
    };
    // Equality with the expected address is stricter than a non-null check: a name bound to some
    // other function fails too. EXPECT carries on after a mismatch, and the streamed name tells
    // which row broke.
    for (const auto& call : calls)
        EXPECT_EQ(zarvik_resolve_icall(call.name), call.body) << call.name;
}

// Null is the edge case of a generator that has no native record. Dispose must return normally for
// it, and the lookup must answer null instead of making a record.
TEST(TextScriptCalls, DisposingAGeneratorWithoutARecordDoesNothing)
{
    TextGenerator_CUSTOM_Dispose_cpp(nullptr);
    EXPECT_EQ(TextGeneratorNativeRecord(nullptr), nullptr);
}
} // namespace
