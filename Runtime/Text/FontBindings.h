// The bodies of KovexEngine.Font's internal calls.
#pragma once

#include <cstdint>

#include "Runtime/Core/Math/Rect.h"
#include "Runtime/Scripting/ScriptingTypes.h"

// KovexEngine.CharacterInfo as scripts lay it out.
struct ManagedCharacterInfo
{
    int32_t index;
    Rectf uv;
    Rectf vert;
    float advance;
    int32_t size;
    int32_t style;
    bool flipped;
};

bool FontInternalCallsEntered();
ScriptingObjectPtr Font_Get_Custom_PropMaterial(ScriptingObjectPtr self);
bool Font_CUSTOM_HasCharacter(ScriptingObjectPtr self, uint16_t character);
ScriptingArrayPtr Font_Get_Custom_PropFontNames(ScriptingObjectPtr self);
void Font_CUSTOM_RequestCharactersInTexture(ScriptingObjectPtr self, ScriptingStringPtr characters, int size,
                                            int style);
bool Font_CUSTOM_GetCharacterInfo(ScriptingObjectPtr self, uint16_t character, ManagedCharacterInfo* info, int size,
                                  int style);
bool Font_Get_Custom_PropDynamic(ScriptingObjectPtr self);
int Font_Get_Custom_PropFontSize(ScriptingObjectPtr self);
